#pragma once
// How the worksheet lies on paper: the used part of the page (or the selected block) is cut
// into printed pages of a fixed number of columns and as many rows as fit between the margins.
// Everything here is arithmetic on printer pixels, so the window's print command, the print
// dialog's page count and the tests all take the same numbers from one place.

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "worksheet/Edit.h"

namespace quorbel {

constexpr int PrintColumnsMin = 1;
constexpr int PrintColumnsMax = 256;
constexpr int PrintColumnsDefault = 64;
constexpr int PrintRowsMax = 256;
// Hundredths of a millimetre on every side until Page Setup or the stored margins say else.
constexpr int32_t PrintMarginDefault = 750;

struct TPrintMargins {
    int32_t Left = PrintMarginDefault, Top = PrintMarginDefault;
    int32_t Right = PrintMarginDefault, Bottom = PrintMarginDefault;
    friend bool operator==(const TPrintMargins&, const TPrintMargins&) = default;
};

enum class TPrintRange : uint8_t { All, Pages, Selection, CenterSelection };

// What the user chose; kept for the whole run.
struct TPrintSettings {
    TPrintMargins Margins;
    int Columns = PrintColumnsDefault; // N, 1..256
    bool FitToPage = false;
    TPrintRange Range = TPrintRange::All;
    int FromPage = 1, ToPage = 1; // for TPrintRange::Pages
};

// The paper in printer pixels, at the printer's horizontal resolution.
struct TPaper {
    int Width = 0, Height = 0;
    int Dpi = 600;
};

// The page grid as the screen shows it: default column width and row height without the grid
// line, and whether grid lines are shown.
struct TPrintGrid {
    int ColWidth = 14, RowHeight = 22;
    bool GridLines = true;
};

// A box as printing needs it: its placement fields and what decides its stacking pass.
struct TPrintBox {
    int32_t AnchorCol = 0, AnchorRow = 0;
    int32_t AnchorDX = 0, AnchorDY = 0;
    int32_t Width = 0, Height = 0;
    bool SentToBack = false, BroughtToFront = false;
    bool HasResultImage = false;
};

// What is printed: the last used column and row of the page (indices), its boxes and the
// grid's selection.
struct TPrintSource {
    int UsedCol = 0, UsedRow = 0;
    std::span<const TPrintBox> Boxes;
    TRect Selection; // inclusive; one cell means "no selection"
};

// A printer-pixel rectangle; Right and Bottom one past the last pixel.
struct TPrintRect {
    int Left = 0, Top = 0, Right = 0, Bottom = 0;
    int Width() const { return Right - Left; }
    int Height() const { return Bottom - Top; }
    friend bool operator==(const TPrintRect&, const TPrintRect&) = default;
};

struct TPrintLayout {
    // The screen's cells: line width e, pitch w and h.
    int LineWidth = 0, ScreenPitchX = 1, ScreenPitchY = 1;
    int ExtentCols = 1, ExtentRows = 1; // EC, ER: counts of columns and rows from 0
    int Dpi = 600;
    // The printable rectangle, inclusive, and its size W, H.
    int Left = 0, Top = 0, Right = 0, Bottom = 0;
    int Width = 1, Height = 1;
    int Columns = PrintColumnsDefault; // N, after fit to page
    int CellWidth = 1, CellHeight = 1; // PW, PH
    int RowsPerPage = 1;               // RP
    int PagesAcross = 1, PagesDown = 1, PageCount = 1;
    int ContentWidth = 0, ContentHeight = 0; // N x PW + 2, RP x PH + 2
    double BoxScale = 1;                     // s
    int FontSize = 1;                        // points at the printer's resolution
    // The content's shift that centres it between the margins.
    int ShiftX = 0, ShiftY = 0;

    bool SelectionMode = false;
    bool Centered = false;
    TRect Block; // the selected block in selection mode

    // The content area: where the pages' cells and grid lines lie.
    TPrintRect Content() const {
        return {Left + ShiftX, Top + ShiftY, Left + ShiftX + ContentWidth,
                Top + ShiftY + ContentHeight};
    }
};

// The layout step. The selection counts only when it covers more than one cell and the range
// is Selection or Center Selection.
TPrintLayout ComputePrintLayout(const TPrintSettings& settings, const TPaper& paper,
                                const TPrintGrid& grid, const TPrintSource& source);

// The points of the drawing routine's font for a printed cell width: a column is a font height
// / 1.6 wide; fontDpi is the resolution the routine's points are meant for.
int PrintFontSize(int cellWidth, int fontDpi);

// One printed page: a block of page cells and where its cell (0, 0) would lie.
struct TPrintPage {
    int Number = 1;  // from 1, rows of pages from top to bottom, left to right within
    int Across = 1;  // p
    int Down = 1;    // q
    TRect Cells;     // the cells printed on it, inclusive
    int OriginX = 0; // the printed X0 of column 0 (of the block's first column in
    int OriginY = 0; // selection mode) and Y0 of row 0
    TPrintRect Clip; // what drawing on this page is cut to
};

// The pages a range asks for, in printing order. from and to outside 1..PageCount are taken
// as 1 and PageCount; in selection mode there is one page, the block.
std::vector<TPrintPage> PrintPages(const TPrintLayout& layout, int from, int to);
// The pages of the whole document.
std::vector<TPrintPage> PrintPages(const TPrintLayout& layout);

// The printed rectangle of cell (col, row) on a page: left X0 + 1 .. X0 + PW.
TPrintRect PrintCellRect(const TPrintLayout& layout, const TPrintPage& page, int col, int row);
// The printed rectangle of a box on a page.
TPrintRect PrintBoxRect(const TPrintLayout& layout, const TPrintPage& page, const TPrintBox& box);
// The X of every column boundary and the Y of every row boundary of a page's grid.
std::vector<int> PrintGridColumns(const TPrintLayout& layout, const TPrintPage& page);
std::vector<int> PrintGridRows(const TPrintLayout& layout, const TPrintPage& page);

// Indices of the boxes in the order they are printed: those sent to the back, those with
// neither stacking flag and no result image, those with neither flag and one, those brought
// to the front; list order within each pass.
std::vector<size_t> PrintBoxOrder(std::span<const TPrintBox> boxes);

// One line per value of the layout and one per page, for tests and bug reports.
std::string DumpPrintLayout(const TPrintLayout& layout);

} // namespace quorbel
