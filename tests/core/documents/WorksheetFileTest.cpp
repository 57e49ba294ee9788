/*
 * Tests the worksheet file reader and writer. A model holding every record kind must survive a
 * round trip byte for byte, and the file and snapshot targets must differ. A page must pass
 * through the model and back whole, and foreign, older or disordered records must read tolerantly.
 * Each input in a table of bad inputs must fail with its own named error and leave the target
 * model exactly as it was. Test files are built with the TFile/TRec helpers, which append tags,
 * fixed-size records and raw bytes in order, while RichModel and Sentinel supply the full model
 * and the "before" model. Further tests cut a written file at every length, check the dump of a
 * broken file, and check the Adler-32 and zlib-wrapper code against zlib itself.
 */
#include "documents/WorksheetFile.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <utility>

#include <gtest/gtest.h>

#include "FileBuilder.h"
#include "calc/Errors.h"
#include "worksheet/State.h"

namespace quorbel {
namespace {

using namespace quorbel::test;

// Every placement field is derived from n, so each box of RichModel differs from the others and
// from the defaults; for n = 3 the anchor is (3,4), AnchorDX is -3, AnchorDY is 3, Left/Top are
// 30/60, the drag point is (303,403) and the size is 53 by 33.
TBoxRecord Placed(TBoxKind kind, int32_t n) {
    TBoxRecord b;
    b.Kind = kind;
    b.AnchorCol = n;
    b.AnchorRow = n + 1;
    b.AnchorDX = -n;
    b.AnchorDY = n % 5;
    b.Left = 10 * n;
    b.Top = 20 * n;
    b.DragX = 300 + n;
    b.DragY = 400 + n;
    b.Width = 50 + n;
    b.Height = 30 + n;
    return b;
}

// A worksheet with every kind of record, every field away from its default.
std::unique_ptr<TWorksheetModel> RichModel() {
    auto m = std::make_unique<TWorksheetModel>();
    // ExpectSameModel compares Version, so the model written must carry the same string the reader
    // hands back.
    m->Version = WorksheetVersion;
    m->Entry(0, 0).Cell.Ch = 'q';
    // One place carries a character byte above 0x7F, a font flag and an overlay with several
    // fields set, so both halves of an entry go through the cell list together.
    m->Entry(17, 3).Cell.Ch = 0xD6;
    m->Entry(17, 3).Cell.SetFlags(XF::SymbolFont);
    m->Entry(17, 3).Over = {2, 3, 5, 0, 0x04, 0x01, 0, 0};
    // An entry whose character is empty but whose overlay is not must still be written and read
    // back.
    m->Entry(18, 3).Over.OverlineMask = 0x04; // overlay only
    // The far corner raises both extents to their largest value, matching the UsedCol and UsedRow
    // set below.
    m->Entry(255, 255).Cell = {'=', {0, 0, 0x40}, RouteRegistered, 9, 8, 7};
    m->UsedCol = 255;
    m->UsedRow = 255;
    TPageSettings& s = m->Settings;
    s = {true, true, true, true, 14, 9, 11, 16, 22, 2, true, false, 6, 12};

    // One page of each of the three kinds; the program page's name is 32 characters long.
    m->Pages = {{TPageKind::Php, "P", "<?PHP\r\n?>\r\n"},
                {TPageKind::DataSheet, "Numbers", "1;2\r\n"},
                {TPageKind::Program, std::string(32, 'N'), "function f(x) x*2 end\r\n"}};

    TBoxRecord jpeg = Placed(TBoxKind::Picture, 1);
    jpeg.Picture = {TPictureFormat::Jpeg, {0xFF, 0xD8, 1, 2, 3, 0xFF, 0xD9}};
    jpeg.Id = 9;
    jpeg.Transparent = true;
    jpeg.SentToBack = true;

    TBoxRecord bmp = Placed(TBoxKind::Picture, 2);
    // 5000 equal bytes compress well; the picture keeps its default format, and its first two
    // bytes are 'B' and 'M'.
    bmp.Picture.Bytes.assign(5000, 0x5A);
    bmp.Picture.Bytes[0] = 'B';
    bmp.Picture.Bytes[1] = 'M';
    bmp.Id = 8;
    bmp.BroughtToFront = true;

    TBoxRecord text = Placed(TBoxKind::TextBox, 3);
    text.Rtf = "{\\rtf1\\ansi {\\b bold} text}";
    text.Id = 7;
    text.TextOptions = {false, true, 2};

    TBoxRecord chart = Placed(TBoxKind::Rendered, 4);
    chart.Id = 6;
    chart.Reference = Ref("data;more");
    chart.Format = "chart";
    chart.SyncMode = 0;
    chart.BackColor = 0x123456;
    chart.BoxFont = {"Arial", 0, 8, 0, 0};
    chart.Options = BoxOption::IsChart | 0x3;
    chart.BroughtToFront = true;
    chart.Legend = TLegend{2, {"Tahoma", 1, 9, 3, 0x654321}, {{"a", 1}, {"b", 2}, {"c", 3}}};
    TAxisBlock axis;
    axis.AxisFlags = 0x1012;
    axis.XAxisPercent = 33.3;
    axis.YAxisPercent = -1.5;
    axis.XAxisReference = Ref("t");
    // Bytes inside both reserved areas are set away from zero, so the round trip shows the axis
    // block is kept byte for byte, not just its named fields.
    axis.Reserved24[79] = 0x42;
    axis.Reserved360[0] = 0x24;
    chart.Axis = axis;

    TBoxRecord result = Placed(TBoxKind::Rendered, 5);
    result.Id = 5;
    // The result box names the chart (Id 6) as its parent; a single link like this must pass the
    // reader's parent checks that reject self-parents and cycles.
    result.ParentId = 6;
    result.ParentIndex = 3;
    result.Reference = Ref("x", XF::Superscript);
    // Long strings for format, font name and text check that none of them is cut on the way
    // through the file.
    result.Format = std::string(32, '#');
    result.SyncMode = 2;
    result.Transparent = true;
    result.Angle = -900;
    result.BoxFont = {std::string(40, 'F'), 238, 11, 0x0F, 0xFF};
    result.ParentDX = -7;
    result.ParentDY = 12;
    result.SentToBack = true;
    result.Text = std::string(64, 'T');
    result.Options = BoxOption::DefaultTableFont | BoxOption::Vertical;

    TBoxRecord plot = Placed(TBoxKind::Rendered, 6);
    plot.Id = 4;
    plot.Format = "Plot2";
    plot.Options = BoxOption::IsPlot;
    plot.BroughtToFront = true;

    // The slider keeps the default Id, and its track position is negative.
    TBoxRecord slider = Placed(TBoxKind::Slider, 7);
    slider.SliderName = "Speed";
    slider.Reference = Ref("v");
    slider.SentToBack = true;
    slider.TrackPosition = -3;

    // The order matters: ExpectSameModel compares boxes index by index.
    m->Boxes = {jpeg, bmp, text, chart, result, plot, slider};
    return m;
}

// Fields are compared one by one so that a failure names the field; the ASSERT on the box counts
// returns before the loop could index past the shorter list.
void ExpectSameModel(const TWorksheetModel& a, const TWorksheetModel& b) {
    EXPECT_EQ(a.Version, b.Version);
    EXPECT_TRUE(a.CellList == b.CellList);
    EXPECT_EQ(a.UsedCol, b.UsedCol);
    EXPECT_EQ(a.UsedRow, b.UsedRow);
    EXPECT_TRUE(a.Settings == b.Settings);
    EXPECT_TRUE(a.Pages == b.Pages);
    ASSERT_EQ(a.Boxes.size(), b.Boxes.size());
    for (size_t i = 0; i < a.Boxes.size(); ++i)
        EXPECT_TRUE(a.Boxes[i] == b.Boxes[i]) << "box " << i;
}

// Whole-model equality that stays quick in unoptimised builds.
bool Same(const TWorksheetModel& a, const TWorksheetModel& b) {
    // The cell lists are compared as one block of memory rather than entry by entry, which keeps
    // this test quick over the many reads below.
    auto planesEqual = [](const auto& x, const auto& y) {
        return x.size() == y.size() && std::memcmp(x.data(), y.data(), x.size() * sizeof x[0]) == 0;
    };
    // Settings, Pages and Boxes use their own operator==.
    return a.Version == b.Version && planesEqual(a.CellList, b.CellList) &&
           a.UsedCol == b.UsedCol && a.UsedRow == b.UsedRow && a.Settings == b.Settings &&
           a.Pages == b.Pages && a.Boxes == b.Boxes;
}

class WorksheetFileTest : public ::testing::Test {
protected:
    // Each test gets fresh error and program-state scopes as members, built before the test body
    // and destroyed after it.
    TErrorsScope errors;
    TProgramStateScope state;

