/*
 * Checks the error store, which keeps the first error reported until it is cleared. Each test owns
 * its TErrors and program state through scopes. The store builds a report from the pending code,
 * that code's text from a table, an optional slider or source-editor name and a second code, and
 * moves the worksheet cursor or the editor caret to the error. FakeEditor records what the store
 * asks of an editor. Later tests cover saving and restoring an error for the Long Term retry, the
 * marker over the error's block and word, and errors set from another thread.
 */
#include "calc/Errors.h"

#include <fstream>
#include <memory>
#include <thread>

#include <gtest/gtest.h>

#include "worksheet/State.h"

namespace quorbel {
namespace {

class FakeEditor : public IErrorEditor {
public:
    int PlaceCaret(int charPos) override {
        caret = charPos;
        return charPos / 10 + 1; // ten characters a line
    }
    void SetErrorLine(int line) override { errorLine = line; }
    int ErrorLine() const override { return errorLine; }
    bool IsActivePage() const override { return active; }
    void BringToFront() override { broughtToFront = true; }
    void TakeFocus() override {}
    void Repaint() override { ++repaints; }
    int caret = -1, errorLine = 0, repaints = 0;
    bool active = false, broughtToFront = false;
};

class ErrorsTest : public ::testing::Test {
protected:
    TErrorsScope scope;
    TProgramStateScope state;
    TSilentFeedback feedback;
    std::unique_ptr<TEditText> page = std::make_unique<TEditText>(feedback);
    // Declared after scope, so it binds to the scope's store once that exists.
    TErrors& errors = scope.Get();
};

// Each fixture line reads "code<TAB>text|", and lines that are empty or start with '#' are
// skipped.
TEST_F(ErrorsTest, EveryCodeHasItsExactText) {
    std::ifstream in(QUORBEL_TEST_DATA "/calc/error-texts.txt");
    ASSERT_TRUE(in) << "fixture missing";
    std::string line;
    int listed = 0;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        auto tab = line.find('\t');
        ASSERT_NE(tab, std::string::npos);
        ASSERT_EQ(line.back(), '|');
        int code = std::stoi(line.substr(0, tab));
        // The length leaves out the tab and the bar: "110\tSyntax error|" has 17 characters with
        // the tab at 3, giving 12.
        std::string text = line.substr(tab + 1, line.size() - tab - 2);
        EXPECT_EQ(ErrorTableText(uint16_t(code)), text) << "code " << code;
        ++listed;
    }
    EXPECT_EQ(listed, 219);
    // Codes absent from the table, including 0 and 65535, have empty text.
    for (uint16_t code : {0, 99, 200, 210, 220, 399, 494, 498, 501, 900, 906, 65535})
        EXPECT_EQ(ErrorTableText(code), "") << "code " << code;
}

TEST_F(ErrorsTest, FirstErrorWinsAndClearStartsOver) {
    // Only the first error sticks. Later SetError, SetErrorCode and SetErrorKeepPosition calls
    // leave it alone, though the last still returns the code it was given.
    errors.SetError(110, 3, 4);
    errors.SetError(102, 7, 8);
    errors.SetErrorCode(118);
    EXPECT_EQ(errors.SetErrorKeepPosition(115), 115);
    TError e = errors.Pending();
    EXPECT_EQ(e.Code, 110);
    EXPECT_EQ(e.Col, 3);
    EXPECT_EQ(e.Row, 4);
    EXPECT_TRUE(errors.SetErrorPosition(9, 9)) << "answers pending without moving";
    EXPECT_EQ(errors.Pending().Col, 3);

    errors.ClearError();
    EXPECT_FALSE(errors.ErrorPending());
    EXPECT_EQ(errors.Pending().Col, -1);
    // With nothing pending, the position call answers false but keeps 5,6, which
    // SetErrorKeepPosition then uses.
    EXPECT_FALSE(errors.SetErrorPosition(5, 6));
    errors.SetErrorKeepPosition(113);
    e = errors.Pending();
    EXPECT_EQ(e.Code, 113);
    EXPECT_EQ(e.Col, 5);
    EXPECT_EQ(e.Row, 6);

    // ForceErrorCode replaces the code even while one is pending.
    errors.ForceErrorCode(500);
    EXPECT_EQ(errors.Pending().Code, 500);
}

TEST_F(ErrorsTest, FreeTextKeepsItsOwnTextWhenTheSlotIsOverwritten) {
    errors.SetErrorText("Runtime error < first >", 2, 2);
    errors.SetErrorText("Runtime error < second >", 4, 4);
    EXPECT_EQ(errors.Pending().Col, 2);
    // While the first error is pending, ErrorText gives its text. Once cleared, the slot shows the
    // second call's text.
    EXPECT_EQ(errors.ErrorText(ErrFreeText), "Runtime error < first >");
    errors.SetErrorGrid(page.get());
    EXPECT_EQ(errors.ErrorReport(), "Error : Runtime error < first >");

    errors.ClearError();
    EXPECT_EQ(errors.ErrorText(ErrFreeText), "Runtime error < second >") << "slot was replaced";
    errors.SetErrorTextCode("third");
    EXPECT_EQ(errors.ErrorReport(), "Error : third");
}

TEST_F(ErrorsTest, WorksheetReportPlacesTheCursor) {
    struct Case {
        int col, row, cursorCol, cursorRow;
        bool marker;
    } cases[] = {
        {5, 7, 5, 7, true},   {-1, -1, 0, 0, false}, {0, 0, 0, 0, false},
        {300, 2, 0, 2, true}, {0, 3, 0, 3, true},    {255, 255, 255, 255, true},
    };
    for (const Case& c : cases) {
        errors.ClearErrorAll();
        errors.SetErrorGrid(page.get());
        errors.SetError(110, c.col, c.row);
        EXPECT_EQ(errors.ErrorReport(), "Error : Syntax error");
        // Every report starts a marker countdown of 11.
        EXPECT_EQ(errors.MarkerCountdown, 11);
        EXPECT_EQ(page->CursorCol, c.cursorCol) << c.col << "," << c.row;
        EXPECT_EQ(page->CursorRow, c.cursorRow) << c.col << "," << c.row;
        EXPECT_EQ(errors.MarkError(nullptr).Visible, c.marker) << c.col << "," << c.row;
    }
}

TEST_F(ErrorsTest, ReportSuffixesAndSecondCode) {
    errors.SetErrorGrid(page.get());
    errors.SetErrorSlider("Speed");
    errors.SetError(113, 1, 1);
    // A slider name adds its suffix to the report.
    EXPECT_EQ(errors.ErrorReport(), "Error : Value out of range in slider: Speed");

    FakeEditor editor;
    errors.ClearErrorAll();
    errors.SetErrorSource(&editor, "Main");
    errors.SetError(434, 115, 0);
    EXPECT_EQ(errors.ErrorReport(), "Error in Main(12): Undeclared identifier");
    EXPECT_EQ(editor.caret, 115);
    EXPECT_EQ(errors.Pending().Row, 12);

    errors.SetSecondCode(902);
    // A second code's text follows after "; ".
    EXPECT_EQ(errors.ErrorReport(),
              "Error in Main(12): Undeclared identifier; Invalid character in number string");

    TErrorMarker m = errors.MarkError(nullptr);
    EXPECT_FALSE(m.Visible);
    EXPECT_TRUE(editor.broughtToFront);
    EXPECT_EQ(editor.errorLine, 12);

    errors.ClearErrorAll();
    EXPECT_EQ(editor.errorLine, 0) << "clearing the source clears the editor's mark";
    IErrorEditor* source = &editor;
    std::string name = "x";
    // After ClearErrorAll the source is gone: the editor pointer comes back null and the name
    // empty.
    errors.GetErrorSource(source, name);
    EXPECT_EQ(source, nullptr);
    EXPECT_EQ(name, "");
}

TEST_F(ErrorsTest, SaveAndRestoreForTheLongTermRetry) {
    errors.SetError(118, 4, 5);
    // Saving stashes the error and leaves none pending.
    errors.SaveError();
    EXPECT_FALSE(errors.ErrorPending());
    errors.SetError(102, 1, 1);
    // Restoring brings back 118 at 4,5 over the newer 102. ForceErrorCode then swaps the code for
    // ErrLongTerm, 500, keeping the position.
    errors.RestoreError();
    errors.ForceErrorCode(ErrLongTerm);
    TError e = errors.Pending();
    EXPECT_EQ(e.Code, 500);
    EXPECT_EQ(e.Col, 4);
    EXPECT_EQ(e.Row, 5);
    errors.SetErrorGrid(page.get());
    EXPECT_EQ(errors.ErrorReport(),
              "Error : Wrong 'Long Term' mode; Change the setting on menu Options->Long Term");
}

// Reports the same block for any cell.
class OneBlock : public IBlockLocator {
public:
    bool BlockRect(int, int, TRect& r) override {
        r = {2, 3, 9, 5};
        return true;
    }
};

TEST_F(ErrorsTest, MarkerSpansTheBlockAndTheWordAtTheError) {
    const char* row = "ab1cd";
    // The letters "ab1cd" fill columns 4 to 8 of row 4.
    for (int i = 0; row[i]; ++i)
        page->Cell(4 + i, 4).Ch = uint8_t(row[i]);
    errors.SetErrorGrid(page.get());
    errors.SetError(102, 4, 4);
    OneBlock locator;
    TErrorMarker m = errors.MarkError(&locator);
    EXPECT_TRUE(m.Visible);
    EXPECT_EQ(m.Block, (TRect{2, 3, 9, 5}));
    // From column 4 the word is "ab", two letters, ending at the digit.
    EXPECT_EQ(m.LetterCount, 2);

    errors.ClearError();
    errors.SetError(102, 6, 4); // on the digit: at least one cell
    EXPECT_EQ(errors.MarkError(nullptr).LetterCount, 1);
    // Without a locator the block is just the error cell.
    EXPECT_EQ(errors.MarkError(nullptr).Block, (TRect{6, 4, 6, 4}));
}

TEST_F(ErrorsTest, FirstErrorWinsAcrossThreads) {
    std::thread other([&] {
        for (int i = 0; i < 1000; ++i)
            errors.SetError(102, 1, 1);
    });
    // Whenever this thread sees an error pending, it must read all of it as set: code 102 at
    // column 1.
    for (int i = 0; i < 1000; ++i) {
        if (errors.ErrorPending()) {
            TError e = errors.Pending();
            EXPECT_EQ(e.Code, 102);
            EXPECT_EQ(e.Col, 1);
        }
    }
    other.join();
    EXPECT_EQ(errors.Pending().Code, 102);
}

} // namespace
} // namespace quorbel
