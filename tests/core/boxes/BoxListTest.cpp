/*
 * Tests the box list that places picture, result, chart, plot and slider boxes over a grid of
 * cells, using the list, page, observer and feedback set up in BoxTestSupport.h. Cell geometry
 * (CellRect, CellAt) is checked first because the later expectations derive from it: a box is
 * anchored to a cell plus an offset, and RepositionAll recomputes its pixel place from the view's
 * LeftCol and TopRow. Object sync links a follower to a parent through BeginObjectSync, a Drag of
 * the candidate and ConfirmObjectSync, in that order. Deleting, loading (NumberBoxes then
 * LinkParents), stacking and menus are then checked against those links. The observer's undo and
 * delete counters and the feedback messages show what each command records.
 */
#include <algorithm>
#include <vector>

#include "BoxTestSupport.h"

namespace quorbel {
namespace {

using test::BoxTest;

using BoxListTest = BoxTest;

TEST_F(BoxListTest, CellRectangleAndCellUnderAPoint) {
    // Cells of 20 x 16 pixels with one-pixel lines: a pitch of 21 x 17.
    EXPECT_EQ(list.CellRect(3, 2), (TPixelRect{63, 34, 83, 50}));
    // Negative indices are extrapolated: column -1 spans -21..-1, one pitch left of column 0.
    EXPECT_EQ(list.CellRect(-1, -1), (TPixelRect{-21, -17, -1, -1}));
    // 255 is the last cell: 255 * 21 = 5355 and 255 * 17 = 4335, and the right and bottom edges
    // add 20 and 16.
    EXPECT_EQ(list.CellRect(255, 255), (TPixelRect{5355, 4335, 5375, 4351}));

    // Each case gives the cell CellAt reports for a pixel. (84, 51) is 4 * 21 and 3 * 17, the
    // first pixel of cell (4, 3). 5376 = 256 * 21 lies past column 255, so CellAt gives -1, as it
    // does left of the page.
    struct Case {
        int X, Y, Col, Row;
    } cases[] = {
        {63, 34, 3, 2}, {83, 50, 3, 2}, // the line pixel belongs to the cell before it
        {84, 51, 4, 3}, {0, 0, 0, 0},   {-1, 5, -1, 0}, {5, -1, 0, -1}, {5376, 10, -1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.X << "," << c.Y);
        int col = 0, row = 0;
        list.CellAt(c.X, c.Y, col, row);
        EXPECT_EQ(col, c.Col);
        EXPECT_EQ(row, c.Row);
    }

    // Scrolled: the same cell lies further up and left, cells out of view still have a place.
    list.View.LeftCol = 2;
    list.View.TopRow = 1;
    // With LeftCol 2 and TopRow 1, cell (3, 2) is drawn where cell (1, 1) would be: left 1 * 21 =
    // 21, top 1 * 17 = 17.
    EXPECT_EQ(list.CellRect(3, 2), (TPixelRect{21, 17, 41, 33}));
    EXPECT_EQ(list.CellRect(0, 0), (TPixelRect{-42, -17, -22, -1}));
}

TEST_F(BoxListTest, AnchoredBoxesScrollWithTheirCell) {
    // 70 lies in column 3 (63..83) and 40 in row 2 (34..50). The offsets are cell edge minus box
    // edge: 63 - 70 = -7 and 34 - 40 = -6.
    TObjBox& picture = list.CreateAndAnchor(bkPicture, 70, 40, 30, 20);
    EXPECT_EQ(picture.AnchorCol, 3);
    EXPECT_EQ(picture.AnchorRow, 2);
    EXPECT_EQ(picture.AnchorDX, -7);
    EXPECT_EQ(picture.AnchorDY, -6);

    list.View.LeftCol = 1;
    list.View.TopRow = 1;
    list.RepositionAll(false);
    // Cell (3, 2) now starts at (42, 17), and the box sits at the cell edge minus the offset.
    EXPECT_EQ(picture.Left, 42 + 7);
    EXPECT_EQ(picture.Top, 17 + 6);
    // Far out of view it keeps its place on the page.
    list.View.LeftCol = 200;
    list.RepositionAll(false);
    // Column 3 is 197 columns left of the view, so the box lands far off the left edge but keeps
    // its offset.
    EXPECT_EQ(picture.Left, -197 * 21 + 7);
}

TEST_F(BoxListTest, DropKeepsTenPixelsOverThePage) {
    struct Case {
        int Left, Top;
        int ExpectLeft, ExpectTop, Col, Row;
    } cases[] = {
        {70, 40, 70, 40, 3, 2},
        // Beyond the last cell: the left (top) edge stops 10 pixels before its far edge.
        {100000, 100000, 5365, 4341, 255, 255},
        // Off the left or top: 10 pixels of the 30 x 20 picture stay over cell (0, 0).
        {-500, -500, -20, -10, -1, -1},
        {-500, 40, -20, 40, -1, 2},
    };
    // Drop re-anchors a moved box and clamps it so part of it stays over the page. The last cell
    // ends at (5375, 4351), giving 5375 - 10 = 5365 and 4351 - 10 = 4341. A 30-pixel-wide box at
    // Left -20 reaches x = 10.
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.Left << "," << c.Top);
        // A fresh box per case, so each drop starts from the same anchor.
        TObjBox& box = list.CreateAndAnchor(bkPicture, 70, 40, 30, 20);
        box.Left = c.Left;
        box.Top = c.Top;
        list.Drop(box);
        EXPECT_EQ(box.Left, c.ExpectLeft);
        EXPECT_EQ(box.Top, c.ExpectTop);
        EXPECT_EQ(box.AnchorCol, c.Col);
        EXPECT_EQ(box.AnchorRow, c.Row);
        // Drop keeps Bottom in step with the clamped Top.
        EXPECT_EQ(box.Bottom, box.Top + box.Height);
        // The anchor holds the box where it was dropped.
        list.Reposition(box);
        EXPECT_EQ(box.Left, c.ExpectLeft);
        EXPECT_EQ(box.Top, c.ExpectTop);
    }
    // Drop marks the page as modified.
    EXPECT_TRUE(page->Modified);
}

