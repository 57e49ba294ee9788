/*
 * Keeps the object boxes of a worksheet page: creating them, anchoring them to grid cells,
 * dragging and resizing with the mouse, the three sync modes, stacking, undocking, deleting, and
 * numbering them for files. boxes_ owns each box and stack_ holds the same pointers in paint order
 * with the front last, so every removal must update both. A box's place is kept as an anchor cell
 * plus an offset: CellRect and CellAt translate between pixels and cells through View, Reposition
 * recomputes pixels after a scroll, and DropBox recomputes the anchor after a move. Observer, when
 * set, hears each change, and UndoStep closes one user command.
 */
#include "boxes/ObjectBoxes.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>
#include <unordered_set>

namespace quorbel {

namespace {

// Used while the window has given no measurer: a plain fixed pitch from the font size.
class TPitchMeasure final : public ITextMeasure {
public:
    TSize TextExtent(const TObjFont& font, std::string_view text) override {
        // Sizes below 1 count as 1; e.g. size 10 gives 7 pixels per character and a height of 16,
        // so "abc" measures 21x16.
        const int32_t size = std::max(font.Size, 1);
        return {static_cast<int32_t>(text.size()) * (size * 6 / 10 + 1), size * 3 / 2 + 1};
    }
};

// One shared instance, which TextMeasure returns while Measure is null.
TPitchMeasure pitchMeasure; // stateless

// Rounds toward minus infinity, so a pixel left of or above the first visible cell maps to an
// earlier cell; e.g. FloorDiv(-1, 21) is -1 where -1 / 21 would be 0.
int FloorDiv(int a, int b) {
    return a >= 0 ? a / b : -((-a + b - 1) / b);
}

// Any kind other than Chart and Plot gets the Result menu.
TMenuKind MenuKindOf(TRenderedKind kind) {
    switch (kind) {
    case TRenderedKind::Chart:
        return TMenuKind::Chart;
    case TRenderedKind::Plot:
        return TMenuKind::Plot;
    default:
        return TMenuKind::Result;
    }
}

} // namespace

TBoxList::TBoxList(TEditText& document) : document_(document) {}

TBoxList::~TBoxList() = default;

// Compares addresses only; it tells whether a stored pointer still refers to a box of this list.
bool TBoxList::Contains(const TObjBox* box) const {
    return std::any_of(boxes_.begin(), boxes_.end(),
                       [box](const std::unique_ptr<TObjBox>& b) { return b.get() == box; });
}

ITextMeasure& TBoxList::TextMeasure() {
    return Measure != nullptr ? *Measure : pitchMeasure;
}

TSize TBoxList::Extent(const TObjFont& font, std::string_view text) {
    return TextMeasure().TextExtent(font, text);
}

void TBoxList::Notify(TObjBox& box) {
    if (Observer != nullptr) Observer->BoxChanged(box);
}

void TBoxList::UndoStep() {
    if (Observer != nullptr) Observer->BoxUndoStep();
}

// --- placement -------------------------------------------------------------------------------

TPixelRect TBoxList::CellRect(int col, int row) const {
    // Pixels are relative to the first visible cell, and each column takes its width plus one grid
    // line; e.g. ColWidth 80, LineWidth 1 and LeftCol 2 put column 5 at 243 up to 323, exclusive.
    const int32_t pitchX = View.ColWidth + View.LineWidth;
    const int32_t pitchY = View.RowHeight + View.LineWidth;
    const int32_t left = pitchX * (col - View.LeftCol);
    const int32_t top = pitchY * (row - View.TopRow);
    return {left, top, left + View.ColWidth, top + View.RowHeight};
}

void TBoxList::CellAt(int x, int y, int& col, int& row) const {
    // The pitch is at least 1, so a zero-sized view cannot divide by zero.
    const int32_t pitchX = std::max(1, View.ColWidth + View.LineWidth);
    const int32_t pitchY = std::max(1, View.RowHeight + View.LineWidth);
    col = View.LeftCol + FloorDiv(x, pitchX);
    row = View.TopRow + FloorDiv(y, pitchY);
    // Cells outside the page come back as -1, which callers read as no anchor.
    if (col < 0 || col > document_.MaxCol) col = -1;
    if (row < 0 || row > document_.MaxRow) row = -1;
}

TObjBox& TBoxList::CreateAndAnchor(uint8_t kind, int left, int top, int width, int height) {
    auto owned = std::make_unique<TObjBox>();
    TObjBox& box = *owned;
    box.Document = &document_;
    box.BoxKind = kind;
    box.Left = left;
    box.Top = top;
    box.Width = width;
    box.Height = height;
    box.StartLeft = left;
    box.StartTop = top;
    box.Bottom = top + height;
    // The anchor is the cell under the top-left corner, with the offset taken as cell corner minus
    // box corner; e.g. a box at x 50 over a cell at 41 gets AnchorDX -9, and Reposition later
    // gives Left = 41 - (-9) = 50.
    CellAt(left, top, box.AnchorCol, box.AnchorRow);
    const TPixelRect r = CellRect(box.AnchorCol, box.AnchorRow);
    box.AnchorDX = r.Left - left;
    box.AnchorDY = r.Top - top;
    // Rendered kinds build their menu in CreateRenderedBox; a text box keeps the default menu with
    // every slot hidden.
    if (kind == bkPicture) box.Menu.Build(TMenuKind::Picture);
    if (kind == bkSlider) box.Menu.Build(TMenuKind::Slider);
    if (kind == bkTextBox) {
        box.MinWidth = 40;
        box.MinHeight = 24;
    }
    // A new box goes to the end of both lists, so it is painted on top.
    boxes_.push_back(std::move(owned));
    stack_.push_back(&box);
    return box;
}

TObjBox& TBoxList::CreateRenderedBox(TRenderedKind kind) {
    // Every rendered box starts at 50,50, 200 wide and one row high; the callers for charts and
    // plots resize it afterwards.
    TObjBox& box = CreateAndAnchor(bkRendered, 50, 50, 200, View.RowHeight);
    box.CanvasFont = {"Courier New", 0, View.PageFont.Size, 0, ColorBlue};
    box.Transparent = false;
    box.SyncMode = smGridSync;
    box.IsChart = kind == TRenderedKind::Chart;
    box.IsPlot = kind == TRenderedKind::Plot;
    box.Menu.Build(MenuKindOf(kind));
    box.BoxFont = {View.PageFont.Name, View.PageFont.Charset, View.PageFont.Size, 0, ColorBlue};
    box.Options |= BO::DefaultTableFont;
    box.BackColor = ColorWhite;
    box.Picture.Reset(box.Width, box.Height);
    // The blank picture is filled with the background colour, so a new box shows white until it is
    // drawn.
    box.Picture.Fill({0, 0, box.Width, box.Height}, box.BackColor);
    return box;
}

TObjBox* TBoxList::InsertResultBox() {
    // A locked page refuses, and nullptr tells the caller no box was made.
    if (document_.CheckPageLock()) return nullptr;
    TObjBox& box = CreateRenderedBox(TRenderedKind::Result);
    SetText(box, "Result", false);
    UndoStep();
    return &box;
}

TObjBox* TBoxList::InsertPlotBox() {
    if (document_.CheckPageLock()) return nullptr;
    TObjBox& box = CreateRenderedBox(TRenderedKind::Plot);
    box.Width = 360;
    box.Height = 240;
    // Bottom is kept equal to Top + Height after each change of size.
    box.Bottom = box.Top + box.Height;
    box.BoxFont.Name = "Arial";
    box.BoxFont.Size = 8;
    box.Picture.Reset(box.Width, box.Height);
    if (Observer != nullptr) Observer->BoxContentChanged(box);
    Notify(box);
    UndoStep();
    return &box;
}

void TBoxList::Reposition(TObjBox& box) {
    // An undocked rendered box lives in its own window and does not follow the grid.
    if (box.IsRendered() && box.Undocked) return;
    const TPixelRect r = CellRect(box.AnchorCol, box.AnchorRow);
    // The new top is computed first because Bottom moves by its difference from the old Top.
    const int32_t top = r.Top - box.AnchorDY;
    // Bottom is a pixel of the grid like Top: a scroll moves both.
    box.Bottom += top - box.Top;
    box.Left = r.Left - box.AnchorDX;
    box.Top = top;
    // A grid-synced result box follows the page font size; e.g. when the page font grows from 10
    // to 12 points, the next reposition reapplies the box font and redraws it.
    if (box.IsResultBox() && box.SyncMode == smGridSync && box.BoxFont.Size != View.PageFont.Size) {
        ApplyFontSize(box);
        Redraw(box);
    }
    Notify(box);
}

void TBoxList::RepositionAll(bool redrop) {
    // With redrop each grid-synced rendered box is anchored again after it moves, the followers of
    // a parent are placed after it, and finally the whole grid is reported changed.
    for (size_t i = 0; i < boxes_.size(); ++i) {
        TObjBox& box = *boxes_[i];
        Reposition(box);
        if (redrop && box.IsRendered() && box.SyncMode == smGridSync) DropBox(box, true);
        if (box.ChildCount > 0) ChildrenFollow(box);
    }
    document_.Feedback().CellsChanged(0, 0, document_.MaxCol, document_.MaxRow);
}

void TBoxList::Drop(TObjBox& box) {
    DropBox(box, false);
}

void TBoxList::DropBox(TObjBox& box, bool force) {
    // A blocked box is left as it is, with no modified flag and no notification.
    if (box.DropBlocked) return;
    // The clamps keep at least 10 pixels of the box over the grid; e.g. with width 200 and the
    // first cell at 0, Left cannot go below -190.
    const TPixelRect last = CellRect(document_.MaxCol, document_.MaxRow);
    box.Left = std::min(box.Left, last.Right - 10);
    box.Top = std::min(box.Top, last.Bottom - 10);
    const TPixelRect first = CellRect(0, 0);
    box.Left = std::max(box.Left, first.Left - box.Width + 10);
    box.Top = std::max(box.Top, first.Top - box.Height + 10);
    box.Bottom = box.Top + box.Height;

    // A rendered box that did not move keeps its anchor: anchoring it to the cell under its
    // corner while keeping its old offsets would shift it at the next reposition.
    const bool reanchor = !box.IsRendered() || force || box.Left != box.StartLeft ||
                          box.Top != box.StartTop || box.KeepBottom;
    if (reanchor) {
        CellAt(box.Left, box.Top, box.AnchorCol, box.AnchorRow);
        const TPixelRect r = CellRect(box.AnchorCol, box.AnchorRow);
        box.AnchorDX = r.Left - box.Left;
        box.AnchorDY = r.Top - box.Top;
        // A forced or moved grid-synced box lying on a cell gets zero offsets and Reposition snaps
        // it onto that cell's corner; a box off the grid keeps its offsets.
        if (box.IsRendered() && box.SyncMode == smGridSync && box.AnchorCol >= 0 &&
            box.AnchorRow >= 0) {
            box.AnchorDX = 0;
            box.AnchorDY = 0;
            Reposition(box);
        }
    }
    document_.Modified = true;
    Notify(box);
}

void TBoxList::ChildrenFollow(TObjBox& parent) {
    for (size_t i = 0; i < boxes_.size(); ++i) {
        TObjBox& child = *boxes_[i];
        // Children are found by their Parent pointer, and the offsets kept since the sync or their
        // last drop give their place.
        if (child.Parent != &parent) continue;
        child.Left = parent.Left + child.ParentDX;
        child.Top = parent.Top + child.ParentDY;
        // The child was placed on purpose, so it takes the cell it now lies on.
        DropBox(child, true);
    }
}

// --- mouse ---------------------------------------------------------------------------------

bool TBoxList::MouseDown(TObjBox& box, bool leftButton, TPoint screen) {
    // Only a left click on an unlocked page starts a drag; StartLeft and StartTop keep where it
    // began, so DropBox can tell whether the box moved.
    if (!leftButton || document_.PageLocked) return false;
    box.Dragging = true;
    box.DragCursor = screen;
    box.StartLeft = box.Left;
    box.StartTop = box.Top;
    return true;
}

TBoxCursor TBoxList::MouseMove(TObjBox& box, TPoint screen, TPoint local) {
    const bool textBox = box.BoxKind == bkTextBox;
    const bool chart = box.IsRendered() && box.IsChart;
    // Without a drag only the cursor is chosen: text boxes and charts offer resizing within 12
    // pixels of the bottom-right corner, and sliders leave the cursor alone.
    if (!box.Dragging) {
        if (textBox)
            return local.X > box.Width - 12 && local.Y > box.Height - 12 ? TBoxCursor::SizeDiagonal
                                                                         : TBoxCursor::Default;
        if (box.BoxKind == bkSlider) return TBoxCursor::Unchanged;
        if (chart && local.X > box.Width - 12 && local.Y > box.Height - 12)
            return TBoxCursor::SizeDiagonal;
        return TBoxCursor::Move;
    }
    // While dragging, the corner zone is 8 pixels for text boxes and 16 for charts; once Resizing
    // is set it holds until MouseUp, so the mouse may leave the zone, and each side changes only
    // while the mouse stays beyond its minimum.
    const int32_t corner = textBox ? 8 : 16;
    if ((textBox || chart) &&
        (box.Resizing || (local.X > box.Width - corner && local.Y > box.Height - corner))) {
        if (local.X > box.MinWidth) box.Width = local.X;
        if (local.Y > box.MinHeight) box.Height = local.Y;
        box.Resizing = true;
        // The chart picture is cleared to the new size; its content is redrawn once, at MouseUp.
        if (chart) box.Picture.Reset(box.Width, box.Height);
        Notify(box);
        return TBoxCursor::SizeDiagonal;
    }
    // A text box being edited is never dragged: the mouse selects its text.
    if (textBox) return TBoxCursor::Default;
    box.Moved = true;
    // Moves by the screen distance since the last event, then makes this point the base for the
    // next one.
    box.Left += screen.X - box.DragCursor.X;
    box.Top += screen.Y - box.DragCursor.Y;
    box.DragCursor = screen;
    Notify(box);
    return TBoxCursor::Move;
}

void TBoxList::MouseUp(TObjBox& box, bool leftButton) {
    if (!leftButton || !box.Dragging) return;
    // Drop anchors the box again; a rendered follower then retakes its offset to the parent, and
    // during an object sync the released box becomes the candidate parent.
    Drop(box);
    if (box.IsRendered() && box.Parent != nullptr) {
        box.ParentDX = box.Left - box.Parent->Left;
        box.ParentDY = box.Top - box.Parent->Top;
    }
    if (syncing_ != nullptr) candidate_ = &box;
    box.Bottom = box.Top + box.Height;
    ChildrenFollow(box);
    UndoStep();
    if (box.IsRendered() && box.IsChart && box.Resizing && Observer != nullptr)
        Observer->BoxContentChanged(box);
    box.Dragging = false;
    box.Moved = false;
    box.Resizing = false;
}

// --- sync ------------------------------------------------------------------------------------

void TBoxList::DropParentLink(TObjBox& box) {
    if (box.Parent == nullptr) return;
    // The parent's count is lowered only while that parent is still in the list and above zero, so
    // it never goes negative.
    if (Contains(box.Parent) && box.Parent->ChildCount > 0) --box.Parent->ChildCount;
    box.Parent = nullptr;
}

// Records no undo step, so other commands can use it inside their own; SetNonSync adds one.
void TBoxList::SwitchToNonSync(TObjBox& box) {
    DropParentLink(box);
    box.SyncMode = smNonSync;
    box.Menu.CheckSync(smNonSync);
    box.Menu.Enable(miVertical, true);
    box.Menu.Enable(miAngle, true);
    Notify(box);
}

void TBoxList::SetGridSync(TObjBox& box) {
    DropParentLink(box);
    box.KeepBottom = false;
    box.SyncMode = smGridSync;
    box.Menu.CheckSync(smGridSync);
    box.Menu.Enable(miVertical, false);
    box.Menu.Enable(miAngle, false);
    // Grid sync turns the text back to angle 0, and AngleChanged makes Redraw take the new angle.
    box.Angle = 0;
    box.AngleChanged = true;
    Redraw(box);
    UndoStep();
}

void TBoxList::SetNonSync(TObjBox& box) {
    SwitchToNonSync(box);
    UndoStep();
}

// Object sync takes three calls: this one names the follower, a later MouseUp on a box makes it
// the candidate, and ConfirmObjectSync links the two; CancelObjectSync or deleting either box
// clears the pair.
void TBoxList::BeginObjectSync(TObjBox& box) {
    syncing_ = &box;
    candidate_ = nullptr;
}

bool TBoxList::IsDescendant(const TObjBox& box, const TObjBox& ancestor) const {
    // Bounded by the list's length, so even a broken chain cannot loop.
    const TObjBox* p = box.Parent;
    // At most boxes_.size() + 1 links are followed.
    for (size_t steps = 0; p != nullptr && steps <= boxes_.size(); ++steps) {
        if (p == &ancestor) return true;
        p = p->Parent;
    }
    return false;
}

bool TBoxList::ConfirmObjectSync() {
    if (syncing_ == nullptr) return false;
    TObjBox& box = *syncing_;
    TObjBox* parent = candidate_;
    // A box cannot follow itself or one of the boxes that follow it: the children would
    // chase each other for ever.
    if (parent == nullptr || parent == &box || !Contains(parent) || IsDescendant(*parent, box)) {
        candidate_ = nullptr;
        document_.Feedback().Message("No object box selected");
        return false;
    }
    // The old parent loses its count before the new link, and the offsets taken now keep the box
    // where it stands relative to its new parent.
    DropParentLink(box);
    box.SyncMode = smObjectSync;
    box.Menu.CheckSync(smObjectSync);
    box.Parent = parent;
    ++parent->ChildCount;
    box.ParentDX = box.Left - parent->Left;
    box.ParentDY = box.Top - parent->Top;
    syncing_ = nullptr;
    candidate_ = nullptr;
    box.Menu.Enable(miVertical, true);
    box.Menu.Enable(miAngle, true);
    Notify(box);
    UndoStep();
    return true;
}

void TBoxList::CancelObjectSync() {
    syncing_ = nullptr;
    candidate_ = nullptr;
}

std::vector<int> TBoxList::HopOffsets() {
    std::vector<int> offsets;
    // The loop runs for i from 0 to 11, and with the closing 0 this gives thirteen offsets: 0, -3,
    // -6, up to -10 at i = 5, back to +2 at i = 11 because sin 3.3 is negative, and then 0.
    for (int i = 0; i * 0.3 < 3.5; ++i)
        offsets.push_back(-static_cast<int>(std::lround(10 * std::sin(i * 0.3))));
    offsets.push_back(0);
    return offsets;
}

// --- stacking, colours, fonts ------------------------------------------------------------

namespace {

// A box not in the stack is left alone; the back is the start of the vector, painted first.
void MoveInStack(std::vector<TObjBox*>& stack, TObjBox* box, bool toBack) {
    auto it = std::find(stack.begin(), stack.end(), box);
    if (it == stack.end()) return;
    stack.erase(it);
    if (toBack)
        stack.insert(stack.begin(), box);
    else
        stack.push_back(box);
}

} // namespace

void TBoxList::SendToBack(TObjBox& box) {
    MoveInStack(stack_, &box, true);
    box.SentToBack = true;
    box.BroughtToFront = false;
    box.Menu.Check(miSendToBack, true);
    box.Menu.Check(miBringToFront, false);
    if (Observer != nullptr) Observer->StackingChanged();
    UndoStep();
}

void TBoxList::BringToFront(TObjBox& box) {
    MoveInStack(stack_, &box, false);
    box.SentToBack = false;
    box.BroughtToFront = true;
    box.Menu.Check(miSendToBack, false);
    box.Menu.Check(miBringToFront, true);
    if (Observer != nullptr) Observer->StackingChanged();
    UndoStep();
}

void TBoxList::ApplyStacking() {
    // As the stacking commands one box after the other in list order would leave it, in one
    // pass: each box sent to the back goes below those sent before it, each brought to the
    // front above those brought before it, the others keep their order in between.
    std::vector<TObjBox*> back, front;
    for (const auto& b : boxes_) {
        // A box flagged both ways counts as sent to the back and loses its front flag.
        if (b->SentToBack) {
            back.push_back(b.get());
            b->BroughtToFront = false;
        } else if (b->BroughtToFront) {
            front.push_back(b.get());
        }
        b->Menu.Check(miSendToBack, b->SentToBack);
        b->Menu.Check(miBringToFront, b->BroughtToFront);
    }
    // E.g. boxes A and B both sent to the back, A first in the list, give a stack starting B, A,
    // since B was sent later and lies below.
    std::vector<TObjBox*> order(back.rbegin(), back.rend());
    order.reserve(stack_.size());
    for (TObjBox* b : stack_)
        if (!b->SentToBack && !b->BroughtToFront) order.push_back(b);
    order.insert(order.end(), front.begin(), front.end());
    stack_ = std::move(order);
    if (Observer != nullptr) Observer->StackingChanged();
}

// Returns false for slots it does not handle, which the caller then runs itself.
bool TBoxList::RunCommonItem(TObjBox& box, TMenuSlot slot) {
    switch (slot) {
    case miTransparent:
        ToggleTransparent(box);
        return true;
    case miSendToBack:
        SendToBack(box);
        return true;
    case miBringToFront:
        BringToFront(box);
        return true;
    case miDelete:
        DeleteBox(box);
        return true;
    default:
        return false;
    }
}

void TBoxList::ToggleTransparent(TObjBox& box) {
    box.Transparent = !box.Transparent;
    box.Menu.Check(miTransparent, box.Transparent);
    if (box.IsRendered()) Redraw(box);
    Notify(box);
    UndoStep();
}

void TBoxList::SetBackground(TObjBox& box, uint32_t color) {
    box.BackColor = color;
    // A plot also clears its drawing to the new colour, and a new background always turns
    // transparency off.
    if (box.IsPlot) box.Plot.Clear(color);
    box.Transparent = false;
    box.Menu.Check(miTransparent, false);
    Redraw(box);
    UndoStep();
}

// True for a docked grid-synced box, whose font size Reposition keeps equal to the page font's.
bool TBoxList::FontTakesColorOnly(const TObjBox& box) const {
    return box.SyncMode == smGridSync && !box.Undocked;
}

void TBoxList::SetFontColor(TObjBox& box, uint32_t color) {
    box.BoxFont.Color = color;
    box.CanvasFont.Color = color;
    box.Plot.Font.Color = color;
    Redraw(box);
    UndoStep();
}

void TBoxList::SetFont(TObjBox& box, const TObjFont& font) {
    box.BoxFont = font;
    box.CanvasFont = font;
    // The plot font gets only name, size, style and colour; dropping DefaultTableFont marks the
    // chosen font as the box's own.
    box.Plot.Font = {font.Name, font.Size, font.Style, font.Color};
    box.Options &= ~BO::DefaultTableFont;
    Redraw(box);
    UndoStep();
}

// --- deleting ------------------------------------------------------------------------------

void TBoxList::FreeBox(TObjBox& box) {
    // Every pointer to the box is cleared before it is destroyed: the pending sync, the parent's
    // count and its children's links, the children falling back to non sync; Observer hears
    // BoxDeleting while the box is still whole.
    if (syncing_ == &box) {
        syncing_ = nullptr;
        candidate_ = nullptr;
    }
    if (candidate_ == &box) candidate_ = nullptr;
    if (Observer != nullptr) Observer->BoxDeleting(box);
    DropParentLink(box);
    for (const auto& b : boxes_)
        if (b->Parent == &box) SwitchToNonSync(*b);
    box.ChildCount = 0;
    stack_.erase(std::remove(stack_.begin(), stack_.end(), &box), stack_.end());
    auto it = std::find_if(boxes_.begin(), boxes_.end(),
                           [&box](const std::unique_ptr<TObjBox>& b) { return b.get() == &box; });
    // Erasing the owner destroys the box, so the reference is dangling after this line.
    if (it != boxes_.end()) boxes_.erase(it);
}

void TBoxList::DeleteBox(TObjBox& box) {
    // On a locked page the box stays and the feedback beeps.
    if (document_.PageLocked) {
        document_.Feedback().Beep();
        return;
    }
    FreeBox(box);
    UndoStep();
}

void TBoxList::FreeBoxes(const std::vector<TObjBox*>& doomed) {
    if (doomed.size() == 1) return FreeBox(*doomed.front());
    // FreeBox for each at once: every box is looked at once, not once per box going.
    const std::unordered_set<const TObjBox*> gone(doomed.begin(), doomed.end());
    for (TObjBox* box : doomed) {
        if (syncing_ == box) {
            syncing_ = nullptr;
            candidate_ = nullptr;
        }
        if (candidate_ == box) candidate_ = nullptr;
        if (Observer != nullptr) Observer->BoxDeleting(*box);
        DropParentLink(*box);
    }
    // Only surviving followers of a deleted box fall back to non sync; boxes deleted as well were
    // unlinked in the loop above.
    for (const auto& b : boxes_)
        if (b->Parent != nullptr && gone.contains(b->Parent) && !gone.contains(b.get()))
            SwitchToNonSync(*b);
    std::erase_if(stack_, [&gone](const TObjBox* b) { return gone.contains(b); });
    std::erase_if(boxes_,
                  [&gone](const std::unique_ptr<TObjBox>& b) { return gone.contains(b.get()); });
}

// Picks by pointer the boxes of one document; a null document picks the boxes that have none.
void TBoxList::DeleteAllBoxes(const TEditText* document) {
    std::vector<TObjBox*> doomed;
    for (const auto& b : boxes_)
        if (b->Document == document) doomed.push_back(b.get());
    FreeBoxes(doomed);
}

void TBoxList::DeleteAutomaticBoxes() {
    std::vector<TObjBox*> doomed;
    for (const auto& b : boxes_)
        if (b->IsRendered() && b->IsAutomatic()) doomed.push_back(b.get());
    FreeBoxes(doomed);
}

void TBoxList::PageInsertDelete() {
    // The flag is cleared before deleting, so one pending request deletes the automatic boxes only
    // once.
    if (!AutoBoxesPending) return;
    AutoBoxesPending = false;
    DeleteAutomaticBoxes();
}

// --- undocking -------------------------------------------------------------------------------

void TBoxList::Undock(TObjBox& box) {
    // Only rendered boxes undock, and only once; size, angle and the Enabled state of every menu
    // item are saved so that Dock can restore them.
    if (!box.IsRendered() || box.Undocked) return;
    box.Undocked = true;
    box.UndockWidth = box.Width;
    box.UndockHeight = box.Height;
    box.savedAngle_ = box.Angle;
    for (int s = 0; s < MenuSlots; ++s)
        box.savedEnabled_[size_t(s)] = box.Menu[TMenuSlot(s)].Enabled;
    box.Angle = 0;
    box.SavedSyncMode = box.SyncMode;
    box.SyncMode = smNonSync;
    for (TMenuSlot s :
         {miGridSync, miObjectSync, miNonSync, miSendToBack, miBringToFront, miTransparent})
        box.Menu.Enable(s, false);
    if (box.IsResultBox()) {
        box.Menu.Enable(miVertical, false);
        box.Menu.Enable(miAngle, false);
    }
    box.Menu.Check(miUndocked, true);
    Redraw(box);
    Notify(box);
    UndoStep();
}

void TBoxList::Dock(TObjBox& box) {
    if (!box.Undocked) return;
    box.Undocked = false;
    // Dock restores the saved sync mode, angle and enabled states; AngleChanged is true only for
    // an angle other than 0, and charts and plots also get back their docked size.
    box.SyncMode = box.SavedSyncMode;
    box.Angle = box.savedAngle_;
    box.AngleChanged = box.Angle != 0;
    for (int s = 0; s < MenuSlots; ++s)
        box.Menu.Enable(TMenuSlot(s), box.savedEnabled_[size_t(s)]);
    box.Menu.Check(miUndocked, false);
    if (box.IsChart || box.IsPlot) {
        box.Width = box.UndockWidth;
        box.Height = box.UndockHeight;
    }
    Redraw(box);
    Notify(box);
    UndoStep();
}

TPoint UndockPlacement(TPoint mainWindow, int gridTop, const TObjBox& box, TSize window,
                       TSize screen) {
    // The window stays reachable: its x is at most the screen width minus 40 and at least 60 minus
    // the window width; e.g. screen 1920, main window at 1800 and box left 300 give 1880.
    int32_t left = std::min(mainWindow.X + box.Left, screen.Width - 40);
    left = std::max(left, 60 - window.Width);
    int32_t top = std::min(mainWindow.Y + box.Top + gridTop + 40, screen.Height - 40);
    top = std::max(top, 0);
    return {left, top};
}

// --- identifiers -----------------------------------------------------------------------------

void TBoxList::NumberBoxes() {
    // The head of the list takes number 1.
    for (size_t i = 0; i < boxes_.size(); ++i)
        boxes_[i]->Id = static_cast<int64_t>(i) + 2;
    // Parent ids are taken after every Id is set, so a parent later in the list already has its
    // number; e.g. the third box gets Id 4.
    for (const auto& b : boxes_)
        b->ParentId = b->Parent != nullptr ? b->Parent->Id : 0;
}

// Returns the first box with the id, or nullptr when none has it.
TObjBox* TBoxList::FindById(int64_t id) const {
    for (const auto& b : boxes_)
        if (b->Id == id) return b.get();
    return nullptr;
}

void TBoxList::LinkParents() {
    std::unordered_map<int64_t, TObjBox*> byId;
    byId.reserve(boxes_.size());
    // try_emplace keeps the first box of any duplicated id.
    for (const auto& b : boxes_)
        byId.try_emplace(b->Id, b.get());
    for (const auto& b : boxes_) {
        // Only rendered boxes with a positive ParentId are linked; ids that match no box are
        // skipped.
        if (!b->IsRendered() || b->ParentId <= 0) continue;
        auto found = byId.find(b->ParentId);
        if (found == byId.end()) continue;
        TObjBox* parent = found->second;
        // A file may name the box itself or one of its followers as parent.
        if (parent == b.get() || IsDescendant(*parent, *b)) {
            SwitchToNonSync(*b);
            continue;
        }
        b->Parent = parent;
        ++parent->ChildCount;
    }
}

// --- references ------------------------------------------------------------------------------

TReference ReferenceFromText(std::string_view text) {
    TReference ref{};
    // Characters beyond ReferenceMaxLength are dropped; the remaining slots stay zero, which
    // ReferenceLength reads as the end.
    const size_t n = std::min(text.size(), size_t(ReferenceMaxLength));
    for (size_t i = 0; i < n; ++i)
        ref[i].Ch = static_cast<uint8_t>(text[i]);
    return ref;
}

int ReferenceLength(const TReference& ref) {
    int n = 0;
    // The length is the count of characters before the first zero one, or the whole array when
    // none is zero.
    while (n < static_cast<int>(ref.size()) && !ref[size_t(n)].IsZero())
        ++n;
    return n;
}

TXString ReferenceToXString(const TReference& ref) {
    const int n = ReferenceLength(ref);
    return TXString(ref.begin(), ref.begin() + n);
}

std::string ReferenceText(const TReference& ref) {
    std::string s;
    for (const TXChar& c : ReferenceToXString(ref))
        s += static_cast<char>(c.Ch);
    return s;
}

// --- dump ----------------------------------------------------------------------------------

std::string DumpBoxes(const TBoxList& list) {
    // A linear search by position; a parent outside the list prints as #-1.
    auto index = [&list](const TObjBox* b) {
        for (int i = 0; i < list.Count(); ++i)
            if (list.At(i) == b) return i;
        return -1;
    };
    static constexpr const char* syncNames[] = {"non", "grid", "object"};
    std::string out;
    for (int i = 0; i < list.Count(); ++i) {
        const TObjBox& b = *list.At(i);
        // Box kinds are tested first, then chart and plot, then automatic boxes as "table"; any
        // other box is "result".
        std::string kind = b.BoxKind == bkPicture   ? "picture"
                           : b.BoxKind == bkTextBox ? "textbox"
                           : b.BoxKind == bkSlider  ? "slider"
                           : b.IsChart              ? "chart"
                           : b.IsPlot               ? "plot"
                           : b.IsAutomatic()        ? "table"
                                                    : "result";
        out += "#" + std::to_string(i) + " " + kind + " at " + std::to_string(b.Left) + "," +
               std::to_string(b.Top) + " size " + std::to_string(b.Width) + "x" +
               std::to_string(b.Height) + " anchor " + std::to_string(b.AnchorCol) + "," +
               std::to_string(b.AnchorRow) + " offset " + std::to_string(b.AnchorDX) + "," +
               std::to_string(b.AnchorDY);
        // SyncMode is taken modulo 3 to index the three names.
        if (b.IsRendered()) out += std::string(" sync ") + syncNames[b.SyncMode % 3];
        if (b.Parent != nullptr) out += " parent #" + std::to_string(index(b.Parent));
        if (b.ChildCount > 0) out += " children " + std::to_string(b.ChildCount);
        if (!b.Text.empty()) out += " text \"" + b.Text + "\"";
        out += "\n";
    }
    return out;
}

} // namespace quorbel
