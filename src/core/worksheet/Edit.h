#pragma once
// The worksheet page: 256 x 256 character cells in two planes (characters and overlay),
// stored column by column with the exact 8-byte cell layouts that worksheet files and the
// worksheet clipboard read and write.

#include <array>
#include <bit>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "worksheet/Feedback.h"

namespace quorbel {

constexpr int PageCols = 256;
constexpr int PageRows = 256;
constexpr int PageCells = PageCols * PageRows;

// Flag bits of TXChar (the low 24 bits of the little-endian word at byte 1).
namespace XF {
constexpr uint32_t SymbolFont = 0x000001;
constexpr uint32_t FractionBar = 0x000002;
constexpr uint32_t Superscript = 0x000100;
constexpr uint32_t Subscript = 0x000200;
constexpr uint32_t EscShown = 0x000400;
constexpr uint32_t BarBelow = 0x000800;
constexpr uint32_t BarAbove = 0x001000;
constexpr uint32_t TallMiddle = 0x002000;
constexpr uint32_t TallEnd = 0x004000;
constexpr uint32_t EscWord = 0x008000;
constexpr uint32_t BarEnd = 0x010000;
constexpr uint32_t Generated = 0x040000; // token stream only: a bracket the scanner inserted
constexpr uint32_t BlockStart = 0x080000;
constexpr uint32_t FromText = 0x100000;
constexpr uint32_t Remark = 0x200000;
constexpr uint32_t Result = 0x400000;
constexpr uint32_t Member = 0x800000; // token stream only: first cell of a name after "."
} // namespace XF

// Bit numbers for TestFlag.
namespace XB {
constexpr int SymbolFont = 0, FractionBar = 1, Superscript = 8, Subscript = 9, EscShown = 10,
              BarBelow = 11, BarAbove = 12, TallMiddle = 13, TallEnd = 14, EscWord = 15,
              BarEnd = 16, Generated = 18, BlockStart = 19, FromText = 20, Remark = 21, Result = 22,
              Member = 23;
}

constexpr uint8_t BarChar = 0xBE;  // fraction-bar cell character (Symbol font)
constexpr uint8_t RootChar = 0xD6; // the radical of the Symbol font

// The character cell: Ch, 24 flag bits, RouteFlags, SourceCol, SourceRow, one spare byte.
// In a TXString built from program text, bytes 4-7 hold a 32-bit text position instead.
struct TXChar {
    uint8_t Ch = 0;
    uint8_t FlagBytes[3] = {0, 0, 0};
    uint8_t RouteFlags = 0;
    uint8_t SourceCol = 0;
    uint8_t SourceRow = 0;
    uint8_t Spare = 0;

    // One load of the cell's first four bytes (Ch, then the flag bytes): every reader of the
    // page asks this of every cell it looks at.
    uint32_t Flags() const {
        static_assert(std::endian::native == std::endian::little);
        uint32_t word;
        std::memcpy(&word, this, sizeof word);
        return word >> 8;
    }
    void SetFlags(uint32_t f) {
        FlagBytes[0] = uint8_t(f);
        FlagBytes[1] = uint8_t(f >> 8);
        FlagBytes[2] = uint8_t(f >> 16);
    }
    bool Has(uint32_t mask) const { return (Flags() & mask) != 0; }
    void Set(uint32_t mask) { SetFlags(Flags() | mask); }
    void Clear(uint32_t mask) { SetFlags(Flags() & ~mask); }

    uint32_t SourcePos() const {
        return uint32_t(RouteFlags) | uint32_t(SourceCol) << 8 | uint32_t(SourceRow) << 16 |
               uint32_t(Spare) << 24;
    }
    void SetSourcePos(uint32_t p) {
        RouteFlags = uint8_t(p);
        SourceCol = uint8_t(p >> 8);
        SourceRow = uint8_t(p >> 16);
        Spare = uint8_t(p >> 24);
    }
    // One word test: most of a page is empty, and the scans over it ask this of every cell.
    bool IsZero() const {
        uint64_t bits;
        std::memcpy(&bits, this, sizeof bits);
        return bits == 0;
    }
    friend bool operator==(const TXChar&, const TXChar&) = default;
};
static_assert(sizeof(TXChar) == 8);

constexpr uint8_t RouteRegistered = 0x01; // RouteFlags bit 0

// The overlay cell: root geometry and the per-cell lock exemption.
struct TXOverlay {
    uint8_t RootLevel = 0;     // root-sign cell: level 1-7 of that root
    uint8_t RootTop = 0;       // root-sign cell: first row of the root's area
    uint8_t RootBottom = 0;    // root-sign cell: last row of the root's area
    uint8_t RootAnchorRow = 0; // root-sign column at RootTop/RootBottom: row of the sign
    uint8_t CoverMask = 0;     // bit L: inside the area of a root of level L
    uint8_t OverlineMask = 0;  // bit L: overline of level L runs here; bit 0: root sign here
    uint8_t LockFlags = 0;     // LockUnlocked: editable while the page is locked
    uint8_t Spare = 0;

