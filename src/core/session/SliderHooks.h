#pragma once
// The sliders as the calculation driver sees them. Before the programs are compiled, on the
// user-interface thread, every slider's name is declared in the global list and what the
// calculation needs of the slider (reference, position, selection) is copied; on the
// calculation thread the slider variables get their values from those copies only; when the
// calculation has ended, again on the user-interface thread, each slider's track takes the
// size of the field it stepped through. The track is never touched from the calculation.

#include <vector>

#include "boxes/Slider.h"
#include "engine/Driver.h"

namespace quorbel {

class TToken;

class TSliderHooks final : public ICalcSliders {
public:
    explicit TSliderHooks(TBoxList& boxes) : boxes_(boxes) {}

    bool DeclareSliderVariables(TRList& global) override;
    bool SetSliderValues(TProCalc& calc) override;
    void RefreshSliders() override;

private:
    struct TEntry {
        const TObjBox* Box = nullptr;
        std::string Name;
        TReference Reference{};
        TCoolTrack Track;
        TToken* Variable = nullptr;
        int Count = -1; // the field's size found by the calculation; -1: none
    };

    TBoxList& boxes_;
    TRList* global_ = nullptr;
    std::vector<TEntry> entries_;
};

} // namespace quorbel
