/*
 * Builds the key tables of the four layouts and translates window key events into the page's
 * virtual-key vocabulary. SelectLayout copies the US command entries and then overwrites them with
 * the layout's own, so Match and EndsEscMode always read the layout chosen last. VirtualKeyFromQt
 * turns a window key into a virtual key, trying the keypad, the fixed keys, the function keys, the
 * letters and then the layout's key caps. KeyForChar goes the other way, from a typed character to
 * a key and shift state.
 */
#include "window/Keyboard.h"

#include <span>
#include <utility>

namespace quorbel {

namespace {

constexpr int32_t None = 0, Shift = SS::Shift, Ctrl = SS::Ctrl, ShiftCtrl = SS::Shift | SS::Ctrl;

// Indexed by TKeyCommand, so the order must follow the enum: entry 0 (kcParenKey) is Shift+'9'
// (code 57), entry 12 (kcSuperscript) is Ctrl+'6' (code 54).
constexpr std::array<TKeyEntry, KeyEntryCount> UsEntries = {{
    {'9', 57, Shift},
    {'9', 57, Ctrl},
    {'0', 48, Shift},
    {'0', 48, Ctrl},
    {'[', 219, None},
    {'[', 219, Ctrl},
    {']', 221, None},
    {']', 221, Ctrl},
    {'[', 219, Shift},
    {'[', 219, ShiftCtrl},
    {']', 221, Shift},
    {']', 221, ShiftCtrl},
    {'6', 54, Ctrl},
    {'/', 191, Ctrl},
}};

using TOverride = std::pair<int, TKeyEntry>;

// Each pair is a TKeyCommand index and the entry that replaces the US entry at that index;
// commands not listed keep the US key.
constexpr TOverride GermanEntries[] = {
    {kcParenKey, {'8', 56, Shift}},      {kcTallParenLeft, {'8', 56, Ctrl}},
    {kcParenRightKey, {'9', 57, Shift}}, {kcTallParenRight, {'9', 57, Ctrl}},
    {kcSuperscript, {'^', 220, Ctrl}},   {kcFractionBar, {'/', 55, Ctrl}},
};

constexpr TOverride ItalianEntries[] = {
    {kcParenKey, {'8', 56, Shift}},           {kcTallParenLeft, {'8', 56, Ctrl}},
    {kcParenRightKey, {'9', 57, Shift}},      {kcTallParenRight, {'9', 57, Ctrl}},
    {kcTallBracketLeft, {'[', 186, Ctrl}},    {kcTallBracketRight, {']', 187, Ctrl}},
    {kcTallBraceLeft, {'[', 186, ShiftCtrl}}, {kcTallBraceRight, {']', 187, ShiftCtrl}},
    {kcSuperscript, {'^', 221, Ctrl}},        {kcFractionBar, {'/', 55, Ctrl}},
};

constexpr TOverride BrasilEntries[] = {
    {kcTallBracketLeft, {'[', 221, Ctrl}},    {kcTallBracketRight, {']', 220, Ctrl}},
    {kcTallBraceLeft, {'[', 221, ShiftCtrl}}, {kcTallBraceRight, {']', 220, ShiftCtrl}},
    {kcSuperscript, {'^', 222, Ctrl}},        {kcFractionBar, {'/', 187, Ctrl}},
};

// The US layout gets an empty span, so SelectLayout keeps the US entries as they are.
std::span<const TOverride> OverridesOf(TLayoutId layout) {
    switch (layout) {
    case TLayoutId::German:
        return GermanEntries;
    case TLayoutId::Italian:
        return ItalianEntries;
    case TLayoutId::BrasilPT:
        return BrasilEntries;
    case TLayoutId::UsDefault:
        break;
    }
    return {};
}

// Indexed by the TLayoutId value, so the rows must stay in the enum's order.
constexpr TLayoutNames Names[LayoutCount] = {
    {"US-default", "US default", "US", "US-default"},
    {"German", "German", "DE", "german"},
    {"Italian", "Italian", "IT", "italian"},
    {"Portoguese (Brazil)", "BRAZIL", "PT", "brasilPT"},
};

// ---- the keys of the national keyboards ---------------------------------------------------------

// A key whose code the layout decides, with what it types alone and with Shift, as the window's
// key codes name it (a Latin-1 letter by its capital, a dead key by its own code).
struct TKeyCap {
    // Vk is the code returned by VirtualKeyFromQt; Plain and Shifted are compared both with window
    // key codes and with typed bytes.
    uint16_t Vk;
    uint32_t Plain;
    uint32_t Shifted;
};

constexpr TKeyCap UsKeys[] = {
    {'1', '1', '!'},  {'2', '2', '@'}, {'3', '3', '#'}, {'4', '4', '$'},  {'5', '5', '%'},
    {'6', '6', '^'},  {'7', '7', '&'}, {'8', '8', '*'}, {'9', '9', '('},  {'0', '0', ')'},
    {186, ';', ':'},  {187, '=', '+'}, {188, ',', '<'}, {189, '-', '_'},  {190, '.', '>'},
    {191, '/', '?'},  {192, '`', '~'}, {219, '[', '{'}, {220, '\\', '|'}, {221, ']', '}'},
    {222, '\'', '"'},
};

// Letter keys give the same value plain and shifted, since the window names a Latin-1 letter by
// its capital whichever case is typed.
constexpr TKeyCap GermanKeys[] = {
    {'1', '1', '!'},
    {'2', '2', '"'},
    {'3', '3', 0xA7}, // section sign
    {'4', '4', '$'},
    {'5', '5', '%'},
    {'6', '6', '&'},
    {'7', '7', '/'},
    {'8', '8', '('},
    {'9', '9', ')'},
    {'0', '0', '='},
    {186, 0xDC, 0xDC}, // u umlaut
    {187, '+', '*'},
    {188, ',', ';'},
    {189, '-', '_'},
    {190, '.', ':'},
    {191, '#', '\''},
    {192, 0xD6, 0xD6}, // o umlaut
    {219, 0xDF, '?'},  // sharp s
    {220, QtKey::DeadCircumflex, 0xB0},
    {221, QtKey::DeadAcute, QtKey::DeadGrave},
    {222, 0xC4, 0xC4}, // a umlaut
    {226, '<', '>'},
};

constexpr TKeyCap ItalianKeys[] = {
    {'1', '1', '!'},   {'2', '2', '"'},  {'3', '3', 0xA3}, // pound sign
    {'4', '4', '$'},   {'5', '5', '%'},  {'6', '6', '&'},  {'7', '7', '/'},
    {'8', '8', '('},   {'9', '9', ')'},  {'0', '0', '='},  {186, 0xC8, 0xC9}, // e grave, e acute
    {187, '+', '*'},   {188, ',', ';'},  {189, '-', '_'},  {190, '.', ':'},
    {191, 0xD9, 0xA7},                                     // u grave, section sign
    {192, 0xD2, 0xC7},                                     // o grave, c cedilla
    {219, '\'', '?'},  {220, '\\', '|'}, {221, 0xCC, '^'}, // i grave
    {222, 0xC0, 0xB0},                                     // a grave, degree sign
    {226, '<', '>'},
};

constexpr TKeyCap BrasilKeys[] = {
    {'1', '1', '!'},
    {'2', '2', '@'},
    {'3', '3', '#'},
    {'4', '4', '$'},
    {'5', '5', '%'},
    {'6', '6', QtKey::DeadDiaeresis},
    {'7', '7', '&'},
    {'8', '8', '*'},
    {'9', '9', '('},
    {'0', '0', ')'},
    {186, 0xC7, 0xC7}, // c cedilla
    {187, '=', '+'},
    {188, ',', '<'},
    {189, '-', '_'},
    {190, '.', '>'},
    {191, ';', ':'},
    {192, '\'', '"'},
    {193, '/', '?'},
    {219, QtKey::DeadAcute, QtKey::DeadGrave},
    {220, ']', '}'},
    {221, '[', '{'},
    {222, QtKey::DeadTilde, QtKey::DeadCircumflex},
    {226, '\\', '|'},
};

// Unlike OverridesOf, the US layout falls through to UsKeys, so every layout has a key-cap table.
std::span<const TKeyCap> KeysOf(TLayoutId layout) {
    switch (layout) {
    case TLayoutId::German:
        return GermanKeys;
    case TLayoutId::Italian:
        return ItalianKeys;
    case TLayoutId::BrasilPT:
        return BrasilKeys;
    case TLayoutId::UsDefault:
        break;
    }
    return UsKeys;
}

struct TFixedKey {
    uint32_t Qt;
    uint16_t Vk;
};

// Keys that are the same on every layout.
constexpr TFixedKey FixedKeys[] = {
    {QtKey::Escape, VK::Escape},
    {QtKey::Tab, VK::Tab},
    {QtKey::Backtab, VK::Tab},
    {QtKey::Backspace, VK::Back},
    {QtKey::Return, VK::Return},
    {QtKey::Enter, VK::Return},
    {QtKey::Insert, VK::Insert},
    {QtKey::Delete, VK::Delete},
    {QtKey::Pause, VK::Pause},
    {QtKey::Home, VK::Home},
    {QtKey::End, VK::End},
    {QtKey::Left, VK::Left},
    {QtKey::Up, VK::Up},
    {QtKey::Right, VK::Right},
    {QtKey::Down, VK::Down},
    {QtKey::PageUp, VK::Prior},
    {QtKey::PageDown, VK::Next},
    {QtKey::Shift, VK::Shift},
    {QtKey::Control, VK::Control},
    {QtKey::Alt, VK::Menu},
    {QtKey::AltGr, VK::Menu},
    {QtKey::CapsLock, VK::Capital},
    {' ', VK::Space},
};

// The numeric keypad: digits, operators and the decimal key, whatever character it types.
uint16_t KeypadKey(uint32_t qtKey) {
    // Keypad digits map onto the contiguous numpad codes: '7' gives 96 + 7 = 103. Any other
    // character returns 0, which sends the caller on to the general lookup.
    if (qtKey >= '0' && qtKey <= '9') return uint16_t(VK::Numpad0 + (qtKey - '0'));
    switch (qtKey) {
    case '*':
        return VK::Multiply;
    case '+':
        return VK::Add;
    case '-':
        return VK::Subtract;
    case '/':
        return VK::Divide;
    case '.':
    // The decimal key may type either '.' or ',', and both give VK::Decimal.
    case ',':
        return VK::Decimal;
    default:
        return 0;
    }
}

} // namespace

const TLayoutNames& LayoutNames(TLayoutId layout) {
    const int index = int(layout);
    // An index outside 0..3 falls back to the US names at index 0.
    return Names[index >= 0 && index < LayoutCount ? index : 0];
}

TKeyboard::TKeyboard() {
    // Selected is still empty while the constructor runs, so this first selection reaches no
    // callback.
    SelectLayout(TLayoutId::UsDefault);
}

void TKeyboard::SelectLayout(int index) {
    layout_ = index >= 0 && index < LayoutCount ? TLayoutId(index) : TLayoutId::UsDefault;
    // Starting again from the US entries keeps the overrides of a previously selected layout from
    // lingering.
    keys_ = UsEntries;
    for (const auto& [entry, key] : OverridesOf(layout_))
        keys_[entry] = key;
    // "US default", the longest name, is exactly 10 characters, so the cut keeps it whole.
    name_ = std::string(LayoutNames(layout_).Name.substr(0, 10));
    // The callback runs only after layout, entries and name are all updated.
    if (Selected) Selected(*this);
}

void TKeyboard::SelectByPreference(std::string_view value) {
    for (int i = 0; i < LayoutCount; ++i) {
        // The match is exact and case-sensitive: "german" selects German, while "German" names no
        // layout and falls through to US default.
        if (Names[i].PrefValue == value) {
            SelectLayout(i);
            return;
        }
    }
    SelectLayout(TLayoutId::UsDefault);
}

TKeyCommand TKeyboard::Match(uint16_t key, uint8_t shift) const {
    // Only the Shift, Alt and Ctrl bits count, and they must equal the entry's state exactly:
    // Ctrl+Shift never matches a Ctrl-only entry.
    const int32_t state = shift & SS::Keys;
    // Starts at 1 because the "(" key is no command. When two entries share a code and state, the
    // lowest index wins.
    for (int i = kcParenKey + 1; i < KeyEntryCount; ++i) {
        // The entries that only name the key of a plain bracket are no commands.
        if (i < kcSuperscript && i % 2 == 0) continue;
        if (keys_[i].Code == key && keys_[i].State == state) return TKeyCommand(i);
    }
    return kcNone;
}

uint16_t VirtualKeyFromQt(uint32_t qtKey, bool keypad, TLayoutId layout) {
    // The keypad is tried first so that keypad digits and operators get their numpad codes rather
    // than the codes of the main keys.
    if (keypad) {
        if (const uint16_t vk = KeypadKey(qtKey)) return vk;
    }
    for (const TFixedKey& k : FixedKeys)
        if (k.Qt == qtKey) return k.Vk;
    // F1..F12 are contiguous in both code sets: Qt F5 maps to 112 + 4 = 116.
    if (qtKey >= QtKey::F1 && qtKey <= QtKey::F12) return uint16_t(VK::F1 + (qtKey - QtKey::F1));
    if (qtKey >= 'A' && qtKey <= 'Z') return uint16_t(qtKey);
    if (qtKey >= 'a' && qtKey <= 'z') return uint16_t(qtKey - 'a' + 'A');
    // The first key cap whose plain or shifted value matches wins: on the German layout "(" is the
    // shifted value of '8', so it gives 56. Dead keys match by their Qt code.
    for (const TKeyCap& k : KeysOf(layout))
        if (k.Plain == qtKey || k.Shifted == qtKey) return k.Vk;
    return 0;
}

// Only Shift, Alt and Ctrl are carried over; Meta and the keypad bit are dropped.
uint8_t ShiftStateFromQt(uint32_t modifiers) {
    uint8_t state = 0;
    if (modifiers & QtKey::ShiftModifier) state |= SS::Shift;
    if (modifiers & QtKey::AltModifier) state |= SS::Alt;
    if (modifiers & QtKey::ControlModifier) state |= SS::Ctrl;
    return state;
}

bool KeyForChar(uint8_t ch, TLayoutId layout, uint16_t& key, uint8_t& shift) {
    // Shift is cleared up front, so the success paths that set no Shift report 0; on failure key
    // keeps its old value.
    shift = 0;
    if (ch >= 'a' && ch <= 'z') {
        key = uint16_t(ch - 'a' + 'A');
        return true;
    }
    if (ch >= 'A' && ch <= 'Z') {
        key = ch;
        shift = SS::Shift;
        return true;
    }
    if (ch == ' ') {
        key = VK::Space;
        return true;
    }
    // Bytes 0x80 and above are never looked up, so the Latin-1 letters in the national tables
    // (German 0xDC, for one) return false here.
    if (ch >= 0x80) return false;
    for (const TKeyCap& k : KeysOf(layout)) {
        // Within each key the plain value is tried before the shifted one, and the keys in table
        // order.
        if (k.Plain == ch) {
            key = k.Vk;
            return true;
        }
        if (k.Shifted == ch) {
            key = k.Vk;
            shift = SS::Shift;
            return true;
        }
    }
    return false;
}

} // namespace quorbel
