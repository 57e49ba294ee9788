// Arbitrary bytes opened as a worksheet file the way the window opens one: the reader, the
// directory dump, the boxes made live in a box list over a page and laid out on its cells
// (drawn, placed, scrolled), then written back from the live list and read once more.

#include <memory>
#include <string>

#include "FuzzTargets.h"
#include "boxes/ObjectBoxes.h"
#include "calc/Errors.h"
#include "documents/BoxRecords.h"
#include "documents/WorksheetFile.h"
#include "worksheet/Edit.h"
#include "worksheet/Feedback.h"
#include "worksheet/State.h"

namespace quorbel {

namespace {

// The boxes of model live in list, as opening a file leaves them, and moved about as
// scrolling and a change of font size move them.
void LayOut(const TWorksheetModel& model, TBoxList& list, TBoxExtrasStore& extras) {
    RecordsToBoxes(model.Boxes, list, extras);
    for (const auto& box : list.Boxes())
        if (box->IsRendered()) list.Redraw(*box);
    list.RepositionAll(true);
    list.View.LeftCol = 200;
    list.View.TopRow = 255;
    list.View.LineWidth = 1;
    list.RepositionAll(false);
    list.View.ColWidth = 3;
    list.View.RowHeight = 2;
    list.View.LeftCol = 0;
    list.View.TopRow = 0;
    list.RepositionAll(true);
}

} // namespace

TFuzzResult FuzzWorksheetFile(const uint8_t* data, size_t size) {
    TProgramStateScope state;
    TErrorsScope errors;
    const TByteView bytes(data, size);
    auto model = std::make_unique<TWorksheetModel>();
    TFileIssue issue;
    const bool ok = ReadWorksheet(bytes, *model, &issue);
    if (ok != (issue.Error == TFileError::None))
        return {TFuzzOutcome::Fault, ok ? "an error on success" : "a failure without an error"};
    DumpDirectory(bytes);
    if (!ok) return {TFuzzOutcome::Error, std::string(FileErrorText(issue.Error))};

    TSilentFeedback feedback;
    TEditText page(feedback);
    TBoxList list(page);
    TBoxExtrasStore extras;
    LayOut(*model, list, extras);
    std::vector<TBoxRecord> live;
    BoxesToRecords(list, extras, live);
    if (live.size() != model->Boxes.size())
        return {TFuzzOutcome::Fault, "the live list does not hold every box"};
    model->Boxes = std::move(live);

    TBytes written;
    if (!WriteWorksheet(*model, written)) return {TFuzzOutcome::Error, "too large to write"};
    auto again = std::make_unique<TWorksheetModel>();
    again->Settings = model->Settings;
    TErrorsScope second;
    if (!ReadWorksheet(written, *again, &issue))
        return {TFuzzOutcome::Fault,
                "what was written does not read: " + std::string(FileErrorText(issue.Error))};
    if (again->CellList != model->CellList)
        return {TFuzzOutcome::Fault, "the cells do not come back"};
    // A page that held something else takes the cells, and holds exactly them, with the
    // extents a file's load finds.
    for (int row = 0; row < PageRows; row += 5) {
        page.Cell(row * 7 % PageCols, row).Ch = 'o';
        page.RaiseExtents(row * 7 % PageCols, row);
    }
    ModelToPage(*again, page);
    auto taken = std::make_unique<TWorksheetModel>();
    PageToModel(page, *taken);
    if (taken->CellList != model->CellList)
        return {TFuzzOutcome::Fault, "the page does not hold the cells read"};
    auto loaded = std::make_unique<TWorksheetModel>();
    if (!LoadWorksheet(bytes, *loaded) || loaded->UsedCol != taken->UsedCol ||
        loaded->UsedRow != taken->UsedRow)
        return {TFuzzOutcome::Fault, "the extents of a load are not the page's"};
    TBoxList back(page);
    TBoxExtrasStore backExtras;
    LayOut(*again, back, backExtras);
    return {};
}

} // namespace quorbel
