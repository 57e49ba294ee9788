#pragma once
// Undo and redo by whole worksheets: after every change the page is written into memory in the
// worksheet file's snapshot form, and a ring of 200 such streams holds the history.
//
// The bulky contents of boxes (picture bytes, rich text) stay out of the streams: a snapshot
// holds them beside its stream, shared with the other snapshots that hold the same, so that a
// keystroke on a page with large pictures neither copies nor compresses them again.

#include <array>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "documents/FileRecords.h"
#include "documents/WorksheetModel.h"
#include "worksheet/Edit.h"
#include "worksheet/Undo.h"

namespace quorbel {

// The owner of what a snapshot holds besides the page's planes: the page settings the window
// keeps (angle mode, number display, cell size, ...) and the boxes.
class IUndoClient {
public:
    virtual ~IUndoClient() = default;
    // Fills the settings and the boxes of a snapshot about to be written. The page lock and
    // the cursor are the page's own and are taken from it afterwards.
    virtual void FillSnapshot(TWorksheetModel& model) = 0;
    // A snapshot has been read back into the page: every box goes, the snapshot's boxes come
    // back, and the display modes follow its settings.
    virtual void SnapshotRestored(const TWorksheetModel& model) = 0;
};

class TUndoRing final : public IUndoRecorder, public IEditObserver {
public:
    static constexpr int Slots = 200;

    // Without a client a snapshot holds the page alone, with default settings and no boxes.
    explicit TUndoRing(TEditText& page, IUndoClient* client = nullptr);
    TUndoRing(const TUndoRing&) = delete;
    TUndoRing& operator=(const TUndoRing&) = delete;

    // Forgets every step: a new page has nothing to undo.
    void ResetUndo();
    // An opened document: its page is the oldest state, nothing before it can be undone.
    void StartHistory();
    void RecordUndoStep() override;
    // Beep and false past either end, or when the stream there cannot be read; the page is
    // then left as it was.
    bool Undo();
    bool Redo();

    bool Suppressed() const override { return suppressed_; }
    void SetSuppressed(bool on) override { suppressed_ = on; }
    // Set while a snapshot is being put back into the page and its boxes; steps that the
    // restoring itself would cause are not recorded.
    bool Restoring() const { return restoring_; }

    bool UndoEmpty() const { return undoEmpty_; }
    bool RedoEmpty() const { return redoEmpty_; }
    // The slot the next step goes to; the page shown is the one in slot Top - 1.
    int Top() const { return top_; }
    // Top after the newest step: where redo ends.
    int Size() const { return size_; }
    int Oldest() const { return oldest_; }
    // The stream in a slot, null for a slot without one; a slot holding the empty stream of a
    // new page stands for the empty page.
    const TBytes* Stream(int slot) const;
    TBytes* Stream(int slot);
    // The state a slot holds, with its boxes' contents put back; false when there is none or it
    // cannot be read.
    bool ReadSnapshot(int slot, TWorksheetModel& model);
    // The picture bytes of the k-th picture box of a slot, as the ring shares them; null when
    // there are none.
    const TBytes* SharedPicture(int slot, size_t k) const;

    // Records the steps that edits of the page report.
    void PageEdited(TEditEvent event) override;

private:
    // What a snapshot keeps beside its stream, by the order of the picture boxes and of the
    // text boxes among its records.
    struct TContents {
        std::vector<std::shared_ptr<const TBytes>> Pictures;
        std::vector<std::shared_ptr<const std::string>> Rtf;
    };
    static int Wrap(int slot) { return (slot % Slots + Slots) % Slots; }
    // Moves the boxes' contents out of model, sharing what the snapshot before already holds.
    TContents TakeContents(TWorksheetModel& model, const TContents& before);
    static void PutContents(const TContents& contents, TWorksheetModel& model);
    bool Load(int slot, TWorksheetModel& model);
    void Apply(const TWorksheetModel& model);

    TEditText& page_;
    IUndoClient* client_;
    std::array<std::optional<TBytes>, Slots> streams_;
    std::array<TContents, Slots> contents_;
    // Every step writes through the same model, so typing reuses its cell list's memory.
    TWorksheetModel scratch_;
    int top_ = 1;
    int size_ = 0;
    int oldest_ = 0;
    bool undoEmpty_ = true;
    bool redoEmpty_ = true;
    bool suppressed_ = false;
    bool restoring_ = false;
};

} // namespace quorbel
