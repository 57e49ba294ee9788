/*
 * Checks TEditText, a 256 by 256 page of cells. Each cell holds a character, flag bits and a route
 * byte, and a separate overlay per cell holds root-sign, cover, overline and lock data. The tests
 * build pages directly with PutCell, PutOverlay and Over. They then drive the write and erase
 * paths and the recompute passes that derive bar-neighbour flags and root cover masks from the
 * signs. They also cover the page lock, used-extent tracking and cursor moves. Each EditTest gets
 * a fresh program state and a page whose beeps and messages TCountingFeedback counts. Snapshot
 * captures the whole page so that a refused operation can be shown to change nothing.
 */
#include <gtest/gtest.h>

#include "TestFeedback.h"
#include "worksheet/Edit.h"
#include "worksheet/State.h"

namespace quorbel {
namespace {

using test::NewPage;
using test::Snapshot;
using test::TCountingFeedback;

class EditTest : public ::testing::Test {
protected:
    TProgramStateScope state;
    TCountingFeedback feedback;
    std::unique_ptr<TEditText> page = NewPage(feedback);

    // Builds a cell value from a character and a flag set, for placing cells with PutCell during
    // set-up.
    TXChar Char(uint8_t ch, uint32_t flags = 0) {
        TXChar c;
        c.Ch = ch;
        c.SetFlags(flags);
        return c;
    }

    // A three-row sign in column col around row: ( pieces as WriteTallSign leaves them.
    void PutTallBracket(int col, int row) {
        page->PutCell(col, row - 1, Char(0xE6, XF::SymbolFont | XF::TallEnd));
        page->PutCell(col, row, Char(0xE7, XF::SymbolFont | XF::TallMiddle));
        page->PutCell(col, row + 1, Char(0xE8, XF::SymbolFont | XF::TallEnd));
    }

