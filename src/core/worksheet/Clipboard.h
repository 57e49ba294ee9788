#pragma once
// The worksheet clipboard: a rectangle of cells with all their attributes in a page-sized
// buffer, and beside it a plain-text rendering on the system clipboard. Pasting back the same
// text restores the cells; any other text is typed in character by character.

#include <string>
#include <string_view>
#include <vector>

#include "worksheet/Edit.h"
#include "worksheet/Undo.h"

namespace quorbel {

// The system clipboard as the worksheet sees it.
class IClipboard {
public:
    virtual ~IClipboard() = default;
    // Puts text on the clipboard. The bytes are Windows-1252 (ClipboardTextToUtf8 converts).
    virtual void SetText(const std::string& bytes) = 0;
    // The clipboard's text as UTF-8, empty when it holds none. Text from other programs may
    // carry characters Windows-1252 lacks; the page has Symbol-font cells for many of them.
    virtual std::string GetText() = 0;
};

// Windows-1252 bytes as UTF-8.
std::string ClipboardTextToUtf8(std::string_view bytes);

class TQuorbClipBoard {
public:
    TQuorbClipBoard();

    // Plane 1 of the copied rectangle, column-major like the page (index = col * PageRows +
    // row), stored from column 0, row 0. The overlay (roots, unlocked cells) is not copied.
    std::vector<TXChar> Cells;
    bool HasContent = false;
    int Width = 0, Height = 0;
    // The text the last copy put on the system clipboard (Windows-1252).
    std::string LastText;

    // May be null: a clipboard without a system clipboard keeps its cells to itself, one
    // without an undo list records no steps.
    IClipboard* System = nullptr;
    IUndoRecorder* Undo = nullptr;

    TXChar& Cell(int col, int row) { return Cells[size_t(TEditText::Index(col, row))]; }
    const TXChar& Cell(int col, int row) const { return Cells[size_t(TEditText::Index(col, row))]; }

    // Copies the rectangle (clipped to the page) and returns its text as put on the system
    // clipboard; empty when the rectangle lies off the page.
    std::string CopyCells(const TEditText& page, const TRect& rect);
    // Copies, then deletes; the copy stands even when the page lock refuses the delete.
    bool CutCells(TEditText& page, const TRect& rect);
    // Erases the cells of the rectangle as backspace would, so that fraction bars and
    // three-row signs are cleaned up. A three-row sign whose middle lies outside the rectangle
    // keeps its pieces inside it (with a beep); everything else is erased.
    bool DeleteCells(TEditText& page, const TRect& rect);
    // Pastes at the cursor. Nothing on the page changes when the paste does not fit.
    bool PasteCells(TEditText& page);

private:
    bool PasteOwnCells(TEditText& page);
    bool TypeText(TEditText& page, std::u32string_view text);
};

} // namespace quorbel
