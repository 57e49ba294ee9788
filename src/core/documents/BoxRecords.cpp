#include "documents/BoxRecords.h"

#include <algorithm>
#include <set>

namespace quorbel {

namespace {

TObjFont ToObjFont(const TBoxFont& f) {
    return {f.Name, f.Charset, f.Size, f.Style, static_cast<uint32_t>(f.Color)};
}

TBoxFont ToBoxFont(const TObjFont& f) {
    return {f.Name, f.Charset, f.Size, f.Style, static_cast<int32_t>(f.Color)};
}

TChartAxisBlock ToChartAxis(const TAxisBlock& a) {
    return {a.AxisFlags,     a.Reserved4,      a.XAxisPercent, a.YAxisPercent,
            a.Reserved24,    a.XAxisReference, a.Reserved360};
}

TAxisBlock ToAxisBlock(const TChartAxisBlock& a) {
    return {a.AxisFlags,     a.Reserved4,      a.XAxisPercent, a.YAxisPercent,
            a.Reserved24,    a.XAxisReference, a.Reserved360};
}

// A chart box read without its legend record starts with the legend of a new chart box.
TChartSettings ChartSettingsOf(const TBoxRecord& rec) {
    const TBoxFont& f = rec.BoxFont;
    TChartSettings s;
    if (!rec.Legend) {
        s = NewChartSettings({f.Name, f.Charset, f.Size, f.Style, uint32_t(f.Color)});
    } else {
        const TBoxFont& lf = rec.Legend->Font;
        s.LegendAlign = rec.Legend->Align;
        s.LegendFont = {lf.Name, lf.Charset, lf.Size, lf.Style, uint32_t(lf.Color)};
        for (const TLegendEntry& e : rec.Legend->Entries) {
            s.SeriesTexts.push_back(e.Text.substr(0, SeriesTextMax));
            s.SeriesColors.push_back(uint32_t(e.Color));
        }
    }
    if (rec.Axis) s.Axis = ToChartAxis(*rec.Axis);
    return s;
}

TLegend LegendOf(const TChartSettings& s) {
    const TChartFont& f = s.LegendFont;
    TLegend legend{s.LegendAlign, {f.Name, f.Charset, f.Size, f.Style, int32_t(f.Color)}, {}};
    for (size_t i = 0; i < s.SeriesColors.size(); ++i)
        legend.Entries.push_back({s.SeriesTexts[i], int32_t(s.SeriesColors[i])});
    return legend;
}

// What the rendered box's menu shows right after loading: its kind's items, its sync mode and
// its own check marks. Stacking marks come with ApplyStacking.
void BuildRenderedMenu(TObjBox& box) {
    box.Menu.Build(box.IsChart  ? TMenuKind::Chart
                   : box.IsPlot ? TMenuKind::Plot
                                : TMenuKind::Result);
    box.Menu.CheckSync(box.SyncMode);
    box.Menu.Check(miTransparent, box.Transparent);
    if (box.IsResultBox()) box.Menu.Check(miVertical, (box.Options & BO::VerticalTable) != 0);
}

// A result box shows the text it was saved with until the next calculation; the window
// measures and redraws it in its own fonts.
void PaintLoaded(TObjBox& box) {
    box.Picture.Reset(box.Width, box.Height);
    box.Picture.Fill({0, 0, box.Width, box.Height}, box.BackColor);
    if (box.IsResultBox()) box.Picture.Text(0, 0, box.Text, box.BoxFont, box.Angle);
}

void ApplyRecord(const TBoxRecord& rec, TObjBox& box) {
    box.AnchorCol = rec.AnchorCol;
    box.AnchorRow = rec.AnchorRow;
    box.AnchorDX = rec.AnchorDX;
    box.AnchorDY = rec.AnchorDY;
    box.DragCursor = {rec.DragX, rec.DragY};
    box.Id = rec.Id;
    box.ParentId = rec.ParentId;
    box.ParentDX = rec.ParentDX;
    box.ParentDY = rec.ParentDY;
    box.Transparent = rec.Transparent;
    box.SentToBack = rec.SentToBack;
    box.BroughtToFront = rec.BroughtToFront;
    box.Reference = rec.Reference;
    box.Format = rec.Format;
    box.Text = rec.Text;
    box.BackColor = static_cast<uint32_t>(rec.BackColor);
    box.BoxFont = ToObjFont(rec.BoxFont);
    box.CanvasFont = box.BoxFont;
    box.Options = rec.Options;
    switch (rec.Kind) {
    case TBoxKind::Picture:
        box.Image = rec.Picture;
        return;
    case TBoxKind::TextBox:
        box.TextBoxState = 2;
        box.Rtf = rec.Rtf;
        box.TextOptions = rec.TextOptions;
        return;
    case TBoxKind::Slider:
        box.SyncMode = smNonSync;
        box.Slider.SliderName = rec.SliderName;
        // The track's range before the first calculation holds the position.
        box.Slider.Track.Position =
            std::clamp<int32_t>(rec.TrackPosition, box.Slider.Track.Min, box.Slider.Track.Max);
        box.Slider.Track.LastPosition = box.Slider.Track.Position;
        return;
    case TBoxKind::Rendered:
        box.IsChart = rec.IsChart();
        box.IsPlot = rec.IsPlot();
        // The kind bit the writer adds is the kind, not an option: kept in Options it would
        // stay behind should the box ever change its kind.
        if (box.IsChart)
            box.Options &= ~BoxOption::IsChart;
        else if (box.IsPlot)
            box.Options &= ~BoxOption::IsPlot;
        box.SyncMode = rec.SyncMode <= smObjectSync ? rec.SyncMode : uint8_t(smNonSync);
        box.Angle = rec.Angle;
        // A box turned upwards keeps its bottom edge when it is drawn again.
        if (box.Angle > 0) {
            box.KeepBottom = true;
            box.Bottom = box.Top + box.Height;
        }
        box.AngleChanged = box.Angle != 0;
        if (box.IsChart) box.ChartSettings = ChartSettingsOf(rec);
        BuildRenderedMenu(box);
        if (box.IsChart) SyncChartMenu(box);
        PaintLoaded(box);
        return;
    default:
        return;
    }
}

TBoxExtras ExtrasOf(const TBoxRecord&) {
    TBoxExtras e;
    return e;
}

void PutExtras(const TObjBox& box, const TBoxExtras*, TBoxRecord& rec) {
    switch (rec.Kind) {
    case TBoxKind::Picture:
        rec.Picture = box.Image;
        return;
    case TBoxKind::TextBox:
        rec.Rtf = box.Rtf;
        rec.TextOptions = box.TextOptions;
        return;
    case TBoxKind::Slider:
        rec.SliderName = box.Slider.SliderName;
        rec.TrackPosition = int16_t(std::clamp<int32_t>(box.Slider.Track.LastPosition, 0, 32767));
        return;
    case TBoxKind::Rendered:
        if (!box.IsChart) return;
        rec.Legend = LegendOf(box.ChartSettings);
        rec.Axis = ToAxisBlock(box.ChartSettings.Axis);
        return;
    }
}

int64_t LargestId(const TBoxList& list) {
    int64_t most = 1; // the list's head owns number 1
    for (const auto& b : list.Boxes())
        most = std::max(most, b->Id);
    return most;
}

} // namespace

void RecordsToBoxes(const std::vector<TBoxRecord>& records, TBoxList& list,
                    TBoxExtrasStore& extras) {
    list.DeleteAllBoxes(&list.Document());
    extras.clear();
    int64_t most = 1;
    for (const TBoxRecord& rec : records)
        most = std::max(most, rec.Id);
    std::set<int64_t> taken;
    // The file holds the list's last box first.
    for (auto it = records.rbegin(); it != records.rend(); ++it) {
        const TBoxRecord& rec = *it;
        TObjBox& box = list.CreateAndAnchor(static_cast<uint8_t>(rec.Kind), rec.Left, rec.Top,
                                            rec.Width, rec.Height);
        ApplyRecord(rec, box);
        if (box.Id <= 0 || !taken.insert(box.Id).second) {
            box.Id = ++most;
            taken.insert(box.Id);
        }
        extras[box.Id] = ExtrasOf(rec);
    }
    list.LinkParents();
    list.ApplyStacking();
}

void BoxesToRecords(TBoxList& list, const TBoxExtrasStore& extras,
                    std::vector<TBoxRecord>& records) {
    records.clear();
    int64_t most = LargestId(list);
    std::set<int64_t> taken;
    for (const auto& b : list.Boxes())
        if (b->Id <= 0 || !taken.insert(b->Id).second) b->Id = ++most;
    const int count = list.Count();
    records.reserve(size_t(count));
    for (int i = count - 1; i >= 0; --i) {
        const TObjBox& box = *list.At(i);
        TBoxRecord rec;
        // A text box shown as the picture of its text is still a text box.
        rec.Kind = box.TextBoxState == 2 ? TBoxKind::TextBox : static_cast<TBoxKind>(box.BoxKind);
        rec.AnchorCol = box.AnchorCol;
        rec.AnchorRow = box.AnchorRow;
        rec.AnchorDX = box.AnchorDX;
        rec.AnchorDY = box.AnchorDY;
        rec.Left = box.Left;
        rec.Top = box.Top;
        rec.DragX = box.DragCursor.X;
        rec.DragY = box.DragCursor.Y;
        rec.Width = box.Width;
        rec.Height = box.Height;
        // A slider's record has no place for a number: it gets a new one each time it is read.
        rec.Id = box.BoxKind == bkSlider ? 0 : box.Id;
        rec.ParentId = box.Parent != nullptr ? box.Parent->Id : 0;
        rec.Transparent = box.Transparent;
        rec.SentToBack = box.SentToBack;
        rec.BroughtToFront = box.BroughtToFront;
        rec.Reference = box.Reference;
        rec.Format = box.Format;
        // An undocked box is saved as it stands on the page.
        rec.SyncMode = box.Undocked ? box.SavedSyncMode : box.SyncMode;
        rec.BackColor = static_cast<int32_t>(box.BackColor);
        rec.Angle = box.Angle;
        rec.BoxFont = ToBoxFont(box.BoxFont);
        rec.ParentDX = box.ParentDX;
        rec.ParentDY = box.ParentDY;
        rec.Text = box.Text;
        rec.Options = box.Options;
        if (box.IsRendered()) {
            if (box.IsChart) rec.Options |= BoxOption::IsChart;
            if (box.IsPlot && !box.IsChart) rec.Options |= BoxOption::IsPlot;
        }
        auto e = extras.find(box.Id);
        PutExtras(box, e != extras.end() ? &e->second : nullptr, rec);
        records.push_back(std::move(rec));
    }
    // As the reader resolves it: the parent's place among the records.
    for (TBoxRecord& rec : records) {
        rec.ParentIndex = -1;
        if (rec.Kind != TBoxKind::Rendered || rec.ParentId <= 0) continue;
        for (size_t j = 0; j < records.size(); ++j)
            if (records[j].Id == rec.ParentId) {
                rec.ParentIndex = int(j);
                break;
            }
    }
}

} // namespace quorbel
