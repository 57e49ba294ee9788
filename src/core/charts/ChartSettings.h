#pragma once
// What a chart box keeps of its chart: the series kind and option bits of its Options word, the
// legend (alignment, font, a text and a colour per series entry) and the axis block that the
// axes dialog copies and the worksheet file keeps whole. Colours are 0x00BBGGRR.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "worksheet/Edit.h"

namespace quorbel {

// Bits of a chart box's Options word. The low byte holds exactly one series kind bit.
namespace CO {
constexpr uint32_t Line = 0x01;
constexpr uint32_t Bar = 0x02;
constexpr uint32_t Pie = 0x04;
constexpr uint32_t Area = 0x08;
constexpr uint32_t Point = 0x10;
constexpr uint32_t FastLine = 0x20;
constexpr uint32_t Bubble = 0x40;
constexpr uint32_t Arrow = 0x80;
constexpr uint32_t KindBits = 0xFF;
constexpr uint32_t Draw3D = 0x2000;
constexpr uint32_t ShowAxis = 0x4000;
constexpr uint32_t ShowMarks = 0x8000;
constexpr uint32_t ShowLegends = 0x10000;
constexpr uint32_t UseXYPositions = 0x200000;
} // namespace CO

enum class TSeriesKind : uint8_t { Line, Bar, Pie, Area, Point, FastLine, Bubble, Arrow };

// The kind of the lowest kind bit, in the order Line, Bar, Pie, Area, Fast Line, Point, Arrow,
// Bubble; Line without any.
TSeriesKind SeriesKindOf(uint32_t options);
uint32_t KindBit(TSeriesKind kind);

// Bits of AxisFlags.
namespace AF {
constexpr uint32_t Top = 0x0001;
constexpr uint32_t Bottom = 0x0002;
constexpr uint32_t XCenter = 0x0004;
constexpr uint32_t XNull = 0x0008;
constexpr uint32_t XPercent = 0x0010;
constexpr uint32_t XPositions = XCenter | XNull | XPercent;
constexpr uint32_t Left = 0x0100;
constexpr uint32_t Right = 0x0200;
constexpr uint32_t YCenter = 0x0400;
constexpr uint32_t YNull = 0x0800;
constexpr uint32_t YPercent = 0x1000;
constexpr uint32_t YPositions = YCenter | YNull | YPercent;
constexpr uint32_t XLog = 0x10000;
constexpr uint32_t YLog = 0x20000;
constexpr uint32_t XInverted = 0x40000;
constexpr uint32_t YInverted = 0x80000;
constexpr uint32_t Default = Bottom | Left;
} // namespace AF

// The axis block, byte for byte what a worksheet file keeps; the reserved bytes of a block read
// from a file go back unchanged.
struct TChartAxisBlock {
    int32_t AxisFlags = AF::Default;
    std::array<uint8_t, 4> Reserved4{};
    double XAxisPercent = 0;
    double YAxisPercent = 0;
    std::array<uint8_t, 80> Reserved24{};
    std::array<TXChar, 32> XAxisReference{}; // empty when the first cell is zero
    std::array<uint8_t, 552> Reserved360{};
    friend bool operator==(const TChartAxisBlock&, const TChartAxisBlock&) = default;
};

struct TChartFont {
    std::string Name;
    int32_t Charset = 0;
    int32_t Size = 0; // points
    uint8_t Style = 0;
    uint32_t Color = 0;
    friend bool operator==(const TChartFont&, const TChartFont&) = default;
};

constexpr int MaxSeriesEntries = 256;
constexpr int DefaultSeriesEntries = 16;
constexpr size_t SeriesTextMax = 24;

constexpr std::array<uint32_t, 16> DefaultSeriesColors = {
    0x0000FF, 0x008000, 0x00FFFF, 0xFF0000, 0x808080, 0xFF00FF, 0x808000, 0x800000,
    0x000080, 0x00FF00, 0x008080, 0x800080, 0xC0C0C0, 0xFFFF00, 0x000000, 0xF0CAA6};

// "Serie " and n counted from 1.
std::string DefaultSeriesText(int index);

enum TLegendAlign : uint8_t { laLeft = 0, laRight = 1, laTop = 2, laBottom = 3 };

struct TChartSettings {
    uint8_t LegendAlign = laRight;
    TChartFont LegendFont;
    // One text (at most 24 characters) and one colour per legend entry, as many of each.
    std::vector<std::string> SeriesTexts;
    std::vector<uint32_t> SeriesColors;
    TChartAxisBlock Axis;

    // The number of legend entries minus one; -1 without entries.
    int32_t SeriesLastIndex() const { return int32_t(SeriesColors.size()) - 1; }
    // The colour of series (or slice) n; the default colours while there are no entries.
    uint32_t SeriesColor(int n) const;
    friend bool operator==(const TChartSettings&, const TChartSettings&) = default;
};

// A new chart box's settings: 16 default entries, legend on the right in the given font, the
// axes left and bottom in their default positions.
TChartSettings NewChartSettings(const TChartFont& legendFont);

// Shortens or lengthens the entry lists to count (1..256); new entries get the default colour
// and text of their number, so shrinking and growing again restores the defaults.
void SetSeriesCount(TChartSettings& settings, int count);

// The options of a new chart box: line series, axes and legend shown.
constexpr uint32_t NewChartOptions = CO::Line | CO::ShowAxis | CO::ShowLegends;

} // namespace quorbel