    // A root sign at (col, row) of the given level over columns col+1..right, rows top..bottom.
    void PutRoot(int col, int row, int level, int top, int bottom, int right) {
        page->PutCell(col, row, Char(RootChar, XF::SymbolFont));
        TXOverlay& sign = page->Over(col, row);
        sign.RootLevel = uint8_t(level);
        sign.RootTop = uint8_t(top);
        sign.RootBottom = uint8_t(bottom);
        // The sign cell sets bit 0 of its own OverlineMask. Each covered column on the top row
        // gets bit 1 << level, which is 0x02 for level 1 and 0x04 for level 2.
        sign.OverlineMask |= 1;
        // Both ends of the area point back to the sign's row through RootAnchorRow.
        page->Over(col, top).RootAnchorRow = uint8_t(row);
        page->Over(col, bottom).RootAnchorRow = uint8_t(row);
        for (int c = col + 1; c <= right; ++c)
            page->Over(c, top).OverlineMask |= uint8_t(1u << level);
    }
};

TEST_F(EditTest, ResetEmptiesThePageAndPlacesTheCursor) {
    page->PutCell(7, 9, Char('x'));
    page->Over(3, 3).CoverMask = 2;
    page->CursorCol = 40;
    page->MaxCol = 10;
    page->Reset();
    // Reset restores the full 255 extents, puts the cursor at 1,1 rather than 0,0, and zeroes the
    // used extents, cells and overlays.
    EXPECT_EQ(page->MaxCol, 255);
    EXPECT_EQ(page->MaxRow, 255);
    EXPECT_EQ(page->CursorCol, 1);
    EXPECT_EQ(page->CursorRow, 1);
    EXPECT_EQ(page->UsedCol, 0);
    EXPECT_EQ(page->UsedRow, 0);
    EXPECT_TRUE(page->Cell(7, 9).IsZero());
    EXPECT_TRUE(page->Over(3, 3).IsZero());
}

TEST_F(EditTest, ReadCellHidesResultsAndRemarks) {
    struct Case {
        uint32_t flags;
        bool hidden;
    } cases[] = {
        {0, false},         {XF::Superscript, false},          {XF::Result, true},
        {XF::Remark, true}, {XF::Result | XF::EscShown, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.flags);
        page->PutCell(4, 5, Char('7', c.flags));
        // ReadCell and IsEmpty treat result and remark cells as empty; plain and superscript cells
        // read normally.
        EXPECT_EQ(page->ReadCell(4, 5).IsZero(), c.hidden);
        EXPECT_EQ(page->IsEmpty(4, 5), c.hidden);
        // The cell itself still holds its character: the window keeps showing it.
        EXPECT_EQ(page->Cell(4, 5).Ch, '7');
        // TestFlag reads through the same hiding, so even the Result bit of a result cell reads
        // false.
        EXPECT_EQ(page->TestFlag(4, 5, XB::Result), false);
    }
}

TEST_F(EditTest, OverlayOnlyCellIsUsedAndNotEmpty) {
    // An overlay alone counts: IsEmpty is false although ReadCell shows no character, and the
    // compute passes find the cell.
    page->PutOverlay(10, 20, TXOverlay{.OverlineMask = 0x02});
    page->UsedCol = page->UsedRow = 0;
    EXPECT_FALSE(page->IsEmpty(10, 20));
    EXPECT_TRUE(page->ReadCell(10, 20).IsZero());
    page->ComputeUsedCol();
    page->ComputeUsedRow();
    EXPECT_EQ(page->UsedCol, 10);
    EXPECT_EQ(page->UsedRow, 20);
}

TEST_F(EditTest, TestFlagAnswersFalseOutsideThePage) {
    // All 24 flag bits are set, Remark included, so this cell reads as empty despite its route
    // byte of 0xFF.
    page->PutCell(0, 0, Char('x', 0xFFFFFF));
    page->Cell(0, 0).RouteFlags = 0xFF;
    // Every flag except Remark and Result is set, so this corner cell is readable and flag bits 0
    // to 23 test true.
    page->PutCell(255, 255, Char('x', 0xFFFFFF & ~(XF::Remark | XF::Result)));
    // Coordinates off the page and bits outside 0 to 31 give false instead of reading outside the
    // page.
    struct Case {
        int col, row, bit;
        bool expected;
    } cases[] = {
        {-1, 0, 0, false},
        {0, -1, 0, false},
        {256, 0, 0, false},
        {0, 256, 0, false},
        {255, 256, 0, false},
        {255, 255, 32, false},
        {255, 255, -1, false},
        {255, 255, 0, true},
        {255, 255, 8, true},
        {255, 255, 23, true},
        {255, 255, 24, false},
        // A remark cell reads as empty, router byte included.
        {0, 0, 0, false},
        {0, 0, 24, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.col << "," << c.row << " bit " << c.bit);
        EXPECT_EQ(page->TestFlag(c.col, c.row, c.bit), c.expected);
    }
    // Bits 24-31 are the route byte that follows the flags in the cell.
    page->PutCell(3, 3, Char('y'));
    // Only bit 24 then reads true, so RouteRegistered sets the lowest bit of the route byte.
    page->Cell(3, 3).RouteFlags = RouteRegistered;
    EXPECT_TRUE(page->TestFlag(3, 3, 24));
    EXPECT_FALSE(page->TestFlag(3, 3, 25));
}

// Only digits, A to Z, a to z and the point have a class. The ASCII neighbours of those ranges,
// other punctuation, zero and bytes above 127 are all class 0.
TEST_F(EditTest, CharacterClasses) {
    struct Case {
        uint8_t ch, cls;
    } cases[] = {
        {'0', ccDigit}, {'9', ccDigit}, {'A', ccCapital}, {'Z', ccCapital}, {'a', ccSmall},
        {'z', ccSmall}, {'.', ccPoint}, {'@', 0},         {'`', 0},         {'[', 0},
        {'{', 0},       {'/', 0},       {':', 0},         {',', 0},         {0xC4, 0},
        {0xE4, 0},      {0, 0},         {0xFF, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.ch));
        EXPECT_EQ(CharClass(c.ch), c.cls);
    }
}

// A bar gives BarBelow to the cell above it and BarAbove to the cell below it, but only where that
// cell is on the page. Bars in row 0 and row 255 therefore mark only one side.
TEST_F(EditTest, BarFlagsOnlyForBarsInsideTheFirstAndLastRow) {
    const uint32_t bar = XF::SymbolFont | XF::FractionBar;
    page->PutCell(3, 0, Char(BarChar, bar));
    page->PutCell(3, 255, Char(BarChar, bar));
    page->PutCell(5, 1, Char(BarChar, bar));
    page->PutCell(5, 254, Char(BarChar, bar));
    page->PutCell(8, 8, Char('n', XF::BarBelow)); // stale: no bar below it
    page->RecomputeAll();

    EXPECT_FALSE(page->Cell(3, 1).Has(XF::BarAbove));
    EXPECT_FALSE(page->Cell(3, 254).Has(XF::BarBelow));
    EXPECT_TRUE(page->Cell(5, 0).Has(XF::BarBelow));
    EXPECT_TRUE(page->Cell(5, 2).Has(XF::BarAbove));
    EXPECT_TRUE(page->Cell(5, 253).Has(XF::BarBelow));
    EXPECT_TRUE(page->Cell(5, 255).Has(XF::BarAbove));
    // RecomputeAll also clears a BarBelow that has no bar beneath it.
    EXPECT_FALSE(page->Cell(8, 8).Has(XF::BarBelow));

    // A rectangle touches only its own cells.
    page->Cell(8, 8).Set(XF::BarBelow);
    // Columns 0 to 6 hold the bars but not column 8, so the stale flag there survives this
    // narrower pass.
    page->RecomputeBarFlags({0, 0, 6, 255});
    EXPECT_TRUE(page->Cell(8, 8).Has(XF::BarBelow));
    EXPECT_TRUE(page->Cell(5, 2).Has(XF::BarAbove));
}

TEST_F(EditTest, RootCoverFollowsNestedOverlines) {
    // Outer root of level 2 at (2,3) over columns 3-8, rows 1-4; inner root of level 1 at (4,3)
    // over columns 5-6, rows 2-3.
    PutRoot(2, 3, 2, 1, 4, 8);
    PutRoot(4, 3, 1, 2, 3, 6);
    page->Over(12, 3).CoverMask = 0x06; // stale
    page->RecomputeRootCover({0, 0, 255, 255});

    for (int col = 0; col <= 12; ++col) {
        for (int row = 0; row <= 6; ++row) {
            SCOPED_TRACE(::testing::Message() << col << "," << row);
            uint8_t expected = 0;
            // Each cell of a root's area gets 1 << level in its CoverMask. The area runs from the
            // column after the sign to right, and from top to bottom. The sign's own column gets
            // nothing.
            if (col >= 3 && col <= 8 && row >= 1 && row <= 4) expected |= 1 << 2;
            if (col >= 5 && col <= 6 && row >= 2 && row <= 3) expected |= 1 << 1;
            EXPECT_EQ(page->Over(col, row).CoverMask, expected);
        }
    }
}

// The new flags are the typing font, the script mode (2 gives Superscript, 1 gives Subscript) and
// the old cell's bar-neighbour flags. EscShown, Result and Remark are dropped, and SourceCol and
// RouteFlags are zeroed.
TEST_F(EditTest, WriteCharTakesFontScriptAndKeepsBarNeighbourFlags) {
    struct Case {
        bool symbol;
        uint8_t script;
        uint32_t oldFlags;
        uint32_t expected;
    } cases[] = {
        {false, 0, 0, 0},
        {true, 0, 0, XF::SymbolFont},
        {false, 2, 0, XF::Superscript},
        {false, 1, 0, XF::Subscript},
        {true, 2, XF::BarBelow | XF::EscShown | XF::Result,
         XF::SymbolFont | XF::Superscript | XF::BarBelow},
        {false, 0, XF::BarAbove | XF::Remark, XF::BarAbove},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.symbol << " " << int(c.script) << " " << c.oldFlags);
        state.State().SymbolFontActive = c.symbol;
        page->ScriptMode = c.script;
        TXChar old = Char('q', c.oldFlags);
        old.SourceCol = 9;
        old.RouteFlags = 1;
        page->PutCell(6, 6, old);
        // written receives the column actually written, which a fraction keeper can move away from
        // the requested one.
        int written = -1;
        ASSERT_TRUE(page->WriteChar('p', 6, 6, &written));
        EXPECT_EQ(written, 6);
        EXPECT_EQ(page->Cell(6, 6).Ch, 'p');
        EXPECT_EQ(page->Cell(6, 6).Flags(), c.expected);
        EXPECT_EQ(page->Cell(6, 6).SourceCol, 0);
        EXPECT_EQ(page->Cell(6, 6).RouteFlags, 0);
    }
    EXPECT_TRUE(page->Modified);
    EXPECT_EQ(feedback.Beeps, 0);
}

