// Writing a model as a worksheet stream, records in the order the format fixes.

#include <array>
#include <bit>
#include <climits>

#include <zlib.h>

#include "calc/Errors.h"
#include "documents/WorksheetFile.h"

namespace quorbel {

namespace {

// Builds the worksheet stream in a byte vector it holds by reference. Each record is a tag, a
// 32-bit size and then the payload. The pictureBytes_ total grows across Box calls, so one writer
// must serve one whole worksheet for the picture total limit to hold.
class TWriter {
public:
    explicit TWriter(TBytes& out) : out_(out) {}

    // The size is cast to int32_t without a check, so callers with payloads that may exceed
    // INT32_MAX must test Fits first.
    void Record(std::string_view tag, const uint8_t* payload, size_t size) {
        PutTag(out_, tag);
        PutI32(out_, int32_t(size));
        out_.insert(out_.end(), payload, payload + size);
    }
    // Writes a one-byte payload: 0xFF for true, 0 for false. For example, Flag("RAD", true) writes
    // the tag, the size 1 and the byte FF.
    void Flag(std::string_view tag, bool v) {
        uint8_t b = v ? 0xFF : 0;
        Record(tag, &b, 1);
    }
    void Number(std::string_view tag, int32_t v) {
        uint8_t b[4];
        SetI32(b, v);
        Record(tag, b, 4);
    }
    // The first value fills payload bytes 0 to 3 and the second fills bytes 4 to 7.
    void Pair(std::string_view tag, int32_t a, int32_t b) {
        uint8_t p[8];
        SetI32(p, a);
        SetI32(p + 4, b);
        Record(tag, p, 8);
    }
    // Appends bytes with no tag or size of their own. It continues content whose size an earlier
    // header record already gave.
    void Raw(TByteView data) { out_.insert(out_.end(), data.begin(), data.end()); }
    TBytes& Out() { return out_; }

    bool Grid(const TWorksheetModel& m, int level);
    void Settings(const TPageSettings& s);
    bool Page(const TProgramPage& page);
    bool Box(const TBoxRecord& box);

private:
    // Writes the box header record. The content that kind and size describe is appended afterwards
    // by the caller, outside this record's size.
    void Header(std::string_view tag, const TBoxRecord& box, uint8_t kind, int32_t size) {
        uint8_t h[BoxHeaderSize] = {};
        EncodeBoxHeader(h, box, kind, size);
        Record(tag, h, sizeof h);
    }
    // Picture and text boxes write this pair after their content: the transparency flag first,
    // then the extended object record.
    void Stacking(const TBoxRecord& box) {
        Flag("OBJTRNS", box.Transparent);
        uint8_t extd[ObjExtdSize] = {};
        EncodeObjExtd(extd, box);
        Record("OBjEXTD", extd, sizeof extd);
    }

