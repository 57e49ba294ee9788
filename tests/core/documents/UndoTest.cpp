#include "documents/Undo.h"

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "calc/Errors.h"
#include "documents/WorksheetFile.h"
#include "worksheet/PageText.h"
#include "worksheet/State.h"

namespace quorbel {
namespace {

class TBeeps final : public IFeedback {
public:
    void Beep() override { ++Count; }
    void Message(const std::string&) override {}
    void CellsChanged(int, int, int, int) override {}
    int Count = 0;
};

// The window's side of a snapshot: one display setting, the boxes and a program page.
class TFakeWindow final : public IUndoClient {
public:
    void FillSnapshot(TWorksheetModel& model) override {
        model.Settings.Radians = Radians;
        model.Boxes = Boxes;
        model.Pages = {{TPageKind::Program, "Main", "x:=1\r\n"}};
    }
    void SnapshotRestored(const TWorksheetModel& model) override {
        Radians = model.Settings.Radians;
        Boxes = model.Boxes;
        PagesSeen = model.Pages.size();
        ++Restores;
        // Putting boxes back may report edits of its own; they are no steps.
        RestoringSeen = Ring->Restoring();
        Ring->RecordUndoStep();
    }

    TUndoRing* Ring = nullptr;
    bool Radians = false;
    std::vector<TBoxRecord> Boxes;
    size_t PagesSeen = 0;
    int Restores = 0;
    bool RestoringSeen = false;
};

TBoxRecord TextBox(int left) {
    TBoxRecord b;
    b.Kind = TBoxKind::TextBox;
    b.Left = left;
    b.Width = 40;
    b.Height = 20;
    b.Rtf = "{\\rtf1 note}";
    return b;
}

class UndoTest : public ::testing::Test {
protected:
    TErrorsScope errors;
    TProgramStateScope state;
    TBeeps beeps;
    std::unique_ptr<TEditText> page = std::make_unique<TEditText>(beeps);
    TFakeWindow window;
    TUndoRing ring{*page, &window};

    void SetUp() override {
        page->Reset();
        window.Ring = &ring;
        page->EditObserver = &ring;
    }