// Writing and erasing are both tried against a locked page and against each end piece of a
// three-cell tall sign. Each is refused with exactly one beep, no message and no change to the
// page.
TEST_F(EditTest, RefusedWritesBeepOnceAndLeaveThePageAlone) {
    enum Setup { LockedPage, TallTop, TallBottom };
    for (Setup setup : {LockedPage, TallTop, TallBottom}) {
        for (bool erase : {false, true}) {
            SCOPED_TRACE(::testing::Message() << "setup " << setup << " erase " << erase);
            TCountingFeedback fb;
            auto p = NewPage(fb);
            p->PutCell(4, 4, Char('a', XF::Superscript | XF::SymbolFont));
            p->PutCell(5, 4, Char('b'));
            p->Over(5, 4).CoverMask = 2;
            int col = 4, row = 4;
            if (setup == LockedPage) {
                p->PageLocked = true;
                // The unlocked cell is the neighbour at 5,4, not the target at 4,4, so the lock
                // still refuses.
                p->Over(5, 4).LockFlags = LockUnlocked;
            } else {
                // Only the end pieces are tried here; writing on the middle piece is allowed and
                // takes the whole sign with it.
                p->PutCell(9, 10, Char(0xF3, XF::SymbolFont | XF::TallEnd));
                p->PutCell(9, 11, Char(0xF4, XF::SymbolFont | XF::TallMiddle));
                p->PutCell(9, 12, Char(0xF5, XF::SymbolFont | XF::TallEnd));
                col = 9;
                row = setup == TallTop ? 10 : 12;
            }
            const auto before = Snapshot(*p);
            const bool ok = erase ? p->EraseCell(col, row) : p->WriteChar('z', col, row);
            EXPECT_FALSE(ok);
            EXPECT_EQ(fb.Beeps, 1);
            EXPECT_TRUE(Snapshot(*p) == before);
            EXPECT_TRUE(fb.Messages.empty());
        }
    }
}

