#include "documents/Undo.h"

#include "calc/Errors.h"
#include "documents/WorksheetFile.h"

namespace quorbel {

TUndoRing::TUndoRing(TEditText& page, IUndoClient* client) : page_(page), client_(client) {
    ResetUndo();
}

void TUndoRing::ResetUndo() {
    for (auto& stream : streams_)
        stream.reset();
    // The empty stream is the empty page a new worksheet starts from.
    streams_[0].emplace();
    top_ = 1;
    size_ = 0;
    oldest_ = 0;
    undoEmpty_ = true;
    redoEmpty_ = true;
}

void TUndoRing::StartHistory() {
    ResetUndo();
    const bool suppressed = suppressed_;
    suppressed_ = false;
    RecordUndoStep();
    suppressed_ = suppressed;
    oldest_ = Wrap(top_ - 1);
    undoEmpty_ = true;
}

const TBytes* TUndoRing::Stream(int slot) const {
    const auto& s = streams_[size_t(Wrap(slot))];
    return s ? &*s : nullptr;
}

TBytes* TUndoRing::Stream(int slot) {
    auto& s = streams_[size_t(Wrap(slot))];
    return s ? &*s : nullptr;
}

void TUndoRing::RecordUndoStep() {
    if (suppressed_ || restoring_) return;
    page_.ComputeUsedCol();
    page_.ComputeUsedRow();

    // With every slot in use the next step takes the place of the oldest one, so the ring
    // keeps 200 states.
    if (top_ == oldest_) oldest_ = Wrap(oldest_ + 1);
    scratch_.Settings = TPageSettings{};
    scratch_.Boxes.clear();
    scratch_.Pages.clear();
    if (client_ != nullptr) client_->FillSnapshot(scratch_);
    PageToModel(page_, scratch_);
    auto& slot = streams_[size_t(top_)];
    slot.reset();
    // A snapshot that cannot be written still takes its place in the ring, as a stream that
    // cannot be read: undo then stops there instead of skipping a state.
    TBytes bytes;
    if (WriteWorksheet(scratch_, bytes, TWriteTarget::Snapshot)) slot = std::move(bytes);

    top_ = Wrap(top_ + 1);
    size_ = top_;
    if (!page_.PageLocked) page_.Modified = true;
    undoEmpty_ = false;
    redoEmpty_ = true;
}

bool TUndoRing::Load(int slot, TWorksheetModel& model) {
    const auto& stream = streams_[size_t(slot)];
    if (!stream) {
        SetErrorTextCode(std::string(FileErrorText(TFileError::CannotRead)));
        return false;
    }
    if (client_ != nullptr) client_->FillSnapshot(model);
    if (!stream->empty()) return ReadWorksheet(*stream, model);
    // The empty page (a model without planes) keeps the settings and the lock in force.
    model.UsedCol = model.UsedRow = 0;
    model.Boxes.clear();
    model.Pages.clear();
    model.Settings.PageLocked = page_.PageLocked;
    model.Settings.CursorCol = 1;
    model.Settings.CursorRow = 1;
    return true;
}

void TUndoRing::Apply(const TWorksheetModel& model) {
    restoring_ = true;
    page_.Reset();
    ModelToPage(model, page_);
    if (client_ != nullptr) client_->SnapshotRestored(model);
    restoring_ = false;
    page_.Feedback().CellsChanged(0, 0, page_.MaxCol, page_.MaxRow);
}

bool TUndoRing::Undo() {
    if (undoEmpty_) {
        page_.Feedback().Beep();
        return false;
    }
    const int target = Wrap(top_ - 2);
    TWorksheetModel model{TWorksheetModel::TNoPlanes{}};
    if (!Load(target, model)) {
        // The page shown stays, and becomes the oldest state there is.
        oldest_ = Wrap(top_ - 1);
        undoEmpty_ = true;
        page_.Feedback().Beep();
        return false;
    }
    Apply(model);
    if (target == oldest_) undoEmpty_ = true;
    top_ = Wrap(target + 1);
    redoEmpty_ = false;
    page_.Modified = true;
    return true;
}

bool TUndoRing::Redo() {
    if (redoEmpty_) {
        page_.Feedback().Beep();
        return false;
    }
    TWorksheetModel model{TWorksheetModel::TNoPlanes{}};
    if (!Load(top_, model)) {
        // Nothing past the page shown can be reached any more.
        size_ = top_;
        redoEmpty_ = true;
        page_.Feedback().Beep();
        return false;
    }
    Apply(model);
    top_ = Wrap(top_ + 1);
    redoEmpty_ = top_ == size_;
    undoEmpty_ = false;
    page_.Modified = true;
    return true;
}

void TUndoRing::PageEdited(TEditEvent event) {
    if (event == TEditEvent::UndoStep) RecordUndoStep();
}

} // namespace quorbel
