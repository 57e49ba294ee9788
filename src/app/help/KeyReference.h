#pragma once
// The key reference of the guide, made from the command table and the keyboard layout in use,
// so that it names exactly the keys the window answers to.

#include <QString>

#include <string_view>

namespace quorbel {

class TKeyboard;

// A shortcut of the command table ("Ctrl+Alt+O") as this platform writes it.
QString ShortcutText(std::string_view portable);

// The whole page in HTML: the page's own keys for the two-dimensional forms (from the layout),
// the function keys of the page, then every command of the table that has a shortcut.
QString KeyReferenceHtml(const TKeyboard& keyboard);

} // namespace quorbel
