#include "worksheet/Clipboard.h"

#include <algorithm>

#include "worksheet/CharMap.h"
#include "worksheet/State.h"

namespace quorbel {

namespace {

// The attributes a pasted cell takes over from its copy; the bar neighbour marks follow from
// the pasted bars, and results and remarks come back as ordinary text.
constexpr uint32_t PastedFlags = XF::SymbolFont | XF::FractionBar | XF::Superscript |
                                 XF::Subscript | XF::EscShown | XF::TallMiddle | XF::TallEnd |
                                 XF::EscWord;
static_assert(PastedFlags == 0xE703);

constexpr uint8_t IntegralMiddle = 0xF4;

// Line ends of the system clipboard may come back with or without their carriage returns;
// carriage returns are skipped on paste anyway, so they do not tell two texts apart.
std::string WithoutCarriageReturns(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text)
        if (c != '\r') out += c;
    return out;
}

// The rectangle with its corners in order, clipped to the page; false when nothing is left.
bool ClipToPage(const TEditText& page, const TRect& rect, TRect& clipped) {
    clipped = {std::max(std::min(rect.Left, rect.Right), 0),
               std::max(std::min(rect.Top, rect.Bottom), 0),
               std::min(std::max(rect.Left, rect.Right), page.MaxCol),
               std::min(std::max(rect.Top, rect.Bottom), page.MaxRow)};
    return clipped.Left <= clipped.Right && clipped.Top <= clipped.Bottom;
}

// While the own copy is pasted every cell goes exactly where the copy had it: the rule that
// keeps a typed numerator over its bar would shift the pasted fraction apart.
class TExactPlacement final : public IFractionKeeper {
public:
    explicit TExactPlacement(TEditText& page) : page_(page), previous_(page.FractionKeeper) {
        page_.FractionKeeper = this;
    }
    ~TExactPlacement() override { page_.FractionKeeper = previous_; }
    void KeepFractionAligned(TEditText&, int&, int) override {}

private:
    TEditText& page_;
    IFractionKeeper* previous_;
};

// How one stored cell goes back onto the page.
enum class TPasteKind : uint8_t { Skip, Sign, Bar, Char };

struct TPasteCell {
    TPasteKind Kind = TPasteKind::Char;
    TTallSign Sign{0, 0, 0};
    uint32_t Flags = 0; // added after a successful write
};

} // namespace

std::string ClipboardTextToUtf8(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size());
    for (char c : bytes) {
        const uint8_t b = uint8_t(c);
        AppendUtf8(out, b == 0 ? char32_t(0) : CellToUnicode(b, false));
    }
    return out;
}

TQuorbClipBoard::TQuorbClipBoard() : Cells(PageCells) {}

std::string TQuorbClipBoard::CopyCells(const TEditText& page, const TRect& rect) {
    TRect r;
    if (!ClipToPage(page, rect, r)) return {};
    std::fill(Cells.begin(), Cells.end(), TXChar{});
    Width = r.Right - r.Left + 1;
    Height = r.Bottom - r.Top + 1;
    for (int j = 0; j < Width; ++j)
        for (int i = 0; i < Height; ++i)
            Cell(j, i) = page.Cell(r.Left + j, r.Top + i);
    HasContent = true;

    std::string text;
    text.reserve(size_t(Height) * size_t(Width + 2));
    for (int i = 0; i < Height; ++i) {
        if (i > 0) text += "\r\n";
        for (int j = 0; j < Width; ++j) {
            const uint8_t ch = Cell(j, i).Ch;
            text += ch < 32 || ch > 128 ? ' ' : char(ch);
        }
    }
    LastText = text;
    if (System != nullptr) System->SetText(text);
    return text;
}

bool TQuorbClipBoard::CutCells(TEditText& page, const TRect& rect) {
    if (CopyCells(page, rect).empty()) return false;
    return DeleteCells(page, rect);
}

