#include "app/PageDraw.h"

#include <QColor>
#include <QFont>
#include <QFontMetrics>
#include <QGlyphRun>
#include <QImage>
#include <QPaintEngine>
#include <QPainter>
#include <QPen>
#include <QRawFont>
#include <QString>
#include <QTransform>

#include <algorithm>
#include <cmath>
#include <map>
#include <optional>
#include <tuple>
#include <unordered_map>

#include "worksheet/CharMap.h"
#include "worksheet/State.h"

namespace quorbel {

namespace {

// Rounding to the nearest integer with halves to even, whatever the FPU's rounding mode.
int RoundEven(double v) {
    if (std::fabs(v - std::trunc(v)) == 0.5) return int(2.0 * std::round(v / 2.0));
    return int(std::round(v));
}

bool HasBit(uint8_t mask, int bit) {
    return (mask >> bit & 1) != 0;
}

// Symbol-font pieces of three-row signs.
bool IsTallTop(uint8_t ch) {
    return ch == 0xE6 || ch == 0xE9 || ch == 0xEC || ch == 0xF6 || ch == 0xF9 || ch == 0xFC;
}
bool IsTallMiddle(uint8_t ch) {
    return ch == 0xE7 || ch == 0xEA || ch == 0xED || ch == 0xF7 || ch == 0xFA || ch == 0xFD;
}
bool IsTallBottom(uint8_t ch) {
    return ch == 0xE8 || ch == 0xEB || ch == 0xEE || ch == 0xF8 || ch == 0xFB || ch == 0xFE;
}

} // namespace

int FontPixelHeight(int size) {
    return (size * 96 + 36) / 72;
}

TGridGeometry TGridGeometry::ForFontSize(int size, bool gridLines) {
    const int h = FontPixelHeight(size);
    TGridGeometry g;
    g.GridLines = gridLines;
    g.ColWidth = RoundEven(h / 1.6) + (gridLines ? 0 : 1);
    g.RowHeight = h + (gridLines ? 0 : 1);
    return g;
}

// Byte 0xBE is the Symbol font's bar; in the ANSI font it is a character of its own.
bool IsBarCell(const TXChar& c) {
    return c.Ch == BarChar && c.Has(XF::SymbolFont);
}

// The same bytes are accented letters in the ANSI font, drawn like any other character.
bool IsTallPiece(const TXChar& c) {
    return c.Has(XF::SymbolFont) && ((c.Ch >= 0xE6 && c.Ch <= 0xEE) || c.Ch >= 0xF3);
}

TGlyphLayout LayoutGlyph(const TXChar& cell, const TXOverlay& over, int size) {
    TGlyphLayout g;
    if (cell.Ch == 0) return g;
    const uint8_t ch = cell.Ch;
    const bool symbol = cell.Has(XF::SymbolFont);
    const bool script = cell.Has(XF::Superscript | XF::Subscript);

    int x = 0, y = 0;
    if (symbol) {
        y = ch > 'Z' ? -RoundEven(size / 3.6) : -(size / 6);
        if (ChWithFlags(cell) == 0x1AE) x -= size / 4;
    } else {
        y = -(size / 8);
    }
    if (cell.Has(XF::Subscript)) y += size * 60 / 100;

    if (IsBarCell(cell)) {
        g.Kind = TGlyphKind::Bar;
        g.Color = cell.Has(XF::Result) ? PageColor::Blue : PageColor::Black;
        return g;
    }

    int fontSize = script ? size * 60 / 100 : size;
    if (symbol) {
        if (!script) {
            if (ch > 'Z' && ch <= 'z') {
                fontSize = RoundEven(size * 0.9);
                y += 1;
            } else if (ch > 'z') {
                if (size == 16) y -= 1;
            } else {
                fontSize = RoundEven(size * 0.85);
                if (size == 12 || size == 14) y += 1;
            }
        }
        if (ch == 'S') { // capital sigma
            fontSize = RoundEven(size * 1.2);
            y -= size / 3;
            x -= size / 12;
        } else if (ch == 0xA5) { // infinity
            fontSize = RoundEven(size * 0.9);
        } else if (IsTallTop(ch)) {
            x += size / 4;
            y += size / 3;
        } else if (IsTallMiddle(ch)) {
            x += size / 4;
            y += size / 6;
        } else if (IsTallBottom(ch)) {
            x += size / 4;
        } else if (ch == 0xF3) {
            y += size / 4;
        } else if (ch == 0xF4) {
            y += size / 6;
        }
    } else if (size == 14) {
        y -= 1;
    }

    const bool esc = cell.Has(XF::EscShown);
    g.Bold = esc;
    if (cell.Has(XF::Result))
        g.Color = esc ? PageColor::SkyBlue : PageColor::Blue;
    else if (cell.Has(XF::Remark))
        g.Color = PageColor::Green;
    else
        g.Color = esc ? PageColor::Olive : PageColor::Black;

    g.Symbol = symbol;
    g.FontSize = std::max(fontSize, 1);
    g.Dx = x;
    g.Dy = y;
    g.Char = CellToUnicode(ch, symbol);
    if (ChWithFlags(cell) == 0x100u + RootChar && HasBit(over.OverlineMask, 0))
        g.Kind = TGlyphKind::None; // the radical is drawn as lines
    else if (IsTallPiece(cell))
        g.Kind = TGlyphKind::TallPiece;
    else
        g.Kind = TGlyphKind::Char;
    return g;
}

namespace {

// The root sign whose area has row `edge` as its last (or first) row, seen from the
// root-sign column: the anchor row stored at that edge must name a root sign that agrees.
bool IsRootEdge(const TEditText& page, int col, int edge, bool bottom) {
    const int anchor = page.Over(col, edge).RootAnchorRow;
    const TXOverlay& sign = page.Over(col, anchor);
    if (sign.RootLevel == 0) return false;
    return (bottom ? sign.RootBottom : sign.RootTop) == edge;
}

} // namespace

int RootWorkingRow(const TEditText& page, int col, int row) {
    int w = row;
    if (row < PageRows - 1 && page.Over(col, row + 1).OverlineMask != 0) w = row + 1;
    if (row > 0 && w > 0 && IsRootEdge(page, col, w - 1, true))
        w = page.Over(col, w - 1).RootAnchorRow;
    return w;
}

bool HasRootLines(const TEditText& page, int col, int w) {
    return page.Over(col, w).OverlineMask != 0 ||
           (w < PageRows - 1 && page.Over(col, w + 1).OverlineMask != 0);
}

bool TouchesRootArea(const TEditText& page, int col, int row) {
    int w = row;
    if (row < PageRows - 1 && page.Over(col, row + 1).OverlineMask != 0) w = row + 1;
    if (w < 1 || w > PageRows - 2) return false;
    return IsRootEdge(page, col, w - 1, true) || IsRootEdge(page, col, w + 1, false);
}

TRootLines RootLinesOfCell(const TEditText& page, int col, int row, const TGridGeometry& grid,
                           int size) {
    TRootLines out;
    const TXChar& cell = page.Cell(col, row);
    const TXOverlay& over = page.Over(col, row);
    out.Color = cell.Has(XF::Result)   ? PageColor::Blue
                : cell.Has(XF::Remark) ? PageColor::Green
                                       : PageColor::Black;
    const int w = PageLineWidth(size);
    out.Width = w;
    const TCellBox r = grid.Cell(col, row);
    const int base = r.Top - size / 5 - w;
    for (int level = 1; level <= 7; ++level) {
        // Higher levels stand higher, so nested roots keep their overlines apart.
        const int y = base - 3 * w * (level - 1);
        if (HasBit(over.OverlineMask, level)) out.Add({r.Left - 1, y, r.Right, y, false});
        if (over.RootLevel != level) continue;
        const TCellBox top = grid.Cell(col, over.RootTop);
        const TCellBox bottom = grid.Cell(col, over.RootBottom);
        const int t = y - r.Top + top.Top;
        const int b = bottom.Bottom - size / 6;
        out.Add({r.Left + size / 6, r.Bottom - size, r.Left + size / 3, b, true});
        out.Add({r.Left + size / 3, b, r.Right - size / 8, t, true});
        out.Add({r.Right - size / 8, t, r.Right, t, false});
    }
    return out;
}

TMarkerBoxes MarkerBoxes(const TErrorMarker& marker, const TGridGeometry& grid) {
    const TCellBox first = grid.Cell(marker.Block.Left, marker.Block.Top);
    const TCellBox last = grid.Cell(marker.Block.Right, marker.Block.Bottom);
    const TCellBox error = grid.Cell(marker.Col, marker.Row);
    TMarkerBoxes m;
    m.Frame = {first.Left - 1, first.Top - 1, last.Right + 2, last.Bottom + 1};
    m.Letters = {error.Left, error.Top, error.Left + marker.LetterCount * grid.PitchX(),
                 error.Bottom};
    return m;
}

// --- painting -------------------------------------------------------------------------------

namespace {

QColor ToQColor(uint32_t c) {
    return QColor(int(c & 0xFF), int(c >> 8 & 0xFF), int(c >> 16 & 0xFF));
}

// A canvas line. The raster engine leaves the end point out, so a line to R.Right stops at the
// cell's last pixel.
void PlainLine(QPainter& p, int x1, int y1, int x2, int y2, int width, uint32_t color) {
    QPen pen(ToQColor(color), width);
    pen.setCapStyle(width > 1 ? Qt::RoundCap : Qt::FlatCap);
    pen.setJoinStyle(Qt::RoundJoin);
    p.setPen(pen);
    p.drawLine(x1, y1, x2, y2);
}

// Outline of a rectangle along Left..Right-1 and Top..Bottom-1, one pixel wide.
void FrameBox(QPainter& p, const TCellBox& b, uint32_t color) {
    p.setPen(QPen(ToQColor(color), 1));
    p.setBrush(Qt::NoBrush);
    p.drawRect(b.Left, b.Top, b.Width() - 1, b.Height() - 1);
}

// The plotter's pictures go onto the painter through a bitwise AND of the colour channels.
class TPainterPlotCanvas final : public IPlotCanvas {
public:
    TPainterPlotCanvas(QPainter& p, uint32_t pen) : p_(p), pen_(pen) {}
    uint32_t PenColor() const override { return pen_; }
    void AndPicture(const TPixelMap& picture, int left, int top) override {
        if (picture.Width <= 0 || picture.Height <= 0) return;
        QImage image(picture.Width, picture.Height, QImage::Format_RGB32);
        for (int y = 0; y < picture.Height; ++y) {
            auto* line = reinterpret_cast<uint32_t*>(image.scanLine(y));
            for (int x = 0; x < picture.Width; ++x)
                line[x] = picture.At(x, y) | 0xFF000000;
        }
        const QPainter::CompositionMode mode = p_.compositionMode();
        p_.setCompositionMode(QPainter::RasterOp_SourceAndDestination);
        p_.drawImage(left, top, image);
        p_.setCompositionMode(mode);
    }

private:
    QPainter& p_;
    uint32_t pen_;
};

// The pixels per logical pixel of what the painter paints on: 2 on a screen scaled twice.
qreal DeviceRatio(const QPainter& p) {
    return p.device() ? p.device()->devicePixelRatioF() : 1.0;
}

// AND needs a raster canvas without scaling; printers, scaled painters and screens with more
// than one pixel to the logical pixel get plain lines, which they draw sharper than a picture
// blown up to their pixels.
bool CanPlotSmoothly(QPainter& p) {
    return p.paintEngine() && p.paintEngine()->hasFeature(QPaintEngine::RasterOpModes) &&
           p.worldTransform().type() <= QTransform::TxTranslate && DeviceRatio(p) == 1.0;
}

void DrawRootLines(QPainter& p, const TRootLines& lines, TQBPlotter* plotter) {
    const bool smooth = plotter && CanPlotSmoothly(p);
    std::optional<TPainterPlotCanvas> canvas;
    if (smooth) {
        canvas.emplace(p, lines.Color);
        plotter->SetCanvas(&*canvas);
        plotter->SetLineColor(lines.Color);
        plotter->LineWidth = lines.Width;
    }
    // A scaled screen has the pixels for an antialiased stroke of its own.
    const bool fine = !smooth && DeviceRatio(p) > 1.0;
    for (int i = 0; i < lines.Count; ++i) {
        const TLineSeg& s = lines.Lines[size_t(i)];
        if (s.Slanted && smooth) {
            plotter->DrawSmoothLine(s.X1, s.Y1, s.X2, s.Y2);
        } else if (s.Slanted && fine) {
            p.save();
            p.setRenderHint(QPainter::Antialiasing);
            PlainLine(p, s.X1, s.Y1, s.X2, s.Y2, lines.Width, lines.Color);
            p.restore();
        } else {
            PlainLine(p, s.X1, s.Y1, s.X2, s.Y2, lines.Width, lines.Color);
        }
    }
    if (smooth) plotter->SetCanvas(nullptr);
}

QFont GlyphFont(const TGlyphLayout& g) {
    return PageFont(g.Symbol, g.FontSize, g.Bold);
}

void DrawGlyph(QPainter& p, const TGlyphLayout& g, const TCellBox& r, int size) {
    if (g.Kind == TGlyphKind::Bar) {
        const int m = r.Top + (r.Bottom - r.Top) / 2;
        PlainLine(p, r.Left - 1, m, r.Right, m, PageLineWidth(size), g.Color);
        return;
    }
    if (g.Kind == TGlyphKind::None || g.Char == 0) return;
    p.setFont(GlyphFont(g));
    p.setPen(ToQColor(g.Color));
    const QString text = QString::fromUcs4(&g.Char, 1);
    const QPoint at(r.Left + g.Dx, r.Top + g.Dy + p.fontMetrics().ascent());
    if (g.Kind == TGlyphKind::TallPiece) {
        // One pixel more above and below, so the three pieces of a sign join.
        p.save();
        p.setClipRect(QRect(r.Left, r.Top - 1, r.Width(), r.Height() + 2), Qt::IntersectClip);
        p.drawText(at, text);
        p.restore();
        return;
    }
    p.drawText(at, text);
}

// ---- the glyph cache ----------------------------------------------------------------------

struct TCachedFont {
    QFont Font;
    int Ascent = 0;
    QRawFont Raw;
    // The glyph of a character in the font itself; 0 when another font stands in for it.
    std::unordered_map<char32_t, quint32> Glyphs;

