#pragma once
// The worksheet page: 256 x 256 character cells in two planes (characters and overlay),
// stored column by column with the exact 8-byte cell layouts that worksheet files and the
// worksheet clipboard read and write.

#include <array>
#include <cstdint>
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

    uint32_t Flags() const {
        return uint32_t(FlagBytes[0]) | uint32_t(FlagBytes[1]) << 8 | uint32_t(FlagBytes[2]) << 16;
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
    bool IsZero() const {
        return Ch == 0 && Flags() == 0 && RouteFlags == 0 && SourceCol == 0 && SourceRow == 0 &&
               Spare == 0;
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
        return RootLevel == 0 && RootTop == 0 && RootBottom == 0 && RootAnchorRow == 0 &&
               CoverMask == 0 && OverlineMask == 0 && LockFlags == 0 && Spare == 0;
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

// Keeping a numerator or denominator over its bar while typing needs the formula blocks of the
// page (inserting a cell moves a whole block), which the cell store does not know. The editing
// operations that do know them plug in here; without them a character is written where asked.
class IFractionKeeper {
public:
    virtual ~IFractionKeeper() = default;
    // Runs before a character is written at (col, row); may open a gap in the formula and move
    // the write one column to the right by changing col.
    virtual void KeepFractionAligned(TEditText& page, int& col, int row) = 0;
};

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

    // Set by the editing operations; see IFractionKeeper.
    IFractionKeeper* FractionKeeper = nullptr;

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
    TXChar ReadCell(int col, int row) const;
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
    void RecomputeBarFlags(const TRect& r);
    void RecomputeRootCover(const TRect& r);
    void RecomputeAll();
    // Takes the area away from the root sign of the given level at (col, row).
    void RemoveRoot(int level, int col, int row);
    // The first step of WriteChar: hands over to FractionKeeper when one is installed.
    void KeepFractionAligned(int& col, int row);

    IFeedback& Feedback() { return feedback_; }

private:
    IFeedback& feedback_;
};

} // namespace quorbel
