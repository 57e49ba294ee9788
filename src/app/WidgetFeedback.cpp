/*
 * Hands worksheet feedback to Qt: a beep from the application, a message as an information box
 * over the parent, and changed cells to OnCellsChanged, which are dropped while it is unset.
 */
#include "app/WidgetFeedback.h"

#include <QApplication>
#include <QMessageBox>

namespace quorbel {

void TWidgetFeedback::Beep() {
    QApplication::beep();
}

void TWidgetFeedback::Message(const std::string& text) {
    QMessageBox::information(parent_, QStringLiteral("Quorbel"), QString::fromStdString(text));
}

void TWidgetFeedback::CellsChanged(int left, int top, int right, int bottom) {
    if (OnCellsChanged) OnCellsChanged(left, top, right, bottom);
}

} // namespace quorbel
