/*
 * Turns a core chart model into a charting-library chart and renders it, with drawn extras, into
 * the picture of a chart box. BuildQtChart picks a pie, bar or XY layout from the first series'
 * kind and sizes value or logarithmic axes from the data. RenderChart lays that chart out in a
 * temporary scene, paints it, then adds the overlays (bubbles, arrows, off-edge axes, 3-D depth)
 * and the reference caption. TChartBox caches the rendered image until it is invalidated or
 * resized. In zoom mode it hands its chart to a live view, which owns the chart until LeaveZoom
 * deletes the view and marks the picture dirty.
 */
#include "app/charts/ChartBox.h"

#include <QAreaSeries>
#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QGraphicsScene>
#include <QLegend>
#include <QLineSeries>
#include <QLogValueAxis>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPieSeries>
#include <QPieSlice>
#include <QPrintDialog>
#include <QPrinter>
#include <QScatterSeries>
#include <QValueAxis>

#include <algorithm>
#include <cmath>

#include "app/dialogs/FrameDialog.h"
#include "worksheet/CharMap.h"

namespace quorbel {

namespace {

// Chart background when the look is not transparent; colours in this file are packed in BGR order
// and turned into QColor by Qc.
constexpr uint32_t PanelColor = 0xECDBCF;

// Every packed colour goes through here, so the byte order is settled in one place by
// ColorFromBgr.
QColor Qc(uint32_t bgr) {
    return ColorFromBgr(bgr);
}

// The size is kept at least 1 point, since QFont ignores a point size below 1; each style bit of
// the model maps to one QFont attribute.
QFont LegendQFont(const TChartFont& f) {
    QFont font(QString::fromLatin1(f.Name.c_str()));
    font.setPointSize(std::max(1, f.Size));
    font.setBold(f.Style & FS::Bold);
    font.setItalic(f.Style & FS::Italic);
    font.setUnderline(f.Style & FS::Underline);
    font.setStrikeOut(f.Style & FS::StrikeOut);
    return font;
}

// Running minimum and maximum of finite values. It starts inverted (Lo infinite, Hi minus
// infinite), so it stays Empty until the first finite value, and NaN or infinities never widen it.
struct TRange {
    double Lo = INFINITY, Hi = -INFINITY;
    void Add(double v) {
        if (!std::isfinite(v)) return;
        Lo = std::min(Lo, v);
        Hi = std::max(Hi, v);
    }
    bool Empty() const { return Lo > Hi; }
};

// The axis range the values need, with a little room on either side.
void Widen(TRange& r, bool log) {
    // No finite data still yields a usable axis: 1..10 for logarithmic, 0..1 for linear, which the
    // padding below turns into -0.05..1.05.
    if (r.Empty()) r = log ? TRange{1, 10} : TRange{0, 1};
    // Logarithmic axes get no padding, only a decade on either side of a single value, e.g. 5..5
    // becomes 0.5..50, so the axis never has zero width.
    if (log) {
        if (r.Lo == r.Hi) {
            r.Lo /= 10;
            r.Hi *= 10;
        }
        return;
    }
    // Five percent of the span on each side, e.g. 0..10 becomes -0.5..10.5. A single value gets at
    // least 1 or a tenth of its size, so 3..3 becomes 2..4 and 100..100 becomes 90..110.
    const double pad = r.Hi > r.Lo ? (r.Hi - r.Lo) * 0.05 : std::max(1.0, std::fabs(r.Lo) * 0.1);
    r.Lo -= pad;
    r.Hi += pad;
}

// Builds a base-10 logarithmic or a linear axis over r; the caller adds it to the chart and
// attaches series. Labels use %g, so very large or small values switch to exponent form.
QAbstractAxis* MakeAxis(const TChartAxis& a, const TRange& r, bool showAxis) {
    QAbstractAxis* axis;
    if (a.Logarithmic) {
        auto* log = new QLogValueAxis;
        log->setBase(10);
        log->setLabelFormat(QStringLiteral("%g"));
        log->setRange(r.Lo, r.Hi);
        axis = log;
    } else {
        auto* value = new QValueAxis;
        value->setRange(r.Lo, r.Hi);
        value->setLabelFormat(QStringLiteral("%g"));
        axis = value;
    }
    axis->setReverse(a.Inverted);
    // Hidden when the chart shows no axes or this axis itself is off.
    axis->setVisible(showAxis && a.Visible);
    // An axis away from its edge is drawn where it lies; the edge keeps its labels.
    if (a.Position != 0) axis->setLineVisible(false);
    return axis;
}

// The top axis wins whenever it is visible, whatever the bottom axis says; VerticalOf prefers the
// right axis the same way, and every alignment choice below follows this rule.
const TChartAxis& HorizontalOf(const TChartModel& m) {
    return m.Top.Visible ? m.Top : m.Bottom;
}

const TChartAxis& VerticalOf(const TChartModel& m) {
    return m.Right.Visible ? m.Right : m.Left;
}

// Adds one pie per model series and no axes. A slice's label is its value to six significant
// digits, and its size is the absolute value, since a slice cannot be negative.
void AddPie(QChart& chart, const TChartModel& m) {
    const int n = int(m.Series.size());
    for (int i = 0; i < n; ++i) {
        const TChartSeries& s = m.Series[size_t(i)];
        auto* pie = new QPieSeries;
        pie->setName(QString::fromLatin1(s.Title.c_str()));
        for (const TChartPoint& p : s.Points) {
            QPieSlice* slice = pie->append(QString::number(p.Y, 'g', 6), std::fabs(p.Y));
            slice->setColor(Qc(p.Color));
            slice->setLabelVisible(s.Marks);
        }
        // Several pies stand side by side.
        pie->setHorizontalPosition((i + 0.5) / n);
        pie->setPieSize(0.9);
        chart.addSeries(pie);
    }
}

// All model series become sets of one bar series, so the chart holds a single series. The
// categories come from the X values of the longest series, and y is the value axis made by the
// caller.
void AddBars(QChart& chart, const TChartModel& m, QAbstractAxis* y) {
    auto* bars = new QBarSeries;
    int columns = 0;
    for (const TChartSeries& s : m.Series) {
        auto* set = new QBarSet(QString::fromLatin1(s.Title.c_str()));
        set->setColor(Qc(s.Color));
        set->setBorderColor(Qt::black);
        for (const TChartPoint& p : s.Points)
            set->append(p.Y);
        // columns ends equal to the longest series' point count, so indexing longest below stays
        // in range; with no series it is 0 and the null longest is never read.
        columns = std::max(columns, int(s.Points.size()));
        bars->append(set);
    }
    // Value labels go on or off for all sets together, taken from the first series.
    bars->setLabelsVisible(!m.Series.empty() && m.Series.front().Marks);
    chart.addSeries(bars);
    auto* x = new QBarCategoryAxis;
    const TChartSeries* longest = nullptr;
    for (const TChartSeries& s : m.Series)
        if (longest == nullptr || s.Points.size() > longest->Points.size()) longest = &s;
    for (int j = 0; j < columns; ++j)
        x->append(QString::number(longest->Points[size_t(j)].X, 'g', 6));
    const TChartAxis& h = HorizontalOf(m);
    x->setVisible(m.ShowAxis && h.Visible);
    x->setReverse(h.Inverted);
    x->setGridLineVisible(false);
    chart.addAxis(x, m.Top.Visible ? Qt::AlignTop : Qt::AlignBottom);
    chart.addAxis(y, m.Right.Visible ? Qt::AlignRight : Qt::AlignLeft);
    // attachAxis needs both the series and the axes already in the chart, hence the order of the
    // calls above.
    bars->attachAxis(x);
    bars->attachAxis(y);
}

// Returns a scatter series for the point, bubble and arrow kinds and a line series for every other
// kind, area included. Point and bubble data are kept whole; other kinds go through ThinPoints
// with the given column count.
QXYSeries* XYSeriesOf(const TChartSeries& s, int columns) {
    const std::vector<TChartPoint> points =
        s.Kind == TSeriesKind::Point || s.Kind == TSeriesKind::Bubble
            ? s.Points
            : ThinPoints(s.Points, columns);
    QList<QPointF> list;
    list.reserve(qsizetype(points.size()));
    for (const TChartPoint& p : points)
        list.append(QPointF(p.X, p.Y));
    if (s.Kind == TSeriesKind::Point || s.Kind == TSeriesKind::Bubble ||
        s.Kind == TSeriesKind::Arrow) {
        auto* scatter = new QScatterSeries;
        scatter->setMarkerSize(8);
        scatter->setBorderColor(Qt::black);
        // Bubbles and arrows are drawn over the chart; the series keeps its legend entry.
        if (s.Kind != TSeriesKind::Point) {
            scatter->setMarkerSize(1);
            scatter->setBorderColor(Qt::transparent);
        }
        scatter->replace(list);
        return scatter;
    }
    auto* line = new QLineSeries;
    line->replace(list);
    return line;
}

// Adds both axes before any series, so that each series can attach to them. width is passed on as
// the column count for ThinPoints.
void AddXY(QChart& chart, const TChartModel& m, QAbstractAxis* x, QAbstractAxis* y, int width) {
    chart.addAxis(x, m.Top.Visible ? Qt::AlignTop : Qt::AlignBottom);
    chart.addAxis(y, m.Right.Visible ? Qt::AlignRight : Qt::AlignLeft);
    for (const TChartSeries& s : m.Series) {
        QXYSeries* xy = XYSeriesOf(s, width);
        if (s.Kind == TSeriesKind::Area) {
            // The area's edge is a bare line series that the area owns: the library draws it
            // as part of the area and must not be handed its label settings first.
            auto* area = new QAreaSeries(static_cast<QLineSeries*>(xy));
            xy->setParent(area);
            area->setName(QString::fromLatin1(s.Title.c_str()));
            area->setColor(Qc(s.Color));
            area->setBorderColor(Qc(s.Color).darker());
            chart.addSeries(area);
            area->setPointLabelsVisible(s.Marks);
            area->setPointLabelsFormat(QStringLiteral("@yPoint"));
            area->attachAxis(x);
            area->attachAxis(y);
            continue;
        }
        if (s.Kind == TSeriesKind::Arrow) {
            // An arrow series' points become the two ends of each arrow, e.g. two arrows give four
            // points; the shafts and heads themselves are drawn by DrawChartOverlays.
            QList<QPointF> ends;
            for (const TChartArrow& a : s.Arrows)
                ends << QPointF(a.X0, a.Y0) << QPointF(a.X1, a.Y1);
            xy->replace(ends);
        }
        xy->setName(QString::fromLatin1(s.Title.c_str()));
        xy->setColor(Qc(s.Color));
        xy->setPointLabelsVisible(s.Marks);
        xy->setPointLabelsFormat(QStringLiteral("@yPoint"));
        xy->setPointLabelsClipping(false);
        // Line draws 2 px wide and FastLine 1 px; other kinds keep the library's pen.
        if (s.Kind == TSeriesKind::Line || s.Kind == TSeriesKind::FastLine) {
            QPen pen(Qc(s.Color));
            pen.setWidth(s.Kind == TSeriesKind::Line ? 2 : 1);
            xy->setPen(pen);
        }
        chart.addSeries(xy);
        xy->attachAxis(x);
        xy->attachAxis(y);
    }
}

// Collects the X or Y values of every point and arrow end, then widens them. On a log axis, points
// whose value is not positive are skipped; NaN is skipped too, since !(v > 0) holds for it.
TRange RangeOf(const TChartModel& m, bool horizontal, bool log) {
    TRange r;
    for (const TChartSeries& s : m.Series) {
        for (const TChartPoint& p : s.Points) {
            const double v = horizontal ? p.X : p.Y;
            if (log && !(v > 0)) continue;
            // A bubble's radius is counted in vertical units on both sides.
            r.Add(v - p.Radius);
            r.Add(v + p.Radius);
        }
        for (const TChartArrow& a : s.Arrows) {
            r.Add(horizontal ? a.X0 : a.Y0);
            r.Add(horizontal ? a.X1 : a.Y1);
        }
    }
    Widen(r, log);
    return r;
}

} // namespace

// Styles the chart, then fills it by the first series' kind; an empty model counts as lines and
// gets default axes from Widen. A not-applicable model keeps only the styled, empty chart. Bar
// charts need only the value axis here, since AddBars makes its own category axis.
QChart* BuildQtChart(const TChartModel& m, const TChartLook& look) {
    auto* chart = new QChart;
    chart->setAnimationOptions(QChart::NoAnimation);
    chart->setTitle(look.Title);
    chart->setMargins(QMargins(4, 4, 4, 4));
    chart->setBackgroundRoundness(0);
    const bool transparent = look.Transparent;
    // Transparent boxes get white chart and plot backgrounds, since the picture is an opaque RGB32
    // image.
    chart->setBackgroundBrush(transparent ? QColor(Qt::white) : Qc(PanelColor));
    chart->setPlotAreaBackgroundVisible(true);
    chart->setPlotAreaBackgroundBrush(transparent ? QColor(Qt::white) : Qc(look.Background));
    QLegend* legend = chart->legend();
    legend->setVisible(m.LegendVisible && !m.NotApplicable);
    static constexpr Qt::Alignment Aligns[] = {Qt::AlignLeft, Qt::AlignRight, Qt::AlignTop,
                                               Qt::AlignBottom};
    // LegendAlign 0..3 picks left, right, top or bottom; larger values fall back to bottom.
    legend->setAlignment(Aligns[std::min<int>(m.LegendAlign, 3)]);
    legend->setFont(LegendQFont(m.LegendFont));
    legend->setLabelColor(Qc(m.LegendFont.Color));
    // Symbols wider than 25 take the series' own marker shape; narrower ones are plain rectangles.
    legend->setMarkerShape(m.LegendSymbolWidth > 25 ? QLegend::MarkerShapeFromSeries
                                                    : QLegend::MarkerShapeRectangle);
    if (look.HasLegendColor) {
        legend->setBackgroundVisible(true);
        legend->setBrush(Qc(look.LegendColor));
    }
    if (m.NotApplicable) return chart;

    const TSeriesKind kind = m.Series.empty() ? TSeriesKind::Line : m.Series.front().Kind;
    if (kind == TSeriesKind::Pie) {
        AddPie(*chart, m);
        return chart;
    }
    const TChartAxis& h = HorizontalOf(m);
    const TChartAxis& v = VerticalOf(m);
    QAbstractAxis* y = MakeAxis(v, RangeOf(m, false, v.Logarithmic), m.ShowAxis);
    if (kind == TSeriesKind::Bar) {
        AddBars(*chart, m, y);
        return chart;
    }
    QAbstractAxis* x = MakeAxis(h, RangeOf(m, true, h.Logarithmic), m.ShowAxis);
    // 2048 is the column count handed to ThinPoints for every non-scatter series.
    AddXY(*chart, m, x, y, 2048);
    return chart;
}

namespace {

// Fallback series for mapToPosition when the model has more series than the chart, as with bars,
// which share one chart series.
QAbstractSeries* FirstSeries(QChart& chart) {
    const auto list = chart.series();
    return list.isEmpty() ? nullptr : list.front();
}

// Draws a filled triangle with its tip at to, its two other corners 8 px back along the shaft,
// each 0.45 rad off it. The sine is negated because screen y grows downward while atan2 is taken
// with dy flipped. Arrows shorter than 1 px get no head.
void DrawArrowHead(QPainter& p, QPointF from, QPointF to) {
    const QLineF line(to, from);
    if (line.length() < 1) return;
    const double angle = std::atan2(-line.dy(), line.dx());
    constexpr double Size = 8, Spread = 0.45;
    QPolygonF head;
    head << to << to + QPointF(std::cos(angle + Spread) * Size, -std::sin(angle + Spread) * Size)
         << to + QPointF(std::cos(angle - Spread) * Size, -std::sin(angle - Spread) * Size);
    p.drawPolygon(head);
}

} // namespace

// Paints on top of a chart already laid out and rendered in the painter's device. It uses the
// chart's own mapping from data to pixels, so the extras line up with the axes. The painter state
// is saved and restored around everything.
void DrawChartOverlays(QPainter& p, QChart& chart, const TChartModel& m) {
    if (m.NotApplicable) return;
    QAbstractSeries* any = FirstSeries(chart);
    const QRectF area = chart.plotArea();
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    if (m.Draw3D) {
        // The back wall a little behind the plot area, joined at its corners.
        constexpr double Depth = 8;
        p.setPen(QPen(QColor(128, 128, 128), 1));
        p.setBrush(Qt::NoBrush);
        // The wall sits 8 px right and 8 px up; three plot corners are joined to it, and the
        // bottom-left one is not.
        const QRectF wall = area.translated(Depth, -Depth);
        p.drawRect(wall);
        for (const QPointF& c : {area.topLeft(), area.topRight(), area.bottomRight()})
            p.drawLine(c, c + QPointF(Depth, -Depth));
    }
    // Bubbles and arrows are clipped to the plot area grown by 1 px, so a bubble's edge on the
    // border stays whole.
    p.setClipRect(area.adjusted(-1, -1, 1, 1));
    size_t index = 0;
    const auto series = chart.series();
    for (const TChartSeries& s : m.Series) {
        // Model series i is mapped through chart series i, so it uses that series' axes; beyond
        // the chart's list, the first chart series is used.
        QAbstractSeries* qs = index < size_t(series.size()) ? series[qsizetype(index)] : any;
        ++index;
        if (s.Kind == TSeriesKind::Bubble) {
            QColor fill = Qc(s.Color);
            fill.setAlpha(200);
            p.setPen(QPen(Qt::black, 1));
            p.setBrush(fill);
            for (const TChartPoint& b : s.Points) {
                const QPointF c = chart.mapToPosition(QPointF(b.X, b.Y), qs);
                const QPointF up = chart.mapToPosition(QPointF(b.X, b.Y + b.Radius), qs);
                // The radius in pixels is the vertical distance from the centre to Y + Radius, so
                // bubbles stay round and scale with the Y axis only. With Marks, the radius is
                // written to the right of the bubble.
                const double r = std::fabs(c.y() - up.y());
                p.drawEllipse(c, r, r);
                if (s.Marks) p.drawText(c + QPointF(r + 2, 0), QString::number(b.Radius, 'g', 6));
            }
        } else if (s.Kind == TSeriesKind::Arrow) {
            p.setPen(QPen(Qc(s.Color), 2));
            p.setBrush(Qc(s.Color));
            for (const TChartArrow& a : s.Arrows) {
                const QPointF from = chart.mapToPosition(QPointF(a.X0, a.Y0), qs);
                const QPointF to = chart.mapToPosition(QPointF(a.X1, a.Y1), qs);
                p.drawLine(from, to);
                DrawArrowHead(p, from, to);
            }
        }
    }
    // The axis lines below are drawn without the bubble clip.
    p.setClipping(false);
    // Axes away from their edge: a line with ticks at the position in percent.
    // A box without data yet has no series.
    if (m.ShowAxis && !m.Series.empty() && m.Series.front().Kind != TSeriesKind::Pie) {
        p.setRenderHint(QPainter::Antialiasing, false);
        p.setPen(QPen(Qt::black, 1));
        const TChartAxis& h = HorizontalOf(m);
        if (h.Visible && h.Position != 0) {
            // Position is a percent from the axis' own edge, clamped to 0..100. For example, 25 on
            // a bottom axis puts the line a quarter of the height above the bottom, and on a top
            // axis a quarter below the top.
            const double f = std::clamp(h.Position, 0.0, 100.0) / 100;
            const double y =
                m.Top.Visible ? area.top() + f * area.height() : area.bottom() - f * area.height();
            p.drawLine(QPointF(area.left(), y), QPointF(area.right(), y));
            // Eleven ticks at tenths of the width, 3 px on either side of the line; they mark
            // fractions of the plot, not axis values.
            for (int k = 0; k <= 10; ++k) {
                const double x = area.left() + area.width() * k / 10;
                p.drawLine(QPointF(x, y - 3), QPointF(x, y + 3));
            }
        }
        const TChartAxis& v = VerticalOf(m);
        if (v.Visible && v.Position != 0) {
            const double f = std::clamp(v.Position, 0.0, 100.0) / 100;
            // A right axis counts its percent from the right edge, a left axis from the left.
            const double x =
                m.Right.Visible ? area.right() - f * area.width() : area.left() + f * area.width();
            p.drawLine(QPointF(x, area.top()), QPointF(x, area.bottom()));
            for (int k = 0; k <= 10; ++k) {
                const double y = area.top() + area.height() * k / 10;
                p.drawLine(QPointF(x - 3, y), QPointF(x + 3, y));
            }
        }
    }
    p.restore();
}

// Writes "Result of " and then each reference cell as one Unicode character, stopping at the first
// zero cell or the end of the reference. The text is centred by its measured width plus 1 px per
// cell, then shifted 4 px left: width 400 and total 100 start at x = 146.
void DrawChartCaption(QPainter& p, int width, const TReference& reference) {
    constexpr int S = 8; // the chart's font size
    p.save();
    p.setPen(Qt::black);
    QFont arial(QStringLiteral("Arial"));
    // Font size S + 3, that is 11 pixels.
    arial.setPixelSize(S + 3);
    p.setFont(arial);
    const QString lead = QStringLiteral("Result of ");
    const QFontMetrics fm(arial);
    int total = fm.horizontalAdvance(lead);
    QString cells[32];
    int n = 0;
    for (; n < int(reference.size()) && !reference[size_t(n)].IsZero(); ++n) {
        const TXChar& c = reference[size_t(n)];
        cells[n] = QString::fromUcs4(
            std::u32string(1, CellToUnicode(c.Ch, c.Has(XF::SymbolFont))).c_str(), 1);
        total += fm.horizontalAdvance(cells[n]) + 1;
    }
    int x = (width - total) / 2 - 4;
    const int base = S + fm.ascent();
    p.drawText(x, base, lead);
    x += fm.horizontalAdvance(lead);
    for (int i = 0; i < n; ++i) {
        const TXChar& c = reference[size_t(i)];
        QFont f = arial;
        int y = base + S / 5;
        if (c.Has(XF::Superscript)) {
            // Superscript cells use four fifths of the size, 8 px, and are raised from the
            // baseline by two thirds of the line height less half the ascent.
            f.setPixelSize(std::max(1, (S + 3) * 4 / 5));
            y -= fm.height() * 2 / 3 - fm.ascent() / 2;
        }
        p.setFont(f);
        p.drawText(x, y, cells[i]);
        x += QFontMetrics(f).horizontalAdvance(cells[i]) + 1;
    }
    p.restore();
}

// Draws into an opaque white image of at least 1 x 1. The chart is put into a temporary scene only
// to be laid out and painted, and taken out again on both paths. This matters because the scene
// deletes the items it still holds when destroyed, while the caller keeps owning the chart. A
// not-applicable model gets a blue frame and the ChartNotApplicable text instead of the chart.
QImage RenderChart(QChart& chart, const TChartModel& m, int w, int h, const TReference& reference) {
    QImage image(std::max(1, w), std::max(1, h), QImage::Format_RGB32);
    image.fill(Qt::white);
    QGraphicsScene scene;
    scene.addItem(&chart);
    chart.setGeometry(0, 0, w, h);
    QPainter p(&image);
    if (m.NotApplicable) {
        p.setPen(QColor(Qt::blue));
        p.drawRect(0, 0, w - 2, h - 2);
        p.setPen(Qt::black);
        QFont font(QStringLiteral("Courier New"));
        font.setPointSize(10);
        p.setFont(font);
        p.drawText(20, 20 + QFontMetrics(font).ascent(), QString::fromLatin1(ChartNotApplicable));
        scene.removeItem(&chart);
        return image;
    }
    // Overlays come after the scene render so they lie on top, and the caption comes last.
    scene.render(&p, QRectF(0, 0, w, h), QRectF(0, 0, w, h));
    DrawChartOverlays(p, chart, m);
    DrawChartCaption(p, w, reference);
    p.end();
    scene.removeItem(&chart);
    return image;
}

// The box's own not-applicable flag forces the model's, whatever BuildChartModel decided.
TChartModel ChartModelOf(const TObjBox& box) {
    TChartModel m =
        BuildChartModel(box.BoundValue.get(), box.Options, box.ChartSettings, box.XAxisValue.get());
    if (box.ChartNotApplicable) m.NotApplicable = true;
    return m;
}

// --- the picture and zoom mode ---------------------------------------------------------------

namespace {

// Live chart with rubber-band zoom; a double click runs the callback the box gave instead of the
// view's default handling.
class TZoomView final : public QChartView {
public:
    TZoomView(QChart* chart, QWidget* parent, std::function<void()> left)
        : QChartView(chart, parent), left_(std::move(left)) {
        setRubberBand(QChartView::RectangleRubberBand);
        setObjectName(QStringLiteral("ChartZoom"));
    }

protected:
    void mouseDoubleClickEvent(QMouseEvent* event) override {
        event->accept();
        if (left_) left_();
    }
    // The box's own menu stays away from the live chart.
    void contextMenuEvent(QContextMenuEvent* event) override { event->accept(); }

private:
    std::function<void()> left_;
};

} // namespace

// Leaving zoom deletes the view and, with it, the chart the view owns, which chart_ no longer
// holds.
TChartBox::~TChartBox() {
    LeaveZoom();
}

// Rebuilds the model and a fresh chart from the box; reset deletes the previous chart. The legend
// colour comes from this object, not from the box.
void TChartBox::Rebuild(const TObjBox& box, const QString& title) {
    model_ = ChartModelOf(box);
    TChartLook look;
    look.Background = box.BackColor;
    look.Transparent = box.Transparent;
    look.HasLegendColor = HasLegendColor;
    look.LegendColor = LegendColor;
    look.Title = title;
    chart_.reset(BuildQtChart(model_, look));
}

// The cached image is reused while nothing is invalidated and its size matches the box's, counted
// with the same minimum of 1 that RenderChart uses. Otherwise the chart is rebuilt with a blank
// title and rendered at the box's size.
const QImage& TChartBox::Picture(const TObjBox& box) {
    if (!dirty_ && image_.width() == std::max(1, box.Width) &&
        image_.height() == std::max(1, box.Height))
        return image_;
    if (view_ != nullptr) {
        // The live chart stays where it is; the picture waits for the end of zoom mode.
        dirty_ = true;
        return image_;
    }
    Rebuild(box, QStringLiteral(" "));
    image_ = RenderChart(*chart_, model_, box.Width, box.Height, box.Reference);
    dirty_ = false;
    return image_;
}

// Any earlier view is removed first. The new chart, titled with the exit hint, is released from
// chart_ to the view, which owns it from then on, so Chart() returns null until the next rebuild.
// The view covers the whole of over.
void TChartBox::EnterZoom(TObjBox& box, QWidget* over, std::function<void()> left) {
    LeaveZoom();
    Rebuild(box, QStringLiteral("Zoom Mode - double click for exit"));
    view_ = new TZoomView(chart_.release(), over, std::move(left));
    view_->setGeometry(0, 0, over->width(), over->height());
    view_->show();
    box.Zooming = true;
}

void TChartBox::LeaveZoom() {
    if (view_ == nullptr) return;
    // The view owns the live chart and goes with it.
    view_->hide();
    // deleteLater defers deletion to the event loop, so a call made from the view's own
    // double-click handler does not delete the view under it.
    view_->deleteLater();
    view_ = nullptr;
    // chart_ is empty after zoom, so the next Picture call must rebuild.
    dirty_ = true;
}

// Renders the given chart, with overlays and caption, at the page's width and two thirds of that
// in height, and draws it at the page's top left; a page 4800 px wide gives 4800 x 3200. A
// cancelled dialog prints nothing.
void PrintChart(QWidget* parent, QChart& chart, const TChartModel& model,
                const TReference& reference) {
    QPrinter printer;
    QPrintDialog dialog(&printer, parent);
    if (dialog.exec() != QDialog::Accepted) return;
    QPainter p(&printer);
    const QRect page = p.viewport();
    const QImage image = RenderChart(chart, model, page.width(), page.width() * 2 / 3, reference);
    p.drawImage(0, 0, image);
}

} // namespace quorbel
