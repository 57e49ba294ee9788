#pragma once
// A whole worksheet as plain data: the used cells of the page, the page settings, the program
// pages and every box with all the records a worksheet file keeps for it. The file reader fills
// one of these and the window applies it to the live page and boxes only once the whole file
// has been read; the writer turns one back into bytes. Pictures and rich text stay opaque
// bytes.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "boxes/PictureData.h"
#include "worksheet/Edit.h"
#include "worksheet/PageKind.h"

namespace quorbel {

// The version text this program writes; files that sort below ExtensionVersion carry the
// shorter result-box extension.
inline constexpr const char* WorksheetVersion = "04.46.00";
inline constexpr const char* ExtensionVersion = "03.21.00";

// A variable name kept as page cells so that Symbol-font letters and scripts survive; ended by
// an all-zero cell.
constexpr int ReferenceCells = 32;
using TReference = std::array<TXChar, ReferenceCells>;

// What the settings records of a file carry. Records a file lacks leave these as they were,
// so a caller that wants the live settings kept fills them in before reading.
struct TPageSettings {
    bool PageLocked = false;
    bool Radians = false; // RADMODE
    bool ExpMode = false; // EXPMODE
    bool GridLines = false;
    int32_t FontSize = 0;
    int32_t CursorCol = 1, CursorRow = 1;
    int32_t ColWidth = 0, RowHeight = 0; // pixels
    int32_t FreeSpace = 0;               // FREESPACE
    bool LongTermNames = false;          // LINKLETTER
    bool FixMode = false;                // FIXMODE
    int32_t FixPlaces = 0;
    int32_t FloatPlaces = 0;
    friend bool operator==(const TPageSettings&, const TPageSettings&) = default;
};

// A worksheet file keeps program, data sheet and PHP pages (TPageKind); table pages are not
// stored.

struct TProgramPage {
    TPageKind Kind = TPageKind::Program;
    std::string Name; // the tab caption, at most 32 characters in the file
    std::string Text; // the editor's lines as ANSI text, each ended by CR LF
    friend bool operator==(const TProgramPage&, const TProgramPage&) = default;
};

enum class TBoxKind : uint8_t { Picture = 1, TextBox = 2, Rendered = 3, Slider = 5 };

// Options bits that tell the kind of a rendered box and whether it is written at all.
namespace BoxOption {
constexpr uint32_t IsChart = 0x1000;
constexpr uint32_t DefaultTableFont = 0x20000;
constexpr uint32_t Automatic = 0x40000;
constexpr uint32_t Vertical = 0x80000;
constexpr uint32_t IsPlot = 0x400000;
} // namespace BoxOption

struct TBoxFont {
    std::string Name;    // at most 40 characters in the file
    int32_t Charset = 0; // a legend font keeps only the low byte
    int32_t Size = 0;
    uint8_t Style = 0; // bit 0 bold, 1 italic, 2 underline, 3 strike-out
    int32_t Color = 0;
    friend bool operator==(const TBoxFont&, const TBoxFont&) = default;
};

struct TLegendEntry {
    std::string Text; // at most 24 characters in the file
    int32_t Color = 0;
    friend bool operator==(const TLegendEntry&, const TLegendEntry&) = default;
};

struct TLegend {
    uint8_t Align = 1; // 0 left, 1 right, 2 top, 3 bottom
    TBoxFont Font;
    std::vector<TLegendEntry> Entries; // SeriesLastIndex is Entries.size() - 1
    friend bool operator==(const TLegend&, const TLegend&) = default;
};

// The chart box's axis block. The dialog copies it whole and the file keeps it whole, so the
// bytes nobody reads today travel with it unchanged.
struct TAxisBlock {
    int32_t AxisFlags = 0x102;
    std::array<uint8_t, 4> Reserved4{};
    double XAxisPercent = 0;
    double YAxisPercent = 0;
    std::array<uint8_t, 80> Reserved24{};
    TReference XAxisReference{};
    std::array<uint8_t, 552> Reserved360{};
    friend bool operator==(const TAxisBlock&, const TAxisBlock&) = default;
};

// One box as the file keeps it: the fields of TObjBox that are stored, whatever the kind.
struct TBoxRecord {
    TBoxKind Kind = TBoxKind::Rendered;
    int32_t AnchorCol = 0, AnchorRow = 0;
    int32_t AnchorDX = 0, AnchorDY = 0;
    int32_t Left = 0, Top = 0;
    int32_t DragX = 0, DragY = 0; // DragCursor
    int32_t Width = 0, Height = 0;

    int64_t Id = 0;
    int64_t ParentId = 0; // 0 = no parent
    // The box whose Id is ParentId, as an index into TWorksheetModel::Boxes; -1 for none.
    // The reader resolves it; the writer goes by ParentId.
    int ParentIndex = -1;
    bool Transparent = false;
    bool SentToBack = false;
    bool BroughtToFront = false;

    TPicture Picture;            // picture boxes
    std::string Rtf;             // text boxes: the rich edit's contents as Rich Text
    TTextBoxOptions TextOptions; // text boxes

