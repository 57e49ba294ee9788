/*
 * Turns the page grid's key and mouse events into edits of a TEditText page. A key down records
 * LastKey and LastShift, then runs every handler in a fixed order: special keys, function keys,
 * Enter, script keys, Escape, line feed, insert and diagnostics. The key press that follows reads
 * LastKey and LastShift in GridKeyPress and TypeChar to decide which character, if any, Write puts
 * on the page. Each edit reports its own undo step to the page's observer, and mode changes go out
 * through ModesChanged on the commands interface. A TCursorWatch around both entry points
 * collapses the selection whenever the cursor moved.
 */
#include "window/Input.h"

#include <algorithm>

#include "calc/Errors.h"
#include "worksheet/State.h"

namespace quorbel {

namespace {

// Written by Ctrl+5 with the Symbol font flag.
constexpr uint8_t FunctionSign = 0xA6;
// The character codes that Ctrl+X, Ctrl+C and Ctrl+V produce.
constexpr uint8_t CtrlX = 24, CtrlC = 3, CtrlV = 22;

// Positions outside the page count as no bar, so callers may look left of column 0.
bool IsBar(const TEditText& page, int col, int row) {
    return TEditText::InPage(col, row) && page.Cell(col, row).Has(XF::FractionBar);
}

bool IsWordChar(uint8_t ch) {
    return (CharClass(ch) & (ccDigit | ccCapital | ccSmall)) != 0;
}

bool IsLetter(uint8_t ch) {
    return (CharClass(ch) & (ccCapital | ccSmall)) != 0;
}

bool IsModifierKey(uint16_t key) {
    return key == VK::Shift || key == VK::Control || key == VK::Menu;
}

// The grid may report a selection dragged up or left; this puts Left and Top at the smaller
// corner.
TRect Normalized(const TRect& r) {
    return {std::min(r.Left, r.Right), std::min(r.Top, r.Bottom), std::max(r.Left, r.Right),
            std::max(r.Top, r.Bottom)};
}

// The flags of every cell of a rectangle, to tell whether a toggle changed anything.
std::vector<uint32_t> FlagsOf(const TEditText& page, const TRect& r) {
    // The rectangle is clipped to the page and read column by column. Two snapshots of the same
    // rectangle compare equal only when no flag changed.
    std::vector<uint32_t> flags;
    for (int x = std::max(r.Left, 0); x <= std::min(r.Right, page.MaxCol); ++x)
        for (int y = std::max(r.Top, 0); y <= std::min(r.Bottom, page.MaxRow); ++y)
            flags.push_back(page.Cell(x, y).Flags());
    return flags;
}

} // namespace

// The selection starts as the single cursor cell.
TPageInput::TPageInput(TEditText& page, const TKeyboard& keyboard, IInputCommands& commands)
    : Selection{page.CursorCol, page.CursorRow, page.CursorCol, page.CursorRow}, page_(page),
      keyboard_(keyboard), commands_(commands) {}

TPageInput::TCursorWatch::~TCursorWatch() {
    // The grid's selection shrinks to the current cell whenever that cell moves.
    const TEditText& page = input_.page_;
    // Compares the cursor with the position kept in col_ and row_. The watch is created first in
    // the key handlers, so this check runs after all of them.
    if (page.CursorCol != col_ || page.CursorRow != row_)
        input_.Selection = {page.CursorCol, page.CursorRow, page.CursorCol, page.CursorRow};
}

bool TPageInput::BlockSelected() const {
    return Selection.Left != Selection.Right || Selection.Top != Selection.Bottom;
}

void TPageInput::RecordUndo() {
    if (page_.EditObserver != nullptr) page_.EditObserver->PageEdited(TEditEvent::UndoStep);
}

// The typing advance: one column right, or, while results are written, on to the next row.
void TPageInput::Advance() {
    // While results are being written, the last column wraps to column 0 of the next row, unless
    // the cursor is on the last row. At any other time CursorRight moves the cursor.
    if (ProgramState().State.load() == psWritingResults && page_.CursorCol >= page_.MaxCol &&
        page_.CursorRow < page_.MaxRow) {
        page_.CursorCol = 0;
        ++page_.CursorRow;
        return;
    }
    page_.CursorRight();
}

bool TPageInput::Write(uint8_t ch, uint32_t set, uint32_t clear) {
    const int row = page_.CursorRow;
    int written = page_.CursorCol;
    // WriteChar may place the character in a column other than the cursor's, and it reports that
    // column in written. The flags and the advance start from there. A refused write changes
    // nothing, not even the cursor.
    if (!page_.WriteChar(ch, page_.CursorCol, row, &written)) return false;
    TXChar& cell = page_.Cell(written, row);
    // clear is removed before set is added, so a bit in both ends up set. Ctrl+2, for example,
    // passes Superscript as set and Subscript and SymbolFont as clear.
    cell.SetFlags((cell.Flags() & ~clear) | set);
    page_.CursorCol = written;
    Advance();
    // Every character is its own undo step; TUndoBatch merges them for panel buttons.
    RecordUndo();
    return true;
}

void TPageInput::SetScriptMode(uint8_t mode) {
    // Listeners hear only real changes.
    if (page_.ScriptMode == mode) return;
    page_.ScriptMode = mode;
    commands_.ModesChanged();
}

void TPageInput::SetEscMode(bool on) {
    if (EscMode == on) return;
    EscMode = on;
    commands_.ModesChanged();
}

void TPageInput::ToggleFont() {
    // The Symbol font is one program-wide flag rather than a page setting, and every toggle is
    // reported.
    std::atomic<bool>& symbol = ProgramState().SymbolFontActive;
    symbol.store(!symbol.load());
    commands_.ModesChanged();
}

// ---- key down ---------------------------------------------------------------------------------

void TPageInput::GridKeyDown(uint16_t key, uint8_t shift, bool fromGrid) {
    // Declared first so its check runs after every handler below has moved the cursor.
    const TCursorWatch watch(*this);
    // Cleared on every key down. Only DiagnosticKey, at the end, can set it again for the key
    // press that follows.
    swallowPress_ = false;
    // Typing means the last report has been read; a running calculation keeps its error.
    if (!ProgramState().Busy.load() && ErrorPending()) Errors().ClearError();
    commands_.StatusNormal();
    if (!fromGrid) commands_.FocusGrid();
    LastShift = shift;
    LastKey = key;
    if (KeyCodeDisplay) page_.Feedback().Status("keycode = " + std::to_string(key));

    // Ending Esc mode is checked before any handler, so the key that ends it is handled as plain
    // input.
    if (EscMode && keyboard_.EndsEscMode(key)) SetEscMode(false);
    // The handlers are not exclusive, and each one looks at every key. Ctrl+Delete, for example,
    // makes SpecialKey return early and FunctionKey delete the selected cells.
    SpecialKey(key, shift);
    FunctionKey(key, shift);
    if (key == VK::Return) Enter(shift, fromGrid);
    ScriptKeys(key, shift);
    // Escape toggles the mode only after the other handlers have seen the key.
    if (key == VK::Escape) SetEscMode(!EscMode);
    // Return always leaves Esc mode after Enter ran, and Enter still saw the mode on. Shift+Return
    // then moves to the next line.
    if (key == VK::Return) {
        SetEscMode(false);
        if (shift & SS::Shift) {
            LineFeed();
            EnterPressed = true;
        }
    }
    if (key == VK::Insert) {
        const bool done = (shift & SS::Shift) ? page_.InsertRow() : page_.InsertCell();
        if (done) RecordUndo();
    }
    DiagnosticKey(key, shift);
    // A status queued by a handler is shown last, over the normal status set above.
    if (!PendingStatus.empty()) {
        page_.Feedback().Status(PendingStatus);
        PendingStatus.clear();
    }
}

/* special key -> Backspace | arrows | Home | End | Del | Ctrl+1..5 | layout keys */
bool TPageInput::SpecialKey(uint16_t key, uint8_t shift) {
    const bool ctrl = (shift & SS::Ctrl) != 0, withShift = (shift & SS::Shift) != 0;
    const int col = page_.CursorCol, row = page_.CursorRow;
    switch (key) {
    case VK::Back:
        // At column 0 Backspace only beeps. Otherwise the cursor moves left even when that cell
        // had nothing to erase.
        if (col <= 0) {
            page_.Feedback().Beep();
            return true;
        }
        page_.CursorCol = col - 1;
        if (page_.EraseCell(col - 1, row)) RecordUndo();
        return true;
    case VK::Left:
    case VK::Up:
    case VK::Right:
    case VK::Down:
    case VK::Home:
    case VK::End:
        return MoveCursor(key, shift);
    case VK::Delete:
        // Ctrl+Delete is left to FunctionKey, which deletes a selected block.
        if (ctrl) return false;
        if (withShift ? page_.DeleteRow() : page_.DeleteCell()) RecordUndo();
        return true;
    default:
        break;
    }
    // Ctrl+1 needs a row above the cursor and beeps on row 0. Ctrl+2 and Ctrl+3 write the digit
    // itself raised, dropping subscript and the Symbol font flag.
    if (ctrl) {
        switch (key) {
        case '1':
            if (row < 1) {
                page_.Feedback().Beep();
                return true;
            }
            Write(RootChar, XF::SymbolFont);
            return true;
        case '2':
        case '3':
            Write(uint8_t(key), XF::Superscript, XF::Subscript | XF::SymbolFont);
            return true;
        case '4':
            // Shift gives the tall integral sign and plain Ctrl+4 the integral template. Undo is
            // recorded only when the page reports a write.
            if (withShift ? page_.WriteTallSign(TallSigns::Integral, row, col)
                          : page_.WriteIntegralTemplate(col, row))
                RecordUndo();
            return true;
        case '5':
            Write(FunctionSign, XF::SymbolFont);
            return true;
        default:
            break;
        }
    }
    // Every key not handled above, with or without Ctrl, is tried against the keyboard's layout
    // entries.
    return LayoutKey(key, shift);
}

bool TPageInput::MoveCursor(uint16_t key, uint8_t shift) {
    const int col = page_.CursorCol, row = page_.CursorRow;
    // The edge check comes first, so Shift+arrow at the page border beeps too. Home and End never
    // hit an edge.
    bool atEdge = false;
    switch (key) {
    case VK::Left:
        atEdge = col <= 0;
        break;
    case VK::Right:
        atEdge = col >= page_.MaxCol;
        break;
    case VK::Up:
        atEdge = row <= 0;
        break;
    case VK::Down:
        atEdge = row >= page_.MaxRow;
        break;
    default:
        break;
    }
    if (atEdge) {
        page_.Feedback().Beep();
        return true;
    }
    // With Shift the grid stretches its selection instead (SelectionChanged).
    if (shift & SS::Shift) return true;
    switch (key) {
    case VK::Left:
        --page_.CursorCol;
        break;
    case VK::Right:
        ++page_.CursorCol;
        break;
    case VK::Up:
        --page_.CursorRow;
        break;
    case VK::Down:
        ++page_.CursorRow;
        break;
    case VK::Home:
        page_.CursorCol = 0;
        break;
    case VK::End: {
        // Behind the last written cell of the row, where typing goes on.
        int end = page_.MaxCol;
        // Walks back over empty cells. For a row with text in columns 0 to 4 the cursor lands on
        // 5, and for an empty row on 0. A row filled up to MaxCol keeps the cursor at MaxCol.
        while (end >= 0 && page_.IsEmpty(end, row))
            --end;
        page_.CursorCol = std::min(end + 1, page_.MaxCol);
        break;
    }
    default:
        break;
    }
    return true;
}

bool TPageInput::LayoutKey(uint16_t key, uint8_t shift) {
    TTallSign sign{};
    switch (keyboard_.Match(key, shift)) {
    case kcTallParenLeft:
        sign = TallSigns::ParenLeft;
        break;
    case kcTallParenRight:
        sign = TallSigns::ParenRight;
        break;
    case kcTallBracketLeft:
        sign = TallSigns::BracketLeft;
        break;
    case kcTallBracketRight:
        sign = TallSigns::BracketRight;
        break;
    case kcTallBraceLeft:
        sign = TallSigns::BraceLeft;
        break;
    case kcTallBraceRight:
        sign = TallSigns::BraceRight;
        break;
    case kcFractionBar:
        // A fraction bar needs a row above for the numerator and one below for the denominator.
        // The first and last rows therefore beep, as does superscript mode.
        if (page_.CursorRow < 1 || page_.CursorRow > page_.MaxRow - 1 || page_.ScriptMode == 2)
            page_.Feedback().Beep();
        else
            page_.DrawFractionBar(); // records its own undo steps
        return true;
    default:
        return false;
    }
    // Only tall signs reach this point, since the fraction bar returned above.
    if (page_.WriteTallSign(sign, page_.CursorRow, page_.CursorCol)) RecordUndo();
    return true;
}

void TPageInput::FunctionKey(uint16_t key, uint8_t shift) {
    const bool ctrl = (shift & SS::Ctrl) != 0;
    switch (key) {
    case VK::F2:
        // The remark toggle covers the selected block, or the cursor cell when none is selected.
        // Undo is recorded even if nothing changed.
        page_.ToggleRemark(BlockSelected() ? &Selection : nullptr);
        RecordUndo();
        break;
    case VK::F3:
        ScriptPanel(true);
        break;
    case VK::F4:
        ScriptPanel(false);
        break;
    case VK::F5:
        commands_.ClearActualBlock();
        break;
    case VK::F6:
        commands_.NewPage();
        break;
    case VK::F7:
        commands_.ResetResults();
        break;
    case VK::F8:
        commands_.Calculate(true);
        break;
    case VK::F9:
        // Plain F9 only asks a running calculation to stop. Ctrl+F9 routes all blocks and draws
        // the reading path, or shows the error report and beeps when routing fails.
        if (!ctrl) {
            ProgramState().BreakRequested.store(true);
            break;
        }
        if (commands_.RouteAll()) {
            commands_.DrawReadingPath();
            break;
        }
        page_.Feedback().Status("  ERROR : " + Errors().ErrorReport() + "\r");
        page_.Feedback().Beep();
        break;
    case VK::Delete:
        if (ctrl && BlockSelected()) commands_.DeleteCells(Selection);
        break;
    default:
        break;
    }
}

void TPageInput::Enter(uint8_t shift, bool fromGrid) {
    // Set first so that the key press which follows does not turn the Enter character into a Ctrl
    // letter in TypeChar.
    EnterPressed = true;
    // Ctrl+Enter calculates and then still goes through the checks below.
    if (shift & SS::Ctrl) commands_.Calculate(true);
    if (EscMode) return;
    // In a script mode, Enter only returns to normal script.
    if (page_.ScriptMode != 0) {
        SetScriptMode(0);
        return;
    }
    // Shift+Enter starts a new line instead.
    if (!fromGrid || (shift & SS::Shift)) return;
    const int col = page_.CursorCol, row = page_.CursorRow;
    // Fraction moves are tried in this order. Just behind a bar goes up to the numerator. A cell
    // with a bar below goes down to the denominator. A cell with a bar above goes back beside the
    // fraction.
    if (IsBar(page_, col - 1, row))
        JumpUp();
    else if (page_.Cell(col, row).Has(XF::BarBelow))
        JumpDown();
    else if (page_.Cell(col, row).Has(XF::BarAbove))
        JumpBack();
}

void TPageInput::LineFeed() {
    // On the last row the feed only beeps. Otherwise FindFirstTextColumn chooses the column on the
    // new row.
    if (page_.CursorRow >= page_.MaxRow) {
        page_.Feedback().Beep();
        return;
    }
    ++page_.CursorRow;
    page_.FindFirstTextColumn();
}

void TPageInput::ScriptKeys(uint16_t key, uint8_t shift) {
    // The layout's superscript key opens superscript with or without Ctrl. With Ctrl, comma picks
    // superscript when Shift is held and subscript otherwise, minus picks subscript, and period
    // switches the font.
    if (keyboard_.Match(key, shift) == kcSuperscript) ScriptPanel(true);
    if ((shift & SS::Ctrl) == 0) return;
    switch (key) {
    case VK::OemComma:
        ScriptPanel((shift & SS::Shift) != 0);
        break;
    case VK::OemMinus:
        ScriptPanel(false);
        break;
    case VK::OemPeriod:
        ToggleFont();
        break;
    default:
        break;
    }
}

void TPageInput::DiagnosticKey(uint16_t key, uint8_t shift) {
    const bool ctrl = (shift & SS::Ctrl) != 0;
    // Ctrl+Shift+F12 turns test mode on, and that F12 is not itself treated as a diagnostic key.
    if (key == VK::F12 && ctrl && (shift & SS::Shift)) {
        TestMode = true;
        page_.Feedback().Status("SYSTEM TEST ON");
        return;
    }
    // In test mode, Shift, Ctrl and Alt are ignored. Digits 1 to 5 without Ctrl are commands whose
    // key press is swallowed, and any other key ends test mode and turns all diagnostics off. By
    // this point the key has already gone through the other handlers.
    if (!TestMode || IsModifierKey(key)) return;
    swallowPress_ = !ctrl && key >= '1' && key <= '5';
    if (!swallowPress_) {
        TestMode = false;
        RawCellClicks = false;
        rootMasks_ = barFlags_ = false;
        commands_.ShowDiagnostics(false, false);
        return;
    }
    // 1 and 2 add root masks or bar flags to what is shown. 3 makes Click report raw cell text, 4
    // cascades the boxes, and 5 restores them.
    switch (key) {
    case '1':
        rootMasks_ = true;
        commands_.ShowDiagnostics(rootMasks_, barFlags_);
        break;
    case '2':
        barFlags_ = true;
        commands_.ShowDiagnostics(rootMasks_, barFlags_);
        break;
    case '3':
        RawCellClicks = true;
        break;
    case '4':
        commands_.CascadeBoxes();
        break;
    default:
        commands_.RestoreBoxes();
        break;
    }
}

// ---- key press --------------------------------------------------------------------------------

void TPageInput::GridKeyPress(uint8_t ch) {
    const TCursorWatch watch(*this);
    // A diagnostic digit types nothing.
    if (swallowPress_) {
        swallowPress_ = false;
        EnterPressed = false;
        return;
    }
    const bool ctrl = (LastShift & SS::Ctrl) != 0;
    // The underscore is never typed; it toggles subscript on and off.
    if (ch == '_') {
        SetScriptMode(page_.ScriptMode == 1 ? 0 : 1);
        EnterPressed = false;
        return;
    }
    // A script mode lasts only while the characters fit it. Subscript keeps word characters and
    // Ctrl letters, and superscript keeps word characters and the four operators. Typing 'x', '_',
    // '1', '2', '+' writes 12 in subscript and the '+' back in normal script.
    if (page_.ScriptMode == 1 && !IsWordChar(ch) && !(ctrl && ch >= 1 && ch <= 26))
        SetScriptMode(0);
    else if (page_.ScriptMode == 2 && !IsWordChar(ch) && ch != '*' && ch != '+' && ch != '-' &&
             ch != '/')
        SetScriptMode(0);

    // Cut and copy need a selected block, and Ctrl+V pastes only after the page has cut or copied.
    // None of these branches types its control character.
    if (ctrl && ch == CtrlX && BlockSelected()) {
        commands_.CutCells(Selection);
        CopyDone = true;
    } else if (ctrl && ch == CtrlC && BlockSelected()) {
        commands_.CopyCells(Selection);
        CopyDone = true;
    } else if (ctrl && ch == CtrlV) {
        // Only the page's own copy is pasted; without one Ctrl+V types nothing.
        if (CopyDone) commands_.PasteCells();
    } else {
        TypeChar(ch);
    }

    // With AutoCalc, an '=' starts a calculation after the attempt to type it, whether or not the
    // page accepted it.
    if (ch == '=' && AutoCalc) commands_.Calculate(false);
    // Cleared here, so only the key press right after an Enter key down is affected.
    EnterPressed = false;
}

/* typed character -> decimal key | control letter | blank | bracket | colon | Symbol letter |
   any other character */
bool TPageInput::TypeChar(uint8_t ch) {
    // After the keypad decimal key the character is always '.', whatever the layout sent.
    if (LastKey == VK::Decimal) ch = '.';
    // NUL, Escape, codes 28 to 31, DEL and every byte above DEL are refused.
    if (ch == 0 || (ch >= 27 && ch <= 31) || ch >= 127) return false;
    const uint32_t word = XF::EscShown | XF::EscWord;
    if (ch <= 26) {
        // Codes 1 to 26 come from Ctrl with a letter. They are written only when Ctrl was down and
        // Enter was not, code 1 becoming 'a', or 'A' with Shift.
        if ((LastShift & SS::Ctrl) == 0 || EnterPressed) return false;
        const uint8_t letter = uint8_t(((LastShift & SS::Shift) ? 'A' : 'a') + ch - 1);
        return Write(letter, EscMode ? word : 0);
    }
    switch (ch) {
    case ' ':
        // A blank erases the cell under the cursor instead of writing, and fails when there was
        // nothing to erase.
        if (!page_.EraseCell(page_.CursorCol, page_.CursorRow)) return false;
        Advance();
        RecordUndo();
        return true;
    case '(':
    case ')':
    case '[':
    case ']':
    case '{':
    case '}':
        // One-row brackets are ANSI brackets in either font: the formula reader knows no other.
        return Write(ch, 0, XF::SymbolFont);
    case ':':
        // A colon is marked as the start of a block.
        return Write(ch, XF::BlockStart);
    default:
        break;
    }
    // In the Symbol font only letters are typed, so digits and signs are refused.
    if (ProgramState().SymbolFontActive.load() && !IsLetter(ch)) return false;
    // In Esc mode, letters and digits get the Esc word flags.
    return Write(ch, EscMode && IsWordChar(ch) ? word : 0);
}

// ---- fractions --------------------------------------------------------------------------------

/* jump up -> from behind a bar to the first column of its numerator */
void TPageInput::JumpUp() {
    const int row = page_.CursorRow;
    if (row <= 0) {
        page_.Feedback().Beep();
        return;
    }
    int col = page_.CursorCol;
    // Walks left while the cell two to the left is still bar. With a bar in columns 3 to 6 and the
    // cursor at 7, it stops at column 4, one row up.
    while (col >= 2 && IsBar(page_, col - 2, row))
        --col;
    page_.CursorCol = col;
    page_.CursorRow = row - 1;
}

/* jump down -> from a numerator to the first column of the denominator */
void TPageInput::JumpDown() {
    const int row = page_.CursorRow;
    // The denominator lies two rows down, so the bar's row must not be the last. From any column 4
    // to 6 above a bar in columns 3 to 6, the cursor goes to column 4, two rows down.
    if (row + 1 >= page_.MaxRow) {
        page_.Feedback().Beep();
        return;
    }
    int col = page_.CursorCol;
    while (col >= 2 && IsBar(page_, col - 2, row + 1))
        --col;
    page_.CursorCol = col;
    page_.CursorRow = row + 2;
}

/* jump back -> from a denominator to the column just after the fraction, in the bar's row */
void TPageInput::JumpBack() {
    const int row = page_.CursorRow;
    if (row <= 0) {
        page_.Feedback().Beep();
        return;
    }
    int col = page_.CursorCol;
    // Walks right over the bar in the row above. Under a bar in columns 3 to 6, from column 4 the
    // cursor lands on column 7 of the bar's row; reaching MaxCol beeps instead.
    while (col <= page_.MaxCol && IsBar(page_, col, row - 1))
        ++col;
    if (col >= page_.MaxCol) {
        page_.Feedback().Beep();
        return;
    }
    page_.CursorCol = col;
    page_.CursorRow = row - 1;
}

// ---- script panels ----------------------------------------------------------------------------

void TPageInput::ScriptPanel(bool superscript) {
    const uint8_t mode = superscript ? 2 : 1;
    // Asking for the mode that is already on turns it off.
    if (page_.ScriptMode == mode) {
        SetScriptMode(0);
        return;
    }
    if (page_.PageLocked) {
        page_.Feedback().Beep();
        return;
    }
    // The flags of the block, or of the cursor cell, are compared before and after, so undo is
    // recorded only when the toggle changed a cell. The mode change is reported separately.
    const TRect area =
        BlockSelected() ? Selection
                        : TRect{page_.CursorCol, page_.CursorRow, page_.CursorCol, page_.CursorRow};
    const std::vector<uint32_t> before = FlagsOf(page_, area);
    const uint8_t oldMode = page_.ScriptMode;
    page_.ToggleScript(superscript, BlockSelected() ? &Selection : nullptr);
    if (page_.ScriptMode != oldMode) commands_.ModesChanged();
    if (FlagsOf(page_, area) != before) RecordUndo();
}

// ---- key up and mouse -------------------------------------------------------------------------

void TPageInput::GridKeyUp() {
    commands_.ForgetBlocks();
}

void TPageInput::MouseDown(TMouseButton button, int col, int row) {
    // A right click inside the page registers a block. Every other button, and key up, forgets the
    // registered blocks.
    if (button == TMouseButton::Right) {
        if (TEditText::InPage(col, row)) commands_.RegisterBlock(col, row);
        return;
    }
    commands_.ForgetBlocks();
}

void TPageInput::MouseUp() {
    // Ending a drag over a block leaves any script mode.
    if (BlockSelected()) SetScriptMode(0);
}

void TPageInput::SelectionChanged(const TRect& selection) {
    Selection = Normalized(selection);
}

void TPageInput::SelectCell(int col, int row, const TRect& selection) {
    if (!TEditText::InPage(col, row)) return;
    Selection = Normalized(selection);
    if (BlockSelected()) SetScriptMode(0);
    // The root area and anchor are stored on every click, before the root test below.
    page_.RootArea = Selection;
    page_.RootAnchorCol = col;
    page_.RootAnchorRow = row;
    const TXChar& cell = page_.Cell(col, row);
    // A plain click on a root sign selects no area for it: nothing to create, nothing to beep.
    // Only a block selected from the sign rightwards is its area (dragged over the radicand,
    // with or without the sign): its rows hold the sign's row. The bare cursor, wherever it
    // stood, is no area.
    const bool area = BlockSelected() && Selection.Left >= col && Selection.Right > col &&
                      Selection.Top <= row && row <= Selection.Bottom;
    // Take a sign at column 2, row 5. A drag over columns 2 to 8 is an area, and so is columns 3
    // to 8 on rows 4 to 6. Columns 1 to 8 is not, because it starts left of the sign.
    const bool root = cell.Ch == RootChar && cell.Has(XF::SymbolFont) && area;
    if (root && page_.CreateRoot()) RecordUndo();
    // The cursor always ends on the clicked cell with the selection collapsed to it, whether or
    // not a root was made.
    page_.CursorCol = col;
    page_.CursorRow = row;
    Selection = {col, row, col, row};
}

void TPageInput::Click(int col, int row) {
    // Works only in test mode, after diagnostic key 3 turned raw clicks on.
    if (!TestMode || !RawCellClicks || !TEditText::InPage(col, row)) return;
    page_.Feedback().Status(RawCellText(page_, col, row));
}

void TPageInput::DoubleClick(int col, int row) {
    if (!TEditText::InPage(col, row)) return;
    const TXOverlay& over = page_.Over(col, row);
    // A cell under no root does nothing. Otherwise the root at that cell's level is removed and
    // the page is marked modified.
    if (over.RootLevel == 0) return;
    page_.RemoveRoot(over.RootLevel, col, row);
    page_.Modified = true;
    RecordUndo();
}

// ---- diagnostics ------------------------------------------------------------------------------

std::vector<std::pair<int, int>> CascadePositions(int count) {
    std::vector<std::pair<int, int>> positions;
    // Each box moves 80 right and 200 down, with the top wrapping to 10 once it passes 700. Five
    // boxes get (10,10), (90,210), (170,410), (250,610) and (330,10).
    int left = 10, top = 10;
    for (int i = 0; i < count; ++i) {
        positions.emplace_back(left, top);
        left += 80;
        top += 200;
        if (top > 700) top = 10;
    }
    return positions;
}

std::string RawCellText(const TEditText& page, int col, int row) {
    if (!TEditText::InPage(col, row)) return {};
    const TXChar& c = page.Cell(col, row);
    const TXOverlay& o = page.Over(col, row);
    // The character fills the low byte, with the flags shifted above it.
    const uint32_t low = uint32_t(c.Ch) | c.Flags() << 8;
    const uint32_t high = c.SourcePos();
    const uint8_t bytes[8] = {o.RootLevel, o.RootTop,      o.RootBottom, o.RootAnchorRow,
                              o.CoverMask, o.OverlineMask, o.LockFlags,  o.Spare};
    // The overlay bytes are packed with the first byte lowest, so RootLevel 1 alone gives root 1
    // and RootTop 1 alone gives 256.
    uint64_t overlay = 0;
    for (int i = 7; i >= 0; --i)
        overlay = overlay << 8 | bytes[i];
    return "low: " + std::to_string(low) + "  high: " + std::to_string(high) +
           "  root: " + std::to_string(overlay);
}

} // namespace quorbel