    bool IsZero() const {
        uint64_t bits;
        std::memcpy(&bits, this, sizeof bits);
        return bits == 0;
    }
    friend bool operator==(const TXOverlay&, const TXOverlay&) = default;
};
static_assert(sizeof(TXOverlay) == 8);

constexpr uint8_t LockUnlocked = 0x02;

// A formula or a page of program text as one line of cells for the scanner.
using TXString = std::vector<TXChar>;

// Inclusive rectangle of cells.
struct TRect {
    int Left = 0, Top = 0, Right = 0, Bottom = 0;
    friend bool operator==(const TRect&, const TRect&) = default;
};

class TEditText;

// Keeping a numerator or denominator over its bar while typing opens gaps in the formula
// (InsertCell). A keeper installed here replaces that rule, for callers that must write exactly
// where they ask.
class IFractionKeeper {
public:
    virtual ~IFractionKeeper() = default;
    // Runs before a character is written at (col, row); may open a gap in the formula and move
    // the write one column to the right by changing col.
    virtual void KeepFractionAligned(TEditText& page, int& col, int row) = 0;
};

// Finds the rectangle of the formula block that holds a cell (the router answers; the
// error marker and the editing operations that shift a whole formula ask).
class IBlockLocator {
public:
    virtual ~IBlockLocator() = default;
    virtual bool BlockRect(int col, int row, TRect& rect) = 0;
};

// Who must hear of an edit beyond the repaint: the sliders follow cells that moved, the undo
// list takes a step.
enum class TEditEvent : uint8_t {
    CellsMoved, // a structural edit moved cells about
    UndoStep,   // an edit that the undo list records as a step of its own
};

class IEditObserver {
public:
    virtual ~IEditObserver() = default;
    virtual void PageEdited(TEditEvent event) = 0;
};

// The three pieces of a three-row sign, in Symbol-font bytes.
struct TTallSign {
    uint8_t Top, Middle, Bottom;
};

namespace TallSigns {
constexpr TTallSign Integral{0xF3, 0xF4, 0xF5};
constexpr TTallSign ParenLeft{0xE6, 0xE7, 0xE8};
constexpr TTallSign ParenRight{0xF6, 0xF7, 0xF8};
constexpr TTallSign BracketLeft{0xE9, 0xEA, 0xEB};
constexpr TTallSign BracketRight{0xF9, 0xFA, 0xFB};
constexpr TTallSign BraceLeft{0xEC, 0xED, 0xEE};
constexpr TTallSign BraceRight{0xFC, 0xFD, 0xFE};
} // namespace TallSigns

// The tall form of a typed bracket or brace; false for any other character.
bool TallSignFor(uint8_t ch, TTallSign& sign);

// Character classes for the formula reader and the error marker.
enum : uint8_t { ccDigit = 1, ccCapital = 2, ccSmall = 4, ccPoint = 8 };
uint8_t CharClass(uint8_t ch);

class TEditText {
public:
    explicit TEditText(IFeedback& feedback);
    TEditText(const TEditText&) = delete;
    TEditText& operator=(const TEditText&) = delete;

    // Planes, column-major: index = col * PageRows + row.
    std::array<TXChar, PageCells> Cells{};
    std::array<TXOverlay, PageCells> Overlay{};

    int32_t MaxCol = PageCols - 1;
    int32_t MaxRow = PageRows - 1;
    int32_t FoundCol = 0;
    int32_t UsedCol = 0;
    int32_t UsedRow = 0;
    TRect RootArea;
    int32_t RootAnchorCol = 0, RootAnchorRow = 0;
    std::string FileName;
    int32_t SavedCol = 0, SavedRow = 0;
    bool ShowTextBoxes = false;
    bool Modified = false;
    uint8_t ScriptMode = 0; // 0 normal, 1 subscript, 2 superscript
    bool PageLocked = false;
    std::array<uint8_t, PageCells + 16> MoveMarks{};
    bool BlockListOn = false;
    bool BlockListBusy = false;

    // The cursor: the current cell of the page view.
    int32_t CursorCol = 1, CursorRow = 1;

    // Replaces the fraction rule of WriteChar when set; see IFractionKeeper.
    IFractionKeeper* FractionKeeper = nullptr;
    // The router, set by whoever owns both. Without it an insertion that has to move a formula
    // fails, and DeleteCell shifts the cursor row alone.
    IBlockLocator* Blocks = nullptr;
    // Hears of structural edits and undo steps; may be null.
    IEditObserver* EditObserver = nullptr;

