#include "documents/WorksheetModel.h"

#include <algorithm>
#include <array>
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

void PageToModel(const TEditText& page, TWorksheetModel& model) {
    // The extent is found here rather than taken from the page's UsedCol and UsedRow, which
    // writes straight into the planes leave behind.
    const TRect used = page.UsedExtent();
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

void ModelToPage(const TWorksheetModel& model, TEditText& page) {
    page.MaxCol = PageCols - 1;
    page.MaxRow = PageRows - 1;
    // The list is in rows, the planes in columns. Written in the list's order, each cell of a
    // row lands a column (2 KB) from the last, and those all fall into the same few cache sets;
    // so the entries are first sorted by column (stably: the last entry of a place still wins),
    // and each column is then cleared down to its last used row and written from top to bottom.
    const std::vector<TCellEntry>* cells = &model.CellList;
    std::array<uint32_t, PageCols + 1> start{};
    uint32_t outside = 0;
    for (const TCellEntry& e : *cells) {
        ++start[size_t(uint8_t(e.Col)) + 1];
        outside |= uint32_t(uint32_t(e.Col) >= uint32_t(PageCols)) |
                   uint32_t(uint32_t(e.Row) >= uint32_t(PageRows));
    }
    // A model built in code may list any place; the page keeps those on it.
    std::vector<TCellEntry> onPage;
    if (outside != 0) {
        onPage = model.CellList;
        NormaliseCells(onPage);
        cells = &onPage;
        start.fill(0);
        for (const TCellEntry& e : onPage)
            ++start[size_t(e.Col) + 1];
    }
    for (size_t col = 0; col < PageCols; ++col)
        start[col + 1] += start[col];
    std::array<uint32_t, PageCols> next;
    std::copy_n(start.begin(), PageCols, next.begin());
    std::vector<uint32_t> byColumn(cells->size());
    for (uint32_t i = 0; i < uint32_t(cells->size()); ++i)
        byColumn[next[size_t((*cells)[i].Col)]++] = i;
    for (int col = 0; col < PageCols; ++col) {
        TXChar* cellCol = &page.Cells[size_t(TEditText::Index(col, 0))];
        TXOverlay* overCol = &page.Overlay[size_t(TEditText::Index(col, 0))];
        if (const size_t rows = UsedRows(page, col)) {
            std::memset(static_cast<void*>(cellCol), 0, rows * sizeof(TXChar));
            std::memset(static_cast<void*>(overCol), 0, rows * sizeof(TXOverlay));
        }
        for (uint32_t k = start[size_t(col)]; k < start[size_t(col) + 1]; ++k) {
            const TCellEntry& e = (*cells)[byColumn[k]];
            cellCol[e.Row] = e.Cell;
            overCol[e.Row] = e.Over;
        }
    }
    page.UsedCol = model.UsedCol;
    page.UsedRow = model.UsedRow;
    page.PageLocked = model.Settings.PageLocked;
    // A model built in code may carry any cursor; the page must never get one off the grid.
    page.CursorCol = std::clamp(model.Settings.CursorCol, 0, PageCols - 1);
    page.CursorRow = std::clamp(model.Settings.CursorRow, 0, PageRows - 1);
}

} // namespace quorbel
