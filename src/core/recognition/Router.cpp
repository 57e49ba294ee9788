#include "recognition/Router.h"

#include <algorithm>
#include <bit>
#include <cassert>
#include <cstring>

#include "worksheet/CharMap.h"
#include "worksheet/State.h"

namespace quorbel {

namespace {

constexpr uint16_t ErrFractionShort = 111;
constexpr uint16_t ErrNoLowerLimit = 126;
constexpr uint16_t ErrNoUpperLimit = 127;
constexpr uint16_t ErrStartUndefined = 144;
constexpr uint16_t ErrNoRightBracket = 185;

// Symbol-font pieces the router recognises by their byte.
constexpr uint8_t IntegralMiddle = 0xF4;
constexpr uint8_t TallSquareLeftMiddle = 0xEA;
constexpr uint8_t TallSquareLeftTop = 0xE9;
constexpr uint8_t TallSquareLeftBottom = 0xEB;
constexpr uint8_t TallSquareRightTop = 0xF9;
constexpr uint8_t TallSquareRightMiddle = 0xFA;
constexpr uint8_t TallSquareRightBottom = 0xFB;

// The character with its font and bar bit: what the formula reader dispatches on.
uint16_t Code(const TXChar& c) {
    return uint16_t(c.Ch | c.FlagBytes[0] << 8);
}

bool IsSymbol(const TXChar& c, uint8_t ch) {
    return c.Ch == ch && c.FlagBytes[0] == 0x01;
}

bool AllZero(const TXChar& c) {
    return std::bit_cast<uint64_t>(c) == 0;
}

// Content for the block search: any byte set, and neither a result nor a remark.
bool IsContent(const TXChar& c) {
    return !AllZero(c) && !c.Has(XF::Result | XF::Remark);
}

bool IsMainCandidate(const TXChar& c) {
    if (c.Has(XF::Result | XF::Remark) || Code(c) == 0) return false;
    if (!c.Has(XF::TallEnd)) return true;
    // The outer pieces of a tall right square bracket end the rows of a field.
    return IsSymbol(c, TallSquareRightTop) || IsSymbol(c, TallSquareRightBottom);
}

} // namespace

TRouter::TRouter(TEditText& page) : Links(PageCells), Marks(PageCells), page_(page) {
    Blocks.reserve(1024);
}

void TRouter::CleanUpAndReset() {
    hasHead_ = false;
    head_ = {};
    last_ = {};
    ScanCol = 0;
    ScanRow = 0;
    Blocks.clear();
    // Links and marks of the last routing lie inside the area it linked and marked: clearing
    // that leaves both lists empty.
    for (int col = 0; col <= linkedRight_; ++col)
        std::fill_n(&Links[size_t(TEditText::Index(col, 0))], linkedBottom_ + 1, TLink{});
    linkedRight_ = linkedBottom_ = -1;
    std::fill_n(Marks.begin(), markEnd_, 0);
    markEnd_ = 0;
    int markEnd = 0;

    // One pass over the plane, a cell at a time as a 64-bit word: Ch in byte 0, the flags
    // in bytes 1-3, the router's bytes 4-6.
    constexpr uint64_t flag = 8; // shift of the flag bits within the word
    constexpr uint64_t barBit = uint64_t(XF::FractionBar) << flag;
    constexpr uint64_t skipBits = uint64_t(XF::Result | XF::Remark) << flag;
    constexpr uint64_t routerBytes = 0x00FFFFFF00000000ull | uint64_t(XF::BlockStart) << flag;
    constexpr uint64_t charBytes = 0xFFFF;
    constexpr uint64_t barSides = uint64_t(XF::BarBelow | XF::BarAbove) << flag;
    // Beyond the last used column and row both planes are empty: nothing to clean or mark.
    // The page's extents are kept by every write into it, so they bound the pass without a
    // search of both planes.
    assert(page_.ExtentsCover());
    Extent = {0, 0, std::clamp(page_.UsedCol, 0, page_.MaxCol),
              std::clamp(page_.UsedRow, 0, page_.MaxRow)};
    const int cols = Extent.Right + 1, rows = Extent.Bottom + 1;
    for (int col = 0; col < cols; ++col) {
        TXChar* column = &page_.Cells[TEditText::Index(col, 0)];
        uint64_t above = 0;
        for (int row = 0; row < rows; ++row) {
            uint64_t v = std::bit_cast<uint64_t>(column[row]);
            if (v == 0) {
                // Most of a page is empty: step over the next four cells at a time while they
                // are empty too.
                while (row + 4 < rows && (std::bit_cast<uint64_t>(column[row + 1]) |
                                          std::bit_cast<uint64_t>(column[row + 2]) |
                                          std::bit_cast<uint64_t>(column[row + 3]) |
                                          std::bit_cast<uint64_t>(column[row + 4])) == 0)
                    row += 4;
                above = 0;
                continue;
            }
            const uint64_t original = v;
            // Bar neighbour bits that lost their bar, and lowered marks left on emptied cells.
            if (v & barSides) {
                const uint64_t below =
                    row + 1 < PageRows ? std::bit_cast<uint64_t>(column[row + 1]) : 0;
                if ((v & uint64_t(XF::BarBelow) << flag) && !(below & barBit))
                    v &= ~(uint64_t(XF::BarBelow) << flag);
                if ((v & uint64_t(XF::BarAbove) << flag) && !(above & barBit))
                    v &= ~(uint64_t(XF::BarAbove) << flag);
            }
            const bool noChar = (v & charBytes) == 0;
            if (noChar) v &= ~(uint64_t(XF::Subscript) << flag);
            v &= ~routerBytes;
            if (v != 0 && !(v & skipBits)) {
                Marks[MarkIndex(col, row)] = 1;
                markEnd = std::max(markEnd, MarkIndex(col, row) + 1);
            }
            if (noChar) v &= ~(uint64_t(XF::Remark) << flag);
            if (v != original) column[row] = std::bit_cast<TXChar>(v);
            above = original;
        }
    }
    markEnd_ = markEnd;
}

bool TRouter::FindNextMarked(int& col, int& row) {
    const int from = MarkIndex(ScanCol, ScanRow);
    if (from >= markEnd_) return false;
    const void* hit = std::memchr(&Marks[size_t(from)], 1, size_t(markEnd_ - from));
    if (hit == nullptr) return false;
    const int i = int(static_cast<const uint8_t*>(hit) - Marks.data());
    ScanRow = row = i / PageCols;
    ScanCol = col = i % PageCols;
    return true;
}

bool TRouter::RouteAll() {
    Errors().SetErrorGrid(&page_);
    CleanUpAndReset();
    const bool registered = page_.BlockListOn && !BlockList.empty();
    auto fail = [this] {
        // The scanner takes no rectangle of a routing that stopped half-way.
        for (TRoutedBlock& b : Blocks)
            b.SameFromStart = false;
        return false;
    };
    int col = 0, row = 0;
    while (FindNextMarked(col, row)) {
        TRect r;
        if (BlockRect(col, row, r)) {
            // The start cell: the one character of the block's first column that is not the
            // top or bottom of a three-row sign.
            int startRow = -1;
            for (int y = r.Top; y <= r.Bottom; ++y) {
                const TXChar c = page_.ReadCell(r.Left, y);
                if (Code(c) == 0 || c.Has(XF::TallEnd)) continue;
                if (startRow >= 0) {
                    SetError(ErrStartUndefined, r.Left, y);
                    return fail();
                }
                startRow = y;
            }
            if (startRow < 0) {
                SetError(ErrStartUndefined, r.Left, r.Top);
                return fail();
            }
            if (registered && std::find(BlockList.begin(), BlockList.end(), r) != BlockList.end())
                page_.Cell(col, startRow).RouteFlags |= RouteRegistered;
            page_.Cell(r.Left, startRow).Set(XF::BlockStart);
            Blocks.push_back(
                {r, {r.Left, startRow}, !registered && col == r.Left && row == startRow});
            if (!LinkBlock(r.Left, r.Right, r.Top, r.Bottom)) return fail();
        }
        for (int y = r.Top; y <= r.Bottom; ++y)
            std::memset(&Marks[size_t(MarkIndex(r.Left, y))], 0, size_t(r.Right - r.Left + 1));
    }
    // A start mark inside a block ends its row spans where the routing went on, or the other
    // way round: such a block is found again by the scanner. Its own start is the one mark
    // inside a block that no other block's start lies in.
    constexpr uint64_t startBit = uint64_t(XF::BlockStart) << 8;
    for (TRoutedBlock& b : Blocks) {
        if (!b.SameFromStart) continue;
        int starts = 0;
        for (int y = b.Rect.Top; y <= b.Rect.Bottom; ++y) {
            const TXChar* cell = &page_.Cells[size_t(TEditText::Index(b.Rect.Left, y))];
            for (int x = b.Rect.Left; x <= b.Rect.Right; ++x, cell += PageRows)
                starts += (std::bit_cast<uint64_t>(*cell) & startBit) != 0;
        }
        b.SameFromStart = starts == 1;
    }
    return true;
}

bool TRouter::BlockRect(int col, int row, TRect& rect) {
    if (col < 0 || row < 0 || col > page_.MaxCol || row > page_.MaxRow) return false;
    int left = 0, right = 0;
    bool up = false, down = false;
    RowSpan(col, row, left, right, up, down);
    rect = {left, row, right, row};
    bool more = up;
    for (int y = row - 1; more && y >= 0; --y) {
        bool ignored = false;
        RowSpan(col, y, left, right, more, ignored);
        rect.Left = std::min(rect.Left, left);
        rect.Right = std::max(rect.Right, right);
        rect.Top = y;
    }
    more = down;
    for (int y = row + 1; more && y <= page_.MaxRow; ++y) {
        bool ignored = false;
        RowSpan(col, y, left, right, ignored, more);
        rect.Left = std::min(rect.Left, left);
        rect.Right = std::max(rect.Right, right);
        rect.Bottom = y;
    }
    return true;
}

bool TRouter::InBrackets(int col, int row) const {
    if (row < 0 || row > page_.MaxRow) return false;
    int depth = 0;
    for (int x = 0; x <= std::min(col, page_.MaxCol); ++x) {
        const TXChar c = page_.ReadCell(x, row);
        const bool symbol = c.FlagBytes[0] == 0x01;
        if (c.Ch == '[' || (symbol && c.Ch >= TallSquareLeftTop && c.Ch <= TallSquareLeftBottom))
            ++depth;
        else if (c.Ch == ']' ||
                 (symbol && c.Ch >= TallSquareRightTop && c.Ch <= TallSquareRightBottom))
            --depth;
    }
    return depth > 0;
}

// A BlockStart cell or a colon ends a row span unless square brackets enclose it.
bool TRouter::IsRowStop(const TXChar& c, int bracketCol, int row) const {
    return (c.Has(XF::BlockStart) || c.Ch == ':') && !InBrackets(bracketCol, row);
}

void TRouter::VerticalCheck(int col, int row, bool& up, bool& down) const {
    const TXChar& c = page_.Cell(col, row);
    // An empty cell in both planes says nothing either way.
    if (AllZero(c) && page_.Over(col, row).IsZero()) return;
    if (!c.Has(XF::Result | XF::Remark)) {
        if (c.Has(XF::TallMiddle)) {
            up = down = true;
        } else if (c.Has(XF::TallEnd)) {
            if (row > 0 && page_.Cell(col, row - 1).Has(XF::TallMiddle)) up = true;
            if (row < page_.MaxRow && page_.Cell(col, row + 1).Has(XF::TallMiddle)) down = true;
        }
        if (c.Has(XF::FractionBar)) {
            up = down = true;
        } else {
            up = up || c.Has(XF::BarAbove);
            down = down || c.Has(XF::BarBelow);
        }
    }
    const TXOverlay& o = page_.Over(col, row);
    if (o.IsZero()) return;
    // The root area goes on below this cell unless the row below starts a new overline, and
    // above it unless this row carries the overline.
    if (row < page_.MaxRow) {
        const TXOverlay& below = page_.Over(col, row + 1);
        if ((o.CoverMask & below.CoverMask & ~below.OverlineMask & 0xFE) != 0) down = true;
    }
    if (row > 0) {
        const TXOverlay& above = page_.Over(col, row - 1);
        if ((o.CoverMask & above.CoverMask & ~o.OverlineMask & 0xFE) != 0) up = true;
    }
}

// The right scan of a row span from column from + 1; returns the last content column.
int TRouter::ScanRight(int from, int row, int space, int right, bool& up, bool& down) {
    int gap = 0;
    for (int x = from + 1; x <= page_.MaxCol; ++x) {
        const TXChar& c = page_.Cell(x, row);
        if (AllZero(c) && page_.Over(x, row).IsZero()) {
            // An empty cell: part of the gap, and nothing for the vertical check.
            if (++gap >= space) break;
            continue;
        }
        if (!IsContent(c) && !(page_.Over(x, row).LockFlags & LockUnlocked)) {
            if (++gap >= space) break;
        } else {
            right = x;
            if (IsRowStop(c, x - 1, row)) break;
            gap = 0;
        }
        VerticalCheck(x, row, up, down);
    }
    return right;
}

bool TRouter::RowSpan(int col, int row, int& left, int& right, bool& extendsUp, bool& extendsDown) {
    if (col < 0 || row < 0 || col > page_.MaxCol || row > page_.MaxRow) return false;
    const int space = ProgramState().ColumnSpace.load(std::memory_order_relaxed);
    extendsUp = extendsDown = false;

    int gap = 0;
    int last = col;
    for (int x = col; x >= 0; --x) {
        const TXChar& c = page_.Cell(x, row);
        if (AllZero(c) && page_.Over(x, row).IsZero()) {
            if (++gap >= space) break;
            continue;
        }
        if (IsContent(c)) {
            last = x;
            gap = 0;
            if (IsRowStop(c, x - 1, row)) break;
        } else if (++gap >= space) {
            break;
        }
        VerticalCheck(x, row, extendsUp, extendsDown);
    }
    left = std::max(last, 0);

    // A formula that opens with a colon runs to the last content of its row.
    const int rightSpace = page_.Cell(col, row).Ch == ':' ? page_.MaxCol : space;
    right = ScanRight(col, row, rightSpace, col, extendsUp, extendsDown);

    // A result column may stand far to the right of its formula: an "=" beyond the gap
    // carries the row on.
    for (;;) {
        const TXChar& end = page_.Cell(right, row);
        if (end.Has(XF::BlockStart) || end.Ch == ':') break;
        int x = right + std::max(space, 1);
        while (x <= page_.MaxCol && !IsContent(page_.Cell(x, row)))
            ++x;
        if (x > page_.MaxCol || Code(page_.Cell(x, row)) != '=') break;
        right = ScanRight(x, row, rightSpace, x, extendsUp, extendsDown);
    }
    right = std::min(right, page_.MaxCol);

    std::memset(&Marks[size_t(MarkIndex(left, row))], 0, size_t(right - left + 1));
    return true;
}

void TRouter::Link(int col, int row) {
    if (!hasHead_) {
        hasHead_ = true;
        head_ = {col, row};
    } else {
        TLink& l = Links[TEditText::Index(last_.Col, last_.Row)];
        linkedRight_ = std::max(linkedRight_, last_.Col);
        linkedBottom_ = std::max(linkedBottom_, last_.Row);
        l.HasNext = 1;
        l.Col = uint8_t(col);
        l.Row = uint8_t(row);
    }
    last_ = {col, row};
    TXChar& c = page_.Cell(col, row);
    c.SourceCol = uint8_t(col);
    c.SourceRow = uint8_t(row);
}

int TRouter::FindMainCell(int x, int top, int bottom) {
    for (int y = top; y <= bottom; ++y) {
        // Every cell looked at belongs to this block now (only cells with content carry a
        // mark at all).
        Marks[size_t(MarkIndex(x, y))] = 0;
        if (IsMainCandidate(page_.Cell(x, y))) return y;
    }
    return -1;
}

bool TRouter::ColumnClearAround(int x, int y, int top, int bottom) const {
    for (int r = top; r <= bottom; ++r)
        if (r != y && Code(page_.ReadCell(x, r)) != 0) return false;
    return true;
}

/* block -> { column } ; column -> main cell [ fraction | integral | field ] */
bool TRouter::LinkBlock(int a, int b, int top, int bottom) {
    top = std::max(top, 0);
    bottom = std::min(bottom, page_.MaxRow);
    b = std::min(b, page_.MaxCol);
    if (top > bottom) return true;
    int lastMainRow = top;
    for (int x = std::max(a, 0); x <= b; ++x) {
        const int y = FindMainCell(x, top, bottom);
        if (y < 0) {
            if (page_.Cell(x, lastMainRow).Has(XF::BlockStart)) Link(x, lastMainRow);
            continue;
        }
        lastMainRow = y;
        const TXChar& c = page_.Cell(x, y);
        const bool bar = c.Has(XF::FractionBar) && !c.Has(XF::BarEnd);
        // A bar below the main cell has its numerator standing in its first column: the bar
        // does not stick out. Read on, the bar and the denominator would be dropped without a
        // word and the numerator alone would count.
        if (!bar) {
            for (int r = y + 1; r <= bottom; ++r) {
                const TXChar& below = page_.Cell(x, r);
                if (below.Has(XF::FractionBar) && !below.Has(XF::Result) &&
                    !below.Has(XF::Remark)) {
                    SetError(ErrFractionShort, x, r);
                    return false;
                }
            }
        }
        Link(x, y);
        int lastCol = x;
        if (bar) {
            if (!LinkFraction(x, y, top, bottom, lastCol)) return false;
        } else if (IsSymbol(c, IntegralMiddle)) {
            return LinkIntegral(x, y, b, top, bottom);
        } else if (IsSymbol(c, TallSquareLeftMiddle)) {
            if (!LinkField(x, y, lastCol)) return false;
        }
        x = lastCol;
    }
    return true;
}

/* fraction -> bar numerator denominator bar-end ; the bar sticks out on both sides */
bool TRouter::LinkFraction(int x, int y, int top, int bottom, int& lastCol) {
    if (!ColumnClearAround(x, y, top, bottom)) {
        SetError(ErrFractionShort, x, y);
        return false;
    }
    int e = x;
    while (e < page_.MaxCol && page_.Cell(e + 1, y).Has(XF::FractionBar))
        ++e;
    page_.Cell(e, y).Set(XF::BarEnd);
    if (!ColumnClearAround(e, y, top, bottom)) {
        SetError(ErrFractionShort, e, y);
        return false;
    }
    if (!LinkBlock(x, e, top, y - 1) || !LinkBlock(x, e, y + 1, bottom)) return false;
    Link(e, y);
    lastCol = e;
    return true;
}

/* integral -> sign upper-limit lower-limit body rest */
bool TRouter::LinkIntegral(int x, int y, int b, int top, int bottom) {
    if (y > 0) Marks[size_t(MarkIndex(x, y - 1))] = 0;
    if (y < page_.MaxRow) Marks[size_t(MarkIndex(x, y + 1))] = 0;
    auto filled = [&](int col, int row) { return Code(page_.ReadCell(col, row)) != 0; };
    if (x >= page_.MaxCol || y >= page_.MaxRow || !filled(x + 1, y + 1)) {
        SetError(ErrNoLowerLimit, x, y);
        return false;
    }
    if (y == 0 || !filled(x + 1, y - 1)) {
        SetError(ErrNoUpperLimit, x, y);
        return false;
    }
    // The body starts in the first column past the longer limit; it stays on the page.
    int j = x + 1;
    for (int row : {y - 1, y + 1}) {
        int k = x + 1;
        while (k <= page_.MaxCol && filled(k, row))
            ++k;
        j = std::max(j, k);
    }
    j = std::min(j, page_.MaxCol);
    return LinkBlock(x + 1, j, top, y - 1) && LinkBlock(x + 1, j, y + 1, bottom) &&
           LinkBlock(x + 1, j, y, y) && LinkBlock(j + 1, b, top, bottom);
}

/* field -> [ upper-row middle-row lower-row ] in tall square brackets */
bool TRouter::LinkField(int x, int y, int& lastCol) {
    int k = x + 1;
    while (k <= page_.MaxCol && !IsSymbol(page_.Cell(k, y), TallSquareRightMiddle))
        ++k;
    if (k > page_.MaxCol) {
        SetError(ErrNoRightBracket, x, y);
        return false;
    }
    for (int row = y - 1; row <= y + 1; ++row)
        if (!LinkBlock(x + 1, k, row, row)) return false;
    lastCol = k;
    return true;
}

std::vector<TCellPos> TRouter::ReadingOrder() const {
    std::vector<TCellPos> order;
    if (!hasHead_) return order;
    std::vector<uint8_t> seen(PageCells);
    TCellPos p = head_;
    for (;;) {
        uint8_t& s = seen[TEditText::Index(p.Col, p.Row)];
        if (s) break;
        s = 1;
        order.push_back(p);
        if (!NextLink(p.Col, p.Row, p)) break;
    }
    return order;
}

namespace {

void AppendPair(std::string& out, int a, int b) {
    out += std::to_string(a);
    out += ',';
    out += std::to_string(b);
}

} // namespace

std::string DumpBlocks(const TRouter& router) {
    std::string out;
    for (const TRoutedBlock& b : router.Blocks) {
        out += "block ";
        AppendPair(out, b.Rect.Left, b.Rect.Top);
        out += "..";
        AppendPair(out, b.Rect.Right, b.Rect.Bottom);
        out += " start ";
        AppendPair(out, b.Start.Col, b.Start.Row);
        out += '\n';
    }
    return out;
}

std::string DumpReadingOrder(const TRouter& router) {
    std::string out;
    const TEditText& page = router.Page();
    bool lineOpen = false;
    for (const TCellPos& p : router.ReadingOrder()) {
        const bool start = std::any_of(router.Blocks.begin(), router.Blocks.end(),
                                       [&](const TRoutedBlock& b) { return b.Start == p; });
        if (lineOpen) out += start ? "\n" : " ";
        lineOpen = true;
        const TXChar& c = page.Cell(p.Col, p.Row);
        const char32_t u = CellToUnicode(c.Ch, c.Has(XF::SymbolFont));
        if (c.Has(XF::FractionBar))
            out += "\xE2\x94\x80"; // the bar as the page text form writes it
        else if (u == 0)
            out += "\xC2\xB7";
        else
            AppendUtf8(out, u);
        out += '(';
        AppendPair(out, p.Col, p.Row);
        out += ')';
    }
    if (lineOpen) out += "\n";
    return out;
}

} // namespace quorbel
