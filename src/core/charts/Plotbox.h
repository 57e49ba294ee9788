#pragma once
// Plot arrays: a field whose rows are drawing commands (element 0 the command code, the rest its
// arguments) turned into drawing operations in pixels. The pen, brush, font, pen position and
// picture size of a plot image live in TPlotCanvas and carry over from row to row and from one
// drawing to the next; the operations pile up in the canvas until the picture is cleared, so a
// window can replay them onto its own picture, and a picture made later replays them all.
//
// Colours are 0x00BBGGRR. Rectangles are given by two corners; the right and bottom edges are
// one past the last pixel, as the drawing API has it.

#include <cstdint>
#include <string>
#include <vector>

namespace quorbel {

class TNumber;

// The command codes, the built-in constants of the program language.
namespace PC {
constexpr int32_t PlotClear = 10000000;
constexpr int32_t PlotSize = 10000001;
constexpr int32_t MoveTo = 10000002;
constexpr int32_t LineTo = 10000003;
constexpr int32_t PlotLine = 10000004;
constexpr int32_t FrameRect = 10000005;
constexpr int32_t FillRect = 10000006;
constexpr int32_t PlotEllipse = 10000007;
constexpr int32_t PlotArc = 10000008;
constexpr int32_t PlotChord = 10000009;
constexpr int32_t PlotPie = 10000010;
constexpr int32_t PenColor = 10000011;
constexpr int32_t PenWidth = 10000012;
constexpr int32_t PenStyle = 10000013;
constexpr int32_t PenMode = 10000014;
constexpr int32_t BrushColor = 10000015;
constexpr int32_t BrushStyle = 10000016;
constexpr int32_t PolyBezier = 10000017;
constexpr int32_t PlotRect = 10000018;
constexpr int32_t PlotPolygon = 10000019;
constexpr int32_t KeepPolygon = 10000020;
constexpr int32_t RoundRect = 10000021;
constexpr int32_t PlotArrow = 10000022;
constexpr int32_t PlotDblArrow = 10000023;
constexpr int32_t PlotText = 10000024;
constexpr int32_t FontSize = 10000025;
constexpr int32_t FontStyle = 10000026;
constexpr int32_t FontName = 10000027;
constexpr int32_t FontColor = 10000028;
constexpr int32_t PlotRange = 10000029;
constexpr int32_t AbsPosition = 10000030;
constexpr int32_t AbsColor = 10000031;
constexpr int32_t PlotBorder = 10000032;
constexpr int32_t BorderColor = 10000033;
constexpr int32_t ClearColor = 10000034;
} // namespace PC

// Pen styles, pen mix modes and brush styles, as the language's constants number them.
enum : int32_t { psSolid, psDash, psDot, psDashDot, psDashDotDot, psClear, psInsideFrame };
enum : int32_t {
    pmBlack,
    pmWhite,
    pmNop,
    pmNot,
    pmCopy,
    pmNotCopy,
    pmMergePenNot,
    pmMaskPenNot,
    pmMergeNotPen,
    pmMaskNotPen,
    pmMerge,
    pmNotMerge,
    pmMask,
    pmNotMask,
    pmXor,
    pmNotXor
};
enum : int32_t {
    bsSolid,
    bsClear,
    bsHorizontal,
    bsVertical,
    bsFDiagonal,
    bsBDiagonal,
    bsCross,
    bsDiagCross
};

// Pictures are at most this wide and high; mapped coordinates stay within +-PlotCoordLimit.
constexpr int32_t PlotSizeLimit = 8192;
constexpr int32_t PlotCoordLimit = 32767;

struct TPlotPoint {
    int32_t X = 0, Y = 0;
    friend bool operator==(const TPlotPoint&, const TPlotPoint&) = default;
};

struct TPlotPen {
    uint32_t Color = 0x000000;
    int32_t Width = 1;
    int32_t Style = psSolid;
    int32_t Mode = pmCopy;
    friend bool operator==(const TPlotPen&, const TPlotPen&) = default;
};

struct TPlotBrush {
    uint32_t Color = 0xFFFFFF;
    int32_t Style = bsSolid;
    friend bool operator==(const TPlotBrush&, const TPlotBrush&) = default;
};

struct TPlotFont {
    std::string Name = "Arial";
    int32_t Size = 8;  // points
    uint8_t Style = 0; // fsBold 1, fsItalic 2, fsUnderline 4, fsStrikeOut 8
    uint32_t Color = 0x000000;
    friend bool operator==(const TPlotFont&, const TPlotFont&) = default;
};

enum class TPlotOpKind : uint8_t {
    Clear,     // the picture becomes Size and is filled with Brush.Color; nothing before counts
    Resize,    // the picture becomes Size; what fits of it stays
    Frame,     // one-pixel outline of the rectangle Points[0..1] in Brush (not the pen)
    Fill,      // the rectangle Points[0..1] filled with Brush, no outline
    Line,      // Points[0] to Points[1] with Pen; the end pixel is left out
    Rectangle, // Points[0..1] outlined with Pen, filled with Brush
    Ellipse,   // the ellipse in the rectangle Points[0..1]
    Arc,       // of the ellipse in Points[0..1], counter-clockwise from the ray to Points[2]
    Chord,     //   to the ray to Points[3]; a chord closes it with a line, a pie through
    Pie,       //   the centre
    Bezier,    // Points[0] start, Points[1..2] control points, Points[3] end
    Polygon,   // Points, closed, filled by the odd-even rule
    RoundRect, // Points[0..1] with corner ellipses of Size
    Text,      // Text in Font with its top-left corner at Points[0], transparent background
};

struct TPlotOp {
    TPlotOpKind Kind = TPlotOpKind::Line;
    std::vector<TPlotPoint> Points;
    TPlotPoint Size; // Clear, Resize: the picture; RoundRect: the corner ellipse
    TPlotPen Pen;
    TPlotBrush Brush;
    TPlotFont Font; // Text only
    std::string Text;
    friend bool operator==(const TPlotOp&, const TPlotOp&) = default;
};

// One plot image: the canvas state that outlives a drawing, and what was drawn since the
// picture was last cleared.
struct TPlotCanvas {
    int32_t Width = 360, Height = 240;
    TPlotPen Pen;
    TPlotBrush Brush;
    TPlotFont Font;
    TPlotPoint PenPos;
    uint32_t CurrentClearColor = 0xFFFFFF;
    uint32_t CurrentBorderColor = 0x000000;

    // Raised by every Clear, which starts Ops afresh.
    uint64_t Generation = 0;
    std::vector<TPlotOp> Ops;

    void Add(TPlotOp op);
    // Fills the whole picture (the Background command), without touching the brush.
    void Clear(uint32_t color);
};

// Draws a plot array (null: only the start of a drawing, the border). A one-dimensional field
// is one row. Errors go to the pending-error record: a short row ends the drawing there, a
// value out of range skips its row, more than two dimensions (487) draws nothing. False when
// the drawing did not run to its end.
bool DrawPlotArray(TPlotCanvas& canvas, const TNumber* value);

// The text of a plot data error: command name and row number from 0.
std::string PlotDataError(const std::string& command, int row);

// One line per operation, for tests and bug reports.
std::string DumpPlotOp(const TPlotOp& op);
std::string DumpPlotOps(const std::vector<TPlotOp>& ops);

} // namespace quorbel
