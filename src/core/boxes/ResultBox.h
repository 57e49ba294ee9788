#pragma once
// Result boxes show a page variable by name in a format of their own. The refresh, the text
// drawing, rotation and the Reset text are members of TBoxList (ObjectBoxes.h); here are the
// pieces of the reference and angle dialogs that are no widget: collecting a name from the
// page, checking what was typed, and the geometry of turned text.

#include <string>

#include "boxes/ObjectBoxes.h"

namespace quorbel {

// The size of a box whose text of w x h pixels is turned by angle tenths of a degree, and where
// the text starts in it.
struct TTurnedText {
    TSize Box;
    TPoint Offset;
};
TTurnedText TurnedTextGeometry(int32_t w, int32_t h, int32_t angle);

// The angle dialog's edit preset: whole degrees, ".", tenths ('45.0', '-7.5').
std::string AngleDialogText(int32_t angle);

// The caption of the reference dialog for a box.
std::string ReferenceDialogCaption(const TObjBox& box);

enum class TReferenceField : uint8_t { Reference, XAxis };

// The reference dialog of one box (TResultMsg): what "Paste" collected and which fields the
// user switched to typing.
class TResultMsg {
public:
    TResultMsg(TBoxList& list, TObjBox& box) : list_(list), box_(box) {}

    TObjBox& Box() { return box_; }
    bool ReferenceTyped = false;
    bool XAxisTyped = false;
    int32_t PasteCount = 0;      // reference cells collected by "Paste"
    int32_t XAxisPasteCount = 0; // X-axis reference cells collected by its "Paste"

    // A click on the picture: the field is typed from now on and its stored name is emptied.
    void StartTyping(TReferenceField field);
    // Collects a name from the page: the selection (one row) or the cell under the cursor.
    // A second paste adds ";" and the new name. False, with a message, when nothing is taken.
    bool Paste(TReferenceField field, const TRect* selection);
    // "OK": false, with a message, when a typed text is too long; then nothing is stored.
    bool Ok(const std::string& typedReference, const std::string& format,
            const std::string& typedXAxis = {});

private:
    TBoxList& list_;
    TObjBox& box_;
    TReference collected_{};
    TReference xAxisCollected_{};
};

} // namespace quorbel