TEST_F(BoxListTest, GridSyncSnapsToTheCellAndNonSyncKeepsTheDropPlace) {
    // A new result box starts in Grid Sync at (50, 50).
    TObjBox& grid = list.CreateRenderedBox(TRenderedKind::Result);
    EXPECT_EQ(grid.SyncMode, smGridSync);
    EXPECT_EQ(grid.Left, 50);
    Drag(grid, 17, 9); // to (67, 59), inside cell (3, 3)
    EXPECT_EQ(grid.AnchorCol, 3);
    EXPECT_EQ(grid.AnchorRow, 3);
    // Grid Sync snaps the box to the top-left of the cell, 3 * 21 = 63 and 3 * 17 = 51, so both
    // offsets become 0.
    EXPECT_EQ(grid.Left, 63);
    EXPECT_EQ(grid.Top, 51);
    EXPECT_EQ(grid.AnchorDX, 0);
    EXPECT_EQ(grid.AnchorDY, 0);

    TObjBox& free = NonSyncBox(50, 50);
    Drag(free, 17, 9);
    // A Non Sync box keeps its pixel place and is anchored to the same cell, with offsets 63 - 67
    // = -4 and 51 - 59 = -8.
    EXPECT_EQ(free.Left, 67);
    EXPECT_EQ(free.Top, 59);
    EXPECT_EQ(free.AnchorCol, 3);
    EXPECT_EQ(free.AnchorRow, 3);

    list.View.TopRow = 1;
    list.RepositionAll(false);
    // Row 3 now starts at 2 * 17 = 34; the free box keeps its 8 pixels below that, at 42.
    EXPECT_EQ(grid.Top, 34);
    EXPECT_EQ(free.Top, 42);
    EXPECT_EQ(observer.UndoSteps, 2);
}