    static int Index(int col, int row) { return col * PageRows + row; }
    static bool InPage(int col, int row) {
        return col >= 0 && col < PageCols && row >= 0 && row < PageRows;
    }
    TXChar& Cell(int col, int row) { return Cells[Index(col, row)]; }
    const TXChar& Cell(int col, int row) const { return Cells[Index(col, row)]; }
    TXOverlay& Over(int col, int row) { return Overlay[Index(col, row)]; }
    const TXOverlay& Over(int col, int row) const { return Overlay[Index(col, row)]; }

    // Writes that go through these raise UsedCol/UsedRow themselves.
    void PutCell(int col, int row, const TXChar& c);
    void PutOverlay(int col, int row, const TXOverlay& o);
    void RaiseExtents(int col, int row);

    void Reset();
    // The cell as the readers of formulas see it: never a remark or a result of the last
    // calculation; empty outside the page.
    TXChar ReadCell(int col, int row) const {
        if (!InPage(col, row)) return {};
        const TXChar& c = Cell(col, row);
        return c.Has(XF::Remark | XF::Result) ? TXChar{} : c;
    }
    bool IsEmpty(int col, int row) const;
    bool TestFlag(int col, int row, int bit) const;
    bool WriteChar(uint8_t ch, int col, int row, int* columnWritten = nullptr);
    bool EraseCell(int col, int row);
    bool IsCellLocked(int col, int row) const;
    bool CheckPageLock();
    void SaveCursor();
    void RestoreCursor();
    void CursorRight();
    void CursorLeft();
    void CursorDown();
    int FindFirstTextColumn();
    void ComputeUsedCol();
    void ComputeUsedRow();
    // Whether a column holds nothing in either plane: one pass of word ORs, which the compiler
    // vectorises, so that the page-wide passes can step over empty columns cheaply.
    bool ColumnEmpty(int col) const;
    // The last column and row holding anything in either plane (0 on an empty page); the
    // extent gives both in one pass.
    int LastUsedCol() const;
    int LastUsedRow() const;
    TRect UsedExtent() const; // {0, 0, last column, last row}
    // Whether UsedCol and UsedRow reach every cell that holds anything in either plane. Every
    // write into the page keeps them so (PutCell, PutOverlay, RaiseExtents, or a recount after
    // cells moved), and the passes of a calculation stop at them instead of searching the
    // whole page.
    bool ExtentsCover() const {
        const TRect used = UsedExtent();
        return used.Right <= UsedCol && used.Bottom <= UsedRow;
    }
    void RecomputeBarFlags(const TRect& r);
    void RecomputeRootCover(const TRect& r);
    void RecomputeAll();
    // Takes the area away from the root sign of the given level at (col, row).
    void RemoveRoot(int level, int col, int row);
    // The first step of WriteChar: keeps a numerator or denominator inside its bar, opening a
    // gap where needed; may move the write one column right by changing col.
    void KeepFractionAligned(int& col, int row);

    // Editing operations (Editing.cpp). Operations that move cells are all-or-nothing: a refused
    // one leaves both planes as they were. Those without a position work at the cursor.

    // Opens a gap of one cell at the cursor, moving the formula to the right.
    bool InsertCell();
    // The same at (col, row), cursor untouched; opened tells whether anything moved.
    bool InsertCellAt(int col, int row, bool* opened = nullptr);
    // Moves the block one column right, after making room for it.
    bool MoveBlockRight(const TRect& block);
    // Moves the formulas that stand close right of column col in rows top..bottom out of the way.
    bool MakeRoom(int col, int top, int bottom);
    bool InsertRow();
    bool DeleteCell();
    bool DeleteRow();
    // One cell of a fraction bar; a negative col first opens column 0 and adds one to *shifted.
    bool WriteBarCell(int col, int row, int* shifted = nullptr);
    // The fraction-bar key.
    void DrawFractionBar();
    bool WriteTallSign(uint8_t top, uint8_t middle, uint8_t bottom, int row, int col,
                       int* columnWritten = nullptr);
    bool WriteTallSign(const TTallSign& sign, int row, int col, int* columnWritten = nullptr) {
        return WriteTallSign(sign.Top, sign.Middle, sign.Bottom, row, col, columnWritten);
    }
    bool WriteIntegralTemplate(int col, int row);
    // Gives the root sign at RootAnchor the area RootArea asks for.
    bool CreateRoot();
    void SetPageLock(bool on);
    void ToggleUnlocked(const TRect& rect);
    // A null selection means the cursor cell.
    void ToggleRemark(const TRect* selection = nullptr);
    // Toggles Superscript (or Subscript) on the selection or a written cursor cell; on an empty
    // cursor cell switches the typing mode on instead and answers true.
    bool ToggleScript(bool superscript, const TRect* selection = nullptr);

    IFeedback& Feedback() { return feedback_; }

private:
    IFeedback& feedback_;
};

} // namespace quorbel
