/*
 * Tests the result box: a rendered box that shows a variable named by its reference in its format
 * string, and the dialog that edits that reference. Each test builds boxes through Bound, fills
 * the fake symbol table with Add, and calls RefreshBox or RefreshBoxes. The refresh asks the table
 * through FindVariable and MarkReferenced, then sets the box's text, size, picture, menu states
 * and pending error. The fixture shares one page, box list, feedback record and undo counter, and
 * the fixed measurer makes every width eight pixels per character.
 */
#include "boxes/ResultBox.h"

#include <string>
#include <vector>

#include "BoxTestSupport.h"
#include "boxes/ResultFormat.h"

namespace quorbel {
namespace {

using test::BoxTest;
using test::SetGrid;
using test::SetReals;
using test::TFakeSource;

class ResultBoxTest : public BoxTest {
protected:
    // Creates a result box and parses the reference text into the box. Only smNonSync triggers
    // SetNonSync; any other mode leaves the box in the mode CreateRenderedBox gives it. The format
    // is stored as given and is not checked until a refresh.
    TObjBox& Bound(const std::string& reference, const std::string& format = "",
                   uint8_t sync = smNonSync) {
        TObjBox& box = list.CreateRenderedBox(TRenderedKind::Result);
        if (sync == smNonSync) list.SetNonSync(box);
        box.Reference = ReferenceFromText(reference);
        box.Format = format;
        return box;
    }

