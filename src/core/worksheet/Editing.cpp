// The editing operations that keep a two-dimensional formula together while cells move:
// inserting and deleting cells and rows, fraction bars, three-row signs, roots, and the
// attribute toggles of the page.

#include <algorithm>
#include <utility>
#include <vector>

#include "worksheet/Edit.h"
#include "worksheet/RootGeometry.h"
#include "worksheet/State.h"

namespace quorbel {

namespace {

constexpr int MaxRootLevel = 7;
constexpr uint8_t FunctionSign = 0xA6;

const char* const TooManyRoots = "To many roots, maximum of 7 levels allows";
const char* const RootTooLarge = "The range can not be larger than the parent root area";
const char* const BarPageLocked = "Page Locked : unlock page on menu <Option - Page Lock>";
const char* const LineTooLong = "Insert blocked : Line to long";

// A character or a font/bar bit: what tells a written cell from one that only carries the
// neighbour marks of a bar. Results and remarks count.
bool HoldsAny(const TEditText& page, int col, int row) {
    if (!TEditText::InPage(col, row)) return false;
    const TXChar& c = page.Cell(col, row);
    return c.Ch != 0 || c.FlagBytes[0] != 0;
}

// Any byte set, as the formula reader sees the cell.
bool HoldsChar(const TEditText& page, int col, int row) {
    return TEditText::InPage(col, row) && !page.ReadCell(col, row).IsZero();
}

bool IsBarCell(const TEditText& page, int col, int row) {
    return TEditText::InPage(col, row) && page.Cell(col, row).Has(XF::FractionBar);
}

// The bar key extends only a real bar: the bar character in the Symbol font with its flag.
bool IsBarCharCell(const TEditText& page, int col, int row) {
    if (!TEditText::InPage(col, row)) return false;
    const TXChar& c = page.Cell(col, row);
    return c.Ch == BarChar && c.Has(XF::SymbolFont) && c.Has(XF::FractionBar);
}

void Notify(TEditText& page, TEditEvent event) {
    if (page.EditObserver != nullptr) page.EditObserver->PageEdited(event);
}

void RepaintAll(TEditText& page) {
    page.Feedback().CellsChanged(0, 0, page.MaxCol, page.MaxRow);
}

// After cells moved: flags and cover follow the new places, the window and the sliders too.
void FinishMove(TEditText& page) {
    page.RecomputeAll();
    page.Modified = true;
    RepaintAll(page);
    Notify(page, TEditEvent::CellsMoved);
}

// Everything an edit may touch, so that a refused edit leaves the page as it found it.
class TPageBackup {
public:
    explicit TPageBackup(const TEditText& page)
        : cells_(page.Cells.begin(), page.Cells.end()),
          overlay_(page.Overlay.begin(), page.Overlay.end()), usedCol_(page.UsedCol),
          usedRow_(page.UsedRow), cursorCol_(page.CursorCol), cursorRow_(page.CursorRow),
          modified_(page.Modified) {}

