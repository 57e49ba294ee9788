#include "worksheet/Edit.h"

#include "worksheet/RootGeometry.h"

#include <algorithm>
#include <cassert>

#include "worksheet/State.h"

namespace quorbel {

namespace {

constexpr int MaxRootLevel = 7;

constexpr std::array<uint8_t, 256> MakeCharClasses() {
    std::array<uint8_t, 256> t{};
    for (int c = '0'; c <= '9'; ++c)
        t[c] = ccDigit;
    for (int c = 'A'; c <= 'Z'; ++c)
        t[c] = ccCapital;
    for (int c = 'a'; c <= 'z'; ++c)
        t[c] = ccSmall;
    t['.'] = ccPoint;
    return t;
}

constexpr std::array<uint8_t, 256> CharClasses = MakeCharClasses();

} // namespace

uint8_t CharClass(uint8_t ch) {
    return CharClasses[ch];
}

TEditText::TEditText(IFeedback& feedback) : feedback_(feedback) {}

void TEditText::PutCell(int col, int row, const TXChar& c) {
    assert(InPage(col, row));
    if (!InPage(col, row)) return;
    Cell(col, row) = c;
    if (!c.IsZero()) RaiseExtents(col, row);
}

void TEditText::PutOverlay(int col, int row, const TXOverlay& o) {
    assert(InPage(col, row));
    if (!InPage(col, row)) return;
    Over(col, row) = o;
    if (!o.IsZero()) RaiseExtents(col, row);
}

void TEditText::RaiseExtents(int col, int row) {
    UsedCol = std::max(UsedCol, std::min(col, MaxCol));
    UsedRow = std::max(UsedRow, std::min(row, MaxRow));
}

void TEditText::Reset() {
    // The grid is always 256 x 256 here, so the extents of the grid are those of the page.
    MaxCol = PageCols - 1;
    MaxRow = PageRows - 1;
    Cells.fill(TXChar{});
    Overlay.fill(TXOverlay{});
    CursorCol = 1;
    CursorRow = 1;
    UsedCol = 0;
    UsedRow = 0;
}

bool TEditText::IsEmpty(int col, int row) const {
    if (!InPage(col, row)) return true;
    return ReadCell(col, row).IsZero() && Over(col, row).IsZero();
}

bool TEditText::TestFlag(int col, int row, int bit) const {
    if (!InPage(col, row) || bit < 0 || bit > 31) return false;
    // The flags are read as the 32-bit word at byte 1, so bits 24-31 are the route byte.
    const TXChar c = ReadCell(col, row);
    const uint32_t word = c.Flags() | uint32_t(c.RouteFlags) << 24;
    return (word >> bit) & 1;
}

bool TEditText::WriteChar(uint8_t ch, int col, int row, int* columnWritten) {
    if (!InPage(col, row)) {
        feedback_.Beep();
        return false;
    }
    Modified = true;
    if (ch != 0) {
        KeepFractionAligned(col, row);
        if (!InPage(col, row)) {
            feedback_.Beep();
            return false;
        }
    }

    TXChar& cell = Cell(col, row);
    if (cell.Has(XF::TallEnd) || IsCellLocked(col, row)) {
        feedback_.Beep();
        return false;
    }

    const uint32_t old = cell.Flags();
    TXChar c;
    c.Ch = ch;
    uint32_t flags = old & (XF::BarBelow | XF::BarAbove);
    if (ProgramState().SymbolFontActive.load()) flags |= XF::SymbolFont;
    if (ScriptMode == 2)
        flags |= XF::Superscript;
    else if (ScriptMode == 1)
        flags |= XF::Subscript;
    c.SetFlags(flags);
    PutCell(col, row, c);

    if ((old & XF::FractionBar) && ch != BarChar) {
        if (row > 0) Cell(col, row - 1).Clear(XF::BarBelow);
        if (row < PageRows - 1) Cell(col, row + 1).Clear(XF::BarAbove);
    }

    if (Over(col, row).RootLevel != 0) RemoveRoot(Over(col, row).RootLevel, col, row);

    if (old & XF::TallMiddle) {
        // Without its middle the sign is no sign any more: its ends go too.
        for (int r : {row - 1, row + 1}) {
            if (r < 0 || r >= PageRows) continue;
            Cell(col, r).Clear(XF::TallEnd);
            EraseCell(col, r);
        }
        feedback_.CellsChanged(col, std::max(row - 1, 0), col, std::min(row + 1, MaxRow));
    }

    feedback_.CellsChanged(col, row, col, row);
    if (columnWritten != nullptr) *columnWritten = col;
    return true;
}

bool TEditText::EraseCell(int col, int row) {
    // A refused erase must leave the cell as it was: clearing the character of a locked cell
    // or of a tall-sign end would break the lock or leave a sign without its piece.
    if (!WriteChar(0, col, row)) return false;
    TXChar& c = Cell(col, row);
    c.Ch = 0;
    c.FlagBytes[0] = 0;
    feedback_.CellsChanged(col, row, col, row);
    return true;
}

bool TEditText::IsCellLocked(int col, int row) const {
    if (ProgramState().State.load() == psWritingResults) return false;
    if (!PageLocked) return false;
    if (!InPage(col, row)) return true;
    return (Over(col, row).LockFlags & LockUnlocked) == 0;
}

bool TEditText::CheckPageLock() {
    if (!PageLocked) return false;
    feedback_.Beep();
    feedback_.Message("Page locked ! Remove Page Lock, then repeat");
    return true;
}

void TEditText::SaveCursor() {
    SavedCol = CursorCol;
    SavedRow = CursorRow;
}

void TEditText::RestoreCursor() {
    CursorCol = std::clamp(SavedCol, 0, MaxCol);
    CursorRow = std::clamp(SavedRow, 0, MaxRow);
}

void TEditText::CursorRight() {
    if (CursorCol >= MaxCol) {
        feedback_.Beep();
        return;
    }
    ++CursorCol;
}

void TEditText::CursorLeft() {
    if (CursorCol <= 0) {
        feedback_.Beep();
        return;
    }
    --CursorCol;
}

void TEditText::CursorDown() {
    if (CursorRow >= MaxRow) {
        feedback_.Beep();
        return;
    }
    ++CursorRow;
}

int TEditText::FindFirstTextColumn() {
    const int lastRow = std::clamp(CursorRow, 0, MaxRow);
    FoundCol = 0;
    for (int col = 0; col <= MaxCol && FoundCol == 0; ++col) {
        for (int row = 0; row <= lastRow; ++row) {
            const TXChar& c = Cell(col, row);
            // Character and first flag byte as one code: a typed colon only starts a block.
            const unsigned code = c.Ch | unsigned(c.FlagBytes[0]) << 8;
            if (code != 0 && code != ':') {
                FoundCol = col;
                break;
            }
        }
    }
    CursorCol = FoundCol;
    return FoundCol;
}

namespace {

// Whether any cell of [first, end) holds anything in either plane: word ORs that the compiler
// vectorises.
bool AnyUsed(const TXChar* cells, const TXOverlay* overlay, size_t first, size_t end) {
    uint64_t any = 0;
    for (size_t i = first; i < end; ++i) {
        uint64_t c, o;
        std::memcpy(&c, &cells[i], sizeof c);
        std::memcpy(&o, &overlay[i], sizeof o);
        any |= c | o;
    }
    return any != 0;
}

} // namespace

bool TEditText::ColumnEmpty(int col) const {
    const size_t first = size_t(Index(col, 0));
    return !AnyUsed(Cells.data(), Overlay.data(), first, first + size_t(PageRows));
}

int TEditText::LastUsedCol() const {
    for (int col = MaxCol; col > 0; --col)
        if (!ColumnEmpty(col)) return col;
    return 0;
}

// One pass down the columns, the order the planes are stored in: each column is tested below
// the last used row found so far and, when nothing is there, above it, with vectorised ORs;
// only a column that reaches lower is searched cell by cell from its bottom.
TRect TEditText::UsedExtent() const {
    TRect last{0, 0, 0, 0};
    for (int col = 0; col <= MaxCol; ++col) {
        const size_t first = size_t(Index(col, 0));
        const size_t split = first + size_t(last.Bottom) + 1, end = first + size_t(PageRows);
        if (!AnyUsed(Cells.data(), Overlay.data(), split, end)) {
            if (AnyUsed(Cells.data(), Overlay.data(), first, split)) last.Right = col;
            continue;
        }
        last.Right = col;
        for (int row = MaxRow; row > last.Bottom; --row) {
            if (!Cells[first + size_t(row)].IsZero() || !Overlay[first + size_t(row)].IsZero()) {
                last.Bottom = row;
                break;
            }
        }
    }
    return last;
}

int TEditText::LastUsedRow() const {
    return UsedExtent().Bottom;
}

void TEditText::ComputeUsedCol() {
    UsedCol = LastUsedCol();
}

void TEditText::ComputeUsedRow() {
    UsedRow = LastUsedRow();
}

void TEditText::RecomputeBarFlags(const TRect& r) {
    const int left = std::max(r.Left, 0), right = std::min(r.Right, MaxCol);
    const int top = std::max(r.Top, 0), bottom = std::min(r.Bottom, MaxRow);
    for (int col = left; col <= right; ++col)
        for (int row = top; row <= bottom; ++row)
            if (!Cell(col, row).IsZero()) Cell(col, row).Clear(XF::BarBelow | XF::BarAbove);
    // A bar in the first or last row has no numerator or denominator cell to mark.
    for (int col = left; col <= right; ++col) {
        for (int row = std::max(top, 1); row <= std::min(bottom, MaxRow - 1); ++row) {
            if (!Cell(col, row).Has(XF::FractionBar)) continue;
            Cell(col, row - 1).Set(XF::BarBelow);
            Cell(col, row + 1).Set(XF::BarAbove);
            // The cell under a bar in the last used row may have been empty.
            RaiseExtents(col, row + 1);
        }
    }
}

void TEditText::RecomputeRootCover(const TRect& r) {
    const int left = std::max(r.Left, 0), right = std::min(r.Right, MaxCol);
    const int top = std::max(r.Top, 0), bottom = std::min(r.Bottom, MaxRow);
    for (int col = left; col <= right; ++col)
        for (int row = top; row <= bottom; ++row)
            Over(col, row).CoverMask = 0;
    for (int col = left; col <= right; ++col) {
        for (int row = top; row <= bottom; ++row) {
            const TXOverlay& sign = Over(col, row);
            const int level = sign.RootLevel;
            if (level == 0 || level > MaxRootLevel) continue;
            const int rootTop = sign.RootTop, rootBottom = sign.RootBottom;
            for (int c = col + 1; c <= MaxCol && HasLevel(Over(c, rootTop).OverlineMask, level);
                 ++c) {
                for (int y = rootTop; y <= rootBottom; ++y)
                    Over(c, y).CoverMask |= LevelBit(level);
                RaiseExtents(c, rootBottom);
            }
        }
    }
}

void TEditText::RecomputeAll() {
    const TRect page{0, 0, MaxCol, MaxRow};
    RecomputeBarFlags(page);
    RecomputeRootCover(page);
}

// The root-sign cell of the root of the given level whose area holds (col, row).
bool FindEnclosingRoot(const TEditText& page, int level, int col, int row, int& signCol,
                       int& signRow) {
    if (!HasLevel(page.Over(col, row).CoverMask, level)) return false;
    int c = col - 1;
    while (c >= 0 && HasLevel(page.Over(c, row).CoverMask, level))
        --c;
    if (c < 0) return false;
    for (int r = 0; r <= page.MaxRow; ++r) {
        const TXOverlay& o = page.Over(c, r);
        if (o.RootLevel == level && o.RootTop <= row && row <= o.RootBottom) {
            signCol = c;
            signRow = r;
            return true;
        }
    }
    return false;
}

int RootAreaEnd(const TEditText& page, int signCol, int signRow) {
    const TXOverlay& sign = page.Over(signCol, signRow);
    int c = signCol;
    while (c + 1 <= page.MaxCol &&
           HasLevel(page.Over(c + 1, sign.RootTop).OverlineMask, sign.RootLevel))
        ++c;
    return c;
}

void RelabelRoot(TEditText& page, int signCol, int signRow, int to) {
    TXOverlay& sign = page.Over(signCol, signRow);
    const int from = sign.RootLevel;
    const int end = RootAreaEnd(page, signCol, signRow);
    for (int c = signCol + 1; c <= end; ++c) {
        TXOverlay& over = page.Over(c, sign.RootTop);
        over.OverlineMask = uint8_t((over.OverlineMask & ~LevelBit(from)) | LevelBit(to));
        for (int r = sign.RootTop; r <= sign.RootBottom; ++r) {
            TXOverlay& o = page.Over(c, r);
            if (HasLevel(o.CoverMask, from))
                o.CoverMask = uint8_t((o.CoverMask & ~LevelBit(from)) | LevelBit(to));
        }
    }
    sign.RootLevel = uint8_t(to);
}

namespace {

// Moves a root down from its level to level `to` when no cell of its area carries `to`.
bool DropRootLevel(TEditText& page, int signCol, int signRow, int to) {
    const TXOverlay& sign = page.Over(signCol, signRow);
    const int end = RootAreaEnd(page, signCol, signRow);
    for (int c = signCol + 1; c <= end; ++c)
        for (int r = sign.RootTop; r <= sign.RootBottom; ++r)
            if (HasLevel(page.Over(c, r).CoverMask, to)) return false;
    RelabelRoot(page, signCol, signRow, to);
    page.Feedback().CellsChanged(signCol, sign.RootTop, end, sign.RootBottom);
    return true;
}

} // namespace

void TEditText::RemoveRoot(int level, int col, int row) {
    if (!InPage(col, row)) return;
    TXOverlay& sign = Over(col, row);
    sign.OverlineMask &= uint8_t(~1u);
    sign.RootLevel = 0;
    const int top = sign.RootTop, bottom = sign.RootBottom;
    int end = col;
    if (level >= 1 && level <= MaxRootLevel) {
        for (int c = col + 1; c <= MaxCol && HasLevel(Over(c, top).OverlineMask, level); ++c) {
            Over(c, top).OverlineMask &= uint8_t(~LevelBit(level));
            for (int r = top; r <= bottom; ++r)
                Over(c, r).CoverMask &= uint8_t(~LevelBit(level));
            end = c;
        }
        // The level is free now: the roots around move down so that levels stay dense.
        int freed = level;
        for (int up = level + 1; up <= MaxRootLevel; ++up) {
            int signCol = 0, signRow = 0;
            if (!FindEnclosingRoot(*this, up, col, row, signCol, signRow)) break;
            if (!DropRootLevel(*this, signCol, signRow, freed)) break;
            freed = up;
        }
    }
    Over(col, top).RootAnchorRow = 0;
    Over(col, bottom).RootAnchorRow = 0;
    sign.RootTop = 0;
    sign.RootBottom = 0;
    feedback_.CellsChanged(col, std::min(top, row), end, std::max(bottom, row));
}

} // namespace quorbel
