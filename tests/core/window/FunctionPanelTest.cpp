// The function panel's layout, its sections and what its buttons write; the virtual keyboard's
// keys and the drift of the floating windows.

#include <gtest/gtest.h>

#include "../input/InputHarness.h"
#include "window/FunctionPanel.h"
#include "window/VirtualKeyboard.h"

namespace quorbel {
namespace {

using enum TPanelSection;

// The expected values fit three 44-wide buttons with 6-pixel gaps from x = 4: 4 + 3 × 44 + 2 × 6 =
// 148, which is the width minus 2.
TEST(FunctionPanelLayout, MetricsAndPlaces) {
    struct TCase {
        int Width;
        TPanelMetrics Expected;
    };
    const TCase cases[] = {
        {150, {150, 44, 14, 8}},
        {140, {140, 40, 13, 8}},
        {100, {120, 34, 11, 6}}, // narrower than 120 is laid out as 120
        {0, {120, 34, 11, 6}},
    };
    for (const TCase& c : cases) {
        const TPanelMetrics m = PanelMetrics(c.Width);
        EXPECT_EQ(m.Width, c.Expected.Width) << c.Width;
        EXPECT_EQ(m.Button, c.Expected.Button) << c.Width;
        EXPECT_EQ(m.Height, c.Expected.Height) << c.Width;
        EXPECT_EQ(m.Font, c.Expected.Font) << c.Width;
    }
    const TPanelMetrics m = PanelMetrics(150);
    // The header spans the panel from x = 4 to 147 and is one button height tall.
    EXPECT_EQ(HeaderBox(m), (TPanelBox{4, 4, 143, 14}));
    // By default three buttons share a row. Index 4 is the middle column of the second row, at top
    // 32 + 14 + 6 = 52.
    EXPECT_EQ(ButtonBox(m, 0), (TPanelBox{4, 32, 44, 14}));
    EXPECT_EQ(ButtonBox(m, 1), (TPanelBox{54, 32, 44, 14}));
    EXPECT_EQ(ButtonBox(m, 2), (TPanelBox{104, 32, 44, 14}));
    EXPECT_EQ(ButtonBox(m, 4), (TPanelBox{54, 52, 44, 14}));
    // The keypad's four columns keep inside the panel with the same gaps.
    const TPanelBox last = ButtonBox(m, 3, 4);
    EXPECT_EQ(last.Left - ButtonBox(m, 2, 4).Left, last.Width + 6);
    EXPECT_LE(last.Left + last.Width, m.Width - 2);
}

TEST(FunctionPanelLayout, SectionHeightsFollowTheirState) {
    const TPanelMetrics m = PanelMetrics(150);
    const TSectionDef& stats = PanelSection(Statistics);
    // An open Statistics section is 14 + 18 + 5 × 20 = 132, apparently five rows of 20 below the
    // header.
    EXPECT_EQ(SectionHeight(m, stats, false), 20); // H + 6: the header alone
    EXPECT_EQ(SectionHeight(m, stats, true), 14 + 18 + 5 * 20);
    // A fresh TPanelSections starts with Numbers and Scientific open.
    TPanelSections s;
    const int before = s.TotalHeight(m);
    s.Set(Statistics, true);
    // Opening Statistics closes Scientific. The total therefore grows by Statistics' open height
    // above its header and shrinks by Scientific's open height above its header.
    EXPECT_EQ(s.TotalHeight(m) - before,
              SectionHeight(m, stats, true) - 20 +
                  (20 - SectionHeight(m, PanelSection(Scientific), true)));
    s.Set(Statistics, false);
    // Closing Statistics does not reopen Scientific, so Scientific stays at header height.
    EXPECT_EQ(s.TotalHeight(m), before - SectionHeight(m, PanelSection(Scientific), true) + 20);
}

TEST(FunctionPanelSections, AtMostOneOfTheSixIsOpen) {
    TErrorsScope errors;
    // A preferences object at a path with no stored file, used here only to receive the section
    // flags.
    TPreferences prefs("/nonexistent", 1600, 1000);
    TPanelSections s; // Numbers and Scientific open
    // With prefs passed, opening Fields also writes the panel flags: SHOWFIELDPANEL on,
    // SHOWFUNCTION off. Numbers is unaffected.
    s.Set(Fields, true, &prefs);
    EXPECT_TRUE(s.Open(Numbers));
    EXPECT_FALSE(s.Open(Scientific));
    EXPECT_TRUE(s.Open(Fields));
    EXPECT_FALSE(prefs.Flag(TPrefId::SHOWFUNCTION));
    EXPECT_TRUE(prefs.Flag(TPrefId::SHOWFIELDPANEL));
    // Toggling Numbers closes it without touching Fields, and stores SHOWNUMPANEL as off.
    s.Toggle(Numbers, &prefs);
    EXPECT_FALSE(s.Open(Numbers));
    EXPECT_TRUE(s.Open(Fields));
    EXPECT_FALSE(prefs.Flag(TPrefId::SHOWNUMPANEL));

    // A stored table that names several of them leaves the last one applied open.
    TAppliedPreferences a;
    a.ShowFunction = true;
    a.ShowSymbol = true;
    a.ShowStatPanel = true;
    a.ShowNumPanel = false;
    // Apply opens each section flagged in turn. Each opening closes the one before, so only
    // Statistics, the last flagged, stays open.
    s.Apply(a);
    int open = 0;
    // The count starts at index 1 and must come to exactly one open section.
    for (int i = 1; i < PanelSectionCount; ++i)
        open += s.Open(TPanelSection(i)) ? 1 : 0;
    EXPECT_EQ(open, 1);
    EXPECT_TRUE(s.Open(Statistics));
    EXPECT_FALSE(s.Open(Numbers));
}

TEST(FunctionPanelTables, CaptionsWriteTheirNames) {
    const struct {
        TPanelSection Section;
        std::string_view Caption, Text;
    } cases[] = {
        {Statistics, "Quart1", "LQuart("}, {Scientific, "Log16", "log16("},
        {Statistics, "QRange", "Qran("},   {Programmers, "Div", "Div"},
        {Fields, "Trans", "Trans("},       {Standard, "DTimef", "DTimef("},
    };
    for (const auto& c : cases) {
        // Buttons are looked up by caption within one section. The caption and the inserted text
        // may differ, as "Quart1" writes "LQuart(".
        const TPanelButtonDef* b = FindPanelButton(c.Section, c.Caption);
        ASSERT_NE(b, nullptr) << c.Caption;
        EXPECT_EQ(b->Text, c.Text);
    }
    // The expected button counts of the sections, in the order PanelSections returns them.
    const int counts[] = {20, 15, 15, 12, 15, 18, 10};
    for (int i = 0; i < PanelSectionCount; ++i)
        EXPECT_EQ(int(PanelSections()[size_t(i)].Buttons.size()), counts[i]) << i;
}

class PanelInputTest : public test::InputTest {
protected:
    // Built after the harness base, so the page, input and keyboard it refers to already exist.
    TPanelInput panel{*page, *input, keyboard};

