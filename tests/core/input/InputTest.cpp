// What the page's keys and mouse ask of the rest of the program, the undo steps they record,
// roots made by selection, the typing modes and the diagnostic mode.

#include "InputHarness.h"

namespace quorbel::test {
namespace {

using Calls = std::vector<std::string>;

TEST_F(InputTest, KeysSendTheirCommands) {
    struct Case {
        const char* Keys;
        bool AutoCalc;
        Calls Expected;
        const char* Page;
    } cases[] = {
        {"2+3=", true, {"Calculate(silent)"}, "2+3=\n"},
        {"2+3=", false, {}, "2+3=\n"},
        // "=" calculates even where it cannot be written: the typed key is the trigger.
        {"{C-.}=", true, {"Calculate(silent)"}, ""},
        {"{C-Enter}", true, {"Calculate"}, ""},
        {"{F8}", true, {"Calculate"}, ""},
        {"{F5}{F6}{F7}", true, {"ClearActualBlock", "NewPage", "ResetResults"}, ""},
        {"{F9}", true, {}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Keys);
        Fresh();
        state.State().BreakRequested = false;
        input->AutoCalc = c.AutoCalc;
        At(0, 0);
        Keys(c.Keys);
        EXPECT_EQ(commands.Calls, c.Expected);
        EXPECT_EQ(Page(), c.Page);
    }
    EXPECT_TRUE(state.State().BreakRequested.load());
}

TEST_F(InputTest, RightClickRegistersTheBlockAndOtherButtonsForgetIt) {
    input->MouseDown(TMouseButton::Right, 3, 1);
    EXPECT_EQ(commands.Calls, Calls{"RegisterBlock(3,1)"});
    EXPECT_EQ(commands.Forgets, 0);
    input->MouseDown(TMouseButton::Right, 256, 1); // outside the page
    EXPECT_EQ(commands.Calls.size(), 1u);
    input->MouseDown(TMouseButton::Left, 3, 1);
    input->MouseDown(TMouseButton::Middle, 3, 1);
    EXPECT_EQ(commands.Forgets, 2);
    input->GridKeyUp();
    EXPECT_EQ(commands.Forgets, 3);
}

TEST_F(InputTest, EditsRecordUndoStepsAndMovesDoNot) {
    struct Case {
        const char* Keys;
        int Steps;
    } cases[] = {
        {"ab", 2},    {"{Left}{Right}{Home}{End}", 0},
        {"{C-1}", 1}, {"{C-2}", 1},
        {"{C-9}", 1}, {"{Back}", 1},
        {"{F2}", 1},  {"{Ins}", 1},
        {"{Del}", 1}, {"{S-Enter}", 0},
        {"{C-a}", 1}, {"{Enter}", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Keys);
        Fresh();
        Load("\nxyz\n");
        At(2, 1);
        Keys(c.Keys);
        EXPECT_EQ(undo.Steps, c.Steps);
    }
}

TEST_F(InputTest, SelectingOverARadicandAndClickingTheSignMakesTheRoot) {
    Load("\n√x+1\n");
    // A click on the sign alone selects no area: no root, no beep, no undo step.
    input->SelectCell(0, 1, {0, 1, 0, 1});
    EXPECT_EQ(Page(), "\n√x+1\n");
    EXPECT_EQ(feedback.Beeps, 0);
    EXPECT_EQ(undo.Steps, 0);

    // The block dragged from the sign over the radicand, then the click on the sign.
    input->SelectionChanged({3, 1, 0, 1});
    input->SelectCell(0, 1, input->Selection);
    EXPECT_EQ(Page(), "\n√x+1\n@@ roots\n0,1 level=1 rows=1-1 right=3\n");
    EXPECT_EQ(undo.Steps, 1);
    EXPECT_EQ(page->CursorCol, 0);
    EXPECT_FALSE(input->BlockSelected());

    // Selecting other cells is no change of the page.
    input->SelectionChanged({1, 1, 3, 1});
    input->SelectCell(2, 1, input->Selection);
    EXPECT_EQ(undo.Steps, 1);

    input->DoubleClick(2, 1); // no sign there
    EXPECT_EQ(undo.Steps, 1);
    input->DoubleClick(0, 1);
    EXPECT_EQ(Page(), "\n√x+1\n");
    EXPECT_EQ(undo.Steps, 2);
    EXPECT_EQ(feedback.Beeps, 0);
}

// What was selected before the click on the sign is its area only when it stands beside the
// sign in the sign's row: the bare cursor after the radicand, a block on another row or one
// left of the sign make no root.
TEST_F(InputTest, OnlyABlockBesideTheSignIsARootArea) {
    struct Case {
        const char* Name;
        TRect Selection;
        const char* Page;
    } const cases[] = {
        {"the cursor after the radicand", {4, 1, 4, 1}, "\n√x+1\nabcdef\n"},
        {"a block on the row below", {1, 2, 3, 2}, "\n√x+1\nabcdef\n"},
        {"the sign's column alone", {0, 0, 0, 1}, "\n√x+1\nabcdef\n"},
        {"the radicand alone",
         {1, 1, 3, 1},
         "\n√x+1\nabcdef\n@@ roots\n0,1 level=1 rows=1-1 right=3\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        Fresh();
        Load("\n√x+1\nabcdef\n");
        input->SelectionChanged(c.Selection);
        input->SelectCell(0, 1, input->Selection);
        EXPECT_EQ(Page(), c.Page);
    }
}

TEST_F(InputTest, SelectingABlockEndsTheScriptMode) {
    Load("abc\n");
    page->ScriptMode = 2;
    input->SelectCell(1, 0, {1, 0, 1, 0});
    EXPECT_EQ(page->ScriptMode, 2);
    input->SelectCell(1, 0, {0, 0, 2, 0});
    EXPECT_EQ(page->ScriptMode, 0);

    page->ScriptMode = 1;
    input->SelectionChanged({0, 0, 2, 0});
    input->MouseUp();
    EXPECT_EQ(page->ScriptMode, 0);
}

TEST_F(InputTest, ScriptPanelOnASelectionTogglesItsCells) {
    Load("x12\n");
    input->SelectionChanged({1, 0, 2, 0});
    Keys("{F3}");
    EXPECT_EQ(Page(), "x¹²\n");
    EXPECT_EQ(page->ScriptMode, 0);
    EXPECT_EQ(undo.Steps, 1);

    // While the page is locked the panel only beeps.
    page->PageLocked = true;
    Keys("{F4}");
    EXPECT_EQ(feedback.Beeps, 1);
    EXPECT_EQ(page->ScriptMode, 0);
    EXPECT_EQ(undo.Steps, 1);
}

TEST_F(InputTest, ClipboardKeysNeedASelectionAndPasteNeedsACopy) {
    Load("abc\n");
    At(0, 1);
    Keys("{C-v}");
    EXPECT_EQ(Page(), "abc\n");
    EXPECT_TRUE(commands.Calls.empty());

    // Without a selection Ctrl+C is a letter.
    Keys("{C-c}");
    EXPECT_EQ(Page(), "abc\nc\n");

    input->SelectionChanged({0, 0, 2, 0});
    Keys("{C-c}{C-v}{C-x}{C-Del}");
    EXPECT_EQ(commands.Calls, (Calls{"CopyCells(0,0..2,0)", "PasteCells", "CutCells(0,0..2,0)",
                                     "DeleteCells(0,0..2,0)"}));
    EXPECT_TRUE(input->CopyDone);
    EXPECT_EQ(Page(), "abc\nc\n");
}

TEST_F(InputTest, SymbolFontTypesGreekLettersOnly) {
    At(0, 0);
    Keys("{C-.}pi1+( {C-.}p");
    EXPECT_EQ(Page(), "πι( p\n");
    EXPECT_FALSE(state.State().SymbolFontActive.load());
    EXPECT_EQ(commands.ModeChanges, 2);
}

TEST_F(InputTest, TypingInTheLastColumnBeepsAndStays) {
    At(255, 3);
    Keys("ab");
    EXPECT_EQ(page->Cell(255, 3).Ch, 'b');
    EXPECT_EQ(page->CursorCol, 255);
    EXPECT_EQ(feedback.Beeps, 2);

    // While results are written the cursor wraps to the next row instead.
    state.State().State = psWritingResults;
    feedback = {};
    Keys("c");
    EXPECT_EQ(page->Cell(255, 3).Ch, 'c');
    EXPECT_EQ(page->CursorCol, 0);
    EXPECT_EQ(page->CursorRow, 4);
    EXPECT_EQ(feedback.Beeps, 0);
}

TEST_F(InputTest, ColonStartsABlock) {
    At(4, 0);
    Keys(":");
    EXPECT_TRUE(page->Cell(4, 0).Has(XF::BlockStart));
}

TEST_F(InputTest, FractionJumpsBeepAtThePageEdges) {
    struct Case {
        int Col, Row;
        void (TPageInput::*Jump)();
        int AfterCol, AfterRow;
    } cases[] = {
        {5, 0, &TPageInput::JumpUp, 5, 0},
        {5, 254, &TPageInput::JumpDown, 5, 254},
        {255, 9, &TPageInput::JumpBack, 255, 9},
    };
    for (const Case& c : cases) {
        Fresh();
        // A bar under the whole of row 8, to run the walk into the last column.
        for (int col = 0; col <= 255; ++col)
            page->Cell(col, 8).Set(XF::FractionBar);
        At(c.Col, c.Row);
        ((*input).*c.Jump)();
        EXPECT_EQ(page->CursorCol, c.AfterCol);
        EXPECT_EQ(page->CursorRow, c.AfterRow);
        EXPECT_EQ(feedback.Beeps, 1);
    }
}

TEST_F(InputTest, KeysFromOtherControlsFocusTheGridAndDoNotJump) {
    At(1, 1);
    Keys("{C-/}");
    ASSERT_EQ(page->CursorCol, 3);
    input->GridKeyDown(VK::Return, 0, false);
    EXPECT_EQ(commands.Calls, Calls{"FocusGrid"});
    EXPECT_EQ(page->CursorCol, 3);
    EXPECT_EQ(page->CursorRow, 1);
}

TEST_F(InputTest, KeyboardInputClearsThePendingErrorUnlessACalculationRuns) {
    SetError(110, 1, 1);
    state.State().Busy = true;
    Keys("a");
    EXPECT_TRUE(ErrorPending());
    state.State().Busy = false;
    Keys("b");
    EXPECT_FALSE(ErrorPending());
    EXPECT_EQ(commands.StatusResets, 2);
}

TEST_F(InputTest, CtrlF9ShowsTheReadingPathOrTheRoutingError) {
    Keys("{C-F9}");
    EXPECT_EQ(commands.Calls, (Calls{"RouteAll", "DrawReadingPath"}));
    EXPECT_EQ(feedback.Beeps, 0);

    commands.Calls.clear();
    commands.RouteSucceeds = false;
    Keys("{C-F9}");
    EXPECT_EQ(commands.Calls, Calls{"RouteAll"});
    EXPECT_EQ(feedback.Statuses, Calls{"  ERROR : Error : Syntax error\r"});
    EXPECT_EQ(feedback.Beeps, 1);
}

TEST_F(InputTest, DiagnosticModeKeysAndClicks) {
    Load("x\n");
    At(0, 1);
    Keys("{C-S-F12}12345");
    EXPECT_EQ(feedback.Statuses, Calls{"SYSTEM TEST ON"});
    EXPECT_EQ(commands.Calls, (Calls{"ShowDiagnostics(roots,-)", "ShowDiagnostics(roots,bars)",
                                     "CascadeBoxes", "RestoreBoxes"}));
    EXPECT_EQ(Page(), "x\n"); // the digits were commands, not text
    input->Click(0, 0);
    EXPECT_EQ(feedback.Statuses.back(), "low: 120  high: 0  root: 0");

    // Any other key ends the mode and is typed as usual.
    Keys("y");
    EXPECT_EQ(commands.Calls.back(), "ShowDiagnostics(-,-)");
    EXPECT_FALSE(input->TestMode);
    EXPECT_EQ(Page(), "x\ny\n");
    const size_t shown = feedback.Statuses.size();
    input->Click(0, 0);
    EXPECT_EQ(feedback.Statuses.size(), shown);
}

TEST_F(InputTest, RawCellTextShowsBothHalvesAndTheOverlay) {
    Load("\n√x\n@@ roots\n0,1 level=1 rows=1-1 right=1\n");
    // 0xD6 with SymbolFont; overlay: level 1, rows 1-1, anchor row 1, root-sign bit.
    EXPECT_EQ(RawCellText(*page, 0, 1),
              "low: 470  high: 0  root: " + std::to_string(0x0000010001010101ull));
}

TEST_F(InputTest, StatusTextsOfTheKeyDown) {
    input->KeyCodeDisplay = true;
    input->PendingStatus = "left for you";
    Keys("{F2}");
    EXPECT_EQ(feedback.Statuses, (Calls{"keycode = 113", "left for you"}));
    EXPECT_TRUE(input->PendingStatus.empty());
}

TEST(CascadePositionsTest, StepsRightAndDownAndStartsAgainAtTheTop) {
    EXPECT_EQ(CascadePositions(5), (std::vector<std::pair<int, int>>{
                                       {10, 10}, {90, 210}, {170, 410}, {250, 610}, {330, 10}}));
}

} // namespace
} // namespace quorbel::test