// LockUnlocked in a cell's overlay exempts that cell from the page lock. While the program state
// is psWritingResults, no cell counts as locked.
TEST_F(EditTest, PageLockSparesUnlockedCellsAndResultWriting) {
    page->PageLocked = true;
    page->Over(2, 2).LockFlags = LockUnlocked;
    EXPECT_TRUE(page->IsCellLocked(1, 2));
    EXPECT_FALSE(page->IsCellLocked(2, 2));
    EXPECT_TRUE(page->WriteChar('1', 2, 2));
    EXPECT_FALSE(page->WriteChar('1', 1, 2));

    state.State().State = psWritingResults;
    EXPECT_FALSE(page->IsCellLocked(1, 2));
    EXPECT_TRUE(page->WriteChar('5', 1, 2));
    EXPECT_EQ(page->Cell(1, 2).Ch, '5');

    page->PageLocked = false;
    state.State().State = psIdle;
    EXPECT_FALSE(page->IsCellLocked(1, 2));
}

TEST_F(EditTest, CheckPageLockTellsTheUser) {
    // CheckPageLock returns true when the page is locked, and only then beeps and shows the
    // message, once each.
    EXPECT_FALSE(page->CheckPageLock());
    EXPECT_EQ(feedback.Beeps, 0);
    page->PageLocked = true;
    EXPECT_TRUE(page->CheckPageLock());
    EXPECT_EQ(feedback.Beeps, 1);
    ASSERT_EQ(feedback.Messages.size(), 1u);
    EXPECT_EQ(feedback.Messages[0], "Page locked ! Remove Page Lock, then repeat");
}

