#pragma once
// Keyboard layouts: which physical key and modifier combination writes a tall bracket, switches
// superscript or lays a fraction bar. The page's key input speaks Windows virtual-key codes and
// the shift-state set of the key events (1 Shift, 2 Alt, 4 Ctrl); the window translates its own
// key events into that vocabulary with the tables below.

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace quorbel {

// The shift state of a key event.
namespace SS {
constexpr uint8_t Shift = 1;
constexpr uint8_t Alt = 2;
constexpr uint8_t Ctrl = 4;
constexpr uint8_t Keys = Shift | Alt | Ctrl;
} // namespace SS

// Virtual-key codes. Letters and digits are their capital ASCII codes ('A' = 65, '0' = 48).
namespace VK {
constexpr uint16_t Back = 8, Tab = 9, Return = 13, Shift = 16, Control = 17, Menu = 18, Pause = 19,
                   Capital = 20, Escape = 27, Space = 32, Prior = 33, Next = 34, End = 35,
                   Home = 36, Left = 37, Up = 38, Right = 39, Down = 40, Insert = 45, Delete = 46,
                   Numpad0 = 96, Multiply = 106, Add = 107, Subtract = 109, Decimal = 110,
                   Divide = 111, F1 = 112, F2 = 113, F3 = 114, F4 = 115, F5 = 116, F6 = 117,
                   F7 = 118, F8 = 119, F9 = 120, F10 = 121, F11 = 122, F12 = 123, Oem1 = 186,
                   OemPlus = 187, OemComma = 188, OemMinus = 189, OemPeriod = 190, Oem2 = 191,
                   Oem3 = 192, AbntC1 = 193, Oem4 = 219, Oem5 = 220, Oem6 = 221, Oem7 = 222,
                   Oem102 = 226;
} // namespace VK

// One key entry of a layout: the character on the key cap, the virtual-key code, the shift state.
struct TKeyEntry {
    int32_t Char = 0;
    int32_t Code = 0;
    int32_t State = 0;
    friend bool operator==(const TKeyEntry&, const TKeyEntry&) = default;
};

// The entries of a layout, in the order of its table.
enum TKeyCommand : uint8_t {
    kcParenKey,      // the key that types "("; its code ends the ESC mode
    kcTallParenLeft, // tall "("
    kcParenRightKey,
    kcTallParenRight,
    kcBracketKey,
    kcTallBracketLeft,
    kcBracketRightKey,
    kcTallBracketRight,
    kcBraceKey,
    kcTallBraceLeft,
    kcBraceRightKey,
    kcTallBraceRight,
    kcSuperscript, // the superscript switch
    kcFractionBar,
    KeyEntryCount,
    kcNone = 0xFF,
};

enum class TLayoutId : uint8_t { UsDefault, German, Italian, BrasilPT };
constexpr int LayoutCount = 4;

// How a layout is named in the chooser, in the layout record, on the status-bar button and in
// the preferences.
struct TLayoutNames {
    std::string_view ChooserLine;
    std::string_view Name;
    std::string_view Caption;
    std::string_view PrefValue;
};
const TLayoutNames& LayoutNames(TLayoutId layout);

class TKeyboard {
public:
    TKeyboard(); // US default

    // Fills the entries: the US ones first, then the layout's own. An index outside 0..3 takes
    // the US layout.
    void SelectLayout(int index);
    void SelectLayout(TLayoutId layout) { SelectLayout(int(layout)); }
    // The stored preference value; any text that names no layout selects US default.
    void SelectByPreference(std::string_view value);

    TLayoutId Layout() const { return layout_; }
    const std::string& Name() const { return name_; }
    std::string_view Caption() const { return LayoutNames(layout_).Caption; }
    std::string_view PrefValue() const { return LayoutNames(layout_).PrefValue; }
    const TKeyEntry& Entry(int index) const { return keys_[index]; }

    // The command entry (tall signs, superscript switch, fraction bar) whose code and state
    // equal the key's; kcNone when there is none. The "(" key is not a command here.
    TKeyCommand Match(uint16_t key, uint8_t shift) const;
    // The "(" key ends the ESC mode whatever modifiers are held.
    bool EndsEscMode(uint16_t key) const { return key == keys_[kcParenKey].Code; }

    // Called after every selection, so the window can set the status-bar caption and store the
    // preference value.
    std::function<void(const TKeyboard&)> Selected;

private:
    TLayoutId layout_ = TLayoutId::UsDefault;
    std::string name_; // at most 10 characters
    std::array<TKeyEntry, KeyEntryCount> keys_{};
};

// ---- from the window's key events -------------------------------------------------------------

// The window's key codes (Qt::Key values) and modifier bits, as plain numbers.
namespace QtKey {
constexpr uint32_t Escape = 0x01000000, Tab = 0x01000001, Backtab = 0x01000002,
                   Backspace = 0x01000003, Return = 0x01000004, Enter = 0x01000005,
                   Insert = 0x01000006, Delete = 0x01000007, Pause = 0x01000008, Home = 0x01000010,
                   End = 0x01000011, Left = 0x01000012, Up = 0x01000013, Right = 0x01000014,
                   Down = 0x01000015, PageUp = 0x01000016, PageDown = 0x01000017,
                   Shift = 0x01000020, Control = 0x01000021, Meta = 0x01000022, Alt = 0x01000023,
                   CapsLock = 0x01000024, F1 = 0x01000030, F12 = 0x0100003b, AltGr = 0x01001103,
                   DeadGrave = 0x01001250, DeadAcute = 0x01001251, DeadCircumflex = 0x01001252,
                   DeadTilde = 0x01001253, DeadDiaeresis = 0x01001257;
constexpr uint32_t ShiftModifier = 0x02000000, ControlModifier = 0x04000000,
                   AltModifier = 0x08000000, KeypadModifier = 0x20000000;
} // namespace QtKey

// The virtual-key code of a window key on the given layout; 0 for a key the page does not know
// (a character typed with AltGr, for one). Printable keys come as the character they type, so
// the layout decides the key: "(" is Shift+9 on the US layout and Shift+8 on the German one.
uint16_t VirtualKeyFromQt(uint32_t qtKey, bool keypad, TLayoutId layout);
// The shift state of the window's modifier bits.
uint8_t ShiftStateFromQt(uint32_t modifiers);
// The key and shift state that type a character on the layout; false when no plain or shifted
// key does.
bool KeyForChar(uint8_t ch, TLayoutId layout, uint16_t& key, uint8_t& shift);

} // namespace quorbel
