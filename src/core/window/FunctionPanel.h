#pragma once
// The function panel without widgets: its seven sections with their buttons, the arithmetic
// that places header and buttons for a panel width, which sections are open, and what a button
// does to the page. A button writes through the page input controller the way typing does, so
// the page lock, the script modes and undo treat a click like a key.

#include <array>
#include <cstdint>
#include <functional>
#include <span>
#include <string_view>

#include "documents/Preferences.h"
#include "window/Input.h"
#include "worksheet/Edit.h"

namespace quorbel {

enum class TPanelSection : uint8_t {
    Numbers,
    Scientific,
    Symbol,
    Programmers,
    Statistics,
    Fields,
    Standard
};
constexpr int PanelSectionCount = 7;

// What a button does; Write puts its text into the page as a word of the function panel.
enum class TPanelAction : uint8_t {
    Write,
    Key,         // the key Code with the character Char, as the keyboard would send it
    ClearBlock,  // "AC"
    LineFeed,    // Shift+Enter until an empty row
    Hex,         // "$", out of subscript first
    OpenBracket, // Char: small, one cell at the cursor; large, the tall sign
    CloseBracket,
    SmallBrackets,
    LargeBrackets,
    Root,
    FractionBar,
    Raised, // Char raised, the script mode restored afterwards
    TimesTen,
    Pi,
    Sum,
};

struct TPanelButtonDef {
    std::string_view Caption; // UTF-8, as shown
    std::string_view Text;    // what Write puts into the page
    std::string_view Hint;
    TPanelAction Action = TPanelAction::Write;
    uint16_t Code = 0;
    uint8_t Char = 0;
};

struct TSectionDef {
    std::string_view Title;
    std::string_view HideText;
    std::string_view ShowText;
    TPrefId Pref;
    int Columns;
    std::span<const TPanelButtonDef> Buttons;
};

const std::array<TSectionDef, PanelSectionCount>& PanelSections();
const TSectionDef& PanelSection(TPanelSection s);
// The button of a section with that caption; nullptr when there is none.
const TPanelButtonDef* FindPanelButton(TPanelSection s, std::string_view caption);

// ---- layout ----------------------------------------------------------------------------------

constexpr int MinPanelWidth = 120;

struct TPanelMetrics {
    int Width = 0;  // W, raised to MinPanelWidth
    int Button = 0; // B
    int Height = 0; // H
    int Font = 0;   // F
};

struct TPanelBox {
    int Left = 0, Top = 0, Width = 0, Height = 0;
    friend bool operator==(const TPanelBox&, const TPanelBox&) = default;
};

TPanelMetrics PanelMetrics(int width);
TPanelBox HeaderBox(const TPanelMetrics& m);
// Button index of a section with the given columns: three for the function sections, four for
// the keypad, whose buttons are narrower so that the row keeps the same margins.
TPanelBox ButtonBox(const TPanelMetrics& m, int index, int columns = 3);
// A collapsed section shows its header alone; an open one its rows of buttons below it.
int SectionHeight(const TPanelMetrics& m, const TSectionDef& section, bool open);

// ---- open sections ---------------------------------------------------------------------------

// Numbers opens and closes on its own; of the other six at most one is open.
class TPanelSections {
public:
    bool Open(TPanelSection s) const { return open_[int(s)]; }
    // Opens or closes a section; opening one of the six closes the others. Every section whose
    // state changed is written to prefs when given.
    void Set(TPanelSection s, bool open, TPreferences* prefs = nullptr);
    void Toggle(TPanelSection s, TPreferences* prefs = nullptr) { Set(s, !Open(s), prefs); }
    // The states stored in the preferences, opened in the order the window applies them, so a
    // table that names several of the six leaves the last of them open.
    void Apply(const TAppliedPreferences& a);
    // The sections from the top, their heights and the sum.
    int TotalHeight(const TPanelMetrics& m) const;

private:
    std::array<bool, PanelSectionCount> open_{true, true, false, false, false, false, false};
};

// ---- what a button does ----------------------------------------------------------------------

class TPanelInput {
public:
    TPanelInput(TEditText& page, TPageInput& input, const TKeyboard& keyboard);

    // Runs a button; everything it changes on the page is one undo step.
    void Run(const TPanelButtonDef& button);
    // Writes a function's name as the panel's word (bold, read as one name); stops at the
    // first cell the page refuses. False when nothing was written.
    bool WriteText(std::string_view text);

    bool LargeBrackets = false;
    // "AC": the formula block under the cursor; the window's session decides whether it may.
    std::function<void()> ClearBlock;
    // The large brackets switch changed.
    std::function<void(bool large)> BracketModeChanged;

private:
    void Key(uint16_t code, uint8_t shift, uint8_t ch);
    void TypeKeyFor(uint8_t ch);
    void LineFeed();
    void RunAction(const TPanelButtonDef& button);

    TEditText& page_;
    TPageInput& input_;
    const TKeyboard& keyboard_;
};

// True when any cell of the row holds a character.
bool RowHasText(const TEditText& page, int row);

} // namespace quorbel
