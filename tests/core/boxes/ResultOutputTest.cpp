/*
 * Checks how calculated values are written into page cells after their formula, and how a
 * calculation pass hands its results to the box list. Load parses page text into the fixture's
 * page and Page writes it back. Each expectation therefore compares the whole page: the cell text,
 * an "@@ result" section whose '#' marks show each result cell by column, and any "@@ settings"
 * section. A value reaches the page either directly through WriteValueAtCursor at a set cursor, or
 * through list.AfterCalculation with variables looked up in the fake source. The tests also check
 * the pending error and the program state that each path leaves behind.
 */
#include "boxes/ResultOutput.h"

#include <functional>
#include <string>

#include "BoxTestSupport.h"
#include "boxes/ResultFormat.h"
#include "worksheet/PageText.h"

namespace quorbel {
namespace {

using test::BoxTest;
using test::SetReals;
using test::TFakeSource;

class ResultOutputTest : public BoxTest {
protected:
    void Load(std::string_view text) {
        TPageTextError error;
        ASSERT_TRUE(ReadPageText(text, *page, nullptr, &error)) << error.Message;
    }
    std::string Page() const { return WritePageText(*page); }

    // Stands for the calculation's variables. Add registers a name with a position and returns the
    // value to set, and FindVariable resolves a string of cells to that variable.
    TFakeSource source;
};

// Every case writes at column 2 of "x=\n". The count of '#' marks equals the cells used, one per
// character however many bytes it takes: 1.5e12 as "1500000000000" gives 13 marks, and the
// exponent form "1.5", a marker, "10" and two raised characters gives 8.
TEST_F(ResultOutputTest, EachKindOfValueInCells) {
    struct Case {
        const char* Name;
        std::function<void(TNumber&)> Set;
        std::function<void(TDisplaySettings&)> Mode;
        std::string Page;
    } cases[] = {
        {"real", [](TNumber& v) { v.SetReal(1.5e12); }, nullptr,
         "x=1500000000000\n@@ result\n  #############\n"},
        // The exponent follows " 10" in raised cells.
        {"exponent", [](TNumber& v) { v.SetReal(1.5e12); },
         [](TDisplaySettings& d) { d.EngMode = true; },
         "x=1.5\xE2\x90\xA3"
         "10\xC2\xB9\xC2\xB2\n@@ result\n  ########\n"},
        {"large exponent", [](TNumber& v) { v.SetReal(1.5e20); }, nullptr,
         "x=150000000000000\xE2\x90\xA3"
         "10\xE2\x81\xB6\n@@ result\n  ###################\n"},
        {"hexadecimal", [](TNumber& v) { v.SetReal(255); },
         [](TDisplaySettings& d) { d.HexMode = true; }, "x=$FF\n@@ result\n  ###\n"},
        {"true", [](TNumber& v) { v.SetBoolean(true); }, nullptr, "x=TRUE\n@@ result\n  ####\n"},
        {"false", [](TNumber& v) { v.SetBoolean(false); }, nullptr,
         "x=FALSE\n@@ result\n  #####\n"},
        {"undefined", [](TNumber& v) { v.SetUndefined(); }, nullptr,
         "x=\xE2\x88\x9E\n@@ result\n  #\n"},
        {"text", [](TNumber& v) { v.SetText("hi"); }, nullptr, "x=hi\n@@ result\n  ##\n"},
        {"field",
         [](TNumber& v) {
             // A field writes no cells, so the page stays "x=\n" while the call still reports
             // success.
             SetReals(v, {1, 2});
         },
         nullptr, "x=\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        TValueStateScope display;
        if (c.Mode) c.Mode(ValueState().Display);
        // Reloading in every case starts again from a page with no result cells.
        Load("x=\n");
        TNumber v;
        c.Set(v);
        // Column 2 is the first cell after "x=" on row 0.
        page->CursorCol = 2;
        page->CursorRow = 0;
        EXPECT_TRUE(WriteValueAtCursor(*page, v));
        EXPECT_EQ(Page(), c.Page);
        // No case, not even the field, leaves an error pending.
        EXPECT_FALSE(ErrorPending());
    }
}

TEST_F(ResultOutputTest, ABlockedResultStopsThereAndTheOthersAreWritten) {
    Load("a=   z\n"
         "b=\n"
         "c=\n");
    // 12345 needs columns 2 to 6, but "z" sits at column 5 after three spaces.
    source.Add("a", 1, 0).SetReal(12345);
    source.Add("b", 1, 1).SetReal(7);
    source.Add("c", 1, 2).SetText("ok");
    TResultItem results[3];
    int i = 0;
    // Each variable is found through a one-cell name, filling the result items in the same order
    // as the page rows.
    for (const char* name : {"a", "b", "c"}) {
        TXString cells(1);
        cells[0].Ch = uint8_t(name[0]);
        ASSERT_EQ(source.FindVariable(cells, results[i].Variable), TLookup::Found);
        ++i;
    }
    // With TextCol 3 the text lands in columns 4 and 5, as the result section's "    ##" shows.
    results[2].TextCol = 3;  // a text is written behind its own position
    page->PageLocked = true; // results are written all the same
    list.AfterCalculation(source, results);

    // Only "123" fits before the blocking cell, yet b and c are still written, and the settings
    // section records the page lock.
    EXPECT_EQ(Page(), "a=123z\n"
                      "b=7\n"
                      "c=  ok\n"
                      "@@ result\n"
                      "  ###\n"
                      "  #\n"
                      "    ##\n"
                      "@@ settings\n"
                      "Page Lock = on\n");
    // The error points at the blocking cell, column 5 of row 0, and the pass still returns the
    // program to idle.
    const TError e = Errors().Pending();
    EXPECT_EQ(e.Code, ErrNoSpaceForResult);
    EXPECT_EQ(e.Col, 5);
    EXPECT_EQ(e.Row, 0);
    EXPECT_EQ(ProgramState().State, psIdle);
}

TEST_F(ResultOutputTest, OldResultsAreOverwrittenAndThePageEdgeEndsAValue) {
    Load("x=\n");
    // Four old result digits fill columns 2 to 5 before the new value is written.
    for (int col = 2; col < 6; ++col) {
        TXChar old;
        old.Ch = '9';
        old.SetFlags(XF::Result);
        page->PutCell(col, 0, old);
    }
    TNumber v;
    v.SetReal(12);
    page->CursorCol = 2;
    page->CursorRow = 0;
    EXPECT_TRUE(WriteValueAtCursor(*page, v));
    // 12 overwrites only columns 2 and 3. The old '9's beyond it stay and keep their result flag,
    // so four cells are still marked.
    EXPECT_EQ(Page(), "x=1299\n@@ result\n  ####\n");

    v.SetReal(12345);
    // From column 253 only three of the five digits fit before column 255, the last on the page.
    // The value is cut there without an error, and the cursor rests on that cell.
    page->CursorCol = 253;
    EXPECT_TRUE(WriteValueAtCursor(*page, v));
    EXPECT_EQ(page->Cell(255, 0).Ch, '3');
    EXPECT_EQ(page->CursorCol, 255);
    EXPECT_FALSE(ErrorPending());
}

TEST_F(ResultOutputTest, FieldsBecomeAutomaticBoxesUntilThePageIsNextEdited) {
    Load("v=\n");
    SetReals(source.Add("v", 1, 0), {1, 2, 3});
    TResultItem item;
    TXString cells(1);
    cells[0].Ch = 'v';
    source.FindVariable(cells, item.Variable);
    // A three-element field is not written into cells. The pass instead creates one automatic box
    // and marks the variable in the source.
    list.AfterCalculation(source, {&item, 1});
    EXPECT_EQ(Page(), "v=\n");
    ASSERT_EQ(list.Count(), 1);
    EXPECT_TRUE(list.At(0)->IsAutomatic());
    EXPECT_EQ(source.Marked.size(), 1u); // the automatic box shows the variable
    EXPECT_TRUE(list.AutoBoxesPending);

    // Inserting or deleting on the page removes the automatic boxes and the pending flag without
    // recording an undo step.
    list.PageInsertDelete();
    EXPECT_EQ(list.Count(), 0);
    EXPECT_FALSE(list.AutoBoxesPending);
    EXPECT_EQ(observer.UndoSteps, 0);
}

TEST_F(ResultOutputTest, TheWritingModeEndsEvenWhenThePassFails) {
    Load("x=\n");
    source.Add("x", 1, 0).SetReal(5);
    TObjBox& box = list.CreateRenderedBox(TRenderedKind::Result);
    box.Reference = ReferenceFromText("x");
    TResultItem item;
    TXString cells(1);
    cells[0].Ch = 'x';
    source.FindVariable(cells, item.Variable);
    // Throw makes the pass fail after the result box for x is set up.
    source.Throw = true;
    list.AfterCalculation(source, {&item, 1});
    EXPECT_EQ(ProgramState().State, psIdle);
    const TError e = Errors().Pending();
    // The failure becomes a free-text error carrying the thrown message.
    EXPECT_EQ(e.Code, ErrFreeText);
    EXPECT_EQ(e.FreeText, "Runtime error < boom >");
    EXPECT_EQ(Page(), "x=\n"); // the pass ended before the results

    // A state other than idle shows that the scope restores whatever state it found, rather than
    // setting idle.
    ProgramState().State = 7;
    {
        TResultsModeScope writing;
        EXPECT_EQ(ProgramState().State, psWritingResults);
    }
    EXPECT_EQ(ProgramState().State, 7);
}

} // namespace
} // namespace quorbel