    void Restore(TEditText& page) const {
        std::copy(cells_.begin(), cells_.end(), page.Cells.begin());
        std::copy(overlay_.begin(), overlay_.end(), page.Overlay.begin());
        page.UsedCol = usedCol_;
        page.UsedRow = usedRow_;
        page.CursorCol = cursorCol_;
        page.CursorRow = cursorRow_;
        page.Modified = modified_;
    }

private:
    std::vector<TXChar> cells_;
    std::vector<TXOverlay> overlay_;
    int32_t usedCol_, usedRow_, cursorCol_, cursorRow_;
    bool modified_;
};

// ---- roots -----------------------------------------------------------------------------------

// A cell of the root's area that carries the level, if any.
bool AreaCarries(const TEditText& page, int signCol, int signRow, int level, int& col, int& row) {
    const TXOverlay& sign = page.Over(signCol, signRow);
    const int end = RootAreaEnd(page, signCol, signRow);
    for (int c = signCol + 1; c <= end; ++c) {
        for (int r = sign.RootTop; r <= sign.RootBottom; ++r) {
            if (HasLevel(page.Over(c, r).CoverMask, level)) {
                col = c;
                row = r;
                return true;
            }
        }
    }
    return false;
}

// Gives a root one level more, first making the level free by pushing up the root around it.
bool PushRootUp(TEditText& page, int signCol, int signRow) {
    TXOverlay& sign = page.Over(signCol, signRow);
    const int from = sign.RootLevel, to = from + 1;
    if (from < 1 || to > MaxRootLevel) return false;
    int col = 0, row = 0;
    if (AreaCarries(page, signCol, signRow, to, col, row)) {
        int outerCol = 0, outerRow = 0;
        if (!FindEnclosingRoot(page, to, col, row, outerCol, outerRow) ||
            (outerCol == signCol && outerRow == signRow) || !PushRootUp(page, outerCol, outerRow))
            return false;
        if (AreaCarries(page, signCol, signRow, to, col, row)) return false;
    }
    RelabelRoot(page, signCol, signRow, to);
    return true;
}

// ---- moving cells to the right ---------------------------------------------------------------

bool MakeRoomIn(TEditText& page, int col, int top, int bottom);

/* block move -> make room right of the block, then every cell of it one column right */
bool MoveBlockRightIn(TEditText& page, const TRect& block) {
    const int top = std::max(block.Top, 0), bottom = std::min(block.Bottom, page.MaxRow);
    if (block.Left < 0 || block.Left > block.Right) return false;
    // Column 255 has no right neighbour: the block would lose its last column.
    if (block.Right >= page.MaxCol) {
        page.Feedback().Beep();
        return false;
    }
    if (!MakeRoomIn(page, block.Right + 1, top, bottom)) return false;
    for (int x = block.Right; x >= block.Left; --x) {
        for (int y = top; y <= bottom; ++y) {
            page.PutCell(x + 1, y, page.Cell(x, y));
            page.PutOverlay(x + 1, y, page.Over(x, y));
        }
    }
    for (int y = top; y <= bottom; ++y) {
        page.Cell(block.Left, y) = {};
        page.Over(block.Left, y) = {};
    }
    return true;
}

/* make room -> for each row: the formula that starts at most ColumnSpace empty cells right of
   the last written cell before col moves one column right */
bool MakeRoomIn(TEditText& page, int col, int top, int bottom) {
    if (col > page.MaxCol) return true; // nothing stands there; the move itself refuses
    const int space = ProgramState().ColumnSpace.load(std::memory_order_relaxed);
    for (int y = std::max(top, 0); y <= std::min(bottom, page.MaxRow); ++y) {
        // Column col itself is where the moving cells go: whatever stands there moves on too.
        int last = col - 1;
        while (last > 1 && page.IsEmpty(last, y))
            --last;
        int next = last + 1;
        while (next <= page.MaxCol && page.IsEmpty(next, y))
            ++next;
        if (next > page.MaxCol || next - last > space + 1) continue;
        TRect block;
        if (page.Blocks == nullptr || !page.Blocks->BlockRect(next, y, block)) return false;
        // A block that reaches back over col is the one being moved, not a neighbour.
        if (block.Left < col) continue;
        if (!MoveBlockRightIn(page, block)) return false;
    }
    return true;
}

// The cells that an insertion inside a formula carries one column to the right.
class TInsertMarks {
public:
    TInsertMarks(TEditText& page, const TRect& block, int row)
        : page_(page), block_(block), top_(row), bottom_(row) {}

    /* marking -> for x from s to the block's last column, for each row of the growing range:
       bar ends, root ends, root signs, overline starts, three-row signs, the cell itself */
    bool Mark(int s) {
        for (int x = s; x <= block_.Right; ++x) {
            // Rows that join above are visited from the next column on, rows below at once.
            for (int y = top_; y <= bottom_; ++y)
                if (!Examine(x, y)) return false;
        }
        return true;
    }

    bool Move(int s) {
        // A marked cell in the last column has nowhere to go: refuse before anything moves.
        for (int y = 0; y <= page_.MaxRow; ++y) {
            if (Marked(page_.MaxCol, y)) {
                page_.Feedback().Beep();
                return false;
            }
        }
        for (int x = std::min(block_.Right, page_.MaxCol - 1); x >= s; --x) {
            std::vector<std::pair<int, TXOverlay>> movedSigns;
            for (int y = 0; y <= page_.MaxRow; ++y) {
                if (!Marked(x, y)) continue;
                const TXChar cell = page_.Cell(x, y);
                const TXOverlay over = page_.Over(x, y);
                page_.PutCell(x + 1, y, cell);
                page_.PutOverlay(x + 1, y, over);
                page_.MoveMarks[TEditText::Index(x, y)] = 0;
                // A bar cell stays too, so the bar grows by the cell that moved on.
                if (!Marked(x - 1, y) && !cell.Has(XF::FractionBar)) page_.Cell(x, y) = {};
                if (over.RootLevel != 0) {
                    TXOverlay& old = page_.Over(x, y);
                    old.RootLevel = 0;
                    old.OverlineMask &= uint8_t(~1u);
                    old.RootTop = old.RootBottom = 0;
                    movedSigns.emplace_back(y, over);
                }
            }
            // The sign's column went along: its old anchor entries name a sign that is gone.
            for (const auto& [signRow, sign] : movedSigns) {
                for (int r : {int(sign.RootTop), int(sign.RootBottom)}) {
                    TXOverlay& anchor = page_.Over(x, r);
                    if (anchor.RootAnchorRow == signRow && anchor.RootLevel == 0)
                        anchor.RootAnchorRow = 0;
                }
            }
        }
        return true;
    }

private:
    bool Marked(int col, int row) const {
        return TEditText::InPage(col, row) && page_.MoveMarks[TEditText::Index(col, row)] != 0;
    }
    void Set(int col, int row) {
        if (TEditText::InPage(col, row)) page_.MoveMarks[TEditText::Index(col, row)] = 1;
    }
    void Grow(int row) {
        row = std::clamp(row, 0, page_.MaxRow);
        top_ = std::min(top_, row);
        bottom_ = std::max(bottom_, row);
    }
    bool RoomAtEnd(int x, int top, int bottom) {
        return x != block_.Right || MakeRoomIn(page_, x + 1, top, bottom);
    }