TEST_F(EditTest, EraseCellClearsCharacterAndFirstFlagByte) {
    page->PutCell(3, 3, Char('x', XF::SymbolFont | XF::FractionBar | XF::EscShown));
    ASSERT_TRUE(page->EraseCell(3, 3));
    // SymbolFont, FractionBar and EscShown all sit in the first flag byte, so erasing leaves
    // nothing of the cell.
    EXPECT_TRUE(page->Cell(3, 3).IsZero());

    // Typing modes still mark the erased cell; only the character and byte 1 go.
    state.State().SymbolFontActive = true;
    page->ScriptMode = 2;
    page->PutCell(3, 3, Char('x', XF::BarBelow));
    ASSERT_TRUE(page->EraseCell(3, 3));
    EXPECT_EQ(page->Cell(3, 3).Ch, 0);
    // SymbolFont is in byte 1 and goes, while Superscript from ScriptMode 2 is added and the old
    // BarBelow stays.
    EXPECT_EQ(page->Cell(3, 3).Flags(), XF::Superscript | XF::BarBelow);
    EXPECT_EQ(feedback.Beeps, 0);
}

// Three bars across columns 2 to 4 on row 5, with a cell above and below each.
TEST_F(EditTest, OverwritingABarCellReleasesItsNeighbours) {
    const uint32_t bar = XF::SymbolFont | XF::FractionBar;
    for (int col = 2; col <= 4; ++col) {
        page->PutCell(col, 5, Char(BarChar, bar));
        page->PutCell(col, 4, Char('n'));
        page->PutCell(col, 6, Char('d'));
    }
    page->RecomputeAll();
    ASSERT_TRUE(page->WriteChar(BarChar, 3, 5)); // the bar key writes the bar character again
    // Writing the bar again keeps the neighbours' marks.
    EXPECT_TRUE(page->Cell(3, 4).Has(XF::BarBelow));
    EXPECT_TRUE(page->Cell(3, 6).Has(XF::BarAbove));

    // Writing a non-bar clears BarBelow above it and BarAbove below it in that column only. Column
    // 2 keeps its marks, and the written cell gets no flags.
    ASSERT_TRUE(page->WriteChar('x', 4, 5));
    EXPECT_FALSE(page->Cell(4, 4).Has(XF::BarBelow));
    EXPECT_FALSE(page->Cell(4, 6).Has(XF::BarAbove));
    EXPECT_TRUE(page->Cell(2, 4).Has(XF::BarBelow));
    EXPECT_EQ(page->Cell(4, 5).Flags(), 0u);
}

// The middle piece at row 1 becomes x, and both ends at rows 0 and 2 are cleared, without a beep.
TEST_F(EditTest, OverwritingATallMiddleErasesTheWholeSign) {
    PutTallBracket(7, 1);
    ASSERT_TRUE(page->WriteChar('x', 7, 1));
    EXPECT_EQ(page->Cell(7, 1).Ch, 'x');
    EXPECT_EQ(page->Cell(7, 1).Flags(), 0u);
    EXPECT_TRUE(page->Cell(7, 0).IsZero());
    EXPECT_TRUE(page->Cell(7, 2).IsZero());
    EXPECT_EQ(feedback.Beeps, 0);
}

// This root covers columns 2 to 4 and rows 1 to 3. Overwriting its sign clears every overlay it
// set, anchors, overlines and cover alike, across the checked block.
TEST_F(EditTest, OverwritingARootSignRemovesItsArea) {
    PutRoot(1, 2, 1, 1, 3, 4);
    page->RecomputeAll();
    ASSERT_TRUE(page->WriteChar('y', 1, 2));
    for (int col = 0; col <= 6; ++col)
        for (int row = 0; row <= 4; ++row)
            EXPECT_TRUE(page->Over(col, row).IsZero()) << col << "," << row;
}