    quint32 Glyph(char32_t ch) {
        auto it = Glyphs.find(ch);
        if (it != Glyphs.end()) return it->second;
        const QList<quint32> found = Raw.glyphIndexesForString(QString::fromUcs4(&ch, 1));
        const quint32 glyph = found.size() == 1 ? found.front() : 0;
        Glyphs.emplace(ch, glyph);
        return glyph;
    }
};

} // namespace

// Plain characters are not drawn one by one: consecutive ones of one font and colour go out as
// one glyph run, in the order they came. Anything else drawn flushes the run first, so the
// picture is painted in the same order as cell by cell.
struct TGlyphCache::TImpl {
    std::unordered_map<uint32_t, TCachedFont> Fonts;
    // A tall piece cut to its cell: character, font, colour, cell size, offset, and the
    // device's pixels per logical pixel in hundredths.
    using TPieceKey = std::tuple<char32_t, uint32_t, uint32_t, int, int, int, int, int>;
    std::map<TPieceKey, QImage> Pieces;

    QPainter* RunPainter = nullptr;
    TCachedFont* RunFont = nullptr;
    uint32_t RunColor = 0;
    QList<quint32> RunGlyphs;
    QList<QPointF> RunPositions;

    static uint32_t FontKey(bool symbol, int size, bool bold) {
        return uint32_t(size) << 2 | (symbol ? 2u : 0u) | (bold ? 1u : 0u);
    }

