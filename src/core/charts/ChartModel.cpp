/*
 * Turns a calculated value plus chart option bits and settings into a drawable TChartModel, and
 * renders such a model as text. BuildChartModel fills the legend and axis defaults, lets SetUpAxes
 * place the chosen axes for any chart but a pie, and hands the value to TBuilder, which makes one
 * series per row or row group according to the series kind. NullPosition gives where zero falls on
 * a value range, and ThinPoints cuts a sorted point list down to a few points per drawing column.
 */
#include "charts/ChartModel.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "values/Numbers.h"

namespace quorbel {

namespace {

// A field element as a real; a nested field counts as 0 rather than as an error of the chart.
double RealOf(const TNumber* v) {
    // Null also reads as 0, so a missing element never stops a chart.
    if (v == nullptr || v->Has(nkField)) return 0;
    return static_cast<double>(v->AsReal());
}

// A row of a two-dimensional value: its elements, or the item itself when it is no field.
int RowLength(const TNumber* row) {
    if (row == nullptr) return 0;
    // A null row has length 0, which keeps callers from calling RowAt on it; a plain number counts
    // as a one-element row.
    return row->Has(nkField) ? row->Count() : 1;
}

double RowAt(const TNumber* row, int j) {
    if (row->Has(nkField)) return RealOf(row->Element(j));
    // On a plain number only column 0 holds its value; any later column reads as 0.
    return j == 0 ? RealOf(row) : 0;
}

// "Serie " and the series number, a one-digit number with a blank before it.
std::string NumberedTitle(int i) {
    // i = 0 gives "Serie  1" with two blanks, i = 11 gives "Serie 12".
    const int n = i + 1;
    return "Serie " + std::string(n < 10 ? " " : "") + std::to_string(n);
}

class TBuilder {
public:
    // The X-axis variable is kept only when it is a field; otherwise x_ stays null and points use
    // their index as X.
    TBuilder(const TNumber& value, uint32_t options, const TChartSettings& settings,
             const TNumber* xValues)
        : v_(value), options_(options), settings_(settings), kind_(SeriesKindOf(options)),
          flags_(uint32_t(settings.Axis.AxisFlags)),
          x_(xValues != nullptr && xValues->Has(nkField) ? xValues : nullptr) {}

    void Build(TChartModel& m) {
        // One series or a list of rows is judged by the first element only; BuildChartModel
        // guarantees there is at least one.
        const bool oneDim = !v_.Element(0)->Has(nkField);
        const int count = oneDim ? 1 : v_.Count();
        // A single series never shows a legend, whatever the options say.
        if (count == 1) m.LegendVisible = false;
        for (int i = 0; i < count; ++i) {
            TChartSeries s;
            s.Kind = kind_;
            s.Marks = (options_ & CO::ShowMarks) != 0;
            bool more = false;
            switch (kind_) {
            case TSeriesKind::Bubble:
                s.Title = NumberedTitle(i);
                s.Color = DefaultSeriesColors[size_t(i) % DefaultSeriesColors.size()];
                // A false return means a row group was incomplete: this series is dropped and no
                // later one is built.
                if (!Bubbles(oneDim, i, s, more)) return;
                break;
            case TSeriesKind::Arrow:
                s.Title = NumberedTitle(i);
                s.Color = DefaultSeriesColors[size_t(i) % DefaultSeriesColors.size()];
                if (!Arrows(oneDim, i, s, more)) return;
                break;
            default:
                // Titles come from the settings up to SeriesLastIndex and are numbered after it;
                // bubble and arrow series always take numbered titles and cycle through the
                // default colours.
                s.Title = i <= settings_.SeriesLastIndex() ? settings_.SeriesTexts[size_t(i)]
                                                           : NumberedTitle(i);
                s.Color = settings_.SeriesColor(i);
                if (kind_ == TSeriesKind::Pie) {
                    Pie(oneDim ? &v_ : v_.Element(i), s);
                    // For a list of rows every row becomes its own series, so the loop runs to the
                    // row count.
                    more = !oneDim;
                } else if (options_ & CO::UseXYPositions) {
                    if (!Pairs(oneDim, i, s, more)) return;
                } else {
                    Plain(oneDim ? &v_ : v_.Element(i), s);
                    more = !oneDim;
                }
                break;
            }
            s.TopAxis = (flags_ & AF::Top) != 0;
            s.RightAxis = (flags_ & AF::Right) != 0;
            m.Series.push_back(std::move(s));
            if (!more) return;
        }
    }

private:
    // Drops a point a logarithmic axis cannot show.
    bool Shown(double x, double y) const {
        if (kind_ == TSeriesKind::Pie) return true;
        // The negated tests also drop zero and NaN, not only negative values.
        if ((flags_ & AF::XLog) && !(x > 0)) return false;
        if ((flags_ & AF::YLog) && !(y > 0)) return false;
        return true;
    }