TEST_F(BoxListTest, BoxLeftOfThePageIsNotSnappedAndStillScrolls) {
    TObjBox& box = list.CreateRenderedBox(TRenderedKind::Result);
    // Column -1 spans -21..-1, so a left edge at -10 is anchored there without snapping; its
    // offset is -21 - (-10) = -11.
    Drag(box, -60, 0); // left edge at -10
    EXPECT_EQ(box.AnchorCol, -1);
    EXPECT_EQ(box.Left, -10);
    EXPECT_NE(box.AnchorDX, 0);
    list.View.LeftCol = 1;
    list.RepositionAll(false);
    // With LeftCol 1, column -1 starts at -42, and -42 + 11 = -31.
    EXPECT_EQ(box.Left, -31);
}

TEST_F(BoxListTest, AClickWithoutMovingKeepsTheAnchor) {
    // A box that stands higher than its anchor cell, as the automatic tables do.
    TObjBox& box = NonSyncBox(50, 50);
    // The top of cell (5, 5) is 5 * 17 = 85, and the offset of 2 puts the box top at 83, one row
    // above its anchor.
    box.AnchorCol = 5;
    box.AnchorRow = 5;
    box.AnchorDX = 0;
    box.AnchorDY = 2;
    list.Reposition(box);
    ASSERT_EQ(box.Top, 83); // inside row 4
    // A drag of zero pixels must not re-anchor the box to row 4, the row its top lies in.
    Drag(box, 0, 0);
    EXPECT_EQ(box.AnchorRow, 5);
    EXPECT_EQ(box.AnchorDY, 2);
    list.View.TopRow = 1;
    list.RepositionAll(false);
    // Row 5 now starts at 68, so Top is 68 - 2 = 66.
    EXPECT_EQ(box.Top, 66);
}

TEST_F(BoxListTest, ChildrenFollowTheirParent) {
    TObjBox& parent = NonSyncBox(100, 100);
    TObjBox& child = NonSyncBox(300, 200);
    // The follower opens the selection, the drag picks the candidate, and ConfirmObjectSync links
    // them and ends the selection.
    list.BeginObjectSync(child);
    Drag(parent, 0, 0);
    ASSERT_EQ(list.ObjectSyncCandidate(), &parent);
    ASSERT_TRUE(list.ConfirmObjectSync());
    EXPECT_FALSE(list.ObjectSyncActive());
    EXPECT_EQ(child.Parent, &parent);
    EXPECT_EQ(child.SyncMode, smObjectSync);
    EXPECT_TRUE(child.Menu[miObjectSync].Checked);
    EXPECT_FALSE(child.Menu[miNonSync].Checked);
    EXPECT_EQ(parent.ChildCount, 1);
    // ParentDX and ParentDY are the follower's place minus the parent's: 300 - 100 and 200 - 100.
    EXPECT_EQ(child.ParentDX, 200);
    EXPECT_EQ(child.ParentDY, 100);

    Drag(parent, 30, 20);
    // Moving the parent by (30, 20) moves the follower to (330, 220). The follower is re-anchored
    // to the cell holding that point: 330 / 21 = 15 and 220 / 17 = 12.
    EXPECT_EQ(child.Left, 330);
    EXPECT_EQ(child.Top, 220);
    EXPECT_EQ(child.AnchorCol, 15);
    EXPECT_EQ(child.AnchorRow, 12);

    // Dragging the child alone changes its distance to the parent.
    Drag(child, -10, 0);
    EXPECT_EQ(child.ParentDX, 190);

    list.View.LeftCol = 3;
    list.RepositionAll(false);
    // Scrolling repositions both boxes yet keeps the distance set by the last drag.
    EXPECT_EQ(child.Left - parent.Left, 190);
    EXPECT_EQ(child.Top - parent.Top, 100);
}

