/*
 * Checks how a result box lays out and draws a value as a table, and what it copies. Showing binds
 * a fresh value to "v" in the fake source and refreshes a Non Sync result box. Each test then
 * reads the box's TTableLayout, size, DumpPicture operations and CopyData text. Every character
 * measures 8 pixels here, so the widths below are character counts times 8 plus 12 of margin on
 * each side. Further tests cover striping, cutting tables past TableMaxSide or TableMaxArea,
 * automatic boxes anchored beside their formula, the Vertical toggle and the undocked table
 * window.
 */
#include "boxes/ResultTable.h"

#include <algorithm>
#include <string>

#include "BoxTestSupport.h"

namespace quorbel {
namespace {

using test::BoxTest;
using test::SetGrid;
using test::SetReals;
using test::TFakeSource;
using test::TFixedMeasure;

class TableTest : public BoxTest {
protected:
    // A result box in Non Sync bound to the value; its tables have rows of round(0.9 x 16).
    TObjBox& Showing(const TNumber& value) {
        TObjBox& box = list.CreateRenderedBox(TRenderedKind::Result);
        list.SetNonSync(box);
        box.Reference = ReferenceFromText("v");
        // Only the new value is bound, but every box made stays in the list, so later calls add
        // boxes.
        source.Vars.clear();
        source.Add("v").Assign(value);
        list.RefreshBox(box, source);
        return box;
    }