    void Add(TChartSeries& s, double x, double y, double radius = 0) {
        if (Shown(x, y)) s.Points.push_back({x, y, s.Color, radius});
    }

    /* plain: y = row[j], x = X-axis variable[j] or j; an X-axis field shorter than the row
       shortens the series */
    void Plain(const TNumber* row, TChartSeries& s) {
        int n = RowLength(row);
        // Example: a row of 5 values with a 3-element X variable gives 3 points at X = x[0], x[1],
        // x[2].
        if (x_ != nullptr) n = std::min(n, x_->Count());
        s.Points.reserve(size_t(n));
        for (int j = 0; j < n; ++j)
            Add(s, x_ != nullptr ? RealOf(x_->Element(j)) : double(j), RowAt(row, j));
    }

    /* pie: one slice per element, coloured by its index */
    void Pie(const TNumber* row, TChartSeries& s) {
        const int n = RowLength(row);
        for (int j = 0; j < n; ++j)
            s.Points.push_back({double(j), RowAt(row, j), settings_.SeriesColor(j), 0});
    }

    /* pairs: (v[0], v[1]), (v[2], v[3]) ... or rows 2i (x) and 2i + 1 (y) */
    bool Pairs(bool oneDim, int i, TChartSeries& s, bool& more) {
        if (oneDim) {
            // A trailing odd element has no partner and is ignored: 5 elements make 2 points.
            for (int j = 0; j + 1 < v_.Count(); j += 2)
                Add(s, RealOf(v_.Element(j)), RealOf(v_.Element(j + 1)));
            return true;
        }
        return RowPairs(i, s, more, 0);
    }

    /* rows 2i (x) and 2i + 1 (y), column by column; another series follows when row 2i + 3
       exists */
    bool RowPairs(int i, TChartSeries& s, bool& more, double radius) {
        const TNumber* xs = v_.Element(2 * i);
        const TNumber* ys = v_.Element(2 * i + 1);
        // Without a y row there is no complete pair, and the false return ends building.
        if (ys == nullptr) return false;
        const int n = std::min(RowLength(xs), RowLength(ys));
        for (int j = 0; j < n; ++j)
            Add(s, RowAt(xs, j), RowAt(ys, j), radius);
        // Row 2i + 3 is the y row of the next pair; a next x row without its y row starts no
        // further series.
        more = v_.Element(2 * i + 3) != nullptr;
        return true;
    }

    /* bubbles: triples (x, y, radius); rows 3i .. 3i + 2; one or two rows: rows 2i, 2i + 1
       with radius 1.5 */
    bool Bubbles(bool oneDim, int i, TChartSeries& s, bool& more) {
        if (oneDim) {
            for (int j = 0; j + 2 < v_.Count(); j += 3)
                Add(s, RealOf(v_.Element(j)), RealOf(v_.Element(j + 1)), RealOf(v_.Element(j + 2)));
            return true;
        }
        // Three or more rows are read as triples; with fewer, rows are read as x/y pairs with a
        // fixed radius of 1.5.
        if (v_.Count() >= 3) {
            const TNumber* xs = v_.Element(3 * i);
            const TNumber* ys = v_.Element(3 * i + 1);
            const TNumber* rs = v_.Element(3 * i + 2);
            if (rs == nullptr) return false;
            const int n = std::min({RowLength(xs), RowLength(ys), RowLength(rs)});
            for (int j = 0; j < n; ++j)
                Add(s, RowAt(xs, j), RowAt(ys, j), RowAt(rs, j));
            // Row 3i + 5 is the radius row of the next triple.
            more = v_.Element(3 * i + 5) != nullptr;
            return true;
        }
        return RowPairs(i, s, more, 1.5);
    }

