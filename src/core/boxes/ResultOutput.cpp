/*
 * Writes calculated values into page cells to the right of their variables. AfterCalculation holds
 * a TResultsModeScope for the whole pass and refreshes the boxes. For each result it then either
 * creates an automatic box for a field or sets the page cursor and hands the value to
 * WriteValueAtCursor. That call formats the value and feeds its characters through TCellWriter,
 * one cell at a time.
 */
#include "boxes/ResultOutput.h"

#include <exception>

#include "boxes/ObjectBoxes.h"
#include "boxes/ResultFormat.h"
#include "calc/Errors.h"
#include "values/Simple.h"
#include "worksheet/State.h"

namespace quorbel {

// The state in force is saved before switching, so nested scopes restore in turn.
TResultsModeScope::TResultsModeScope() : previous_(ProgramState().State.load()) {
    ProgramState().State = psWritingResults;
}

TResultsModeScope::~TResultsModeScope() {
    ProgramState().State = previous_;
}

namespace {

// Writes cells at the cursor, moving it on, until a cell is in the way or the page ends.
class TCellWriter {
public:
    explicit TCellWriter(TEditText& page) : page_(page) {}

    bool Blocked() const { return blocked_; }

    // Once blocked or full, further characters are dropped. Only blocking counts as failure, so
    // running off the page edge still reports success.
    void Put(uint8_t ch, uint32_t flags) {
        if (blocked_ || full_) return;
        const int col = page_.CursorCol, row = page_.CursorRow;
        if (!TEditText::InPage(col, row)) {
            full_ = true;
            return;
        }
        TXChar& cell = page_.Cell(col, row);
        // Cells of an earlier result may be overwritten; anything else stops the value and records
        // error 145 at that cell.
        if (cell.Ch != 0 && !cell.Has(XF::Result)) {
            SetError(ErrNoSpaceForResult, col, row);
            blocked_ = true;
            return;
        }
        TXChar c;
        c.Ch = ch;
        // The neighbours of a fraction bar keep their marks.
        c.SetFlags(XF::Result | flags | (cell.Flags() & (XF::BarBelow | XF::BarAbove)));
        page_.PutCell(col, row, c);
        page_.Modified = true;
        page_.Feedback().CellsChanged(col, row, col, row);
        // At the last column the cursor stays on the written cell and writing stops.
        if (col >= page_.MaxCol) {
            full_ = true;
            return;
        }
        page_.CursorCol = col + 1;
    }

    void Text(std::string_view s, uint32_t flags = 0) {
        for (char ch : s)
            Put(static_cast<uint8_t>(ch), flags);
    }

private:
    TEditText& page_;
    bool blocked_ = false;
    bool full_ = false;
};

} // namespace

bool WriteResultText(TEditText& page, const TResultText& text) {
    TCellWriter out(page);
    // A table result writes no cells and counts as written.
    if (text.Table) return true;
    out.Text(text.Text, text.SymbolFont ? XF::SymbolFont : 0);
    // The exponent is skipped too once the text was blocked.
    out.Text(text.Exponent, XF::Superscript);
    return !out.Blocked();
}

bool WriteValueAtCursor(TEditText& page, const TNumber& value, TResultFormatter formatter) {
    return WriteResultText(page, (formatter != nullptr ? formatter : ResultText)(value));
}

void TBoxList::AfterCalculation(IVariableSource& source, std::span<const TResultItem> results) {
    const TResultsModeScope writing;
    try {
        RefreshBoxes(source);
        for (const TResultItem& item : results) {
            const TNumber* v = item.Variable.Value;
            if (v == nullptr) continue;
            if (v->Has(nkField)) {
                CreateAutomaticBox(*v, item.Variable, &source);
                continue;
            }
            // A text value with its own text column starts from there, and the first cell is one
            // column to the right.
            const int from = v->Has(nkText) && item.TextCol >= 0 ? item.TextCol : item.Variable.Col;
            if (!TEditText::InPage(from + 1, item.Variable.Row)) continue;
            document_.CursorCol = from + 1;
            document_.CursorRow = item.Variable.Row;
            // A blocked write has already recorded its error, so the result is not checked here.
            WriteValueAtCursor(document_, *v);
        }
    } catch (const std::exception& e) {
        SetRuntimeError(e);
    }
    AutoBoxesPending = true;
    document_.Feedback().CellsChanged(0, 0, document_.MaxCol, document_.MaxRow);
}

} // namespace quorbel
