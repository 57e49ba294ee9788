#pragma once
// The chart a chart box shows, worked out from the bound value, the box's settings and the
// optional X-axis variable: the series with their kind, title, colour and data, the legend and
// the four axes. The window hands this to the charting library; nothing here knows of it.

#include <cstdint>
#include <string>
#include <vector>

#include "charts/ChartSettings.h"

namespace quorbel {

class TNumber;

struct TChartPoint {
    double X = 0, Y = 0;
    uint32_t Color = 0;
    double Radius = 0; // bubbles, in vertical axis units
    friend bool operator==(const TChartPoint&, const TChartPoint&) = default;
};

struct TChartArrow {
    double X0 = 0, Y0 = 0, X1 = 0, Y1 = 0;
    friend bool operator==(const TChartArrow&, const TChartArrow&) = default;
};

struct TChartSeries {
    TSeriesKind Kind = TSeriesKind::Line;
    std::string Title;
    uint32_t Color = 0;
    bool Marks = false;
    // Points of the plain and x/y rules, pie slices (X the index, Y the value, each with its
    // colour) and bubbles.
    std::vector<TChartPoint> Points;
    std::vector<TChartArrow> Arrows;
    // Bound to the top (right) axis instead of the bottom (left) one.
    bool TopAxis = false;
    bool RightAxis = false;
};

struct TChartAxis {
    bool Visible = false;
    double Position = 0; // percent of the plot area from the axis's own edge
    bool Logarithmic = false;
    bool Inverted = false;
    bool TicksOnLabelsOnly = false;
};

struct TChartModel {
    // The value is no field with items: the picture says so and nothing else is drawn.
    bool NotApplicable = false;
    std::vector<TChartSeries> Series;
    bool ShowAxis = true;
    bool Draw3D = false;
    bool LegendVisible = true;
    uint8_t LegendAlign = laRight;
    TChartFont LegendFont;
    int LegendSymbolWidth = 25; // pixels; wider for lines
    TChartAxis Bottom, Top, Left, Right;
};

// Builds the chart. value may be null (a box that never had one: an empty chart); xValues is the
// X-axis variable when one is named and found.
TChartModel BuildChartModel(const TNumber* value, uint32_t options, const TChartSettings& settings,
                            const TNumber* xValues);

// Where the zero of a set of values lies between its minimum and maximum, in percent: 0 when
// nothing is negative, 100 when nothing is positive.
double NullPosition(const std::vector<double>& values);

// One line per series and axis, for tests and bug reports.
std::string DumpChartModel(const TChartModel& model);

constexpr const char* ChartNotApplicable = "Chart not applicable with assigned variable";

} // namespace quorbel

namespace quorbel {

// A line of many more points than it has pixel columns, with x ascending, drawn the same: per
// column its first, lowest, highest and last point. Anything else comes back as it was.
std::vector<TChartPoint> ThinPoints(const std::vector<TChartPoint>& points, int columns);

} // namespace quorbel
