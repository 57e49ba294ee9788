/*
 * Tests that BuildChartModel turns a numeric field (one row or a grid of rows), the chart options,
 * the settings and an optional X-axis variable into series, axes and a legend. It also tests that
 * the axis and legend editors store their choices. Field, Grid and Range build the inputs, and
 * Build fills in the default settings so each test changes only what it checks. The table tests
 * compare DumpChartModel text, cut down to its series lines or its axis lines by searching for
 * "axis" and "legend".
 */
#include "charts/ChartModel.h"

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "charts/ChartEditors.h"
#include "values/Numbers.h"

namespace quorbel {
namespace {

using TRows = std::vector<std::vector<double>>;

// The length is set first so that Element(j) exists for every j before each element takes its real
// value.
std::unique_ptr<TNumber> Field(const std::vector<double>& xs) {
    auto v = std::make_unique<TNumber>();
    v->SetLength(int(xs.size()));
    for (size_t j = 0; j < xs.size(); ++j)
        v->Element(int(j))->SetReal(xs[j]);
    return v;
}

// Each row gets its own length, so rows may differ in size, as the unequal-rows cases need.
std::unique_ptr<TNumber> Grid(const TRows& rows) {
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

// Returns n consecutive values from `from`, so Range(3, 1) gives 1, 2, 3; an n of zero or less
// gives an empty vector.
std::vector<double> Range(int n, double from = 0) {
    std::vector<double> r;
    for (int j = 0; j < n; ++j)
        r.push_back(from + j);
    return r;
}

// The settings every test starts from; tests that change legend or axis fields change a copy of
// them.
TChartSettings Settings() {
    return NewChartSettings({"Arial", 0, 8, 0, 0});
}

// s is taken by value, so a test's changes to its settings reach only this build.
TChartModel Build(const TNumber* v, uint32_t options, const TNumber* x = nullptr,
                  TChartSettings s = Settings()) {
    return BuildChartModel(v, options, s, x);
}

// In one dimension x is the index and y the value, so Range(10, 1) gives the points (0,1) to
// (9,10). A single series keeps the legend hidden.
TEST(ChartModel, OneDimensionalFieldIsOneLineWithoutLegend) {
    auto v = Field(Range(10, 1));
    const TChartModel m = Build(v.get(), NewChartOptions);
    ASSERT_EQ(m.Series.size(), 1u);
    const TChartSeries& s = m.Series[0];
    EXPECT_EQ(s.Kind, TSeriesKind::Line);
    ASSERT_EQ(s.Points.size(), 10u);
    for (int j = 0; j < 10; ++j) {
        EXPECT_EQ(s.Points[size_t(j)].X, j);
        EXPECT_EQ(s.Points[size_t(j)].Y, j + 1);
    }
    EXPECT_FALSE(m.LegendVisible);
    EXPECT_EQ(m.LegendSymbolWidth, 60);
    EXPECT_TRUE(m.Bottom.Visible);
    EXPECT_TRUE(m.Left.Visible);
    EXPECT_FALSE(m.Top.Visible);
    EXPECT_TRUE(m.Bottom.TicksOnLabelsOnly);
}

// Each grid row becomes its own series, titled "Serie n" and given the n-th default colour, which
// its points carry too; with three series the legend shows.
TEST(ChartModel, RowsAreSeriesInTheDefaultColours) {
    auto v = Grid({Range(10), Range(10, 1), Range(10, 2)});
    const TChartModel m = Build(v.get(), NewChartOptions);
    ASSERT_EQ(m.Series.size(), 3u);
    const char* titles[] = {"Serie 1", "Serie 2", "Serie 3"};
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(m.Series[i].Title, titles[i]);
        EXPECT_EQ(m.Series[i].Color, DefaultSeriesColors[i]);
        EXPECT_EQ(m.Series[i].Points.size(), 10u);
        EXPECT_EQ(m.Series[i].Points[0].Color, DefaultSeriesColors[i]);
    }
    EXPECT_TRUE(m.LegendVisible);
}

// With one legend entry, series past it get a numbered title with two spaces, "Serie  2", and
// still take the single entry's colour.
TEST(ChartModel, SeriesBeyondTheLegendEntriesAreNumbered) {
    TChartSettings s = Settings();
    SetSeriesCount(s, 1);
    s.SeriesColors[0] = 0x123456;
    auto v = Grid({{1}, {2}, {3}});
    const TChartModel m = Build(v.get(), CO::Bar, nullptr, s);
    ASSERT_EQ(m.Series.size(), 3u);
    EXPECT_EQ(m.Series[1].Title, "Serie  2");
    // One entry: every series takes its colour, none reads past the list.
    EXPECT_EQ(m.Series[2].Color, 0x123456u);

    // A legend read without entries still colours its series.
    s.SeriesTexts.clear();
    s.SeriesColors.clear();
    // With both lists emptied, colours come from DefaultSeriesColors by index and titles are
    // numbered.
    const TChartModel none = Build(v.get(), CO::Line, nullptr, s);
    EXPECT_EQ(none.Series[1].Color, DefaultSeriesColors[1]);
    EXPECT_EQ(none.Series[0].Title, "Serie  1");
}

// The data rules of the kinds other than the plain one, as dumps.
TEST(ChartModel, DataRules) {
    // Each case gives the options, the input rows and the expected series lines of the dump: kind,
    // title, colour, axes and points.
    struct TCase {
        const char* name;
        uint32_t options;
        TRows rows; // a single row stands for a one-dimensional field
        const char* series;
    };
    // Pairs take consecutive values, so 1..5 gives (1,2) and (3,4) and the odd 5 is dropped.
    // Unequal rows pair up only to the shorter length, giving 2 points, and the third row stays
    // unused. Bubbles take triples from one row, or x, y and size from three rows; with only two
    // rows each size is 1.5.
    const TCase cases[] = {
        {"x/y pairs, one-dimensional",
         CO::Line | CO::UseXYPositions,
         {{1, 2, 3, 4, 5}},
         "line \"Serie 1\" 0000FF bottom/left: 1,2 3,4\n"},
        {"x/y pairs of unequal rows",
         CO::Point | CO::UseXYPositions,
         {{1, 2, 3}, {4, 5}, {6}},
         "point \"Serie 1\" 0000FF bottom/left: 1,4 2,5\n"},
        {"bubbles from triples",
         CO::Bubble,
         {{1, 2, 3, 4, 5, 6, 7}},
         "bubble \"Serie  1\" 0000FF bottom/left: 1,2,3 4,5,6\n"},
        {"bubbles from rows",
         CO::Bubble,
         {{1, 2}, {3, 4}, {5, 6}},
         "bubble \"Serie  1\" 0000FF bottom/left: 1,3,5 2,4,6\n"},
        {"bubbles from two rows",
         CO::Bubble,
         {{1, 2}, {3, 4}},
         "bubble \"Serie  1\" 0000FF bottom/left: 1,3,1.5 2,4,1.5\n"},
        {"arrows from groups of four",
         CO::Arrow,
         {{0, 0, 1, 1, 2, 2, 3, 3, 9}},
         "arrow \"Serie  1\" 0000FF bottom/left: 0,0->1,1 2,2->3,3\n"},
        {"arrows from pairs",
         CO::Arrow,
         {{0, 1, 2, 3}, {5, 6, 7, 8}},
         "arrow \"Serie  1\" 0000FF bottom/left: 0,5->1,6 2,7->3,8\n"},
        {"pie slices",
         CO::Pie,
         {{3, 1, 2}},
         "pie \"Serie 1\" 0000FF bottom/left: 0,3/0000FF 1,1/008000 2,2/00FFFF\n"},
        {"the lowest kind bit, fast line before point",
         CO::Point | CO::FastLine,
         {{7}},
         "fast line \"Serie 1\" 0000FF bottom/left: 0,7\n"},
        {"arrow before bubble",
         CO::Bubble | CO::Arrow,
         {{0, 0, 1, 1}},
         "arrow \"Serie  1\" 0000FF bottom/left: 0,0->1,1\n"},
    };
    for (const TCase& c : cases) {
        // A single row is passed as a one-dimensional field. Cutting before "axis" and then before
        // "legend" leaves only the series lines; a find that fails leaves the string whole.
        auto v = c.rows.size() == 1 ? Field(c.rows[0]) : Grid(c.rows);
        std::string dump = DumpChartModel(Build(v.get(), c.options));
        dump = dump.substr(0, dump.find("axis"));
        dump = dump.substr(0, dump.find("legend"));
        EXPECT_EQ(dump, c.series) << c.name;
    }
}

// Rows 0 and 1 form series 0 and rows 2 and 3 form series 1, so point 3 is (3,13) in the first and
// (23,33) in the second.
TEST(ChartModel, XYPairsOfFourRowsAreTwoSeries) {
    auto v = Grid({Range(10), Range(10, 10), Range(10, 20), Range(10, 30)});
    const TChartModel m = Build(v.get(), NewChartOptions | CO::UseXYPositions);
    ASSERT_EQ(m.Series.size(), 2u);
    EXPECT_EQ(m.Series[0].Points[3].X, 3);
    EXPECT_EQ(m.Series[0].Points[3].Y, 13);
    EXPECT_EQ(m.Series[1].Points[3].X, 23);
    EXPECT_EQ(m.Series[1].Points[3].Y, 33);
    // A fifth row begins no pair: the series drawn so far remain.
    auto five = Grid({{0}, {1}, {2}, {3}, {4}});
    EXPECT_EQ(Build(five.get(), CO::Line | CO::UseXYPositions).Series.size(), 2u);
}

TEST(ChartModel, XAxisVariable) {
    auto v = Field({5, 6, 7, 8});
    auto xs = Field({-1, 0.5, 2});
    // With 4 y values and 3 x values, only 3 points are built, and each takes its x from the
    // variable.
    const TChartModel m = Build(v.get(), NewChartOptions, xs.get());
    ASSERT_EQ(m.Series[0].Points.size(), 3u) << "the shorter length";
    EXPECT_EQ(m.Series[0].Points[1].X, 0.5);

    // Missing or not a field: x = j.
    auto scalar = std::make_unique<TNumber>();
    scalar->SetReal(4);
    // Both a null pointer and a scalar fall back to x = index, so the fourth point has x = 3.
    for (const TNumber* x : std::vector<const TNumber*>{nullptr, scalar.get()}) {
        const TChartModel plain = Build(v.get(), NewChartOptions, x);
        ASSERT_EQ(plain.Series[0].Points.size(), 4u);
        EXPECT_EQ(plain.Series[0].Points[3].X, 3);
    }
}

TEST(ChartModel, AxisPositions) {
    // Each case sets AxisFlags and compares only the axis lines of the dump, from the first "axis"
    // up to "legend".
    struct TCase {
        const char* name;
        uint32_t flags;
        std::vector<double> ys;
        std::vector<double> xs; // empty: no X-axis variable
        const char* axes;
    };
    // Positions are percentages of the plot. For y from -1 to 3, zero lies 1/4 of the span up, so
    // the bottom axis sits at 25%; a top axis counts from the top, giving 75%. All-negative values
    // put it at 100%.
    const TCase cases[] = {
        {"default", AF::Default, {1, 2}, {}, "axis bottom 0%\naxis left 0%\n"},
        {"all negative at the null position",
         AF::Bottom | AF::XNull | AF::Left,
         {-1, -2},
         {},
         "axis bottom 100%\naxis left 0%\n"},
        {"mixed at the null position",
         AF::Bottom | AF::XNull | AF::Left,
         {-1, 3},
         {},
         "axis bottom 25%\naxis left 0%\n"},
        {"top axis mirrors its null position",
         AF::Top | AF::XNull | AF::Left,
         {-1, 3},
         {},
         "axis top 75%\naxis left 0%\n"},
        {"centre and right",
         AF::Bottom | AF::XCenter | AF::Right | AF::YCenter,
         {1},
         {},
         "axis bottom 50%\naxis right 50%\n"},
        {"vertical null from the X-axis variable",
         AF::Bottom | AF::Left | AF::YNull,
         {1, 2},
         {-3, 1},
         "axis bottom 0%\naxis left 75%\n"},
        {"vertical null without one",
         AF::Bottom | AF::Left | AF::YNull,
         {1, 2},
         {},
         "axis bottom 0%\naxis left 0%\n"},
        {"log and inverted",
         AF::Default | AF::XLog | AF::YInverted,
         {1},
         {},
         "axis bottom 0% log\naxis left 0% inverted\n"},
    };
    for (const TCase& c : cases) {
        TChartSettings s = Settings();
        s.Axis.AxisFlags = int32_t(c.flags);
        auto v = Field(c.ys);
        // An empty xs means no X-axis variable, so a null pointer is passed.
        auto xs = c.xs.empty() ? nullptr : Field(c.xs);
        std::string dump = DumpChartModel(Build(v.get(), NewChartOptions, xs.get(), s));
        dump = dump.substr(dump.find("axis"));
        dump = dump.substr(0, dump.find("legend"));
        EXPECT_EQ(dump, c.axes) << c.name;
    }
    // With XPercent, the bottom axis takes XAxisPercent as its position unchanged.
    TChartSettings s = Settings();
    s.Axis.AxisFlags = int32_t(AF::Default | AF::XPercent);
    s.Axis.XAxisPercent = 30;
    auto v = Field({1});
    EXPECT_EQ(Build(v.get(), NewChartOptions, nullptr, s).Bottom.Position, 30);
}

// A logarithmic y axis drops the points whose y is -1 or 0, leaving 1 and 10. A logarithmic x axis
// drops only the point at index 0, leaving 3 of 4.
TEST(ChartModel, LogarithmicAxesSkipValuesAtOrBelowZero) {
    TChartSettings s = Settings();
    s.Axis.AxisFlags = int32_t(AF::Default | AF::YLog);
    auto v = Field({-1, 0, 1, 10});
    const TChartModel m = Build(v.get(), NewChartOptions, nullptr, s);
    ASSERT_EQ(m.Series[0].Points.size(), 2u);
    EXPECT_EQ(m.Series[0].Points[0].Y, 1);
    s.Axis.AxisFlags = int32_t(AF::Default | AF::XLog);
    EXPECT_EQ(Build(v.get(), NewChartOptions, nullptr, s).Series[0].Points.size(), 3u);
}

// A scalar or an empty field gives a not-applicable model, while no value at all gives an
// applicable model with no series.
TEST(ChartModel, ValuesThatAreNoFieldAreNotApplicable) {
    auto scalar = std::make_unique<TNumber>();
    scalar->SetReal(1);
    auto empty = std::make_unique<TNumber>();
    empty->SetLength(0);
    EXPECT_TRUE(Build(scalar.get(), NewChartOptions).NotApplicable);
    EXPECT_TRUE(Build(empty.get(), NewChartOptions).NotApplicable);
    const TChartModel none = Build(nullptr, NewChartOptions);
    EXPECT_FALSE(none.NotApplicable);
    EXPECT_TRUE(none.Series.empty());
}

// --- the settings editors --------------------------------------------------------------------

TEST(ChartAxisEditor, PercentEditsAreLimitedAndCheckedOnApply) {
    struct TCase {
        const char* text;
        double stored;
        const char* shown;
    };
    // On Apply, stored values are clamped into 0..100 while the typed text stays, and spaces
    // around a number are accepted. Text that is no number leaves the stored 12.5 and writes it
    // back into the text.
    const TCase cases[] = {
        {"150", 100, "150"}, {"-5", 0, "-5"}, {" 42.5 ", 42.5, " 42.5 "}, {"abc", 12.5, "12.5"}};
    for (const TCase& c : cases) {
        TChartAxisBlock block;
        block.XAxisPercent = 12.5;
        TChartAxisEditor e;
        e.Open(block);
        EXPECT_EQ(e.XPercentText, "12.5");
        e.SetXPlace(TAxisPlace::Input);
        e.XPercentText = c.text;
        // Editing the text enables Apply, and Apply disables it again.
        EXPECT_TRUE(e.ApplyEnabled());
        e.Apply(block);
        EXPECT_EQ(block.XAxisPercent, c.stored) << c.text;
        EXPECT_EQ(e.XPercentText, c.shown) << c.text;
        EXPECT_FALSE(e.ApplyEnabled());
    }
}

TEST(ChartAxisEditor, ChoicesAndTheirFlags) {
    TChartAxisEditor e;
    TChartAxisBlock block;
    // A reserved byte set before Open must come back unchanged after Apply.
    block.Reserved360[3] = 9;
    e.Open(block);
    EXPECT_TRUE(e.IsDefaultPositions());
    EXPECT_EQ(PercentText(0, 3), "0.0");

    e.UseTopAxis();
    EXPECT_TRUE(e.TopAxis());
    // Choosing the default place for x gives up the top axis and returns to the bottom axis.
    e.SetXPlace(TAxisPlace::Default);
    EXPECT_FALSE(e.TopAxis()) << "the default position goes back to the bottom axis";
    EXPECT_EQ(e.Flags() & 0xFF, AF::Bottom);

    e.NullPositions();
    EXPECT_TRUE(e.IsNullPositions());
    EXPECT_EQ(e.XPlace(), TAxisPlace::Null);
    e.SetYPlace(TAxisPlace::Center);
    EXPECT_EQ(e.YPlace(), TAxisPlace::Center);
    e.UseRightAxis();
    EXPECT_EQ(e.Flags() & (AF::Left | AF::Right), AF::Right);
    // The log and inverted bits lie in the 0xF0000 mask, apart from the placement bits, so
    // DefaultPositions keeps them.
    e.Toggle(AF::YLog);
    e.Toggle(AF::XInverted);
    EXPECT_EQ(e.Flags() & 0xF0000, AF::YLog | AF::XInverted);
    e.DefaultPositions();
    EXPECT_EQ(e.Flags(), AF::Default | AF::YLog | AF::XInverted);

    // Nothing reaches the box before Apply; then the whole block, reserved bytes included.
    EXPECT_EQ(block.AxisFlags, int32_t(AF::Default));
    e.Apply(block);
    EXPECT_EQ(block.AxisFlags, int32_t(AF::Default | AF::YLog | AF::XInverted));
    EXPECT_EQ(block.Reserved360[3], 9);
}

TEST(ChartLegendEditor, MaxSeriesAndEntries) {
    TChartSettings s = Settings();
    // The editor writes straight into the settings it was given, so s shows each change.
    TChartLegendEditor e(s);
    e.SetColor(9, 0x111111);
    // Texts are cut to 24 characters.
    e.SetText(9, "a text that is longer than twenty-four");
    EXPECT_EQ(s.SeriesTexts[9], "a text that is longer th");

    // Leading spaces are accepted, and a count of n gives the last index n - 1. Growing back from
    // 8 to 16 refills the new entries with default colours and "Serie n" texts.
    EXPECT_TRUE(e.SetMaxSeries("    8"));
    EXPECT_EQ(s.SeriesLastIndex(), 7);
    EXPECT_TRUE(e.SetMaxSeries("   16"));
    EXPECT_EQ(s.SeriesLastIndex(), 15);
    EXPECT_EQ(s.SeriesColors[9], DefaultSeriesColors[9]) << "defaults again";
    EXPECT_EQ(s.SeriesTexts[9], "Serie 10");

    // Non-numbers, zero, negatives and empty text are refused and leave the count at 16. A count
    // of 999 is capped at 256, and entry 255 takes DefaultSeriesColors[15], since 255 mod 16 = 15.
    for (const char* ignored : {"abc", "0", "-3", ""})
        EXPECT_FALSE(e.SetMaxSeries(ignored)) << ignored;
    EXPECT_EQ(e.SeriesCount(), 16);
    EXPECT_TRUE(e.SetMaxSeries("999"));
    EXPECT_EQ(e.SeriesCount(), 256);
    EXPECT_EQ(s.SeriesColors[255], DefaultSeriesColors[15]);

    // Item 3 maps to laBottom and item 1 to laLeft, and AlignItem reads back the item index.
    e.SetAlignItem(3);
    EXPECT_EQ(s.LegendAlign, laBottom);
    e.SetAlignItem(1);
    EXPECT_EQ(s.LegendAlign, laLeft);
    EXPECT_EQ(e.AlignItem(), 1);
}

} // namespace
} // namespace quorbel
