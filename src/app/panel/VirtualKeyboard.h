#pragma once
// The on-screen keyboard: a US arrangement of keys whose clicks go to the page as key presses,
// with sticky Shift and Ctrl and captions that show what each key does in the current state.

#include <QWidget>

#include <functional>
#include <vector>

#include "app/panel/FunctionPanel.h"
#include "window/Input.h"
#include "window/Keyboard.h"

namespace quorbel {

class TVirtualKey;

class TForm3 : public TFloatingWindow {
    Q_OBJECT
public:
    static constexpr int FormWidth = 582, FormHeight = 232;

    TForm3(TPageInput& input, const TKeyboard& keyboard, QWidget* keyTarget, QWidget* parent);

    // A click on the key with that virtual code.
    void PressKey(uint16_t code);
    uint8_t State() const { return state_; }
    TVirtualKey* Key(uint16_t code) const;
    QString Caption(uint16_t code) const;

    // Something on the page changed.
    std::function<void()> PageTouched;

private:
    void ShowCaptions();

    TPageInput& input_;
    const TKeyboard& keyboard_;
    uint8_t state_ = 0;
    std::vector<TVirtualKey*> keys_;
};

} // namespace quorbel
