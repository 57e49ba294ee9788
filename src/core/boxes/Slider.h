#pragma once
// Sliders: boxes with a vertical track bar that step through the elements of a field variable
// and calculate the worksheet again at each step. A slider's name is a worksheet variable;
// before every calculation it gets the element the track points at, or with a selection the
// selected part of the field (SliderHooks does that for the calculation driver).
//
// The names in use are those of the list's sliders: a deleted slider's name is free again
// for the next new one, and names are compared as plain strings.

#include <string>
#include <string_view>
#include <vector>

#include "boxes/ObjectBoxes.h"

namespace quorbel {

constexpr int SliderWidth = 80;
constexpr int SliderHeight = 240;
constexpr const char* SliderNamePrompt = "New Slider Name";
constexpr const char* SliderNameErrorText =
    "\n\nSlider Name Error !\n\nSlider name double defined\n\n";

// Every slider of the list, in list order.
std::vector<TObjBox*> Sliders(const TBoxList& list);
// True when a slider other than except is called name.
bool SliderNameTaken(const TBoxList& list, std::string_view name, const TObjBox* except = nullptr);
// "Slider" followed by the first number no slider's name has.
std::string NewSliderName(const TBoxList& list);

// A slider at (50, 50), 80 x 240, Non Sync, track 0..30; named with a new name unless the
// caller (the loader) names it.
TObjBox& CreateSlider(TBoxList& list, bool newName = true);
// The Insert command: refused with the page-lock message while the page is locked.
TObjBox* InsertSlider(TBoxList& list);
// "Change Name": false, and nothing changes, when another slider has the name (the caller
// shows SliderNameErrorText). An empty name is refused the same way.
bool ChangeSliderName(TBoxList& list, TObjBox& slider, const std::string& name);
// After loading: a slider whose name another slider before it already has gets a new name.
// The renamed sliders are returned, for the name-error dialog.
std::vector<TObjBox*> RegisterSliderNames(TBoxList& list);

// The track bar: a position change, the mouse released over it (true: calculate now) and the
// two selection commands.
void TrackMoved(TObjBox& slider, int position);
bool TrackReleased(TObjBox& slider);
void SelectStart(TBoxList& list, TObjBox& slider);
void SelectEnd(TBoxList& list, TObjBox& slider);

// What the slider's variable becomes from the value its reference names. For a field of n
// elements: the selected elements (a selection out of a shorter field is clamped to it) or
// element min(LastPosition, n - 1); an empty field is copied as it is. Any other value is
// copied. Returns n, or -1 for a value that is no field.
int SliderValue(const TCoolTrack& track, const TNumber& referenced, TNumber& value);
// After a calculation, with the size of the field the slider stepped through: range 0..n-1,
// tick frequency and page size (n - 1) div 16 + 1; the position stays within the range.
void AdaptTrack(TCoolTrack& track, int count);

} // namespace quorbel