TEST_F(BoxListTest, ABoxNeverFollowsItselfOrItsFollowers) {
    TObjBox& a = NonSyncBox(100, 100);
    TObjBox& b = NonSyncBox(200, 100);
    TObjBox& c = NonSyncBox(300, 100);
    auto link = [&](TObjBox& box, TObjBox& parent) {
        list.BeginObjectSync(box);
        Drag(parent, 0, 0);
        return list.ConfirmObjectSync();
    };
    // Builds the chain in which b follows a and c follows b.
    ASSERT_TRUE(link(b, a));
    ASSERT_TRUE(link(c, b));

    // Refused cases: a box under itself, a box under its own follower or its follower's follower,
    // and a confirm with no candidate picked. Each refusal leaves the selection open with the same
    // message, so it is cancelled before the next case.
    const struct Case {
        TObjBox* Box;
        TObjBox* Candidate;
    } refused[] = {{&a, &a}, {&a, &b}, {&a, &c}, {&b, &c}, {&c, nullptr}};
    for (const Case& r : refused) {
        feedback.Messages.clear();
        list.BeginObjectSync(*r.Box);
        if (r.Candidate != nullptr) Drag(*r.Candidate, 0, 0);
        EXPECT_FALSE(list.ConfirmObjectSync());
        EXPECT_TRUE(list.ObjectSyncActive());
        EXPECT_EQ(feedback.Messages, std::vector<std::string>{"No object box selected"});
        list.CancelObjectSync();
    }
    EXPECT_EQ(a.Parent, nullptr);
    EXPECT_EQ(b.Parent, &a);

    // Changing parents moves the count from the old parent to the new one.
    ASSERT_TRUE(link(c, a));
    // c leaves b, so b's count drops to 0 and a now counts both b and c.
    EXPECT_EQ(a.ChildCount, 2);
    EXPECT_EQ(b.ChildCount, 0);
    Drag(a, 5, 5); // the chain ends: nothing loops
    EXPECT_EQ(c.Left, 305);
}

TEST_F(BoxListTest, DeletingAParentTurnsItsChildrenToNonSync) {
    TObjBox& parent = NonSyncBox(100, 100);
    TObjBox& left = NonSyncBox(50, 200);
    TObjBox& right = NonSyncBox(300, 200);
    for (TObjBox* child : {&left, &right}) {
        list.BeginObjectSync(*child);
        Drag(parent, 0, 0);
        ASSERT_TRUE(list.ConfirmObjectSync());
    }
    // Taken before deleting, so only what DeleteBox records is compared.
    const int steps = observer.UndoSteps;
    list.DeleteBox(parent);
    EXPECT_EQ(list.Count(), 2);
    EXPECT_EQ(observer.Deleted, 1);
    // Deleting a parent with two followers adds one undo step, not one per follower.
    EXPECT_EQ(observer.UndoSteps, steps + 1);
    for (TObjBox* child : {&left, &right}) {
        EXPECT_EQ(child->Parent, nullptr);
        EXPECT_EQ(child->SyncMode, smNonSync);
        EXPECT_TRUE(child->Menu[miNonSync].Checked);
        EXPECT_FALSE(child->Menu[miObjectSync].Checked);
        EXPECT_TRUE(child->Menu[miVertical].Enabled);
    }
    // The followers keep their pixel places when they turn to Non Sync.
    EXPECT_EQ(left.Left, 50);
    EXPECT_EQ(right.Top, 200);
    // The deleted box leaves the stacking order as well as the list.
    EXPECT_EQ(list.StackOrder().size(), 2u);
}

