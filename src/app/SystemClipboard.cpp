/*
 * Passes worksheet clipboard text to and from the Qt application clipboard. Writes convert the
 * bytes with ClipboardTextToUtf8; reads return Qt's text as UTF-8. With no clipboard, a write does
 * nothing and a read returns an empty string.
 */
#include "app/SystemClipboard.h"

#include <QClipboard>
#include <QGuiApplication>

namespace quorbel {

void TSystemClipboard::SetText(const std::string& bytes) {
    QClipboard* clipboard = QGuiApplication::clipboard();
    if (!clipboard) return;
    clipboard->setText(QString::fromStdString(ClipboardTextToUtf8(bytes)));
}

std::string TSystemClipboard::GetText() {
    QClipboard* clipboard = QGuiApplication::clipboard();
    if (!clipboard) return {};
    return clipboard->text().toStdString();
}

} // namespace quorbel
