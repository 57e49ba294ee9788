/*
 * Builds an on-screen keyboard window whose keys send key presses to the page. The constructor
 * lays out TVirtualKey widgets from a static table of five rows, and each key's callback runs
 * PressKey with its virtual code. PressKey asks VirtualKeyPress for the character and the next
 * Shift/Ctrl state, then sends a key-down, an optional key-press and a key-up to the page input.
 * When the state changes it recomputes every caption in ShowCaptions, which combines the key's
 * plain text, the shifted character, fixed Ctrl signs and the signs the keyboard layout binds to
 * Ctrl combinations.
 */
#include "app/panel/VirtualKeyboard.h"

#include <QMouseEvent>
#include <QPainter>

#include "app/PanelButton.h"
#include "app/dialogs/FrameDialog.h"
#include "window/VirtualKeyboard.h"

namespace quorbel {

namespace {

// Frame colour of a key while the mouse button is held on it.
constexpr uint32_t KeyPressedFrame = 0x6F5F4F;
// Ink of the small "on" marker in the corner of Shift and Ctrl.
constexpr uint32_t SecondaryInk = 0x7F7F7F;

struct TKeyCap {
    // Virtual code sent when the key is clicked; Key() also finds keys by it.
    uint16_t Code;
    const char* Plain; // the caption without modifiers
    int Width;         // 0: the row's remaining width
};

// The rows of a US keyboard.
const std::vector<std::vector<TKeyCap>>& Rows() {
    // Built once, on the first call. Widths are in pixels; the last key of each row has width 0
    // and fills the rest of the row.
    static const std::vector<std::vector<TKeyCap>> rows = {
        {{VK::Oem3, "`", 36},
         {'1', "1", 36},
         {'2', "2", 36},
         {'3', "3", 36},
         {'4', "4", 36},
         {'5', "5", 36},
         {'6', "6", 36},
         {'7', "7", 36},
         {'8', "8", 36},
         {'9', "9", 36},
         {'0', "0", 36},
         {VK::OemMinus, "-", 36},
         {VK::OemPlus, "=", 36},
         {VK::Back, "backspace", 0}},
        {{VK::Tab, "tab", 56},
         {'Q', "q", 36},
         {'W', "w", 36},
         {'E', "e", 36},
         {'R', "r", 36},
         {'T', "t", 36},
         {'Y', "y", 36},
         {'U', "u", 36},
         {'I', "i", 36},
         {'O', "o", 36},
         {'P', "p", 36},
         {VK::Oem4, "[", 36},
         {VK::Oem6, "]", 36},
         {VK::Oem5, "\\", 0}},
        {{VK::Capital, "caps lock", 66},
         {'A', "a", 36},
         {'S', "s", 36},
         {'D', "d", 36},
         {'F', "f", 36},
         {'G', "g", 36},
         {'H', "h", 36},
         {'J', "j", 36},
         {'K', "k", 36},
         {'L', "l", 36},
         {VK::Oem1, ";", 36},
         {VK::Oem7, "'", 36},
         {VK::Return, "enter", 0}},
        {{VK::Shift, "shift", 86},
         {'Z', "z", 36},
         {'X', "x", 36},
         {'C', "c", 36},
         {'V', "v", 36},
         {'B', "b", 36},
         {'N', "n", 36},
         {'M', "m", 36},
         {VK::OemComma, ",", 36},
         {VK::OemPeriod, ".", 36},
         {VK::Oem2, "/", 36},
         {VK::Shift, "shift", 0}},
        {{VK::Control, "ctrl", 66}, {VK::Menu, "alt", 66}, {VK::Space, "space", 0}},
    };
    return rows;
}

} // namespace

// One key: a framed panel with its caption, lit while the mouse is over it.
class TVirtualKey : public QWidget {
public:
    // pressed runs on a release inside the key; the form passes a lambda that calls PressKey with
    // this key's code.
    TVirtualKey(uint16_t code, QString plain, std::function<void()> pressed, QWidget* parent)
        : QWidget(parent), Code(code), Plain(std::move(plain)), pressed_(std::move(pressed)) {
        setCursor(Qt::PointingHandCursor);
        setAttribute(Qt::WA_Hover);
    }