    bool Examine(int x, int y) {
        const TXChar c = page_.Cell(x, y);
        const TXOverlay o = page_.Over(x, y);
        const int maxRow = page_.MaxRow;
        bool stays = false;

        // Numerator or denominator over the end of its bar: when the text reaches the bar's end
        // the bar grows with it; otherwise this cell is the bar's free end and stays.
        if (c.Has(XF::BarBelow) && y < maxRow && !IsBarCell(page_, x + 1, y + 1)) {
            if (HoldsChar(page_, x - 1, y)) {
                Set(x, y + 1);
                Grow(y + 1);
                if (!RoomAtEnd(x, y, y + 1)) return false;
            } else {
                stays = true;
            }
        }
        if (c.Has(XF::BarAbove) && y > 0 && !IsBarCell(page_, x + 1, y - 1)) {
            if (HoldsChar(page_, x - 1, y)) {
                Set(x, y - 1);
                Grow(y - 1);
                if (!RoomAtEnd(x, y - 1, y)) return false;
            } else {
                stays = true;
            }
        }

        // A root area ending here: its overline grows by the cell that moves on.
        if (!stays) {
            const uint8_t next = x < page_.MaxCol ? page_.Over(x + 1, y).CoverMask : 0;
            for (int level = 1; level <= MaxRootLevel; ++level) {
                if (!HasLevel(o.CoverMask, level) || HasLevel(next, level)) continue;
                for (int t = y; t >= 0; --t) {
                    if (HasLevel(page_.Over(x, t).OverlineMask, level)) {
                        Set(x, t);
                        break;
                    }
                }
            }
        }

        // A root sign takes its whole column of the area along.
        if (o.RootLevel != 0) {
            for (int t = o.RootTop; t <= o.RootBottom; ++t)
                Set(x, t);
            Grow(o.RootTop);
            Grow(o.RootBottom);
        }

        // The cell just before an overline stays, so the root sign keeps its place.
        if (!stays && x < page_.MaxCol &&
            (page_.Over(x + 1, y).OverlineMask & ~o.OverlineMask & 0xFE) != 0)
            stays = true;

        if (c.Has(XF::TallMiddle)) {
            Set(x, y - 1);
            Set(x, y + 1);
            Grow(y - 1);
            Grow(y + 1);
        } else if (c.Has(XF::TallEnd)) {
            if (y >= 1 && page_.Cell(x, y - 1).Has(XF::TallMiddle)) {
                Set(x, y - 1);
                Set(x, y - 2);
                Grow(y - 2);
            } else if (y < maxRow && page_.Cell(x, y + 1).Has(XF::TallMiddle)) {
                Set(x, y + 1);
                Set(x, y + 2);
                Grow(y + 2);
            }
        }

        // A whole fraction moves when the gap opens before its bar: numerator and denominator
        // go with the bar instead of being left over the wrong columns.
        if (c.Has(XF::FractionBar) && !IsBarCell(page_, x - 1, y)) {
            Grow(y - 1);
            Grow(y + 1);
        }

        if (!stays) {
            if (!RoomAtEnd(x, y, y)) return false;
            Set(x, y);
        }
        return true;
    }

