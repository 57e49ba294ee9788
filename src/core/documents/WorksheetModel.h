#pragma once
// A whole worksheet as plain data: the cell planes, the page settings, the program pages and
// every box with all the records a worksheet file keeps for it. The file reader fills one of
// these and the window applies it to the live page and boxes only once the whole file has been
// read; the writer turns one back into bytes. Pictures and rich text stay opaque bytes.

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

struct TWorksheetModel {
    TWorksheetModel();
    // Without planes yet, for a reader that allocates them only once the whole stream has
    // been read: streams that fail then cost nothing. The cell accessors need the planes.
    struct TNoPlanes {};
    explicit TWorksheetModel(TNoPlanes) {}
    bool HasPlanes() const;
    void AllocatePlanes();

    // The version text of the file read; the writer always writes WorksheetVersion.
    std::string Version;
    // The planes, column-major as in TEditText: index = col * PageRows + row.
    std::vector<TXChar> Cells;
    std::vector<TXOverlay> Overlay;
    // Extents as far as the cell records tell; LoadWorksheetFile recomputes them exactly.
    int32_t UsedCol = 0, UsedRow = 0;
    TPageSettings Settings;
    // In the order of the file, which is the order the page list creates them in.
    std::vector<TProgramPage> Pages;
    // In the order of the file: the live box list's last box comes first.
    std::vector<TBoxRecord> Boxes;

    TXChar& Cell(int col, int row) { return Cells[TEditText::Index(col, row)]; }
    const TXChar& Cell(int col, int row) const { return Cells[TEditText::Index(col, row)]; }
    TXOverlay& Over(int col, int row) { return Overlay[TEditText::Index(col, row)]; }
    const TXOverlay& Over(int col, int row) const { return Overlay[TEditText::Index(col, row)]; }
    bool CellUsed(int col, int row) const {
        return !Cell(col, row).IsZero() || !Over(col, row).IsZero();
    }

    friend bool operator==(const TWorksheetModel&, const TWorksheetModel&) = default;
};

// UsedCol and UsedRow exactly: the highest column and row with a non-zero byte in either
// plane (0 on an empty page), as TEditText::ComputeUsedCol/Row count them.
void ComputeExtents(TWorksheetModel& model);

// The planes are copied whole; the page lock and the cursor travel with them.
void PageToModel(const TEditText& page, TWorksheetModel& model);
// Also sets the page to 256 x 256 and takes the extents from the model.
void ModelToPage(const TWorksheetModel& model, TEditText& page);

} // namespace quorbel