bool TQuorbClipBoard::DeleteCells(TEditText& page, const TRect& rect) {
    TRect r;
    if (!ClipToPage(page, rect, r)) return false;
    if (page.CheckPageLock()) return false;
    // An erased cell takes the script mode being typed in; deleted cells must end up empty.
    const uint8_t scriptMode = page.ScriptMode;
    page.ScriptMode = 0;
    // Rows top to bottom, each from right to left, the way backspace erases them.
    for (int y = r.Top; y <= r.Bottom; ++y) {
        for (int x = r.Right; x >= r.Left; --x) {
            // A top piece goes with its middle in the row below; erasing it first would be
            // refused as a torn sign.
            if (page.Cell(x, y).Has(XF::TallEnd) && y < r.Bottom &&
                page.Cell(x, y + 1).Has(XF::TallMiddle))
                continue;
            page.EraseCell(x, y);
        }
    }
    page.ScriptMode = scriptMode;
    page.CursorCol = r.Right;
    page.CursorRow = r.Bottom;
    page.Feedback().CellsChanged(r.Left, r.Top, r.Right, r.Bottom);
    if (Undo != nullptr) Undo->RecordUndoStep();
    return true;
}

bool TQuorbClipBoard::PasteCells(TEditText& page) {
    if (page.CheckPageLock()) return false;
    const std::string text = System != nullptr ? System->GetText() : std::string();
    if (text.empty()) {
        page.Feedback().Beep();
        return false;
    }
    const bool own = HasContent && WithoutCarriageReturns(text) ==
                                       WithoutCarriageReturns(ClipboardTextToUtf8(LastText));
    bool pasted = false;
    {
        const TUndoSuppression quiet(Undo);
        pasted = own ? PasteOwnCells(page) : TypeText(page, DecodeUtf8Lenient(text));
    }
    if (!pasted) return false;
    page.ComputeUsedCol();
    page.ComputeUsedRow();
    page.Feedback().CellsChanged(0, 0, page.MaxCol, page.MaxRow);
    if (Undo != nullptr) Undo->RecordUndoStep();
    return true;
}

/* own paste -> fit check ; reset typing modes ; clear the way for three-row signs ;
                every stored cell, column by column, as sign, bar or character */
