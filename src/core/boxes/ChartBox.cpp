/*
 * Creates chart boxes and changes their series kind and options. box.Options holds the series kind
 * and the option bits, and the menu's ChartSerie and ChartOptions are a copy that SyncChartMenu
 * derives from them. Each command changes Options first, then resyncs the menu, then redraws the
 * chart and records an undo step.
 */
#include "boxes/ObjectBoxes.h"

namespace quorbel {

namespace {

// The series kinds and options in the order their menu items stand.
constexpr TSeriesKind SerieItems[] = {TSeriesKind::Line,  TSeriesKind::FastLine, TSeriesKind::Area,
                                      TSeriesKind::Point, TSeriesKind::Bar,      TSeriesKind::Pie,
                                      TSeriesKind::Arrow, TSeriesKind::Bubble};
// Bit i of Menu.ChartOptions mirrors OptionItems[i]; e.g. Options with ShowAxis and ShowLegends
// set gives ChartOptions 0b01001, which is 9.
constexpr uint32_t OptionItems[] = {CO::ShowAxis, CO::Draw3D, CO::ShowMarks, CO::ShowLegends,
                                    CO::UseXYPositions};

} // namespace

void SyncChartMenu(TObjBox& box) {
    const TSeriesKind kind = SeriesKindOf(box.Options);
    // If the kind matches none of the eight items, ChartSerie keeps its previous value.
    for (int i = 0; i < 8; ++i)
        if (SerieItems[i] == kind) box.Menu.ChartSerie = uint8_t(i);
    box.Menu.ChartOptions = 0;
    for (int i = 0; i < 5; ++i)
        if (box.Options & OptionItems[i]) box.Menu.ChartOptions |= uint8_t(1 << i);
}

TObjBox* TBoxList::InsertChartBox() {
    if (document_.CheckPageLock()) return nullptr;
    TObjBox& box = CreateRenderedBox(TRenderedKind::Chart);
    box.Width = 360;
    box.Height = 240;
    box.Bottom = box.Top + box.Height;
    box.BoxFont.Name = "Arial";
    box.BoxFont.Size = 8;
    const TObjFont& f = box.BoxFont;
    box.ChartSettings = NewChartSettings({f.Name, f.Charset, f.Size, f.Style, f.Color});
    // Clears the kind bits, 3D and marks, then ORs in NewChartOptions; other bits of Options, such
    // as DefaultTableFont set by CreateRenderedBox, survive.
    box.Options = (box.Options & ~(CO::KindBits | CO::Draw3D | CO::ShowMarks)) | NewChartOptions;
    SyncChartMenu(box);
    box.Picture.Reset(box.Width, box.Height);
    if (Observer != nullptr) Observer->BoxContentChanged(box);
    Notify(box);
    UndoStep();
    return &box;
}

void TBoxList::SetChartSerie(TObjBox& box, int item) {
    // item is a menu index from 0 to 7; other values and boxes that are not charts are ignored.
    if (!box.IsChart || item < 0 || item >= 8) return;
    box.Options = (box.Options & ~CO::KindBits) | KindBit(SerieItems[item]);
    SyncChartMenu(box);
    ChartSettingsChanged(box);
}

void TBoxList::ToggleChartOption(TObjBox& box, int item) {
    if (!box.IsChart || item < 0 || item >= 5) return;
    // XOR toggles exactly one option bit, so a second call with the same item undoes the first.
    box.Options ^= OptionItems[item];
    SyncChartMenu(box);
    ChartSettingsChanged(box);
}

void TBoxList::ChartSettingsChanged(TObjBox& box) {
    DrawChart(box);
    UndoStep();
}

void TBoxList::DrawChart(TObjBox& box) {
    if (!box.IsChart) return;
    Notify(box);
    if (Observer != nullptr) Observer->BoxContentChanged(box);
}

} // namespace quorbel
