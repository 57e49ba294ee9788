#pragma once
// One table from cell bytes to Unicode and back: Windows-1252 for ordinary cells, the
// Symbol font's code page for cells with SymbolFont set. The page text form, drawing, the
// clipboard and printing all use it, and the UTF-8 that carries text across the program's
// edges.

#include <cstdint>
#include <string>
#include <string_view>

namespace quorbel {

// The Unicode character a cell shows; 0 for an empty cell.
char32_t CellToUnicode(uint8_t ch, bool symbolFont);

// The cell byte and font for a Unicode character; false when no cell byte stands for it.
// Windows-1252 is preferred; Symbol-font look-alikes (Greek, the root sign, bar and tall
// sign pieces, infinity, ...) come back with symbolFont = true. The one exception is U+0192
// "ƒ", which on a page is the function-definition sign (Symbol 0xA6), not Windows-1252 0x83.
bool UnicodeToCell(char32_t u, uint8_t& ch, bool& symbolFont);

// The cell byte of one font for a Unicode character; false when that font has none.
bool UnicodeToFontCell(char32_t u, bool symbolFont, uint8_t& ch);

// The Unicode superscript (or subscript) form of a Windows-1252 character, 0 when there is
// none: "2" raised is U+00B2, "n" raised U+207F, "1" lowered U+2081.
char32_t ScriptForm(uint8_t ch, bool superscript);

// The character and the direction of a superscript or subscript form; false for any other.
bool FromScriptForm(char32_t u, uint8_t& ch, bool& superscript);

// ---- UTF-8 ----------------------------------------------------------------------------------

void AppendUtf8(std::string& out, char32_t u);

// Strict: false at the first malformed sequence (overlong forms and surrogates included), with
// badIndex the number of characters decoded before it.
bool DecodeUtf8(std::string_view s, std::u32string& out, int& badIndex);

// Lenient: every malformed sequence reads as U+FFFD.
std::u32string DecodeUtf8Lenient(std::string_view s);

// Cells of one font as UTF-8; a byte the table has no character for stands for itself.
std::string CellsToUtf8(std::string_view cells, bool symbolFont = false);

} // namespace quorbel
