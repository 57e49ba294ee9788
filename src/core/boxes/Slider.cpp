/*
 * Finds, names, creates and renames the list's slider boxes, and drives each slider's track bar.
 * Names stay unique because every check scans the list's sliders again. A track change goes
 * through TrackMoved and then TrackReleased, which says whether to calculate. SelectStart and
 * SelectEnd mark a range from LastPosition. SliderValue uses the track to cut the referenced field
 * down, and AdaptTrack then fits the track's range to that field's size.
 */
#include "boxes/Slider.h"

#include <algorithm>

namespace quorbel {

// The pointers stay owned by the list and are valid only while those boxes remain in it.
std::vector<TObjBox*> Sliders(const TBoxList& list) {
    std::vector<TObjBox*> out;
    for (const auto& b : list.Boxes())
        if (b->BoxKind == bkSlider) out.push_back(b.get());
    return out;
}

bool SliderNameTaken(const TBoxList& list, std::string_view name, const TObjBox* except) {
    for (const auto& b : list.Boxes())
        if (b->BoxKind == bkSlider && b.get() != except && b->Slider.SliderName == name)
            return true;
    return false;
}

std::string NewSliderName(const TBoxList& list) {
    // Counts up from 1 and returns the first free name: with Slider1 and Slider3 taken, this gives
    // Slider2.
    for (int n = 1;; ++n) {
        std::string name = "Slider" + std::to_string(n);
        if (!SliderNameTaken(list, name)) return name;
    }
}

TObjBox& CreateSlider(TBoxList& list, bool newName) {
    // With newName false the slider keeps an empty name for the loader to set; RegisterSliderNames
    // later renames any slider still left empty.
    std::string name = newName ? NewSliderName(list) : std::string();
    TObjBox& box = list.CreateAndAnchor(bkSlider, 50, 50, SliderWidth, SliderHeight);
    box.SyncMode = smNonSync;
    box.Transparent = false;
    box.Slider.SliderName = std::move(name);
    box.Slider.Track = TCoolTrack{};
    return box;
}

TObjBox* InsertSlider(TBoxList& list) {
    if (list.Document().CheckPageLock()) return nullptr;
    TObjBox& box = CreateSlider(list);
    list.Notify(box);
    list.UndoStep();
    return &box;
}

bool ChangeSliderName(TBoxList& list, TObjBox& slider, const std::string& name) {
    // Re-entering the slider's own name passes, because except skips it, and returns true without
    // a notification or undo step.
    if (name.empty() || SliderNameTaken(list, name, &slider)) return false;
    if (slider.Slider.SliderName == name) return true;
    slider.Slider.SliderName = name;
    list.Notify(slider);
    list.UndoStep();
    return true;
}

std::vector<TObjBox*> RegisterSliderNames(TBoxList& list) {
    std::vector<TObjBox*> renamed;
    std::vector<std::string> seen;
    // A slider keeps its name only if the name is not empty and no earlier slider has it. With
    // names Slider1, Slider1, Slider2, the second slider gets Slider3, since the later Slider2 is
    // still on the list.
    for (TObjBox* s : Sliders(list)) {
        std::string& name = s->Slider.SliderName;
        if (!name.empty() && std::find(seen.begin(), seen.end(), name) == seen.end()) {
            seen.push_back(name);
            continue;
        }
        // The new name must not take one a later slider still brings.
        name.clear();
        for (int n = 1;; ++n) {
            std::string candidate = "Slider" + std::to_string(n);
            if (!SliderNameTaken(list, candidate)) {
                name = candidate;
                break;
            }
        }
        seen.push_back(name);
        renamed.push_back(s);
    }
    return renamed;
}

void TrackMoved(TObjBox& slider, int position) {
    TCoolTrack& t = slider.Slider.Track;
    // The upper bound is kept at least Min so std::clamp never gets a reversed range; with a range
    // of 0..30, 40 becomes 30.
    t.Position = std::clamp(position, t.Min, std::max(t.Min, t.Max));
    if (t.Position == t.LastPosition) return;
    t.LastPosition = t.Position;
    t.Changed = true;
}

bool TrackReleased(TObjBox& slider) {
    TCoolTrack& t = slider.Slider.Track;
    if (!t.Changed) return false;
    // A release after a move drops any selection, so SliderValue then takes a single element.
    t.SelectionActive = false;
    t.Changed = false;
    return true;
}

void SelectStart(TBoxList& list, TObjBox& slider) {
    TCoolTrack& t = slider.Slider.Track;
    t.SelStart = t.LastPosition;
    list.Notify(slider);
}

void SelectEnd(TBoxList& list, TObjBox& slider) {
    TCoolTrack& t = slider.Slider.Track;
    // Orders the two ends: with SelStart 8 and LastPosition 3, the selection becomes 3..8.
    if (t.LastPosition < t.SelStart) {
        t.SelEnd = t.SelStart;
        t.SelStart = t.LastPosition;
    } else {
        t.SelEnd = t.LastPosition;
    }
    t.SelectionActive = true;
    list.Notify(slider);
}

int SliderValue(const TCoolTrack& track, const TNumber& referenced, TNumber& value) {
    if (!referenced.Has(nkField)) {
        value.Assign(referenced);
        return -1;
    }
    const int n = referenced.Count();
    if (n == 0) {
        value.Assign(referenced);
        return 0;
    }
    if (!track.SelectionActive) {
        // For example, n = 5 and LastPosition 9 take element 4.
        const int at = std::clamp(track.LastPosition, 0, n - 1);
        value.Assign(*referenced.Element(at));
        return n;
    }
    // A selection made over a longer field, or a start set after the end, still selects
    // elements of this one.
    const int from = std::clamp(std::min(track.SelStart, track.SelEnd), 0, n - 1);
    const int to = std::clamp(std::max(track.SelStart, track.SelEnd), 0, n - 1);
    value.Assign(referenced);
    // The tail is erased first so that from still indexes the same element; n = 10 with SelStart 7
    // and SelEnd 3 keeps elements 3..7.
    value.Items.erase(value.Items.begin() + to + 1, value.Items.end());
    value.Items.erase(value.Items.begin(), value.Items.begin() + from);
    return n;
}

void AdaptTrack(TCoolTrack& track, int count) {
    // A negative count, which is SliderValue's result for a value that is no field, leaves the
    // track as it is.
    if (count < 0) return;
    track.Min = 0;
    track.Max = std::max(0, count - 1);
    // 100 elements give range 0..99 and tick frequency 99 / 16 + 1 = 7; an empty field gives range
    // 0..0 and a frequency of 1.
    track.TickFrequency = std::max(0, count - 1) / 16 + 1;
    track.PageSize = track.TickFrequency;
    track.Position = std::clamp(track.Position, track.Min, track.Max);
}

} // namespace quorbel
