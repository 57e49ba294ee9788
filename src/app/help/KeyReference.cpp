/*
 * Builds the guide's Keys page as a single HTML string. The first tables come from fixed data: the
 * layout keys, whose key text is read from the keyboard passed in, then the form keys and the page
 * keys. The last table walks the command table and lists each command that has its own shortcut.
 * For those commands it writes the desktop's usual keys first and the command's shortcut after
 * them, in the platform's native notation. Every cell goes through Row, which escapes it.
 */
#include "app/help/KeyReference.h"

#include <QKeySequence>
#include <QStringList>

#include "window/Commands.h"
#include "window/Keyboard.h"

namespace quorbel {

namespace {

QString Text(std::string_view s) {
    return QString::fromUtf8(s.data(), qsizetype(s.size()));
}

// A layout entry as the user presses it: the modifiers, then the character on the key cap.
QString EntryText(const TKeyEntry& e) {
    // Modifiers are written in the order Ctrl, Alt, Shift. For example, a state with Ctrl and
    // Shift on the character 'f' gives "Ctrl+Shift+f".
    QString keys;
    if (e.State & SS::Ctrl) keys += QStringLiteral("Ctrl+");
    if (e.State & SS::Alt) keys += QStringLiteral("Alt+");
    if (e.State & SS::Shift) keys += QStringLiteral("Shift+");
    // The character on the key cap is taken as a single UTF-16 unit.
    return keys + QChar(char16_t(e.Char));
}

struct TLayoutKey {
    TKeyCommand Entry;
    const char* What;
};

// Only the command ids are fixed here; the keys themselves are looked up in the layout in use, so
// these rows change with the layout.
constexpr TLayoutKey LayoutKeys[] = {
    {kcFractionBar, "fraction bar under the numerator just typed"},
    {kcSuperscript, "superscript on or off (exponents)"},
    {kcTallParenLeft, "tall ( over three rows"},
    {kcTallParenRight, "tall ) over three rows"},
    {kcTallBracketLeft, "tall [ over three rows"},
    {kcTallBracketRight, "tall ] over three rows"},
    {kcTallBraceLeft, "tall { over three rows"},
    {kcTallBraceRight, "tall } over three rows"},
};

// The page's keys that are not in the command table.
struct TPageKey {
    const char* Keys;
    const char* What;
};

constexpr TPageKey FormKeys[] = {
    {"Ctrl+1", "root sign; type the radicand behind it"},
    {"Ctrl+2, Ctrl+3", "a raised 2 or 3 (square, cube)"},
    {"Ctrl+4", "integral with its limits"},
    {"Ctrl+Shift+4", "a tall integral sign alone"},
    {"Ctrl+5", "the function sign \u0192"},
    {"F3", "superscript on or off"},
    {"F4, Ctrl+,", "subscript on or off (indices)"},
    {"Ctrl+Shift+,", "superscript on or off"},
    {"_", "subscript on or off"},
    {"Ctrl+.", "ANSI font or Symbol font (Greek letters)"},
    {"Enter", "in a fraction: numerator, denominator, then behind the fraction"},
    {"Esc", "ESC words: letters typed next make one name"},
};

constexpr TPageKey PageKeys[] = {
    {"F8, Ctrl+Enter", "calculate the page (the Enter panel)"},
    {"=", "calculate the page when Auto Calc is on"},
    {"F7", "remove the results (the Reset panel)"},
    {"F5", "erase the formula block under the cursor"},
    {"F9", "stop a running calculation"},
    {"Ctrl+F9", "show the order in which the page is read"},
    {"Shift+Del", "delete the row"},
    {"Ctrl+wheel", "larger or smaller page font"},
};

QString Row(const QString& keys, const QString& what) {
    // Both cells are escaped, so a key such as "<" or a caption containing "&" shows literally
    // instead of being read as markup.
    return QStringLiteral("<tr><td class=\"key\">%1</td><td>%2</td></tr>\n")
        .arg(keys.toHtmlEscaped(), what.toHtmlEscaped());
}

} // namespace

QString ShortcutText(std::string_view portable) {
    // Parses the portable form and writes it the way the platform's menus do, for example with the
    // modifier symbols on macOS.
    return QKeySequence(Text(portable), QKeySequence::PortableText)
        .toString(QKeySequence::NativeText);
}

QString KeyReferenceHtml(const TKeyboard& keyboard) {
    QString html =
        QStringLiteral("<html><head><link rel=\"stylesheet\" href=\"guide.css\"></head><body>\n"
                       "<p class=\"nav\"><a href=\"index.html\">Contents</a></p>\n"
                       "<h1>Keys</h1>\n");
    html += QStringLiteral("<h2>Formulas on the page (keyboard layout: %1)</h2>\n<table>\n")
                .arg(Text(keyboard.Caption()).toHtmlEscaped());
    for (const TLayoutKey& k : LayoutKeys)
        html += Row(EntryText(keyboard.Entry(k.Entry)), QString::fromUtf8(k.What));
    for (const TPageKey& k : FormKeys)
        html += Row(QString::fromUtf8(k.Keys), QString::fromUtf8(k.What));
    html += QStringLiteral("</table>\n<h2>On the page</h2>\n<table>\n");
    for (const TPageKey& k : PageKeys)
        html += Row(QString::fromUtf8(k.Keys), QString::fromUtf8(k.What));
    html += QStringLiteral("</table>\n<h2>Menu commands</h2>\n<table>\n");
    for (const TCommand& c : Commands()) {
        // Commands with no shortcut of their own are left out, even when they have usual keys.
        if (c.Shortcut.empty()) continue;
        QString where = Text(c.Menu);
        // Builds the menu path. A command in menu "File" under submenu "Export" with caption "PDF"
        // reads "File › Export › PDF", and a command without a menu shows its caption alone.
        if (!c.Submenu.empty()) where += QStringLiteral(" \u203A ") + Text(c.Submenu);
        // Falls back to the button text when there is no caption, and trims surrounding spaces.
        const QString caption = Text(c.Caption.empty() ? c.Button : c.Caption).trimmed();
        // The desktop's usual keys first, as the menus show them; the command's own key works
        // beside them.
        QStringList keys;
        const std::string_view usual = StandardKeysOf(c.Id).Usual;
        // The usual keys are separated by "; ", and empty pieces are dropped.
        for (const QString& k : Text(usual).split(QStringLiteral("; "), Qt::SkipEmptyParts))
            keys << ShortcutText(k.toStdString());
        keys << ShortcutText(c.Shortcut);
        html += Row(keys.join(QStringLiteral(", ")),
                    where.isEmpty() ? caption : where + QStringLiteral(" \u203A ") + caption);
    }
    html += QStringLiteral("</table>\n</body></html>\n");
    return html;
}

} // namespace quorbel
