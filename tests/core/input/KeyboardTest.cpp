// The keyboard layouts and the translation of the window's key events.

#include <gtest/gtest.h>

#include <string>

#include "window/Keyboard.h"

namespace quorbel {
namespace {

// Short aliases for the four layouts, so each table row fits on one line.
constexpr TLayoutId US = TLayoutId::UsDefault, DE = TLayoutId::German, IT = TLayoutId::Italian,
                    BR = TLayoutId::BrasilPT;
// Modifier bits as single letters, combined with "|": C | S is Ctrl+Shift. The tables compare
// these states exactly, so C | A is not the same as C.
constexpr uint8_t C = SS::Ctrl, S = SS::Shift, A = SS::Alt;

// A preference string that matches no layout's value exactly, such as "German" against "german",
// leaves the US default. The empty preference also leaves the US default.
TEST(KeyboardTest, PreferenceValuesSelectTheLayouts) {
    struct Case {
        const char* Pref;
        TLayoutId Layout;
        const char* Name;
        const char* Caption;
    } cases[] = {
        {"US-default", US, "US default", "US"}, {"german", DE, "German", "DE"},
        {"italian", IT, "Italian", "IT"},       {"brasilPT", BR, "BRAZIL", "PT"},
        {"German", US, "US default", "US"},     {"", US, "US default", "US"},
    };
    // One keyboard serves every case, so each case has to reset it before selecting.
    TKeyboard keyboard;
    std::string shown;
    // Selected reports the keyboard after each selection. Recording its caption shows that the
    // preference path both notifies and passes the new layout's caption.
    keyboard.Selected = [&](const TKeyboard& k) { shown = std::string(k.Caption()); };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Pref);
        // Each case starts from BR. A case that expects US therefore only passes if
        // SelectByPreference really switched away from BR.
        keyboard.SelectLayout(BR);
        keyboard.SelectByPreference(c.Pref);
        EXPECT_EQ(keyboard.Layout(), c.Layout);
        EXPECT_EQ(keyboard.Name(), c.Name);
        EXPECT_EQ(shown, c.Caption);
        // The preference value the keyboard writes back is the table's value for the chosen
        // layout. It is not the string that came in: "German" is stored as the US default's value.
        EXPECT_EQ(keyboard.PrefValue(), LayoutNames(c.Layout).PrefValue);
    }
    // An id outside the four layouts falls back to the US default.
    keyboard.SelectLayout(7);
    EXPECT_EQ(keyboard.Layout(), US);
    EXPECT_EQ(LayoutNames(BR).ChooserLine, "Portoguese (Brazil)");
}

// Match looks a key code and an exact shift state up in the current layout's command table. The
// same key can be a command on one layout and kcNone on another.
TEST(KeyboardTest, KeysMatchTheCommandsOfTheirLayout) {
    struct Case {
        TLayoutId Layout;
        uint16_t Key;
        uint8_t Shift;
        TKeyCommand Command;
    } cases[] = {
        {US, '9', C, kcTallParenLeft},
        {US, '0', C, kcTallParenRight},
        {US, 219, C, kcTallBracketLeft},
        {US, 221, C, kcTallBracketRight},
        {US, 219, C | S, kcTallBraceLeft},
        {US, 221, C | S, kcTallBraceRight},
        {US, '6', C, kcSuperscript},
        {US, 191, C, kcFractionBar},
        // The state must be exact: AltGr is Ctrl+Alt, and the plain bracket keys are no commands.
        {US, '9', C | A, kcNone},
        {US, '9', S, kcNone},
        {US, 219, 0, kcNone},
        {DE, '8', C, kcTallParenLeft},
        {DE, '9', C, kcTallParenRight},
        {DE, '7', C, kcFractionBar},
        {DE, 220, C, kcSuperscript},
        {DE, 219, C, kcTallBracketLeft},
        {DE, '6', C, kcNone},
        {DE, 191, C, kcNone},
        {IT, 186, C, kcTallBracketLeft},
        {IT, 187, C, kcTallBracketRight},
        {IT, 186, C | S, kcTallBraceLeft},
        {IT, 187, C | S, kcTallBraceRight},
        {IT, 221, C, kcSuperscript},
        {IT, 219, C, kcNone},
        {BR, '9', C, kcTallParenLeft},
        {BR, 221, C, kcTallBracketLeft},
        {BR, 220, C, kcTallBracketRight},
        {BR, 221, C | S, kcTallBraceLeft},
        {BR, 220, C | S, kcTallBraceRight},
        {BR, 222, C, kcSuperscript},
        {BR, 187, C, kcFractionBar},
    };
    TKeyboard keyboard;
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message()
                     << int(c.Layout) << " key " << c.Key << " shift " << int(c.Shift));
        keyboard.SelectLayout(c.Layout);
        // The Ctrl+Alt rows expect kcNone, since AltGr arrives as Ctrl+Alt and must not fire the
        // Ctrl command of that key.
        EXPECT_EQ(keyboard.Match(c.Key, c.Shift), c.Command);
    }
}

