/*
 * Finds the function declarations in a program page's text and sizes the panel that lists them.
 * ScanFunctions walks the text once, skipping "(* *)" and "//" comments. It hands each "FUNCTION"
 * it meets to ReadEntry, which moves the shared position past the name and parameter list so that
 * scanning resumes after them.
 */
#include "pages/ProgPanel.h"

#include <algorithm>
#include <cstdint>

namespace quorbel {

namespace {

bool IsNameChar(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
}

bool IsLineEnd(char c) {
    return c == '\r' || c == '\n';
}

bool StartsFunction(std::string_view text, size_t pos) {
    static constexpr std::string_view Word = "FUNCTION";
    if (text.size() - pos < Word.size()) return false;
    for (size_t i = 0; i < Word.size(); ++i) {
        char c = text[pos + i];
        if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
        if (c != Word[i]) return false;
    }
    return true;
}

/* entry -> "FUNCTION" any { below "!" } name { " " } [ "(" params ( ")" | line end ) ] */
TFunctionEntry ReadEntry(std::string_view text, size_t& pos) {
    TFunctionEntry entry;
    size_t n = text.size();
    // Skips the eight letters and one more character, whatever it is, so with a space or a tab
    // after the word the name starts at the next character.
    pos = std::min(pos + 9, n); // the word and the character after it
    while (pos < n && uint8_t(text[pos]) < '!')
        ++pos;
    size_t start = pos;
    while (pos < n && IsNameChar(text[pos]))
        ++pos;
    entry.Name = std::string(text.substr(start, pos - start));
    while (pos < n && text[pos] == ' ')
        ++pos;
    if (pos >= n || text[pos] != '(') return entry;
    start = pos;
    int depth = 0;
    // Parentheses are counted to the one that closes the first, on the same line: "(a, (b)) x"
    // gives "(a, (b))". A list cut short by a line end or the text's end gets ")" appended, so
    // "(a," gives "(a,)".
    for (; pos < n && !IsLineEnd(text[pos]); ++pos) {
        if (text[pos] == '(') ++depth;
        if (text[pos] == ')' && --depth == 0) {
            ++pos;
            entry.Params = std::string(text.substr(start, pos - start));
            return entry;
        }
    }
    entry.Params = std::string(text.substr(start, pos - start)) + ")";
    return entry;
}

} // namespace

std::vector<TFunctionEntry> ScanFunctions(std::string_view text) {
    std::vector<TFunctionEntry> entries;
    size_t pos = 0;
    size_t n = text.size();
    while (pos < n) {
        if (text.compare(pos, 2, "(*") == 0) {
            size_t end = text.find("*)", pos + 2);
            // An unclosed comment runs to the end of the text.
            pos = end == std::string_view::npos ? n : end + 2;
        } else if (text.compare(pos, 2, "//") == 0) {
            while (pos < n && !IsLineEnd(text[pos]))
                ++pos;
        } else if (StartsFunction(text, pos)) {
            entries.push_back(ReadEntry(text, pos));
        } else {
            ++pos;
        }
    }
    return entries;
}

TProgPanelLayout ProgPanelLayout(int widestNameWidth) {
    TProgPanelLayout layout;
    // Example: a widest name of 100 pixels gives entries 108 wide and a panel 116 wide.
    layout.EntryWidth = widestNameWidth + 8;
    layout.PanelWidth = widestNameWidth + 16;
    return layout;
}

} // namespace quorbel
