#include "documents/BoxRecords.h"

#include <memory>

#include <gtest/gtest.h>

#include "../worksheet/TestFeedback.h"
#include "FileBuilder.h"
#include "calc/Errors.h"
#include "documents/WorksheetFile.h"
#include "worksheet/State.h"

namespace quorbel {
namespace {

using namespace quorbel::test;

TBoxRecord Placed(TBoxKind kind, int32_t n, int64_t id) {
    TBoxRecord b;
    b.Kind = kind;
    b.AnchorCol = n;
    b.AnchorRow = n + 1;
    b.AnchorDX = -n;
    b.AnchorDY = n % 3;
    b.Left = 10 * n;
    b.Top = 20 * n;
    b.DragX = 300 + n;
    b.DragY = 400 + n;
    b.Width = 50 + n;
    b.Height = 30 + n;
    b.Id = id;
    return b;
}

TBoxRecord Rendered(int32_t n, int64_t id, std::string_view ref) {
    TBoxRecord b = Placed(TBoxKind::Rendered, n, id);
    b.Reference = Ref(ref);
    b.SyncMode = smGridSync;
    b.BoxFont = {"Courier New", 0, 14, 0, 0xFF0000};
    b.Options = BoxOption::DefaultTableFont;
    return b;
}

// Every kind of box, file order (the list's last box first), with what only the file keeps.
std::vector<TBoxRecord> EveryKind() {
    TBoxRecord result = Rendered(1, 2, "x");
    result.Format = "U = #.##\\k V";
    result.Text = "U = 12.35 kV";
    result.Angle = 450;
    result.SyncMode = smNonSync;
    result.BackColor = 0x00FFEE;
    result.BoxFont = {"Arial", 1, 12, 3, 0x123456};

    TBoxRecord table = Rendered(2, 3, "v");
    table.Options |= BoxOption::Vertical;
    table.Transparent = true;
    table.SentToBack = true;

    TBoxRecord child = Rendered(3, 4, "y");
    child.SyncMode = smObjectSync;
    child.ParentId = 2;
    child.ParentDX = 15;
    child.ParentDY = -7;

    TBoxRecord picture = Placed(TBoxKind::Picture, 4, 5);
    picture.Picture = {TPictureFormat::Jpeg, {0xFF, 0xD8, 1, 2, 3, 0xFF, 0xD9}};
    picture.Transparent = true;

    TBoxRecord chart = Rendered(5, 6, "v");
    chart.Options = BoxOption::IsChart | 0x3;
    chart.SyncMode = smNonSync;
    chart.Legend = TLegend{2, {"Arial", 0, 8, 1, 0x10}, {{"one", 0xFF}, {"two", 0xFF00}}};
    chart.Axis.emplace();
    chart.Axis->XAxisPercent = 12.5;
    chart.Axis->Reserved360[7] = 0x42;
    chart.Axis->XAxisReference = Ref("t");

    TBoxRecord plot = Rendered(6, 7, "f");
    plot.Options = BoxOption::IsPlot;
    plot.Format = "plot1";

    TBoxRecord text = Placed(TBoxKind::TextBox, 7, 8);
    text.Rtf = "{\\rtf1\\ansi {\\b bold} text}";
    text.TextOptions = {false, true, 2};

    TBoxRecord slider = Placed(TBoxKind::Slider, 8, 0); // the file keeps no number for it
    slider.Reference = Ref("k");
    slider.SliderName = "speed";
    slider.TrackPosition = 17;

    std::vector<TBoxRecord> boxes = {slider, text, plot, chart, picture, child, table, result};
    // As the reader resolves the parent: the place of box 2 in this list.
    boxes[5].ParentIndex = 7;
    return boxes;
}

class BoxRecordsTest : public ::testing::Test {
protected:
    TErrorsScope errors;
    TProgramStateScope state;
    TCountingFeedback feedback;
    std::unique_ptr<TEditText> page = NewPage(feedback);
    TBoxList list{*page};
    TBoxExtrasStore extras;
};

TEST_F(BoxRecordsTest, EveryKindComesBackAsItWasRead) {
    const std::vector<TBoxRecord> records = EveryKind();
    RecordsToBoxes(records, list, extras);

    ASSERT_EQ(list.Count(), 8);
    // List order is the reverse of file order.
    const TObjBox& result = *list.At(0);
    EXPECT_TRUE(result.IsResultBox());
    EXPECT_EQ(result.Id, 2);
    EXPECT_EQ(result.Text, "U = 12.35 kV");
    EXPECT_TRUE(result.KeepBottom); // a box turned upwards keeps its bottom edge
    const TObjBox& child = *list.At(2);
    ASSERT_EQ(child.Parent, &result);
    EXPECT_EQ(result.ChildCount, 1);
    EXPECT_TRUE(list.At(4)->IsChart);
    EXPECT_EQ(list.At(4)->Options, 0x3u) << "the kind bit is not kept as an option";
    // The chart's legend and axis block live in the box, reserved bytes and all.
    const TChartSettings& chartSettings = list.At(4)->ChartSettings;
    EXPECT_EQ(ReferenceText(chartSettings.Axis.XAxisReference), "t");
    EXPECT_EQ(chartSettings.Axis.XAxisPercent, 12.5);
    EXPECT_EQ(chartSettings.Axis.Reserved360[7], 0x42);
    EXPECT_EQ(chartSettings.SeriesTexts, (std::vector<std::string>{"one", "two"}));
    EXPECT_EQ(chartSettings.SeriesLastIndex(), 1);
    EXPECT_EQ(chartSettings.LegendAlign, laTop);
    EXPECT_TRUE(list.At(5)->IsPlot);
    EXPECT_EQ(list.At(6)->TextBoxState, 2);
    EXPECT_EQ(list.StackOrder().front(), list.At(1)); // sent to the back
    EXPECT_TRUE(list.At(1)->Menu[miVertical].Checked);
    EXPECT_TRUE(list.At(1)->Menu[miTransparent].Checked);
    EXPECT_TRUE(child.Menu[miObjectSync].Checked);

    std::vector<TBoxRecord> back;
    BoxesToRecords(list, extras, back);
    ASSERT_EQ(back.size(), records.size());
    for (size_t i = 0; i < records.size(); ++i)
        EXPECT_EQ(back[i], records[i]) << "record " << i;
}

// The same through the file's bytes: what the reader makes of a written worksheet goes live
// and comes back unchanged, and writes the same bytes again.
TEST_F(BoxRecordsTest, FileRecordsSurviveTheLiveList) {
    TWorksheetModel model;
    model.Version = WorksheetVersion;
    model.Boxes = EveryKind();
    TBytes bytes;
    ASSERT_TRUE(WriteWorksheet(model, bytes));
    TWorksheetModel read;
    ASSERT_TRUE(ReadWorksheet(bytes, read));

    RecordsToBoxes(read.Boxes, list, extras);
    TWorksheetModel again = read;
    BoxesToRecords(list, extras, again.Boxes);
    EXPECT_EQ(again.Boxes, read.Boxes);
    TBytes second;
    ASSERT_TRUE(WriteWorksheet(again, second));
    EXPECT_EQ(second, bytes);
}

TEST_F(BoxRecordsTest, LoadingReplacesTheBoxesAndTheirExtras) {
    RecordsToBoxes(EveryKind(), list, extras);
    const std::vector<TBoxRecord> one = {Rendered(1, 2, "z")};
    RecordsToBoxes(one, list, extras);
    ASSERT_EQ(list.Count(), 1);
    EXPECT_EQ(extras.size(), 1u);
    std::vector<TBoxRecord> back;
    BoxesToRecords(list, extras, back);
    EXPECT_EQ(back, one);
}

// Boxes made on the page have no number yet; numbers repeated by a damaged file are made
// unique. Either way the extras and the Object Sync links follow the box.
TEST_F(BoxRecordsTest, NewAndRepeatedIdsBecomeUnique) {
    std::vector<TBoxRecord> records = {Placed(TBoxKind::Picture, 1, 4),
                                       Placed(TBoxKind::Picture, 2, 4)};
    records[0].Picture.Bytes = {1};
    records[1].Picture.Bytes = {2};
    RecordsToBoxes(records, list, extras);
    ASSERT_EQ(list.Count(), 2);
    EXPECT_NE(list.At(0)->Id, list.At(1)->Id);

    TObjBox& parent = list.CreateRenderedBox(TRenderedKind::Result);
    TObjBox& child = list.CreateRenderedBox(TRenderedKind::Result);
    child.Parent = &parent;
    child.SyncMode = smObjectSync;
    ++parent.ChildCount;
    TObjBox& chart = list.CreateRenderedBox(TRenderedKind::Chart);
    chart.ChartSettings.Axis.XAxisReference = Ref("t");

    std::vector<TBoxRecord> back;
    BoxesToRecords(list, extras, back);
    ASSERT_EQ(back.size(), 5u);
    EXPECT_EQ(back[4].Picture.Bytes, std::vector<uint8_t>{2});
    EXPECT_EQ(back[3].Picture.Bytes, std::vector<uint8_t>{1});
    EXPECT_NE(parent.Id, 0);
    EXPECT_EQ(back[1].ParentId, parent.Id);
    EXPECT_EQ(back[1].ParentIndex, 2);
    EXPECT_TRUE(back[0].IsChart());
    ASSERT_TRUE(back[0].Axis.has_value());
    EXPECT_EQ(back[0].Axis->XAxisReference, Ref("t"));

    // Numbers once given stay.
    std::vector<TBoxRecord> again;
    BoxesToRecords(list, extras, again);
    EXPECT_EQ(again, back);
}

} // namespace
} // namespace quorbel