    /* arrows: groups (x0, y0, x1, y1); rows 4i .. 4i + 3; two or three rows: rows 2i (x) and
       2i + 1 (y), from point 0 to point 1, from point 2 to point 3 ... */
    bool Arrows(bool oneDim, int i, TChartSeries& s, bool& more) {
        auto add = [&](double x0, double y0, double x1, double y1) {
            // An arrow is kept only when both of its ends can be shown on the axes.
            if (Shown(x0, y0) && Shown(x1, y1)) s.Arrows.push_back({x0, y0, x1, y1});
        };
        if (oneDim) {
            for (int j = 0; j + 3 < v_.Count(); j += 4)
                add(RealOf(v_.Element(j)), RealOf(v_.Element(j + 1)), RealOf(v_.Element(j + 2)),
                    RealOf(v_.Element(j + 3)));
            return true;
        }
        if (v_.Count() >= 4) {
            const TNumber* r[4];
            for (int k = 0; k < 4; ++k)
                r[k] = v_.Element(4 * i + k);
            if (r[3] == nullptr) return false;
            const int n =
                std::min({RowLength(r[0]), RowLength(r[1]), RowLength(r[2]), RowLength(r[3])});
            for (int j = 0; j < n; ++j)
                add(RowAt(r[0], j), RowAt(r[1], j), RowAt(r[2], j), RowAt(r[3], j));
            // Row 4i + 7 is the last row of the next group of four.
            more = v_.Element(4 * i + 7) != nullptr;
            return true;
        }
        const TNumber* xs = v_.Element(2 * i);
        const TNumber* ys = v_.Element(2 * i + 1);
        if (ys == nullptr) return false;
        const int n = std::min(RowLength(xs), RowLength(ys));
        // Columns are taken two at a time: with 3 columns, columns 0 and 1 make one arrow and
        // column 2 is left over.
        for (int j = 0; j + 1 < n; j += 2)
            add(RowAt(xs, j), RowAt(ys, j), RowAt(xs, j + 1), RowAt(ys, j + 1));
        more = v_.Element(2 * i + 3) != nullptr;
        return true;
    }