TEST_F(EditTest, RemoveRootMovesTheEnclosingRootDown) {
    // Outer root of level 2 around an inner root of level 1.
    PutRoot(0, 2, 2, 0, 3, 6);
    PutRoot(2, 2, 1, 1, 2, 4);
    page->RecomputeAll();
    // The outer root drops from level 2 to level 1, so its overline and cover bits move from 0x04
    // to 0x02 over columns 1 to 6.
    page->RemoveRoot(1, 2, 2);

    const TXOverlay& outer = page->Over(0, 2);
    EXPECT_EQ(outer.RootLevel, 1);
    for (int col = 1; col <= 6; ++col) {
        EXPECT_EQ(page->Over(col, 0).OverlineMask, 0x02) << col;
        for (int row = 0; row <= 3; ++row)
            EXPECT_EQ(page->Over(col, row).CoverMask, 0x02) << col << "," << row;
    }
    const TXOverlay& inner = page->Over(2, 2);
    EXPECT_EQ(inner.RootLevel, 0);
    EXPECT_EQ(inner.OverlineMask, 0);
    EXPECT_EQ(inner.RootTop, 0);
    EXPECT_EQ(inner.RootBottom, 0);
    // The removed root's end anchors are cleared along with its sign data.
    EXPECT_EQ(page->Over(2, 1).RootAnchorRow, 0);
    // What is left is what the cover pass would build from the signs.
    const auto before = Snapshot(*page);
    page->RecomputeAll();
    EXPECT_TRUE(Snapshot(*page) == before);
}

// Two level-1 roots sit inside a level-2 root; removing one leaves the other, so the outer root
// keeps level 2.
TEST_F(EditTest, RemoveRootKeepsTheEnclosingLevelWhileASiblingNeedsIt) {
    PutRoot(0, 1, 2, 0, 1, 8);
    PutRoot(1, 1, 1, 1, 1, 3);
    PutRoot(5, 1, 1, 1, 1, 7);
    page->RecomputeAll();
    page->RemoveRoot(1, 1, 1);
    EXPECT_EQ(page->Over(0, 1).RootLevel, 2);
    EXPECT_EQ(page->Over(5, 1).RootLevel, 1);
    // Column 6 is under both the outer root (0x04) and the remaining inner root (0x02), giving
    // 0x06. Column 2 was under the removed root and keeps only 0x04.
    EXPECT_EQ(page->Over(6, 1).CoverMask, 0x06);
    EXPECT_EQ(page->Over(2, 1).CoverMask, 0x04);
}

// Writes and overlays raise UsedCol and UsedRow to the highest position touched and never lower
// them; 255 is reachable on both axes.
TEST_F(EditTest, WritesRaiseTheExtents) {
    EXPECT_TRUE(page->WriteChar('x', 40, 30));
    EXPECT_EQ(page->UsedCol, 40);
    EXPECT_EQ(page->UsedRow, 30);
    page->PutOverlay(50, 3, TXOverlay{.LockFlags = LockUnlocked});
    EXPECT_EQ(page->UsedCol, 50);
    // The overlay is on row 3, below the current 30, so only the column rises.
    EXPECT_EQ(page->UsedRow, 30);
    page->PutCell(2, 255, Char('z'));
    EXPECT_EQ(page->UsedRow, 255);
    EXPECT_TRUE(page->WriteChar('x', 255, 0));
    EXPECT_EQ(page->UsedCol, 255);
}

