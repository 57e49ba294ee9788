#pragma once
// Keyboard and mouse input on the page. The window hands every key-down, key press, key-up and
// mouse event of its page grid to TPageInput, in the virtual-key vocabulary of Keyboard.h; the
// controller writes characters, raised digits, roots, tall signs and fraction bars into the
// worksheet, keeps the typing modes (script, font, ESC) and sends whatever belongs to other
// parts of the program (calculating, the clipboard, the boxes) through IInputCommands.

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "window/Keyboard.h"
#include "worksheet/Edit.h"

namespace quorbel {

// What the page's keys and mouse ask of the rest of the program; the window implements it.
class IInputCommands {
public:
    virtual ~IInputCommands() = default;

    // A full calculation of the page. fromControl: a key of the user's started it (F8,
    // Ctrl+Enter), so its outcome is reported; the "=" key with Auto Calc calculates silently.
    virtual void Calculate(bool fromControl) = 0;
    virtual void ResetResults() = 0;     // F7: erases the results of the last calculation
    virtual void ClearActualBlock() = 0; // F5: erases the formula block under the cursor
    virtual void NewPage() = 0;          // F6
    // Ctrl+F9: links every block of the page; false, with the error recorded, when that fails.
    virtual bool RouteAll() = 0;
    virtual void DrawReadingPath() = 0;
    // Right mouse button: frames the block under the mouse and registers it for partial
    // recalculation. Any other button and every key release forget the registered blocks.
    virtual void RegisterBlock(int col, int row) = 0;
    virtual void ForgetBlocks() = 0;
    // The worksheet clipboard on the selected block.
    virtual void CutCells(const TRect& block) = 0;
    virtual void CopyCells(const TRect& block) = 0;
    virtual void DeleteCells(const TRect& block) = 0;
    virtual void PasteCells() = 0;
    // The diagnostic mode: the overlays of the page drawing, and the boxes laid out in a cascade
    // (CascadePositions) and put back.
    virtual void ShowDiagnostics(bool rootMasks, bool barFlags) = 0;
    virtual void CascadeBoxes() = 0;
    virtual void RestoreBoxes() = 0;
    // Script mode, typing font or ESC mode changed: the mode panels follow.
    virtual void ModesChanged() = 0;
    // The status line takes its normal colours again.
    virtual void StatusNormal() = 0;
    virtual void FocusGrid() = 0;
};

enum class TMouseButton : uint8_t { Left, Right, Middle };

class TPageInput {
public:
    TPageInput(TEditText& page, const TKeyboard& keyboard, IInputCommands& commands);

    // ---- grid events ----

    // fromGrid is false for keys that another control (the virtual keyboard, the function panel)
    // passes on: those give the grid the focus and never jump within a fraction.
    void GridKeyDown(uint16_t key, uint8_t shift, bool fromGrid = true);
    // The character of the key that went down last (a Windows-1252 byte; Ctrl+letter as 1-26).
    void GridKeyPress(uint8_t ch);
    void GridKeyUp();
    void MouseDown(TMouseButton button, int col, int row);
    void MouseUp();
    // The grid makes (col, row) its current cell; selection is the block selected at that moment,
    // so a block dragged over a radicand and a click on its root sign give the root its area.
    void SelectCell(int col, int row, const TRect& selection);
    // A drag or Shift with an arrow changed the selection; the current cell stays.
    void SelectionChanged(const TRect& selection);
    void Click(int col, int row);
    void DoubleClick(int col, int row);

    // ---- operations the other controls share ----

    // Editing keys and the Ctrl combinations that write signs; false for any other key.
    bool SpecialKey(uint16_t key, uint8_t shift);
    // Writes one typed character at the cursor; false when nothing was written.
    bool TypeChar(uint8_t ch);
    // The superscript or subscript panel (also F3, F4 and the script keys).
    void ScriptPanel(bool superscript);
    void SetScriptMode(uint8_t mode);
    void SetEscMode(bool on);
    void ToggleFont();
    // Enter within a fraction: to the numerator, to the denominator, back behind the fraction.
    void JumpUp();
    void JumpDown();
    void JumpBack();

    bool BlockSelected() const;

    uint8_t LastShift = 0;
    uint16_t LastKey = 0;
    // Set by Enter until the next key press: the control character of Enter is no Ctrl+letter.
    bool EnterPressed = false;
    bool CopyDone = false;
    bool EscMode = false;
    bool AutoCalc = true;
    bool KeyCodeDisplay = false;
    bool TestMode = false;
    bool RawCellClicks = false;
    // A status text another module left; the next key-down shows it.
    std::string PendingStatus;
    TRect Selection;

private:
    class TCursorWatch {
    public:
        explicit TCursorWatch(TPageInput& input)
            : input_(input), col_(input.page_.CursorCol), row_(input.page_.CursorRow) {}
        ~TCursorWatch();
        TCursorWatch(const TCursorWatch&) = delete;
        TCursorWatch& operator=(const TCursorWatch&) = delete;

    private:
        TPageInput& input_;
        int col_, row_;
    };

    bool Write(uint8_t ch, uint32_t set = 0, uint32_t clear = 0);
    void Advance();
    void RecordUndo();
    bool MoveCursor(uint16_t key, uint8_t shift);
    bool LayoutKey(uint16_t key, uint8_t shift);
    void FunctionKey(uint16_t key, uint8_t shift);
    void ScriptKeys(uint16_t key, uint8_t shift);
    void DiagnosticKey(uint16_t key, uint8_t shift);
    void Enter(uint8_t shift, bool fromGrid);
    void LineFeed();

    TEditText& page_;
    const TKeyboard& keyboard_;
    IInputCommands& commands_;
    bool rootMasks_ = false, barFlags_ = false;
    // A diagnostic key went down: its character is not typed.
    bool swallowPress_ = false;
};

// Where the diagnostic cascade puts the boxes: the first at (10, 10), each next one 80 pixels
// further right and 200 lower, the top starting again at 10 when it would pass 700.
std::vector<std::pair<int, int>> CascadePositions(int count);

// A cell's raw bytes as the diagnostic click shows them: the two 32-bit halves of the cell and
// the overlay as decimal numbers.
std::string RawCellText(const TEditText& page, int col, int row);

} // namespace quorbel
