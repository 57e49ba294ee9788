// Hand-built files with every record at the offsets of the format's tables: the reader must
// find each field where it stands, and the writer must produce the same bytes again.

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>

#include <gtest/gtest.h>

#include "FileBuilder.h"
#include "calc/Errors.h"
#include "documents/WorksheetFile.h"
#include "worksheet/State.h"

namespace quorbel {
namespace {

using namespace quorbel::test;

// The header is 48 bytes. The anchor cell is at 0 and 4, with offsets fixed at -3 and -2 at 8 and
// 12. Position is at 16 and 20, the drag point is fixed at 7 and 8 at 24 and 28, and size is at 32
// and 36. The kind byte is at 40, and at 44 is the count of payload bytes that follow the record,
// outside the record's own length of 48.
TRec BoxHeader(int32_t anchorCol, int32_t anchorRow, int32_t left, int32_t top, int32_t width,
               int32_t height, uint8_t kind, int32_t size) {
    TRec h(48);
    h.I32(0, anchorCol).I32(4, anchorRow).I32(8, -3).I32(12, -2).I32(16, left).I32(20, top);
    h.I32(24, 7).I32(28, 8).I32(32, width).I32(36, height).U8(40, kind).I32(44, size);
    return h;
}

// The page record is 128 bytes, with the text length at 36. The text follows outside the record's
// length.
TRec PageHeader(std::string_view name, size_t textSize) {
    return TRec(128).Str(0, name).I32(36, int32_t(textSize));
}

// The box number is at 0, and the sent-to-back and brought-to-front words are at 8 and 10, where
// -1 reads as set and 0 as clear.
TRec ObjExtd(int32_t id, int16_t back, int16_t front) {
    return TRec(32).I32(0, id).I16(8, back).I16(10, front);
}

// 'y' in plane 1 with the given flags, the rest of the 32 reference cells zero.
void OneCellReference(TRec& r, size_t at, uint8_t ch, uint8_t flags0 = 0, uint8_t flags1 = 0) {
    // Each reference cell is 8 bytes and a reference is 32 cells, 256 bytes, so one placed at 16
    // ends at 272, where the format string starts.
    r.Raw(at, {ch, flags0, flags1, 0, 0, 0, 0, 0});
}

TByteList Bitmap() {
    TByteList bmp = {'B', 'M', 30, 0, 0, 0, 0, 0, 0, 0, 26, 0, 0, 0};
    // The loop pads with counting bytes 0 to 15 until the bitmap is 30 bytes long.
    for (uint8_t i = 0; bmp.size() < 30; ++i)
        bmp.push_back(i);
    return bmp;
}

// Every record kind once, in the order the writer puts them.
TByteList EveryRecordFile() {
    TFile f;
    // VERSION is 16 bytes, with the version text as a short string at 0.
    f.Version("04.46.00").Number("PAGE", 1);

    // Row-major order: (3,1), then (2,2) with only an overlay cell, then (200,2).
    TByteList cells;
    AddEntry(cells, 3, 1, {'a', 0x01, 0x01, 0x00, 0, 0, 0, 0}, {0, 0, 0, 0, 0, 0, 0, 0});
    AddEntry(cells, 2, 2, {0, 0, 0, 0, 0, 0, 0, 0}, {0, 0, 0, 0, 0x02, 0x00, 0x02, 0});
    // The test expects plane-1 byte 0x20 to read as Remark, and overlay bytes 3, 4 and 0x01 to
    // read as RootLevel, RootBottom and OverlineMask.
    AddEntry(cells, 200, 2, {'b', 0x00, 0x00, 0x20, 0, 0, 0, 0}, {3, 1, 4, 0, 0, 0x01, 0, 0});
    // The record length of 4 covers only the uncompressed size, 3 entries of 24 bytes, which is
    // 72. The zlib stream follows outside that length.
    f.Tag("GRID3").I32(4).I32(int32_t(cells.size())).Bytes(Zlib(cells, Z_DEFAULT_COMPRESSION));

    // Flags use 0xFF for on and 0 for off.
    f.Flag("EQUAL", 0).Flag("PAGELCK", 0xFF).Flag("RAD", 0).Flag("SHOWEXP", 0xFF);
    f.Flag("GRIDLN", 0xFF).Number("FONTSZ", 12);
    f.Record("CSRPOS", TRec(8).I32(0, 5).I32(4, 7));
    f.Record("CELLSZ", TRec(8).I32(0, 14).I32(4, 20));
    f.Number("FREECOL", 3).Flag("LINKLTS", 0).Flag("FIXMODE", 0xFF).Number("PRECDIG", 4);

    const std::string prog = "x:=1\r\n", data = "1 2 3\r\n", php = "<?PHP\r\n\r\n?>\r\n";
    f.Record("PROG", PageHeader("Main", prog.size())).Text(prog);
    f.Record("TEXT", PageHeader("Data", data.size())).Text(data);
    f.Record("PHP", PageHeader("Web", php.size())).Text(php);

    // Kind 8 is read as a JPEG picture, and its four payload bytes follow the header unchanged.
    f.Record("IMAGE", BoxHeader(4, 5, 100, 60, 64, 32, 8, 4)).Bytes({0xFF, 0xD8, 0xFF, 0xD9});
    // OBJTRNS and OBjEXTD name no box; they apply to the box written just before them.
    f.Flag("OBJTRNS", 0xFF).Record("OBjEXTD", ObjExtd(3, 0, -1));

    TByteList bmp = Bitmap();
    // Kind 16 is a bitmap. Its header size is the uncompressed 30 bytes, while the payload is
    // stored zlib-compressed, so the reader must inflate it back to `Bitmap()`.
    f.Record("IMAGE", BoxHeader(6, 7, 140, 80, 10, 10, 16, int32_t(bmp.size())));
    f.Bytes(Zlib(bmp, Z_BEST_COMPRESSION));
    f.Flag("OBJTRNS", 0).Record("OBjEXTD", ObjExtd(4, -1, 0));

    const std::string rtf = "{\\rtf1 hello}";
    f.Record("TEXTBOX", BoxHeader(8, 9, 160, 100, 200, 120, 4, int32_t(rtf.size()))).Text(rtf);
    f.Flag("OBJTRNS", 0).Record("OBjEXTD", ObjExtd(5, 0, 0));
    // Text box popup options: word wrap off at 0, read-only on at 1, and scroll bars set to 3 at
    // 2.
    f.Record("TBPOPUP", TRec(24).U8(0, 0).U8(1, 0xFF).U8(2, 3));

    // The rendered-box block is 472 bytes. It holds the number at 0, the parent number at 8 (0 for
    // none), the reference at 16 and the format at 272. Sync mode is at 305, back colour at 308,
    // transparency at 312 and angle at 316. Font name, charset, size, style and colour are at 320,
    // 364, 368, 372 and 376. Parent offsets are at 380 and 384, back and front flags at 388 and
    // 389, text at 390 and option bits at 460.
    TRec chart(472);
    chart.I64(0, 6).I64(8, 0).Str(272, "Chart1").U8(305, 1).I32(308, 0xFFFFFF).U8(312, 0);
    OneCellReference(chart, 16, 'y');
    chart.I32(316, 0).Str(320, "Arial").I32(364, 1).I32(368, 8).U8(372, 0x05).I32(376, 0xFF0000);
    chart.I32(380, 0).I32(384, 0).U8(388, 0).U8(389, 0xFF).Str(390, "Result");
    // The test expects these option bits to mark a chart; the result box's lone 0x20000 does not.
    chart.I32(460, 0x1000 | 0x10000 | 0x20000);
    f.Record("RESLTBX", BoxHeader(10, 11, 200, 120, 360, 240, 32, 472)).Bytes(chart.b);
    // The legend and axis records attach to the chart before them. The legend align is at 4, and
    // the font name, charset, size, style and colour are at 5, 46, 48, 52 and 56.
    f.Record("CLEGCTR", TRec(60)
                            .I32(0, 1)
                            .U8(4, 3)
                            .Str(5, "Tahoma")
                            .U8(46, 2)
                            .I32(48, 9)
                            .U8(52, 1)
                            .I32(56, 0x00FF00));
    // Each CLEGDAT adds one entry in file order, with text at 0 and colour at 28.
    f.Record("CLEGDAT", TRec(32).Str(0, "first").I32(28, 0xFF));
    f.Record("CLEGDAT", TRec(32).Str(0, "second").I32(28, 0xFF00));
    TRec axis(912);
    axis.I32(0, 0x10A).Raw(4, {1, 2, 3, 4}).F64(8, 12.5).F64(16, 87.5).Raw(24, {9, 9});
    OneCellReference(axis, 104, 'x');
    // The reserved block starts at 360 and runs to the end of the 912 bytes, so byte 911 is
    // `Reserved360[551]`.
    axis.Raw(360, {7}).Raw(911, {0xEE});
    f.Record("CHAXIS2", axis);

    TRec result(472);
    // Parent number 6 names the chart, which the reader resolves to its index in Boxes, 3.
    result.I64(0, 7).I64(8, 6).Str(272, "#.##").U8(305, 2).I32(308, 0xEEEEEE).U8(312, 0xFF);
    OneCellReference(result, 16, 'z', 0x00, 0x02); // subscript
    result.I32(316, 450).Str(320, "Courier New").I32(364, 0).I32(368, 10).U8(372, 2);
    // With the back flag on and the front flag off, this box reads as sent to back without any
    // extras record.
    result.I32(376, 0xFF).I32(380, 15).I32(384, -20).U8(388, 0xFF).U8(389, 0).Str(390, "3.14");
    result.I32(460, 0x20000);
    f.Record("RESLTBX", BoxHeader(12, 13, 215, 100, 80, 18, 32, 472)).Bytes(result.b);

    TRec plot(472);
    plot.I64(0, 8).Str(272, "Plot1").U8(305, 1).I32(308, 0xFFFFFF).U8(389, 0xFF);
    // Option bit 0x400000 alone marks a plot.
    plot.Str(320, "Arial").I32(368, 8).I32(460, 0x400000);
    f.Record("RESLTBX", BoxHeader(14, 15, 300, 200, 360, 240, 32, 472)).Bytes(plot.b);

    TRec slider(304);
    slider.Str(0, "Slider1").I16(296, 0).I16(298, -1).I16(300, 17);
    OneCellReference(slider, 40, 'v');
    // The header declares no payload. The slider's own 304-byte block follows with a separate
    // length word: name at 0, reference at 40, back and front at 296 and 298, and track position
    // at 300.
    f.Record("SLIDER", BoxHeader(16, 17, 400, 50, 80, 240, 0, 0)).I32(304).Bytes(slider.b);
    return f.b;
}

// Each test gets its own error scope, program state and fresh model.
class RecordLayoutTest : public ::testing::Test {
protected:
    TErrorsScope errors;
    TProgramStateScope state;
    std::unique_ptr<TWorksheetModel> model = std::make_unique<TWorksheetModel>();
};

TEST_F(RecordLayoutTest, EveryRecordIsReadFromItsOffsets) {
    TFileIssue issue;
    // On failure, the error text and byte offset show where reading stopped.
    ASSERT_TRUE(ReadWorksheet(EveryRecordFile(), *model, &issue))
        << FileErrorText(issue.Error) << " at " << issue.Offset;
    const TWorksheetModel& m = *model;
    EXPECT_EQ(m.Version, "04.46.00");

    EXPECT_EQ(m.CellAt(3, 1).Ch, 'a');
    EXPECT_EQ(m.CellAt(3, 1).Flags(), XF::SymbolFont | XF::Superscript);
    EXPECT_TRUE(m.CellAt(2, 2).IsZero());
    EXPECT_EQ(m.OverAt(2, 2).CoverMask, 0x02);
    EXPECT_EQ(m.OverAt(2, 2).LockFlags, LockUnlocked);
    EXPECT_EQ(m.CellAt(200, 2).Flags(), XF::Remark);
    EXPECT_EQ(m.OverAt(200, 2).RootLevel, 3);
    EXPECT_EQ(m.OverAt(200, 2).RootBottom, 4);
    EXPECT_EQ(m.OverAt(200, 2).OverlineMask, 0x01);
    // UsedCol and UsedRow are the largest column and row among the entries: 200 and 2.
    EXPECT_EQ(m.UsedCol, 200);
    EXPECT_EQ(m.UsedRow, 2);

    const TPageSettings& s = m.Settings;
    EXPECT_TRUE(s.PageLocked);
    EXPECT_FALSE(s.Radians);
    EXPECT_TRUE(s.ExpMode);
    EXPECT_TRUE(s.GridLines);
    EXPECT_EQ(s.FontSize, 12);
    EXPECT_EQ(s.CursorCol, 5);
    EXPECT_EQ(s.CursorRow, 7);
    EXPECT_EQ(s.ColWidth, 14);
    EXPECT_EQ(s.RowHeight, 20);
    EXPECT_EQ(s.FreeSpace, 3);
    EXPECT_FALSE(s.LongTermNames);
    EXPECT_TRUE(s.FixMode);
    EXPECT_EQ(s.FixPlaces, 4);

    // The page kind comes from the tag (PROG, TEXT or PHP), and the text keeps its CR LF endings.
    ASSERT_EQ(m.Pages.size(), 3u);
    EXPECT_EQ(m.Pages[0].Kind, TPageKind::Program);
    EXPECT_EQ(m.Pages[0].Name, "Main");
    EXPECT_EQ(m.Pages[0].Text, "x:=1\r\n");
    EXPECT_EQ(m.Pages[1].Kind, TPageKind::DataSheet);
    EXPECT_EQ(m.Pages[2].Kind, TPageKind::Php);
    EXPECT_EQ(m.Pages[2].Text, "<?PHP\r\n\r\n?>\r\n");

    // There are seven boxes in file order; the OBJTRNS, OBjEXTD, TBPOPUP, CLEGCTR, CLEGDAT and
    // CHAXIS2 records fold into the box before them.
    ASSERT_EQ(m.Boxes.size(), 7u);
    const TBoxRecord& jpeg = m.Boxes[0];
    EXPECT_EQ(jpeg.Kind, TBoxKind::Picture);
    EXPECT_EQ(jpeg.Picture.Format, TPictureFormat::Jpeg);
    EXPECT_EQ(jpeg.Picture.Bytes, (TByteList{0xFF, 0xD8, 0xFF, 0xD9}));
    EXPECT_EQ(jpeg.AnchorCol, 4);
    EXPECT_EQ(jpeg.AnchorRow, 5);
    // The -3 and -2 offsets and the 7 and 8 drag point come from BoxHeader's fixed values.
    EXPECT_EQ(jpeg.AnchorDX, -3);
    EXPECT_EQ(jpeg.AnchorDY, -2);
    EXPECT_EQ(jpeg.Left, 100);
    EXPECT_EQ(jpeg.Top, 60);
    EXPECT_EQ(jpeg.DragX, 7);
    EXPECT_EQ(jpeg.DragY, 8);
    EXPECT_EQ(jpeg.Width, 64);
    EXPECT_EQ(jpeg.Height, 32);
    EXPECT_TRUE(jpeg.Transparent);
    EXPECT_EQ(jpeg.Id, 3);
    EXPECT_FALSE(jpeg.SentToBack);
    EXPECT_TRUE(jpeg.BroughtToFront);

    const TBoxRecord& bmp = m.Boxes[1];
    EXPECT_EQ(bmp.Picture.Format, TPictureFormat::Bitmap);
    EXPECT_EQ(bmp.Picture.Bytes, Bitmap());
    EXPECT_TRUE(bmp.SentToBack);

    const TBoxRecord& text = m.Boxes[2];
    EXPECT_EQ(text.Kind, TBoxKind::TextBox);
    EXPECT_EQ(text.Rtf, "{\\rtf1 hello}");
    EXPECT_FALSE(text.TextOptions.WordWrap);
    EXPECT_TRUE(text.TextOptions.ReadOnly);
    EXPECT_EQ(text.TextOptions.ScrollBars, 3);

    const TBoxRecord& chart = m.Boxes[3];
    EXPECT_TRUE(chart.IsChart());
    EXPECT_EQ(chart.Id, 6);
    EXPECT_EQ(chart.Reference[0].Ch, 'y');
    EXPECT_TRUE(chart.Reference[1].IsZero());
    EXPECT_EQ(chart.Format, "Chart1");
    EXPECT_EQ(chart.BoxFont.Name, "Arial");
    EXPECT_EQ(chart.BoxFont.Charset, 1);
    EXPECT_EQ(chart.BoxFont.Style, 0x05);
    EXPECT_EQ(chart.BoxFont.Color, 0xFF0000);
    EXPECT_EQ(chart.Text, "Result");
    ASSERT_TRUE(chart.Legend.has_value());
    EXPECT_EQ(chart.Legend->Align, 3);
    EXPECT_EQ(chart.Legend->Font.Name, "Tahoma");
    EXPECT_EQ(chart.Legend->Font.Charset, 2);
    EXPECT_EQ(chart.Legend->Font.Size, 9);
    EXPECT_EQ(chart.Legend->Font.Style, 1);
    EXPECT_EQ(chart.Legend->Font.Color, 0x00FF00);
    ASSERT_EQ(chart.Legend->Entries.size(), 2u);
    EXPECT_EQ(chart.Legend->Entries[1].Text, "second");
    EXPECT_EQ(chart.Legend->Entries[1].Color, 0xFF00);
    ASSERT_TRUE(chart.Axis.has_value());
    EXPECT_EQ(chart.Axis->AxisFlags, 0x10A);
    EXPECT_EQ(chart.Axis->XAxisPercent, 12.5);
    EXPECT_EQ(chart.Axis->YAxisPercent, 87.5);
    EXPECT_EQ(chart.Axis->XAxisReference[0].Ch, 'x');
    EXPECT_EQ(chart.Axis->Reserved4[3], 4);
    // 551 is offset 911 minus the block's start at 360.
    EXPECT_EQ(chart.Axis->Reserved360[551], 0xEE);

    const TBoxRecord& result = m.Boxes[4];
    EXPECT_FALSE(result.IsChart());
    EXPECT_FALSE(result.IsPlot());
    EXPECT_EQ(result.ParentId, 6);
    EXPECT_EQ(result.ParentIndex, 3);
    EXPECT_EQ(result.Reference[0].Flags(), XF::Subscript);
    EXPECT_EQ(result.SyncMode, 2);
    EXPECT_EQ(result.BackColor, 0xEEEEEE);
    EXPECT_TRUE(result.Transparent);
    EXPECT_EQ(result.Angle, 450);
    EXPECT_EQ(result.BoxFont.Name, "Courier New");
    EXPECT_EQ(result.ParentDX, 15);
    EXPECT_EQ(result.ParentDY, -20);
    EXPECT_TRUE(result.SentToBack);
    EXPECT_FALSE(result.BroughtToFront);
    // The chart bit test of 0x20000 alone leaves this box a plain result with that option kept.
    EXPECT_EQ(result.Options, 0x20000u);

    EXPECT_TRUE(m.Boxes[5].IsPlot());
    EXPECT_EQ(m.Boxes[5].Format, "Plot1");

    const TBoxRecord& slider = m.Boxes[6];
    EXPECT_EQ(slider.Kind, TBoxKind::Slider);
    EXPECT_EQ(slider.SliderName, "Slider1");
    EXPECT_EQ(slider.Reference[0].Ch, 'v');
    EXPECT_FALSE(slider.SentToBack);
    EXPECT_TRUE(slider.BroughtToFront);
    EXPECT_EQ(slider.TrackPosition, 17);
}

TEST_F(RecordLayoutTest, WriterReproducesTheHandBuiltBytes) {
    const TByteList file = EveryRecordFile();
    ASSERT_TRUE(ReadWorksheet(file, *model));
    TBytes written;
    ASSERT_TRUE(WriteWorksheet(*model, written));
    // The size is checked first so the loop can index both buffers; it stops at the first
    // differing byte and prints its offset.
    ASSERT_EQ(written.size(), file.size());
    for (size_t i = 0; i < file.size(); ++i)
        ASSERT_EQ(written[i], file[i]) << "first difference at offset " << i;
}

TEST_F(RecordLayoutTest, EmptyWorksheetHasAnEmptyCellListAndNothingAfterIt) {
    TBytes written;
    ASSERT_TRUE(WriteWorksheet(*model, written));
    TFile expected;
    // A default model still writes every settings record, with the cursor at 1,1. GRID3 carries
    // size 0 with no stream after it, and no page or box records follow.
    expected.Version("04.46.00").Number("PAGE", 1).Number("GRID3", 0);
    expected.Flag("EQUAL", 0).Flag("PAGELCK", 0).Flag("RAD", 0).Flag("SHOWEXP", 0);
    expected.Flag("GRIDLN", 0).Number("FONTSZ", 0);
    expected.Record("CSRPOS", TRec(8).I32(0, 1).I32(4, 1)).Record("CELLSZ", TRec(8));
    expected.Number("FREECOL", 0).Flag("LINKLTS", 0).Flag("FIXMODE", 0).Number("PRECDIG", 0);
    EXPECT_EQ(written, expected.b);

    auto back = std::make_unique<TWorksheetModel>();
    // Setting FontSize to 99 first shows that the reader overwrites the field from FONTSZ even
    // when the file holds 0.
    back->Settings.FontSize = 99;
    ASSERT_TRUE(ReadWorksheet(written, *back));
    EXPECT_TRUE(back->CellList == model->CellList);
    EXPECT_EQ(back->Settings.FontSize, 0);
}

// The stored fixtures pin the format over time; QUORBEL_UPDATE_GOLDEN=1 rewrites them.
TEST_F(RecordLayoutTest, StoredFixtureMatchesItsDirectoryDump) {
    // QUORBEL_TEST_DATA is a string literal joined to the path at compile time.
    const std::string base = QUORBEL_TEST_DATA "/documents/every-record";
    // With the variable set, both fixtures are rewritten from `EveryRecordFile()` before they are
    // read, so that run passes by construction.
    if (std::getenv("QUORBEL_UPDATE_GOLDEN")) {
        TByteList file = EveryRecordFile();
        std::ofstream(base + ".qbc", std::ios::binary)
            .write(reinterpret_cast<const char*>(file.data()), std::streamsize(file.size()));
        std::ofstream(base + ".dir") << DumpDirectory(file);
    }
    std::ifstream in(base + ".qbc", std::ios::binary);
    // The stored fixture must exist; the assert stops the test before an empty read is compared.
    ASSERT_TRUE(in) << base << ".qbc";
    TByteList stored((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::ifstream dir(base + ".dir");
    std::string golden((std::istreambuf_iterator<char>(dir)), std::istreambuf_iterator<char>());
    // The text dump of the stored bytes must match the stored directory text, and the stored bytes
    // must match a freshly built file. A change either in the builder or in the fixture files
    // therefore fails.
    EXPECT_EQ(DumpDirectory(stored), golden);
    EXPECT_EQ(stored, EveryRecordFile());
}

} // namespace
} // namespace quorbel
