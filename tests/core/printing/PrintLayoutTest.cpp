#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "printing/PrintLayout.h"

namespace quorbel {
namespace {

// A4 at 600 dpi; 750 hundredths of a millimetre are 177 pixels, so W = 4606 and H = 6662.
constexpr TPaper A4{4960, 7016, 600};
// Cells of 13 x 21 pixels with grid lines: a pitch of 14 x 22.
constexpr TPrintGrid Grid{13, 21, true};

TPrintLayout Layout(int columns, int usedCol, int usedRow, TPaper paper = A4,
                    std::vector<TPrintBox> boxes = {}) {
    TPrintSettings settings;
    settings.Columns = columns;
    TPrintSource source;
    source.UsedCol = usedCol;
    source.UsedRow = usedRow;
    source.Boxes = boxes;
    return ComputePrintLayout(settings, paper, Grid, source);
}

TEST(PrintLayoutTest, GeometryOfAnA4Page) {
    const TPrintLayout L = Layout(64, 9, 29);
    SCOPED_TRACE(DumpPrintLayout(L));
    EXPECT_EQ(L.Left, 177);
    EXPECT_EQ(L.Right, 4960 - 1 - 177);
    EXPECT_EQ(L.Width, 4606);
    EXPECT_EQ(L.Height, 6662);
    EXPECT_EQ(L.CellWidth, 71);   // 4606 div 64
    EXPECT_EQ(L.CellHeight, 112); // 71 x 22 / 14 = 111.57
    EXPECT_EQ(L.RowsPerPage, 59);
    EXPECT_EQ(L.ContentWidth, 64 * 71 + 2);
    EXPECT_EQ(L.ContentHeight, 59 * 112 + 2);
    EXPECT_DOUBLE_EQ(L.BoxScale, (59.0 * 112 + 2) / (59 * 22 + 1));
    EXPECT_EQ(L.FontSize, 14); // 71 x 1.6 / (600 / 72) = 13.6 points
    EXPECT_EQ(L.ShiftX, (4606 - (64 * 71 + 2)) / 2);
    EXPECT_EQ(L.ShiftY, (6662 - (59 * 112 + 2)) / 2);
}

TEST(PrintLayoutTest, PagesAcrossAndDown) {
    struct Case {
        int Columns, UsedCol, UsedRow, Across, Down;
    } cases[] = {
        {64, 9, 29, 1, 1},  // 10 x 30 cells fit one page
        {5, 9, 29, 2, 8},   // five columns a page: two pages across, 4 rows each
        {64, 63, 58, 1, 1}, // the last column and row of the page exactly
        // The last used column and row print too, also when they start a page of their own.
        {64, 64, 59, 2, 2},
        {5, 10, 0, 3, 1},
        {256, 255, 255, 1, 2},
        {1, 255, 0, 256, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << "N=" << c.Columns << " used " << c.UsedCol << "," << c.UsedRow);
        const TPrintLayout L = Layout(c.Columns, c.UsedCol, c.UsedRow);
        EXPECT_EQ(L.PagesAcross, c.Across);
        EXPECT_EQ(L.PagesDown, c.Down);
        EXPECT_EQ(L.PageCount, c.Across * c.Down);
        // Every used cell lies on one of the pages.
        const std::vector<TPrintPage> pages = PrintPages(L);
        ASSERT_EQ(int(pages.size()), L.PageCount);
        EXPECT_EQ(pages.back().Cells.Right,
                  std::min(c.UsedCol / c.Columns * c.Columns + c.Columns - 1, 255));
        EXPECT_GE(pages.back().Cells.Bottom, c.UsedRow);
    }
}

TEST(PrintLayoutTest, BoxesWidenTheContent) {
    // 100 pixels from column 20, one pixel left of the cell: 7 more columns.
    TPrintBox wide{20, 0, 1, 0, 101, 22};
    // 230 pixels down from row 70 on a pitch of 22: rows up to 80.
    TPrintBox tall{0, 70, 0, 0, 30, 230};
    TPrintLayout L = Layout(64, 3, 3, A4, {wide, tall});
    EXPECT_EQ(L.ExtentCols, 28);
    EXPECT_EQ(L.ExtentRows, 81);
    EXPECT_EQ(L.PagesAcross, 1);
    EXPECT_EQ(L.PagesDown, 2); // 59 rows a page
    EXPECT_EQ(Layout(5, 3, 3, A4, {wide, tall}).PagesAcross, 6);

    // A box of a damaged file asks for no more than twice the page.
    L = Layout(1, 0, 0, A4, {TPrintBox{2000000000, 2000000000, 0, 0, 2000000000, 2000000000}});
    EXPECT_EQ(L.ExtentCols, 512);
    EXPECT_EQ(L.ExtentRows, 512);
}

TEST(PrintLayoutTest, DegenerateInputsNeverDivideByZero) {
    struct Case {
        const char* Name;
        int Columns;
        TPaper Paper;
        int RowsPerPage, CellWidth;
    } cases[] = {
        // However small the cells, a page holds 256 rows at the most.
        {"very tall paper", 256, {4960, 200000, 600}, 256, 17},
        {"zero columns", 0, A4, 1, 4606},
        {"negative columns", -4, A4, 1, 4606},
        {"more than 256 columns", 1000, A4, 246, 17},
        // Margins wider than the paper leave one pixel; cells are still one pixel at least.
        {"paper smaller than margins", 64, {100, 100, 600}, 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        const TPrintLayout L = Layout(c.Columns, 9, 29, c.Paper);
        SCOPED_TRACE(DumpPrintLayout(L));
        EXPECT_EQ(L.RowsPerPage, c.RowsPerPage);
        EXPECT_EQ(L.CellWidth, c.CellWidth);
        EXPECT_GE(L.Columns, 1);
        EXPECT_LE(L.Columns, 256);
        EXPECT_GE(L.PageCount, 1);
    }
}

TEST(PrintLayoutTest, FitToPageKeepsTheBlockInProportion) {
    // Cells twice as high as wide, so 10 x 10 cells are twice as high as wide on the screen.
    const TPrintGrid tall{13, 26, true};
    TPrintSettings settings;
    settings.FitToPage = true;
    settings.Columns = 3; // replaced
    TPrintSource source;
    source.UsedCol = 9;
    source.UsedRow = 9;
    TPrintLayout L = ComputePrintLayout(settings, A4, tall, source);
    SCOPED_TRACE(DumpPrintLayout(L));
    // F = 2 > H / W = 1.446: N = round(10 x 2 / 1.446) + 1.
    EXPECT_EQ(L.Columns, 15);
    EXPECT_EQ(L.PageCount, 1);
    EXPECT_LE(10 * L.CellHeight, L.Height);
    // One column fewer would no longer keep the block on the paper's height.
    TPrintSettings tighter = settings;
    tighter.FitToPage = false;
    tighter.Columns = L.Columns - 2;
    EXPECT_GT(10 * ComputePrintLayout(tighter, A4, tall, source).CellHeight,
              ComputePrintLayout(tighter, A4, tall, source).Height);

    // A block wider than the paper's shape: its columns fill the width.
    source.UsedCol = 39;
    source.UsedRow = 4;
    L = ComputePrintLayout(settings, A4, tall, source);
    EXPECT_EQ(L.Columns, 40);

    // In selection mode the block decides, not the used page.
    settings.Range = TPrintRange::Selection;
    source.Selection = {2, 2, 11, 11};
    EXPECT_EQ(ComputePrintLayout(settings, A4, tall, source).Columns, 15);
}

TEST(PrintLayoutTest, PageRangeOutsideTheDocumentIsReplaced) {
    const TPrintLayout L = Layout(5, 9, 7); // 4 rows a page: 2 across, 2 down
    ASSERT_EQ(L.PageCount, 4);
    struct Case {
        int From, To;
        std::vector<int> Numbers;
    } cases[] = {
        {1, 4, {1, 2, 3, 4}},   {2, 3, {2, 3}}, {0, 2, {1, 2}}, {3, 99, {3, 4}},
        {-5, -1, {1, 2, 3, 4}}, {9, 2, {1, 2}}, {3, 2, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.From << ".." << c.To);
        std::vector<int> numbers;
        for (const TPrintPage& p : PrintPages(L, c.From, c.To))
            numbers.push_back(p.Number);
        EXPECT_EQ(numbers, c.Numbers);
    }
    // Rows of pages from top to bottom, left to right within a row.
    const std::vector<TPrintPage> pages = PrintPages(L);
    EXPECT_EQ(pages[1].Across, 2);
    EXPECT_EQ(pages[1].Down, 1);
    EXPECT_EQ(pages[2].Across, 1);
    EXPECT_EQ(pages[2].Down, 2);
    EXPECT_EQ(pages[3].Cells, (TRect{5, 4, 9, 7}));
}

TEST(PrintLayoutTest, CellAndBoxRectangles) {
    const TPrintLayout L = Layout(5, 9, 7);
    const std::vector<TPrintPage> pages = PrintPages(L);
    const TPrintRect content = L.Content();
    // Cell (6, 5) is the second cell of the second row on page 4.
    const TPrintRect cell = PrintCellRect(L, pages[3], 6, 5);
    const int x0 = content.Left + L.CellWidth, y0 = content.Top + L.CellHeight;
    EXPECT_EQ(cell, (TPrintRect{x0 + 1, y0 + 1, x0 + L.CellWidth, y0 + L.CellHeight}));
    EXPECT_EQ(PrintGridColumns(L, pages[3]).front(), content.Left);
    EXPECT_EQ(PrintGridColumns(L, pages[3]).back(), content.Left + 5 * L.CellWidth);
    EXPECT_EQ(PrintGridRows(L, pages[3]).size(), size_t(L.RowsPerPage + 1));

    // A box 3 pixels left of and 2 above its anchor cell, 70 x 44 pixels on the screen.
    const TPrintBox box{6, 5, 3, 2, 70, 44};
    const double s = L.BoxScale;
    const TPrintRect r = PrintBoxRect(L, pages[3], box);
    EXPECT_EQ(r.Left, cell.Left - int(std::lround(3 * s)));
    EXPECT_EQ(r.Top, cell.Top - int(std::lround(2 * s)));
    EXPECT_EQ(r.Width(), int(std::lround(L.CellWidth * 70.0 / 14)));
    EXPECT_EQ(r.Height(), int(std::lround(43 * s)));
    // On page 1 the same box lies far off the page's content, which clipping leaves out.
    EXPECT_GT(PrintBoxRect(L, pages[0], box).Top, content.Bottom);
}

TEST(PrintLayoutTest, SelectionPrintsTheBlockOnce) {
    TPrintSettings settings;
    settings.Columns = 64;
    settings.Range = TPrintRange::Selection;
    TPrintSource source;
    source.UsedCol = 200;
    source.UsedRow = 200;
    source.Selection = {3, 4, 7, 9};
    TPrintLayout L = ComputePrintLayout(settings, A4, Grid, source);
    ASSERT_TRUE(L.SelectionMode);
    std::vector<TPrintPage> pages = PrintPages(L, 2, 3);
    ASSERT_EQ(pages.size(), 1u);
    const TPrintRect content = L.Content();
    // At the top left of the content, the block's first cell in the first place.
    EXPECT_EQ(PrintCellRect(L, pages[0], 3, 4).Left, content.Left + 1);
    EXPECT_EQ(PrintCellRect(L, pages[0], 3, 4).Top, content.Top + 1);
    EXPECT_EQ(pages[0].Clip,
              (TPrintRect{content.Left, content.Top, content.Left + 5 * L.CellWidth + 2,
                          content.Top + 6 * L.CellHeight + 2}));

    // Centred: the block's middle on the content's middle.
    settings.Range = TPrintRange::CenterSelection;
    L = ComputePrintLayout(settings, A4, Grid, source);
    pages = PrintPages(L);
    const TPrintRect& clip = pages[0].Clip;
    EXPECT_LE(std::abs((clip.Left + clip.Right) - (content.Left + content.Right)), 1);
    EXPECT_LE(std::abs((clip.Top + clip.Bottom) - (content.Top + content.Bottom)), 1);

    // One cell is no selection: the whole document prints.
    source.Selection = {3, 4, 3, 4};
    L = ComputePrintLayout(settings, A4, Grid, source);
    EXPECT_FALSE(L.SelectionMode);
    EXPECT_EQ(int(PrintPages(L).size()), L.PageCount);
}

TEST(PrintLayoutTest, BoxesPrintInTheirStackingPasses) {
    std::vector<TPrintBox> boxes(6);
    boxes[0].BroughtToFront = true;
    boxes[1].HasResultImage = true;
    boxes[2].SentToBack = true;
    boxes[4].SentToBack = true;
    boxes[5].HasResultImage = true;
    EXPECT_EQ(PrintBoxOrder(boxes), (std::vector<size_t>{2, 4, 3, 1, 5, 0}));
}

} // namespace
} // namespace quorbel