// Starting from stale extents of 200, the compute passes find the last column and row with any
// non-zero cell or overlay byte. They give 0 on an empty page.
TEST_F(EditTest, ComputeUsedFindsTheLastNonEmptyColumnAndRow) {
    struct Case {
        int col, row;
        bool overlay;
    } cases[] = {{0, 0, false}, {17, 3, false}, {3, 17, true}, {255, 255, false}, {255, 0, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.col << "," << c.row);
        page->Reset();
        page->UsedCol = page->UsedRow = 200;
        if (c.overlay)
            page->Over(c.col, c.row).Spare = 1;
        else
            page->Cell(c.col, c.row).Spare = 1; // any of the 16 bytes counts
        page->ComputeUsedCol();
        page->ComputeUsedRow();
        EXPECT_EQ(page->UsedCol, c.col);
        EXPECT_EQ(page->UsedRow, c.row);
    }
    page->Reset();
    page->ComputeUsedCol();
    EXPECT_EQ(page->UsedCol, 0);
}

// A move past any edge leaves the cursor where it is and beeps, so the three attempts give three
// beeps.
TEST_F(EditTest, CursorBeepsAtThePageEdge) {
    page->CursorCol = 255;
    page->CursorRight();
    EXPECT_EQ(page->CursorCol, 255);
    page->CursorCol = 0;
    page->CursorLeft();
    EXPECT_EQ(page->CursorCol, 0);
    page->CursorRow = 255;
    page->CursorDown();
    EXPECT_EQ(page->CursorRow, 255);
    EXPECT_EQ(feedback.Beeps, 3);

    page->CursorCol = 5;
    page->CursorRow = 5;
    // RestoreCursor brings back the saved position, and moves inside the page add no beep.
    page->SaveCursor();
    page->CursorRight();
    page->CursorDown();
    page->RestoreCursor();
    EXPECT_EQ(page->CursorCol, 5);
    EXPECT_EQ(page->CursorRow, 5);
    EXPECT_EQ(feedback.Beeps, 3);
}

// FindFirstTextColumn looks only at rows up to the cursor row and skips colon cells. It moves the
// cursor and FoundCol to the column it finds.
TEST_F(EditTest, FindFirstTextColumnSkipsColonsAndRowsBelowTheCursor) {
    page->PutCell(1, 0, Char(':'));
    page->PutCell(2, 9, Char('x')); // below the cursor row
    page->PutCell(4, 2, Char('y'));
    page->CursorRow = 3;
    // Column 1 holds only a colon, and column 2's x is on row 9, below row 3, so column 4 is the
    // first.
    EXPECT_EQ(page->FindFirstTextColumn(), 4);
    EXPECT_EQ(page->CursorCol, 4);
    EXPECT_EQ(page->FoundCol, 4);

    page->Reset();
    page->CursorCol = 7;
    // On an empty page the answer is 0, whatever the cursor column was.
    EXPECT_EQ(page->FindFirstTextColumn(), 0);
}

// Stands in for the editing operations that open a gap in a numerator.
struct TShiftingKeeper final : IFractionKeeper {
    // Counts its calls and shifts every write it sees one column to the right.
    int Calls = 0;
    void KeepFractionAligned(TEditText&, int& col, int) override {
        ++Calls;
        ++col;
    }
};

TEST_F(EditTest, FractionKeeperMayMoveTheWrite) {
    TShiftingKeeper keeper;
    page->FractionKeeper = &keeper;
    int written = 0;
    // The keeper moves column 3 to 4 before the write, so written reports 4 and column 3 stays
    // empty.
    ASSERT_TRUE(page->WriteChar('x', 3, 3, &written));
    EXPECT_EQ(written, 4);
    EXPECT_EQ(page->Cell(4, 3).Ch, 'x');
    EXPECT_TRUE(page->Cell(3, 3).IsZero());
    // Erasing never opens a gap.
    ASSERT_TRUE(page->EraseCell(4, 3));
    // EraseCell does not call the keeper, so the count is still one.
    EXPECT_EQ(keeper.Calls, 1);
    // A keeper that pushes the write off the page makes it fail instead of writing out of range.
    EXPECT_FALSE(page->WriteChar('x', 255, 3));
    // This refused write gives the only beep of the test.
    EXPECT_EQ(feedback.Beeps, 1);
}

} // namespace
} // namespace quorbel
