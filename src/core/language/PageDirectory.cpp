#include "language/PageDirectory.h"

#include <algorithm>

#include "worksheet/CharMap.h"

namespace quorbel {

int LineOfPosition(std::string_view text, int position) {
    if (position <= 1) return 1;
    const size_t end = std::min(text.size(), size_t(position - 1));
    return 1 + int(std::count(text.begin(), text.begin() + std::ptrdiff_t(end), '\n'));
}

std::string Utf8ToCells(std::string_view utf8) {
    std::string out;
    out.reserve(utf8.size());
    for (char32_t u : DecodeUtf8Lenient(utf8)) {
        uint8_t ch;
        if (u < 0x80)
            out.push_back(char(u));
        else if (UnicodeToFontCell(u, false, ch))
            out.push_back(char(ch));
        else
            out.push_back('?');
    }
    return out;
}

TTextPageDirectory::TTextPageDirectory(const std::vector<TTextPage>& pages) {
    for (const TTextPage& p : pages) {
        TPageKind kind = TPageKind::Program;
        if (p.Kind == "php")
            kind = TPageKind::Php;
        else if (p.Kind == "data")
            kind = TPageKind::DataSheet;
        else if (p.Kind == "table")
            kind = TPageKind::Table;
        Add(Utf8ToCells(p.Name), kind, Utf8ToCells(p.Text));
    }
}

void TTextPageDirectory::Add(std::string name, TPageKind kind, std::string text1252) {
    // The editor must copy the text before it is moved into the entry; built after the move, it
    // would count lines in an empty text.
    auto editor = std::make_unique<TTextErrorEditor>(text1252);
    pages_.push_back({std::move(name), kind, std::move(text1252), std::move(editor)});
}

} // namespace quorbel
