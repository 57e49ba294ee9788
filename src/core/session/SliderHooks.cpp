/*
 * Runs the slider hooks in the order the driver calls them. DeclareSliderVariables records global_
 * and fills entries_. SetSliderValues assigns each slider variable from its referenced field,
 * using only those entries. RefreshSliders hands each count found to its box's track, then clears
 * entries_ and global_ for the next run.
 */
#include "session/SliderHooks.h"

#include "calc/Errors.h"
#include "language/Evaluator.h"
#include "language/ProCalc.h"

namespace quorbel {

bool TSliderHooks::DeclareSliderVariables(TRList& global) {
    global_ = &global;
    entries_.clear();
    for (TObjBox* s : Sliders(boxes_)) {
        TEntry e;
        e.Box = s;
        e.Name = s->Slider.SliderName;
        e.Reference = s->Reference;
        e.Track = s->Slider.Track;
        // Sliders without a name get no entry, so they are neither set nor refreshed.
        if (e.Name.empty()) continue;
        // An existing global of the same name is reused, so sliders that share a name share one
        // variable.
        TToken* t = global.FindMain(e.Name);
        if (!t) {
            t = global.AppendNamed(e.Name);
            t->Class = tcVariable;
            t->Code = TC::Named;
        }
        e.Variable = t;
        entries_.push_back(std::move(e));
    }
    return true;
}

// On the calculation thread: nothing but the copies and the global list is read.
bool TSliderHooks::SetSliderValues(TProCalc& calc) {
    if (!global_) return true;
    calc.MarkStackBase();
    for (TEntry& e : entries_) {
        const int length = ReferenceLength(e.Reference);
        TToken* ref = length > 0 ? global_->FindCells(e.Reference.data(), length) : nullptr;
        // A slider that names itself has nothing to step through.
        if (!ref || ref->IsFunction() || ref == e.Variable) {
            SetError(EE::UnknownSymbol, -1, -1);
            Errors().SetErrorSlider(e.Name);
            return false;
        }
        if (!calc.ResolveIdentifier(*ref, *ref) || ErrorPending()) {
            Errors().SetErrorSlider(e.Name);
            return false;
        }
        TNumber value;
        e.Count = SliderValue(e.Track, *ref, value);
        e.Variable->Assign(value);
    }
    return true;
}

void TSliderHooks::RefreshSliders() {
    for (const TEntry& e : entries_) {
        // Count stays -1 for entries after a failed SetSliderValues, and boxes removed since the
        // declare are skipped.
        if (e.Count < 0 || !boxes_.Contains(e.Box)) continue;
        TObjBox& box = const_cast<TObjBox&>(*e.Box);
        AdaptTrack(box.Slider.Track, e.Count);
        boxes_.Notify(box);
    }
    entries_.clear();
    global_ = nullptr;
}

} // namespace quorbel
