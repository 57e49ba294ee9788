/*
 * Turns a chart box's Options word into its series kind, and keeps the legend entry lists, whose
 * texts and colours are always grown or cut together. Entries added later get the default text and
 * colour of their index.
 */
#include "charts/ChartSettings.h"

#include <algorithm>

namespace quorbel {

TSeriesKind SeriesKindOf(uint32_t options) {
    // Fast Line is looked at before Point and Arrow before Bubble.
    static constexpr std::pair<uint32_t, TSeriesKind> Order[] = {
        {CO::Line, TSeriesKind::Line},         {CO::Bar, TSeriesKind::Bar},
        {CO::Pie, TSeriesKind::Pie},           {CO::Area, TSeriesKind::Area},
        {CO::FastLine, TSeriesKind::FastLine}, {CO::Point, TSeriesKind::Point},
        {CO::Arrow, TSeriesKind::Arrow},       {CO::Bubble, TSeriesKind::Bubble}};
    // The first matching entry of Order wins, not the lowest bit. For example, Point|FastLine
    // (0x30) gives FastLine and Point|Bubble (0x50) gives Point.
    for (const auto& [bit, kind] : Order)
        if (options & bit) return kind;
    return TSeriesKind::Line;
}

uint32_t KindBit(TSeriesKind kind) {
    // The enum order matches the CO bits, so Point (4) gives 0x10 and Arrow (7) gives 0x80.
    return uint32_t(1) << static_cast<int>(kind);
}

std::string DefaultSeriesText(int index) {
    return "Serie " + std::to_string(index + 1);
}

uint32_t TChartSettings::SeriesColor(int n) const {
    if (n < 0) n = 0;
    // Colours repeat in a cycle: with 16 entries, series 17 takes the colour of series 1.
    if (SeriesColors.empty()) return DefaultSeriesColors[size_t(n) % DefaultSeriesColors.size()];
    return SeriesColors[size_t(n) % SeriesColors.size()];
}

TChartSettings NewChartSettings(const TChartFont& legendFont) {
    TChartSettings s;
    s.LegendFont = legendFont;
    SetSeriesCount(s, DefaultSeriesEntries);
    return s;
}

void SetSeriesCount(TChartSettings& s, int count) {
    count = std::clamp(count, 1, MaxSeriesEntries);
    // Texts and colours always come in pairs; a list read short is cut to the shorter one.
    const size_t keep = std::min({s.SeriesTexts.size(), s.SeriesColors.size(), size_t(count)});
    s.SeriesTexts.resize(keep);
    s.SeriesColors.resize(keep);
    // Growing 16 entries to 20 adds "Serie 17" to "Serie 20" with DefaultSeriesColors[0..3],
    // because the index wraps at 16.
    for (int i = int(keep); i < count; ++i) {
        s.SeriesTexts.push_back(DefaultSeriesText(i));
        s.SeriesColors.push_back(DefaultSeriesColors[size_t(i) % DefaultSeriesColors.size()]);
    }
}

} // namespace quorbel