// Boxes deleted together (a calculation's tables, all boxes of a page) go as DeleteBox would
// take them one by one: a follower that stays turns to Non Sync, the rest of the list keeps
// its order.
TEST_F(BoxListTest, BoxesDeletedTogetherLeaveTheirFollowersNonSync) {
    TObjBox& keep = NonSyncBox(10, 10);
    TObjBox& tableA = NonSyncBox(100, 100);
    TObjBox& follower = NonSyncBox(300, 200);
    TObjBox& tableB = NonSyncBox(400, 100);
    TObjBox& last = NonSyncBox(20, 20);
    // DeleteAutomaticBoxes picks boxes by the Automatic option, so tableA and tableB go and
    // tableA's follower stays.
    tableA.Options |= BO::Automatic;
    tableB.Options |= BO::Automatic;
    list.BeginObjectSync(follower);
    Drag(tableA, 0, 0);
    ASSERT_TRUE(list.ConfirmObjectSync());
    const int deleted = observer.Deleted;

    list.DeleteAutomaticBoxes();
    EXPECT_EQ(observer.Deleted, deleted + 2);
    ASSERT_EQ(list.Count(), 3);
    // The remaining boxes keep their relative list order, with the deleted ones taken out.
    EXPECT_EQ(list.At(0), &keep);
    EXPECT_EQ(list.At(1), &follower);
    EXPECT_EQ(list.At(2), &last);
    EXPECT_EQ(list.StackOrder().size(), 3u);
    EXPECT_EQ(follower.Parent, nullptr);
    EXPECT_EQ(follower.SyncMode, smNonSync);
    EXPECT_EQ(follower.Left, 300);

    // Deleting every box of the page empties both the list and the stacking order.
    list.DeleteAllBoxes(page.get());
    EXPECT_EQ(list.Count(), 0);
    EXPECT_TRUE(list.StackOrder().empty());
}

TEST_F(BoxListTest, DeletingAChildLowersItsParentsCount) {
    TObjBox& parent = NonSyncBox(100, 100);
    TObjBox& child = NonSyncBox(300, 200);
    list.BeginObjectSync(child);
    Drag(parent, 0, 0);
    ASSERT_TRUE(list.ConfirmObjectSync());
    list.DeleteBox(child);
    // The parent's count drops as its follower goes.
    EXPECT_EQ(parent.ChildCount, 0);
}

TEST_F(BoxListTest, DeletingTheCandidateEndsItsSelection) {
    TObjBox& parent = NonSyncBox(100, 100);
    TObjBox& child = NonSyncBox(300, 200);
    list.BeginObjectSync(child);
    Drag(parent, 0, 0);
    // The candidate is deleted while the selection is still open.
    list.DeleteBox(parent);
    EXPECT_EQ(list.ObjectSyncCandidate(), nullptr);
    // With no candidate the confirm fails, as in the refused cases.
    EXPECT_FALSE(list.ConfirmObjectSync());
    list.DeleteBox(child);
    // Deleting the box being synced closes the selection.
    EXPECT_FALSE(list.ObjectSyncActive());
}

TEST_F(BoxListTest, LockedPageRefusesInsertsDeletesAndDrags) {
    TObjBox& box = NonSyncBox(100, 100);
    // With the page locked, each command below is refused without changing the list.
    page->PageLocked = true;
    EXPECT_EQ(list.InsertResultBox(), nullptr);
    EXPECT_EQ(list.InsertChartBox(), nullptr);
    EXPECT_EQ(feedback.Messages.back(), "Page locked ! Remove Page Lock, then repeat");
    // MouseDown returns false, so no drag starts. The MouseUp that follows records no undo step,
    // as UndoSteps stays 0.
    EXPECT_FALSE(list.MouseDown(box, true, {0, 0}));
    list.MouseUp(box, true);
    const int beeps = feedback.Beeps;
    list.DeleteBox(box);
    // A refused delete only beeps.
    EXPECT_EQ(feedback.Beeps, beeps + 1);
    EXPECT_EQ(list.Count(), 1);
    EXPECT_EQ(observer.UndoSteps, 0);
}

TEST_F(BoxListTest, IdentifiersRebuildTheLinksAfterLoading) {
    TObjBox& a = NonSyncBox(100, 100);
    TObjBox& b = NonSyncBox(200, 100);
    TObjBox& c = NonSyncBox(300, 100);
    list.BeginObjectSync(b);
    Drag(a, 0, 0);
    ASSERT_TRUE(list.ConfirmObjectSync());
    list.BeginObjectSync(c);
    Drag(b, 0, 0);
    ASSERT_TRUE(list.ConfirmObjectSync());

    // NumberBoxes gives each box an Id in list order, so b gets 3. It also writes each follower's
    // parent Id, with 0 for none.
    list.NumberBoxes();
    EXPECT_EQ(a.Id, 2); // the head of the list is 1
    EXPECT_EQ(c.Id, 4);
    EXPECT_EQ(a.ParentId, 0);
    EXPECT_EQ(b.ParentId, 2);
    EXPECT_EQ(c.ParentId, 3);

    for (TObjBox* x : {&a, &b, &c}) {
        // Clears the links as after loading, so only the Ids can restore them.
        x->Parent = nullptr;
        x->ChildCount = 0;
    }
    list.LinkParents();
    EXPECT_EQ(b.Parent, &a);
    EXPECT_EQ(c.Parent, &b);
    EXPECT_EQ(a.ChildCount, 1);
    EXPECT_EQ(b.ChildCount, 1);
}

