#include "documents/WorksheetModel.h"

#include <algorithm>
#include <array>
#include <cassert>
#include <cstring>

namespace quorbel {

namespace {

// The last entry at a place, or null.
template <class TList> auto FindEntry(TList& cells, int col, int row) -> decltype(cells.data()) {
    for (auto it = cells.rbegin(); it != cells.rend(); ++it)
        if (it->Col == col && it->Row == row) return &*it;
    return nullptr;
}

} // namespace

TXChar TWorksheetModel::CellAt(int col, int row) const {
    const TCellEntry* e = FindEntry(CellList, col, row);
    return e ? e->Cell : TXChar{};
}

TXOverlay TWorksheetModel::OverAt(int col, int row) const {
    const TCellEntry* e = FindEntry(CellList, col, row);
    return e ? e->Over : TXOverlay{};
}

TCellEntry& TWorksheetModel::Entry(int col, int row) {
    if (TCellEntry* e = FindEntry(CellList, col, row)) return *e;
    const TCellEntry entry{col, row, {}, {}};
    const auto byKey = [](const TCellEntry& a, const TCellEntry& b) { return a.Key() < b.Key(); };
    auto at = CellList.end();
    if (TEditText::InPage(col, row) && std::is_sorted(CellList.begin(), CellList.end(), byKey))
        at = std::upper_bound(CellList.begin(), CellList.end(), entry, byKey);
    return *CellList.insert(at, entry);
}

bool CellsInOrder(const std::vector<TCellEntry>& cells) {
    int64_t last = -1;
    for (const TCellEntry& e : cells) {
        if (!TEditText::InPage(e.Col, e.Row) || e.Key() <= last || !e.Used()) return false;
        last = e.Key();
    }
    return true;
}

void NormaliseCells(std::vector<TCellEntry>& cells) {
    if (CellsInOrder(cells)) return;
    std::erase_if(cells, [](const TCellEntry& e) { return !TEditText::InPage(e.Col, e.Row); });
    std::stable_sort(cells.begin(), cells.end(),
                     [](const TCellEntry& a, const TCellEntry& b) { return a.Key() < b.Key(); });
    size_t kept = 0;
    for (size_t i = 0; i < cells.size(); ++i) {
        // Of the entries at one place the last one written counts.
        if (i + 1 < cells.size() && cells[i + 1].Key() == cells[i].Key()) continue;
        if (cells[i].Used()) cells[kept++] = cells[i];
    }
    cells.resize(kept);
}

const std::vector<TCellEntry>& OrderedCells(const std::vector<TCellEntry>& cells,
                                            std::vector<TCellEntry>& scratch) {
    if (CellsInOrder(cells)) return cells;
    scratch = cells;
    NormaliseCells(scratch);
    return scratch;
}

void BoundBoxRecord(TBoxRecord& r) {
    auto bound = [](int32_t& v, int32_t limit, int32_t low) { v = std::clamp(v, low, limit); };
    bound(r.AnchorCol, MaxBoxAnchorCell, -MaxBoxAnchorCell);
    bound(r.AnchorRow, MaxBoxAnchorCell, -MaxBoxAnchorCell);
    for (int32_t* v :
         {&r.AnchorDX, &r.AnchorDY, &r.Left, &r.Top, &r.DragX, &r.DragY, &r.ParentDX, &r.ParentDY})
        bound(*v, MaxBoxCoordinate, -MaxBoxCoordinate);
    bound(r.Width, MaxBoxExtent, 0);
    bound(r.Height, MaxBoxExtent, 0);
    r.Angle %= 3600;
    for (int64_t* id : {&r.Id, &r.ParentId})
        if (*id < 1 || *id > MaxBoxId) *id = 0;
}

void ComputeExtents(TWorksheetModel& model) {
    NormaliseCells(model.CellList);
    model.UsedCol = 0;
    model.UsedRow = model.CellList.empty() ? 0 : model.CellList.back().Row;
    for (const TCellEntry& e : model.CellList)
        model.UsedCol = std::max(model.UsedCol, e.Col);
}

namespace {

// Whether [first, end) of a column holds anything in either plane: word ORs that the compiler
// vectorises.
bool AnyUsed(const TEditText& page, size_t first, size_t end) {
    uint64_t any = 0;
    for (size_t i = first; i < end; ++i) {
        uint64_t c, o;
        std::memcpy(&c, &page.Cells[i], sizeof c);
        std::memcpy(&o, &page.Overlay[i], sizeof o);
        any |= c | o;
    }
    return any != 0;
}

// The rows of column col down to the last one that holds anything (0 when none does), found
// from the bottom in blocks.
size_t UsedRows(const TEditText& page, int col) {
    constexpr size_t Block = 32;
    const size_t first = size_t(TEditText::Index(col, 0));
    for (size_t end = PageRows; end > 0; end -= Block) {
        if (!AnyUsed(page, first + end - Block, first + end)) continue;
        while (page.Cells[first + end - 1].IsZero() && page.Overlay[first + end - 1].IsZero())
            --end;
        return end;
    }
    return 0;
}

} // namespace

void PageToModel(const TEditText& page, TWorksheetModel& model) {
    // The extent is found here rather than taken from the page's UsedCol and UsedRow, which
    // writes straight into the planes leave behind, and over the whole page whatever its
    // MaxCol and MaxRow say.
    TRect used;
    for (int col = 0; col < PageCols; ++col) {
        if (const int rows = int(UsedRows(page, col))) {
            used.Right = col;
            used.Bottom = std::max(used.Bottom, rows - 1);
        }
    }
    model.CellList.clear();
    for (int row = 0; row <= used.Bottom; ++row) {
        for (int col = 0; col <= used.Right; ++col) {
            const size_t i = size_t(TEditText::Index(col, row));
            const TCellEntry e{col, row, page.Cells[i], page.Overlay[i]};
            if (e.Used()) model.CellList.push_back(e);
        }
    }
    model.UsedCol = used.Right;
    model.UsedRow = used.Bottom;
    model.Settings.PageLocked = page.PageLocked;
    model.Settings.CursorCol = page.CursorCol;
    model.Settings.CursorRow = page.CursorRow;
}

void ModelToPage(const TWorksheetModel& model, TEditText& page) {
    page.MaxCol = PageCols - 1;
    page.MaxRow = PageRows - 1;
    // The list is in rows, the planes in columns. Written in the list's order, each cell of a
    // row lands a column (2 KB) from the last, and those all fall into the same two cache sets
    // of each plane; so the page is taken a few columns at a time: those columns are cleared
    // within the page's old extents, then every row's entries in them are written, which keeps
    // the cache lines being written few enough to stay. The rows' entries are found by where
    // each row starts in the list, so the list must be in order with each place once.
    // Every write into the page raises its extents to cover the cell written (the router
    // relies on that too), so clearing the rectangle they span empties the page.
    assert(page.ExtentsCover());
    const int oldCols = std::clamp(page.UsedCol, 0, PageCols - 1) + 1;
    const size_t oldRows = size_t(std::clamp(page.UsedRow, 0, PageRows - 1) + 1);
    // A model built in code may list places in any order, more than once or off the page.
    std::vector<TCellEntry> scratch;
    const std::vector<TCellEntry>& cells = OrderedCells(model.CellList, scratch);
    const TCellEntry* list = cells.data();
    const uint32_t count = uint32_t(cells.size());
    std::array<uint32_t, PageRows + 1> rowStart;
    uint32_t at = 0;
    for (int row = 0; row <= PageRows; ++row) {
        while (at < count && list[at].Row < row)
            ++at;
        rowStart[size_t(row)] = at;
    }
    std::array<uint32_t, PageRows> next;
    std::copy_n(rowStart.begin(), PageRows, next.begin());
    const int rows = count > 0 ? list[count - 1].Row + 1 : 0;
    int lastCol = 0;
    // Eight columns of both planes are sixteen cache lines a row, within the ways of two sets.
    constexpr int Group = 8;
    for (int first = 0; first < PageCols; first += Group) {
        for (int col = first; col < std::min(first + Group, oldCols); ++col) {
            const size_t top = size_t(TEditText::Index(col, 0));
            std::memset(static_cast<void*>(&page.Cells[top]), 0, oldRows * sizeof(TXChar));
            std::memset(static_cast<void*>(&page.Overlay[top]), 0, oldRows * sizeof(TXOverlay));
        }
        for (int row = 0; row < rows; ++row) {
            uint32_t k = next[size_t(row)];
            for (const uint32_t end = rowStart[size_t(row) + 1];
                 k < end && list[k].Col < first + Group; ++k) {
                const size_t i = size_t(TEditText::Index(list[k].Col, row));
                page.Cells[i] = list[k].Cell;
                page.Overlay[i] = list[k].Over;
                lastCol = std::max(lastCol, list[k].Col);
            }
            next[size_t(row)] = k;
        }
    }
    // The model's extents, raised to its cells should a model built in code say less, so that
    // the page's extents keep covering everything on it.
    page.UsedCol = std::max(model.UsedCol, lastCol);
    page.UsedRow = std::max(model.UsedRow, rows - 1);
    page.PageLocked = model.Settings.PageLocked;
    // A model built in code may carry any cursor; the page must never get one off the grid.
    page.CursorCol = std::clamp(model.Settings.CursorCol, 0, PageCols - 1);
    page.CursorRow = std::clamp(model.Settings.CursorRow, 0, PageRows - 1);
}

} // namespace quorbel
