// The driver from the trigger to the page with its results, on a synchronous host: what the
// driver itself decides (Busy, Silent, the Long Term retry, Reset, partial recalculation). The
// page fixtures of tests/data/calc/pages run through the worksheet session (session_tests).

#include <map>
#include <stdexcept>
#include <string>

#include <gtest/gtest.h>

#include "EngineFixture.h"

namespace quorbel::test {
namespace {

TEST(Driver, ResultsAreWrittenBehindTheirEqualSignAndReplacedNextTime) {
    TEngineRun run;
    ASSERT_TRUE(run.Load("a=b+1=\nb=2\n3+4=\n"));
    EXPECT_EQ(run.Calculate().StatusText, "  ready");
    EXPECT_EQ(run.Output(), "a=b+1=3\nb=2\n3+4=7\n@@ result\n      #\n\n    #\n  ready\n");
    // The old results go before the new ones are written.
    run.Page->Cell(2, 1).Ch = '5';
    run.Calculate();
    EXPECT_EQ(run.Output(), "a=b+1=6\nb=5\n3+4=7\n@@ result\n      #\n\n    #\n  ready\n");
}

// Which formulas of the token stream get a result cell, and where: behind the last "=" of a
// formula that assigns a name and ends in "=".
TEST(Driver, ResultCellsStandBehindTheLastEqualSignOfAFormula) {
    struct TCase {
        const char* Page;
        std::map<std::string, std::pair<int, int>> Cells;
    };
    const TCase cases[] = {
        {"x=1+2=\n", {{"x", {5, 0}}}},
        {"x=1=\n", {{"x", {3, 0}}}},
        {"x=1\n", {}},                 // no "=" at its end
        {"x=y=3=\n", {{"x", {5, 0}}}}, // the first name takes the last "="
        {"3+4=\n\n  a=b=\nb=2\n", {{"@1", {3, 0}}, {"a", {5, 2}}}},
        {"x=\u221a(4)=   y=2*3=\n", {{"x", {6, 0}}, {"y", {15, 0}}}},
        {"   1\nx=\u2500\u2500\u2500=\n   2\n", {{"x", {5, 1}}}}, // a fraction
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Page);
        TEngineRun run;
        ASSERT_TRUE(run.Load(c.Page));
        ASSERT_TRUE(run.Router.RouteAll() && run.Scanner.ScanPage());
        std::map<std::string, std::pair<int, int>> cells;
        for (const auto& [name, at] : ResultCells(run.Scanner.Items().data(), run.Scanner.Count()))
            cells[name] = {at.Col, at.Row};
        EXPECT_EQ(cells, c.Cells);
    }
}

TEST(Driver, AResultBlockedByTextIsError145AndTheOthersAreStillWritten) {
    TEngineRun run;
    ASSERT_TRUE(run.Load("x=100+1=  z=1\ny=2+3=\n"));
    const TCalculationOutcome& o = run.Calculate();
    EXPECT_TRUE(o.Error);
    EXPECT_EQ(o.StatusText, "Error : Not enough space for result\r");
    EXPECT_EQ(run.ErrorText(), "145 at 10,0");
    EXPECT_EQ(run.Output(), "x=100+1=10z=1\ny=2+3=5\n@@ result\n        ##\n      #\n"
                            "Error : Not enough space for result\n");
    EXPECT_EQ(run.Feedback.Beeps, 1);
}

TEST(Driver, AFieldResultGoesIntoAnAutomaticTableBox) {
    TEngineRun run;
    ASSERT_TRUE(run.Load("x=[1 .. 3]=\ny=2=\n"));
    EXPECT_EQ(run.Calculate().StatusText, "  ready");
    EXPECT_EQ(run.PageText(), "x=[1 .. 3]=\ny=2=2\n@@ result\n\n    #\n");
    ASSERT_EQ(run.Boxes.Count(), 1);
    const TObjBox& box = *run.Boxes.At(0);
    EXPECT_TRUE(box.IsAutomatic());
    EXPECT_EQ(box.AnchorCol, 10);
    EXPECT_EQ(box.AnchorRow, 0);
    ASSERT_NE(box.BoundValue, nullptr);
    EXPECT_EQ(TEngineRun::Show(*box.BoundValue), "[1, 2, 3]");
    // The symbols the box showed are gone after the calculation; the box keeps its copy.
    run.Driver.ResetResults();
    EXPECT_EQ(run.Boxes.Count(), 0) << "Reset deletes automatic boxes";
}

TEST(Driver, UndoStepsWaitWhileTheCalculationWritesResults) {
    class TRecorder final : public IUndoRecorder {
    public:
        void RecordUndoStep() override { Steps += Suppressed() ? 0 : 1; }
        bool Suppressed() const override { return suppressed_; }
        void SetSuppressed(bool on) override {
            suppressed_ = on;
            Changes += 1;
        }
        int Steps = 0, Changes = 0;

    private:
        bool suppressed_ = false;
    } undo;
    TEngineRun run;
    run.Driver.Undo = &undo;
    ASSERT_TRUE(run.Load("x=1+1=\n"));
    run.Calculate();
    EXPECT_EQ(undo.Changes, 2);
    EXPECT_FALSE(undo.Suppressed());
    run.Page->CursorCol = 0;
    EXPECT_TRUE(run.Driver.ClearActualBlock());
    EXPECT_EQ(undo.Steps, 1);
}

// No beep, no marker, no error colours; the status line alone says why the results went.
TEST(Driver, SilentCalculationOnlyTellsWhy) {
    TEngineRun run;
    ASSERT_TRUE(run.Load("x=y+1=\n"));
    const TCalculationOutcome& o = run.Calculate(false);
    EXPECT_EQ(o.StatusText, "Error : Unknown identifier or symbol\r");
    EXPECT_FALSE(o.Error);
    EXPECT_FALSE(o.Marker.Visible);
    EXPECT_EQ(run.Feedback.Beeps, 0);
    EXPECT_FALSE(run.State().Silent);
    EXPECT_FALSE(run.State().Busy);

    ASSERT_TRUE(run.Load("x=2+1=\n"));
    EXPECT_EQ(run.Calculate(false).StatusText, "");
}

TEST(Driver, ResetClearsResultCellsWithRootSignsAndReleasesTheSymbols) {
    TEngineRun run;
    ASSERT_TRUE(run.Load("x=2+2=\n"));
    run.Calculate();
    // A result cell that is a root sign takes its overlay column with it.
    TXChar root;
    root.Ch = RootChar;
    root.SetFlags(XF::SymbolFont | XF::Result);
    run.Page->Cell(8, 1) = root;
    TXOverlay area;
    area.RootLevel = 1;
    area.RootTop = 0;
    area.RootBottom = 2;
    area.OverlineMask = 1;
    run.Page->Over(8, 1) = area;
    run.Page->Over(8, 0).CoverMask = 2;
    run.Page->Over(8, 2).CoverMask = 2;
    run.Language().Global.AppendNamed("kept")->Flags |= TF::Kept;

    run.Driver.ResetResults();
    EXPECT_EQ(run.PageText(), "x=2+2=\n");
    for (int row = 0; row <= 2; ++row)
        EXPECT_TRUE(run.Page->Over(8, row).IsZero()) << row;
    EXPECT_EQ(run.Page->UsedCol, 5);
    EXPECT_EQ(run.Page->UsedRow, 0);
    EXPECT_EQ(run.Language().Global.First(), nullptr) << "declared variables go too";
}

TEST(Driver, CircularReferenceIsReportedAt118AndNoResultsAreWritten) {
    TEngineRun run;
    ASSERT_TRUE(run.Load("a=b+1=\nb=a\nc=1+1=\n"));
    const TCalculationOutcome& o = run.Calculate();
    EXPECT_EQ(o.StatusText, "Error : Circular reference to variable\r");
    EXPECT_TRUE(o.Marker.Visible);
    EXPECT_EQ(o.Marker.Col, 2);
    EXPECT_EQ(o.Marker.Row, 1);
    EXPECT_EQ(run.Page->CursorCol, 2) << "the cursor goes to the error";
    EXPECT_EQ(run.PageText(), "a=b+1=\nb=a\nc=1+1=\n");
}

// The Long Term retry: a quick failure is calculated once more with the setting flipped.
TEST(LongTermRetry, OnlyTheOtherSettingWorks500AndTheSettingComesBack) {
    TEngineRun run;
    ASSERT_TRUE(run.Load("x=mod(7)=\n"));
    // With Long Term off "mod" reads as m*o*d: unknown names. With it on, still no function
    // "mod": both fail and the first error stands.
    const TCalculationOutcome& first = run.Calculate();
    EXPECT_EQ(first.StatusText, "Error : Unknown identifier or symbol\r");
    EXPECT_FALSE(run.State().LongTerm);

    TEngineRun good;
    ASSERT_TRUE(good.Load("x=sqrt(16)=\n"));
    const TCalculationOutcome& o = good.Calculate();
    EXPECT_EQ(o.StatusText,
              "Error : Wrong 'Long Term' mode; Change the setting on menu Options->Long Term\r");
    EXPECT_FALSE(good.State().LongTerm) << "the user's setting is put back";
    EXPECT_EQ(good.PageText(), "x=sqrt(16)=\n") << "the retry writes no results";
    EXPECT_EQ(good.Finished, 1) << "one trigger, one end step";
    EXPECT_FALSE(good.State().Busy);
}

TEST(LongTermRetry, NotForSilentCalculationsNorAfterTheWindow) {
    TEngineRun silent;
    ASSERT_TRUE(silent.Load("x=sqrt(16)=\n"));
    silent.Calculate(false);
    EXPECT_EQ(silent.ErrorText(), "102 at 2,0");

    TEngineRun slow;
    ASSERT_TRUE(slow.Load("x=sqrt(16)=\n"));
    auto t = std::chrono::steady_clock::now();
    slow.Driver.Clock = [&t] {
        const auto now = t;
        t += std::chrono::seconds(5);
        return now;
    };
    EXPECT_EQ(slow.Calculate().StatusText, "Error : Unknown identifier or symbol\r");
}

TEST(LongTermRetry, AFailureOnTheCalculationThreadIsRetriedToo) {
    // With Long Term on, "ab" is one name that no formula assigns... it is read as a*b with the
    // setting off, and a and b exist: the retry succeeds.
    TEngineRun run;
    ASSERT_TRUE(run.Load("x=ab+1=\na=2\nb=3\n@@ settings\nLong Term = on\n"));
    EXPECT_EQ(run.Calculate().StatusText,
              "Error : Wrong 'Long Term' mode; Change the setting on menu Options->Long Term\r");
    EXPECT_TRUE(run.State().LongTerm);
}

TEST(LongTermRetry, ACancelledCalculationStaysCancelled) {
    TEngineRun run;
    ASSERT_TRUE(run.Load("x=m.f(1)=\n@@ settings\nLong Term = on\n@@ program m\nprogram m\n"
                         "function f(v)\n  display v\n  while 1 do\n    let v = v + 1\n"
                         "  end\nend\n"));
    int shown = 0;
    run.Host.Dialogs.Display = [&](const std::string& text) {
        EXPECT_EQ(text, "1");
        ++shown;
        run.State().BreakRequested = true; // the cancel button, clicked while the dialog shows
    };
    EXPECT_EQ(run.Calculate().StatusText, "Error in m(4): User break\r");
    EXPECT_EQ(shown, 1) << "no second run";
    EXPECT_TRUE(run.State().LongTerm);
}

TEST(Busy, ASecondTriggerIsIgnored) {
    TEngineRun run;
    TDeferredHost host;
    TCalcDriver driver(*run.Page, run.Router, run.Scanner, run.Boxes, host, &run.Pages,
                       &run.Language());
    int finished = 0;
    driver.Finished = [&](const TCalculationOutcome&) { ++finished; };
    ASSERT_TRUE(run.Load("x=1+2=\n"));
    driver.Calculate(true);
    ASSERT_TRUE(driver.Busy());
    ASSERT_TRUE(host.Body);

    driver.Calculate(true);
    EXPECT_EQ(run.Feedback.Beeps, 0) << "the trigger is ignored without a sound";

    host.Finish();
    EXPECT_EQ(finished, 1);
    EXPECT_FALSE(driver.Busy());
    EXPECT_EQ(driver.Outcome().StatusText, "  ready");
    EXPECT_EQ(run.PageText(), "x=1+2=3\n@@ result\n      #\n");
}

TEST(Busy, AnExceptionOnTheUserInterfaceSideNeverLeavesBusySet) {
    TEngineRun run;
    ASSERT_TRUE(run.Load("x=1+2=\n"));
    run.Driver.ModesChanged = [] { throw std::runtime_error("boom"); };
    const TCalculationOutcome& o = run.Calculate();
    EXPECT_FALSE(run.State().Busy);
    EXPECT_EQ(o.StatusText, "Error : Runtime error < boom >\r");
    EXPECT_EQ(run.Finished, 1);
}

TEST(Busy, NoCalculationStartsWhileResultsAreWritten) {
    TEngineRun run;
    ASSERT_TRUE(run.Load("x=1+2=\n"));
    run.State().State = psWritingResults;
    run.Calculate();
    EXPECT_FALSE(run.State().Busy);
    EXPECT_EQ(run.Finished, 0);
    EXPECT_EQ(run.PageText(), "x=1+2=\n");
}

TEST(PartialRecalculation, OnlyRegisteredBlocksAreCalculated) {
    TEngineRun run;
    ASSERT_TRUE(run.Load("x=1+2=\n\ny=3+4=\n"));
    run.Driver.RegisterBlock(0, 2);
    EXPECT_TRUE(run.Page->BlockListOn);
    run.Calculate();
    EXPECT_EQ(run.PageText(), "x=1+2=\n\ny=3+4=7\n@@ result\n\n\n      #\n");
    // The block list moves to the previous list; the next calculation covers the page.
    EXPECT_FALSE(run.Page->BlockListOn);
    EXPECT_TRUE(run.Page->BlockListBusy);
    EXPECT_EQ(run.Router.PrevBlockList.size(), 1u);
    run.Driver.ForgetBlocks();
    run.Calculate();
    EXPECT_EQ(run.PageText(), "x=1+2=3\n\ny=3+4=7\n@@ result\n      #\n\n      #\n");
}

TEST(ClearActualBlock, ErasesTheBlockButKeepsTheNextColonFormulaAndThePageLock) {
    TEngineRun run;
    ASSERT_TRUE(run.Load(":a=1 :b=2\nc=3\n"));
    run.Page->CursorCol = 1;
    run.Page->CursorRow = 0;
    EXPECT_TRUE(run.Driver.ClearActualBlock());
    EXPECT_EQ(run.PageText(), "     :b=2\nc=3\n");

    run.Page->PageLocked = true;
    run.Page->CursorCol = 0;
    run.Page->CursorRow = 1;
    EXPECT_FALSE(run.Driver.ClearActualBlock());
    EXPECT_EQ(run.Feedback.Messages, "Page locked ! Remove Page Lock, then repeat\n");
    EXPECT_EQ(run.PageText(), "     :b=2\nc=3\n@@ settings\nPage Lock = on\n");
}

} // namespace
} // namespace quorbel::test