TEST_F(BoxListTest, LoadedLinksThatWouldLoopAreDropped) {
    TObjBox& a = NonSyncBox(100, 100);
    TObjBox& b = NonSyncBox(200, 100);
    TObjBox& c = NonSyncBox(300, 100);
    list.NumberBoxes();
    a.ParentId = b.Id; // a follows b, b follows a: a file may say so
    b.ParentId = a.Id;
    a.ParentDX = -100;
    c.ParentId = c.Id;
    for (TObjBox* x : {&a, &b, &c})
        x->SyncMode = smObjectSync;
    // LinkParents keeps a's link to b and drops b's link back to a, which would close a loop. It
    // also drops c's link to itself. Boxes that lose their link turn Non Sync.
    list.LinkParents();
    EXPECT_EQ(a.Parent, &b);
    EXPECT_EQ(b.Parent, nullptr);
    EXPECT_EQ(b.SyncMode, smNonSync);
    EXPECT_EQ(c.Parent, nullptr);
    EXPECT_EQ(c.SyncMode, smNonSync);
    Drag(b, 10, 0);
    // a follows b at ParentDX -100: 210 - 100 = 110.
    EXPECT_EQ(a.Left, 110);
}

TEST_F(BoxListTest, StackingCommandsAndTheirReplayAfterLoading) {
    TObjBox& a = NonSyncBox(100, 100);
    TObjBox& b = NonSyncBox(200, 100);
    TObjBox& c = NonSyncBox(300, 100);
    // The stacking order runs back to front and starts in list order.
    EXPECT_EQ(list.StackOrder(), (std::vector<TObjBox*>{&a, &b, &c}));
    list.SendToBack(c);
    EXPECT_EQ(list.StackOrder(), (std::vector<TObjBox*>{&c, &a, &b}));
    list.BringToFront(a);
    EXPECT_EQ(list.StackOrder(), (std::vector<TObjBox*>{&c, &b, &a}));
    // The flags record which command moved each box; ApplyStacking replays them after loading.
    EXPECT_TRUE(c.SentToBack);
    EXPECT_TRUE(c.Menu[miSendToBack].Checked);
    EXPECT_TRUE(a.BroughtToFront);
    EXPECT_FALSE(a.SentToBack);
    EXPECT_TRUE(a.Menu[miBringToFront].Checked);
    EXPECT_EQ(observer.UndoSteps, 2);

    // Loaded in list order a, b, c with these flags.
    TBoxList loaded(*page);
    TObjBox& x = loaded.CreateRenderedBox(TRenderedKind::Result);
    TObjBox& y = loaded.CreateRenderedBox(TRenderedKind::Result);
    TObjBox& z = loaded.CreateRenderedBox(TRenderedKind::Result);
    x.BroughtToFront = true;
    z.SentToBack = true;
    // ApplyStacking rebuilds the order from the flags: z at the back, x at the front, y between.
    loaded.ApplyStacking();
    EXPECT_EQ(loaded.StackOrder(), (std::vector<TObjBox*>{&z, &y, &x}));
}