    // Rendered boxes (result, chart and plot boxes); Reference also names a slider's field.
    TReference Reference{};
    std::string Format; // at most 32 characters; a plot box's name
    uint8_t SyncMode = 0;
    int32_t BackColor = 0xFFFFFF;
    int32_t Angle = 0; // tenths of a degree
    TBoxFont BoxFont;
    int32_t ParentDX = 0, ParentDY = 0;
    std::string Text; // at most 64 characters
    uint32_t Options = 0;
    // Chart boxes; absent when the file had no such record for the box.
    std::optional<TLegend> Legend;
    std::optional<TAxisBlock> Axis;

    // Sliders.
    std::string SliderName; // at most 32 characters
    int16_t TrackPosition = 0;

    bool IsChart() const { return Kind == TBoxKind::Rendered && (Options & BoxOption::IsChart); }
    bool IsPlot() const {
        return Kind == TBoxKind::Rendered && !IsChart() && (Options & BoxOption::IsPlot);
    }
    friend bool operator==(const TBoxRecord&, const TBoxRecord&) = default;
};

// What a box record may hold once read. A file stores pixels as int32 and numbers as int64;
// the box layout adds and multiplies them with cell sizes, so each is bounded first: pixel
// positions and offsets to +-MaxBoxCoordinate, width and height to 0..MaxBoxExtent, anchor
// cells to +-MaxBoxAnchorCell, the angle to less than one turn. A number outside 1..MaxBoxId
// (the file's short form keeps 32 bits) names no box: it reads as 0, so the box gets a fresh
// number and a parent link is dropped.
constexpr int32_t MaxBoxCoordinate = 1 << 20;
constexpr int32_t MaxBoxExtent = 1 << 13;
constexpr int32_t MaxBoxAnchorCell = 1 << 12;
constexpr int64_t MaxBoxId = INT32_MAX;
void BoundBoxRecord(TBoxRecord& record);

// One used cell of the page: its place and the cells of both planes, laid out as an entry of
// the file's cell list (int32 column, int32 row, the 8-byte TXChar, the 8-byte TXOverlay).
struct TCellEntry {
    int32_t Col = 0, Row = 0;
    TXChar Cell;
    TXOverlay Over;
    bool Used() const { return !Cell.IsZero() || !Over.IsZero(); }
    // Rows outer, columns inner: the order of the file's cell list.
    int64_t Key() const { return int64_t(Row) * PageCols + Col; }
    friend bool operator==(const TCellEntry&, const TCellEntry&) = default;
};
static_assert(sizeof(TCellEntry) == 24 && alignof(TCellEntry) == 4);

struct TWorksheetModel {
    // The version text of the file read; the writer always writes WorksheetVersion.
    std::string Version;
    // The used cells of the page, in the order the file keeps them: by row, then by column,
    // each place once, none with both cells zero. A model read from a stream or taken from a
    // page holds them so; one built by hand may list places in any order and more than once,
    // and then the last entry for a place counts (NormaliseCells puts such a list in order).
    // Every place not listed is empty.
    std::vector<TCellEntry> CellList;
    // Extents as far as the cell records tell; LoadWorksheetFile makes them exact.
    int32_t UsedCol = 0, UsedRow = 0;
    TPageSettings Settings;
    // In the order of the file, which is the order the page list creates them in.
    std::vector<TProgramPage> Pages;
    // In the order of the file: the live box list's last box comes first.
    std::vector<TBoxRecord> Boxes;

    // The cells at a place: those of its last entry, empty when it has none.
    TXChar CellAt(int col, int row) const;
    TXOverlay OverAt(int col, int row) const;
    // The last entry at a place; when there is none, an empty one is put in at its place in
    // the order, so that a list built this way stays in order. For models built in code.
    TCellEntry& Entry(int col, int row);

    friend bool operator==(const TWorksheetModel&, const TWorksheetModel&) = default;
};

// Whether the cell list is in the file's order: strictly by row and column, no empty entry.
bool CellsInOrder(const std::vector<TCellEntry>& cells);
// Puts a cell list in that order: the last entry of each place wins, empty ones are dropped.
void NormaliseCells(std::vector<TCellEntry>& cells);
// The cell list in that order: cells itself when it is, else scratch made an ordered copy.
const std::vector<TCellEntry>& OrderedCells(const std::vector<TCellEntry>& cells,
                                            std::vector<TCellEntry>& scratch);

// UsedCol and UsedRow exactly: the highest column and row with a non-zero byte in either
// plane (0 on an empty page), as TEditText::ComputeUsedCol/Row count them. Puts the cell list
// in order first.
void ComputeExtents(TWorksheetModel& model);

// The used cells of the page (all of them, whatever the page's UsedCol and UsedRow say) into
// the cell list; the page lock, the cursor and the extents travel with them.
void PageToModel(const TEditText& page, TWorksheetModel& model);
// The page takes the model: it is emptied within its extents (which cover every cell it holds),
// the listed cells are written, the page set to 256 x 256 and the extents taken from the model,
// raised to cover its cells.
void ModelToPage(const TWorksheetModel& model, TEditText& page);

} // namespace quorbel