    void Write(const std::string& text, int col, int row) {
        for (size_t i = 0; i < text.size(); ++i)
            page->WriteChar(uint8_t(text[i]), col + int(i), row);
    }
    // One edit as the window makes it: change, then record the step.
    void Edit(const std::string& text, int col, int row) {
        Write(text, col, row);
        page->CursorCol = col + int(text.size());
        page->CursorRow = row;
        ring.RecordUndoStep();
    }
    std::string Page() const { return WritePageText(*page); }
};

TEST_F(UndoTest, UndoAndRedoWalkThroughTheSteps) {
    Edit("a=1", 0, 0);
    window.Radians = true;
    window.Boxes = {TextBox(7)};
    Edit("b=2", 0, 1);
    window.Boxes.push_back(TextBox(9));
    Edit("c=3", 0, 2);
    page->CursorCol = 5;

    struct Step {
        bool redo;
        bool ok;
        const char* page;
        size_t boxes;
        bool radians;
        bool undoEmpty, redoEmpty;
    } steps[] = {
        {false, true, "a=1\nb=2\n", 1, true, false, false},
        {false, true, "a=1\n", 0, false, false, false},
        // Before the first step lies the empty page of the new worksheet.
        {false, true, "", 0, false, true, false},
        {false, false, "", 0, false, true, false},
        {true, true, "a=1\n", 0, false, false, false},
        {true, true, "a=1\nb=2\n", 1, true, false, false},
        {true, true, "a=1\nb=2\nc=3\n", 2, true, false, true},
        {true, false, "a=1\nb=2\nc=3\n", 2, true, false, true},
    };
    for (size_t i = 0; i < std::size(steps); ++i) {
        const Step& s = steps[i];
        SCOPED_TRACE(i);
        beeps.Count = 0;
        page->Modified = false;
        EXPECT_EQ(s.redo ? ring.Redo() : ring.Undo(), s.ok);
        EXPECT_EQ(Page(), s.page);
        EXPECT_EQ(window.Boxes.size(), s.boxes);
        EXPECT_EQ(window.Radians, s.radians);
        EXPECT_EQ(ring.UndoEmpty(), s.undoEmpty);
        EXPECT_EQ(ring.RedoEmpty(), s.redoEmpty);
        EXPECT_EQ(beeps.Count, s.ok ? 0 : 1);
        EXPECT_EQ(page->Modified, s.ok);
    }
    // The cursor comes back with the snapshot; program pages are no part of one.
    EXPECT_EQ(page->CursorCol, 3);
    EXPECT_EQ(page->CursorRow, 2);
    EXPECT_EQ(window.PagesSeen, 0u);
    EXPECT_TRUE(window.RestoringSeen);
    EXPECT_FALSE(ring.Restoring());
    EXPECT_EQ(ring.Top(), ring.Size());
}

TEST_F(UndoTest, AStepAfterUndoEndsRedo) {
    Edit("a", 0, 0);
    Edit("b", 1, 0);
    Edit("c", 2, 0);
    ASSERT_TRUE(ring.Undo());
    ASSERT_TRUE(ring.Undo());
    Edit("x", 0, 1);
    EXPECT_TRUE(ring.RedoEmpty());
    EXPECT_FALSE(ring.Redo());
    EXPECT_EQ(beeps.Count, 1);
    EXPECT_TRUE(ring.Undo());
    EXPECT_EQ(Page(), "a\n");
    EXPECT_TRUE(ring.Redo());
    EXPECT_EQ(Page(), "a\nx\n");
}

TEST_F(UndoTest, NewPageHasNothingToUndo) {
    Edit("a", 0, 0);
    ring.ResetUndo();
    EXPECT_FALSE(ring.Undo());
    EXPECT_FALSE(ring.Redo());
    EXPECT_EQ(beeps.Count, 2);
    EXPECT_EQ(Page(), "a\n");
    EXPECT_EQ(ring.Top(), 1);
    EXPECT_EQ(ring.Size(), 0);
    EXPECT_EQ(ring.Oldest(), 0);
}

// Step n writes the n-th letter of a cycle into column n % 26, row n / 26.
std::string StepCell(int n) {
    return std::string(1, char('a' + n % 26));
}

TEST_F(UndoTest, TheRingKeepsTwoHundredStates) {
    // Before the 200th step the ring holds the empty page and 199 steps; the 200th step takes
    // the place of the empty page, the 201st that of the first step.
    struct Case {
        int steps;
        int oldestVisible; // the last step the oldest state holds
        bool redoAll;
    } cases[] = {
        {200, 1, false},
        {201, 2, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.steps);
        page->Reset();
        ring.ResetUndo();
        // Something in the far corner ends the extents scan of every step at once; the test
        // is about the ring, not about the scan.
        page->Cell(255, 255).Ch = '.';
        for (int n = 1; n <= c.steps; ++n)
            Edit(StepCell(n), n % 26, n / 26);
        int undos = 0;
        beeps.Count = 0;
        while (ring.Undo())
            ++undos;
        EXPECT_EQ(undos, TUndoRing::Slots - 1);
        EXPECT_EQ(beeps.Count, 1);
        EXPECT_TRUE(ring.UndoEmpty());
        auto expected = std::make_unique<TEditText>(beeps);
        expected->Reset();
        expected->Cell(255, 255).Ch = '.';
        for (int n = 1; n <= c.oldestVisible; ++n)
            expected->WriteChar(uint8_t(StepCell(n)[0]), n % 26, n / 26);
        EXPECT_EQ(Page(), WritePageText(*expected));
        if (!c.redoAll) continue;
        // Redo comes all the way back, across the end of the slots.
        int redos = 0;
        while (ring.Redo())
            ++redos;
        EXPECT_EQ(redos, TUndoRing::Slots - 1);
        EXPECT_EQ(page->Cell(c.steps % 26, c.steps / 26).Ch, uint8_t(StepCell(c.steps)[0]));
    }
}

TEST_F(UndoTest, AStreamThatCannotBeReadEndsTheRingThere) {
    struct Case {
        const char* name;
        int undosFirst;  // before the damage
        int damagedStep; // the step whose stream is damaged
        bool redo;       // the direction that runs into it
        const char* pageAfter;
    } cases[] = {
        {"undo", 0, 1, false, "a\nb\n"},
        {"redo", 2, 3, true, "a\nb\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        page->Reset();
        ring.ResetUndo();
        Errors().ClearErrorAll();
        const int first = ring.Top();
        Edit("a", 0, 0);
        Edit("b", 0, 1);
        Edit("c", 0, 2);
        for (int i = 0; i < c.undosFirst; ++i)
            ASSERT_TRUE(ring.Undo());
        TBytes* stream = ring.Stream(first + c.damagedStep - 1);
        ASSERT_NE(stream, nullptr);
        (*stream)[1] ^= 0xFF; // the first tag no longer reads "VERSION"

        auto step = [&] { return c.redo ? ring.Redo() : ring.Undo(); };
        beeps.Count = 0;
        EXPECT_TRUE(step());
        EXPECT_EQ(Page(), c.pageAfter);
        const int top = ring.Top();
        // The damaged step is not read: the page stays, and that direction has come to its end.
        EXPECT_FALSE(step());
        EXPECT_EQ(Page(), c.pageAfter);
        EXPECT_EQ(ring.Top(), top);
        EXPECT_EQ(c.redo ? ring.RedoEmpty() : ring.UndoEmpty(), true);
        EXPECT_TRUE(Errors().ErrorPending());
        EXPECT_FALSE(step());
        EXPECT_EQ(beeps.Count, 2);
        // The other direction still works.
        EXPECT_TRUE(c.redo ? ring.Undo() : ring.Redo());
        EXPECT_EQ(Page(), c.redo ? "a\n" : "a\nb\nc\n");
    }
}

TEST_F(UndoTest, StepsAreKeptOutWhileSuppressed) {
    {
        const TUndoSuppression calculating(&ring);
        Edit("x=1", 0, 0);
        {
            const TUndoSuppression pasting(&ring);
            Edit("y=2", 0, 1);
        }
        EXPECT_TRUE(ring.Suppressed());
        Edit("z=3", 0, 2);
    }
    EXPECT_FALSE(ring.Suppressed());
    EXPECT_TRUE(ring.UndoEmpty());
    EXPECT_EQ(ring.Top(), 1);
}

TEST_F(UndoTest, EditsThatReportAStepAreRecorded) {
    Write("a", 0, 0);
    page->Modified = false;
    page->ToggleUnlocked({0, 0, 0, 0}); // reports an undo step
    EXPECT_FALSE(ring.UndoEmpty());
    EXPECT_EQ(ring.Top(), 2);
    EXPECT_TRUE(page->Modified);
    // A locked page does not count as modified by its steps.
    page->Modified = false;
    page->SetPageLock(true);
    EXPECT_EQ(ring.Top(), 3);
    EXPECT_FALSE(page->Modified);
    ASSERT_TRUE(ring.Undo());
    EXPECT_FALSE(page->PageLocked);
    EXPECT_EQ(page->Over(0, 0).LockFlags, LockUnlocked);
}

TEST_F(UndoTest, SnapshotsLeaveOutProgramPages) {
    window.Boxes = {TextBox(3)};
    Edit("q", 4, 4);
    TWorksheetModel model;
    ASSERT_TRUE(ring.ReadSnapshot(ring.Top() - 1, model));
    EXPECT_TRUE(model.Pages.empty());
    ASSERT_EQ(model.Boxes.size(), 1u);
    EXPECT_EQ(model.Boxes[0].Rtf, "{\\rtf1 note}");
    EXPECT_EQ(model.CellAt(4, 4).Ch, 'q');
    EXPECT_EQ(model.UsedCol, 4);
}

// A keystroke on a page with a large picture neither copies nor compresses the picture again:
// the snapshots share its bytes, and each step still gives back the picture it had.
TEST_F(UndoTest, SnapshotsShareThePicturesTheyHaveInCommon) {
    TBoxRecord picture;
    picture.Kind = TBoxKind::Picture;
    picture.Width = picture.Height = 10;
    picture.Picture.Bytes.resize(1 << 20);
    for (size_t i = 0; i < picture.Picture.Bytes.size(); ++i)
        picture.Picture.Bytes[i] = uint8_t(i * 2654435761u >> 13);
    window.Boxes = {picture, TextBox(5)};
    Edit("a", 0, 0);
    Edit("b", 1, 0);
    const int first = ring.Top() - 2, second = ring.Top() - 1;
    ASSERT_NE(ring.SharedPicture(second, 0), nullptr);
    EXPECT_EQ(ring.SharedPicture(first, 0), ring.SharedPicture(second, 0));
    // ... and with the box itself: a step copies no picture bytes.
    EXPECT_EQ(ring.SharedPicture(second, 0), window.Boxes[0].Picture.Bytes.Buffer().get());
    // The stream itself holds no picture bytes.
    EXPECT_LT(ring.Stream(second)->size(), size_t(4096));

    TBoxRecord other = picture;
    other.Picture.Bytes[7] ^= 1;
    ASSERT_NE(other.Picture.Bytes, picture.Picture.Bytes) << "a change leaves the other holders";
    window.Boxes = {other, TextBox(5)};
    Edit("c", 2, 0);
    EXPECT_NE(ring.SharedPicture(ring.Top() - 1, 0), ring.SharedPicture(second, 0));

    ASSERT_TRUE(ring.Undo());
    ASSERT_EQ(window.Boxes.size(), 2u);
    EXPECT_EQ(window.Boxes[0].Picture.Bytes, picture.Picture.Bytes);
    EXPECT_EQ(window.Boxes[1].Rtf, "{\\rtf1 note}");
    ASSERT_TRUE(ring.Redo());
    EXPECT_EQ(window.Boxes[0].Picture.Bytes, other.Picture.Bytes);
}

} // namespace
} // namespace quorbel
