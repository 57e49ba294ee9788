/*
 * Builds charts from nested number values and checks what comes out, without a main window. Grid
 * turns rows of doubles into a value whose elements are the rows, and Chart passes it through
 * BuildChartModel with options and settings, then BuildQtChart makes the QChart. The tests check
 * the series type and count for each chart kind, the series colours and names, and how axis flags
 * set axis side, direction and scale. They also check the picture from RenderChart by its pixels,
 * and that ThinPoints keeps the ends and a lone peak of a long point list.
 */
#include <QAreaSeries>
#include <QBarSeries>
#include <QChart>
#include <QLegend>
#include <QLineSeries>
#include <QLogValueAxis>
#include <QPieSeries>
#include <QScatterSeries>
#include <QValueAxis>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "app/charts/ChartBox.h"
#include "values/Numbers.h"

namespace quorbel {
namespace {

// Each row becomes one element of the outer value, with one real per column; for example {{1, 2,
// 3}, {3, 2, 1}} gives a value of length 2 whose elements have length 3.
std::unique_ptr<TNumber> Grid(const std::vector<std::vector<double>>& rows) {
    auto v = std::make_unique<TNumber>();
    v->SetLength(int(rows.size()));
    for (size_t i = 0; i < rows.size(); ++i) {
        TNumber& r = *v->Element(int(i));
        r.SetLength(int(rows[i].size()));
        for (size_t j = 0; j < rows[i].size(); ++j)
            r.Element(int(j))->SetReal(rows[i][j]);
    }
    return v;
}

// The chart from BuildQtChart comes back as a raw pointer, and wrapping it here hands ownership to
// the caller; axisFlags replaces the axis flags of the default settings.
std::unique_ptr<QChart> Chart(const TNumber& v, uint32_t options,
                              uint32_t axisFlags = AF::Default) {
    TChartSettings s = NewChartSettings({"Arial", 0, 8, 0, 0});
    s.Axis.AxisFlags = int32_t(axisFlags);
    return std::unique_ptr<QChart>(
        BuildQtChart(BuildChartModel(&v, options, s, nullptr), TChartLook{}));
}

TEST(ChartBoxQt, SeriesOfEachKind) {
    auto v = Grid({{1, 2, 3}, {3, 2, 1}});
    struct TCase {
        uint32_t kind;
        QAbstractSeries::SeriesType type;
        // count is the number of series expected from the two rows of the grid: two for most
        // kinds, but one for bars.
        int count;
    };
    const TCase cases[] = {{CO::Line, QAbstractSeries::SeriesTypeLine, 2},
                           {CO::FastLine, QAbstractSeries::SeriesTypeLine, 2},
                           {CO::Area, QAbstractSeries::SeriesTypeArea, 2},
                           {CO::Point, QAbstractSeries::SeriesTypeScatter, 2},
                           {CO::Bar, QAbstractSeries::SeriesTypeBar, 1},
                           {CO::Pie, QAbstractSeries::SeriesTypePie, 2},
                           // Two rows are one series of x/y pairs for bubbles and arrows.
                           {CO::Bubble, QAbstractSeries::SeriesTypeScatter, 1},
                           {CO::Arrow, QAbstractSeries::SeriesTypeScatter, 1}};
    TReference ref{};
    ref[0].Ch = 'm';
    for (const TCase& c : cases) {
        // The Line kind bit is cleared from the default options and the case's kind is set in its
        // place, so the cases differ only in kind.
        const uint32_t options = (NewChartOptions & ~CO::Line) | c.kind;
        auto chart = Chart(*v, options);
        ASSERT_EQ(chart->series().size(), c.count) << c.kind;
        EXPECT_EQ(chart->series()[0]->type(), c.type) << c.kind;
        // Every kind draws its data in colour over the pale panel, with marks and in 3-D too.
        for (uint32_t more : {0u, CO::ShowMarks | CO::Draw3D}) {
            // Each kind is drawn twice at 360 by 240, plain and with marks and 3-D, and pixels
            // with HSV saturation above 120 of 255 are counted; more than 60 of them must be
            // there.
            TChartSettings s = NewChartSettings({"Arial", 0, 8, 0, 0});
            const TChartModel m = BuildChartModel(v.get(), options | more, s, nullptr);
            std::unique_ptr<QChart> drawn(BuildQtChart(m, TChartLook{}));
            const QImage image = RenderChart(*drawn, m, 360, 240, ref);
            int coloured = 0;
            for (int y = 0; y < image.height(); ++y)
                for (int x = 0; x < image.width(); ++x)
                    coloured += QColor(image.pixel(x, y)).hsvSaturation() > 120 ? 1 : 0;
            EXPECT_GT(coloured, 60) << c.kind << " " << more;
        }
    }
    // With the default options, x is the element index (0, 1, 2) and y the row's values; the
    // palette starts red, then green, and the first series is named "Serie 1".
    auto line = Chart(*v, NewChartOptions);
    auto* first = static_cast<QLineSeries*>(line->series()[0]);
    EXPECT_EQ(first->points(), (QList<QPointF>{{0, 1}, {1, 2}, {2, 3}}));
    EXPECT_EQ(first->color(), QColor(255, 0, 0));
    EXPECT_EQ(static_cast<QLineSeries*>(line->series()[1])->color(), QColor(0, 128, 0));
    EXPECT_EQ(first->name(), "Serie 1");
    // Pie slices take the same palette, so the second slice is green, like the second line series.
    auto pie = Chart(*v, CO::Pie);
    EXPECT_EQ(static_cast<QPieSeries*>(pie->series()[0])->slices()[1]->color(), QColor(0, 128, 0));
}

TEST(ChartBoxQt, AxesFollowTheFlags) {
    // Only the first row is passed, as a flat value, which gives one series, so no legend is
    // shown; the flags put the x axis on top and reversed, and the y axis on the right with a log
    // scale.
    auto v = Grid({{1, 2, 3}});
    auto chart =
        Chart(*v->Element(0), NewChartOptions, AF::Top | AF::Right | AF::YLog | AF::XInverted);
    EXPECT_FALSE(chart->legend()->isVisible()) << "one series";
    const auto h = chart->axes(Qt::Horizontal);
    const auto vert = chart->axes(Qt::Vertical);
    ASSERT_EQ(h.size(), 1);
    ASSERT_EQ(vert.size(), 1);
    EXPECT_EQ(h[0]->alignment(), Qt::AlignTop);
    EXPECT_TRUE(h[0]->isReverse());
    EXPECT_EQ(vert[0]->alignment(), Qt::AlignRight);
    EXPECT_EQ(vert[0]->type(), QAbstractAxis::AxisTypeLogValue);
}

TEST(ChartBoxQt, ThePictureShowsTheLineAndTheCaption) {
    auto v = Grid({{0, 10}});
    TChartSettings s = NewChartSettings({"Arial", 0, 8, 0, 0});
    // The single row {0, 10} gives the points (0, 0) and (1, 10), so the line's middle is at (0.5,
    // 5).
    const TChartModel m = BuildChartModel(v->Element(0), NewChartOptions, s, nullptr);
    std::unique_ptr<QChart> chart(BuildQtChart(m, TChartLook{}));
    TReference ref{};
    ref[0].Ch = 'y';
    const QImage image = RenderChart(*chart, m, 360, 240, ref);
    ASSERT_EQ(image.size(), QSize(360, 240));
    // The middle of the line from (0, 0) to (1, 10) is red.
    const QPointF mid = chart->mapToPosition(QPointF(0.5, 5), chart->series()[0]);
    int red = 0;
    // A 5 by 5 square around the mapped point is searched, so that rounding and antialiasing of
    // the line still leave a red pixel to find.
    for (int dx = -2; dx <= 2; ++dx)
        for (int dy = -2; dy <= 2; ++dy) {
            const QColor c = image.pixelColor(mid.toPoint() + QPoint(dx, dy));
            if (c.red() > 200 && c.green() < 80 && c.blue() < 80) ++red;
        }
    EXPECT_GT(red, 0);
    // The caption darkens the top rows in the middle.
    int dark = 0;
    // The middle third of the 360 pixel width, in rows 6 to 23, is where the caption must leave
    // more than 10 dark pixels.
    for (int x = 120; x < 240; ++x)
        for (int y = 6; y < 24; ++y)
            if (qGray(image.pixel(x, y)) < 100) ++dark;
    EXPECT_GT(dark, 10);
}

TEST(ChartBoxQt, ThinnedLinesKeepTheirExtremes) {
    std::vector<TChartPoint> points;
    // One hundred thousand points with y = j % 7, except a single spike of 99 at j = 5000, are
    // thinned with a target of 100; at most 400 points may remain, and the first x, the last x and
    // the spike must all survive.
    for (int j = 0; j < 100000; ++j)
        points.push_back({double(j), j == 5000 ? 99.0 : double(j % 7), 0, 0});
    const auto thin = ThinPoints(points, 100);
    EXPECT_LE(thin.size(), 400u);
    EXPECT_EQ(thin.front().X, 0);
    EXPECT_EQ(thin.back().X, 99999);
    bool peak = false;
    for (const TChartPoint& p : thin)
        peak = peak || p.Y == 99;
    EXPECT_TRUE(peak);
}

} // namespace
} // namespace quorbel
