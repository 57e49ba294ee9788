#pragma once
// The boxes between the worksheet file and the live box list. A file, an undo snapshot or
// quorbel-calc's output carries every box as a TBoxRecord; the window and the calculation work
// on TObjBox in a TBoxList. What a live box does not hold yet (picture bytes, rich text, text
// box options, a slider's name and track position) is kept in a TBoxExtras store beside the
// list, by box Id, and goes back into the records on writing. Chart boxes keep their legend and
// axis block themselves.

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "boxes/ObjectBoxes.h"
#include "documents/WorksheetModel.h"

namespace quorbel {

// The part of a box's record that only its file form keeps.
struct TBoxExtras {
    TPicture Picture;            // picture boxes
    std::string Rtf;             // text boxes
    TTextBoxOptions TextOptions; // text boxes
    std::string SliderName;
    int16_t TrackPosition = 0;
    friend bool operator==(const TBoxExtras&, const TBoxExtras&) = default;
};

// By box Id.
using TBoxExtrasStore = std::map<int64_t, TBoxExtras>;

// Replaces every box of the list's page by the boxes of records (records stand in file order,
// the list's last box first). Ids are kept; a box with Id 0 or with an Id an earlier box
// already has gets a fresh one. Object Sync links follow ParentId, stacking follows the
// records' flags. The observer hears of the deleted boxes only: the caller lays the new ones
// out (and draws them) once they are all there.
void RecordsToBoxes(const std::vector<TBoxRecord>& records, TBoxList& list,
                    TBoxExtrasStore& extras);

// The list's boxes as records in file order. A box without an Id gets a fresh one (kept in
// the box, so that its extras and its children find it again next time); ParentId follows the
// live parent. Extras are put back for the kinds that own them.
void BoxesToRecords(TBoxList& list, const TBoxExtrasStore& extras,
                    std::vector<TBoxRecord>& records);

} // namespace quorbel