    const TNumber& v_;
    uint32_t options_;
    const TChartSettings& settings_;
    TSeriesKind kind_;
    uint32_t flags_;
    const TNumber* x_;
};

std::vector<double> AllValues(const TNumber& v) {
    // Flattens one level only; elements are read with RealOf, so a field nested deeper counts as
    // 0.
    std::vector<double> all;
    for (int i = 0; i < v.Count(); ++i) {
        const TNumber* e = v.Element(i);
        if (!e->Has(nkField)) {
            all.push_back(RealOf(e));
            continue;
        }
        for (int j = 0; j < e->Count(); ++j)
            all.push_back(RealOf(e->Element(j)));
    }
    return all;
}

void SetUpAxes(TChartModel& m, uint32_t flags, const TChartAxisBlock& block, const TNumber& value,
               const TNumber* xValues) {
    auto position = [](uint32_t f, uint32_t center, uint32_t null, uint32_t input, double percent,
                       const auto& nullPosition, bool mirrored) {
        // Null is tested before Center and Input, so it wins when several bits are set, and the
        // value range is scanned only then.
        if (f & null) {
            const double p = nullPosition();
            // On the top or right axis the percent is counted from the other side: a null position
            // of 25 becomes 75.
            return mirrored ? 100 - p : p;
        }
        if (f & center) return 50.0;
        if (f & input) return percent;
        return 0.0;
    };
    const bool top = (flags & AF::Top) != 0;
    TChartAxis& x = top ? m.Top : m.Bottom;
    x.Visible = true;
    // The X axis is placed by where zero lies among all chart values.
    x.Position = position(
        flags, AF::XCenter, AF::XNull, AF::XPercent, block.XAxisPercent,
        [&] { return NullPosition(AllValues(value)); }, top);
    x.Logarithmic = (flags & AF::XLog) != 0;
    x.Inverted = (flags & AF::XInverted) != 0;
    m.Bottom.TicksOnLabelsOnly = true;

    const bool right = (flags & AF::Right) != 0;
    TChartAxis& y = right ? m.Right : m.Left;
    y.Visible = true;
    // The Y axis is placed by where zero lies in the X variable's range, or at 0 when no X
    // variable field was given.
    y.Position = position(
        flags, AF::YCenter, AF::YNull, AF::YPercent, block.YAxisPercent,
        [&] {
            return xValues != nullptr && xValues->Has(nkField) ? NullPosition(AllValues(*xValues))
                                                               : 0.0;
        },
        right);
    y.Logarithmic = (flags & AF::YLog) != 0;
    y.Inverted = (flags & AF::YInverted) != 0;
}

const char* KindName(TSeriesKind k) {
    static constexpr const char* Names[] = {"line",  "bar",       "pie",    "area",
                                            "point", "fast line", "bubble", "arrow"};
    // Indexed by the kind's value, so the list must keep TSeriesKind's order.
    return Names[static_cast<int>(k)];
}

std::string Num(double d) {
    char buf[32];
    // %g keeps six significant digits: 0.5 prints as 0.5, 1234567 as 1.23457e+06.
    std::snprintf(buf, sizeof buf, "%g", d);
    return buf;
}

std::string Hex(uint32_t c) {
    char buf[16];
    // Six upper-case hex digits, zero-padded: 255 prints as 0000FF.
    std::snprintf(buf, sizeof buf, "%06X", c);
    return buf;
}

} // namespace

double NullPosition(const std::vector<double>& values) {
    // A percent of the axis length: 0 when no value is negative (or the list is empty), 100 when
    // none is positive.
    if (values.empty()) return 0;
    const auto [lo, hi] = std::minmax_element(values.begin(), values.end());
    if (*lo >= 0) return 0;
    if (*hi <= 0) return 100;
    // Otherwise zero's share of the span: lo = -25, hi = 75 gives 25 / (75 + 25) * 100 = 25.
    return std::fabs(*lo) / (*hi + std::fabs(*lo)) * 100;
}

TChartModel BuildChartModel(const TNumber* value, uint32_t options, const TChartSettings& settings,
                            const TNumber* xValues) {
    TChartModel m;
    const TSeriesKind kind = SeriesKindOf(options);
    m.ShowAxis = (options & CO::ShowAxis) != 0;
    m.Draw3D = (options & CO::Draw3D) != 0;
    m.LegendVisible = (options & CO::ShowLegends) != 0;
    m.LegendAlign = settings.LegendAlign;
    m.LegendFont = settings.LegendFont;
    // Line kinds get a wider legend symbol, 60 against 25.
    m.LegendSymbolWidth = kind == TSeriesKind::Line || kind == TSeriesKind::FastLine ? 60 : 25;
    m.Bottom.Visible = m.Left.Visible = true;
    m.Bottom.TicksOnLabelsOnly = true;
    // No value yet gives an empty model with the default bottom and left axes visible.
    if (value == nullptr) return m;
    if (!value->Has(nkField) || value->Count() == 0) {
        // A plain number or an empty field cannot be charted; the model carries only this flag,
        // which DumpChartModel prints alone.
        m.NotApplicable = true;
        return m;
    }
    if (kind != TSeriesKind::Pie) {
        // The default axes are hidden first so only those the flags choose stay visible; a pie
        // keeps the defaults.
        m.Bottom.Visible = m.Left.Visible = false;
        SetUpAxes(m, uint32_t(settings.Axis.AxisFlags), settings.Axis, *value, xValues);
    }
    TBuilder(*value, options, settings, xValues).Build(m);
    return m;
}

std::string DumpChartModel(const TChartModel& m) {
    if (m.NotApplicable) return std::string(ChartNotApplicable) + "\n";
    std::string out;
    for (const TChartSeries& s : m.Series) {
        // Each series gives one line, for example: line "Serie  1" FF0000 bottom/left: 0,1 1,2.
        out += std::string(KindName(s.Kind)) + " \"" + s.Title + "\" " + Hex(s.Color) +
               (s.TopAxis ? " top" : " bottom") + (s.RightAxis ? "/right" : "/left") + ":";
        for (const TChartPoint& p : s.Points) {
            out += " " + Num(p.X) + "," + Num(p.Y);
            if (s.Kind == TSeriesKind::Bubble) out += "," + Num(p.Radius);
            if (s.Kind == TSeriesKind::Pie) out += "/" + Hex(p.Color);
        }
        for (const TChartArrow& a : s.Arrows)
            out += " " + Num(a.X0) + "," + Num(a.Y0) + "->" + Num(a.X1) + "," + Num(a.Y1);
        out += "\n";
    }
    auto axis = [&](const char* name, const TChartAxis& a) {
        // Only visible axes are listed, in the order bottom, top, left, right.
        if (!a.Visible) return;
        out += std::string("axis ") + name + " " + Num(a.Position) + "%" +
               (a.Logarithmic ? " log" : "") + (a.Inverted ? " inverted" : "") + "\n";
    };
    axis("bottom", m.Bottom);
    axis("top", m.Top);
    axis("left", m.Left);
    axis("right", m.Right);
    out += std::string("legend ") + (m.LegendVisible ? "shown" : "hidden") + "\n";
    return out;
}

} // namespace quorbel

