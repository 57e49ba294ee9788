/*
 * Converts between Unicode and a worksheet cell byte, which is read in either the Windows-1252
 * font or the Symbol font. It also handles superscript and subscript forms and UTF-8. Bytes go
 * forward through tables indexed directly. Going back, 256-entry tables sorted at compile time are
 * binary-searched, with the Symbol aliases checked first. UnicodeToCell prefers the ANSI font and
 * falls back to Symbol. UTF-8 decoding shares one character reader between a strict and a lenient
 * front end.
 */
#include "worksheet/CharMap.h"

#include <algorithm>
#include <array>
#include <iterator>
#include <utility>

namespace quorbel {

namespace {

// Symbol codes with no character map here. Lookup never answers this value, so such codes are
// never a reverse target, and U+FFFD finds no Symbol cell.
constexpr char32_t NoChar = 0xFFFD;

// Windows-1252 0x80-0x9F; the five codes Windows leaves undefined keep their C1 values.
constexpr char32_t Ansi80[] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

// The Symbol font 0x20-0x7E. Greek capitals Delta and Omega are the Greek letters rather than
// the increment and ohm signs: on a page they are variable names.
constexpr char32_t Symbol20[] = {
    0x0020, 0x0021, 0x2200, 0x0023, 0x2203, 0x0025, 0x0026, 0x220B, 0x0028, 0x0029, 0x2217, 0x002B,
    0x002C, 0x2212, 0x002E, 0x002F, 0x0030, 0x0031, 0x0032, 0x0033, 0x0034, 0x0035, 0x0036, 0x0037,
    0x0038, 0x0039, 0x003A, 0x003B, 0x003C, 0x003D, 0x003E, 0x003F, 0x2245, 0x0391, 0x0392, 0x03A7,
    0x0394, 0x0395, 0x03A6, 0x0393, 0x0397, 0x0399, 0x03D1, 0x039A, 0x039B, 0x039C, 0x039D, 0x039F,
    0x03A0, 0x0398, 0x03A1, 0x03A3, 0x03A4, 0x03A5, 0x03C2, 0x03A9, 0x039E, 0x03A8, 0x0396, 0x005B,
    0x2234, 0x005D, 0x22A5, 0x005F, 0x203E, 0x03B1, 0x03B2, 0x03C7, 0x03B4, 0x03B5, 0x03C6, 0x03B3,
    0x03B7, 0x03B9, 0x03D5, 0x03BA, 0x03BB, 0x03BC, 0x03BD, 0x03BF, 0x03C0, 0x03B8, 0x03C1, 0x03C3,
    0x03C4, 0x03C5, 0x03D6, 0x03C9, 0x03BE, 0x03C8, 0x03B6, 0x007B, 0x007C, 0x007D, 0x223C,
};

// The Symbol font 0xA0-0xFF: relations, arrows, and the pieces of signs that span rows.
// 0xBE, the fraction-bar cell, is a box-drawing line so that a bar reads as one stroke.
constexpr char32_t SymbolA0[] = {
    0x20AC, 0x03D2, 0x2032, 0x2264, 0x2044, 0x221E, 0x0192, 0x2663, 0x2666, 0x2665, 0x2660, 0x2194,
    0x2190, 0x2191, 0x2192, 0x2193, 0x00B0, 0x00B1, 0x2033, 0x2265, 0x00D7, 0x221D, 0x2202, 0x2022,
    0x00F7, 0x2260, 0x2261, 0x2248, 0x2026, 0x23D0, 0x2500, 0x21B5, 0x2135, 0x2111, 0x211C, 0x2118,
    0x2297, 0x2295, 0x2205, 0x2229, 0x222A, 0x2283, 0x2287, 0x2284, 0x2282, 0x2286, 0x2208, 0x2209,
    0x2220, 0x2207, 0x00AE, 0x00A9, 0x2122, 0x220F, 0x221A, 0x22C5, 0x00AC, 0x2227, 0x2228, 0x21D4,
    0x21D0, 0x21D1, 0x21D2, 0x21D3, 0x25CA, 0x2329, 0x00AE, 0x00A9, 0x2122, 0x2211, 0x239B, 0x239C,
    0x239D, 0x23A1, 0x23A2, 0x23A3, 0x23A7, 0x23A8, 0x23A9, 0x23AA, NoChar, 0x232A, 0x222B, 0x2320,
    0x23AE, 0x2321, 0x239E, 0x239F, 0x23A0, 0x23A4, 0x23A5, 0x23A6, 0x23AB, 0x23AC, 0x23AD, NoChar,
};

// The sizes match the ranges the functions below index: 32 for 0x80-0x9F, 95 for 0x20-0x7E and 96
// for 0xA0-0xFF. Subtracting the base therefore never leaves an array.
static_assert(std::size(Ansi80) == 0x20 && std::size(Symbol20) == 0x5F &&
              std::size(SymbolA0) == 0x60);

constexpr char32_t AnsiToUnicode(uint8_t ch) {
    // Every other byte keeps its own value, because Windows-1252 agrees with Unicode outside
    // 0x80-0x9F.
    if (ch >= 0x80 && ch < 0xA0) return Ansi80[ch - 0x80];
    return ch;
}

constexpr char32_t SymbolToUnicode(uint8_t ch) {
    if (ch >= 0x20 && ch < 0x7F) return Symbol20[ch - 0x20];
    if (ch >= 0xA0) return SymbolA0[ch - 0xA0];
    // Control bytes and 0x7F-0x9F have no Symbol character.
    return NoChar;
}

struct TReverse {
    char32_t U;
    uint8_t Ch;
};

// Unicode back to a cell byte, one sorted table per font. Where a font shows one character for
// two codes, the lower code answers.
template <typename F> constexpr std::array<TReverse, 256> MakeReverse(F toUnicode) {
    // All 256 bytes go in, NoChar ones included. Sorting by code point and then by byte puts the
    // lower byte first among equal code points, and that is the entry lower_bound finds.
    std::array<TReverse, 256> t{};
    for (int c = 0; c < 256; ++c)
        t[c] = {toUnicode(uint8_t(c)), uint8_t(c)};
    std::sort(t.begin(), t.end(), [](const TReverse& a, const TReverse& b) {
        return a.U < b.U || (a.U == b.U && a.Ch < b.Ch);
    });
    return t;
}

// Built at compile time, which relies on std::sort being constexpr (C++20).
constexpr auto AnsiReverse = MakeReverse(AnsiToUnicode);
constexpr auto SymbolReverse = MakeReverse(SymbolToUnicode);

// Other spellings of Symbol-font characters that text from elsewhere uses.
constexpr std::pair<char32_t, uint8_t> SymbolAliases[] = {
    {0x2206, 0x44}, // increment sign for Delta
    {0x2126, 0x57}, // ohm sign for Omega
    {0x23AF, 0xBE}, // horizontal line extension for the bar cell
};

bool Lookup(const std::array<TReverse, 256>& table, char32_t u, uint8_t& ch) {
    // lower_bound gives the first entry not below u. Only an exact match counts, and NoChar is
    // refused even when it is present.
    auto it = std::lower_bound(table.begin(), table.end(), u,
                               [](const TReverse& e, char32_t v) { return e.U < v; });
    if (it == table.end() || it->U != u || u == NoChar) return false;
    ch = it->Ch;
    return true;
}

// Superscript and subscript forms of Windows-1252 characters.
constexpr std::pair<uint8_t, char32_t> Superscripts[] = {
    {'0', 0x2070}, {'1', 0x00B9}, {'2', 0x00B2}, {'3', 0x00B3}, {'4', 0x2074}, {'5', 0x2075},
    {'6', 0x2076}, {'7', 0x2077}, {'8', 0x2078}, {'9', 0x2079}, {'+', 0x207A}, {'-', 0x207B},
    {'=', 0x207C}, {'(', 0x207D}, {')', 0x207E}, {'a', 0x1D43}, {'b', 0x1D47}, {'c', 0x1D9C},
    {'d', 0x1D48}, {'e', 0x1D49}, {'f', 0x1DA0}, {'g', 0x1D4D}, {'h', 0x02B0}, {'i', 0x2071},
    {'j', 0x02B2}, {'k', 0x1D4F}, {'l', 0x02E1}, {'m', 0x1D50}, {'n', 0x207F}, {'o', 0x1D52},
    {'p', 0x1D56}, {'r', 0x02B3}, {'s', 0x02E2}, {'t', 0x1D57}, {'u', 0x1D58}, {'v', 0x1D5B},
    {'w', 0x02B7}, {'x', 0x02E3}, {'y', 0x02B8}, {'z', 0x1DBB},
};

// Fewer letters than the superscript list, so ScriptForm gives 0 for the missing ones, such as
// 'b'.
constexpr std::pair<uint8_t, char32_t> Subscripts[] = {
    {'0', 0x2080}, {'1', 0x2081}, {'2', 0x2082}, {'3', 0x2083}, {'4', 0x2084}, {'5', 0x2085},
    {'6', 0x2086}, {'7', 0x2087}, {'8', 0x2088}, {'9', 0x2089}, {'+', 0x208A}, {'-', 0x208B},
    {'=', 0x208C}, {'(', 0x208D}, {')', 0x208E}, {'a', 0x2090}, {'e', 0x2091}, {'h', 0x2095},
    {'i', 0x1D62}, {'j', 0x2C7C}, {'k', 0x2096}, {'l', 0x2097}, {'m', 0x2098}, {'n', 0x2099},
    {'o', 0x2092}, {'p', 0x209A}, {'r', 0x1D63}, {'s', 0x209B}, {'t', 0x209C}, {'u', 0x1D64},
    {'v', 0x1D65}, {'x', 0x2093},
};

} // namespace

char32_t CellToUnicode(uint8_t ch, bool symbolFont) {
    // Byte 0 is 0 in both fonts. This check comes ahead of the Symbol table, which would give
    // NoChar for it.
    if (ch == 0) return 0;
    return symbolFont ? SymbolToUnicode(ch) : AnsiToUnicode(ch);
}

bool UnicodeToFontCell(char32_t u, bool symbolFont, uint8_t& ch) {
    // 0 is refused, so cell 0 is never produced, although both reverse tables hold it.
    if (u == 0) return false;
    if (!symbolFont) return Lookup(AnsiReverse, u, ch);
    // Aliases are checked first and only for the Symbol font.
    for (const auto& [alias, code] : SymbolAliases) {
        if (alias == u) {
            ch = code;
            return true;
        }
    }
    return Lookup(SymbolReverse, u, ch);
}

bool UnicodeToCell(char32_t u, uint8_t& ch, bool& symbolFont) {
    // Taken before the ANSI lookup, so this code point always becomes Symbol cell 0xA6, whatever
    // the ANSI table holds.
    if (u == 0x0192) {
        ch = 0xA6;
        symbolFont = true;
        return true;
    }
    // ANSI is tried first, so a character both fonts hold, such as a digit, keeps the ANSI font.
    if (UnicodeToFontCell(u, false, ch)) {
        symbolFont = false;
        return true;
    }
    if (UnicodeToFontCell(u, true, ch)) {
        symbolFont = true;
        return true;
    }
    return false;
}

char32_t ScriptForm(uint8_t ch, bool superscript) {
    // Linear search. 0 means the byte has no such form, as with 'q' as a superscript.
    if (superscript) {
        for (const auto& [c, u] : Superscripts)
            if (c == ch) return u;
        return 0;
    }
    for (const auto& [c, u] : Subscripts)
        if (c == ch) return u;
    return 0;
}

bool FromScriptForm(char32_t u, uint8_t& ch, bool& superscript) {
    // Superscripts are searched first, so a code point in both lists would come back as a
    // superscript.
    for (const auto& [c, form] : Superscripts) {
        if (form == u) {
            ch = c;
            superscript = true;
            return true;
        }
    }
    for (const auto& [c, form] : Subscripts) {
        if (form == u) {
            ch = c;
            superscript = false;
            return true;
        }
    }
    return false;
}

// ---- UTF-8 ----------------------------------------------------------------------------------

void AppendUtf8(std::string& out, char32_t u) {
    // Example: U+00E9 gives C3 A9, and U+20AC gives E2 82 AC.
    if (u < 0x80) {
        out += char(u);
    } else if (u < 0x800) {
        out += char(0xC0 | (u >> 6));
        out += char(0x80 | (u & 0x3F));
    } else if (u < 0x10000) {
        out += char(0xE0 | (u >> 12));
        out += char(0x80 | ((u >> 6) & 0x3F));
        out += char(0x80 | (u & 0x3F));
    } else {
        out += char(0xF0 | (u >> 18));
        out += char(0x80 | ((u >> 12) & 0x3F));
        out += char(0x80 | ((u >> 6) & 0x3F));
        out += char(0x80 | (u & 0x3F));
    }
}

namespace {

/* utf8char -> ascii | lead continuation{1,3}
   One character from s at i: its length in bytes (the lead and the continuation bytes that
   belong to it, at least 1) and whether it is well formed. */
size_t NextUtf8(std::string_view s, size_t i, char32_t& u, bool& valid) {
    // i must be below s.size().
    const uint8_t b = uint8_t(s[i]);
    // extra is the number of continuation bytes the lead announces. A stray continuation byte, or
    // a lead from F8 up, gives -1 and is reported as one bad byte.
    const int extra = b < 0x80             ? 0
                      : (b & 0xE0) == 0xC0 ? 1
                      : (b & 0xF0) == 0xE0 ? 2
                      : (b & 0xF8) == 0xF0 ? 3
                                           : -1;
    valid = extra >= 0;
    if (!valid) return 1;
    // leadMask keeps the payload bits of the lead. shortest is the least value each length may
    // carry, so C0 80, an overlong zero, fails.
    static constexpr char32_t leadMask[] = {0x7F, 0x1F, 0x0F, 0x07};
    static constexpr char32_t shortest[] = {0, 0x80, 0x800, 0x10000};
    u = b & leadMask[extra];
    size_t n = 1;
    // Reading stops at the end of s or at the first byte that is not a continuation. A cut-short
    // sequence therefore spans only its own bytes, and the next character starts at the byte that
    // broke it: E2 82 41 returns 2 as invalid, and 'A' is read next.
    while (n <= size_t(extra) && i + n < s.size() && (uint8_t(s[i + n]) & 0xC0) == 0x80)
        u = u << 6 | (uint8_t(s[i + n++]) & 0x3F);
    // Cut short, overlong forms and surrogates are not characters.
    valid = n == size_t(extra) + 1 && u >= shortest[extra] && u <= 0x10FFFF &&
            !(u >= 0xD800 && u <= 0xDFFF);
    return n;
}

} // namespace

bool DecodeUtf8(std::string_view s, std::u32string& out, int& badIndex) {
    out.clear();
    for (size_t i = 0; i < s.size();) {
        char32_t u = 0;
        bool valid = false;
        const size_t n = NextUtf8(s, i, u, valid);
        if (!valid) {
            // badIndex counts characters, not bytes: for 'a', 'é' and then byte FF it is 2.
            badIndex = int(out.size());
            return false;
        }
        out += u;
        i += n;
    }
    // On success badIndex equals the number of characters decoded.
    badIndex = int(out.size());
    return true;
}

std::u32string DecodeUtf8Lenient(std::string_view s) {
    std::u32string out;
    // A byte string never holds more characters than bytes, so s.size() is enough to reserve.
    out.reserve(s.size());
    for (size_t i = 0; i < s.size();) {
        char32_t u = 0;
        bool valid = false;
        i += NextUtf8(s, i, u, valid);
        // Each invalid stretch, as long as NextUtf8 reports, becomes one U+FFFD.
        out += valid ? u : U'\uFFFD';
    }
    return out;
}

std::string CellsToUtf8(std::string_view cells, bool symbolFont) {
    std::string out;
    out.reserve(cells.size());
    for (char c : cells) {
        const auto b = static_cast<uint8_t>(c);
        // Symbol bytes without a character come out as U+FFFD, which is encoded as EF BF BD.
        const char32_t u = CellToUnicode(b, symbolFont);
        AppendUtf8(out, u ? u : b);
    }
    return out;
}

} // namespace quorbel
