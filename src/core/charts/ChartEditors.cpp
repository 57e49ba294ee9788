/*
 * Holds the logic behind the chart axis and legend dialogs. TChartAxisEditor edits the flag word
 * of a working copy of an axis block through Set, which turns Apply on; Apply then reads the
 * percent texts back and copies the block out, so Open must come first. TChartLegendEditor writes
 * straight into its settings, checking indexes against the series count.
 */
#include "charts/ChartEditors.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "values/Numbers.h"

namespace quorbel {

namespace {

// Strips only blanks and tabs from both ends, so a padded edit text such as "  12.5 " still reads
// as a number.
std::string_view Trimmed(std::string_view t) {
    while (!t.empty() && (t.front() == ' ' || t.front() == '\t'))
        t.remove_prefix(1);
    while (!t.empty() && (t.back() == ' ' || t.back() == '\t'))
        t.remove_suffix(1);
    return t;
}

} // namespace

std::string PercentText(double value, int width) {
    char buf[64];
    // Right-aligns with one decimal; the width is only a minimum: 5 at width 4 gives " 5.0",
    // 123.45 at width 3 gives "123.5".
    std::snprintf(buf, sizeof buf, "%*.1f", width, value);
    return buf;
}

void TChartAxisEditor::Open(const TChartAxisBlock& block) {
    work_ = block;
    XPercentText = PercentText(work_.XAxisPercent, 3);
    YPercentText = PercentText(work_.YAxisPercent, 3);
    applyEnabled_ = false;
}

void TChartAxisEditor::Set(uint32_t flags) {
    // Apply becomes enabled even when the flags are unchanged, so any click on a control counts as
    // a change.
    if (flags != Flags()) work_.AxisFlags = int32_t(flags);
    applyEnabled_ = true;
}

void TChartAxisEditor::DefaultPositions() {
    // Already default in the low 16 bits: nothing is written and Apply stays as it was.
    if ((Flags() & 0xFFFF) == AF::Default) return;
    Set((Flags() & ~0xFFFFu) | AF::Default);
}

void TChartAxisEditor::NullPositions() {
    Set((Flags() & ~0x1C1Cu) | AF::XNull | AF::YNull);
}

void TChartAxisEditor::UseTopAxis() {
    Set((Flags() & ~(AF::Top | AF::Bottom)) | AF::Top);
}

void TChartAxisEditor::UseBottomAxis() {
    Set((Flags() & ~AF::Top) | AF::Bottom);
}

void TChartAxisEditor::UseLeftAxis() {
    Set((Flags() & ~AF::Right) | AF::Left);
}

void TChartAxisEditor::UseRightAxis() {
    Set((Flags() & ~(AF::Left | AF::Right)) | AF::Right);
}

void TChartAxisEditor::SetXPlace(TAxisPlace place) {
    const uint32_t f = Flags();
    switch (place) {
    case TAxisPlace::Default:
        // The whole low byte: this also goes back to the bottom axis.
        return Set((f & ~0xFFu) | AF::Bottom);
    case TAxisPlace::Center:
        return Set((f & ~(AF::XNull | AF::XPercent)) | AF::XCenter);
    case TAxisPlace::Null:
        return Set((f & ~(AF::XCenter | AF::XPercent)) | AF::XNull);
    case TAxisPlace::Input:
        return Set((f & ~(AF::XCenter | AF::XNull)) | AF::XPercent);
    }
}

void TChartAxisEditor::SetYPlace(TAxisPlace place) {
    const uint32_t f = Flags();
    switch (place) {
    case TAxisPlace::Default:
        return Set((f & ~0xFF00u) | AF::Left);
    case TAxisPlace::Center:
        return Set((f & ~(AF::YNull | AF::YPercent)) | AF::YCenter);
    case TAxisPlace::Null:
        return Set((f & ~(AF::YCenter | AF::YPercent)) | AF::YNull);
    case TAxisPlace::Input:
        return Set((f & ~(AF::YCenter | AF::YNull)) | AF::YPercent);
    }
}

namespace {

TAxisPlace PlaceOf(uint32_t f, uint32_t center, uint32_t null, uint32_t input) {
    // Checked in this order, so when several bits are set Center wins over Null and Null over
    // Input; none set means Default.
    if (f & center) return TAxisPlace::Center;
    if (f & null) return TAxisPlace::Null;
    if (f & input) return TAxisPlace::Input;
    return TAxisPlace::Default;
}

} // namespace

TAxisPlace TChartAxisEditor::XPlace() const {
    return PlaceOf(Flags(), AF::XCenter, AF::XNull, AF::XPercent);
}

TAxisPlace TChartAxisEditor::YPlace() const {
    return PlaceOf(Flags(), AF::YCenter, AF::YNull, AF::YPercent);
}

void TChartAxisEditor::Toggle(uint32_t bit) {
    Set(Flags() ^ bit);
}

void TChartAxisEditor::ReadPercent(std::string& text, double& value) {
    long double read = 0;
    // A text that is no number, or reads as infinity or NaN, is rewritten from the current value
    // at width 4, and the value is kept.
    if (!ReadRealText(Trimmed(text), read) || !std::isfinite(double(read))) {
        text = PercentText(value, 4);
        return;
    }
    // Out-of-range numbers are limited, not refused: "150" stores 100, "-3" stores 0, while the
    // text stays as typed.
    value = std::clamp(double(read), 0.0, 100.0);
}

void TChartAxisEditor::Apply(TChartAxisBlock& target) {
    // Only axes set to Input Percent read their texts; the other percent keeps what the working
    // copy held.
    if (Flags() & AF::YPercent) ReadPercent(YPercentText, work_.YAxisPercent);
    if (Flags() & AF::XPercent) ReadPercent(XPercentText, work_.XAxisPercent);
    target = work_;
    applyEnabled_ = false;
}

bool TChartLegendEditor::SetMaxSeries(std::string_view text) {
    long double read = 0;
    // The negated comparison also refuses NaN; a fraction is cut down, so "16.7" asks for 16
    // series.
    if (!ReadRealText(Trimmed(text), read) || !(read >= 1)) return false;
    const int count = read > MaxSeriesEntries ? MaxSeriesEntries : int(read);
    if (count == SeriesCount()) return false;
    SetSeriesCount(s_, count);
    return true;
}

void TChartLegendEditor::SetAlignItem(int item) {
    // Same order as LegendAlignItems, so the combo box index maps straight to an alignment.
    static constexpr uint8_t Aligns[] = {laRight, laLeft, laTop, laBottom};
    if (item < 0 || item > 3) return;
    s_.LegendAlign = Aligns[item];
}

int TChartLegendEditor::AlignItem() const {
    // Any value other than left, top or bottom reads as item 0, Right.
    switch (s_.LegendAlign) {
    case laLeft:
        return 1;
    case laTop:
        return 2;
    case laBottom:
        return 3;
    default:
        return 0;
    }
}

void TChartLegendEditor::SetColor(int index, uint32_t color) {
    // Indexes outside 0 .. SeriesCount() - 1 are ignored.
    if (index >= 0 && index < SeriesCount()) s_.SeriesColors[size_t(index)] = color;
}

void TChartLegendEditor::SetText(int index, std::string_view text) {
    if (index >= 0 && index < SeriesCount())
        s_.SeriesTexts[size_t(index)] = std::string(text.substr(0, SeriesTextMax));
}

} // namespace quorbel