    // Reads bytes into a model that already holds something, to see what a failure leaves.
    std::unique_ptr<TWorksheetModel> Sentinel() {
        // Every part a read could touch (version, a cell, a setting, a page, a box) already holds
        // something, so Same() notices any partial write left by a failed read.
        auto m = std::make_unique<TWorksheetModel>();
        m->Version = "sentinel";
        m->Entry(9, 9).Cell.Ch = 'S';
        m->Settings.FontSize = 99;
        m->Pages.push_back({TPageKind::Program, "Old", "old"});
        m->Boxes.push_back(Placed(TBoxKind::Slider, 1));
        return m;
    }
};

TEST_F(WorksheetFileTest, EveryRecordKindSurvivesARoundTrip) {
    auto model = RichModel();
    TBytes bytes;
    ASSERT_TRUE(WriteWorksheet(*model, bytes));
    auto back = std::make_unique<TWorksheetModel>();
    // The file keeps the places of the display mode that is on; the other mode's stay as the
    // program has them.
    back->Settings.FixPlaces = model->Settings.FixPlaces;
    TFileIssue issue;
    // The error text is streamed only on failure, naming what the reader rejected.
    ASSERT_TRUE(ReadWorksheet(bytes, *back, &issue)) << FileErrorText(issue.Error);
    ExpectSameModel(*model, *back);

    // And the bytes are stable: writing what was read gives the same file.
    TBytes again;
    ASSERT_TRUE(WriteWorksheet(*back, again));
    // Writing the model that was read must reproduce the original bytes, so reading and writing
    // lose nothing and add nothing.
    EXPECT_TRUE(again == bytes);
}

TEST_F(WorksheetFileTest, SnapshotsLeaveOutProgramPagesAndFilesKeepThem) {
    auto model = RichModel();
    TBytes file, snapshot;
    // The same model is written twice, differing only in the target.
    ASSERT_TRUE(WriteWorksheet(*model, file, TWriteTarget::File));
    ASSERT_TRUE(WriteWorksheet(*model, snapshot, TWriteTarget::Snapshot));
    auto a = std::make_unique<TWorksheetModel>();
    auto b = std::make_unique<TWorksheetModel>();
    ASSERT_TRUE(ReadWorksheet(file, *a));
    ASSERT_TRUE(ReadWorksheet(snapshot, *b));
    // The file keeps all three pages of RichModel; the snapshot keeps none but still carries every
    // box and every cell.
    EXPECT_EQ(a->Pages.size(), 3u);
    EXPECT_TRUE(b->Pages.empty());
    EXPECT_EQ(b->Boxes.size(), model->Boxes.size());
    EXPECT_TRUE(b->CellList == model->CellList);
}

TEST_F(WorksheetFileTest, StackingAndAutomaticBoxesAreWrittenAsTheFormatWants) {
    auto model = std::make_unique<TWorksheetModel>();
    TBoxRecord plain = Placed(TBoxKind::Rendered, 1); // neither stacking flag
    TBoxRecord automatic = Placed(TBoxKind::Rendered, 2);
    // An automatic rendered box is not written at all, as RegressTest also assumes when it counts
    // the boxes kept.
    automatic.Options = BoxOption::Automatic;
    model->Boxes = {plain, automatic};
    TBytes bytes;
    ASSERT_TRUE(WriteWorksheet(*model, bytes));
    auto back = std::make_unique<TWorksheetModel>();
    ASSERT_TRUE(ReadWorksheet(bytes, *back));
    // Only the plain box comes back, and although neither stacking flag was set on it, it returns
    // brought to front.
    ASSERT_EQ(back->Boxes.size(), 1u);
    EXPECT_TRUE(back->Boxes[0].BroughtToFront);
    EXPECT_FALSE(back->Boxes[0].SentToBack);
}

TEST_F(WorksheetFileTest, PageGoesThroughTheModelWhole) {
    TSilentFeedback feedback;
    auto page = std::make_unique<TEditText>(feedback);
    page->Cell(4, 200).Ch = 'k';
    // Flags on a cell far down the page show that a cell's flags travel with its character.
    page->Cell(4, 200).SetFlags(XF::EscShown | XF::EscWord);
    page->Over(250, 7).LockFlags = LockUnlocked; // overlay only, far right
    page->PageLocked = true;
    page->CursorCol = 40;
    page->CursorRow = 50;
    // Extents and a grid that say less do not hide cells from the model.
    page->UsedCol = 4;
    page->UsedRow = 7;
    page->MaxCol = 10;
    page->MaxRow = 10;

    auto model = std::make_unique<TWorksheetModel>();
    PageToModel(*page, *model);
    // PageToModel takes the extents from the planes, not from UsedCol or MaxCol: column 250 comes
    // from the overlay-only place and row 200 from the 'k' cell.
    EXPECT_EQ(model->UsedCol, 250);
    EXPECT_EQ(model->UsedRow, 200);
    TBytes bytes;
    ASSERT_TRUE(WriteWorksheet(*model, bytes));
    auto back = std::make_unique<TWorksheetModel>();
    ASSERT_TRUE(ReadWorksheet(bytes, *back));

    auto restored = std::make_unique<TEditText>(feedback);
    // MaxCol starts small so that the check below shows ModelToPage widens the grid to all 256
    // columns.
    restored->MaxCol = 10;
    ModelToPage(*back, *restored);
    // Whole planes are compared, so nothing outside the listed places may appear either.
    EXPECT_TRUE(restored->Cells == page->Cells);
    EXPECT_TRUE(restored->Overlay == page->Overlay);
    EXPECT_EQ(restored->MaxCol, 255);
    EXPECT_EQ(restored->UsedCol, 250);
    EXPECT_EQ(restored->UsedRow, 200);
    EXPECT_TRUE(restored->PageLocked);
    EXPECT_EQ(restored->CursorCol, 40);
    EXPECT_EQ(restored->CursorRow, 50);
}

// Cell lists as a foreign or damaged writer may leave them: the page gets what writing the
// entries into the planes one after the other would give, and the model holds it in order.
TEST_F(WorksheetFileTest, CellListsInAnyOrderReadAsThePlanesWouldHoldThem) {
    struct TCell {
        int Col, Row;
        uint8_t Ch;
    };
    // A GRID3 record's own payload is four bytes holding the uncompressed list size (24 bytes per
    // entry, as the bad-input table shows); the zlib stream follows the record as raw bytes.
    auto grid3 = [](TFile& f, std::initializer_list<TCell> cells) {
        TByteList list;
        for (const TCell& c : cells)
            AddEntry(list, c.Col, c.Row, {c.Ch, 0, 0, 0, 0, 0, 0, 0}, {});
        f.Tag("GRID3").I32(4).I32(int32_t(list.size())).Bytes(Zlib(list, 6));
    };
    const struct {
        const char* Name;
        std::function<void(TFile&)> Cells;
        std::vector<TCell> Expected; // in the file's order
        int GrownCol, GrownRow;      // the extents as the records tell
        int Col, Row;                // and as the cells are
    } cases[] = {
        {"out of order",
         [&](TFile& f) {
             // Entries in reverse order must come out sorted.
             grid3(f, {{5, 2, 'b'}, {1, 0, 'a'}});
         },
         {{1, 0, 'a'}, {5, 2, 'b'}},
         5,
         2,
         5,
         2},
        {"a place twice: the last wins",
         [&](TFile& f) {
             // The same place twice: only the later character survives, and the model keeps one
             // entry.
             grid3(f, {{3, 3, 'x'}, {3, 3, 'y'}});
         },
         {{3, 3, 'y'}},
         3,
         3,
         3,
         3},
        {"an empty entry clears the place",
         [&](TFile& f) {
             // The empty entry clears (3,3), yet the extents from the records stay at 3,3, while
             // the loaded extents shrink to the 'a' at 2,1.
             grid3(f, {{2, 1, 'a'}, {3, 3, 'x'}, {3, 3, 0}});
         },
         {{2, 1, 'a'}},
         3,
         3,
         2,
         1},
        {"an empty entry far out",
         [&](TFile& f) {
             // An empty entry far out raises the record extents to 200,9 although no cell there
             // holds anything.
             grid3(f, {{2, 1, 'a'}, {200, 9, 0}});
         },
         {{2, 1, 'a'}},
         200,
         9,
         2,
         1},
        {"two lists, the second over the first",
         [&](TFile& f) {
             // The second list writes over (6,4) and adds (0,1), leaving (4,4) from the first list
             // alone.
             grid3(f, {{4, 4, 'p'}, {6, 4, 'q'}});
             grid3(f, {{0, 1, 'r'}, {6, 4, 's'}});
         },
         {{0, 1, 'r'}, {4, 4, 'p'}, {6, 4, 's'}},
         6,
         4,
         6,
         4},
        {"an old block, then a list over it",
         [&](TFile& f) {
             // The old cell block header holds first column 1, first row 0, last column 2 and last
             // row 1 at offsets 16 to 28.
             f.Record("GRID", TRec(32).I32(16, 1).I32(20, 0).I32(24, 2).I32(28, 1));
             // Each place takes 16 bytes, so offsets 0, 16, 32 and 48 hold (1,0), (1,1), (2,0) and
             // (2,1).
             TRec block(64); // (1,0) (1,1) (2,0) (2,1), column by column
             block.U8(0, 'A').U8(16, 'B').U8(48, 'D');
             f.Bytes(block.b);
             // The list that follows replaces the 'B' at (1,1) with 'Z' and leaves the block's
             // other cells alone.
             grid3(f, {{1, 1, 'Z'}});
         },
         {{1, 0, 'A'}, {1, 1, 'Z'}, {2, 1, 'D'}},
         2,
         1,
         2,
         1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        TFile f;
        f.Version("04.46.00");
        c.Cells(f);
        auto expected = std::make_unique<TWorksheetModel>();
        for (const TCell& e : c.Expected)
            expected->Entry(e.Col, e.Row).Cell.Ch = e.Ch;
        // The expected model is checked to be in order itself, so comparing it with what was read
        // also checks the read list's order.
        ASSERT_TRUE(CellsInOrder(expected->CellList));

        auto read = std::make_unique<TWorksheetModel>();
        // ReadWorksheet keeps the extents as the records raised them, empty entries included.
        ASSERT_TRUE(ReadWorksheet(f.b, *read));
        EXPECT_TRUE(read->CellList == expected->CellList);
        EXPECT_EQ(read->UsedCol, c.GrownCol);
        EXPECT_EQ(read->UsedRow, c.GrownRow);
        // A file's extents are exact.
        auto loaded = std::make_unique<TWorksheetModel>();
        // LoadWorksheet's extents follow only places that hold something; "an empty entry far out"
        // gives 200,9 through ReadWorksheet but 2,1 through LoadWorksheet.
        ASSERT_TRUE(LoadWorksheet(f.b, *loaded));
        EXPECT_TRUE(loaded->CellList == expected->CellList);
        EXPECT_EQ(loaded->UsedCol, c.Col);
        EXPECT_EQ(loaded->UsedRow, c.Row);
    }
}

// The same disorder in a model built in code: written as the ordered list, and taken by the
// page with the last entry of a place winning and places off the page left out.
TEST_F(WorksheetFileTest, AModelBuiltInAnyOrderIsWrittenAndTakenInOrder) {
    auto ordered = std::make_unique<TWorksheetModel>();
    ordered->Entry(1, 0).Cell.Ch = 'a';
    ordered->Entry(4, 2).Over.LockFlags = LockUnlocked;
    ordered->Entry(5, 2).Cell.Ch = 'c';
    auto loose = std::make_unique<TWorksheetModel>();
    // Place (5,2) appears twice and 'c' wins, (300,1) and (-1,5) lie off the page, (9,9) is empty,
    // and (4,2) holds only overlay data.
    loose->CellList = {{5, 2, {'x'}, {}},
                       {300, 1, {'o'}, {}},
                       {1, 0, {'a'}, {}},
                       {-1, 5, {'o'}, {}},
                       {9, 9, {}, {}},
                       {5, 2, {'c'}, {}},
                       {4, 2, {}, {0, 0, 0, 0, 0, 0, LockUnlocked, 0}}};
    EXPECT_FALSE(CellsInOrder(loose->CellList));
    TBytes a, b;
    ASSERT_TRUE(WriteWorksheet(*ordered, a));
    ASSERT_TRUE(WriteWorksheet(*loose, b));
    // The writer emits the same bytes for both models, so the loose list is written sorted, with
    // duplicates, empty entries and off-page places dropped.
    EXPECT_TRUE(a == b);

    TSilentFeedback feedback;
    auto want = std::make_unique<TEditText>(feedback);
    ModelToPage(*ordered, *want);
    auto page = std::make_unique<TEditText>(feedback);
    ModelToPage(*loose, *page);
    EXPECT_TRUE(page->Cells == want->Cells);
    EXPECT_TRUE(page->Overlay == want->Overlay);
    EXPECT_EQ(page->Cell(1, 0).Ch, 'a');
    EXPECT_EQ(page->Cell(5, 2).Ch, 'c');
}

// A page takes a model after whatever it held, including cells its extents do not cover (as
// writes straight into the planes leave them) and overlay cells alone: nothing of it stays.
TEST_F(WorksheetFileTest, APageTakingAModelKeepsNothingOfWhatItHeld) {
    TSilentFeedback feedback;
    auto page = std::make_unique<TEditText>(feedback);
    // Cells written straight into the planes, including the last row and column, that the page
    // must clear when it takes a model.
    for (int col : {0, 1, 7, 128, 255})
        for (int row : {0, 1, 31, 32, 33, 200, 255})
            page->Cell(col, row).Ch = 'o';
    page->Over(250, 3).CoverMask = 0x02; // overlay only
    page->Over(3, 254).LockFlags = LockUnlocked;
    // As the page's own writes would leave them.
    page->RaiseExtents(255, 255);

    // A model built in code may say less than its cells: the page's extents still cover them,
    // so that the next model taken clears them too.
    auto model = std::make_unique<TWorksheetModel>();
    // This model leaves UsedCol and UsedRow at their defaults while holding a cell at (9,60); the
    // page still takes extents 9,60 from the cell.
    model->Entry(9, 60).Cell.Ch = 'x';
    ModelToPage(*model, *page);
    EXPECT_EQ(page->UsedCol, 9);
    EXPECT_EQ(page->UsedRow, 60);

    model = std::make_unique<TWorksheetModel>();
    model->Entry(1, 1).Cell.Ch = 'n';
    model->Entry(2, 40).Over.CoverMask = 0x04;
    // Here the model's extents are set and match its places.
    model->UsedCol = 2;
    model->UsedRow = 40;
    ModelToPage(*model, *page);

    // A fresh page holding only the two expected places; every 'o' and the earlier overlays must
    // be gone.
    auto want = std::make_unique<TEditText>(feedback);
    want->Cell(1, 1).Ch = 'n';
    want->Over(2, 40).CoverMask = 0x04;
    EXPECT_TRUE(page->Cells == want->Cells);
    EXPECT_TRUE(page->Overlay == want->Overlay);
    EXPECT_EQ(page->UsedCol, 2);
    EXPECT_EQ(page->UsedRow, 40);

    // A full page, every place listed, comes whole; an empty model then empties the page.
    auto full = std::make_unique<TWorksheetModel>();
    auto want2 = std::make_unique<TEditText>(feedback);
    for (int row = 0; row < PageRows; ++row) {
        for (int col = 0; col < PageCols; ++col) {
            // Every place gets its own character cycling through the alphabet and carries its
            // column and row in two of its fields, so a cell landing at the wrong place is caught.
            const TXChar c{uint8_t('a' + (col + row) % 26), {}, 0, uint8_t(col), uint8_t(row), 0};
            // Every third column is unlocked, so the overlay plane differs from place to place.
            const TXOverlay o{0, 0, 0, 0, 0, 0, uint8_t(col % 3 == 0 ? LockUnlocked : 0), 0};
            full->CellList.push_back({col, row, c, o});
            want2->Cell(col, row) = c;
            want2->Over(col, row) = o;
        }
    }
    ModelToPage(*full, *page);
    EXPECT_TRUE(page->Cells == want2->Cells);
    EXPECT_TRUE(page->Overlay == want2->Overlay);
    // An empty model leaves the extents at zero and both planes empty.
    ModelToPage(TWorksheetModel{}, *page);
    EXPECT_TRUE(page->UsedExtent() == (TRect{0, 0, 0, 0}));
    EXPECT_TRUE(page->Cell(0, 0).IsZero() && page->Over(0, 0).IsZero());
}

TEST_F(WorksheetFileTest, PrecisionGoesToTheModeOnWhenItIsRead) {
    // A foreign file with PRECDIG before FIXMODE.
    for (bool fixedBefore : {false, true}) {
        TFile f;
        // PRECDIG arrives while FixMode still holds the model's old value. With fixedBefore true,
        // the 7 goes to FixPlaces and FIXMODE 0 then turns fixed mode off. With it false, the 7
        // goes to FloatPlaces and FIXMODE 0xFF turns fixed mode on.
        f.Version("04.46.00").Number("PRECDIG", 7).Flag("FIXMODE", fixedBefore ? 0 : 0xFF);
        auto m = std::make_unique<TWorksheetModel>();
        m->Settings.FixMode = fixedBefore;
        m->Settings.FixPlaces = 1;
        m->Settings.FloatPlaces = 2;
        ASSERT_TRUE(ReadWorksheet(f.b, *m));
        EXPECT_EQ(m->Settings.FixPlaces, fixedBefore ? 7 : 1);
        EXPECT_EQ(m->Settings.FloatPlaces, fixedBefore ? 2 : 7);
        EXPECT_EQ(m->Settings.FixMode, !fixedBefore);
    }
}

TEST_F(WorksheetFileTest, ForeignAndOlderRecordsAreReadTolerantly) {
    TRec ext(472);
    ext.I64(0, 2).Str(390, "x"); // Text lies below offset 400...
    ext.I32(460, 0x1000);        // ...Options above it, so this is no chart box

    TFile f;
    f.Version("03.20.00");
    // An unknown record between known ones, and a flag whose payload is longer than a byte.
    f.Tag("FUTURE").I32(3).Bytes({1, 2, 3});
    // A four-byte PAGELCK payload whose first byte is 1 still sets PageLocked.
    f.Tag("PAGELCK").I32(4).Bytes({0x01, 0, 0, 0});
    // The old cell block: columns 1-2, rows 0-1, column by column.
    f.Record("GRID", TRec(32).I32(16, 1).I32(20, 0).I32(24, 2).I32(28, 1));
    TRec block(64);
    // The block sets 'A' at (1,0), 'B' at (1,1) and 'D' at (2,1), plus byte 6 of (2,0)'s overlay
    // half, which the checks below read as LockUnlocked.
    block.U8(0, 'A').U8(16, 'B').U8(32 + 8 + 6, 0x02).U8(48, 'D');
    f.Bytes(block.b);
    // A result box of the short kind whose header claims the long extension: 400 bytes are read.
    TRec header(48);
    // Header byte 40 is 32 and the extension length claimed at offset 44 is 472.
    header.U8(40, 32).I32(44, 472);
    f.Record("RESLTBX", header).Bytes(TByteList(ext.b.begin(), ext.b.begin() + 400));
    // Had the reader taken the full 472 bytes the header claims, it would have swallowed this
    // FONTSZ record and FontSize would not be 13.
    f.Number("FONTSZ", 13);
    // Chart records after a box that is no chart, and legend entries beyond the count.
    f.Record("CLEGCTR", TRec(60).I32(0, 0)).Record("CLEGDAT", TRec(32).Str(0, "no"));
    f.Record("CHAXIS2", TRec(912).I32(0, 0x55));
    // An uncompressed bitmap of older files.
    f.Record("IMAGE", TRec(48).U8(40, 0).I32(44, 0));
    TByteList bmp = {'B', 'M', 18, 0, 0, 0, 0, 0, 0, 0, 14, 0, 0, 0, 1, 2, 3, 4};
    f.Bytes(bmp);
    // OBJTRNS applies to the box read last, the picture.
    f.Flag("OBJTRNS", 0xFF);

    auto m = std::make_unique<TWorksheetModel>();
    TFileIssue issue;
    ASSERT_TRUE(ReadWorksheet(f.b, *m, &issue))
        << FileErrorText(issue.Error) << " at " << issue.Offset;
    EXPECT_TRUE(m->Settings.PageLocked);
    EXPECT_EQ(m->Settings.FontSize, 13);
    EXPECT_EQ(m->CellAt(1, 0).Ch, 'A');
    EXPECT_EQ(m->CellAt(1, 1).Ch, 'B');
    EXPECT_EQ(m->OverAt(2, 0).LockFlags, LockUnlocked);
    EXPECT_EQ(m->CellAt(2, 1).Ch, 'D');
    EXPECT_EQ(m->UsedCol, 2);
    EXPECT_EQ(m->UsedRow, 1);
    // Only the result box and the picture become boxes; the legend and axis records find no chart
    // to attach to.
    ASSERT_EQ(m->Boxes.size(), 2u);
    EXPECT_EQ(m->Boxes[0].Text, "x");
    EXPECT_EQ(m->Boxes[0].Options, 0u);
    EXPECT_FALSE(m->Boxes[0].Legend.has_value());
    EXPECT_FALSE(m->Boxes[0].Axis.has_value());
    EXPECT_EQ(m->Boxes[1].Picture.Bytes, bmp);
    EXPECT_TRUE(m->Boxes[1].Transparent);
}

TEST_F(WorksheetFileTest, LegendKeepsOnlyTheAnnouncedEntries) {
    TRec ext(472);
    // With all 472 bytes present, the Options at offset 460 are read and make this box take legend
    // records, unlike the 400-byte box of the previous test.
    ext.I32(460, 0x1000);
    TFile f;
    f.Version("04.46.00").Record("RESLTBX", TRec(48).I32(44, 472)).Bytes(ext.b);
    f.Record("CLEGCTR", TRec(60).I32(0, 1));
    for (const char* t : {"one", "two", "three"})
        f.Record("CLEGDAT", TRec(32).Str(0, t));
    auto m = std::make_unique<TWorksheetModel>();
    ASSERT_TRUE(ReadWorksheet(f.b, *m));
    ASSERT_TRUE(m->Boxes[0].Legend.has_value());
    // A count of 1 keeps two entries, and the third CLEGDAT is dropped.
    ASSERT_EQ(m->Boxes[0].Legend->Entries.size(), 2u);
    EXPECT_EQ(m->Boxes[0].Legend->Entries[1].Text, "two");
}

// ---- bad input --------------------------------------------------------------------------

TByteList Start() {
    // A file holding only the VERSION record, the start of every bad input below.
    return TFile().Version("04.46.00").b;
}

// The extension holds the box's id at offset 0 and its parent's id at offset 8.
TByteList ResultBox(int64_t id, int64_t parent) {
    TRec ext(472);
    ext.I64(0, id).I64(8, parent);
    TFile f;
    f.Record("RESLTBX", TRec(48).U8(40, 32).I32(44, 472)).Bytes(ext.b);
    return f.b;
}

// Appends whatever add writes after the given bytes.
TByteList With(TByteList head, std::function<void(TFile&)> add) {
    TFile f;
    f.b = std::move(head);
    add(f);
    return f.b;
}

// The count claimed is the uncompressed byte size of the list, not the number of entries.
TByteList CellList(const TByteList& entries, int32_t claimed) {
    return With(Start(), [&](TFile& f) {
        f.Tag("GRID3").I32(4).I32(claimed).Bytes(Zlib(entries, Z_DEFAULT_COMPRESSION));
    });
}

// Two 24-byte entries, 48 bytes in all. Against this, 24 and 72 are wrong sizes, and 47 is no
// whole number of entries. 24 × 65537 claims more entries than the 65536 places of a 256 by 256
// page, while 24 × 65536 fits the page but zlib delivers only 48 bytes.
TByteList TwoEntries() {
    TByteList e;
    AddEntry(e, 1, 1, {'a', 0, 0, 0, 0, 0, 0, 0}, {0, 0, 0, 0, 0, 0, 0, 0});
    AddEntry(e, 2, 1, {'b', 0, 0, 0, 0, 0, 0, 0}, {0, 0, 0, 0, 0, 0, 0, 0});
    return e;
}

// Byte 40 set to 16 makes the reader inflate the payload; the "picture bomb" case inflates to 8 MB
// against a claim of 1 MB and must stop with WrongSize.
TByteList ZlibImage(int32_t claimed, const TByteList& data) {
    return With(Start(), [&](TFile& f) {
        f.Record("IMAGE", TRec(48).U8(40, 16).I32(44, claimed)).Bytes(Zlib(data, 9));
    });
}

struct TBadCase {
    const char* Name;
    std::function<TByteList()> Bytes;
    TFileError Error;
};

const TBadCase BadCases[] = {
    {"empty stream", [] { return TByteList{}; }, TFileError::NotWorksheet},
    {"short stream",
     [] {
         // A first tag whose length byte says 7 but which holds only two characters reads as no
         // worksheet at all.
         return TByteList{7, 'V', 'E'};
     },
     TFileError::NotWorksheet},
    {"other first tag", [] { return TFile().Number("PAGE", 1).b; }, TFileError::NotWorksheet},
    {"version without length", [] { return TFile().Tag("VERSION").b; }, TFileError::Truncated},
    {"tag cut short", [] { return With(Start(), [](TFile& f) {
                               // A tag of length 4 that ends after two characters.
                               f.Bytes({4, 'P', 'A'});
                           }); },
     TFileError::Truncated},
    {"negative record length",
     [] { return With(Start(), [](TFile& f) { f.Tag("FONTSZ").I32(-4); }); },
     TFileError::BadLength},
    {"record length past the end",
     [] { return With(Start(), [](TFile& f) { f.Tag("FONTSZ").I32(0x7FFFFFFF).I32(1); }); },
     TFileError::Truncated},
    {"cell list cut short",
     [] {
         // The claim of 48 matches, but cutting 5 bytes off the end leaves the zlib stream
         // incomplete.
         TByteList b = CellList(TwoEntries(), 48);
         b.resize(b.size() - 5);
         return b;
     },
     TFileError::Truncated},
    {"cell list not zlib",
     [] { return With(Start(), [](TFile& f) { f.Tag("GRID3").I32(4).I32(24).I32(-1).I32(0); }); },
     TFileError::BadZlib},
    {"cell list longer than stated", [] { return CellList(TwoEntries(), 24); },
     TFileError::WrongSize},
    {"cell list shorter than stated", [] { return CellList(TwoEntries(), 72); },
     TFileError::WrongSize},
    {"cell list of broken entries", [] { return CellList(TwoEntries(), 47); },
     TFileError::BadCellList},
    {"cell list larger than the page", [] { return CellList(TwoEntries(), 24 * 65537); },
     TFileError::BadCellList},
    {"negative cell list", [] { return CellList(TwoEntries(), -24); }, TFileError::BadLength},
    {"cell list claims more than zlib can deliver",
     [] { return CellList(TwoEntries(), 24 * 65536); }, TFileError::WrongSize},
    {"cell beyond column 255",
     [] {
         TByteList e;
         AddEntry(e, 256, 0, {'a', 0, 0, 0, 0, 0, 0, 0}, {0, 0, 0, 0, 0, 0, 0, 0});
         return CellList(e, 24);
     },
     TFileError::OutsidePage},
    {"cell at a negative row",
     [] {
         TByteList e;
         AddEntry(e, 0, -1, {'a', 0, 0, 0, 0, 0, 0, 0}, {0, 0, 0, 0, 0, 0, 0, 0});
         return CellList(e, 24);
     },
     TFileError::OutsidePage},
    {"old cell block outside the page",
     [] {
         return With(Start(), [](TFile& f) {
             // Last column 256 lies one past the page.
             f.Record("GRID", TRec(32).I32(16, 0).I32(20, 0).I32(24, 256).I32(28, 0));
         });
     },
     TFileError::OutsidePage},
    {"old cell block backwards",
     [] {
         return With(Start(), [](TFile& f) {
             // First column 5 lies after last column 4.
             f.Record("GRID", TRec(32).I32(16, 5).I32(20, 0).I32(24, 4).I32(28, 0));
         });
     },
     TFileError::OutsidePage},
    {"old cell block cut short",
     [] {
         return With(Start(), [](TFile& f) {
             // A full-page block of 256 × 256 places at 16 bytes each needs 1048576 bytes; only
             // 100 follow.
             f.Record("GRID", TRec(32).I32(24, 255).I32(28, 255)).Bytes(TByteList(100));
         });
     },
     TFileError::Truncated},
    {"cursor off the page",
     [] { return With(Start(), [](TFile& f) { f.Record("CSRPOS", TRec(8).I32(0, 300)); }); },
     TFileError::OutsidePage},
    {"negative page text",
     [] { return With(Start(), [](TFile& f) { f.Record("PROG", TRec(128).I32(36, -1)); }); },
     TFileError::BadLength},
    {"page text past the end",
     [] {
         // The PHP page claims 10 bytes of text but only 3 follow.
         return With(Start(), [](TFile& f) { f.Record("PHP", TRec(128).I32(36, 10)).Text("abc"); });
     },
     TFileError::Truncated},
    {"negative picture size",
     [] {
         return With(Start(), [](TFile& f) { f.Record("IMAGE", TRec(48).U8(40, 8).I32(44, -5)); });
     },
     TFileError::BadLength},
    {"rich text past the end",
     [] {
         return With(Start(),
                     [](TFile& f) { f.Record("TEXTBOX", TRec(48).U8(40, 4).I32(44, 1000)); });
     },
     TFileError::Truncated},
    {"slider record past the end",
     [] { return With(Start(), [](TFile& f) { f.Record("SLIDER", TRec(48)).I32(304).I32(0); }); },
     TFileError::Truncated},
    {"negative result-box extension",
     [] { return With(Start(), [](TFile& f) { f.Record("RESLTBX", TRec(48).I32(44, -1)); }); },
     TFileError::BadLength},
    {"more pages than a worksheet holds",
     [] {
         return With(Start(), [](TFile& f) {
             // One page more than MaxPages, each with one character of text.
             for (size_t i = 0; i <= MaxPages; ++i)
                 f.Record("PROG", TRec(128).I32(36, 1)).Text("x");
         });
     },
     TFileError::TooLarge},
    {"more page text than a worksheet holds",
     [] {
         return With(Start(), [](TFile& f) {
             // Each text is half the total plus one, so together they exceed MaxPageTextTotal even
             // though each alone fits.
             const std::string text(MaxPageTextTotal / 2 + 1, 'x');
             for (int i = 0; i < 2; ++i)
                 f.Record("PROG", TRec(128).I32(36, int32_t(text.size()))).Text(text);
         });
     },
     TFileError::TooLarge},
    {"picture bomb", [] { return ZlibImage(1 << 20, TByteList(8 << 20, 0)); },
     TFileError::WrongSize},
    {"picture claims more than zlib can deliver",
     [] { return ZlibImage(int32_t(MaxPictureBytes - 1), TByteList(10, 0)); },
     TFileError::WrongSize},
    {"picture larger than a picture may be",
     [] { return ZlibImage(int32_t(MaxPictureBytes + 1), TByteList(10, 0)); },
     TFileError::BadPicture},
    {"picture stream broken",
     [] {
         // The claim of 100 matches, so only the damaged trailer can fail the read.
         TByteList b = ZlibImage(100, TByteList(100, 1));
         b.back() ^= 0xFF; // the Adler-32 check
         return b;
     },
     TFileError::BadZlib},
    {"old picture that is no bitmap",
     [] {
         // An old-style IMAGE whose bytes do not begin with 'BM'.
         return With(Start(),
                     [](TFile& f) { f.Record("IMAGE", TRec(48)).Bytes(TByteList(20, 'x')); });
     },
     TFileError::BadPicture},
    {"old bitmap longer than the file",
     [] {
         return With(Start(), [](TFile& f) {
             // The size after 'BM' claims far more than the 14 bytes present.
             f.Record("IMAGE", TRec(48))
                 .Bytes({'B', 'M', 0xFF, 0xFF, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0});
         });
     },
     TFileError::Truncated},
    {"box record before any box",
     [] { return With(Start(), [](TFile& f) { f.Flag("OBJTRNS", 1); }); }, TFileError::NoBox},
    {"chart record before any box",
     [] { return With(Start(), [](TFile& f) { f.Record("CHAXIS2", TRec(912)); }); },
     TFileError::NoBox},
    {"box that is its own parent",
     [] { return With(Start(), [](TFile& f) { f.Bytes(ResultBox(2, 2)); }); },
     TFileError::OwnParent},
    {"boxes that are each other's parent",
     [] {
         return With(Start(), [](TFile& f) {
             // Box 2 names 4 and box 4 names 2, a cycle of two; box 3's parent 0 names no box and
             // does not take part.
             f.Bytes(ResultBox(2, 4)).Bytes(ResultBox(3, 0)).Bytes(ResultBox(4, 2));
         });
     },
     TFileError::ParentCycle},
};

TEST_F(WorksheetFileTest, BadInputIsAClearErrorAndChangesNothing) {
    for (const TBadCase& c : BadCases) {
        SCOPED_TRACE(c.Name);
        // A fresh error scope per case, so the pending error checked below is the one this read
        // raised.
        TErrorsScope scope;
        auto model = Sentinel();
        auto before = Sentinel();
        TFileIssue issue;
        EXPECT_FALSE(ReadWorksheet(c.Bytes(), *model, &issue));
        EXPECT_EQ(FileErrorText(issue.Error), FileErrorText(c.Error));
        // The reader reports through the free-text error code with the file error's own text.
        EXPECT_EQ(scope.Get().Pending().Code, ErrFreeText);
        EXPECT_EQ(scope.Get().ErrorText(ErrFreeText), FileErrorText(c.Error));
        // A failed read must leave every part of the sentinel as it was.
        EXPECT_TRUE(Same(*model, *before));
    }
}

TEST_F(WorksheetFileTest, EveryCutOfAFileIsWholeOrAClearError) {
    auto rich = RichModel();
    TBytes bytes;
    ASSERT_TRUE(WriteWorksheet(*rich, bytes));
    auto before = Sentinel();
    auto model = Sentinel();
    int whole = 0;
    for (size_t n = 0; n < bytes.size(); ++n) {
        TErrorsScope scope;
        TFileIssue issue;
        // Every prefix from zero bytes up to one byte short of the full file is read into the same
        // sentinel.
        if (ReadWorksheet(TByteView(bytes.data(), n), *model, &issue)) {
            ++whole;
            // A whole read replaced the sentinel's contents, so the next cut needs a fresh one.
            model = Sentinel();
            continue;
        }
        // A cut can only look truncated or, when too short for the VERSION record, like no
        // worksheet.
        ASSERT_TRUE(issue.Error == TFileError::Truncated || issue.Error == TFileError::NotWorksheet)
            << "cut at " << n << ": " << FileErrorText(issue.Error);
        ASSERT_TRUE(Same(*model, *before)) << "cut at " << n;
    }
    // A cut between two records is a shorter file: one per record boundary after VERSION.
    std::string dump = DumpDirectory(bytes);
    EXPECT_EQ(whole, int(std::count(dump.begin(), dump.end(), '\n')) - 3);
}

TEST_F(WorksheetFileTest, DumpShowsWhereAFileBreaks) {
    TByteList b =
        With(Start(), [](TFile& f) { f.Number("FONTSZ", 9).Tag("GRID3").I32(4).I32(-24); });
    // Columns are offset, tag, record length, data column and decoded fields; the failing record
    // is still listed, then an error line at its offset names the error and the tag.
    EXPECT_EQ(DumpDirectory(b), "  offset  tag      length    data  fields\n"
                                "       0  VERSION      16       0  version \"04.46.00\"\n"
                                "      28  FONTSZ        4       0  9\n"
                                "      44  GRID3         4       0  U=-24\n"
                                "      44  error: bad record length in worksheet file (GRID3)\n");
}

// The checksum is computed apart from zlib; it must be zlib's for any length, any bytes and
// any starting value (the sums are reduced once a block, and the block must not let them
// overflow).
TEST(Adler32Test, IsZlibsForEveryLengthAndContent) {
    TByteList noise(70000);
    uint32_t seed = 12345;
    for (uint8_t& v : noise) {
        // A linear congruential step, keeping the noise the same on every run.
        seed = seed * 1103515245 + 12345;
        v = uint8_t(seed >> 16);
    }
    // All-0xFF bytes give the largest sums a block can build up.
    const TByteList fill(70000, 0xFF);
    for (const TByteList* data : {&std::as_const(noise), &fill}) {
        // 5552 is zlib's largest block length before reduction, so 5552 and 5553 sit at and just
        // past one block, and 11104 is exactly two.
        for (size_t n : {0, 1, 31, 32, 33, 95, 5535, 5536, 5552, 5553, 11104, 70000}) {
            // 1 is the usual starting value; 0xFFF0FFF0 puts both halves at 65520, one below the
            // modulus 65521; 0x00010000 has a high half of 1 and a low half of 0.
            for (uint32_t start : {1u, 0xFFF0FFF0u, 0x00010000u}) {
                SCOPED_TRACE(std::to_string(n) + " bytes from " + std::to_string(start));
                const TByteView bytes(data->data(), n);
                // zlib's own adler32 is the reference.
                EXPECT_EQ(Adler32(bytes, start), uint32_t(adler32(start, data->data(), uInt(n))));
            }
        }
    }
}

// The zlib wrapper is read apart from zlib too: every way it can be wrong ends as zlib ends it.
TEST(InflateTest, TheWrapperIsCheckedAsZlibChecksIt) {
    const TByteList data(300, 'q');
    const TByteList good = Zlib(data, 6);
    // Each case alters a copy of the good stream, never the stream itself.
    auto changed = [&](std::function<void(TByteList&)> change) {
        TByteList b = good;
        change(b);
        return b;
    };
    const struct {
        const char* Name;
        TByteList Bytes;
        TInflateResult Result;
    } cases[] = {
        {"whole, with more after it", changed([](TByteList& b) { b.push_back(0x55); }),
         TInflateResult::Ok},
        {"nothing", {}, TInflateResult::Truncated},
        {"one byte", {0x78}, TInflateResult::Truncated},
        {"header check", changed([](TByteList& b) { b[1] ^= 1; }), TInflateResult::BadStream},
        {"method other than deflate", {0x77, 0x85, 0, 0}, TInflateResult::BadStream},
        {"window above 32 KB", {0x88, 0x1C, 0, 0}, TInflateResult::BadStream},
        {"preset dictionary", {0x78, 0xBB, 0, 0, 0, 1, 0, 0}, TInflateResult::BadStream},
        {"preset dictionary cut short", {0x78, 0xBB, 0, 0}, TInflateResult::Truncated},
        {"checksum wrong", changed([](TByteList& b) { b[b.size() - 2] ^= 0x10; }),
         TInflateResult::BadStream},
        {"checksum cut short", changed([](TByteList& b) { b.resize(b.size() - 2); }),
         TInflateResult::Truncated},
        {"data cut short", changed([](TByteList& b) { b.resize(b.size() / 2); }),
         TInflateResult::Truncated},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        // InflateInto fills a buffer of exactly the expected size, while Inflate grows its output
        // up to the size given.
        TByteList out(data.size());
        size_t consumed = 0;
        EXPECT_EQ(int(InflateInto(c.Bytes, out, consumed)), int(c.Result));
        TBytes grown;
        size_t grownConsumed = 0;
        EXPECT_EQ(int(Inflate(c.Bytes, data.size(), grown, grownConsumed)), int(c.Result));
        if (c.Result != TInflateResult::Ok) continue;
        // A whole stream stops at its trailer: the extra byte after it is not consumed.
        EXPECT_EQ(consumed, good.size());
        EXPECT_EQ(grownConsumed, good.size());
        EXPECT_TRUE(out == data && grown == data);
    }
    // A whole stream that holds more than claimed is too long.
    TByteList shorter(data.size() - 1);
    size_t consumed = 0;
    // One byte too small a buffer for a whole stream yields WrongSize rather than a partial
    // result.
    EXPECT_EQ(int(InflateInto(good, shorter, consumed)), int(TInflateResult::WrongSize));
}

} // namespace
} // namespace quorbel
