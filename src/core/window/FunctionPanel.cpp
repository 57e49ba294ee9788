/*
 * Holds the seven tables of panel buttons and a section table that gives each one a title, a
 * preference flag and a column count. From a single panel width it works out header and button
 * boxes and section heights. TPanelSections tracks which sections are open and writes real changes
 * to the preferences. TPanelInput turns a button into input: it either writes a word through
 * TPageInput::TypeChar or replays key events through GridKeyDown and GridKeyPress, so the typing
 * rules apply to clicks too. Each run is wrapped in a TUndoBatch, which borrows the page's edit
 * observer so the single steps fold into one undo step.
 */
#include "window/FunctionPanel.h"

#include <algorithm>

#include "worksheet/State.h"

namespace quorbel {

namespace {

using A = TPanelAction;

// The keypad is laid out for four columns, so its 20 buttons make five rows. Each button is
// replayed as a key down with Code and no shift, then a key press with Char. Backspace carries
// character 8, and Space carries the blank, which TypeChar turns into erasing the cell under the
// cursor.
constexpr TPanelButtonDef NumberButtons[] = {
    {"AC", "", " Clear all ", A::ClearBlock},
    {"\u2190", "", " Backspace ", A::Key, VK::Back, 8},
    {"\u21B5", "", " Linefeed ", A::LineFeed},
    {"/", "", "", A::Key, VK::Divide, '/'},
    {"7", "", "", A::Key, '7', '7'},
    {"8", "", "", A::Key, '8', '8'},
    {"9", "", "", A::Key, '9', '9'},
    {"*", "", "", A::Key, VK::Multiply, '*'},
    {"4", "", "", A::Key, '4', '4'},
    {"5", "", "", A::Key, '5', '5'},
    {"6", "", "", A::Key, '6', '6'},
    {"-", "", "", A::Key, VK::Subtract, '-'},
    {"1", "", "", A::Key, '1', '1'},
    {"2", "", "", A::Key, '2', '2'},
    {"3", "", "", A::Key, '3', '3'},
    {"+", "", "", A::Key, VK::Add, '+'},
    {"\u2192", "", " Space ", A::Key, VK::Space, ' '},
    {"0", "", "", A::Key, '0', '0'},
    {".", "", "", A::Key, VK::Decimal, '.'},
    {"=", "", "", A::Key, VK::OemPlus, '='},
};

// These buttons give no action, so they use Write and type their Text, not their Caption. The Text
// ends in an opening bracket so the argument follows straight after the name.
constexpr TPanelButtonDef ScientificButtons[] = {
    {"Sin", "Sin(", " Sin(x) returns sine of x "},
    {"Cos", "Cos(", " Cos(x) returns cosine of x "},
    {"Tan", "Tan(", " Tan(x) returns tangent of x "},
    {"ArcSin", "ArcSin(", " ArcSin(x) returns inverse sine of x "},
    {"ArcCos", "ArcCos(", " ArcCos(x) returns inverse cosine of x "},
    {"ArcTan", "ArcTan(", " ArcTan(x) returns inverse tangent of x "},
    {"Deg", "Deg(", " Deg(x) returns degree of radian x "},
    {"Rad", "Rad(", " Rad(x) returns radian of degree x "},
    {"Cot", "Cot(", " Cot(x) returns cotangent of x "},
    {"Exp", "Exp(", "Exp(x) returns the exponent to e of x"},
    {"Ln", "Ln(", "Ln(x) returns the natural logarithm to base e of x "},
    {"Log", "Log(", "Log(x) returns the logarithm to base 10 of x "},
    {"Log2", "Log2(", "Log2(x) returns the logarithm to base 2 of x "},
    {"Log8", "Log8(", "Log8(x) returns the logarithm to base 8 of x "},
    {"Log16", "log16(", "Log16(x) returns the logarithm to base 16 of x "},
};

// Brackets carry no key code: Char alone picks the sign, and it is a tall one when large brackets
// are on. For Raised, Char is both the key code and the character typed, which relies on the digit
// keys' codes being their characters.
constexpr TPanelButtonDef SymbolButtons[] = {
    {"(", "", "", A::OpenBracket, 0, '('},
    {"[", "", "", A::OpenBracket, 0, '['},
    {"{", "", "", A::OpenBracket, 0, '{'},
    {")", "", "", A::CloseBracket, 0, ')'},
    {"]", "", "", A::CloseBracket, 0, ']'},
    {"}", "", "", A::CloseBracket, 0, '}'},
    {"\u221A", "", " Root ", A::Root},
    {"\u2014\u2014\u2014", "", " Fraction bar ", A::FractionBar},
    {"X\u00B9\u2070", "", " Times ten to the power of ", A::TimesTen},
    {"x\u00B2", "", " Squared ", A::Raised, 0, '2'},
    {"x\u00B3", "", " Cubed ", A::Raised, 0, '3'},
    {"\u03C0", "", " Pi ", A::Pi},
    {"\u03A3", "", " Sum sign ", A::Sum},
    {"Small", "", " Small brackets ", A::SmallBrackets},
    {"Large", "", " Large brackets ", A::LargeBrackets},
};

// Operators such as Div or Shl are written without a bracket and go between two operands. Only Not
// and Trunc open an argument list, and Hex is the one button here with its own action.
constexpr TPanelButtonDef ProgrammerButtons[] = {
    {"Div", "Div", " \"x Div y\" integer division operator, result is integer "},
    {"Mod", "Mod", " \"x Mod y\" result is remainder of a integer division "},
    {"Hex", "", " \"$\" symbol for hexadecimal input ", A::Hex},
    {"And", "And", " \"x And y\" bitwise AND manipulation operator "},
    {"Or", "Or", " \"x Or y\" bitwise OR manipulation operator "},
    {"Xor", "Xor", " \"x Xor y\" bitwise exclusive OR manipulation operator "},
    {"Shl", "Shl", " \"x Shl y\" y shift the value of x to the left by y bits "},
    {"Shr", "Shr", " \"x Shr y\" shift the value of x to the right by y bits "},
    {"Not", "Not(", " Not(x) resturns bitwise negation of x "},
    {"Incl", "Incl", " \"x Incl y\" set the bit y in x "},
    {"Excl", "Excl", " \"x Excl y\" clear the bit y in x  "},
    {"Trunc", "Trunc(", " Trunc(x) return x rounded toward zero "},
};

constexpr TPanelButtonDef StatisticButtons[] = {
    {"Sum", "Sum(", " Sum(x) returns the sum of all elements of x "},
    {"Prod", "Prod(", " Prod(x) returns the product of all elements of x "},
    {"Cusum", "CuSum(", " CuSum(x) returns the calculation of a cumulative sum of x "},
    {"Sort", "Sort(", " Sort(x) returns sorted elements of x, low to high values "},
    {"DSort", "DSort(", " DSort(x) returns sorted elements of x, high to low values  "},
    {"Median", "Median(", " Median(x) returns the median value of x "},
    {"Mean", "Mean(", " Mean(x) returns the mean of x "},
    {"Vari", "Vari(", " Vari(x) returns the variance of x "},
    {"StDev", "StDev(", " StDev(x) returns the standard deviation of x "},
    {"SVari", "SVari(", " SVari(x) returns the variance of x for examples "},
    {"SStDev", "SStDev(", " SStDev(x) returns the standard deviation of x for examples "},
    {"Diff", "Diff(", " Diff(x) returns the difference values of successive elements of x "},
    {"Quart1", "LQuart(", " LQuart(x) returns the lower (1th) quartile of the field x "},
    {"Quart3", "UQuart(", " UQuart(x) returns the upper (3rd) quartile of the field x "},
    {"QRange", "Qran(", " QRan(x) returns the range from LQuart to UQuart of the field x "},
};

constexpr TPanelButtonDef FieldButtons[] = {
    {"Min", "Min(", " min(x)return the minimum value of x "},
    {"Max", "Max(", " max(x) return the maximum value of x "},
    {"Count", "Count(", " count(x) returns the number of elements of x "},
    {"Join", "Join", " \"a join b\" join the fields \"a\" and \"b\" side by side "},
    {"Trans", "Trans(",
     " trans(x) returns transpose of a matrix \n turning rows into columns and vice versa "},
    {"Mulx", "Mulx", " \"a mulx b\" matrix multiplication "},
    {"Aver", "Aver(", " aver(x) returns the mean values of successive elements of x "},
    {"Det", "Det(", ""},
    {"Invx", "Invx(", ""},
    {"Fill", "Fill",
     " \"x fill y\" returns a field with size of x, \n filled with the value of y "},
    {"Patt", "Patt",
     " \"x patt y\" returns a field with size of x, \n filled with the values of y "},
    {"AddOn", "AddOn(", " \"addon(x)\" added the previous field to the next "},
    {"MulIn", "MulIn", " \" a mulin b\" "},
    {"MulTo", "MulTo", " \" a multo b\" "},
    {"MulAd", "MulAd", " \" a mulad b\" "},
    {"Dim", "Dim(", " dim(x) returns the dimensions of x"},
    {"Cols", "Cols(", " cols(x) returns the columns of x "},
    {"Rows", "Rows(", " rows(x) returns the rows of x "},
};

constexpr TPanelButtonDef StandardButtons[] = {
    {"Int", "Int(", " Int(x) returns the integer part of x "},
    {"Frac", "Frac(", " Frac(x) returns the fractional part of x "},
    {"Round", "Round(", " Round(x) returns x, rounded to the nearest whole number "},
    {"Rnd", "Rnd(", " Rnd(x) returns a random integer number from the interval 0 to x "},
    {"URnd", "URnd(", " URnd(x) returns unique random integer numbers from the interval 0 to x "},
    {"Abs", "Abs(", " Abs(x) returns the absolute value of x "},
    {"DTime", "DTime(", " DTime(x) returns DateTime value of the date x"},
    {"DTimef", "DTimef(", " DTimeF(x) returns the date of the DateTime value x "},
    {"Sqr", "Sqr(", " Sqr(x) returns the square of x"},
    {"Sqrt", "Sqrt(", " Sqrt(x) returns the root of x"},
};

// The order must match TPanelSection, because PanelSection indexes this array by the enumerator's
// value. Numbers is the only section with four columns, and Pref names the flag that Set writes
// when a section opens or closes.
const std::array<TSectionDef, PanelSectionCount> Sections = {{
    {"Numbers", " Hide Numbers Panel ", " Show Numbers Panel ", TPrefId::SHOWNUMPANEL, 4,
     NumberButtons},
    {"Scientific", " Hide Scientific Panel ", " Show Scientific Panel ", TPrefId::SHOWFUNCTION, 3,
     ScientificButtons},
    {"Symbol", " Hide Symbol Panel ", " Show Symbol Panel ", TPrefId::SHOWSYMBOL, 3, SymbolButtons},
    {"Programmers", " Hide Programmers Panel ", " Show Programmers Panel ", TPrefId::SHOWPROGPANEL,
     3, ProgrammerButtons},
    {"Statistics", " Hide Statistics Panel ", " Show Statistics Panel ", TPrefId::SHOWSTATPANEL, 3,
     StatisticButtons},
    {"Fields", " Hide Fields Panel ", " Show Fields Panel ", TPrefId::SHOWFIELDPANEL, 3,
     FieldButtons},
    {"Standard", " Hide Standard Panel ", " Show Standard Panel ", TPrefId::SHOWSTNDPANEL, 3,
     StandardButtons},
}};

// Swallows the undo steps of the single edits a button makes and records one step at the end,
// so that Undo takes the whole button back.
class TUndoBatch final : public IEditObserver {
public:
    // Replaces the page's observer with this batch and keeps the previous one to restore later.
    // Batches nest: WriteText called from Run makes an inner batch whose outer observer is Run's
    // batch. The inner batch's step therefore reaches Run's batch as one UndoStep, and the page
    // still records a single step.
    explicit TUndoBatch(TEditText& page) : page_(page), outer_(page.EditObserver) {
        page_.EditObserver = this;
    }
    // Restores the previous observer before reporting, so the one UndoStep reaches that observer
    // and not this object. Nothing is recorded when no single edit reported a step, or when the
    // page had no observer to begin with.
    ~TUndoBatch() override {
        page_.EditObserver = outer_;
        if (stepped_ && outer_ != nullptr) outer_->PageEdited(TEditEvent::UndoStep);
    }
    TUndoBatch(const TUndoBatch&) = delete;
    TUndoBatch& operator=(const TUndoBatch&) = delete;

