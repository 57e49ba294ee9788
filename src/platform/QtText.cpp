/*
 * Turns worksheet cells into Qt strings through CellToUnicode, which also takes whether the cell
 * uses the symbol font. RowText drops trailing empty cells and shows empty cells before the last
 * filled one as blanks.
 */
#include "platform/QtText.h"

#include "worksheet/CharMap.h"

namespace quorbel {

QString CellText(const TXChar& cell) {
    char32_t u = CellToUnicode(cell.Ch, cell.Has(XF::SymbolFont));
    // A cell that maps to code 0 shows nothing.
    if (u == 0) return {};
    return QString::fromUcs4(&u, 1);
}

QString RowText(const TEditText& page, int row) {
    int last = -1;
    for (int c = 0; c < PageCols; ++c)
        if (page.Cell(c, row).Ch != 0) last = c;
    QString text;
    for (int c = 0; c <= last; ++c) {
        QString s = CellText(page.Cell(c, row));
        text += s.isEmpty() ? QStringLiteral(" ") : s;
    }
    return text;
}

} // namespace quorbel
