#pragma once
// Drawing the page, one cell at a time, with a QPainter: the page view paints the screen with
// it and printing paints paper with the same routine, so both show the same thing.
//
// The first half of this header is plain geometry (what goes where for a font size and a
// cell); the second half paints it.

#include <array>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "calc/Errors.h"
#include "charts/Plotter.h"
#include "worksheet/Edit.h"

class QFont;
class QPainter;

namespace quorbel {

constexpr int FontSizeMin = 8;
constexpr int FontSizeMax = 512;

// Colours as 0x00BBGGRR.
namespace PageColor {
constexpr uint32_t Black = 0x000000;
constexpr uint32_t Blue = 0xFF0000;
constexpr uint32_t SkyBlue = 0xF0CAA6;
constexpr uint32_t Green = 0x008000;
constexpr uint32_t Olive = 0x00C0C0; // ESC words
constexpr uint32_t Red = 0x0000FF;
constexpr uint32_t Gray = 0x808080;
constexpr uint32_t Silver = 0xC0C0C0;
} // namespace PageColor

// The pixel height of a font of size points on the 96-dpi page grid.
int FontPixelHeight(int size);
// The pen width of fraction bars and root lines.
inline int PageLineWidth(int size) {
    return size / 25 + 1;
}

// A cell rectangle with Right and Bottom just outside it, so Right - Left is its width.
struct TCellBox {
    int Left = 0, Top = 0, Right = 0, Bottom = 0;
    int Width() const { return Right - Left; }
    int Height() const { return Bottom - Top; }
    friend bool operator==(const TCellBox&, const TCellBox&) = default;
};

// Where the cells of the page lie on a canvas. With grid lines every cell is followed by a
// one-pixel line to its right and below; without them the cell takes that pixel itself.
struct TGridGeometry {
    int OriginX = 0, OriginY = 0; // canvas position of cell (0, 0)
    int ColWidth = 14, RowHeight = 22;
    bool GridLines = false;

    static TGridGeometry ForFontSize(int size, bool gridLines);
    int PitchX() const { return ColWidth + (GridLines ? 1 : 0); }
    int PitchY() const { return RowHeight + (GridLines ? 1 : 0); }
    TCellBox Cell(int col, int row) const {
        int x = OriginX + col * PitchX(), y = OriginY + row * PitchY();
        return {x, y, x + ColWidth, y + RowHeight};
    }
};

// How the character of a cell is drawn.
enum class TGlyphKind : uint8_t {
    None,      // empty cell, or a root sign whose radical is drawn as lines
    Bar,       // fraction-bar cell: a horizontal line through the middle
    Char,      // a character at (Left + Dx, Top + Dy)
    TallPiece, // a piece of a three-row sign, clipped to its cell and one pixel more
};

struct TGlyphLayout {
    TGlyphKind Kind = TGlyphKind::None;
    char32_t Char = 0;
    bool Symbol = false; // drawn with the Symbol-font stand-in
    int FontSize = 0;    // points
    bool Bold = false;
    uint32_t Color = PageColor::Black;
    int Dx = 0, Dy = 0; // top-left of the character's text cell, from the cell's top-left
};

// Cell byte plus the low flag byte, the way the drawing tells Symbol-font cells apart from
// ANSI cells of the same byte: 0x1D6 is the radical, 0x1AE the arrow.
inline unsigned ChWithFlags(const TXChar& c) {
    return c.Ch | unsigned(c.FlagBytes[0]) << 8;
}
bool IsBarCell(const TXChar& c);
bool IsTallPiece(const TXChar& c);

TGlyphLayout LayoutGlyph(const TXChar& cell, const TXOverlay& over, int size);

struct TLineSeg {
    int X1 = 0, Y1 = 0, X2 = 0, Y2 = 0;
    bool Slanted = false; // a radical stroke: smooth on the screen
};

// The lines a cell's root data draws: overlines of every level it carries and, in a root-sign
// cell, the radical. At most 7 overlines and 3 radical strokes.
struct TRootLines {
    uint32_t Color = PageColor::Black;
    int Width = 1;
    int Count = 0;
    std::array<TLineSeg, 10> Lines{};
    void Add(const TLineSeg& s) { Lines[size_t(Count++)] = s; }
};

// The row whose root lines the painting of (col, row) draws: the row below when its overlines
// stand in this cell, the root sign's row when this row lies just below the root's area.
int RootWorkingRow(const TEditText& page, int col, int row);
// True when the root lines of cell (col, w) are drawn at all.
bool HasRootLines(const TEditText& page, int col, int w);
TRootLines RootLinesOfCell(const TEditText& page, int col, int row, const TGridGeometry& grid,
                           int size);
// Painting (col, row) may cut root lines that cross into the neighbouring rows.
bool TouchesRootArea(const TEditText& page, int col, int row);

// The red frame around the block and the blue box over the letters at the error cell,
// as canvas rectangles whose outline runs along Left..Right-1, Top..Bottom-1.
struct TMarkerBoxes {
    TCellBox Frame;
    TCellBox Letters;
};
TMarkerBoxes MarkerBoxes(const TErrorMarker& marker, const TGridGeometry& grid);

// --- painting -------------------------------------------------------------------------------

// The main window's delayed full repaint: root lines cross cell borders, so a repaint of one
// cell can cut them, and the whole grid is drawn again a little later.
struct TDelayedRefresh {
    int Countdown = 0;
    int Armed = 0;
};

// What repeated painting can keep from one cell to the next: the page fonts with their
// ascents, the glyph of each character in them, and the tall pieces already cut to their
// cells. Painting without one gives the same picture, only slower.
class TGlyphCache {
public:
    TGlyphCache();
    ~TGlyphCache();
    TGlyphCache(const TGlyphCache&) = delete;
    TGlyphCache& operator=(const TGlyphCache&) = delete;

    struct TImpl;
    TImpl& Impl() { return *impl_; }

private:
    std::unique_ptr<TImpl> impl_;
};

struct TPageDrawContext {
    int Size = 16; // font size in points
    TGridGeometry Grid;
    bool FromGrid = true;          // the repaint comes from the page view, not from printing
    bool Printing = false;         // a page is being printed: the view's own repaints draw nothing
    TQBPlotter* Plotter = nullptr; // smooth radical strokes; without one, plain lines
    TDelayedRefresh* Refresh = nullptr; // the counters of the delayed repaint, if any
    bool ShowRootMasks = false;         // diagnostic overlays
    bool ShowBarFlags = false;
    TGlyphCache* Cache = nullptr; // fonts and glyphs kept between paints, if any
};

// The page's two fonts at size points: the ANSI font, or the Symbol font's stand-in.
QFont PageFont(bool symbol, int size, bool bold = false);

// Draws cell (col, row) of the page into its rectangle r. Root lines and tall signs reach
// past r into the neighbouring cells; the caller clips.
void gridDrawCell(QPainter& p, TEditText& page, const TPageDrawContext& ctx, int col, int row,
                  const TCellBox& r);

// Draws the cells of columns firstCol..lastCol and rows firstRow..lastRow, each into its
// rectangle of ctx.Grid, as gridDrawCell would one by one.
void DrawPageCells(QPainter& p, TEditText& page, const TPageDrawContext& ctx, int firstCol,
                   int lastCol, int firstRow, int lastRow);

void DrawErrorMarker(QPainter& p, const TErrorMarker& marker, const TGridGeometry& grid);

// The reading order of the page: a red line from the centre of each cell to the next and a
// small square on every cell visited.
void DrawReadingPath(QPainter& p, const std::vector<std::pair<int, int>>& cells,
                     const TGridGeometry& grid);

} // namespace quorbel
