#pragma once
// One table from cell bytes to Unicode and back: Windows-1252 for ordinary cells, the
// Symbol font's code page for cells with SymbolFont set. The page text form, drawing, the
// clipboard and printing all use it.

#include <cstdint>

namespace quorbel {

// The Unicode character a cell shows; 0 for an empty cell.
char32_t CellToUnicode(uint8_t ch, bool symbolFont);

// The cell byte and font for a Unicode character; false when no cell byte stands for it.
// Windows-1252 is preferred; Symbol-font look-alikes (Greek, the root sign, bar and tall
// sign pieces, infinity, ...) come back with symbolFont = true.
bool UnicodeToCell(char32_t u, uint8_t& ch, bool& symbolFont);

} // namespace quorbel
