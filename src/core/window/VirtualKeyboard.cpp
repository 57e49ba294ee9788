/*
 * Maps on-screen keyboard keys to characters under sticky Shift and Ctrl flags, and moves floating
 * windows. KeepOnScreen clamps a place, and TDrift moves it by a shrinking step on each Tick,
 * stopping when KeepOnScreen reports an edge. VirtualKeyboardPlace picks where the keyboard opens.
 * TDrift keeps its step, decrement and remaining ticks between Start and the Tick calls.
 */
#include "window/VirtualKeyboard.h"

#include <algorithm>
#include <cmath>
#include <string_view>

#include "window/Keyboard.h"

namespace quorbel {

namespace {

// The punctuation keys of a US keyboard: code, plain, shifted.
struct TPunctKey {
    uint16_t Code;
    char Plain, Shifted;
};
constexpr TPunctKey PunctKeys[] = {
    {VK::Oem3, '`', '~'},      {VK::OemMinus, '-', '_'}, {VK::OemPlus, '=', '+'},
    {VK::Oem4, '[', '{'},      {VK::Oem6, ']', '}'},     {VK::Oem5, '\\', '|'},
    {VK::Oem1, ';', ':'},      {VK::Oem7, '\'', '"'},    {VK::OemComma, ',', '<'},
    {VK::OemPeriod, '.', '>'}, {VK::Oem2, '/', '?'},
};

// Indexed by the digit, code - '0'.
constexpr std::string_view ShiftedDigits = ")!@#$%^&*(";

} // namespace

TVirtualPress VirtualKeyPress(uint16_t code, uint8_t state) {
    // State comes back as given except for the modifier keys, and Char stays empty for codes not
    // handled below.
    TVirtualPress p{state, std::nullopt};
    const bool shift = (state & VKState::Shift) != 0, ctrl = (state & VKState::Ctrl) != 0;
    switch (code) {
    case VK::Shift:
        p.State = state ^ VKState::Shift;
        return p;
    case VK::Control:
        p.State = state ^ VKState::Ctrl;
        return p;
    case VK::Capital:
        // Caps Lock only sets Shift, so a second press does not clear it.
        p.State = state | VKState::Shift;
        return p;
    case VK::Space:
        p.Char = ' ';
        return p;
    default:
        break;
    }
    if (code >= 'A' && code <= 'Z') {
        // Letter codes equal the ASCII capitals. Ctrl wins over Shift: Ctrl with C gives 3.
        if (ctrl)
            p.Char = uint8_t(code - 'A' + 1);
        else
            p.Char = uint8_t(shift ? code : code - 'A' + 'a');
        return p;
    }
    if (code >= '0' && code <= '9') {
        if (!ctrl) p.Char = uint8_t(shift ? ShiftedDigits[code - '0'] : code);
        return p;
    }
    for (const TPunctKey& k : PunctKeys)
        if (k.Code == code && !ctrl) p.Char = uint8_t(shift ? k.Shifted : k.Plain);
    return p;
}

bool KeepOnScreen(int& left, int& top, int width, const TScreenArea& screen) {
    bool hit = false;
    // Example on a 1920-wide screen: left 1900 becomes 1872, and a 300-wide window at left -260
    // becomes -252.
    if (left > screen.Width - 48) {
        left = screen.Width - 48;
        hit = true;
    } else if (left < 48 - width) {
        left = 48 - width;
        hit = true;
    }
    if (top < 2) {
        top = 2;
        hit = true;
    } else if (top > screen.Height - 64) {
        top = screen.Height - 64;
        hit = true;
    }
    return hit;
}

void TDrift::Start(int stepX, int stepY) {
    // Example: Start(5, 0) gives step 10 and decrement 0.5, so the window moves about 10, 9.5, 9
    // and so on down to 0.5 over 20 ticks. Start(0, 0) sets no ticks.
    stepX_ = 2.0 * stepX;
    stepY_ = 2.0 * stepY;
    decX_ = stepX_ / 20;
    decY_ = stepY_ / 20;
    ticks_ = (stepX == 0 && stepY == 0) ? 0 : 20;
}

bool TDrift::Tick(int& left, int& top, int width, const TScreenArea& screen) {
    if (ticks_ <= 0) return false;
    // What is left of the step is below the shrink: the window stands.
    if (std::hypot(stepX_, stepY_) < std::hypot(decX_, decY_)) {
        ticks_ = 0;
        return false;
    }
    left += int(std::lround(stepX_));
    top += int(std::lround(stepY_));
    stepX_ -= decX_;
    stepY_ -= decY_;
    --ticks_;
    // An edge ends the drift, but this tick still moved the window and returns true.
    if (KeepOnScreen(left, top, width, screen)) ticks_ = 0;
    return true;
}

TPlace VirtualKeyboardPlace(std::optional<TPlace> remembered, int width, int height, int mainLeft,
                            int mainBottom, const TScreenArea& screen) {
    // Example on a 1920x1080 screen: a remembered left of 1890 is refused, since it must stay
    // below 1880, and a top of 0 is refused as well.
    if (remembered && remembered->Left < screen.Width - 40 && remembered->Left > 40 - width &&
        remembered->Top > 0 && remembered->Top < screen.Height - 64)
        return *remembered;
    TPlace p{std::max(mainLeft, 10), mainBottom - 24};
    // A mainLeft of 5 opens at 10. The place is then pulled left and up so the keyboard fits the
    // width and ends 50 pixels above the screen bottom, never going past 0.
    if (p.Left + width > screen.Width) p.Left = std::max(0, screen.Width - width);
    if (p.Top + height > screen.Height - 50) p.Top = std::max(0, screen.Height - 50 - height);
    return p;
}

} // namespace quorbel