    const uint16_t Code;
    const QString Plain;
    // Caption and Small are set by the form's ShowCaptions and read by paintEvent; Code and Plain
    // never change after construction.
    QString Caption, Small;

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        // Both Shift keys always draw with the pressed fill and the hot frame, whether Shift is on
        // or not; the "on" marker in Small shows the state.
        const bool shiftKey = Code == VK::Shift;
        QColor fill = ColorFromBgr(down_ || shiftKey ? PanelColor::Pressed : PanelColor::Button);
        // The frame is chosen in this order: held down, then hovered or a Shift key, then normal.
        QColor frame = ColorFromBgr(down_              ? KeyPressedFrame
                                    : hot_ || shiftKey ? PanelColor::FrameHot
                                                       : PanelColor::Frame);
        p.setPen(frame);
        p.setBrush(fill);
        p.drawRect(rect().adjusted(0, 0, -1, -1));
        QFont f(QStringLiteral("Arial"));
        // Captions longer than two characters, such as "backspace", use 8 points; shorter ones use
        // 11.
        f.setPointSize(Caption.size() > 2 ? 8 : 11);
        p.setFont(f);
        p.setPen(Qt::black);
        p.drawText(rect(), Qt::AlignCenter, Caption);
        if (!Small.isEmpty()) {
            f.setPointSize(7);
            p.setFont(f);
            p.setPen(ColorFromBgr(SecondaryInk));
            // Small goes in the top-right corner, inset 3 pixels from the sides.
            p.drawText(rect().adjusted(3, 1, -3, -1), Qt::AlignRight | Qt::AlignTop, Small);
        }
    }
    void enterEvent(QEnterEvent*) override {
        hot_ = true;
        update();
    }
    void leaveEvent(QEvent*) override {
        hot_ = false;
        update();
    }
    void mousePressEvent(QMouseEvent*) override {
        down_ = true;
        update();
    }
    void mouseReleaseEvent(QMouseEvent* e) override {
        down_ = false;
        update();
        // The callback runs only when the release lands inside the key, so dragging off cancels
        // the click; down_ is cleared either way.
        if (rect().contains(e->position().toPoint())) pressed_();
    }

private:
    std::function<void()> pressed_;
    bool hot_ = false, down_ = false;
};

TForm3::TForm3(TPageInput& input, const TKeyboard& keyboard, QWidget* keyTarget, QWidget* parent)
    : TFloatingWindow(keyTarget, parent), input_(input), keyboard_(keyboard) {
    setObjectName(QStringLiteral("Form3"));
    setWindowTitle(QStringLiteral("Quorbel Virtual Keyboard"));
    // Five rows of 40-pixel keys at a 44-pixel pitch, starting at y 8, end at 8 + 4 * 44 + 40 =
    // 224, inside the 232-pixel height.
    setFixedSize(FormWidth, FormHeight);
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, ColorFromBgr(PanelColor::Section));
    setPalette(pal);
    int top = 8;
    for (const auto& row : Rows()) {
        int left = 6;
        for (const TKeyCap& k : row) {
            // A zero width fills up to 6 pixels from the right edge. Example: the first row has
            // thirteen 36-pixel keys with 2-pixel gaps from x 6, so backspace starts at 6 + 13 *
            // 38 = 500 and is 582 - 6 - 500 = 76 wide.
            const int width = k.Width > 0 ? k.Width : FormWidth - 6 - left;
            const uint16_t code = k.Code;
            auto* key = new TVirtualKey(
                code, QString::fromLatin1(k.Plain), [this, code] { PressKey(code); }, this);
            key->setGeometry(left, top, width, 40);
            // keys_ keeps layout order, so Key() returns the left Shift of the two.
            keys_.push_back(key);
            left += width + 2;
        }
        top += 44;
    }
    // Sets the captions for the initial empty state.
    ShowCaptions();
}

// Linear search returning the first key with that code, or nullptr when the layout has none.
TVirtualKey* TForm3::Key(uint16_t code) const {
    for (TVirtualKey* k : keys_)
        if (k->Code == code) return k;
    return nullptr;
}