TEST_F(BoxListTest, MenusShowTheItemsOfTheirKind) {
    // Slots shown by all three rendered kinds, appended after each kind's own slots.
    const std::vector<TMenuSlot> renderedCommon = {
        miBackground, miTransparent, miSeparator1, miSendToBack, miBringToFront, miUndocked,
        miSeparator2, miSeparator3,  miGridSync,   miObjectSync, miNonSync,      miSeparator4,
        miCopyBitmap, miCopyData,    miSeparator5, miDelete,     miReference};
    auto with = [&](std::vector<TMenuSlot> slots) {
        slots.insert(slots.end(), renderedCommon.begin(), renderedCommon.end());
        return slots;
    };
    struct Case {
        const char* Name;
        TObjBox* Box;
        std::vector<TMenuSlot> Visible;
    } cases[] = {
        {"result", &list.CreateRenderedBox(TRenderedKind::Result),
         with({miFont, miVertical, miAngle})},
        {"chart", &list.CreateRenderedBox(TRenderedKind::Chart),
         with({miChartSerie, miOptions, miSettings, miChartZoom, miPrint})},
        {"plot", &list.CreateRenderedBox(TRenderedKind::Plot), with({miFont})},
        {"slider",
         &list.CreateAndAnchor(bkSlider, 10, 10, 100, 30),
         {miReference, miSliderItems, miSeparator1, miSeparator3, miSeparator4, miDelete}},
        {"picture",
         &list.CreateAndAnchor(bkPicture, 10, 10, 100, 30),
         {miTransparent, miSeparator1, miSendToBack, miBringToFront, miSeparator4, miCopyBitmap,
          miDelete}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        // Every slot is checked, so a slot shown wrongly fails as well as a missing one.
        for (int s = 0; s < MenuSlots; ++s) {
            const TMenuSlot slot = TMenuSlot(s);
            const bool expected =
                std::find(c.Visible.begin(), c.Visible.end(), slot) != c.Visible.end();
            EXPECT_EQ(c.Box->Menu[slot].Visible, expected) << c.Box->Menu.Caption(slot);
        }
    }
    // The states of a new rendered box: Grid Sync, where text is not turned.
    const TGridObjectMenu& menu = cases[0].Box->Menu;
    EXPECT_TRUE(menu[miGridSync].Checked);
    EXPECT_FALSE(menu[miNonSync].Checked);
    EXPECT_FALSE(menu[miVertical].Enabled);
    EXPECT_FALSE(menu[miAngle].Enabled);
    EXPECT_EQ(cases[1].Box->Menu.ChartSerie, 0); // "Line"
    EXPECT_EQ(ChartSerieCaptions[cases[1].Box->Menu.ChartSerie], "Line");
    // The same slot has a caption that depends on the box kind.
    EXPECT_EQ(cases[4].Box->Menu.Caption(miCopyBitmap), "Copy Image");
    EXPECT_EQ(menu.Caption(miCopyBitmap), "Copy Bitmap");
}

TEST_F(BoxListTest, SyncCommands) {
    TObjBox& box = list.CreateRenderedBox(TRenderedKind::Result);
    // Non Sync enables Vertical and Angle, which Grid Sync keeps disabled.
    list.SetNonSync(box);
    EXPECT_EQ(box.SyncMode, smNonSync);
    EXPECT_TRUE(box.Menu[miNonSync].Checked);
    EXPECT_FALSE(box.Menu[miGridSync].Checked);
    EXPECT_TRUE(box.Menu[miVertical].Enabled);
    EXPECT_TRUE(box.Menu[miAngle].Enabled);

    // SetAngle takes the angle as text and reports success; the turned box gets KeepBottom set.
    ASSERT_TRUE(list.SetAngle(box, "45"));
    EXPECT_TRUE(box.KeepBottom);
    // Going back to Grid Sync resets the angle to 0 and clears KeepBottom.
    list.SetGridSync(box);
    EXPECT_EQ(box.SyncMode, smGridSync);
    EXPECT_EQ(box.Angle, 0);
    EXPECT_FALSE(box.KeepBottom);
    EXPECT_FALSE(box.Menu[miVertical].Enabled);
    // Three undo steps, matching the three commands.
    EXPECT_EQ(observer.UndoSteps, 3);
}

TEST_F(BoxListTest, UndockedBoxesStayOutOfThePage) {
    TObjBox& box = list.CreateRenderedBox(TRenderedKind::Result);
    const int left = box.Left;
    // Undock saves the sync mode in SavedSyncMode and switches the box to Non Sync.
    list.Undock(box);
    EXPECT_TRUE(box.Undocked);
    EXPECT_EQ(box.SyncMode, smNonSync);
    EXPECT_EQ(box.SavedSyncMode, smGridSync);
    for (TMenuSlot s : {miGridSync, miObjectSync, miNonSync, miSendToBack, miBringToFront,
                        miTransparent, miVertical, miAngle})
        EXPECT_FALSE(box.Menu[s].Enabled) << box.Menu.Caption(s);
    list.View.LeftCol = 4;
    list.RepositionAll(false);
    // An undocked box ignores scrolling.
    EXPECT_EQ(box.Left, left);

    // Dock restores the saved Grid Sync and re-enables its menu items.
    list.Dock(box);
    EXPECT_FALSE(box.Undocked);
    EXPECT_EQ(box.SyncMode, smGridSync);
    EXPECT_TRUE(box.Menu[miGridSync].Enabled);
    EXPECT_TRUE(box.Menu[miTransparent].Enabled);
    EXPECT_FALSE(box.Menu[miVertical].Enabled); // as before undocking, in Grid Sync

    // UndockPlacement takes the main window's place, 60, the box, the window size and the screen
    // size. In the first case x is 100 + 30 = 130. In the second the result stops 40 pixels inside
    // the right and bottom screen edges. In the third the top stops at 0.
    struct Case {
        TPoint Main;
        int BoxLeft, BoxTop;
        TSize Window;
        TPoint Expected;
    } cases[] = {
        {{100, 50}, 30, 40, {300, 200}, {130, 50 + 40 + 60 + 40}},
        {{1800, 1000}, 300, 400, {300, 200}, {1920 - 40, 1080 - 40}},
        {{-900, -500}, 0, 0, {300, 200}, {-240, 0}},
    };
    for (const Case& c : cases) {
        box.Left = c.BoxLeft;
        box.Top = c.BoxTop;
        EXPECT_EQ(UndockPlacement(c.Main, 60, box, c.Window, {1920, 1080}), c.Expected);
    }
}

TEST_F(BoxListTest, InsertedBoxesAndTheirSizes) {
    // InsertResultBox returns the new box, or null on a locked page.
    TObjBox* result = list.InsertResultBox();
    ASSERT_NE(result, nullptr);
    EXPECT_EQ(result->Text, "Result");
    EXPECT_EQ(result->Width, 200);
    EXPECT_EQ(result->Height, 16);
    EXPECT_EQ(result->BoxFont.Name, "Courier New");
    EXPECT_EQ(result->BoxFont.Color, ColorBlue);
    EXPECT_TRUE(result->Options & BO::DefaultTableFont);
    // DumpPicture writes the rendered picture as text: a white fill, then the caption in the box
    // font.
    EXPECT_EQ(DumpPicture(result->Picture), "picture 200x16\n"
                                            "fill 0,0-200,16 FFFFFF\n"
                                            "text 0,0 \"Result\" Courier New 10 FF0000\n");
    TObjBox* chart = list.InsertChartBox();
    EXPECT_TRUE(chart->IsChart);
    EXPECT_EQ(chart->Width, 360);
    TObjBox* plot = list.InsertPlotBox();
    EXPECT_TRUE(plot->IsPlot);
    EXPECT_EQ(plot->BoxFont.Name, "Arial");
    EXPECT_EQ(plot->BoxFont.Size, 8);
    EXPECT_EQ(observer.UndoSteps, 3);
    // All three inserts land at (50, 50), anchored to cell (2, 2) at (42, 34): offsets 42 - 50 =
    // -8 and 34 - 50 = -16.
    EXPECT_EQ(DumpBoxes(list),
              "#0 result at 50,50 size 200x16 anchor 2,2 offset -8,-16 sync grid "
              "text \"Result\"\n"
              "#1 chart at 50,50 size 360x240 anchor 2,2 offset -8,-16 sync grid\n"
              "#2 plot at 50,50 size 360x240 anchor 2,2 offset -8,-16 sync grid\n");
}

} // namespace
} // namespace quorbel