namespace quorbel {

std::vector<TChartPoint> ThinPoints(const std::vector<TChartPoint>& points, int columns) {
    // Short lists pass unchanged: with 100 columns, up to 400 points are returned as they are.
    if (columns < 1 || points.size() <= size_t(columns) * 4) return points;
    for (size_t i = 1; i < points.size(); ++i)
        if (!(points[i].X >= points[i - 1].X)) return points;
    const double x0 = points.front().X, span = points.back().X - x0;
    // A zero, negative or infinite span also returns the input.
    if (!(span > 0) || !std::isfinite(span)) return points;
    std::vector<TChartPoint> out;
    out.reserve(size_t(columns) * 4);
    size_t i = 0;
    while (i < points.size()) {
        // The column is the point's share of the span times columns, clamped to the last column:
        // with columns = 2 and X from 0 to 10, X = 5 is column 1 and X = 10 gives 2, clamped to 1.
        const int column = std::min(columns - 1, int((points[i].X - x0) / span * columns));
        size_t lo = i, hi = i, last = i;
        // Extends the run over the following points of the same column while tracking the lowest
        // and highest Y.
        for (; last + 1 < points.size(); ++last) {
            const TChartPoint& p = points[last + 1];
            if (std::min(columns - 1, int((p.X - x0) / span * columns)) != column) break;
            if (p.Y < points[lo].Y) lo = last + 1;
            if (p.Y > points[hi].Y) hi = last + 1;
        }
        // In their own order, so the line runs through them as it did.
        size_t keep[4] = {i, std::min(lo, hi), std::max(lo, hi), last};
        // The four indexes ascend, so comparing neighbours removes every repeat: a column holding
        // a single point adds it once.
        for (int k = 0; k < 4; ++k)
            if (k == 0 || keep[k] != keep[k - 1]) out.push_back(points[keep[k]]);
        // Sorted X means each column is visited once, so the output stays within 4 * columns
        // points.
        i = last + 1;
    }
    return out;
}

} // namespace quorbel