    TBytes& out_;
    // Uncompressed bytes of non-JPEG pictures written so far. JPEG pictures are not counted.
    size_t pictureBytes_ = 0;
};

bool Refuse(TFileError e) {
    SetErrorTextCode(std::string(FileErrorText(e)));
    return false;
}

// Tells whether a length can be stored in the signed 32-bit size field.
bool Fits(size_t n) {
    return n <= size_t(INT32_MAX);
}

// The cell list holds every position where either plane is non-zero, rows outer: the model's
// cell list as it is when it is in that order (an entry's bytes are a TCellEntry's on this
// little-endian machine), else an ordered copy of it.
bool TWriter::Grid(const TWorksheetModel& m, int level) {
    // The cell vector is reinterpreted as raw bytes. That works only if the struct has exactly the
    // on-disk entry size and the machine stores integers little-endian.
    static_assert(sizeof(TCellEntry) == CellEntrySize &&
                  std::endian::native == std::endian::little);
    std::vector<TCellEntry> scratch;
    // The result may refer to scratch, so scratch must live as long as list is used.
    const std::vector<TCellEntry>& cells = OrderedCells(m.CellList, scratch);
    const TByteView list(reinterpret_cast<const uint8_t*>(cells.data()),
                         cells.size() * CellEntrySize);
    // GRID3 carries the uncompressed byte length, for example 3 entries give 3 × CellEntrySize.
    // When the length is zero, no compressed data follows.
    Number("GRID3", int32_t(list.size()));
    if (list.empty()) return true;
    // The compressed cell list is appended straight after the GRID3 record.
    if (!Deflate(list, level, out_)) return Refuse(TFileError::CannotWrite);
    return true;
}

void TWriter::Settings(const TPageSettings& s) {
    uint8_t zero = 0;
    Record("EQUAL", &zero, 1);
    Flag("PAGELCK", s.PageLocked);
    Flag("RAD", s.Radians);
    Flag("SHOWEXP", s.ExpMode);
    Flag("GRIDLN", s.GridLines);
    Number("FONTSZ", s.FontSize);
    Pair("CSRPOS", s.CursorCol, s.CursorRow);
    Pair("CELLSZ", s.ColWidth, s.RowHeight);
    Number("FREECOL", s.FreeSpace);
    Flag("LINKLTS", s.LongTermNames);
    Flag("FIXMODE", s.FixMode);
    // A single precision count is written: fixed places when FixMode is set, float places
    // otherwise. FIXMODE, written just before it, tells which one it is.
    Number("PRECDIG", s.FixMode ? s.FixPlaces : s.FloatPlaces);
}

bool TWriter::Page(const TProgramPage& page) {
    if (!Fits(page.Text.size())) return Refuse(TFileError::TooLarge);
    // Any page kind other than Program or DataSheet is tagged PHP.
    const char* tag = page.Kind == TPageKind::Program     ? "PROG"
                      : page.Kind == TPageKind::DataSheet ? "TEXT"
                                                          : "PHP";
    uint8_t h[PageHeaderSize] = {};
    EncodePageHeader(h, page);
    Record(tag, h, sizeof h);
    // The page text follows the header record directly and is not counted in its size.
    out_.insert(out_.end(), page.Text.begin(), page.Text.end());
    return true;
}

bool TWriter::Box(const TBoxRecord& box) {
    switch (box.Kind) {
    case TBoxKind::Picture: {
        const TPicture& pic = box.Picture;
        if (pic.Format == TPictureFormat::Jpeg) {
            if (!Fits(pic.Bytes.size())) return Refuse(TFileError::TooLarge);
            Header("IMAGE", box, BoxContent::Jpeg, int32_t(pic.Bytes.size()));
            Raw(pic.Bytes);
        } else {
            // The reader refuses larger pictures, so they are not written either.
            pictureBytes_ += pic.Bytes.size();
            // The total grows before the test. So a picture that is small alone but pushes the sum
            // past MaxPictureTotal still refuses the whole write.
            if (pic.Bytes.size() > MaxPictureBytes || pictureBytes_ > MaxPictureTotal)
                return Refuse(TFileError::TooLarge);
            // The header gives the uncompressed size, and the compressed stream follows it.
            Header("IMAGE", box, BoxContent::ZlibBitmap, int32_t(pic.Bytes.size()));
            if (!Deflate(pic.Bytes, Z_BEST_COMPRESSION, out_))
                return Refuse(TFileError::CannotWrite);
        }
        Stacking(box);
        return true;
    }
    case TBoxKind::TextBox: {
        if (!Fits(box.Rtf.size())) return Refuse(TFileError::TooLarge);
        Header("TEXTBOX", box, BoxContent::RichText, int32_t(box.Rtf.size()));
        out_.insert(out_.end(), box.Rtf.begin(), box.Rtf.end());
        Stacking(box);
        uint8_t options[TextOptionsSize] = {};
        EncodeTextOptions(options, box.TextOptions);
        Record("TBPOPUP", options, sizeof options);
        return true;
    }
    case TBoxKind::Rendered: {
        // Automatic boxes belong to the last calculation and come back with the next one.
        if (box.Options & BoxOption::Automatic) return true;
        // The header's size is ResultExtSize, and the result extension bytes follow it raw.
        Header("RESLTBX", box, BoxContent::ResultExt, int32_t(ResultExtSize));
        uint8_t ext[ResultExtSize] = {};
        EncodeResultExt(ext, box);
        Raw(TByteView(ext, sizeof ext));
        if (!box.IsChart()) return true;
        if (box.Legend) {
            if (box.Legend->Entries.size() > size_t(INT32_MAX)) return Refuse(TFileError::TooLarge);
            uint8_t ctrl[LegendCtrlSize] = {};
            EncodeLegendCtrl(ctrl, *box.Legend);
            Record("CLEGCTR", ctrl, sizeof ctrl);
            for (const TLegendEntry& e : box.Legend->Entries) {
                uint8_t entry[LegendEntrySize] = {};
                EncodeLegendEntry(entry, e);
                Record("CLEGDAT", entry, sizeof entry);
            }
        }
        if (box.Axis) {
            uint8_t axis[AxisBlockSize] = {};
            EncodeAxisBlock(axis, *box.Axis);
            Record("CHAXIS2", axis, sizeof axis);
        }
        return true;
    }
    case TBoxKind::Slider: {
        // The slider header carries kind 0 and size 0. The real size then goes as a bare 32-bit
        // number ahead of the slider bytes.
        Header("SLIDER", box, 0, 0);
        PutI32(out_, int32_t(SliderRecordSize));
        uint8_t slider[SliderRecordSize] = {};
        EncodeSlider(slider, box);
        Raw(TByteView(slider, sizeof slider));
        return true;
    }
    }
    // Box kinds the switch does not handle write nothing and do not fail the save.
    return true;
}

} // namespace

// The stream is built in a local buffer and moved into out only on success, so a failed write
// leaves out as it was.
bool WriteWorksheet(const TWorksheetModel& model, TBytes& out, TWriteTarget target) {
    TBytes bytes;
    TWriter w(bytes);
    uint8_t version[VersionSize] = {};
    SetShortString(version, VersionSize - 1, WorksheetVersion);
    w.Record("VERSION", version, sizeof version);
    w.Number("PAGE", 1);
    // An undo step is written on every edit and read back only by this program: the fastest
    // level keeps typing quick; a file is written once and kept, so it gets the smaller one.
    const int level = target == TWriteTarget::Snapshot ? Z_BEST_SPEED : Z_DEFAULT_COMPRESSION;
    if (!w.Grid(model, level)) return false;
    w.Settings(model.Settings);
    // Program pages go only into files; snapshots leave them out.
    if (target == TWriteTarget::File) {
        for (const TProgramPage& page : model.Pages)
            if (!w.Page(page)) return false;
    }
    for (const TBoxRecord& box : model.Boxes)
        if (!w.Box(box)) return false;
    out = std::move(bytes);
    return true;
}

} // namespace quorbel
