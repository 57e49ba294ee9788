// The worksheet clipboard on pages written in the page text form. A fixture in
// tests/data/worksheet/clipboard holds the page before and, after a line "%% after", the page
// the operation must leave.

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <sstream>

#include "TestFeedback.h"
#include "calc/Errors.h"
#include "recognition/Router.h"
#include "worksheet/Clipboard.h"
#include "worksheet/Edit.h"
#include "worksheet/PageText.h"
#include "worksheet/State.h"

namespace quorbel {
namespace {

using test::Snapshot;

constexpr const char* PageLockedText = "Page locked ! Remove Page Lock, then repeat";

// The system clipboard of a window: the bytes put on it come back as Unicode text, unless
// another program has put text of its own there since.
class TFakeClipboard final : public IClipboard {
public:
    void SetText(const std::string& bytes) override {
        Bytes = bytes;
        Text = ClipboardTextToUtf8(bytes);
    }
    std::string GetText() override { return Text; }

    std::string Bytes;
    std::string Text;
};

// Counts the steps that reach the list, and those a suppressed stretch kept out.
class TStepCounter final : public IUndoRecorder, public IEditObserver {
public:
    void RecordUndoStep() override { ++(suppressed_ ? Kept : Steps); }
    bool Suppressed() const override { return suppressed_; }
    void SetSuppressed(bool on) override { suppressed_ = on; }
    void PageEdited(TEditEvent event) override {
        if (event == TEditEvent::UndoStep) RecordUndoStep();
    }
    int Steps = 0;
    int Kept = 0;

private:
    bool suppressed_ = false;
};

struct TFixture {
    std::string Before;
    std::string After;
};

TFixture LoadFixture(const std::string& name) {
    std::ifstream in(std::string(QUORBEL_TEST_DATA) + "/worksheet/clipboard/" + name + ".txt",
                     std::ios::binary);
    EXPECT_TRUE(in) << name;
    std::stringstream text;
    text << in.rdbuf();
    const std::string all = text.str();
    const std::string mark = "%% after\n";
    const size_t at = all.find(mark);
    if (at == std::string::npos) return {all, all};
    return {all.substr(0, at), all.substr(at + mark.size())};
}

class ClipboardTest : public ::testing::Test {
protected:
    TErrorsScope errors;
    TProgramStateScope state;
    test::TCountingFeedback feedback;
    std::unique_ptr<TEditText> page = test::NewPage(feedback);
    TFakeClipboard system;
    TStepCounter steps;
    TQuorbClipBoard clip;
    // As in the program: edits that keep a fraction together move formulas the router finds.
    TRouter router{*page};

    void SetUp() override {
        state.State().ColumnSpace = 2;
        page->Blocks = &router;
        clip.System = &system;
        clip.Undo = &steps;
        page->EditObserver = &steps;
    }

    void Load(const std::string& text) {
        TPageTextError error;
        ASSERT_TRUE(ReadPageText(text, *page, nullptr, &error))
            << error.Line << ":" << error.Column << " " << error.Message;
    }

    void At(int col, int row) {
        page->CursorCol = col;
        page->CursorRow = row;
    }