    // Lives as long as the fixture, so variables added in a test stay visible to every refresh in
    // that test.
    TFakeSource source;
};

// Trace: "\k" scales 12345.678 to 12.345678, "#.##" rounds it to 12.35, and the prefix and the "
// V" after the letter make "U = 12.35 kV". That is 12 characters, so 96 by 16 pixels.
TEST_F(ResultBoxTest, ShowsTheNamedVariableInItsFormat) {
    source.Add("U", 3, 4).SetReal(12345.678);
    TObjBox& box = Bound("U", "U = #.##\\k V");
    list.RefreshBoxes(source);
    EXPECT_FALSE(ErrorPending());
    EXPECT_EQ(box.Text, "U = 12.35 kV");
    EXPECT_EQ(box.Width, 12 * 8);
    EXPECT_EQ(box.Height, 16);
    EXPECT_FALSE(box.ShowsTable);
    EXPECT_EQ(source.Marked.size(), 1u);
    EXPECT_EQ(DumpPicture(box.Picture), "picture 96x16\n"
                                        "fill 0,0-96,16 FFFFFF\n"
                                        "text 0,0 \"U = 12.35 kV\" Courier New 10 FF0000\n");

    // The box keeps its own copy: the symbol list may go away.
    source.Vars.clear();
    // CopyData reads the text stored in the box, so clearing the table before this call does not
    // change the copy.
    EXPECT_EQ(list.CopyData(box), "U = 12.35 kV");
    // Renamed on the page: the name is found no more.
    source.Add("V").SetReal(1);
    // Only "V" is in the table now, so looking up "U" returns Unknown. The box then draws a frame
    // and a message at its old size, drops its bound value, and leaves no error pending.
    list.RefreshBoxes(source);
    EXPECT_EQ(DumpPicture(box.Picture),
              "picture 96x16\n"
              "fill 0,0-96,16 FFFFFF\n"
              "rect 0,0-94,14 pen FF0000 brush FFFFFF\n"
              "text 20,20 \"Chart not applicable with assigned variable\" Courier New 10 FF0000\n");
    EXPECT_EQ(box.Width, 96); // the box keeps its size
    EXPECT_EQ(box.BoundValue, nullptr);
    EXPECT_FALSE(ErrorPending());
}

// Each case binds "x" to two entries at (5,6) and (9,9). When not exactly one entry is current,
// the fake answers Ambiguous with the first entry. The box shows that entry's value, and the error
// carries that entry's column and row.
TEST_F(ResultBoxTest, OverloadedNamesAreAmbiguousUnlessOneIsCurrent) {
    struct Case {
        const char* Name;
        bool FirstCurrent, SecondCurrent;
        bool Error;
        std::string Shown;
    } cases[] = {
        {"none current", false, false, true, "1"},
        {"second current", false, true, false, "2"},
        {"first current", true, false, false, "1"},
        {"both current", true, true, true, "1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        TErrorsScope fresh;
        TFakeSource s;
        s.Add("x", 5, 6, c.FirstCurrent).SetReal(1);
        s.Add("x", 9, 9, c.SecondCurrent).SetReal(2);
        TObjBox& box = Bound("x");
        list.RefreshBox(box, s);
        EXPECT_EQ(box.Text, c.Shown);
        const TError e = Errors().Pending();
        EXPECT_EQ(e.Code, c.Error ? ErrAmbiguousReference : 0);
        if (c.Error) {
            EXPECT_EQ(e.Col, 5);
            EXPECT_EQ(e.Row, 6);
        }
    }
}

// A ";" splits the reference into parts that are looked up one by one. Empty parts and unknown
// names are skipped, and every part found becomes one item of a field value. "c" has two entries
// and neither is current, so in "a;c" it is shown but not marked.
TEST_F(ResultBoxTest, ListsGatherTheVariablesTheyFind) {
    SetReals(source.Add("a"), {1, 2, 3});
    SetReals(source.Add("b"), {4, 5});
    source.Add("c").SetReal(7);
    source.Add("c").SetReal(8);

    struct Case {
        const char* Reference;
        int Items; // 0: not found
        size_t Marked;
    } cases[] = {
        {"a;b", 2, 2}, {"a;nothing", 1, 1}, {";b;", 1, 1},
        {"x;y", 0, 0}, {"a;c", 2, 1}, // an overloaded part is shown but not marked
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Reference);
        source.Marked.clear();
        TObjBox& box = Bound(c.Reference);
        list.RefreshBox(box, source);
        EXPECT_EQ(source.Marked.size(), c.Marked);
        if (c.Items == 0) {
            EXPECT_EQ(box.BoundValue, nullptr);
            EXPECT_EQ(box.Picture.Ops.back().Text, "Chart not applicable with assigned variable");
            continue;
        }
        ASSERT_NE(box.BoundValue, nullptr);
        EXPECT_TRUE(box.BoundValue->Has(nkField));
        EXPECT_EQ(box.BoundValue->Count(), c.Items);
        EXPECT_TRUE(box.ShowsTable);
    }
    // The ambiguous "c" in the list cases leaves no error pending, unlike a single ambiguous name.
    EXPECT_FALSE(ErrorPending());
    // The two fields are the items of one value, in the order of the reference.
    TObjBox& box = Bound("b;a");
    list.RefreshBox(box, source);
    // "b" holds 2 reals and "a" holds 3, so the counts 2 then 3 show that the items follow the
    // reference order.
    EXPECT_EQ(box.BoundValue->Element(0)->Count(), 2);
    EXPECT_EQ(box.BoundValue->Element(1)->Count(), 3);
}

// A box inserted without a reference is left alone by a refresh and keeps its "Result" text.
TEST_F(ResultBoxTest, BoxWithoutReferenceKeepsShowingResult) {
    TObjBox* box = list.InsertResultBox();
    list.RefreshBoxes(source);
    EXPECT_EQ(box->Text, "Result");
    EXPECT_EQ(box->Picture.Ops.back().Text, "Result");
}

// A text value ignores the number pattern and shows as is: "hello" is 5 characters, so 40 pixels.
TEST_F(ResultBoxTest, TextsFieldsAndTheTurningItems) {
    source.Add("t").SetText("hello");
    SetReals(source.Add("row"), {1, 2});
    SetGrid(source.Add("grid"), {{1, 2}, {3, 4}});
    source.Add("n").SetReal(5);

    TObjBox& text = Bound("t", "#.##");
    list.RefreshBox(text, source);
    EXPECT_EQ(text.Text, "hello");
    EXPECT_EQ(text.Width, 40);

    TObjBox& row = Bound("row");
    row.Options |= BO::VerticalTable;
    // A one-dimensional field with VerticalTable shows as a table with the vertical item checked,
    // and the angle item is disabled.
    list.RefreshBox(row, source);
    EXPECT_TRUE(row.ShowsTable);
    EXPECT_TRUE(row.Menu[miVertical].Enabled);
    EXPECT_TRUE(row.Menu[miVertical].Checked);
    EXPECT_FALSE(row.Menu[miAngle].Enabled);

    TObjBox& grid = Bound("grid");
    // A two-row grid cannot be turned, so the vertical item is both disabled and unchecked.
    list.RefreshBox(grid, source);
    EXPECT_FALSE(grid.Menu[miVertical].Enabled);
    EXPECT_FALSE(grid.Menu[miVertical].Checked);

    // A single value again: the table is gone, and in Non Sync the text may turn.
    grid.Reference = ReferenceFromText("n");
    // Binding the same box to a single real removes the table and enables both turning items,
    // because the box is in Non Sync.
    list.RefreshBox(grid, source);
    EXPECT_FALSE(grid.ShowsTable);
    EXPECT_EQ(grid.Text, "5");
    EXPECT_TRUE(grid.Menu[miVertical].Enabled);
    EXPECT_TRUE(grid.Menu[miAngle].Enabled);

    // In grid sync the turning items stay disabled even for a single value.
    TObjBox& gridSync = Bound("n", "", smGridSync);
    list.RefreshBox(gridSync, source);
    EXPECT_FALSE(gridSync.Menu[miVertical].Enabled);
    EXPECT_FALSE(gridSync.Menu[miAngle].Enabled);
}

// The box reports the format error at the variable's position (12,8). The rest of the format still
// applies, so the text is "3.14".
TEST_F(ResultBoxTest, FormatErrorsAreReportedAtTheVariable) {
    source.Add("v", 12, 8).SetReal(3.14159);
    TObjBox& box = Bound("v", "#.##\\q");
    list.RefreshBox(box, source);
    EXPECT_EQ(box.Text, "3.14");
    const TError e = Errors().Pending();
    EXPECT_EQ(e.Code, ErrInvalidBoxOption);
    EXPECT_EQ(e.Col, 12);
    EXPECT_EQ(e.Row, 8);
}

// After the page font grows to 14 and the boxes are placed again, only the grid-sync box and its
// drawn text take the new size. The Non Sync box keeps 10.
TEST_F(ResultBoxTest, GridSyncFollowsThePageFontSize) {
    source.Add("n").SetReal(5);
    TObjBox& grid = Bound("n", "", smGridSync);
    TObjBox& free = Bound("n");
    list.RefreshBoxes(source);
    list.View.PageFont.Size = 14;
    list.RepositionAll(true);
    EXPECT_EQ(grid.BoxFont.Size, 14);
    EXPECT_EQ(grid.Picture.Ops.back().Font.Size, 14);
    EXPECT_EQ(free.BoxFont.Size, 10);
}

// Angles are in tenths of a degree. The 80 by 16 text grows by 2 pixels each way at angle 0, and
// at ±900 width and height swap. 455 gives the same geometry as 450. AngleDialogText divides by
// ten and keeps one decimal, so -75 becomes "-7.5".
TEST(TurnedTextTest, RotatedBoundingBox) {
    struct Case {
        int Angle;
        TSize Box;
        TPoint Offset;
    } cases[] = {
        {0, {82, 18}, {0, 0}},    {900, {18, 82}, {0, 81}}, {-900, {18, 82}, {17, 0}},
        {450, {70, 70}, {0, 58}}, {455, {70, 70}, {0, 58}}, {-450, {70, 70}, {12, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Angle);
        const TTurnedText t = TurnedTextGeometry(80, 16, c.Angle);
        EXPECT_EQ(t.Box, c.Box);
        EXPECT_EQ(t.Offset, c.Offset);
    }
    EXPECT_EQ(AngleDialogText(450), "45.0");
    EXPECT_EQ(AngleDialogText(-75), "-7.5");
    EXPECT_EQ(AngleDialogText(0), "0.0");
}

// "12345" is 5 characters, so the box is 40 pixels wide. Setting "45" stores 450 and makes the box
// 41 by 41. A positive angle keeps the bottom edge in place; a negative one keeps the top edge and
// clears KeepBottom.
TEST_F(ResultBoxTest, AngleKeepsTheBottomEdgeUpwardsAndTheTopEdgeDownwards) {
    source.Add("n").SetReal(12345);
    TObjBox& box = Bound("n");
    list.RefreshBox(box, source);
    ASSERT_EQ(box.Width, 40);
    const int bottom = box.Top + box.Height;
    ASSERT_TRUE(list.SetAngle(box, "45"));
    EXPECT_EQ(box.Angle, 450);
    EXPECT_EQ(box.Width, 41);
    EXPECT_EQ(box.Height, 41);
    EXPECT_EQ(box.Top + box.Height, bottom);
    EXPECT_EQ(box.Picture.Ops.back().Escapement, 450);
    EXPECT_EQ(box.Picture.Ops.back().Rect.Top, 29);

    const int top = box.Top;
    ASSERT_TRUE(list.SetAngle(box, "-45"));
    EXPECT_EQ(box.Top, top);
    EXPECT_FALSE(box.KeepBottom);

    // Input beyond ±90, non-numeric input, empty input and trailing characters are each refused
    // with "invalid value", and the angle stays -450. Exactly -90 and 90 are accepted.
    for (const char* bad : {"91", "-90.5", "abc", "", "45x"}) {
        SCOPED_TRACE(bad);
        feedback.Messages.clear();
        EXPECT_FALSE(list.SetAngle(box, bad));
        EXPECT_EQ(feedback.Messages, std::vector<std::string>{"invalid value"});
        EXPECT_EQ(box.Angle, -450);
    }
    EXPECT_TRUE(list.SetAngle(box, "-90"));
    EXPECT_TRUE(list.SetAngle(box, "90"));

    // A refresh after a scroll keeps the bottom edge where the page put it.
    list.View.TopRow = 2;
    // Scrolling two rows and placing the boxes again moves the box. The refresh that follows must
    // measure from that new bottom edge.
    list.RepositionAll(false);
    const int scrolledBottom = box.Top + box.Height;
    list.RefreshBox(box, source);
    EXPECT_EQ(box.Top + box.Height, scrolledBottom);
}

// Toggling vertical turns the 40 by 16 text to 900, giving 18 by 42 with the bottom kept. Toggling
// again restores angle 0, and each toggle counts one undo step.
TEST_F(ResultBoxTest, VerticalTurnsASingleValueUpwards) {
    source.Add("n").SetReal(12345);
    TObjBox& box = Bound("n");
    list.RefreshBox(box, source);
    const int bottom = box.Top + box.Height;
    const int steps = observer.UndoSteps;
    list.ToggleVertical(box);
    EXPECT_EQ(box.Angle, 900);
    EXPECT_TRUE(box.KeepBottom);
    EXPECT_TRUE(box.Menu[miVertical].Checked);
    EXPECT_EQ(box.Width, 18);
    EXPECT_EQ(box.Height, 42);
    EXPECT_EQ(box.Top + box.Height, bottom);
    list.ToggleVertical(box);
    EXPECT_EQ(box.Angle, 0);
    EXPECT_FALSE(box.KeepBottom);
    EXPECT_FALSE(box.Menu[miVertical].Checked);
    EXPECT_EQ(observer.UndoSteps, steps + 2);
}

// After the refresh the list holds two bound boxes and one automatic box for the field. A reset
// removes only the automatic box. A box whose format has a prefix shows that prefix, and a plain
// one shows "?" with no bound value.
TEST_F(ResultBoxTest, ResetShowsTheFormatPrefixAndRemovesAutomaticBoxes) {
    source.Add("n").SetReal(5);
    TObjBox& withPrefix = Bound("n", "U = #.##\\k V");
    TObjBox& plain = Bound("n");
    TNumber field;
    SetReals(field, {1, 2});
    list.CreateAutomaticBox(field, {&field, 2, 2}, nullptr);
    list.RefreshBoxes(source);
    ASSERT_EQ(list.Count(), 3);
    list.ResetBoxes();
    EXPECT_EQ(list.Count(), 2);
    EXPECT_EQ(withPrefix.Text, "U = ");
    EXPECT_EQ(plain.Text, "?");
    EXPECT_EQ(plain.BoundValue, nullptr);
    EXPECT_EQ(plain.Picture.Ops.back().Text, "?");
}

// The exponent mark becomes " 10^", giving "1.5 10^12 V", which is 11 characters or 88 pixels.
TEST_F(ResultBoxTest, SetTextReplacesTheExponentMark) {
    TObjBox& box = Bound("n");
    list.SetText(box, "1.5\\^\\12\\ V", true);
    EXPECT_EQ(box.Text, "1.5 10^12 V");
    EXPECT_EQ(box.Width, 11 * 8);
}

// Row 3 holds 'a' in column 2, 'b' in 3, a blank in 4, nothing in 5 and 'c' in 6. Cell (6,5) holds
// an 'a' with the symbol and subscript flags.
class ReferenceDialogTest : public ResultBoxTest {
protected:
    ReferenceDialogTest() {
        page->PutCell(2, 3, Cell('a'));
        page->PutCell(3, 3, Cell('b'));
        page->PutCell(4, 3, Cell(' '));
        page->PutCell(6, 3, Cell('c'));
        page->PutCell(6, 5, Cell('a', XF::SymbolFont | XF::Subscript));
    }
    static TXChar Cell(uint8_t ch, uint32_t flags = 0) {
        TXChar c;
        c.Ch = ch;
        c.SetFlags(flags);
        return c;
    }
};

// A two-row selection and an empty cursor cell are each refused with their own message, leaving
// "old" untouched. Columns 2 to 5 of row 3 give "ab", because the blank and the empty cell are
// dropped and the first paste replaces the old text. The cursor paste then appends ";a" with its
// flags kept, and PasteCount counts those 4 cells before the zero cell.
TEST_F(ReferenceDialogTest, PasteCollectsNamesFromThePage) {
    TObjBox& box = Bound("old");
    TResultMsg dialog(list, box);

    const TRect twoRows{2, 3, 3, 4};
    EXPECT_FALSE(dialog.Paste(TReferenceField::Reference, &twoRows));
    page->CursorCol = 0;
    page->CursorRow = 0;
    EXPECT_FALSE(dialog.Paste(TReferenceField::Reference, nullptr));
    EXPECT_EQ(feedback.Messages,
              (std::vector<std::string>{"Too many rows selected !", "No variable selected !"}));
    EXPECT_EQ(ReferenceText(box.Reference), "old");

    // Blanks and empty cells of the selection are left out; a second paste adds ";".
    const TRect name{2, 3, 5, 3};
    ASSERT_TRUE(dialog.Paste(TReferenceField::Reference, &name));
    EXPECT_EQ(ReferenceText(box.Reference), "ab");
    page->CursorCol = 6;
    page->CursorRow = 5;
    ASSERT_TRUE(dialog.Paste(TReferenceField::Reference, nullptr));
    EXPECT_EQ(ReferenceText(box.Reference), "ab;a");
    EXPECT_EQ(dialog.PasteCount, 4);
    EXPECT_EQ(box.Reference[3].Flags(), XF::SymbolFont | XF::Subscript);
    EXPECT_TRUE(box.Reference[4].IsZero());
}

// Forty cells are refused. Thirty-one cells fit, after which one more cell plus its ";" would pass
// the limit.
TEST_F(ReferenceDialogTest, APastedNameLongerThanTheReferenceIsRefused) {
    for (int col = 10; col < 50; ++col)
        page->PutCell(col, 7, Cell('x'));
    TObjBox& box = Bound("old");
    TResultMsg dialog(list, box);
    const TRect wide{10, 7, 49, 7};
    EXPECT_FALSE(dialog.Paste(TReferenceField::Reference, &wide));
    EXPECT_EQ(feedback.Messages, std::vector<std::string>{"Reference string to long"});
    EXPECT_EQ(ReferenceText(box.Reference), "old");

    // 31 cells fit; the next paste would need a ";" and more.
    const TRect fits{10, 7, 40, 7};
    ASSERT_TRUE(dialog.Paste(TReferenceField::Reference, &fits));
    EXPECT_EQ(ReferenceLength(box.Reference), 31);
    const TRect one{10, 7, 10, 7};
    EXPECT_FALSE(dialog.Paste(TReferenceField::Reference, &one));
    EXPECT_EQ(ReferenceLength(box.Reference), 31);
}

// StartTyping empties the reference. Ok accepts at most 31 reference characters and 32 format
// characters; on refusal it names the field and keeps the old format. The chart's x-axis reference
// is refused at 32 characters.
TEST_F(ReferenceDialogTest, TypedReferencesAndFormats) {
    TObjBox& box = Bound("old", "#");
    TResultMsg dialog(list, box);
    dialog.StartTyping(TReferenceField::Reference);
    EXPECT_EQ(ReferenceLength(box.Reference), 0);

    struct Case {
        size_t Reference, Format;
        const char* Message; // null: accepted
    } cases[] = {
        {32, 5, "Reference string to long"},
        {5, 33, "Format string to long"},
        {31, 32, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Reference);
        feedback.Messages.clear();
        const bool ok = dialog.Ok(std::string(c.Reference, 'r'), std::string(c.Format, 'f'));
        EXPECT_EQ(ok, c.Message == nullptr);
        if (c.Message != nullptr) {
            EXPECT_EQ(feedback.Messages, std::vector<std::string>{c.Message});
            EXPECT_EQ(box.Format, "#");
        }
    }
    EXPECT_EQ(ReferenceText(box.Reference), std::string(31, 'r'));
    EXPECT_EQ(box.Format, std::string(32, 'f'));

    TObjBox& chart = list.CreateRenderedBox(TRenderedKind::Chart);
    TResultMsg chartDialog(list, chart);
    chartDialog.StartTyping(TReferenceField::XAxis);
    EXPECT_FALSE(chartDialog.Ok("y", "", std::string(32, 'x')));
    EXPECT_EQ(feedback.Messages.back(), "X-Axis string to long");
    EXPECT_TRUE(chartDialog.Ok("y", "", "x"));
    EXPECT_EQ(ReferenceText(chart.ChartSettings.Axis.XAxisReference), "x");

    EXPECT_EQ(ReferenceDialogCaption(box), " Quorbel - Result box reference");
    EXPECT_EQ(ReferenceDialogCaption(chart), " Quorbel - Chart box reference");
}

} // namespace
} // namespace quorbel