bool TQuorbClipBoard::PasteOwnCells(TEditText& page) {
    const int c0 = page.CursorCol, r0 = page.CursorRow;
    auto refuse = [&page] {
        page.Feedback().Beep();
        return false;
    };
    if (c0 + Width - 1 > page.MaxCol || r0 + Height - 1 > page.MaxRow) return refuse();

    std::vector<TPasteCell> plan(size_t(Width) * size_t(Height));
    auto planned = [&](int j, int i) -> TPasteCell& { return plan[size_t(j * Height + i)]; };
    for (int j = 0; j < Width; ++j) {
        for (int i = 0; i < Height; ++i) {
            const TXChar& s = Cell(j, i);
            TPasteCell& p = planned(j, i);
            p.Flags = s.Flags() & PastedFlags;
            if (s.Has(XF::TallEnd)) {
                p.Kind = TPasteKind::Skip;
            } else if (s.Has(XF::TallMiddle) && i > 0 && i < Height - 1) {
                p.Kind = TPasteKind::Sign;
                p.Sign = {Cell(j, i - 1).Ch, s.Ch, Cell(j, i + 1).Ch};
            } else if (s.Ch == IntegralMiddle && s.Has(XF::SymbolFont)) {
                p.Kind = TPasteKind::Sign;
                p.Sign = TallSigns::Integral;
            } else if (s.Has(XF::FractionBar)) {
                p.Kind = TPasteKind::Bar;
            } else {
                // A middle piece cut off from its ends is a character, not half a sign.
                p.Kind = TPasteKind::Char;
                p.Flags &= ~(XF::TallMiddle | XF::TallEnd);
            }
            // Bars and signs have edges of their own: the cursor must pass a bar cell, and a
            // sign needs the rows above and below.
            const int x = c0 + j, y = r0 + i;
            if (p.Kind == TPasteKind::Bar && x >= page.MaxCol) return refuse();
            if (p.Kind == TPasteKind::Sign && (y < 1 || y > page.MaxRow - 1)) return refuse();
        }
    }

    ProgramState().SymbolFontActive.store(false);
    page.ScriptMode = 0;
    const TExactPlacement exact(page);

    // A sign in the way would refuse the cells around it, and the cells where a pasted sign
    // puts its ends must be free; both go before anything is written.
    for (int j = 0; j < Width; ++j) {
        for (int i = 0; i < Height; ++i) {
            const int x = c0 + j, y = r0 + i;
            if (page.Cell(x, y).Has(XF::TallMiddle)) page.WriteChar(0, x, y);
            if (planned(j, i).Kind != TPasteKind::Sign || i == 0 || i == Height - 1) continue;
            for (int end : {y - 1, y + 1})
                if (!page.Cell(x, end).IsZero()) page.WriteChar(0, x, end);
        }
    }

    for (int j = 0; j < Width; ++j) {
        for (int i = 0; i < Height; ++i) {
            const TPasteCell& p = planned(j, i);
            const int x = c0 + j, y = r0 + i;
            int written = x;
            bool ok = false;
            switch (p.Kind) {
            case TPasteKind::Skip:
                continue;
            case TPasteKind::Sign:
                ok = page.WriteTallSign(p.Sign, y, x, &written);
                break;
            case TPasteKind::Bar:
                ok = page.WriteBarCell(x, y);
                break;
            case TPasteKind::Char: {
                const uint8_t ch = Cell(j, i).Ch;
                ok = page.WriteChar(ch == ' ' ? 0 : ch, x, y, &written);
                break;
            }
            }
            if (ok) page.Cell(written, y).Set(p.Flags);
        }
    }
    page.CursorCol = c0;
    page.CursorRow = r0;
    return true;
}

/* typed paste -> { line break | carriage return | blank | character } ; every character lands
   on the page or nothing is typed */
bool TQuorbClipBoard::TypeText(TEditText& page, std::u32string_view text) {
    const int c0 = page.CursorCol, r0 = page.CursorRow;
    int col = c0, row = r0;
    for (char32_t u : text) {
        if (u == U'\n') {
            col = c0;
            ++row;
        } else if (u != U'\r') {
            if (col > page.MaxCol || row > page.MaxRow) {
                page.Feedback().Beep();
                return false;
            }
            ++col;
        }
    }

    col = c0;
    row = r0;
    for (char32_t u : text) {
        if (u == U'\r') continue;
        if (u == U'\n') {
            col = c0;
            ++row;
            continue;
        }
        // Control characters have no cell form; like blanks they leave an empty cell.
        if (u <= U' ' || u == 0x7F) {
            page.EraseCell(col, row);
            ++col;
            continue;
        }
        uint8_t ch = '?';
        bool symbol = false, superscript = false, script = false;
        if (!UnicodeToCell(u, ch, symbol)) {
            // A raised or lowered form is the character with its script flag; what no cell
            // can show keeps its place as a question mark, so the lines stay aligned.
            script = FromScriptForm(u, ch, superscript);
            if (!script) ch = '?';
        }
        int written = col;
        if (page.WriteChar(ch, col, row, &written)) {
            TXChar& cell = page.Cell(written, row);
            if (symbol) cell.Set(XF::SymbolFont);
            if (script) {
                cell.Clear(XF::Superscript | XF::Subscript);
                cell.Set(superscript ? XF::Superscript : XF::Subscript);
            }
            col = written;
        }
        ++col;
    }
    page.CursorCol = std::min(col, page.MaxCol);
    page.CursorRow = std::min(row, page.MaxRow);
    return true;
}

} // namespace quorbel