    void CopyThenPaste(const TRect& rect, int col, int row) {
        clip.CopyCells(*page, rect);
        At(col, row);
        EXPECT_TRUE(clip.PasteCells(*page));
    }
};

using TClipOp = std::function<void(TEditText&, TQuorbClipBoard&)>;

TClipOp CopyPaste(TRect rect, int col, int row) {
    return [=](TEditText& page, TQuorbClipBoard& clip) {
        clip.CopyCells(page, rect);
        page.CursorCol = col;
        page.CursorRow = row;
        EXPECT_TRUE(clip.PasteCells(page));
    };
}

TClipOp CutPaste(TRect rect, int col, int row) {
    return [=](TEditText& page, TQuorbClipBoard& clip) {
        EXPECT_TRUE(clip.CutCells(page, rect));
        page.CursorCol = col;
        page.CursorRow = row;
        EXPECT_TRUE(clip.PasteCells(page));
    };
}

TClipOp Delete(TRect rect) {
    return
        [=](TEditText& page, TQuorbClipBoard& clip) { EXPECT_TRUE(clip.DeleteCells(page, rect)); };
}

struct TClipCase {
    const char* Fixture;
    TClipOp Op;
    int Steps = 1; // undo steps recorded
    int Beeps = 0;
};

const TClipCase ClipCases[] = {
    // Bars come back as bars with their neighbour marks.
    {"fraction", CopyPaste({2, 0, 4, 2}, 10, 0)},
    // The root sign comes back without its area: the overlay is not copied.
    {"root", CopyPaste({2, 0, 5, 2}, 10, 0)},
    // A result is pasted as ordinary text.
    {"result", CopyPaste({0, 0, 6, 0}, 0, 2)},
    // Raised and lowered cells, Symbol-font letters and words typed in ESC mode.
    {"script", CopyPaste({0, 0, 26, 0}, 0, 1)},
    {"integral", CopyPaste({2, 0, 9, 2}, 13, 0)},
    {"matrix", CopyPaste({2, 0, 6, 2}, 10, 0)},
    // The bracket in the way goes whole; none of its pieces blocks a pasted cell.
    {"over-tall-sign", CopyPaste({2, 0, 4, 2}, 7, 0)},
    {"cut-fraction", CutPaste({2, 0, 4, 2}, 10, 0), 2},
    // Erasing a bar clears the marks of the cells above and below it.
    {"delete-fraction", Delete({2, 0, 3, 2})},
    {"delete-tall-inside", Delete({4, 2, 2, 0})}, // corners in any order
    // The bottom pieces belong to signs whose middles stay: they stay too, with a beep each.
    {"delete-tall-outside", Delete({0, 2, 6, 2}), 1, 2},
};

TEST_F(ClipboardTest, OperationsLeaveThePageAsTheFixtureSays) {
    for (const TClipCase& c : ClipCases) {
        SCOPED_TRACE(c.Fixture);
        const TFixture fixture = LoadFixture(c.Fixture);
        Load(fixture.Before);
        feedback = {};
        steps = {};
        state.State().SymbolFontActive = true;
        page->ScriptMode = 2;

        c.Op(*page, clip);

        EXPECT_EQ(WritePageText(*page), fixture.After);
        EXPECT_EQ(feedback.Beeps, c.Beeps);
        EXPECT_TRUE(feedback.Messages.empty());
        // One step for the operation, none for the single writes of a paste.
        EXPECT_EQ(steps.Steps, c.Steps);
    }
}

TEST_F(ClipboardTest, OwnPasteResetsTypingModesAndKeepsTheCursor) {
    Load(LoadFixture("fraction").Before);
    state.State().SymbolFontActive = true;
    page->ScriptMode = 1;
    CopyThenPaste({2, 0, 4, 2}, 10, 0);
    EXPECT_FALSE(state.State().SymbolFontActive.load());
    EXPECT_EQ(page->ScriptMode, 0);
    EXPECT_EQ(page->CursorCol, 10);
    EXPECT_EQ(page->CursorRow, 0);
    EXPECT_EQ(page->UsedCol, 12);
    EXPECT_EQ(page->UsedRow, 2);
}

TEST_F(ClipboardTest, CopyPutsPlainTextOnTheSystemClipboard) {
    Load("y=x²+2π ∞€é\n  ───\n");
    const std::string text = clip.CopyCells(*page, {0, 0, 10, 1});
    // A raised digit is the digit, a Greek letter its Symbol-font letter; bars, infinity and
    // everything above 128 are blanks, the euro sign at 128 stays. No line break after the
    // last row.
    EXPECT_EQ(text, "y=x2+2p  \x80 \r\n           ");
    EXPECT_EQ(system.Bytes, text);
    EXPECT_EQ(system.Text, "y=x2+2p  € \r\n           ");
    EXPECT_EQ(clip.LastText, text);
    EXPECT_EQ(clip.Width, 11);
    EXPECT_EQ(clip.Height, 2);
    EXPECT_TRUE(clip.HasContent);
    EXPECT_EQ(clip.Cell(6, 0).Ch, 'p');
    EXPECT_EQ(clip.Cell(6, 0).Flags(), XF::SymbolFont);
    EXPECT_EQ(clip.Cell(3, 0).Flags(), XF::Superscript | XF::BarBelow);
    EXPECT_EQ(clip.Cell(2, 1).Flags(), XF::SymbolFont | XF::FractionBar);
}

struct TTypedCase {
    const char* Name;
    const char* Before;
    const char* Text; // UTF-8, as another program put it on the clipboard
    int Col, Row;
    std::string After;
    int EndCol, EndRow; // the cursor afterwards
};

const TTypedCase TypedCases[] = {
    // Every line starts under the first column of the paste; carriage returns are skipped.
    {"lines", "", "ab\r\ncd\n\nef", 3, 2, "\n\n   ab\n   cd\n\n   ef\n", 5, 5},
    {"carriage return alone", "", "a\rb", 0, 0, "ab\n", 2, 0},
    // A blank, and a tab, erase the cell under it.
    {"blanks erase", "xxxxxx\n", "a b\tc", 0, 0, "a b cx\n", 5, 0},
    // Characters without a Windows-1252 form: Symbol-font look-alikes, raised forms, and a
    // question mark for what no cell can show, so the rest of the line keeps its place.
    {"beyond Windows-1252", "", "π√x⁴中é=", 0, 0, "π√x⁴?é=\n", 7, 0},
    {"malformed UTF-8", "", "a\xC3(b\xF0\x9F", 0, 0, "a?(b?\n", 5, 0},
    // The last column can be filled.
    {"to the edge", "", "xyz", 253, 0, std::string(253, ' ') + "xyz\n", 255, 0},
};

TEST_F(ClipboardTest, TextFromOtherProgramsIsTypedIn) {
    for (const TTypedCase& c : TypedCases) {
        SCOPED_TRACE(c.Name);
        page->Reset();
        Load(c.Before);
        feedback = {};
        steps = {};
        system.Text = c.Text;
        At(c.Col, c.Row);
        EXPECT_TRUE(clip.PasteCells(*page));
        EXPECT_EQ(WritePageText(*page), c.After);
        EXPECT_EQ(page->CursorCol, c.EndCol);
        EXPECT_EQ(page->CursorRow, c.EndRow);
        EXPECT_EQ(feedback.Beeps, 0);
        EXPECT_EQ(steps.Steps, 1);
    }
}

TEST_F(ClipboardTest, TypedTextFollowsTheTypingFont) {
    state.State().SymbolFontActive = true;
    system.Text = "ab";
    At(0, 0);
    EXPECT_TRUE(clip.PasteCells(*page));
    EXPECT_EQ(WritePageText(*page), "αβ\n");
}

TEST_F(ClipboardTest, OwnTextWithoutCarriageReturnsIsStillTheOwnCopy) {
    Load(LoadFixture("fraction").Before);
    clip.CopyCells(*page, {2, 0, 4, 2});
    system.Text = "a+1\n   \n b "; // the blanks of bar cells and empty cells
    At(10, 0);
    EXPECT_TRUE(clip.PasteCells(*page));
    EXPECT_EQ(WritePageText(*page), LoadFixture("fraction").After);
}

struct TRefusedCase {
    const char* Name;
    const char* Page;
    TRect Copy; // copied first; an empty rectangle means text from another program
    const char* Text;
    int Col, Row;
};

const TRefusedCase RefusedCases[] = {
    {"own copy past the last column", "  a+1\ny=───+2\n   b\n", {2, 0, 4, 2}, "", 254, 0},
    {"own copy past the last row", "  a+1\ny=───+2\n   b\n", {2, 0, 4, 2}, "", 0, 254},
    // The cursor has to pass a bar cell, so a bar cannot be pasted into the last column.
    {"bar into the last column", "  a+1\ny=───+2\n   b\n", {4, 0, 4, 2}, "", 255, 0},
    // The integral sign's ends would lie off the page.
    {"integral on the first row", "  ⌠b\nI=⎮ ƒ(x)dx\n  ⌡a\n", {2, 1, 8, 1}, "", 0, 0},
    {"typed past the last column", "", {-1, -1, -1, -1}, "abcd", 253, 0},
    {"typed past the last row", "", {-1, -1, -1, -1}, "a\nb\r\nc", 0, 254},
    {"nothing on the clipboard", "", {-1, -1, -1, -1}, "", 0, 0},
};

TEST_F(ClipboardTest, PasteThatDoesNotFitChangesNothing) {
    for (const TRefusedCase& c : RefusedCases) {
        SCOPED_TRACE(c.Name);
        page->Reset();
        Load(c.Page);
        clip = TQuorbClipBoard();
        clip.System = &system;
        clip.Undo = &steps;
        system.Text = c.Text;
        if (c.Copy.Left >= 0) clip.CopyCells(*page, c.Copy);
        // Something beyond the paste that a partial paste would overwrite.
        page->Cell(255, 255).Ch = 'z';
        page->Cell(255, 0).Ch = 'z';
        state.State().SymbolFontActive = true;
        page->ScriptMode = 2;
        At(c.Col, c.Row);
        const auto before = Snapshot(*page);
        feedback = {};
        steps = {};

        EXPECT_FALSE(clip.PasteCells(*page));

        EXPECT_TRUE(Snapshot(*page) == before) << WritePageText(*page);
        EXPECT_EQ(feedback.Beeps, 1);
        EXPECT_EQ(steps.Steps + steps.Kept, 0);
        EXPECT_EQ(page->CursorCol, c.Col);
        EXPECT_EQ(page->CursorRow, c.Row);
        EXPECT_TRUE(state.State().SymbolFontActive.load());
        EXPECT_EQ(page->ScriptMode, 2);
    }
}

TEST_F(ClipboardTest, PageLockRefusesPasteDeleteAndCut) {
    const TFixture fixture = LoadFixture("fraction");
    Load(fixture.Before);
    clip.CopyCells(*page, {2, 0, 4, 2});
    system.Text = "elsewhere";
    page->PageLocked = true;
    At(10, 0);
    const auto before = Snapshot(*page);

    EXPECT_FALSE(clip.PasteCells(*page));
    EXPECT_FALSE(clip.DeleteCells(*page, {2, 0, 4, 2}));
    // Cutting still copies; only the delete is refused.
    EXPECT_FALSE(clip.CutCells(*page, {0, 1, 1, 1}));

    EXPECT_TRUE(Snapshot(*page) == before);
    EXPECT_EQ(feedback.Messages, std::vector<std::string>(3, PageLockedText));
    EXPECT_EQ(clip.LastText, "y=");
    EXPECT_EQ(system.Bytes, "y=");
    EXPECT_EQ(steps.Steps, 0);
}

TEST_F(ClipboardTest, ContentOutlivesTheCopiedPage) {
    Load(LoadFixture("fraction").Before);
    clip.CopyCells(*page, {2, 0, 4, 2});
    page->Reset();
    At(0, 0);
    EXPECT_TRUE(clip.PasteCells(*page));
    EXPECT_EQ(WritePageText(*page), "a+1\n───\n b\n");
}

} // namespace
} // namespace quorbel