    TFakeSource source;
};

TEST_F(TableTest, ColumnsAlignOnTheDecimalPoint) {
    TNumber v;
    SetReals(v, {1.5, 12.25, 100});
    TObjBox& box = Showing(v);
    ASSERT_TRUE(box.ShowsTable);
    // Three numbers show first as a row; turning makes them a column.
    list.TurnTable(box); // into a column
    const TTableLayout& t = box.Table;
    ASSERT_EQ(t.Shape, TTableShape::Column);
    EXPECT_EQ(t.RowHeight, 14);
    // "1." 16 + "5" 8; "12." 24 + "25" 16; "100" 24 and the width of ".".
    EXPECT_EQ(t.Imax, 32);
    EXPECT_EQ(t.Fmax, 16);
    // Width is the integer part 32 plus the fraction 16 plus 24 of margins; height adds the same
    // 24 to three rows of 14.
    EXPECT_EQ(box.Width, 32 + 16 + 24);
    EXPECT_EQ(box.Height, 3 * 14 + 24);
    // Every point ends at x = 44: "1." starts at 28 and "12." at 20. "100" starts at 12 and ends
    // at 36, leaving the point's 8 pixels empty. Rows start at y = 12 in steps of 14.
    EXPECT_EQ(DumpPicture(box.Picture), "picture 72x66\n"
                                        "fill 0,0-72,66 FFFFFF\n"
                                        "rect 8,8-64,58 pen FF0000 brush FFFFFF\n"
                                        "text 28,12 \"1.\" Courier New 10 FF0000\n"
                                        "text 44,12 \"5\" Courier New 10 FF0000\n"
                                        "text 20,26 \"12.\" Courier New 10 FF0000\n"
                                        "text 44,26 \"25\" Courier New 10 FF0000\n"
                                        "text 12,40 \"100\" Courier New 10 FF0000\n");
    // Copied text right-aligns the integer part to three characters and ends every row with "\r".
    EXPECT_EQ(list.CopyData(box), "  1.5\r 12.25\r100\r");
}

TEST_F(TableTest, MeasureOfEachShape) {
    TNumber row, grid, deep;
    SetReals(row, {1.5, 12.25, 100});
    SetGrid(grid, {{1.5, 2}, {10.25, 3}});
    deep.SetLength(2);
    SetGrid(*deep.Element(0), {{1, 2}, {3, 4}});
    SetGrid(*deep.Element(1), {{5, 6}, {7, 8}});

    struct Case {
        const char* Name;
        const TNumber* Value;
        TTableShape Shape;
        int Width, Height;
        std::string Copy;
    } cases[] = {
        // A row: each text and a page column width after it.
        {"row", &row, TTableShape::Row, (24 + 20) + (40 + 20) + (24 + 20), 14, "1.5 12.25 100"},
        // c = Imax 24 + Fmax 16; two columns of c + 12, less 0.9 column width, plus it back
        // because an element has a point.
        {"grid", &grid, TTableShape::Grid, 2 * 52 - 18 + 12 + 18, 2 * 14 + 24,
         " 1.5   2    \r10.25  3    \r"},
        // More than two levels: the first inner table, a row more for the level line.
        {"deep", &deep, TTableShape::Grid, std::max(2 * 28 - 18 + 12, 21 * 8), 2 * 14 + 24 + 14,
         "1  2  \r3  4  \r"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        TObjBox& box = Showing(*c.Value);
        EXPECT_EQ(box.Table.Shape, c.Shape);
        EXPECT_EQ(box.Width, c.Width);
        EXPECT_EQ(box.Height, c.Height);
        // Every shape puts 12 pixels between content columns and gives row headers 8 + 16.
        EXPECT_EQ(box.ColumnPitch, box.Table.Content + 12);
        EXPECT_EQ(box.RowHeaderWidth, 8 + 16);
        EXPECT_EQ(list.CopyData(box), c.Copy);
    }
    // The deep value was shown last, so its box is the list's last, and its level line is the
    // final operation, in a size 8 font.
    TObjBox& deepBox = *list.At(list.Count() - 1);
    EXPECT_EQ(deepBox.Picture.Ops.back().Text, "3-dimensional result");
    EXPECT_EQ(deepBox.Picture.Ops.back().Font.Size, 8);
}

TEST_F(TableTest, TextsUndefinedElementsAndCopyData) {
    TNumber v;
    v.SetLength(3);
    v.Element(0)->SetReal(2.5);
    v.Element(1)->SetUndefined();
    v.Element(2)->SetText("ab");
    TObjBox& box = Showing(v);
    // Copied elements are joined by spaces, with an undefined element as "@".
    EXPECT_EQ(list.CopyData(box), "2.5 @ ab");
    const std::vector<TDrawOp>& ops = box.Picture.Ops;
    // The last two operations are the undefined element, drawn in the SYMBOL font with charset 2
    // and raised 2 pixels, and the italic text.
    ASSERT_EQ(ops.size(), 4u);
    EXPECT_EQ(ops[2].Text, "\xA5");
    EXPECT_EQ(ops[2].Font.Name, "SYMBOL");
    EXPECT_EQ(ops[2].Font.Charset, 2);
    EXPECT_EQ(ops[2].Font.Size, 8); // 7/8 of 10
    EXPECT_EQ(ops[2].Rect.Top, -2);
    EXPECT_TRUE(ops[3].Font.Style & FS::Italic);

    // A single value copies as its formatted text; a text as itself.
    TNumber x;
    x.SetReal(12345.678);
    TObjBox& single = Showing(x);
    // Format governs copying a single value: "#.##\k" turns 12345.678 into "12.35k".
    single.Format = "#.##\\k";
    EXPECT_EQ(list.CopyData(single), "12.35k");
}

TEST_F(TableTest, LongTablesAreStripedUnlessTransparent) {
    TNumber v;
    // Five rows in one column; stripes are the light-yellow fills.
    SetGrid(v, {{1}, {2}, {3}, {4}, {5}});
    TObjBox& box = Showing(v);
    auto stripes = [&box] {
        std::vector<int> tops;
        for (const TDrawOp& op : box.Picture.Ops)
            if (op.Kind == TDrawKind::Fill && op.Color == ColorLightYellow)
                tops.push_back(op.Rect.Top);
        return tops;
    };
    // Stripes fall on the second and fourth rows, at 12 + 14 and 12 + 3 x 14, and span the box
    // less its 12-pixel margins.
    EXPECT_EQ(stripes(), (std::vector<int>{12 + 14, 12 + 3 * 14}));
    const TDrawOp& first =
        *std::find_if(box.Picture.Ops.begin(), box.Picture.Ops.end(),
                      [](const TDrawOp& op) { return op.Color == ColorLightYellow; });
    EXPECT_EQ(first.Rect.Left, 12);
    EXPECT_EQ(first.Rect.Right, box.Width - 12);
    // A transparent box draws no stripes.
    list.ToggleTransparent(box);
    EXPECT_TRUE(stripes().empty());

    // A four-row table gets no stripes at all.
    TNumber four;
    SetGrid(four, {{1}, {2}, {3}, {4}});
    TObjBox& short_ = Showing(four);
    EXPECT_TRUE(std::none_of(short_.Picture.Ops.begin(), short_.Picture.Ops.end(),
                             [](const TDrawOp& op) { return op.Color == ColorLightYellow; }));
}

TEST_F(TableTest, HugeTablesAreCutAndSaySo) {
    TNumber column;
    column.SetLength(5000);
    for (int i = 0; i < 5000; ++i)
        column.Element(i)->SetReal(i);
    TObjBox& box = Showing(column);
    // 5000 rows turned into a column exceed TableMaxSide, so the layout keeps fewer rows and ends
    // with a "..." cell.
    list.TurnTable(box);
    EXPECT_TRUE(box.Table.Cut);
    EXPECT_LE(box.Height, TableMaxSide);
    EXPECT_LT(box.Table.Rows, 5000);
    EXPECT_EQ(box.Table.Cells.back().Text, "...");
    // The copied text is never cut.
    const std::string copy = list.CopyData(box);
    EXPECT_EQ(std::count(copy.begin(), copy.end(), '\r'), 5000);

    // A 700 x 70 grid is cut both ways, with "..." in its last row and last column, and its
    // picture is still drawn.
    TNumber grid;
    grid.SetLength(700);
    for (int i = 0; i < 700; ++i) {
        grid.Element(i)->SetLength(70);
        for (int j = 0; j < 70; ++j)
            grid.Element(i)->Element(j)->SetReal(i * 1000.5 + j);
    }
    TObjBox& big = Showing(grid);
    EXPECT_TRUE(big.Table.Cut);
    EXPECT_LE(big.Width, TableMaxSide);
    EXPECT_LE(big.Height, TableMaxSide);
    EXPECT_LE(int64_t(big.Width) * big.Height, TableMaxArea);
    EXPECT_EQ(big.Table.At(big.Table.Rows - 1, 0).Text, "...");
    EXPECT_EQ(big.Table.At(0, big.Table.Cols - 1).Text, "...");
    EXPECT_FALSE(big.Picture.Ops.empty());

    // A single 100000-character text is cut to fit TableMaxSide in width.
    TNumber longText;
    longText.SetLength(1);
    longText.Element(0)->SetText(std::string(100000, 'w'));
    TObjBox& wide = Showing(longText);
    EXPECT_TRUE(wide.Table.Cut);
    EXPECT_LE(wide.Width, TableMaxSide);
}

TEST_F(TableTest, AutomaticBoxesBesideTheirFormula) {
    TNumber row, grid3, grid2;
    SetReals(row, {1, 2, 3});
    SetGrid(grid3, {{1, 2}, {3, 4}, {5, 6}});
    SetGrid(grid2, {{1, 2}, {3, 4}});

    // The anchor names the value and where its formula sits, column 4 and row 2. The source may be
    // null.
    TObjBox& a = list.CreateAutomaticBox(row, {&row, 4, 2}, &source);
    EXPECT_TRUE(a.IsAutomatic());
    EXPECT_EQ(a.SyncMode, smNonSync);
    EXPECT_TRUE(a.Transparent);
    EXPECT_TRUE(a.Menu[miTransparent].Checked);
    // An automatic box hides the sync, reference, font, background and angle items but keeps
    // Vertical.
    for (TMenuSlot s :
         {miObjectSync, miGridSync, miNonSync, miReference, miFont, miBackground, miAngle})
        EXPECT_FALSE(a.Menu[s].Visible) << a.Menu.Caption(s);
    EXPECT_TRUE(a.Menu[miVertical].Visible);
    EXPECT_TRUE(a.Menu[miVertical].Enabled);
    EXPECT_EQ(a.AnchorCol, 4);
    EXPECT_EQ(a.AnchorRow, 2);
    EXPECT_EQ(a.AnchorDX, 7 - 20);
    EXPECT_EQ(a.AnchorDY, 2);
    EXPECT_EQ(a.Left, 84 + 13); // 7 pixels before the right edge of the "=" cell
    EXPECT_EQ(a.Top, 34 - 2);
    EXPECT_EQ(a.Table.RowHeight, 17); // the page row and its grid line
    EXPECT_EQ(a.Table.Shape, TTableShape::Row);
    EXPECT_EQ(a.Format, "");

    // Taller values sit lower: three rows add 10 + 16 to the offset and two rows add 10 + 8. A 2 x
    // 2 grid also cannot turn.
    EXPECT_EQ(list.CreateAutomaticBox(grid3, {&grid3, 4, 6}, nullptr).AnchorDY, 2 + 10 + 16);
    TObjBox& two = list.CreateAutomaticBox(grid2, {&grid2, 4, 9}, nullptr);
    EXPECT_EQ(two.AnchorDY, 2 + 10 + 8);
    EXPECT_FALSE(two.Menu[miVertical].Enabled);

    // "Vertical" on an automatic box turns every later one into a column.
    list.ToggleVertical(a);
    // The toggle sets a list-wide flag, so boxes created later start as columns.
    EXPECT_TRUE(list.VerticalAutoTables);
    // The toggled box itself moves up 12 and becomes a column, while a column made later gets the
    // offset 2 + 10.
    EXPECT_EQ(a.AnchorDY, 2 - 12);
    EXPECT_EQ(a.Table.Shape, TTableShape::Column);
    TObjBox& later = list.CreateAutomaticBox(row, {&row, 4, 12}, nullptr);
    EXPECT_EQ(later.Table.Shape, TTableShape::Column);
    EXPECT_EQ(later.AnchorDY, 2 + 10);
    // Toggling again clears the flag and restores the offset.
    list.ToggleVertical(a);
    EXPECT_FALSE(list.VerticalAutoTables);
    EXPECT_EQ(a.AnchorDY, 2);

    // In exponent form the elements are written with "e".
    ValueState().Display.EngMode = true;
    EXPECT_EQ(list.CreateAutomaticBox(row, {&row, 4, 14}, nullptr).Format, "#\\^");
}

TEST_F(TableTest, OtherBoxesTurnWithTheirOwnBit) {
    TNumber row;
    SetReals(row, {1, 2, 3});
    TObjBox& box = Showing(row);
    const int dy = box.AnchorDY;
    // A result box that is not automatic keeps the choice in its own Options bit, moves down 12
    // rather than up, and leaves the list-wide flag alone.
    list.ToggleVertical(box);
    EXPECT_TRUE(box.Options & BO::VerticalTable);
    EXPECT_EQ(box.AnchorDY, dy + 12);
    EXPECT_EQ(box.Table.Shape, TTableShape::Column);
    EXPECT_FALSE(list.VerticalAutoTables);
    list.ToggleVertical(box);
    EXPECT_EQ(box.AnchorDY, dy);
    EXPECT_EQ(box.Table.Shape, TTableShape::Row);
}

TEST_F(TableTest, UndockedTableWindow) {
    TNumber grid;
    SetGrid(grid, {{1.5, 2}, {10.25, 3}});
    TObjBox& box = Showing(grid);
    const TSize picture{box.Width, box.Height};
    // With room on a 1920 x 1080 screen, the client area is the picture plus 24 across and 14
    // down, and the picture sits at that offset.
    const TSize client = UndockTableClientSize(box.Table, picture, {1920, 1080});
    EXPECT_EQ(client, (TSize{picture.Width + 24, picture.Height + 14}));
    const TUndockTableLayout u = LayoutUndockTable(box.Table, picture, client, measure,
                                                   {"Courier New", 0, 10, 0, ColorBlack});
    EXPECT_TRUE(u.Headers);
    EXPECT_EQ(u.PicturePos, (TPoint{24, 14}));
    EXPECT_FALSE(u.HBar);
    EXPECT_FALSE(u.VBar);
    ASSERT_EQ(u.ColumnNumbers.size(), 2u);
    // Column numbers are placed from half the 40-pixel content width plus 8, less 4, and step by
    // the 52-pixel column pitch.
    EXPECT_EQ(u.ColumnNumbers[0].Pos, 40 / 2 + 8 - 4);
    EXPECT_EQ(u.ColumnNumbers[1].Pos, 40 / 2 + 8 + 52 - 4);
    ASSERT_EQ(u.RowNumbers.size(), 2u);
    // The second row number sits at the second row's top, 12 + 14.
    EXPECT_EQ(u.RowNumbers[1].Pos, 12 + 14);
    EXPECT_EQ(u.RowNumbers[1].Left, 24 - 8 - 8);

    // A window smaller than the picture scrolls.
    const TUndockTableLayout small =
        LayoutUndockTable(box.Table, picture, {60, 40}, measure, {"Courier New", 0, 10, 0, 0});
    EXPECT_TRUE(small.HBar);
    EXPECT_TRUE(small.VBar);
    // HMax adds 16 and 24 to the width that does not fit. A page scroll is the window width and a
    // line scroll is 3 pixels.
    EXPECT_EQ(small.HMax, picture.Width - 60 + 16 + 24);
    EXPECT_EQ(small.HLarge, 60);
    EXPECT_EQ(small.HSmall, 3);
}

} // namespace
} // namespace quorbel