QString TForm3::Caption(uint16_t code) const {
    const TVirtualKey* k = Key(code);
    return k ? k->Caption : QString();
}

void TForm3::PressKey(uint16_t code) {
    // VirtualKeyPress gives the character, if any, and the state that follows this key, computed
    // from the state before it.
    const TVirtualPress p = VirtualKeyPress(code, state_);
    // The page sees the key with the modifiers that were on when it was clicked.
    uint8_t shift = 0;
    // Only the Shift and Ctrl bits of the state are passed to the page as shift flags.
    if (state_ & VKState::Shift) shift |= SS::Shift;
    if (state_ & VKState::Ctrl) shift |= SS::Ctrl;
    // Down, optional press, then up, in that order, as for a physical keystroke.
    input_.GridKeyDown(code, shift, false);
    if (p.Char) input_.GridKeyPress(*p.Char);
    input_.GridKeyUp();
    // Captions are recomputed only when the state changed, for example after a click on Shift or
    // Ctrl.
    if (p.State != state_) {
        state_ = p.State;
        ShowCaptions();
    }
    // The owner's hook runs after every click, when it is set.
    if (PageTouched) PageTouched();
}

// What each key shows in the current state: with Ctrl the signs the page's Ctrl keys write,
// the tall brackets and the fraction bar where the keyboard layout puts them.
void TForm3::ShowCaptions() {
    // Every key is recomputed from scratch on each call, starting with an empty Small.
    const bool shift = state_ & VKState::Shift, ctrl = state_ & VKState::Ctrl;
    for (TVirtualKey* k : keys_) {
        k->Small.clear();
        QString caption = k->Plain;
        // Only single-character captions take the shifted character; word keys such as "tab" keep
        // their name.
        if (caption.size() == 1) {
            // Asks with Shift alone and never Ctrl, so the caption shows the plain or shifted
            // character of the key.
            const TVirtualPress p = VirtualKeyPress(k->Code, shift ? VKState::Shift : 0);
            if (p.Char) caption = QString(QChar(*p.Char));
        }
        if (ctrl) {
            // Under Ctrl a one-character caption is shown in lower case, even with Shift on.
            if (caption.size() == 1) caption = caption.toLower();
            static const std::pair<uint16_t, const char*> ctrlSigns[] = {{'1', "\u221A"},
                                                                         {'2', "x\u00B2"},
                                                                         {'3', "x\u00B3"},
                                                                         {'4', "\u222B"},
                                                                         {'5', "\u0192"}};
            // The fixed Ctrl signs apply to the keys 1 to 5, and only while Shift is off.
            if (!shift)
                for (const auto& [code, sign] : ctrlSigns)
                    if (k->Code == code) caption = QString::fromUtf8(sign);
            // Each command's key and modifier state are looked up in keyboard_, so these signs
            // follow whatever keys the layout assigns.
            const std::pair<TKeyCommand, const char*> layoutSigns[] = {
                {kcTallParenLeft, "\u239B"},   {kcTallParenRight, "\u239E"},
                {kcTallBracketLeft, "\u23A1"}, {kcTallBracketRight, "\u23A4"},
                {kcTallBraceLeft, "\u23A7"},   {kcTallBraceRight, "\u23AB"},
                {kcSuperscript, "x\u207F"},    {kcFractionBar, "\u2014"},
            };
            // A sign appears only when the binding's state is exactly Ctrl, or Ctrl plus Shift
            // while Shift is on; a later match in the list overrides an earlier one.
            const int want = SS::Ctrl | (shift ? SS::Shift : 0);
            for (const auto& [entry, sign] : layoutSigns) {
                const TKeyEntry& e = keyboard_.Entry(entry);
                if (e.Code == k->Code && e.State == want) caption = QString::fromUtf8(sign);
            }
        }
        // Shift and Ctrl show "on" in their corner while that modifier is set.
        if (k->Code == VK::Shift || k->Code == VK::Control) {
            const bool on = k->Code == VK::Shift ? shift : ctrl;
            k->Small = on ? QStringLiteral("on") : QString();
        }
        k->Caption = caption;
        k->update();
    }
}

} // namespace quorbel
