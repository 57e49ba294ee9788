/*
 * Turns the print settings, paper size, screen grid and used area into a TPrintLayout of
 * printer-pixel numbers. From that layout it derives the pages, cell and box rectangles, grid
 * lines and box stacking order the drawing code needs. ComputePrintLayout runs first; the page,
 * rectangle and grid functions read the layout it returns and a page from PrintPages. Values read
 * from files are clamped along the way so that no count or pitch reaches zero and no extent asks
 * for millions of pages.
 */
#include "printing/PrintLayout.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

namespace quorbel {

namespace {

// To the nearest whole number, halves to the even neighbour, whatever the FPU's rounding mode.
int RoundEven(double v) {
    // Exact halves go to the even neighbour through round(v/2): 2.5 gives 2, 3.5 gives 4 and -2.5
    // gives -2; all other values round to nearest.
    if (std::fabs(v - std::trunc(v)) == 0.5) return int(2.0 * std::round(v / 2.0));
    return int(std::round(v));
}

// A box read from a damaged file may claim any size; it must not ask for millions of pages.
constexpr int64_t ExtentMax = 2 * PageCols;

// Columns (rows) counted from 0 that a box reaches: its anchor plus the cells it covers.
int64_t BoxExtent(int32_t anchor, int32_t size, int32_t offset, int pitch) {
    // Works in 64 bits so that a huge stored size cannot overflow, and the division truncates.
    // Example: anchor 3, width 40, offset 5 and pitch 15 give 3 + 2 + 1 = 6.
    return int64_t(anchor) + (int64_t(size) - offset) / pitch + 1;
}

int ClampExtent(int64_t v) {
    return int(std::clamp<int64_t>(v, 1, ExtentMax));
}

bool HasSelection(const TRect& s) {
    return s.Right > s.Left || s.Bottom > s.Top;
}

// A margin in hundredths of a millimetre as printer pixels.
int MarginPixels(int dpi, int32_t margin) {
    // Hundredths of a millimetre divided by 1000 are centimetres, and divided by 2.54 they are
    // inches: the default 750 at 600 dpi is 177.17, so 177 pixels.
    return RoundEven(dpi * double(margin) / 1000.0 / 2.54);
}

} // namespace

int PrintFontSize(int cellWidth, int fontDpi) {
    // Points are pixels scaled by 72/fontDpi: a 70-pixel cell at 600 dpi gives 112 / 8.33 = 13.44,
    // so 13. A zero dpi is taken as 1 and the result is at least 1.
    return std::max(1, RoundEven(cellWidth * 1.6 / (std::max(fontDpi, 1) / 72.0)));
}

TPrintLayout ComputePrintLayout(const TPrintSettings& settings, const TPaper& paper,
                                const TPrintGrid& grid, const TPrintSource& source) {
    TPrintLayout L;

    const TRect& sel = source.Selection;
    L.SelectionMode = (settings.Range == TPrintRange::Selection ||
                       settings.Range == TPrintRange::CenterSelection) &&
                      HasSelection(sel);
    L.Centered = L.SelectionMode && settings.Range == TPrintRange::CenterSelection;
    if (L.SelectionMode) L.Block = sel;

    L.LineWidth = grid.GridLines ? 1 : 0;
    L.ScreenPitchX = std::max(1, grid.ColWidth + L.LineWidth);
    L.ScreenPitchY = std::max(1, grid.RowHeight + L.LineWidth);
    const double aspect = double(L.ScreenPitchY) / L.ScreenPitchX;

    // UsedCol and UsedRow are the last used indices: the column and row themselves print too.
    int64_t ec = int64_t(source.UsedCol) + 1, er = int64_t(source.UsedRow) + 1;
    for (const TPrintBox& b : source.Boxes) {
        ec = std::max(ec, BoxExtent(b.AnchorCol, b.Width, b.AnchorDX, L.ScreenPitchX));
        er = std::max(er, BoxExtent(b.AnchorRow, b.Height, b.AnchorDY, L.ScreenPitchY));
    }
    L.ExtentCols = ClampExtent(ec);
    L.ExtentRows = ClampExtent(er);

    // The horizontal resolution serves all four margins.
    L.Dpi = std::max(paper.Dpi, 1);
    L.Left = MarginPixels(L.Dpi, settings.Margins.Left);
    // Right and Bottom are inclusive and counted back from the paper's last pixel.
    L.Right = paper.Width - 1 - MarginPixels(L.Dpi, settings.Margins.Right);
    L.Top = MarginPixels(L.Dpi, settings.Margins.Top);
    L.Bottom = paper.Height - 1 - MarginPixels(L.Dpi, settings.Margins.Bottom);
    L.Width = std::max(1, L.Right - L.Left + 1);
    L.Height = std::max(1, L.Bottom - L.Top + 1);

    int n = settings.Columns;
    if (settings.FitToPage) {
        const int bc = L.SelectionMode ? sel.Right - sel.Left + 1 : L.ExtentCols;
        const int br = L.SelectionMode ? sel.Bottom - sel.Top + 1 : L.ExtentRows;
        const double f =
            double(br) * std::max(grid.RowHeight, 1) / (double(bc) * std::max(grid.ColWidth, 1));
        const double paperShape = double(L.Height) / L.Width;
        // When the block's height-to-width ratio in screen pixels is below the paper's, one
        // printed column per block column fits it across; otherwise N grows with the ratio of the
        // two shapes. Example: 10 x 100 cells of 14 x 22 give f 15.71, and a printable area 4800
        // wide and 6600 high gives 1.375, so N = RoundEven(114.29) + 1 = 115.
        n = paperShape > f ? bc : RoundEven(bc * f / paperShape) + 1;
    }
    // A count of 0 (or less) would divide by zero below.
    L.Columns = std::clamp(n, PrintColumnsMin, PrintColumnsMax);

    // The cell height follows the screen's pitch ratio: a width of 4546 and 64 columns give 71,
    // and pitches 15 x 23 give RoundEven(108.87) = 109.
    L.CellWidth = std::max(1, L.Width / L.Columns);
    L.CellHeight = std::max(1, RoundEven(L.CellWidth * aspect));
    L.RowsPerPage = std::clamp(L.Height / L.CellHeight, 1, PrintRowsMax);

    // Ceiling divisions: 100 columns at 64 a page give 2 pages across.
    L.PagesAcross = (L.ExtentCols - 1) / L.Columns + 1;
    L.PagesDown = (L.ExtentRows - 1) / L.RowsPerPage + 1;
    L.PageCount = L.PagesAcross * L.PagesDown;

    L.ContentWidth = L.Columns * L.CellWidth + 2;
    L.ContentHeight = L.RowsPerPage * L.CellHeight + 2;
    // The printed height of a page's rows over their screen height; PrintBoxRect scales box
    // offsets and heights by it.
    L.BoxScale = double(L.RowsPerPage * L.CellHeight + 2) /
                 double(L.RowsPerPage * L.ScreenPitchY + L.LineWidth);
    L.FontSize = PrintFontSize(L.CellWidth, L.Dpi);

    // Integer division rounds towards zero, also for a content wider than the paper.
    L.ShiftX = (L.Width - L.ContentWidth) / 2;
    L.ShiftY = (L.Height - L.ContentHeight) / 2;
    return L;
}

namespace {

TPrintPage SelectionPage(const TPrintLayout& L) {
    TPrintPage page;
    page.Cells = L.Block;
    const TPrintRect content = L.Content();
    const int blockWidth = (L.Block.Right - L.Block.Left + 1) * L.CellWidth + 2;
    const int blockHeight = (L.Block.Bottom - L.Block.Top + 1) * L.CellHeight + 2;
    int x = content.Left, y = content.Top;
    if (L.Centered) {
        // The spare room is split evenly and may be negative for a block larger than the content;
        // Clip below keeps drawing inside the content.
        x += (L.ContentWidth - blockWidth) / 2;
        y += (L.ContentHeight - blockHeight) / 2;
    }
    page.OriginX = x;
    page.OriginY = y;
    page.Clip = {std::max(x, content.Left), std::max(y, content.Top),
                 std::min(x + blockWidth, content.Right),
                 std::min(y + blockHeight, content.Bottom)};
    return page;
}

TPrintPage GridPage(const TPrintLayout& L, int number) {
    TPrintPage page;
    page.Number = number;
    // Pages run left to right, then down: with 2 pages across, number 5 is Across 1, Down 3.
    page.Across = (number - 1) % L.PagesAcross + 1;
    page.Down = (number - 1) / L.PagesAcross + 1;
    const int firstCol = (page.Across - 1) * L.Columns;
    const int firstRow = (page.Down - 1) * L.RowsPerPage;
    page.Cells = {std::min(firstCol, PageCols - 1), std::min(firstRow, PageRows - 1),
                  std::min(firstCol + L.Columns - 1, PageCols - 1),
                  std::min(firstRow + L.RowsPerPage - 1, PageRows - 1)};
    const TPrintRect content = L.Content();
    // The origin is set back by the page's first column and row so that they start at the
    // content's corner; on later pages cell 0 lies left of or above the paper.
    page.OriginX = content.Left - firstCol * L.CellWidth;
    page.OriginY = content.Top - firstRow * L.CellHeight;
    page.Clip = content;
    return page;
}

} // namespace

std::vector<TPrintPage> PrintPages(const TPrintLayout& layout, int from, int to) {
    if (layout.SelectionMode) return {SelectionPage(layout)};
    // A from beyond to after this correction yields no pages; selection mode, above, ignores the
    // range.
    if (from < 1 || from > layout.PageCount) from = 1;
    if (to < 1 || to > layout.PageCount) to = layout.PageCount;
    std::vector<TPrintPage> pages;
    for (int number = from; number <= to; ++number)
        pages.push_back(GridPage(layout, number));
    return pages;
}

std::vector<TPrintPage> PrintPages(const TPrintLayout& layout) {
    return PrintPages(layout, 1, layout.PageCount);
}

TPrintRect PrintCellRect(const TPrintLayout& layout, const TPrintPage& page, int col, int row) {
    if (layout.SelectionMode) {
        // In selection mode the origin belongs to the block's first cell, so columns and rows are
        // made relative to it.
        col -= layout.Block.Left;
        row -= layout.Block.Top;
    }
    const int x0 = page.OriginX + col * layout.CellWidth;
    const int y0 = page.OriginY + row * layout.CellHeight;
    return {x0 + 1, y0 + 1, x0 + layout.CellWidth, y0 + layout.CellHeight};
}

TPrintRect PrintBoxRect(const TPrintLayout& layout, const TPrintPage& page, const TPrintBox& box) {
    const TPrintRect anchor = PrintCellRect(layout, page, box.AnchorCol, box.AnchorRow);
    const double s = layout.BoxScale;
    TPrintRect r;
    r.Left = anchor.Left - RoundEven(box.AnchorDX * s);
    r.Top = anchor.Top - RoundEven(box.AnchorDY * s);
    // The width scales by the printed-to-screen column pitch, while the offsets and the height
    // scale by BoxScale.
    r.Right = r.Left + RoundEven(double(layout.CellWidth) * box.Width / layout.ScreenPitchX);
    r.Bottom = RoundEven((box.Height - 1) * s) + r.Top;
    return r;
}

namespace {

// Every boundary of count cells from cell `first` on, the page's cell 0 at origin.
std::vector<int> Boundaries(int origin, int first, int count, int pitch) {
    std::vector<int> at;
    // count cells have count + 1 boundaries; on a grid page the first one lands at the content's
    // left or top, because the origin was moved back by first cells.
    for (int i = 0; i <= count; ++i)
        at.push_back(origin + (first + i) * pitch);
    return at;
}

} // namespace

std::vector<int> PrintGridColumns(const TPrintLayout& layout, const TPrintPage& page) {
    if (layout.SelectionMode)
        return Boundaries(page.OriginX, 0, layout.Block.Right - layout.Block.Left + 1,
                          layout.CellWidth);
    return Boundaries(page.OriginX, page.Cells.Left, layout.Columns, layout.CellWidth);
}

std::vector<int> PrintGridRows(const TPrintLayout& layout, const TPrintPage& page) {
    if (layout.SelectionMode)
        return Boundaries(page.OriginY, 0, layout.Block.Bottom - layout.Block.Top + 1,
                          layout.CellHeight);
    return Boundaries(page.OriginY, page.Cells.Top, layout.RowsPerPage, layout.CellHeight);
}

std::vector<size_t> PrintBoxOrder(std::span<const TPrintBox> boxes) {
    // Pass 0: sent to the back; 1: plain, no result image; 2: plain with one; 3: to the front.
    auto passOf = [](const TPrintBox& b) {
        if (b.SentToBack) return 0;
        if (b.BroughtToFront) return 3;
        return b.HasResultImage ? 2 : 1;
    };
    std::vector<size_t> order;
    // Four passes over the list keep list order within each pass; a box with both flags set counts
    // as sent to the back.
    for (int pass = 0; pass < 4; ++pass)
        for (size_t i = 0; i < boxes.size(); ++i)
            if (passOf(boxes[i]) == pass) order.push_back(i);
    return order;
}

std::string DumpPrintLayout(const TPrintLayout& L) {
    char line[160];
    std::string out;
    auto add = [&](const char* fmt, auto... v) {
        // snprintf cuts a line at 159 characters.
        std::snprintf(line, sizeof line, fmt, v...);
        out += line;
        out += '\n';
    };
    add("screen e=%d w=%d h=%d", L.LineWidth, L.ScreenPitchX, L.ScreenPitchY);
    add("extent %d x %d", L.ExtentCols, L.ExtentRows);
    add("printable %d,%d..%d,%d (%d x %d) at %d dpi", L.Left, L.Top, L.Right, L.Bottom, L.Width,
        L.Height, L.Dpi);
    add("cells N=%d PW=%d PH=%d RP=%d font %d", L.Columns, L.CellWidth, L.CellHeight, L.RowsPerPage,
        L.FontSize);
    add("pages %d x %d = %d", L.PagesAcross, L.PagesDown, L.PageCount);
    add("content %d x %d shift %d,%d scale %.4f", L.ContentWidth, L.ContentHeight, L.ShiftX,
        L.ShiftY, L.BoxScale);
    if (L.SelectionMode)
        add("selection %d,%d..%d,%d%s", L.Block.Left, L.Block.Top, L.Block.Right, L.Block.Bottom,
            L.Centered ? " centred" : "");
    return out;
}

} // namespace quorbel
