#include "documents/WorksheetModel.h"

#include <algorithm>

namespace quorbel {

TWorksheetModel::TWorksheetModel() : Cells(PageCells), Overlay(PageCells) {}

bool TWorksheetModel::HasPlanes() const {
    return Cells.size() == size_t(PageCells) && Overlay.size() == size_t(PageCells);
}

void TWorksheetModel::AllocatePlanes() {
    if (HasPlanes()) return;
    // Value-initialising an empty vector compiles to one clear of the memory, where filling
    // it with a copy of an empty cell stores every cell on its own.
    Cells.clear();
    Overlay.clear();
    Cells.resize(PageCells);
    Overlay.resize(PageCells);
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
    model.UsedCol = 0;
    model.UsedRow = 0;
    if (!model.HasPlanes()) return;
    for (int col = 0; col < PageCols; ++col) {
        for (int row = 0; row < PageRows; ++row) {
            if (!model.CellUsed(col, row)) continue;
            model.UsedCol = std::max(model.UsedCol, col);
            model.UsedRow = std::max(model.UsedRow, row);
        }
    }
}

void PageToModel(const TEditText& page, TWorksheetModel& model) {
    model.AllocatePlanes();
    std::copy(page.Cells.begin(), page.Cells.end(), model.Cells.begin());
    std::copy(page.Overlay.begin(), page.Overlay.end(), model.Overlay.begin());
    model.UsedCol = page.UsedCol;
    model.UsedRow = page.UsedRow;
    model.Settings.PageLocked = page.PageLocked;
    model.Settings.CursorCol = page.CursorCol;
    model.Settings.CursorRow = page.CursorRow;
}

void ModelToPage(const TWorksheetModel& model, TEditText& page) {
    // A model whose planes were never allocated stands for an empty page.
    if (model.HasPlanes()) {
        std::copy(model.Cells.begin(), model.Cells.end(), page.Cells.begin());
        std::copy(model.Overlay.begin(), model.Overlay.end(), page.Overlay.begin());
    } else {
        page.Cells.fill(TXChar{});
        page.Overlay.fill(TXOverlay{});
    }
    page.MaxCol = PageCols - 1;
    page.MaxRow = PageRows - 1;
    page.UsedCol = model.UsedCol;
    page.UsedRow = model.UsedRow;
    page.PageLocked = model.Settings.PageLocked;
    // A model built in code may carry any cursor; the page must never get one off the grid.
    page.CursorCol = std::clamp(model.Settings.CursorCol, 0, PageCols - 1);
    page.CursorRow = std::clamp(model.Settings.CursorRow, 0, PageRows - 1);
}

} // namespace quorbel
