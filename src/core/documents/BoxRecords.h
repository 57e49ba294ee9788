#pragma once
// The boxes between the worksheet file and the live box list. A file, an undo snapshot or
// quorbel-calc's output carries every box as a TBoxRecord; the window and the calculation work
// on TObjBox in a TBoxList. Every kind holds what its records carry on the live box itself
// (pictures their bytes, text boxes their rich text and options, sliders name and track, chart
// boxes their legend and axis block); the TBoxExtras store beside the list, by box Id, is left
// for a part of a record that no live box holds, and is empty today.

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
