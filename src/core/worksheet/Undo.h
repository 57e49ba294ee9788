#pragma once
// What edits need of the undo list without knowing how it keeps its steps: the list itself
// writes whole worksheets and so lives with the worksheet file (documents/Undo.h).

namespace quorbel {

class IUndoRecorder {
public:
    virtual ~IUndoRecorder() = default;
    // Appends the current page as a step; does nothing while steps are suppressed.
    virtual void RecordUndoStep() = 0;
    // While suppressed no steps are recorded: a calculation writing its results, or a paste
    // whose single cell writes must end up as one step.
    virtual bool Suppressed() const = 0;
    virtual void SetSuppressed(bool on) = 0;
};

// Suppresses steps for its lifetime and puts the previous setting back after, so that a
// paste inside a suppressed stretch does not switch recording on again.
class TUndoSuppression {
public:
    explicit TUndoSuppression(IUndoRecorder* undo)
        : undo_(undo), previous_(undo != nullptr && undo->Suppressed()) {
        if (undo_ != nullptr) undo_->SetSuppressed(true);
    }
    ~TUndoSuppression() {
        if (undo_ != nullptr) undo_->SetSuppressed(previous_);
    }
    TUndoSuppression(const TUndoSuppression&) = delete;
    TUndoSuppression& operator=(const TUndoSuppression&) = delete;

private:
    IUndoRecorder* undo_;
    bool previous_;
};

} // namespace quorbel
