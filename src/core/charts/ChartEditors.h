#pragma once
// The chart settings dialogs without their widgets. TChartAxisEditor works on a copy of a chart
// box's axis block until "Apply"; TChartLegendEditor changes the settings it is given at once.
// The dialogs show what these say and call them from their controls.

#include <string>
#include <string_view>

#include "charts/ChartSettings.h"

namespace quorbel {

// The radio choices of the axes dialog's position groups.
enum class TAxisPlace : uint8_t { Default, Center, Null, Input };

class TChartAxisEditor {
public:
    // Copies the box's block; the percent edits show its percent values.
    void Open(const TChartAxisBlock& block);

    const TChartAxisBlock& Work() const { return work_; }
    uint32_t Flags() const { return uint32_t(work_.AxisFlags); }
    bool ApplyEnabled() const { return applyEnabled_; }

    // "Axes Default Positions"
    void DefaultPositions();
    void NullPositions();
    bool IsDefaultPositions() const { return (Flags() & 0xFFFF) == AF::Default; }
    bool IsNullPositions() const { return (Flags() & AF::XNull) && (Flags() & AF::YNull); }
    // "X Axis Type", "Y Axis Type"
    void UseTopAxis();
    void UseBottomAxis();
    void UseLeftAxis();
    void UseRightAxis();
    bool TopAxis() const { return (Flags() & AF::Top) != 0; }
    bool RightAxis() const { return (Flags() & AF::Right) != 0; }
    // "X Axis Position", "Y Axis Position"
    void SetXPlace(TAxisPlace place);
    void SetYPlace(TAxisPlace place);
    TAxisPlace XPlace() const;
    TAxisPlace YPlace() const;
    // "X Axis Options", "Y Axis Options"
    void Toggle(uint32_t bit);

    // The percent edits' texts.
    std::string XPercentText, YPercentText;

    // Reads the percent edits of the axes at "Input Percent" (limited to 0..100; a text that is
    // no number is replaced by the current value) and writes the whole block into target.
    void Apply(TChartAxisBlock& target);

private:
    void Set(uint32_t flags);
    static void ReadPercent(std::string& text, double& value);

    TChartAxisBlock work_;
    bool applyEnabled_ = false;
};

// A percent as the edits show it: one decimal.
std::string PercentText(double value, int width);

// "Max Series" items and "Legend Align" items, as the combo boxes list them.
inline constexpr std::string_view MaxSeriesItems[] = {"    8", "   16", "   24", "   32", "   48",
                                                      "   64", "  128", "  192", "  256"};
inline constexpr std::string_view LegendAlignItems[] = {"Right", "Left", "Top", "Bottom"};

class TChartLegendEditor {
public:
    explicit TChartLegendEditor(TChartSettings& settings) : s_(settings) {}

    // "Max Series": a count above 256 is 256; a text that is no number or a count below 1
    // changes nothing. Answers whether the count changed.
    bool SetMaxSeries(std::string_view text);
    int SeriesCount() const { return int(s_.SeriesColors.size()); }
    // "Legend Align": the index of LegendAlignItems.
    void SetAlignItem(int item);
    int AlignItem() const;
    void SetColor(int index, uint32_t color);
    // At most 24 characters are kept.
    void SetText(int index, std::string_view text);

private:
    TChartSettings& s_;
};

} // namespace quorbel