    void Click(TPanelSection s, std::string_view caption) {
        const TPanelButtonDef* b = FindPanelButton(s, caption);
        // A failed ASSERT returns only from Click, so the calling test goes on and fails later
        // with the same message.
        ASSERT_NE(b, nullptr) << caption;
        panel.Run(*b);
    }
};

TEST_F(PanelInputTest, FunctionNamesAreOneWordAndOneUndoStep) {
    // "LQuart(" goes in at column 2 of row 3. The six letters fill columns 2 to 7 and carry the
    // escape-word flags, '(' lands at 8, and the cursor ends at 9, all in one undo step.
    At(2, 3);
    Click(Statistics, "Quart1");
    EXPECT_EQ(undo.Steps, 1);
    EXPECT_EQ(page->CursorCol, 9);
    for (int col = 2; col < 8; ++col) {
        const uint32_t f = page->Cell(col, 3).Flags();
        EXPECT_TRUE(f & XF::EscShown) << col;
        EXPECT_TRUE(f & XF::EscWord) << col;
    }
    EXPECT_EQ(page->Cell(8, 3).Ch, '(');
    EXPECT_FALSE(input->EscMode); // the typing mode stays as it was

    // A locked page takes nothing and records nothing.
    page->PageLocked = true;
    Click(Scientific, "Sin");
    EXPECT_EQ(undo.Steps, 1);
    EXPECT_TRUE(page->IsEmpty(9, 3));
}

TEST_F(PanelInputTest, KeypadActsAsItsKeys) {
    At(1, 2);
    // Starting at column 1, the keys give 7 * 2 in columns 1 to 3. "→" moves on and leaves column
    // 4 empty, "-" goes to 5, and "1" goes to 6. "←" then removes that 1 and leaves the cursor at
    // 6.
    for (std::string_view c : {"7", "*", "2", "\u2192", "-", "1", "\u2190"})
        Click(Numbers, c);
    EXPECT_EQ(page->Cell(1, 2).Ch, '7');
    EXPECT_EQ(page->Cell(2, 2).Ch, '*');
    EXPECT_EQ(page->Cell(3, 2).Ch, '2');
    EXPECT_TRUE(page->IsEmpty(4, 2));
    EXPECT_EQ(page->Cell(5, 2).Ch, '-');
    EXPECT_TRUE(page->IsEmpty(6, 2)); // "1" taken back by the backspace button
    EXPECT_EQ(page->CursorCol, 6);

    input->AutoCalc = true;
    Click(Numbers, "=");
    // The harness records the command calls, and with AutoCalc on "=" starts a silent calculation.
    EXPECT_EQ(commands.Calls.back(), "Calculate(silent)");

    bool cleared = false;
    // AC hands the clearing to this callback.
    panel.ClearBlock = [&] { cleared = true; };
    Click(Numbers, "AC");
    EXPECT_TRUE(cleared);

    // The line feed goes down past the filled rows and never stays in column 0.
    Load("12\n34\n\n");
    At(0, 0);
    Click(Numbers, "\u21B5");
    EXPECT_EQ(page->CursorRow, 2);
    EXPECT_EQ(page->CursorCol, 1);
}

TEST_F(PanelInputTest, SymbolButtons) {
    At(3, 3);
    // x² writes a superscript '2', and the page's script mode is back at 0 afterwards.
    Click(Symbol, "x\u00B2");
    EXPECT_EQ(page->Cell(3, 3).Ch, '2');
    EXPECT_TRUE(page->Cell(3, 3).Flags() & XF::Superscript);
    EXPECT_EQ(page->ScriptMode, 0);

    Click(Symbol, "Large");
    EXPECT_TRUE(panel.LargeBrackets);
    const int steps = undo.Steps;
    // In large mode one bracket fills three cells of column 4, rows 2 to 4, as one undo step.
    Click(Symbol, "(");
    EXPECT_EQ(undo.Steps, steps + 1);
    EXPECT_EQ(page->Cell(4, 3).Ch, 0xE7);
    EXPECT_EQ(page->Cell(4, 2).Ch, 0xE6);
    EXPECT_EQ(page->Cell(4, 4).Ch, 0xE8);

    // Small returns to single plain brackets, so "[" writes just '['.
    Click(Symbol, "Small");
    At(8, 6);
    Click(Symbol, "[");
    EXPECT_EQ(page->Cell(8, 6).Ch, '[');

    At(10, 6);
    // π is stored as 'p' marked for the symbol font, and the program-wide SymbolFontActive flag is
    // not left on.
    Click(Symbol, "\u03C0");
    EXPECT_EQ(page->Cell(10, 6).Ch, 'p');
    EXPECT_TRUE(page->Cell(10, 6).Flags() & XF::SymbolFont);
    EXPECT_FALSE(ProgramState().SymbolFontActive.load());

    At(12, 6);
    // The button writes "*10" into columns 12 to 14 and leaves the script mode at 2.
    Click(Symbol, "X\u00B9\u2070");
    EXPECT_EQ(page->Cell(12, 6).Ch, '*');
    EXPECT_EQ(page->Cell(13, 6).Ch, '1');
    EXPECT_EQ(page->Cell(14, 6).Ch, '0');
    EXPECT_EQ(page->ScriptMode, 2);
}

// The rows trace the virtual keyboard's rules. Shift toggles and stays on after a letter, and Caps
// Lock sets Shift without clearing it. Ctrl with a letter gives a control code (C gives 3, Z gives
// 26 even with Shift), but Ctrl with a digit gives nothing. Shifted digits and keys follow the US
// layout, and Back, Return and the arrows give no character.
TEST(VirtualKeys, StickyModifiersUsRules) {
    const struct {
        uint16_t Code;
        uint8_t State;
        uint8_t NewState;
        int Char; // -1: none
    } cases[] = {
        {'A', 0, 0, 'a'},
        {VK::Shift, 0, VKState::Shift, -1},
        {'A', VKState::Shift, VKState::Shift, 'A'}, // Shift stays on
        {VK::Shift, VKState::Shift, 0, -1},
        {VK::Capital, 0, VKState::Shift, -1},
        {VK::Capital, VKState::Shift, VKState::Shift, -1},
        {VK::Control, 0, VKState::Ctrl, -1},
        {'C', VKState::Ctrl, VKState::Ctrl, 3},
        {'Z', VKState::Ctrl | VKState::Shift, VKState::Ctrl | VKState::Shift, 26},
        {'2', VKState::Shift, VKState::Shift, '@'},
        {'0', VKState::Shift, VKState::Shift, ')'},
        {'9', VKState::Ctrl, VKState::Ctrl, -1},
        {VK::Oem4, VKState::Shift, VKState::Shift, '{'},
        {VK::Space, 0, 0, ' '},
        {VK::Back, 0, 0, -1},
        {VK::Return, 0, 0, -1},
        {VK::Right, 0, 0, -1},
    };
    for (const auto& c : cases) {
        const TVirtualPress p = VirtualKeyPress(c.Code, c.State);
        EXPECT_EQ(p.State, c.NewState) << c.Code;
        EXPECT_EQ(p.Char ? int(*p.Char) : -1, c.Char) << c.Code;
    }
}

// Start(10, 0) moves right only. The first tick moves 20 pixels, later ticks move less, and within
// 20 ticks the drift stops. The top never changes.
TEST(FloatingWindows, DriftSlowsDownAndStopsAtTheEdge) {
    const TScreenArea screen{1600, 1000};
    TDrift drift;
    int left = 500, top = 300;
    drift.Start(10, 0);
    std::vector<int> lefts;
    while (drift.Tick(left, top, 200, screen))
        lefts.push_back(left);
    ASSERT_FALSE(lefts.empty());
    EXPECT_EQ(lefts.front(), 520); // twice the last step
    EXPECT_LE(lefts.size(), 20u);
    EXPECT_EQ(top, 300);

    left = 1500;
    drift.Start(40, 0);
    // A step of 40 from 1500 would go past the edge. The left is held where 48 of the window's 200
    // pixels stay on the 1600-wide screen (1600 − 48 = 1552), and the drift ends on that same
    // tick, though Tick still reports the move.
    EXPECT_TRUE(drift.Tick(left, top, 200, screen));
    EXPECT_EQ(left, 1552); // 48 pixels stay on the screen
    EXPECT_FALSE(drift.Running());

    int l = -500, t = 5000;
    // The left rises to −152 so that 48 pixels of the window stay visible, and the top drops to
    // 1000 − 64 = 936. The call returns true here, where both were changed.
    EXPECT_TRUE(KeepOnScreen(l, t, 200, screen));
    EXPECT_EQ(l, 48 - 200);
    EXPECT_EQ(t, 1000 - 64);

    // A stored place inside the screen is used as it is.
    EXPECT_EQ(VirtualKeyboardPlace(TPlace{100, 100}, 582, 232, 0, 0, screen).Left, 100);
    // With no stored place, the keyboard goes at left 10 and 50 pixels above the screen's bottom:
    // 1000 − 50 − 232 = 718.
    const TPlace fresh = VirtualKeyboardPlace(std::nullopt, 582, 232, 3, 990, screen);
    EXPECT_EQ(fresh.Left, 10);
    EXPECT_EQ(fresh.Top, 1000 - 50 - 232);
}

} // namespace
} // namespace quorbel
