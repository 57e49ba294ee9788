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
    for (size_t i = 0; i < utf8.size();) {
        const auto b = static_cast<unsigned char>(utf8[i]);
        char32_t u = b;
        size_t length = 1;
        if (b >= 0xF0 && b < 0xF8) {
            u = b & 0x07;
            length = 4;
        } else if (b >= 0xE0) {
            u = b & 0x0F;
            length = 3;
        } else if (b >= 0xC0) {
            u = b & 0x1F;
            length = 2;
        } else if (b >= 0x80) {
            u = 0xFFFD; // a stray continuation byte
        }
        if (i + length > utf8.size()) {
            length = 1;
            u = 0xFFFD;
        }
        for (size_t k = 1; k < length; ++k) {
            const auto c = static_cast<unsigned char>(utf8[i + k]);
            if ((c & 0xC0) != 0x80) {
                length = k;
                u = 0xFFFD;
                break;
            }
            u = u << 6 | (c & 0x3F);
        }
        i += length;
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
    auto editor = std::make_unique<TTextErrorEditor>(text1252);
    pages_.push_back({std::move(name), kind, std::move(text1252), std::move(editor)});
}

} // namespace quorbel
