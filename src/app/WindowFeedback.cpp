/*
 * Forwards each worksheet notification to its matching callback when one is set and silently drops
 * it otherwise; Beep alone goes straight to the application's system beep.
 */
#include "app/WindowFeedback.h"

#include <QApplication>

namespace quorbel {

void TWindowFeedback::Beep() {
    QApplication::beep();
}

void TWindowFeedback::Message(const std::string& text) {
    if (OnMessage) OnMessage(text);
}

void TWindowFeedback::CellsChanged(int left, int top, int right, int bottom) {
    if (OnCellsChanged) OnCellsChanged(left, top, right, bottom);
}

void TWindowFeedback::Status(const std::string& text) {
    if (OnStatus) OnStatus(text);
}

} // namespace quorbel