    TEditText& page_;
    TRect block_;
    int top_, bottom_;
};

// ---- rows ------------------------------------------------------------------------------------

// After rows moved by delta, the root geometry of the moved cells follows; anchor entries are
// laid again from the signs, because an anchor row of 0 cannot be told from no anchor.
void ShiftRootRows(TEditText& page, int firstRow, int lastRow, int delta) {
    std::vector<std::pair<int, int>> signs;
    for (int col = 0; col <= page.MaxCol; ++col) {
        for (int y = firstRow; y <= lastRow; ++y) {
            TXOverlay& o = page.Over(col, y);
            if (o.RootAnchorRow != 0) o.RootAnchorRow = uint8_t(o.RootAnchorRow + delta);
            if (o.RootLevel != 0) {
                o.RootTop = uint8_t(o.RootTop + delta);
                o.RootBottom = uint8_t(o.RootBottom + delta);
                signs.emplace_back(col, y);
            }
        }
    }
    for (const auto& [col, y] : signs) {
        const TXOverlay& o = page.Over(col, y);
        page.Over(col, o.RootTop).RootAnchorRow = uint8_t(y);
        page.Over(col, o.RootBottom).RootAnchorRow = uint8_t(y);
    }
}

void ClearCell(TEditText& page, int col, int row) {
    page.Cell(col, row) = {};
    page.Over(col, row) = {};
}

} // namespace

bool TallSignFor(uint8_t ch, TTallSign& sign) {
    static constexpr std::pair<uint8_t, TTallSign> forms[] = {
        {'(', TallSigns::ParenLeft},    {')', TallSigns::ParenRight}, {'[', TallSigns::BracketLeft},
        {']', TallSigns::BracketRight}, {'{', TallSigns::BraceLeft},  {'}', TallSigns::BraceRight},
    };
    for (const auto& [typed, tall] : forms) {
        if (typed == ch) {
            sign = tall;
            return true;
        }
    }
    return false;
}

/* fraction rule -> a character over the last bar cell lengthens the bar;
                    a character over the first bar cell opens a gap and is written after it */
void TEditText::KeepFractionAligned(int& col, int row) {
    if (FractionKeeper != nullptr) {
        FractionKeeper->KeepFractionAligned(*this, col, row);
        return;
    }
    const std::pair<uint32_t, int> sides[] = {{XF::BarBelow, 1}, {XF::BarAbove, -1}};
    for (const auto& [flag, side] : sides) {
        const int barRow = row + side;
        if (!InPage(col, row) || barRow < 0 || barRow > MaxRow || !Cell(col, row).Has(flag))
            continue;
        if (!IsBarCell(*this, col + 1, barRow)) InsertCellAt(col, barRow);
        if (col == 0 || !IsBarCell(*this, col - 1, barRow)) {
            bool opened = false;
            if (InsertCellAt(col, row, &opened) && opened) ++col;
        }
    }
}

/* insert cell -> the formula at or right of the cursor: moved whole when it starts right of
   the cursor, else the marked cells from the cursor on */
bool TEditText::InsertCell() {
    return InsertCellAt(CursorCol, CursorRow);
}

bool TEditText::InsertCellAt(int col, int row, bool* opened) {
    if (opened != nullptr) *opened = false;
    if (!InPage(col, row)) {
        feedback_.Beep();
        return false;
    }
    if (CheckPageLock()) return false;
    int s = col;
    while (s <= MaxCol && IsEmpty(s, row))
        ++s;
    if (s > MaxCol) return true;
    TRect block;
    if (Blocks == nullptr || !Blocks->BlockRect(s, row, block)) return false;

    const TPageBackup backup(*this);
    bool ok = false;
    if (col < block.Left) {
        ok = MoveBlockRightIn(*this, block);
    } else {
        TInsertMarks marks(*this, block, row);
        ok = marks.Mark(s) && marks.Move(s);
    }
    MoveMarks.fill(0);
    if (!ok) {
        backup.Restore(*this);
        return false;
    }
    FinishMove(*this);
    if (opened != nullptr) *opened = true;
    return true;
}

bool TEditText::MoveBlockRight(const TRect& block) {
    const TPageBackup backup(*this);
    if (!MoveBlockRightIn(*this, block)) {
        backup.Restore(*this);
        return false;
    }
    FinishMove(*this);
    return true;
}

bool TEditText::MakeRoom(int col, int top, int bottom) {
    const TPageBackup backup(*this);
    if (!MakeRoomIn(*this, col, top, bottom)) {
        backup.Restore(*this);
        return false;
    }
    FinishMove(*this);
    return true;
}

/* insert row -> refuse what would tear a bar, a three-row sign or a root, or push cells off
   the page; then every row from the cursor on moves one row down */
bool TEditText::InsertRow() {
    const int r = CursorRow;
    if (!InPage(CursorCol, r)) return false;
    if (CheckPageLock()) return false;
    auto refuse = [this] {
        feedback_.Beep();
        return false;
    };
    for (int col = 0; col <= MaxCol; ++col) {
        // The last row moves off the page: whatever it holds would be lost.
        if (!Cell(col, MaxRow).IsZero() || !Over(col, MaxRow).IsZero()) return refuse();
        const TXChar& c = Cell(col, r);
        if (c.Has(XF::FractionBar | XF::BarAbove | XF::TallMiddle)) return refuse();
        if (c.Has(XF::TallEnd) && r > 0 && Cell(col, r - 1).Has(XF::TallMiddle)) return refuse();
        const TXOverlay& o = Over(col, r);
        if (o.RootLevel != 0 && o.RootTop != r) return refuse();
        if (o.RootAnchorRow != 0) {
            const TXOverlay& sign = Over(col, o.RootAnchorRow);
            if (sign.RootLevel != 0 && sign.RootTop != r) return refuse();
        }
    }
    // A root whose area runs across the new row would be torn apart; one that reaches the last
    // row cannot move down.
    for (int col = 0; col <= MaxCol; ++col) {
        for (int y = 0; y <= MaxRow; ++y) {
            const TXOverlay& o = Over(col, y);
            if (o.RootLevel == 0) continue;
            if (o.RootTop < r && o.RootBottom >= r) return refuse();
            if (o.RootTop >= r && o.RootBottom >= MaxRow) return refuse();
        }
    }

    for (int col = 0; col <= MaxCol; ++col) {
        for (int y = MaxRow; y > r; --y) {
            Cell(col, y) = Cell(col, y - 1);
            Over(col, y) = Over(col, y - 1);
        }
        ClearCell(*this, col, r);
    }
    ShiftRootRows(*this, r + 1, MaxRow, 1);
    ComputeUsedRow();
    FinishMove(*this);
    return true;
}

/* delete cell -> numerator or denominator: its run closes up; bar: the bar loses its last cell;
   else the rows of the formula at the cursor close up from the cursor */
bool TEditText::DeleteCell() {
    const int k = CursorCol, r = CursorRow;
    if (!InPage(k, r)) return false;
    if (CheckPageLock()) return false;

    int top = r, bottom = r;
    for (int s = k; s <= MaxCol; ++s) {
        if (IsEmpty(s, r)) continue;
        TRect block;
        if (Blocks != nullptr && Blocks->BlockRect(s, r, block)) {
            top = std::clamp(std::min(block.Top, r), 0, MaxRow);
            bottom = std::clamp(std::max(block.Bottom, r), 0, MaxRow);
        }
        break;
    }

    const TXChar cell = Cell(k, r);
    const uint32_t sides = XF::BarBelow | XF::BarAbove;
    const uint32_t side = cell.Flags() & sides;
    if (side != 0) {
        int end = k;
        while (end < MaxCol && (Cell(end + 1, r).Flags() & sides) == side)
            ++end;
        int last = k;
        for (int x = k; x <= end; ++x)
            if (HoldsAny(*this, x, r)) last = x;
        if (Over(k, r).RootLevel != 0) RemoveRoot(Over(k, r).RootLevel, k, r);
        for (int x = k; x < last; ++x) {
            Cell(x, r) = Cell(x + 1, r);
            Over(x, r) = Over(x + 1, r);
        }
        ClearCell(*this, last, r);
    } else {
        int shift = k;
        if (cell.Has(XF::FractionBar)) {
            int e = k;
            while (e <= MaxCol && IsBarCell(*this, e, r))
                ++e;
            if (e != 1) {
                for (int x : {e - 2, e - 1}) {
                    if (HoldsAny(*this, x, r - 1) || HoldsAny(*this, x, r + 1)) {
                        feedback_.Beep();
                        return false;
                    }
                }
            }
            EraseCell(e - 1, r);
            // The erased bar cell is the column that goes.
            shift = e - 1;
        }
        for (int y = top; y <= bottom; ++y)
            if (Over(shift, y).RootLevel != 0) RemoveRoot(Over(shift, y).RootLevel, shift, y);
        for (int y = top; y <= bottom; ++y) {
            for (int x = shift; x < MaxCol; ++x) {
                Cell(x, y) = Cell(x + 1, y);
                Over(x, y) = Over(x + 1, y);
            }
            ClearCell(*this, MaxCol, y);
        }
    }
    ComputeUsedCol();
    FinishMove(*this);
    return true;
}

/* delete row -> refuse bars, three-row signs and root data in the row; erase it, then every
   row below moves one row up */
bool TEditText::DeleteRow() {
    const int r = CursorRow;
    if (!InPage(CursorCol, r)) return false;
    if (PageLocked) {
        feedback_.Beep();
        return false;
    }
    for (int col = 0; col <= MaxCol; ++col) {
        const TXChar& c = Cell(col, r);
        if (c.Has(XF::FractionBar | XF::BarAbove | XF::TallMiddle | XF::TallEnd) ||
            !Over(col, r).IsZero()) {
            feedback_.Beep();
            return false;
        }
    }
    const TPageBackup backup(*this);
    for (int col = 0; col <= MaxCol; ++col) {
        if (Cell(col, r).IsZero()) continue;
        if (!WriteChar(0, col, r)) { // has beeped
            backup.Restore(*this);
            return false;
        }
    }
    for (int col = 0; col <= MaxCol; ++col) {
        for (int y = r; y < MaxRow; ++y) {
            Cell(col, y) = Cell(col, y + 1);
            Over(col, y) = Over(col, y + 1);
        }
        ClearCell(*this, col, MaxRow);
    }
    ShiftRootRows(*this, r, MaxRow - 1, -1);
    ComputeUsedRow();
    FinishMove(*this);
    return true;
}

/* bar cell -> [open column 0] write the bar character, mark the bar and its neighbours,
   advance the cursor */
bool TEditText::WriteBarCell(int col, int row, int* shifted) {
    if (row < 0 || row > MaxRow) {
        feedback_.Beep();
        return false;
    }
    if (col < 0) {
        if (!InsertCellAt(0, row)) return false;
        col = 0;
        if (shifted != nullptr) ++*shifted;
    }
    // The cursor has to pass the cell; at the last column it cannot, so nothing is written.
    if (col >= MaxCol) {
        feedback_.Beep();
        return false;
    }
    int written = col;
    if (WriteChar(BarChar, col, row, &written)) {
        col = written;
        TXChar& c = Cell(col, row);
        c.Set(XF::SymbolFont | XF::FractionBar);
        if (row > 0) Cell(col, row - 1).Set(XF::BarBelow);
        if (row < MaxRow) Cell(col, row + 1).Set(XF::BarAbove);
        UsedRow = std::max(UsedRow, std::min(row + 1, MaxRow));
        feedback_.CellsChanged(col, std::max(row - 1, 0), col, std::min(row + 1, MaxRow));
    }
    CursorCol = col;
    CursorRow = row;
    if (CursorCol >= MaxCol) {
        feedback_.Beep();
        return false;
    }
    CursorRight();
    Notify(*this, TEditEvent::UndoStep);
    return true;
}

/* fraction bar key -> extend the bar left of the cursor, or lay a short bar, or a bar under
   the text above; then lengthen it past the text above */
void TEditText::DrawFractionBar() {
    int k = CursorCol;
    const int r = CursorRow;
    if (r < 1 || r > MaxRow - 1 || k < 0 || k > MaxCol || ScriptMode == 2) {
        feedback_.Beep();
        return;
    }
    if (PageLocked) {
        feedback_.Beep();
        feedback_.Status(BarPageLocked);
        return;
    }
    auto blocked = [this] {
        feedback_.Beep();
        feedback_.Status(LineTooLong);
    };
    auto writeBar = [this, r](int from, int to) {
        for (int col = from; col <= to; ++col)
            if (!WriteBarCell(col, r)) return false;
        return true;
    };
    auto holds = [this](int col, int row) { return HoldsAny(*this, col, row); };

    if (k > 0 && IsBarCharCell(*this, k - 1, r)) {
        WriteBarCell(k, r);
        return;
    }
    // A bar right after another would join it: keep one column between fractions.
    if (k == 0 || (k >= 2 && IsBarCell(*this, k - 2, r))) {
        if (!InsertCell()) return blocked();
        ++k;
    }

    const bool underText =
        (holds(k - 1, r - 1) || holds(k + 1, r - 1)) && !Cell(k - 1, r - 1).Has(XF::TallEnd);
    if (!underText) {
        if (holds(k - 1, r)) {
            if (!InsertCell()) return blocked();
            ++k;
        }
        if (holds(k + 1, r) && !InsertCell()) return;
        if (!writeBar(k - 1, k + 1)) return;
    } else {
        if (k == 0) {
            if (!InsertCell()) return blocked();
            ++k;
        }
        int j = k - 1;
        while (j > 0 && (holds(j, r - 1) || holds(j, r + 1)))
            --j;
        if (j == 0 && (holds(0, r - 1) || holds(0, r + 1))) {
            CursorCol = 0;
            if (!InsertCell()) return blocked();
            ++k;
        }
        if (holds(j, r)) {
            CursorCol = j + 1;
            if (!InsertCell()) return blocked();
            ++j;
            ++k;
        }
        if (!writeBar(j, k)) return;
    }

    // The bar sticks out one column past the text above and below it.
    if (holds(k, r - 1) || holds(k + 1, r - 1)) {
        int j = k + 1;
        while (j <= MaxCol && (holds(j, r - 1) || holds(j, r + 1)))
            ++j;
        writeBar(k, std::min(j, MaxCol));
    }
}

/* three-row sign -> bottom piece, top piece, middle piece in one column */
bool TEditText::WriteTallSign(uint8_t top, uint8_t middle, uint8_t bottom, int row, int col,
                              int* columnWritten) {
    if (row < 1 || row > MaxRow - 1 || col < 0 || col > MaxCol) {
        feedback_.Beep();
        return false;
    }
    const bool replacing = Cell(col, row).Has(XF::TallMiddle);
    if (!replacing) {
        const uint32_t pieces = XF::TallMiddle | XF::TallEnd;
        if (Cell(col, row - 1).Has(pieces) || Cell(col, row + 1).Has(pieces) ||
            HoldsAny(*this, col, row - 1) || HoldsAny(*this, col, row + 1)) {
            feedback_.Beep();
            return false;
        }
    }

    const TPageBackup backup(*this);
    if (replacing) {
        // The old sign gives up its pieces to the new one; as a middle piece the old cell
        // would erase the new ends when it is overwritten.
        Cell(col, row - 1).Clear(XF::TallEnd);
        Cell(col, row + 1).Clear(XF::TallEnd);
        Cell(col, row).Clear(XF::TallMiddle);
    }
    int c = col, topCol = col, middleCol = col;
    bool ok = WriteChar(bottom, col, row + 1, &c);
    if (ok) {
        Cell(c, row + 1).Set(XF::TallEnd | XF::SymbolFont);
        ok = WriteChar(top, c, row - 1, &topCol);
    }
    if (ok) {
        Cell(topCol, row - 1).Set(XF::TallEnd | XF::SymbolFont);
        ok = WriteChar(middle, c, row, &middleCol);
    }
    // A piece that went to another column would leave the sign in pieces.
    if (!ok || topCol != c || middleCol != c) {
        backup.Restore(*this);
        if (ok) feedback_.Beep();
        return false;
    }
    Cell(c, row).SetFlags(XF::TallMiddle | XF::SymbolFont);
    feedback_.CellsChanged(c, row - 1, c, row + 1);
    CursorCol = c;
    CursorRow = row;
    CursorRight();
    if (columnWritten != nullptr) *columnWritten = c;
    return true;
}

/* integral template -> integral sign, limits b over a, function sign, "(x)dx" */
bool TEditText::WriteIntegralTemplate(int col, int row) {
    int k = col;
    if (!WriteTallSign(TallSigns::Integral, row, col, &k)) return false;
    // The template's letters are Latin whatever font is being typed; its sign is Symbol.
    auto put = [this](uint8_t ch, int c, int y, bool symbol) {
        if (!WriteChar(ch, c, y)) return false;
        if (symbol)
            Cell(c, y).Set(XF::SymbolFont);
        else
            Cell(c, y).Clear(XF::SymbolFont);
        return true;
    };
    if (!put('a', k + 1, row + 1, false) || !put('b', k + 1, row - 1, false) ||
        !put(FunctionSign, k + 2, row, true))
        return false;
    int c = k + 3;
    for (uint8_t ch : {'(', 'x', ')', 'd', 'x'}) {
        if (!put(ch, c, row, false)) return false;
        ++c;
    }
    CursorCol = std::min(c, MaxCol);
    CursorRow = row;
    return true;
}

/* root -> the sign at RootAnchor gets the area from the next column to RootArea's right
   column, RootArea's rows, at the lowest level free there, inside its parent's area */
bool TEditText::CreateRoot() {
    const int sc = RootAnchorCol, sr = RootAnchorRow;
    if (!InPage(sc, sr) || Cell(sc, sr).Ch != RootChar || !Cell(sc, sr).Has(XF::SymbolFont)) {
        feedback_.Beep();
        return false;
    }
    int right = RootArea.Right;
    if (ProgramState().State.load() == psIdle) right = std::min(right, UsedCol);
    right = std::min(right, MaxCol);
    const int left = sc + 1, top = RootArea.Top, bottom = RootArea.Bottom;
    if (left > right || top < 0 || top > bottom || bottom > MaxRow) {
        feedback_.Beep();
        return false;
    }

    const TPageBackup backup(*this);
    auto refuse = [&](const char* text) {
        backup.Restore(*this);
        feedback_.Message(text);
        return false;
    };
    if (Over(sc, sr).RootLevel != 0) RemoveRoot(Over(sc, sr).RootLevel, sc, sr);
    {
        TXOverlay& sign = Over(sc, sr);
        sign.RootTop = uint8_t(top);
        sign.RootBottom = uint8_t(bottom);
    }
    Over(sc, top).RootAnchorRow = uint8_t(sr);
    Over(sc, bottom).RootAnchorRow = uint8_t(sr);

    int parent = 0;
    for (int level = 1; level <= MaxRootLevel && parent == 0; ++level)
        if (HasLevel(Over(sc, sr).CoverMask, level)) parent = level;
    if (parent == MaxRootLevel) return refuse(TooManyRoots);
    uint8_t carried = 0;
    for (int x = left; x <= right; ++x) {
        for (int y = top; y <= bottom; ++y) {
            const uint8_t mask = Over(x, y).CoverMask;
            if (parent != 0 && !HasLevel(mask, parent)) return refuse(RootTooLarge);
            carried |= mask;
        }
    }
    int level = 1;
    while (level <= MaxRootLevel && HasLevel(carried, level))
        ++level;
    if (level > MaxRootLevel) return refuse(TooManyRoots);
    if (parent != 0 && level >= parent) {
        // The new root goes inside its parent: the parent and the roots around it move up.
        int pc = 0, pr = 0;
        if (!FindEnclosingRoot(*this, parent, sc, sr, pc, pr) || !PushRootUp(*this, pc, pr))
            return refuse(TooManyRoots);
        level = parent;
    }

    const bool writingResults = ProgramState().State.load() == psWritingResults;
    TXOverlay& sign = Over(sc, sr);
    sign.RootLevel = uint8_t(level);
    sign.OverlineMask |= 1;
    RaiseExtents(sc, sr);
    for (int x = left; x <= right; ++x) {
        Over(x, top).OverlineMask |= LevelBit(level);
        for (int y = top; y <= bottom; ++y) {
            Over(x, y).CoverMask |= LevelBit(level);
            if (writingResults) Cell(x, y).Set(XF::Result);
        }
    }
    RaiseExtents(right, bottom);
    Modified = true;
    feedback_.CellsChanged(sc, std::min(top, sr), right, std::max(bottom, sr));
    return true;
}

void TEditText::SetPageLock(bool on) {
    PageLocked = on;
    RepaintAll(*this);
    Notify(*this, TEditEvent::UndoStep);
}

void TEditText::ToggleUnlocked(const TRect& rect) {
    const int left = std::max(rect.Left, 0), right = std::min(rect.Right, MaxCol);
    const int top = std::max(rect.Top, 0), bottom = std::min(rect.Bottom, MaxRow);
    if (left > right || top > bottom) return;
    for (int x = left; x <= right; ++x)
        for (int y = top; y <= bottom; ++y)
            Over(x, y).LockFlags ^= LockUnlocked;
    UsedCol = std::max(UsedCol, right);
    UsedRow = std::max(UsedRow, bottom);
    Modified = true;
    feedback_.CellsChanged(left, top, right, bottom);
    Notify(*this, TEditEvent::UndoStep);
}

void TEditText::ToggleRemark(const TRect* selection) {
    TRect rect =
        selection != nullptr ? *selection : TRect{CursorCol, CursorRow, CursorCol, CursorRow};
    rect = {std::max(rect.Left, 0), std::max(rect.Top, 0), std::min(rect.Right, MaxCol),
            std::min(rect.Bottom, MaxRow)};
    for (int x = rect.Left; x <= rect.Right; ++x) {
        for (int y = rect.Top; y <= rect.Bottom; ++y) {
            TXChar& c = Cell(x, y);
            if (c.Has(XF::Remark)) {
                c.Clear(XF::Remark);
                continue;
            }
            c.Set(XF::Remark);
            RaiseExtents(x, y);
            if (Over(x, y).RootLevel != 0) RemoveRoot(Over(x, y).RootLevel, x, y);
        }
    }
    if (rect.Left > rect.Right || rect.Top > rect.Bottom) return;
    Modified = true;
    feedback_.CellsChanged(rect.Left, rect.Top, rect.Right, rect.Bottom);
}

bool TEditText::ToggleScript(bool superscript, const TRect* selection) {
    const uint32_t flag = superscript ? XF::Superscript : XF::Subscript;
    const uint32_t other = superscript ? XF::Subscript : XF::Superscript;
    auto toggle = [&](int x, int y) {
        TXChar& c = Cell(x, y);
        if (c.Ch == 0 || c.Has(XF::FractionBar | XF::TallMiddle | XF::TallEnd | other)) return;
        c.SetFlags(c.Flags() ^ flag);
        feedback_.CellsChanged(x, y, x, y);
        Modified = true;
    };
    if (selection != nullptr) {
        for (int x = std::max(selection->Left, 0); x <= std::min(selection->Right, MaxCol); ++x)
            for (int y = std::max(selection->Top, 0); y <= std::min(selection->Bottom, MaxRow); ++y)
                toggle(x, y);
        return false;
    }
    if (!InPage(CursorCol, CursorRow)) return false;
    if (Cell(CursorCol, CursorRow).Ch != 0) {
        toggle(CursorCol, CursorRow);
        return false;
    }
    ScriptMode = superscript ? 2 : 1;
    return true;
}

} // namespace quorbel