// EndsEscMode checks only the key code of the layout's "(" key and takes no shift. On US that is
// '9' and on DE it is '8', even though the German entry records the key as needing Shift.
TEST(KeyboardTest, TheParenKeyEndsTheEscModeByItsCodeAlone) {
    TKeyboard keyboard;
    EXPECT_TRUE(keyboard.EndsEscMode('9'));
    EXPECT_FALSE(keyboard.EndsEscMode('8'));
    keyboard.SelectLayout(DE);
    EXPECT_TRUE(keyboard.EndsEscMode('8'));
    EXPECT_EQ(keyboard.Entry(kcParenKey), (TKeyEntry{'8', 56, S}));
}

// VirtualKeyFromQt turns a window key code, the keypad flag and the layout into a virtual key.
// Punctuation maps to the key that types it on that layout, and 0 means the layout has no key of
// its own for it.
TEST(KeyboardTest, WindowKeysBecomeVirtualKeys) {
    struct Case {
        uint32_t Qt;
        bool Keypad;
        TLayoutId Layout;
        uint16_t Vk;
    } cases[] = {
        {QtKey::Return, false, US, VK::Return},
        {QtKey::Enter, true, US, VK::Return},
        {QtKey::Escape, false, US, VK::Escape},
        {QtKey::Backspace, false, US, VK::Back},
        {QtKey::Delete, false, US, VK::Delete},
        {QtKey::Insert, false, US, VK::Insert},
        {QtKey::Home, true, US, VK::Home}, // the keypad without Num Lock
        {QtKey::F1, false, US, VK::F1},
        {QtKey::F1 + 8, false, US, VK::F9},
        {QtKey::F12, false, US, VK::F12},
        {QtKey::Control, false, US, VK::Control},
        {'A', false, US, 'A'},
        {'7', false, DE, '7'},
        {'(', false, US, '9'},
        {'(', false, DE, '8'},
        {')', false, IT, '9'},
        {'^', false, US, '6'},
        {'[', false, US, VK::Oem4},
        {'{', false, US, VK::Oem4},
        {'[', false, BR, VK::Oem6},
        {']', false, BR, VK::Oem5},
        {'[', false, DE, 0}, // AltGr+8: no key of the layout's own
        {QtKey::DeadCircumflex, false, DE, VK::Oem5},
        {QtKey::DeadTilde, false, BR, VK::Oem7},
        {0xDF, false, DE, VK::Oem4}, // sharp s
        {'?', false, DE, VK::Oem4},
        {0xC8, false, IT, VK::Oem1}, // e grave
        {'+', false, IT, VK::OemPlus},
        {'/', false, US, VK::Oem2},
        {'/', false, BR, VK::AbntC1},
        {',', false, US, VK::OemComma},
        {'<', false, US, VK::OemComma},
        {'.', true, US, VK::Decimal},
        {',', true, DE, VK::Decimal},
        {'5', true, US, VK::Numpad0 + 5},
        {'/', true, DE, VK::Divide},
        {0x20AC, false, DE, 0}, // the euro sign
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << std::hex << c.Qt << " layout " << int(c.Layout));
        EXPECT_EQ(VirtualKeyFromQt(c.Qt, c.Keypad, c.Layout), c.Vk);
    }
}

// Round trip over printable ASCII 32 to 126 on every layout. Characters KeyForChar cannot type are
// skipped, and each typeable one must map back to the same virtual key.
TEST(KeyboardTest, EveryCharacterAKeyTypesMapsBackToThatKey) {
    for (TLayoutId layout : {US, DE, IT, BR}) {
        for (int ch = 32; ch < 127; ++ch) {
            uint16_t vk = 0;
            uint8_t shift = 0;
            if (!KeyForChar(uint8_t(ch), layout, vk, shift)) continue;
            // The window names letters by their capitals.
            const uint32_t qt = ch >= 'a' && ch <= 'z' ? uint32_t(ch - 32) : uint32_t(ch);
            // Lower-case letters are compared as capitals, e.g. 'a' (97) becomes 'A' (65), because
            // the window reports letter keys that way.
            EXPECT_EQ(VirtualKeyFromQt(qt, false, layout), vk)
                << "layout " << int(layout) << " char " << char(ch);
        }
    }
    uint16_t vk = 0;
    uint8_t shift = 0;
    // On the German layout "(" is Shift+8, which matches the paren entry checked above.
    ASSERT_TRUE(KeyForChar('(', DE, vk, shift));
    EXPECT_EQ(vk, '8');
    EXPECT_EQ(shift, S);
}

// Only Shift, Ctrl and Alt survive as shift-state bits. The keypad modifier adds nothing to A.
TEST(KeyboardTest, ModifierBits) {
    EXPECT_EQ(ShiftStateFromQt(0), 0);
    EXPECT_EQ(ShiftStateFromQt(QtKey::ShiftModifier | QtKey::ControlModifier), S | C);
    EXPECT_EQ(ShiftStateFromQt(QtKey::AltModifier | QtKey::KeypadModifier), A);
}

} // namespace
} // namespace quorbel
