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
    contents_.fill({});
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

const TBytes* TUndoRing::SharedPicture(int slot, size_t k) const {
    const auto& pictures = contents_[size_t(Wrap(slot))].Pictures;
    return k < pictures.size() ? pictures[k].get() : nullptr;
}

namespace {

// The shared copy of bytes: one that before already holds when it is the same, else a new one
// that takes the bytes over. Empty contents are not kept.
template <class T>
std::shared_ptr<const T> Share(T& bytes, const std::vector<std::shared_ptr<const T>>& before) {
    if (bytes.empty()) return nullptr;
    for (const auto& held : before)
        if (held && *held == bytes) {
            T().swap(bytes);
            return held;
        }
    return std::make_shared<const T>(std::move(bytes));
}

} // namespace

TUndoRing::TContents TUndoRing::TakeContents(TWorksheetModel& model, const TContents& before) {
    TContents c;
    for (TBoxRecord& box : model.Boxes) {
        // A picture's bytes are shared with its box already: the snapshot holds on to them.
        if (box.Kind == TBoxKind::Picture) {
            c.Pictures.push_back(box.Picture.Bytes.Buffer());
            box.Picture.Bytes.clear();
        }
        if (box.Kind == TBoxKind::TextBox) c.Rtf.push_back(Share(box.Rtf, before.Rtf));
    }
    return c;
}

void TUndoRing::PutContents(const TContents& c, TWorksheetModel& model) {
    size_t picture = 0, text = 0;
    for (TBoxRecord& box : model.Boxes) {
        if (box.Kind == TBoxKind::Picture && picture < c.Pictures.size()) {
            box.Picture.Bytes = TSharedBytes(c.Pictures[picture++]);
        }
        if (box.Kind == TBoxKind::TextBox && text < c.Rtf.size()) {
            if (const auto& rtf = c.Rtf[text++]) box.Rtf = *rtf;
        }
    }
}

void TUndoRing::RecordUndoStep() {
    if (suppressed_ || restoring_) return;

    // With every slot in use the next step takes the place of the oldest one, so the ring
    // keeps 200 states.
    if (top_ == oldest_) oldest_ = Wrap(oldest_ + 1);
    scratch_.Settings = TPageSettings{};
    scratch_.Boxes.clear();
    scratch_.Pages.clear();
    if (client_ != nullptr) client_->FillSnapshot(scratch_);
    PageToModel(page_, scratch_);
    // The extents PageToModel found are exact; the page keeps them.
    page_.UsedCol = scratch_.UsedCol;
    page_.UsedRow = scratch_.UsedRow;
    auto& slot = streams_[size_t(top_)];
    slot.reset();
    TContents contents = TakeContents(scratch_, contents_[size_t(Wrap(top_ - 1))]);
    // A snapshot that cannot be written still takes its place in the ring, as a stream that
    // cannot be read: undo then stops there instead of skipping a state.
    TBytes bytes;
    if (WriteWorksheet(scratch_, bytes, TWriteTarget::Snapshot)) slot = std::move(bytes);
    contents_[size_t(top_)] = std::move(contents);

    top_ = Wrap(top_ + 1);
    size_ = top_;
    if (!page_.PageLocked) page_.Modified = true;
    undoEmpty_ = false;
    redoEmpty_ = true;
}

bool TUndoRing::ReadSnapshot(int slot, TWorksheetModel& model) {
    return Load(Wrap(slot), model);
}

bool TUndoRing::Load(int slot, TWorksheetModel& model) {
    const auto& stream = streams_[size_t(slot)];
    if (!stream) {
        SetErrorTextCode(std::string(FileErrorText(TFileError::CannotRead)));
        return false;
    }
    if (client_ != nullptr) client_->FillSnapshot(model);
    if (!stream->empty()) {
        if (!ReadWorksheet(*stream, model)) return false;
        PutContents(contents_[size_t(slot)], model);
        return true;
    }
    // The empty page (a model without cells) keeps the settings and the lock in force.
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
    TWorksheetModel model;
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
    TWorksheetModel model;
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
