#pragma once
// The on-screen keyboard and the floating windows without widgets: what a virtual key types
// under the sticky modifiers, and how a floating window drifts on after it is let go and stays
// on the screen.

#include <cstdint>
#include <optional>

namespace quorbel {

// The sticky modifier state of the virtual keyboard: 1 Shift, 4 Ctrl.
namespace VKState {
constexpr uint8_t Shift = 1;
constexpr uint8_t Ctrl = 4;
} // namespace VKState

struct TVirtualPress {
    uint8_t State = 0;           // the modifiers after the key
    std::optional<uint8_t> Char; // the character the key types, if any
};

// A virtual key (its Windows virtual-key code) under the modifiers, with US rules: Shift and
// Ctrl toggle their state, Caps Lock sets Shift; letters give their small or capital letter,
// or with Ctrl the control code 1-26; digits and punctuation their plain or shifted character
// and nothing with Ctrl; Backspace, Enter and the cursor key give none.
TVirtualPress VirtualKeyPress(uint16_t code, uint8_t state);

// ---- floating windows ----------------------------------------------------------------------

struct TScreenArea {
    int Width = 0, Height = 0;
};

// The window's place kept on the screen: at least 48 pixels visible left and right, the top
// between 2 and the screen height - 64. True when an edge was hit.
bool KeepOnScreen(int& left, int& top, int width, const TScreenArea& screen);

// After a drag the window goes on in the direction of its last step: twice that step moves it
// every tick, shrinking by a twentieth of the first step each tick, for at
// most 20 ticks or until what is left is below the shrink.
class TDrift {
public:
    void Start(int stepX, int stepY);
    void Stop() { ticks_ = 0; }
    bool Running() const { return ticks_ > 0; }
    // One tick: moves the window's place and keeps it on the screen; false when the drift is
    // over (nothing moved).
    bool Tick(int& left, int& top, int width, const TScreenArea& screen);

private:
    double stepX_ = 0, stepY_ = 0, decX_ = 0, decY_ = 0;
    int ticks_ = 0;
};

// Where the virtual keyboard opens: the remembered place when it lies on the screen, else at
// the main window's left (at least 10) and its bottom - 24, moved so that it fits.
struct TPlace {
    int Left = 0, Top = 0;
};
TPlace VirtualKeyboardPlace(std::optional<TPlace> remembered, int width, int height, int mainLeft,
                            int mainBottom, const TScreenArea& screen);

} // namespace quorbel
