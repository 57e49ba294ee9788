/*
 * Replays recorded plot operations onto a QImage with a QPainter. ModeOf, PenOf and BrushOf turn
 * the operation's pen mode, pen and brush codes into Qt settings, and Span and Outline turn two
 * corner points into the pixel rectangle and the outline that covers the same pixels. PaintPlotOp
 * saves the painter, turns antialiasing off, sets pen, brush and mode for figure kinds only, draws
 * one operation and restores the painter. TPlotBox::Update keeps the image and a count of
 * operations already painted, starting over when the canvas generation changes; Replay resizes the
 * image for Clear and Resize before painting each operation.
 */
#include "app/charts/PlotBox.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>
#include <numbers>

#include "app/boxes/BoxPainter.h"
#include "app/dialogs/FrameDialog.h"

namespace quorbel {

namespace {

// Text larger than this is drawn at this size.
constexpr int32_t MaxFontSize = 500;

// Each pen mode maps to a raster operation; an unknown mode draws normally (source over).
QPainter::CompositionMode ModeOf(int32_t mode) {
    switch (mode) {
    case pmBlack:
        return QPainter::RasterOp_ClearDestination;
    case pmWhite:
        return QPainter::RasterOp_SetDestination;
    case pmNop:
        return QPainter::CompositionMode_Destination;
    case pmNot:
        return QPainter::RasterOp_NotDestination;
    case pmNotCopy:
        return QPainter::RasterOp_NotSource;
    case pmMergePenNot:
        return QPainter::RasterOp_SourceOrNotDestination;
    case pmMaskPenNot:
        return QPainter::RasterOp_SourceAndNotDestination;
    case pmMergeNotPen:
        return QPainter::RasterOp_NotSourceOrDestination;
    case pmMaskNotPen:
        return QPainter::RasterOp_NotSourceAndDestination;
    case pmMerge:
        return QPainter::RasterOp_SourceOrDestination;
    case pmNotMerge:
        return QPainter::RasterOp_NotSourceAndNotDestination;
    case pmMask:
        return QPainter::RasterOp_SourceAndDestination;
    case pmNotMask:
        return QPainter::RasterOp_NotSourceOrNotDestination;
    case pmXor:
        return QPainter::RasterOp_SourceXorDestination;
    case pmNotXor:
        return QPainter::RasterOp_NotSourceXorDestination;
    default:
        return QPainter::CompositionMode_SourceOver;
    }
}

// An unknown pen style draws a solid line.
QPen PenOf(const TPlotPen& pen) {
    Qt::PenStyle style = Qt::SolidLine;
    switch (pen.Style) {
    case psDash:
        style = Qt::DashLine;
        break;
    case psDot:
        style = Qt::DotLine;
        break;
    case psDashDot:
        style = Qt::DashDotLine;
        break;
    case psDashDotDot:
        style = Qt::DashDotDotLine;
        break;
    case psClear:
        style = Qt::NoPen;
        break;
    default:
        break;
    }
    // A width of 0 or less still draws a one-pixel line.
    const int width = std::max(1, pen.Width);
    // A thin line ends one pixel before its end point; wide pens have round ends.
    return QPen(ColorFromBgr(pen.Color), width, style, width > 1 ? Qt::RoundCap : Qt::FlatCap,
                Qt::RoundJoin);
}

// An unknown brush style fills solid.
QBrush BrushOf(const TPlotBrush& brush) {
    Qt::BrushStyle style = Qt::SolidPattern;
    switch (brush.Style) {
    case bsClear:
        return Qt::NoBrush;
    case bsHorizontal:
        style = Qt::HorPattern;
        break;
    case bsVertical:
        style = Qt::VerPattern;
        break;
    case bsFDiagonal:
        style = Qt::FDiagPattern;
        break;
    case bsBDiagonal:
        style = Qt::BDiagPattern;
        break;
    case bsCross:
        style = Qt::CrossPattern;
        break;
    case bsDiagCross:
        style = Qt::DiagCrossPattern;
        break;
    default:
        break;
    }
    return QBrush(ColorFromBgr(brush.Color), style);
}

// The rectangle of two corners, right and bottom one past the last pixel.
QRect Span(const TPlotPoint& a, const TPlotPoint& b) {
    // The corners may come in any order: (10,20) and (4,5) give QRect(4,5,6,15), covering x 4 to 9
    // and y 5 to 19.
    const int l = std::min(a.X, b.X), r = std::max(a.X, b.X);
    const int t = std::min(a.Y, b.Y), bo = std::max(a.Y, b.Y);
    return QRect(l, t, r - l, bo - t);
}

// The same rectangle as a figure outline: a one-pixel pen covers exactly its pixels.
QRectF Outline(const TPlotPoint& a, const TPlotPoint& b) {
    const QRect r = Span(a, b);
    // One pixel smaller than Span: QRect(4,5,6,15) becomes QRectF(4,5,5,14), whose one-pixel
    // outline covers x 4 to 9. A zero size stays 0.
    return QRectF(r.left(), r.top(), std::max(0, r.width() - 1), std::max(0, r.height() - 1));
}

// The angle of the ray from the ellipse's centre through p, as the ellipse's own angle:
// counter-clockwise from three o'clock, in sixteenths of a degree.
double RayAngle(const QRectF& r, const TPlotPoint& p) {
    const QPointF c = r.center();
    // Radii are at least 0.5, so a flat rectangle never divides by zero.
    const double rx = std::max(0.5, r.width() / 2), ry = std::max(0.5, r.height() / 2);
    // y is negated because screen y grows downwards: a point straight above the centre gives
    // atan2(1,0) = 90 degrees, that is 1440.
    return std::atan2(-(p.Y - c.y()) / ry, (p.X - c.x()) / rx) * 180 / std::numbers::pi * 16;
}

void PaintArc(QPainter& p, const TPlotOp& op) {
    const QRectF r = Outline(op.Points[0], op.Points[1]);
    const double start = RayAngle(r, op.Points[2]);
    double span = RayAngle(r, op.Points[3]) - start;
    // Counter-clockwise from start to end; the same ray both times is the whole ellipse.
    while (span <= 0)
        span += 360 * 16;
    const int a = static_cast<int>(std::lround(start)), s = static_cast<int>(std::lround(span));
    if (op.Kind == TPlotOpKind::Arc) {
        // An arc is a curve only, so whatever brush the figure set is cleared.
        p.setBrush(Qt::NoBrush);
        p.drawArc(r, a, s);
    } else if (op.Kind == TPlotOpKind::Chord) {
        p.drawChord(r, a, s);
    } else {
        p.drawPie(r, a, s);
    }
}

// A one-pixel border painted with the brush instead of the pen; r.bottom() and r.right() are the
// last pixels inside r, so the border stays within it.
void FrameRect(QPainter& p, const QRect& r, const QBrush& brush) {
    if (r.isEmpty()) return;
    p.fillRect(QRect(r.left(), r.top(), r.width(), 1), brush);
    p.fillRect(QRect(r.left(), r.bottom(), r.width(), 1), brush);
    p.fillRect(QRect(r.left(), r.top(), 1, r.height()), brush);
    p.fillRect(QRect(r.right(), r.top(), 1, r.height()), brush);
}

void PaintText(QPainter& p, const TPlotOp& op) {
    // The size is clamped to 1 to MaxFontSize; a size of 0 draws at 1.
    TObjFont font{op.Font.Name, 0, std::clamp(op.Font.Size, 1, MaxFontSize), op.Font.Style,
                  op.Font.Color};
    const QFont f = QtFontOf(font);
    p.setFont(f);
    p.setPen(ColorFromBgr(op.Font.Color));
    // The point is the text's top-left corner; Qt draws from the baseline.
    p.drawText(QPoint(op.Points[0].X, op.Points[0].Y + QFontMetrics(f).ascent()),
               BoxText(op.Text, font));
}

} // namespace

void PaintPlotOp(QPainter& p, const TPlotOp& op) {
    p.save();
    p.setRenderHint(QPainter::Antialiasing, false);
    // Only figures take the operation's pen, brush and pen mode; the other kinds draw with the
    // painter's state as saved.
    const bool figure = op.Kind != TPlotOpKind::Clear && op.Kind != TPlotOpKind::Resize &&
                        op.Kind != TPlotOpKind::Frame && op.Kind != TPlotOpKind::Fill &&
                        op.Kind != TPlotOpKind::Text;
    if (figure) {
        p.setCompositionMode(ModeOf(op.Pen.Mode));
        p.setPen(PenOf(op.Pen));
        p.setBrush(BrushOf(op.Brush));
    }
    const std::vector<TPlotPoint>& pt = op.Points;
    switch (op.Kind) {
    case TPlotOpKind::Clear:
        // Source mode overwrites the pixels instead of blending with them.
        p.setCompositionMode(QPainter::CompositionMode_Source);
        // Clear fills from the origin to op.Size in the brush colour.
        p.fillRect(QRect(0, 0, op.Size.X, op.Size.Y), ColorFromBgr(op.Brush.Color));
        break;
    case TPlotOpKind::Resize:
        // Resize draws nothing; Replay has already resized the image.
        break;
    case TPlotOpKind::Frame:
        // Operations with too few points draw nothing, here and in each case below.
        if (pt.size() >= 2) FrameRect(p, Span(pt[0], pt[1]), BrushOf(op.Brush));
        break;
    case TPlotOpKind::Fill:
        if (pt.size() >= 2) p.fillRect(Span(pt[0], pt[1]), BrushOf(op.Brush));
        break;
    case TPlotOpKind::Line:
        if (pt.size() >= 2) p.drawLine(pt[0].X, pt[0].Y, pt[1].X, pt[1].Y);
        break;
    case TPlotOpKind::Rectangle:
        if (pt.size() >= 2) p.drawRect(Outline(pt[0], pt[1]));
        break;
    case TPlotOpKind::Ellipse:
        if (pt.size() >= 2) p.drawEllipse(Outline(pt[0], pt[1]));
        break;
    case TPlotOpKind::Arc:
    case TPlotOpKind::Chord:
    case TPlotOpKind::Pie:
        // Two corners of the bounding rectangle, then a point on the start ray and one on the end
        // ray.
        if (pt.size() >= 4) PaintArc(p, op);
        break;
    case TPlotOpKind::Bezier:
        if (pt.size() >= 4) {
            QPainterPath path(QPointF(pt[0].X, pt[0].Y));
            path.cubicTo(pt[1].X, pt[1].Y, pt[2].X, pt[2].Y, pt[3].X, pt[3].Y);
            // The curve is drawn open, without fill.
            p.setBrush(Qt::NoBrush);
            p.drawPath(path);
        }
        break;
    case TPlotOpKind::Polygon: {
        QPolygon polygon;
        for (const TPlotPoint& q : pt)
            polygon << QPoint(q.X, q.Y);
        // Every point of the operation is used; odd-even fill leaves self-overlapping parts
        // hollow.
        p.drawPolygon(polygon, Qt::OddEvenFill);
        break;
    }
    case TPlotOpKind::RoundRect:
        if (pt.size() >= 2)
            p.drawRoundedRect(Outline(pt[0], pt[1]), std::abs(op.Size.X) / 2.0,
                              std::abs(op.Size.Y) / 2.0);
        break;
    case TPlotOpKind::Text:
        if (!pt.empty()) PaintText(p, op);
        break;
    }
    p.restore();
}

void TPlotBox::Replay(const TPlotOp& op) {
    if (op.Kind == TPlotOpKind::Clear || op.Kind == TPlotOpKind::Resize) {
        // Sizes are clamped to 1 to PlotSizeLimit: a width of 0 becomes 1.
        const QSize size(std::clamp(op.Size.X, 1, PlotSizeLimit),
                         std::clamp(op.Size.Y, 1, PlotSizeLimit));
        if (image_.size() != size) {
            // What fits of the old picture stays, the rest is white.
            QImage resized(size, QImage::Format_RGB32);
            resized.fill(Qt::white);
            QPainter p(&resized);
            // The old picture is kept at the origin, cropped when the new size is smaller and
            // padded with white when larger.
            p.drawImage(0, 0, image_);
            image_ = std::move(resized);
        }
    }
    QPainter p(&image_);
    PaintPlotOp(p, op);
}

void TPlotBox::Update(const TPlotCanvas& canvas, int width, int height, uint32_t background) {
    // On the first call or a new canvas generation the picture restarts at width x height, filled
    // with background, and replay begins at the first operation.
    if (fresh_ || canvas.Generation != generation_) {
        const QSize size(std::clamp(width, 1, PlotSizeLimit), std::clamp(height, 1, PlotSizeLimit));
        image_ = QImage(size, QImage::Format_RGB32);
        image_.fill(ColorFromBgr(background));
        generation_ = canvas.Generation;
        applied_ = 0;
        fresh_ = false;
    }
    // Only operations past applied_ are painted, so each is painted once per generation; within a
    // generation the canvas may only append operations.
    for (; applied_ < canvas.Ops.size(); ++applied_)
        Replay(canvas.Ops[applied_]);
}

} // namespace quorbel
