/*
 * Maps error codes to their messages and keeps the single pending error of a calculation, with
 * where it arose and how it is shown. ErrorTableText looks a code up by binary search in a table
 * checked for order at compile time. TErrors guards its state with a mutex and mirrors the pending
 * code in an atomic. The first error stored wins until ClearError, and later ones are dropped
 * unless forced. ErrorReport and MarkError turn the pending error into a message and a caret or
 * cell marker, and Errors() returns whichever instance the innermost TErrorsScope installed.
 */
#include "calc/Errors.h"

#include <algorithm>
#include <array>
#include <utility>

namespace quorbel {

namespace {

// One message per code; Text points at a string literal, so entries last for the whole program.
struct TErrorEntry {
    uint16_t Code;
    const char* Text;
};

// Codes without an entry have no text; slot 200 takes its text when the error is raised.
constexpr TErrorEntry ErrorTable[] = {
    {100, "Out of stream memory"},
    {101, "Wrong dot position"},
    {102, "Unknown identifier or symbol"},
    {103, "Operator not allowed here"},
    {104, "Subscript not allowed here"},
    {105, "Operator expected"},
    {106, "Exponent not allowed here"},
    {107, "Out of ESC - memory"},
    {108, "Colon only allowd in first column"},
    {109, "page full"},
    {110, "Syntax error"},
    {111, "Fraction line too short"},
    {112, "Illegal assignment"},
    {113, "Value out of range"},
    {114, "Root of negative value not possible"},
    {115, "User break"},
    {116, "Maximal 15 places allowed"},
    {117, "Root symbol not allowed in first row"},
    {118, "Circular reference to variable"},
    {119, "Open bracket expected"},
    {120,
     "No result! use format: X=5+3= ! or switch to single mode with < = > button on the tool bar"},
    {121, "Fraction not allowed here"},
    {122, "Syntax error in integral"},
    {123, "a=b in integral not allowed"},
    {124, "Variable double defined"},
    {125, "Single variable expected"},
    {126, "Missing integral limiter <a>"},
    {127, "Missing integral limiter <b>"},
    {128, "Function expected"},
    {129, "Close bracket error"},
    {130, "Error in integral function"},
    {131, "Missing integral delta variable"},
    {132, "Missing integral index variable"},
    {133, "Missing open bracket"},
    {134, "a > b in integral not allowed"},
    {135, "a = b in integral not allowed"},
    {136, "d > 1000000 in integral not allowed"},
    {137, "No selected cells found"},
    {138, "Line too long"},
    {139, "Invalid hex symbol"},
    {140, "Invalid binary symbol"},
    {141, "\"=\" expected"},
    {142, "Hex not allowed here"},
    {143, "Hex out of range"},
    {144, "Start of formula not well defined"},
    {145, "Not enough space for result"},
    {146, "Value out of range for integer operation"},
    {147, "Missing root line"},
    {148, "Missing root line or open bracket"},
    {149, "Identifier of extern function or variable expected"},
    {150, " \",\" not applicable on this position"},
    {151, " \"<\" not applicable on this position"},
    {152, " \">\" not applicable on this position"},
    {153, "Unexpected \">\" found"},
    {154, "Too many actual parameters"},
    {155, "Not enough actual parameters"},
    {156, "Invalid math engine input string"},
    {157, "Undeclared identifier found"},
    {158, "Expression not applicable on this position"},
    {159, "Array out of range"},
    {160, " \"..\" not applicable on this position"},
    {161, " \",\" not applicable on this position"},
    {162, "Symbol not applicable on this position"},
    {163, "Field variable not applicable on this position"},
    {164, "Shift operator not applicable with a field argument"},
    {165, "Reference to overloaded variable not applicable"},
    {166, "\"Join\" not applicable with this operators"},
    {167, "Multidimensional fields not applicable on this position"},
    {168, "\"Cusum\" not applicable with multidimensional fields"},
    {169, "\"|\" not applicable on this position"},
    {170, "\"Diff\" not applicable with multidimensional fields"},
    {171, "\"Diff\" only applicable with fields"},
    {172, "\"Median\" only applicable with one-dimensional fields"},
    {173, "Standard deviation not applicable with multidimensional fields"},
    {174, "Variance not applicable with multidimensional fields"},
    {175, "\"Join\" applicable for field only"},
    {176, "\"]\" expected"},
    {177, "Operation with incompatible arrays detected"},
    {178, "Following qualifier not applicable with non-field variable"},
    {179, "Index out of range"},
    {180, "Expression expected but \"]\" found"},
    {181, "\",\"not applicable on this position"},
    {182, "Quartile operations applicable on one-dimensional fields only"},
    {183, "\"Trans\" applicable with two-dimensional fields only"},
    {184, "\";\"not applicable on this position"},
    {185, "Missing right bracket"},
    {186, "\"Aver\" not applicable with multidimensional fields"},
    {187, "\"Aver\" only applicable with fields"},
    {188, "\"Mulx\" operands not applicable"},
    {189, "\"Rnd\" not applicable with multidimensional fields"},
    {190, "Field variable not applicable with this operator"},
    {191, "Field result not applicable on this position"},
    {192, "For fractional exponents, base must be greater than 0"},
    {193, "Right operand not applicable"},
    {194, "Field operand not applicable in field definition"},
    {195, "Arguments not applicable"},
    {196, "Right argument must be <> 1"},
    {197, "Operator applicable with one-dimensional fields only"},
    {198, "Right argument must be one-dimensional field"},
    {199, "Module name without \".\" qualifier"},
    {201, "mathematical expression in range definition not allowed"},
    {202, "Missing right bracket \"]\" "},
    {203, "Result box reference to overloaded variable not applicable"},
    {204, "Identifier in this position not applicable"},
    {205, "\"Program\" applicable in first file position only"},
    {206, " Statement expected "},
    {207, " Identifier expected"},
    {208, " Syntax error in parameter list"},
    {209, " Too many actual parameters"},
    {211, " Not enough actual parameters"},
    {212, "\".\"not applicable on this position"},
    {213, " closing >\"< expected "},
    {214, " Operator not applicable with text strings"},
    {215, " can not join data field to text string"},
    {216, "Variable not applicable with following qualifier"},
    {217, "Invalid option in result box"},
    {218, "Invalid argument"},
    {219, "Matrix is not invertible"},
    {400, "End of Text"},
    {401, "Out of memory"},
    {402, "Function name expected"},
    {403, "Keyword not applicable on this position"},
    {404, "Assigment expected"},
    {405, "Symbol not applicable on this position"},
    {406, "Value or variable expected"},
    {407, "Value here not allowed"},
    {408, "END without begin "},
    {409, "Qualifier not found"},
    {410, "FUNCTION not applicable on this position"},
    {411, "END without begin "},
    {412, "Digits not applicable on this position"},
    {413, "Hexadecimal digit expected"},
    {414, "Binary digit expected"},
    {415, "Binary number too long"},
    {416, "Hex value not applicable on this position"},
    {417, "Bin value not applicable on this position"},
    {418, "Operator not applicable on this position"},
    {419, "Semicolon not applicable on this position"},
    {420, "Sign not applicable on this position"},
    {421, "Unknown error in calculation"},
    {422, "Shift operator not applicable on this position"},
    {423, "Bit operation out of range"},
    {424, "Left parentheses not applicable on this position"},
    {425, "Right parentheses not applicable on this position"},
    {426, "Unexpected \")\" found"},
    {427, "Variable declaration not applicable on this position"},
    {428, "Missing implementation"},
    {429, "Function double implemented"},
    {430, "Function double defined"},
    {431, "Identifier redeclared"},
    {432, "\")\" expected"},
    {433, "Identifier expected"},
    {434, "Undeclared identifier"},
    {435, "Declaration differs from previous declaration"},
    {436, "\",\" expected"},
    {437, "Assignment of value not applicable on this position"},
    {438, "\"WHILE\" not applicable on this position"},
    {439, "\"DO\" not applicable on this position"},
    {440, "\"IF\" not applicable on this position"},
    {441, "\"THEN\" not applicable on this position"},
    {442, "\"ELSE\" not applicable on this position"},
    {443, "\"END\" expected on this position or above"},
    {444, "Unexpected \"ELSE\" found"},
    {445, "\"ELSEIF\" not applicable on this position"},
    {446, "Unexpected \"ELSEIF\" found"},
    {447, "Unexpected identifier found"},
    {448, "Unexpected \",\" found"},
    {449, "Variable or value expected"},
    {450, "\"USES\" not applicable on this position"},
    {451, "Module name expected"},
    {452, "Function call not applicable on this position"},
    {453, "Undeclared identifier found"},
    {454, "Unexpected \"END\" found"},
    {455, " \"THEN\" without \"IF\" found"},
    {456, " Identifier redeclared"},
    {457, " \"DO\" without \"WHILE\" found"},
    {458, " \"DO\" not applicable on this position"},
    {459, " \"=\" not applicable on this position"},
    {460, "Operation with incompatible operand"},
    {461, " \"&\" operand must be BOOLEAN"},
    {462, " \"|\" operand must be BOOLEAN"},
    {463, " This token is applicable in program code only"},
    {464, " "},
    {465, " \"[\" in field definition not allowed"},
    {466, "Unexpected symbol in BIN value"},
    {467, "Octal value out of range"},
    {468, "Binary value out of range"},
    {469, "Unexpected symbol in octal value"},
    {470, "Identifier redeclared"},
    {471, "\"ELSEIF\" not applicable on this position"},
    {472, "Invalid forward reference"},
    {473, "Invalid octal symbol"},
    {474, "Invalid binary symbol"},
    {475, "Mathematical expression expected"},
    {476, "\"do\" expected"},
    {477, "\"then\" expected"},
    {478, "Increment value expected"},
    {479, "Invalid sumbol in text file"},
    {480, "No PHP-connection found"},
    {481, "\"(\" expected"},
    {482, "Can not start PHP-Server, root directory missing"},
    {483, "Can not start PHP-Server, document path missing"},
    {484, "Can not start PHP-Server, server ip-address missing"},
    {485, "Can not start PHP-Server, server port missing"},
    {486, "incompatible assignment"},
    {487, "Invalid plot array format"},
    {488, "Variable expected"},
    {489, "KeepPolygon without DrawPoligon"},
    {490, "Index statement only applicable for field variable"},
    {491, "Undefined index value"},
    {492, "Text string or variable expected"},
    {493, "Function call without function symbol"},
    {499, "Syntax error"},
    {500, "Wrong 'Long Term' mode; Change the setting on menu Options->Long Term"},
    {901, "Value out of range"},
    {902, "Invalid character in number string"},
    {903, "Radix out of range"},
    {904, "Out of memory"},
    {905, "Invalid use of high precision methode in low precision mode"},
};

// Requires strictly increasing codes, which also rules out duplicates; the lower_bound in
// ErrorTableText depends on this order.
constexpr bool TableIsSorted() {
    for (size_t i = 1; i < std::size(ErrorTable); ++i)
        if (ErrorTable[i - 1].Code >= ErrorTable[i].Code) return false;
    return true;
}
static_assert(TableIsSorted(), "the error table is looked up by binary search");

// The instance Errors() returns while no TErrorsScope is alive; currentErrors is swapped by the
// scopes.
TErrors processErrors;
TErrors* currentErrors = &processErrors;

} // namespace

std::string_view ErrorTableText(uint16_t code) {
    // A code between entries or past the end, such as 210, gives an empty view.
    auto it = std::lower_bound(std::begin(ErrorTable), std::end(ErrorTable), code,
                               [](const TErrorEntry& e, uint16_t c) { return e.Code < c; });
    if (it == std::end(ErrorTable) || it->Code != code) return {};
    return it->Text;
}

TErrors::TErrors() = default;

// Records an error unless one is pending. The code is published last so that a reader on
// another thread that sees it pending also sees the position that belongs to it.
void TErrors::StoreLocked(uint16_t code, int col, int row, bool keepPosition) {
    // Callers hold mutex_, so a relaxed load is enough here. A pending error is never replaced,
    // and code 0 is never stored because 0 means no error.
    if (code_.load(std::memory_order_relaxed) != 0 || code == 0) return;
    // SecondCode belongs to one error, so each newly stored error starts without one.
    pending_.SecondCode = 0;
    // keepPosition leaves Col and Row as an earlier SetErrorPosition set them.
    if (!keepPosition) {
        pending_.Col = col;
        pending_.Row = row;
    }
    // The free text is copied from the slot only for ErrFreeText; any other code drops an old
    // text.
    pending_.FreeText = code == ErrFreeText ? freeTextSlot_ : std::string();
    pending_.Code = code;
    code_.store(code, std::memory_order_release);
}

// Every Set call reaches StoreLocked under mutex_, so the first-wins check and the store happen as
// one step.
void TErrors::SetError(uint16_t code, int col, int row) {
    std::lock_guard lock(mutex_);
    StoreLocked(code, col, row, false);
}

void TErrors::SetErrorCode(uint16_t code) {
    // With -1 for both column and row, MarkError shows no cell marker.
    SetError(code, -1, -1);
}

void TErrors::SetErrorColumn(uint16_t code, int col) {
    SetError(code, col, -1);
}

uint16_t TErrors::SetErrorKeepPosition(uint16_t code) {
    std::lock_guard lock(mutex_);
    StoreLocked(code, 0, 0, true);
    // Returns the code passed in, whether or not it was stored.
    return code;
}

void TErrors::SetErrorText(const std::string& text, int col, int row) {
    std::lock_guard lock(mutex_);
    // The slot is overwritten even when an earlier error stays pending; ErrorText then still
    // returns the pending error's own copy.
    freeTextSlot_ = text;
    StoreLocked(ErrFreeText, col, row, false);
}

void TErrors::SetErrorTextCode(const std::string& text) {
    SetErrorText(text, -1, -1);
}

void TErrors::SetErrorTextKeep(const std::string& text) {
    std::lock_guard lock(mutex_);
    freeTextSlot_ = text;
    StoreLocked(ErrFreeText, 0, 0, true);
}

void TErrors::ForceErrorCode(uint16_t code) {
    std::lock_guard lock(mutex_);
    // Replaces the code even over a pending error, keeping that error's position, source and
    // second code.
    pending_.Code = code;
    // Only ErrFreeText refreshes FreeText from the slot; other codes keep whatever FreeText was
    // pending.
    if (code == ErrFreeText) pending_.FreeText = freeTextSlot_;
    code_.store(code, std::memory_order_release);
}

bool TErrors::SetErrorPosition(int col, int row) {
    std::lock_guard lock(mutex_);
    // True means an error is already pending and its position stays. False means the position was
    // stored for a later keep-position error to use.
    if (code_.load(std::memory_order_relaxed) != 0) return true;
    pending_.Col = col;
    pending_.Row = row;
    return false;
}

void TErrors::SetErrorSource(IErrorEditor* editor, const std::string& pageName) {
    std::lock_guard lock(mutex_);
    // The source of a pending error is kept, so a later page cannot take it over.
    if (code_.load(std::memory_order_relaxed) != 0) return;
    pending_.Editor = editor;
    pending_.PageName = pageName;
}

void TErrors::GetErrorSource(IErrorEditor*& editor, std::string& pageName) const {
    std::lock_guard lock(mutex_);
    editor = pending_.Editor;
    pageName = pending_.PageName;
}

void TErrors::SetErrorGrid(TEditText* grid) {
    std::lock_guard lock(mutex_);
    pending_.Grid = grid;
    // Clearing Editor makes ErrorReport and MarkError take the grid branch. Unlike the source, the
    // grid is set even while an error is pending.
    pending_.Editor = nullptr;
}

void TErrors::SetErrorSlider(const std::string& sliderName) {
    std::lock_guard lock(mutex_);
    // SliderName survives ClearError, which only resets InSlider.
    pending_.InSlider = true;
    pending_.SliderName = sliderName;
}

void TErrors::SetSecondCode(uint16_t code) {
    std::lock_guard lock(mutex_);
    pending_.SecondCode = code;
}

// Editor, PageName, Grid, SecondCode and SliderName survive; ClearErrorSource clears the first
// two.
void TErrors::ClearError() {
    std::lock_guard lock(mutex_);
    pending_.Col = -1;
    pending_.Row = -1;
    pending_.Code = 0;
    pending_.InSlider = false;
    pending_.FreeText.clear();
    code_.store(0, std::memory_order_release);
}

void TErrors::ClearErrorSource() {
    IErrorEditor* editor;
    {
        std::lock_guard lock(mutex_);
        // The editor is taken out under the lock and called only after the lock is released, so
        // mutex_ is not held while editor code runs.
        editor = std::exchange(pending_.Editor, nullptr);
        pending_.PageName.clear();
    }
    if (!editor) return;
    if (editor->ErrorLine() > 0) editor->SetErrorLine(0);
    editor->Repaint();
}

void TErrors::ClearErrorAll() {
    ClearErrorSource();
    ClearError();
}

void TErrors::SaveError() {
    {
        std::lock_guard lock(mutex_);
        // The copy includes the editor and grid pointers, which must still be valid when
        // RestoreError brings them back.
        saved_ = pending_;
    }
    // ClearError takes mutex_ itself, so it is called only after the block above has released the
    // lock.
    ClearError();
}

void TErrors::RestoreError() {
    std::lock_guard lock(mutex_);
    pending_ = saved_;
    // The atomic code is published again so readers see the restored error as pending; saved_
    // itself stays as it was.
    code_.store(pending_.Code, std::memory_order_release);
}

std::string TErrors::ErrorText(uint16_t code) const {
    if (code == ErrFreeText) {
        std::lock_guard lock(mutex_);
        // While a free-text error is pending, its own copy wins over the slot, which a later
        // SetErrorText may have overwritten.
        return pending_.Code == ErrFreeText ? pending_.FreeText : freeTextSlot_;
    }
    return std::string(ErrorTableText(code));
}

TError TErrors::Pending() const {
    std::lock_guard lock(mutex_);
    // Returns a copy, so callers can read every field without holding the lock.
    return pending_;
}

static int OnPage(int v) {
    // Values outside the page's columns, including -1, become 0; rows are held to the same bound.
    return v >= 0 && v <= PageCols - 1 ? v : 0;
}

std::string TErrors::ErrorReport() {
    MarkerCountdown = 11;
    // Works on a copy, since the editor calls below run without the lock.
    TError e = Pending();
    std::string text;
    if (!e.Editor) {
        text = "Error : " + ErrorText(e.Code);
        if (e.Grid) {
            e.Grid->CursorCol = OnPage(e.Col);
            e.Grid->CursorRow = OnPage(e.Row);
        }
    } else {
        // The caret's line becomes the error's row, which MarkError later passes to SetErrorLine;
        // only pending_ is updated, not the copy e.
        int line = e.Editor->PlaceCaret(e.Col);
        {
            std::lock_guard lock(mutex_);
            pending_.Row = line;
        }
        // This gives, for example, "Error in Page1(12): Syntax error", and a second code is
        // appended after "; ".
        text = "Error in " + e.PageName + "(" + std::to_string(line) + "): " + ErrorText(e.Code);
        if (e.SecondCode != 0) text += "; " + ErrorText(e.SecondCode);
    }
    // The slider suffix is added in both branches.
    if (e.InSlider) text += " in slider: " + e.SliderName;
    return text;
}

TErrorMarker TErrors::MarkError(IBlockLocator* locator) {
    TError e = Pending();
    TErrorMarker m;
    if (e.Editor) {
        // An editor error without a column gets no caret and no marker.
        if (e.Col <= 0) return m;
        if (!e.Editor->IsActivePage()) e.Editor->BringToFront();
        e.Editor->SetErrorLine(e.Row);
        e.Editor->PlaceCaret(e.Col);
        e.Editor->TakeFocus();
        e.Editor->Repaint();
        return m;
    }
    // A grid error with neither column nor row above 0 gets no marker; when only one of them is
    // set, the other is mapped through OnPage.
    if (e.Col <= 0 && e.Row <= 0) return m;
    m.Col = OnPage(e.Col);
    m.Row = OnPage(e.Row);
    m.Block = {m.Col, m.Row, m.Col, m.Row};
    if (locator) {
        TRect r;
        // The locator may widen the single cell to the block around it; if it finds no block, the
        // cell stays as the marker.
        if (locator->BlockRect(m.Col, m.Row, r)) m.Block = r;
    }
    if (e.Grid) {
        int count = 0;
        // Counts letters from the error column to the right in that row, for example 3 for "abc"
        // followed by "+", with a minimum of 1.
        for (int c = m.Col; c < PageCols; ++c) {
            if (!(CharClass(e.Grid->Cell(c, m.Row).Ch) & (ccCapital | ccSmall))) break;
            ++count;
        }
        m.LetterCount = std::max(count, 1);
    }
    // Visible is set only on this path; every earlier return leaves the marker
    // default-constructed.
    m.Visible = true;
    return m;
}

// Returns the instance of the innermost live TErrorsScope, or processErrors when there is none.
TErrors& Errors() {
    return *currentErrors;
}

// Each scope puts back the instance that was current when it began, so nested scopes must end in
// reverse order of creation.
TErrorsScope::TErrorsScope() : previous_(currentErrors) {
    currentErrors = &own_;
}

TErrorsScope::~TErrorsScope() {
    currentErrors = previous_;
}

} // namespace quorbel