    // Every other event passes straight through, so only undo recording is deferred.
    void PageEdited(TEditEvent event) override {
        if (event == TEditEvent::UndoStep)
            stepped_ = true;
        else if (outer_ != nullptr)
            outer_->PageEdited(event);
    }

private:
    TEditText& page_;
    IEditObserver* outer_;
    bool stepped_ = false;
};

// Maps the six bracket characters to their tall signs. For any other character it returns false
// and leaves sign as it was.
bool TallSignOf(uint8_t ch, TTallSign& sign) {
    switch (ch) {
    case '(':
        sign = TallSigns::ParenLeft;
        return true;
    case '[':
        sign = TallSigns::BracketLeft;
        return true;
    case '{':
        sign = TallSigns::BraceLeft;
        return true;
    case ')':
        sign = TallSigns::ParenRight;
        return true;
    case ']':
        sign = TallSigns::BracketRight;
        return true;
    case '}':
        sign = TallSigns::BraceRight;
        return true;
    default:
        return false;
    }
}

} // namespace

const std::array<TSectionDef, PanelSectionCount>& PanelSections() {
    return Sections;
}

const TSectionDef& PanelSection(TPanelSection s) {
    // There is no range check, so s must be one of the seven enumerators.
    return Sections[size_t(s)];
}

// Linear scan with an exact, case-sensitive caption comparison; the first match wins.
const TPanelButtonDef* FindPanelButton(TPanelSection s, std::string_view caption) {
    for (const TPanelButtonDef& b : PanelSection(s).Buttons)
        if (b.Caption == caption) return &b;
    return nullptr;
}

// ---- layout ----------------------------------------------------------------------------------

TPanelMetrics PanelMetrics(int width) {
    // Everything scales with the width. For a width of 300, Button is (300 - 12) / 3 - 2 = 94,
    // Height is 31 and Font is 18. A width below 120 counts as 120, which gives 34, 11 and 6.
    TPanelMetrics m;
    m.Width = std::max(width, MinPanelWidth);
    m.Button = (m.Width - 12) / 3 - 2;
    m.Height = m.Button / 3;
    m.Font = m.Button / 5;
    return m;
}

TPanelBox HeaderBox(const TPanelMetrics& m) {
    // The header sits 4 pixels in from the top left, spans the width less 7 and is one button row
    // tall.
    return {4, 4, m.Width - 7, m.Height};
}

TPanelBox ButtonBox(const TPanelMetrics& m, int index, int columns) {
    // (W - 6c) div c is B for three columns and keeps the right margin for four.
    const int width = columns == 3 ? m.Button : (m.Width - 6 * columns) / columns;
    // For W 300, three columns use B 94 at lefts 4, 104 and 204, ending at 298. Four columns use
    // (300 - 24) / 4 = 69 at lefts 4 to 229, also ending at 298. Buttons fill rows left to right
    // below the header, so with three columns index 5 is column 2 of row 1, at top 31 + 18 + 37 =
    // 86.
    const int col = index % columns, row = index / columns;
    return {4 + col * (width + 6), m.Height + 18 + row * (m.Height + 6), width, m.Height};
}

int SectionHeight(const TPanelMetrics& m, const TSectionDef& section, bool open) {
    // A closed section keeps only its header plus a 6 pixel gap, which is 37 pixels at W 300.
    if (!open) return m.Height + 6;
    // Rows round up. The ten Standard buttons in three columns need four rows, so an open Standard
    // section at W 300 is 31 + 18 + 4 * 37 = 197 pixels.
    const int rows = (int(section.Buttons.size()) + section.Columns - 1) / section.Columns;
    return m.Height + 18 + rows * (m.Height + 6);
}

// ---- open sections ---------------------------------------------------------------------------

void TPanelSections::Set(TPanelSection s, bool open, TPreferences* prefs) {
    // Only a real change is stored and written, so closing an already closed section leaves the
    // preferences untouched.
    auto store = [&](int i, bool value) {
        if (open_[size_t(i)] == value) return;
        open_[size_t(i)] = value;
        if (prefs != nullptr) prefs->SetFlag(Sections[size_t(i)].Pref, value);
    };
    // Numbers, at index 0, is outside both this loop and this rule. Opening Numbers keeps the
    // current function section, and opening a function section leaves Numbers as it is. Closing
    // any section never opens another.
    if (open && s != TPanelSection::Numbers)
        for (int i = 1; i < PanelSectionCount; ++i)
            if (i != int(s)) store(i, false);
    store(int(s), open);
}

void TPanelSections::Apply(const TAppliedPreferences& a) {
    using enum TPanelSection;
    // Starts the six function sections closed without writing preferences. Numbers keeps its state
    // until its own entry below.
    for (int i = 1; i < PanelSectionCount; ++i)
        open_[size_t(i)] = false;
    // The list order settles conflicts because each opened entry closes the others. With both
    // Scientific and Statistics stored open, Statistics comes later and ends open.
    const std::pair<TPanelSection, bool> order[] = {
        {Programmers, a.ShowProgPanel}, {Scientific, a.ShowFunction}, {Symbol, a.ShowSymbol},
        {Numbers, a.ShowNumPanel},      {Fields, a.ShowFieldPanel},   {Statistics, a.ShowStatPanel},
        {Standard, a.ShowStndPanel},
    };
    // Closed function sections are skipped since they are already closed, while Numbers is always
    // set, open or closed. No prefs pointer is passed, so applying never writes back.
    for (const auto& [section, open] : order)
        if (open || section == Numbers) Set(section, open);
}

int TPanelSections::TotalHeight(const TPanelMetrics& m) const {
    // Closed sections count too, each with its header height.
    int sum = 0;
    for (int i = 0; i < PanelSectionCount; ++i)
        sum += SectionHeight(m, Sections[size_t(i)], open_[size_t(i)]);
    return sum;
}

// ---- what a button does ----------------------------------------------------------------------

bool RowHasText(const TEditText& page, int row) {
    // Scans every column up to and including MaxCol.
    for (int col = 0; col <= page.MaxCol; ++col)
        if (!page.IsEmpty(col, row)) return true;
    return false;
}

TPanelInput::TPanelInput(TEditText& page, TPageInput& input, const TKeyboard& keyboard)
    : page_(page), input_(input), keyboard_(keyboard) {}

void TPanelInput::Run(const TPanelButtonDef& button) {
    // The batch lives until RunAction returns, so all the key events a button replays become one
    // undo step.
    TUndoBatch batch(page_);
    RunAction(button);
}

bool TPanelInput::WriteText(std::string_view text) {
    TUndoBatch batch(page_);
    // A function name is written in the ANSI font and as an ESC word whatever the typing
    // modes are; the modes come back afterwards.
    const bool esc = input_.EscMode;
    const bool symbol = ProgramState().SymbolFontActive.load();
    if (symbol) input_.ToggleFont();
    input_.EscMode = true;
    bool any = false;
    for (char c : text) {
        // Clearing the last key and shift before each character matters for TypeChar. It stops the
        // character being turned into '.' after a keypad decimal, and stops it being read as a
        // Ctrl combination.
        input_.LastShift = 0;
        input_.LastKey = 0;
        // Stops at the first character the page refuses. The characters before it stay written,
        // and any tells the caller whether at least one got in.
        if (!input_.TypeChar(uint8_t(c))) break;
        any = true;
    }
    // EscMode is restored by direct assignment, just as it was set, so no mode change is reported
    // for it. Each font toggle, by contrast, reports one.
    input_.EscMode = esc;
    if (symbol) input_.ToggleFont();
    return any;
}

void TPanelInput::Key(uint16_t code, uint8_t shift, uint8_t ch) {
    // Passing fromGrid as false makes GridKeyDown pull focus to the grid and keeps Enter from
    // jumping around fractions.
    input_.GridKeyDown(code, shift, false);
    input_.GridKeyPress(ch);
}

// The key the layout types ch with, as the keyboard would send it.
void TPanelInput::TypeKeyFor(uint8_t ch) {
    uint16_t code = 0;
    uint8_t shift = 0;
    // When the layout has no key for the character, the code falls back to 0 and the character
    // still arrives through the key press.
    if (!KeyForChar(ch, keyboard_.Layout(), code, shift)) code = 0;
    Key(code, shift, ch);
}

void TPanelInput::LineFeed() {
    // Only a row that already holds text makes the feed continue. From a filled row, Shift+Enter
    // repeats until the cursor reaches an empty row or the last row, so the new line never lands
    // inside existing text. From an empty row it moves down once.
    const bool filled = RowHasText(page_, page_.CursorRow);
    // Character 13 on the key press writes nothing, because with Shift alone and no Ctrl, TypeChar
    // refuses it.
    Key(VK::Return, SS::Shift, 13);
    while (filled && RowHasText(page_, page_.CursorRow) && page_.CursorRow < page_.MaxRow)
        Key(VK::Return, SS::Shift, 13);
    // After the feed the cursor is kept off column 0 by moving it to column 1.
    if (page_.CursorCol == 0) page_.CursorCol = 1;
}

void TPanelInput::RunAction(const TPanelButtonDef& b) {
    switch (b.Action) {
    case A::Write:
        WriteText(b.Text);
        return;
    case A::Key:
        Key(b.Code, 0, b.Char);
        return;
    case A::ClearBlock:
        // Does nothing when no handler is set.
        if (ClearBlock) ClearBlock();
        return;
    case A::LineFeed:
        LineFeed();
        return;
    case A::Hex:
        // A subscript is ended before the '$'. The '$' is then typed as the layout's key, so the
        // key press runs as it would from the keyboard.
        if (page_.ScriptMode == 1) input_.SetScriptMode(0);
        TypeKeyFor('$');
        return;
    case A::OpenBracket:
    case A::CloseBracket: {
        TTallSign sign{};
        // Large brackets write the tall sign directly and report one undo step themselves, which
        // the surrounding batch collects.
        if (LargeBrackets && TallSignOf(b.Char, sign)) {
            if (page_.WriteTallSign(sign, page_.CursorRow, page_.CursorCol) &&
                page_.EditObserver != nullptr)
                page_.EditObserver->PageEdited(TEditEvent::UndoStep);
            return;
        }
        // An opening bracket goes straight to TypeChar without a key down, while a closing bracket
        // is replayed as the layout's key.
        if (b.Action == A::OpenBracket)
            input_.TypeChar(b.Char);
        else
            TypeKeyFor(b.Char);
        return;
    }
    case A::SmallBrackets:
    case A::LargeBrackets:
        // Both switch buttons land here. The flag is set from whichever was clicked, and the
        // listener is told even when the mode did not change.
        LargeBrackets = b.Action == A::LargeBrackets;
        if (BracketModeChanged) BracketModeChanged(LargeBrackets);
        return;
    case A::Root:
        // Ctrl+1 makes SpecialKey write the root sign, and on the top row the key down only beeps.
        // The key press carries 0, which TypeChar ignores.
        Key('1', SS::Ctrl, 0);
        return;
    case A::FractionBar: {
        // Only the key down is sent, with the code and state the keyboard lists for the fraction
        // bar, so LayoutKey matches it and draws the bar. No character follows.
        const TKeyEntry& bar = keyboard_.Entry(kcFractionBar);
        input_.GridKeyDown(uint16_t(bar.Code), uint8_t(bar.State), false);
        return;
    }
    case A::Raised: {
        // Superscript is forced for the one digit. GridKeyPress keeps mode 2 for a digit, so '2'
        // is written raised, and then the previous mode, say 0, comes back.
        const uint8_t mode = page_.ScriptMode;
        input_.SetScriptMode(2);
        Key(b.Char, 0, b.Char);
        input_.SetScriptMode(mode);
        return;
    }
    case A::TimesTen:
        // Types '*10' in normal script and leaves superscript on, so the exponent typed next is
        // raised after the ten.
        input_.SetScriptMode(0);
        Key(VK::Multiply, 0, '*');
        Key('1', 0, '1');
        Key('0', 0, '0');
        input_.SetScriptMode(2);
        return;
    case A::Pi:
    case A::Sum: {
        // Ctrl+P and Ctrl+Shift+S type the letters; in the Symbol font they are pi and the
        // sum sign the formula reader knows.
        const bool symbol = ProgramState().SymbolFontActive.load();
        if (!symbol) input_.ToggleFont();
        // The key press codes become letters in TypeChar. 16 with Ctrl gives 'a' + 15 = 'p', and
        // 19 with Ctrl+Shift gives 'A' + 18 = 'S'.
        if (b.Action == A::Pi)
            Key('P', SS::Ctrl, 16);
        else
            Key('S', SS::Ctrl | SS::Shift, 19);
        // The font is switched back only if it was switched on here.
        if (!symbol) input_.ToggleFont();
        return;
    }
    }
}

} // namespace quorbel
