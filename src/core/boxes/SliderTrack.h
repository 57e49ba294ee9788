#pragma once
// What a slider box holds: its name and its track bar. The track is the user-interface
// thread's: a calculation reads a copy taken before it started (SliderHooks) and hands the
// field's size back when it has ended.

#include <cstdint>
#include <string>

namespace quorbel {

struct TCoolTrack {
    int32_t Min = 0, Max = 30;
    int32_t Position = 0;
    int32_t LastPosition = 0; // the position last seen
    bool Changed = false;     // moved since the last release
    bool SelectionActive = false;
    int32_t SelStart = 0, SelEnd = 0;
    int32_t TickFrequency = 1;
    int32_t PageSize = 1;
    friend bool operator==(const TCoolTrack&, const TCoolTrack&) = default;
};

struct TSlider {
    std::string SliderName; // also the name of the variable it sets
    TCoolTrack Track;
};

} // namespace quorbel