    TCachedFont& Font(bool symbol, int size, bool bold) {
        const uint32_t key = FontKey(symbol, size, bold);
        auto it = Fonts.find(key);
        if (it != Fonts.end()) return it->second;
        TCachedFont& f = Fonts[key];
        f.Font = PageFont(symbol, size, bold);
        f.Ascent = QFontMetrics(f.Font).ascent();
        f.Raw = QRawFont::fromFont(f.Font);
        return f;
    }

    void Add(QPainter& p, TCachedFont& font, uint32_t color, quint32 glyph, const QPoint& at) {
        if (RunPainter != &p || RunFont != &font || RunColor != color) Flush();
        RunPainter = &p;
        RunFont = &font;
        RunColor = color;
        RunGlyphs.append(glyph);
        RunPositions.append(QPointF(at));
    }

    void Flush() {
        if (RunGlyphs.isEmpty()) return;
        QGlyphRun run;
        run.setRawFont(RunFont->Raw);
        run.setGlyphIndexes(RunGlyphs);
        run.setPositions(RunPositions);
        RunPainter->setPen(ToQColor(RunColor));
        RunPainter->drawGlyphRun(QPointF(0, 0), run);
        RunGlyphs.clear();
        RunPositions.clear();
    }

    // The piece drawn into a picture of its cell and one pixel more above and below.
    // On a scaled screen it is drawn with the screen's pixels, so that it stays sharp.
    const QImage& Piece(TCachedFont& font, uint32_t fontKey, const TGlyphLayout& g,
                        const TCellBox& r, qreal ratio) {
        const TPieceKey key{g.Char, fontKey,    g.Color, r.Width(),
                            r.Height(), g.Dx, g.Dy,    int(ratio * 100 + 0.5)};
        auto it = Pieces.find(key);
        if (it != Pieces.end()) return it->second;
        QImage image(QSize(std::max(r.Width(), 1), r.Height() + 2) * ratio,
                     QImage::Format_ARGB32_Premultiplied);
        image.setDevicePixelRatio(ratio);
        image.fill(Qt::transparent);
        QPainter ip(&image);
        ip.setFont(font.Font);
        ip.setPen(ToQColor(g.Color));
        ip.drawText(QPoint(g.Dx, g.Dy + 1 + font.Ascent), QString::fromUcs4(&g.Char, 1));
        ip.end();
        return Pieces.emplace(key, std::move(image)).first->second;
    }
};

TGlyphCache::TGlyphCache() : impl_(std::make_unique<TImpl>()) {}
TGlyphCache::~TGlyphCache() = default;

namespace {

void DrawGlyphCached(QPainter& p, TGlyphCache::TImpl& c, const TGlyphLayout& g, const TCellBox& r,
                     int size) {
    if (g.Kind == TGlyphKind::Bar) {
        c.Flush();
        const int m = r.Top + (r.Bottom - r.Top) / 2;
        PlainLine(p, r.Left - 1, m, r.Right, m, PageLineWidth(size), g.Color);
        return;
    }
    if (g.Kind == TGlyphKind::None || g.Char == 0) return;
    const uint32_t fontKey = TGlyphCache::TImpl::FontKey(g.Symbol, g.FontSize, g.Bold);
    TCachedFont& font = c.Font(g.Symbol, g.FontSize, g.Bold);
    if (g.Kind == TGlyphKind::TallPiece) {
        c.Flush();
        p.drawImage(r.Left, r.Top - 1, c.Piece(font, fontKey, g, r, DeviceRatio(p)));
        return;
    }
    const QPoint at(r.Left + g.Dx, r.Top + g.Dy + font.Ascent);
    const quint32 glyph = font.Glyph(g.Char);
    if (glyph != 0) {
        c.Add(p, font, g.Color, glyph, at);
        return;
    }
    c.Flush();
    p.setFont(font.Font);
    p.setPen(ToQColor(g.Color));
    p.drawText(at, QString::fromUcs4(&g.Char, 1));
}

void DrawDiagnostics(QPainter& p, const TEditText& page, const TPageDrawContext& ctx, int col,
                     int row, const TCellBox& r) {
    const TXOverlay& over = page.Over(col, row);
    const TXChar& cell = page.Cell(col, row);
    if (ctx.ShowRootMasks) {
        for (int bit = 0; bit < 8; ++bit) {
            const int x = r.Left + 1 + 4 * bit;
            const int top = HasBit(over.OverlineMask, bit) ? 12 : 2;
            const int bottom = HasBit(over.CoverMask, bit) ? 12 : 2;
            PlainLine(p, x, r.Top, x, r.Top + top, 1, PageColor::Red);
            PlainLine(p, x, r.Bottom, x, r.Bottom - bottom, 1, PageColor::Blue);
        }
    }
    if (ctx.ShowBarFlags) {
        if (cell.Has(XF::BarBelow))
            PlainLine(p, r.Left + 1, r.Top, r.Left + 1, r.Top + 4, 2, PageColor::Red);
        if (cell.Has(XF::FractionBar))
            PlainLine(p, r.Left + 4, r.Top, r.Left + 4, r.Top + 4, 2, PageColor::Gray);
        if (cell.Has(XF::BarAbove))
            PlainLine(p, r.Left + 7, r.Top, r.Left + 7, r.Top + 4, 2, PageColor::Blue);
    }
}

} // namespace

QFont PageFont(bool symbol, int size, bool bold) {
    // Metric stand-ins for the system's two page fonts; Symbol-font cells are drawn through
    // the shared Symbol table as Unicode characters.
    QFont font(symbol ? QStringLiteral("DejaVu Sans") : QStringLiteral("Liberation Mono"));
    font.setPixelSize(std::max(FontPixelHeight(size), 1));
    font.setBold(bold);
    return font;
}

namespace {

// One cell; with a cache its plain characters may still wait in the cache's glyph run.
void DrawCell(QPainter& p, TEditText& page, const TPageDrawContext& ctx, TGlyphCache::TImpl* cache,
              int col, int row, const TCellBox& r) {
    if (!TEditText::InPage(col, row)) return;
    if (ProgramState().DrawSuspended.load()) return;
    if (ctx.Printing && ctx.FromGrid) return;

    const TXChar& cell = page.Cell(col, row);
    if (cell.Ch != 0) page.RaiseExtents(col, row);

    const TGlyphLayout glyph = LayoutGlyph(cell, page.Over(col, row), ctx.Size);
    if (cache)
        DrawGlyphCached(p, *cache, glyph, r, ctx.Size);
    else
        DrawGlyph(p, glyph, r, ctx.Size);

    if (ctx.Refresh) {
        ctx.Refresh->Armed = 1;
        if (ctx.Refresh->Countdown == 0 && TouchesRootArea(page, col, row))
            ctx.Refresh->Countdown = 10;
    }

    const int w = RootWorkingRow(page, col, row);
    const bool rootLines = HasRootLines(page, col, w);
    const bool diagnostics = ctx.ShowRootMasks || ctx.ShowBarFlags;
    const bool unlocked = (page.Over(col, row).LockFlags & LockUnlocked) != 0;
    if (cache && (rootLines || diagnostics || unlocked)) cache->Flush();

    if (rootLines) DrawRootLines(p, RootLinesOfCell(page, col, w, ctx.Grid, ctx.Size), ctx.Plotter);

    if (diagnostics) DrawDiagnostics(p, page, ctx, col, row, r);

    if (unlocked)
        PlainLine(p, r.Left - 1, r.Bottom, r.Right + 1, r.Bottom, ctx.Size / 12 + 1,
                  ctx.Grid.GridLines ? PageColor::Gray : PageColor::Silver);
}

// Cached glyphs are pictures for a pixel raster; printers and scaled painters draw text.
TGlyphCache::TImpl* UsableCache(QPainter& p, const TPageDrawContext& ctx) {
    return ctx.Cache && CanPlotSmoothly(p) ? &ctx.Cache->Impl() : nullptr;
}

} // namespace

void gridDrawCell(QPainter& p, TEditText& page, const TPageDrawContext& ctx, int col, int row,
                  const TCellBox& r) {
    TGlyphCache::TImpl* cache = UsableCache(p, ctx);
    DrawCell(p, page, ctx, cache, col, row, r);
    if (cache) cache->Flush();
}

void DrawPageCells(QPainter& p, TEditText& page, const TPageDrawContext& ctx, int firstCol,
                   int lastCol, int firstRow, int lastRow) {
    TGlyphCache::TImpl* cache = UsableCache(p, ctx);
    for (int r = firstRow; r <= lastRow; ++r)
        for (int c = firstCol; c <= lastCol; ++c)
            DrawCell(p, page, ctx, cache, c, r, ctx.Grid.Cell(c, r));
    if (cache) cache->Flush();
}

void DrawErrorMarker(QPainter& p, const TErrorMarker& marker, const TGridGeometry& grid) {
    if (!marker.Visible) return;
    const TMarkerBoxes boxes = MarkerBoxes(marker, grid);
    FrameBox(p, boxes.Frame, PageColor::Red);
    FrameBox(p, boxes.Letters, PageColor::Blue);
}

void DrawReadingPath(QPainter& p, const std::vector<std::pair<int, int>>& cells,
                     const TGridGeometry& grid) {
    QPen pen(ToQColor(PageColor::Red), 2);
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    QPoint previous;
    bool first = true;
    for (const auto& [col, row] : cells) {
        if (!TEditText::InPage(col, row)) continue;
        const TCellBox b = grid.Cell(col, row);
        const QPoint centre((b.Left + b.Right) / 2, (b.Top + b.Bottom) / 2);
        if (!first) p.drawLine(previous, centre);
        p.drawRect(centre.x() - 2, centre.y() - 2, 4, 4);
        previous = centre;
        first = false;
    }
}

} // namespace quorbel
