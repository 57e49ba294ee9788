// Reading a worksheet stream into a model, and the directory dump that walks the same way.

#include <algorithm>
#include <bit>
#include <cstdio>
#include <cstring>
#include <unordered_map>

#include "calc/Errors.h"
#include "documents/FileIO.h"
#include "documents/WorksheetFile.h"

namespace quorbel {

// The text each error puts into the pending-error record and into the dump's error lines; None
// gives an empty text, as does any value that no case names.
std::string_view FileErrorText(TFileError e) {
    switch (e) {
    case TFileError::None:
        return "";
    case TFileError::NotWorksheet:
        return "not a worksheet file";
    case TFileError::Truncated:
        return "truncated worksheet file";
    case TFileError::BadLength:
        return "bad record length in worksheet file";
    case TFileError::BadCellList:
        return "bad cell list in worksheet file";
    case TFileError::BadZlib:
        return "bad compressed data in worksheet file";
    case TFileError::WrongSize:
        return "wrong inflated size in worksheet file";
    case TFileError::OutsidePage:
        return "cell outside the page in worksheet file";
    case TFileError::BadPicture:
        return "bad picture in worksheet file";
    case TFileError::NoBox:
        return "box record without a box in worksheet file";
    case TFileError::OwnParent:
        return "box is its own parent in worksheet file";
    case TFileError::ParentCycle:
        return "box parent cycle in worksheet file";
    case TFileError::CannotRead:
        return "can not read file";
    case TFileError::CannotWrite:
        return "can not write to file";
    case TFileError::TooLarge:
        return "worksheet too large";
    case TFileError::NotAFile:
        return "not a regular file";
    }
    return "";
}

namespace {

// A reference's cells as dump text: the character of each cell, narrowed to one byte, up to the
// first all-zero cell, or all 32 cells when none is zero.
std::string ReferenceText(const TReference& r) {
    std::string s;
    for (const TXChar& c : r) {
        if (c.IsZero()) break;
        s += char(c.Ch);
    }
    return s;
}

// Upper-case hexadecimal with a 0x prefix, for options bits and colours in the dump; the 16-byte
// buffer holds the longest value, 0xFFFFFFFF, with room to spare.
std::string Hex(uint32_t v) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "0x%X", v);
    return buf;
}

std::string Num(int64_t v) {
    return std::to_string(v);
}

std::string OnOff(bool v) {
    return v ? "on" : "off";
}

// Seventeen significant digits are enough to tell any two doubles apart, so the dump shows the
// axis percentages exactly as stored.
std::string Real(double v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.17g", v);
    return buf;
}

// The most entries one cell list may announce, one per place of the page; the static_assert below
// lets TakeCells test column and row against a single bound.
constexpr size_t MaxCellEntries = size_t(PageCells);
// TakeCells tests both coordinates against one bound.
static_assert(PageCols == PageRows);

// Walks a stream record by record and fills a model; with dump set, it also writes one directory
// line per record. Run drives it: VERSION first, then Dispatch for each tag, then the bounding,
// parent linking and cell ordering that need the whole stream. Every reader returns false through
// Fail, so the walk stops at the first error.
class TReader {
public:
    TReader(TByteView in, TWorksheetModel& model, std::string* dump)
        : in_(in), m_(model), dump_(dump) {}

    // The extents made exact from the cells at the end, instead of grown by the cell records.
    bool ExactExtents = false;

    // Reads the whole stream and returns false at the first failure, with Issue filled. The
    // cell-order state and the box lists are not reset, so a second call would add to the first.
    bool Run();
    TFileIssue Issue;

private:
    // The bytes not yet read. Every advance of pos_ is first checked against this, or is bounded
    // by the inflated subspan, so pos_ never passes in_.size().
    size_t Left() const { return in_.size() - pos_; }
    // Records the error with the current record's offset and tag. If a dump line is half built, it
    // is flushed first, then the error line is written. Returns false so that readers can return
    // it directly.
    bool Fail(TFileError e);
    // The int32 length N and the N payload bytes; rec_ gets size bytes of it, zero-filled
    // when N is shorter, and the rest of a longer payload is skipped.
    bool Record(size_t size);
    // n bytes of the data that follows a payload.
    bool Data(size_t n, TByteView& out);
    // Data with a length taken from the file: a negative length fails as BadLength before any
    // bytes are taken.
    bool DataLength(int64_t n, TByteView& out);
    void Note(const std::string& text) {
        if (dump_) fields_ += " " + text;
    }
    // Ends the current record's dump line. The number written there is pos_ minus dataStart_: the
    // bytes taken after the payload, such as a picture's compressed stream.
    void EndLine();

    bool Dispatch();
    bool ReadOldGrid();
    bool ReadGrid3();
    bool ReadSettings();
    bool ReadPage(TPageKind kind);
    bool ReadImage();
    bool ReadTextBox();
    bool ReadSlider();
    bool ReadResultBox();
    bool ReadBoxRecord();
    bool ReadChartRecord();
    bool LinkParents();

    // The decoded box header as dump fields. kind and size are the header's content kind and
    // content size, passed in because each record reads them in its own way.
    void NoteHeader(const TBoxRecord& b, int kind, int64_t size);
    // Appends a box of the kind and makes it the target of later box and chart records. Its
    // record's offset is kept for errors found after the walk. The legend count is cleared, so no
    // entry attaches to the new box before its own legend control record.
    TBoxRecord& NewBox(TBoxKind kind);

    TByteView in_;
    // The read position in in_; after a complete record it points at the next tag.
    size_t pos_ = 0;
    TWorksheetModel& m_;
    std::string* dump_;
    std::string head_;   // offset, tag and payload length of the record being read
    std::string fields_; // what it holds
    size_t recordStart_ = 0;
    size_t dataStart_ = 0; // where the data after the payload begins
    // The tag of the record being read; Fail copies it into the issue.
    TTag tag_;
    // The payload length the record stated, kept signed so that a negative int32 is caught.
    int64_t payload_ = 0;
    // The payload, padded with zeros or cut to the size the reader asked for, so decoders always
    // see a block of fixed size.
    TBytes rec_;
    // Cell records go into the model's cell list as they come. Most streams hold one list in
    // the file's order; any other is put in order at the end (and whenever it outgrows a page,
    // so that many lists in one stream cannot pile up).
    bool TakeCells(size_t first, bool grow);
    // False once any cell record came out of order, repeated a place or held an empty entry; Run
    // then normalises the list once.
    bool cellsInOrder_ = true;
    uint32_t lastKey_ = uint32_t(-1); // the place of the last entry, -1 before the first
    // Whether the extents grown so far are exact: every entry in order and kept, no old cell
    // block (whose extents are its rectangle's).
    bool grownExact_ = true;
    size_t pictureBytes_ = 0; // compressed pictures, inflated
    size_t pageBytes_ = 0;    // the text of the pages
    // Index into m_.Boxes of the most recent box. It is -1 before the first box, and box or chart
    // records then fail with NoBox.
    int lastBox_ = -1;
    // Legend entries that the current chart's control record announced and that have not yet
    // arrived; entries beyond these are ignored.
    int64_t legendLeft_ = 0;
    // Where each box's record starts, kept parallel to m_.Boxes so LinkParents can point its
    // errors at the right record.
    std::vector<size_t> boxOffsets_;
};

bool TReader::Fail(TFileError e) {
    Issue.Error = e;
    Issue.Offset = int64_t(recordStart_);
    Issue.Tag = tag_.Printable();
    if (dump_) {
        if (!head_.empty()) EndLine();
        char buf[32];
        std::snprintf(buf, sizeof buf, "%8zu  ", recordStart_);
        *dump_ +=
            buf + std::string("error: ") + std::string(FileErrorText(e)) + " (" + Issue.Tag + ")\n";
    }
    return false;
}

// The dump head is built before the length is checked, so a failing record still shows its stated
// length. Example: Record(4) on a 1-byte payload b gives rec_ = {b,0,0,0}; on a 10-byte payload,
// rec_ gets the first 4 bytes and pos_ moves past all 10.
bool TReader::Record(size_t size) {
    if (Left() < 4) return Fail(TFileError::Truncated);
    payload_ = GetI32(in_.data() + pos_);
    pos_ += 4;
    // Set before the checks, so the dump line of a record that fails here counts no data.
    dataStart_ = pos_;
    if (dump_) {
        char buf[64];
        std::snprintf(buf, sizeof buf, "%8zu  %-8s %6lld", recordStart_, tag_.Printable().c_str(),
                      static_cast<long long>(payload_));
        head_ = buf;
        fields_.clear();
    }
    if (payload_ < 0) return Fail(TFileError::BadLength);
    if (size_t(payload_) > Left()) return Fail(TFileError::Truncated);
    rec_.assign(size, 0);
    std::memcpy(rec_.data(), in_.data() + pos_, std::min(size, size_t(payload_)));
    pos_ += size_t(payload_);
    // From here on, whatever a reader takes with Data is counted as the record's data in the dump.
    dataStart_ = pos_;
    return true;
}

// Takes n bytes following the payload as a view into the stream, without copying; fails as
// Truncated when fewer remain.
bool TReader::Data(size_t n, TByteView& out) {
    if (n > Left()) return Fail(TFileError::Truncated);
    out = in_.subspan(pos_, n);
    pos_ += n;
    return true;
}

bool TReader::DataLength(int64_t n, TByteView& out) {
    if (n < 0) return Fail(TFileError::BadLength);
    return Data(size_t(n), out);
}

void TReader::EndLine() {
    if (!dump_) return;
    char buf[24];
    std::snprintf(buf, sizeof buf, " %7zu ", pos_ - dataStart_);
    *dump_ += head_ + buf + fields_ + "\n";
    head_.clear();
    fields_.clear();
}

TBoxRecord& TReader::NewBox(TBoxKind kind) {
    m_.Boxes.emplace_back();
    m_.Boxes.back().Kind = kind;
    lastBox_ = int(m_.Boxes.size()) - 1;
    legendLeft_ = 0;
    boxOffsets_.push_back(recordStart_);
    return m_.Boxes.back();
}

void TReader::NoteHeader(const TBoxRecord& b, int kind, int64_t size) {
    Note("anchor=(" + Num(b.AnchorCol) + "," + Num(b.AnchorRow) + ")-(" + Num(b.AnchorDX) + "," +
         Num(b.AnchorDY) + ") at=(" + Num(b.Left) + "," + Num(b.Top) + ") size=" + Num(b.Width) +
         "x" + Num(b.Height) + " drag=(" + Num(b.DragX) + "," + Num(b.DragY) +
         ") kind=" + Num(kind) + " content=" + Num(size));
}

/* worksheet -> VERSION { record } */
bool TReader::Run() {
    // A stream too short to hold one tag is not a worksheet.
    if (in_.size() < TagSize) return Fail(TFileError::NotWorksheet);
    std::memcpy(tag_.Bytes, in_.data(), TagSize);
    if (!tag_.Is("VERSION")) return Fail(TFileError::NotWorksheet);
    pos_ = TagSize;
    if (!Record(VersionSize)) return false;
    // Set before any other record is read, because ReadResultBox compares it to decide the length
    // of each result box's extension.
    m_.Version = GetShortString(rec_.data(), VersionSize - 1);
    Note("version " + QuotedBytes(m_.Version));
    EndLine();

    // Each pass reads one tag and hands it on. The reader it reaches either leaves pos_ at the
    // next tag or fails.
    while (pos_ < in_.size()) {
        recordStart_ = pos_;
        // The partial tag is copied into a zeroed tag, so the issue shows the bytes that were
        // there.
        if (Left() < TagSize) {
            tag_ = TTag{};
            std::memcpy(tag_.Bytes, in_.data() + pos_, Left());
            return Fail(TFileError::Truncated);
        }
        std::memcpy(tag_.Bytes, in_.data() + pos_, TagSize);
        pos_ += TagSize;
        if (!Dispatch()) return false;
        EndLine();
    }
    // Errors found after the walk belong to no record: the offset is the end of the stream and the
    // tag is empty, unless LinkParents points at a box.
    recordStart_ = pos_;
    tag_ = TTag{};
    // Bounding comes before linking, so any Id or ParentId outside 1..MaxBoxId is already 0 and
    // links to nothing.
    for (TBoxRecord& box : m_.Boxes)
        BoundBoxRecord(box);
    if (!LinkParents()) return false;
    // A disordered list is put in order once here, rather than after every record.
    if (!cellsInOrder_) NormaliseCells(m_.CellList);
    // Extents grown only from in-order, fully kept lists already equal the highest used column and
    // row. So only a disordered list, one normalised for size, or an old grid block needs the full
    // recomputation.
    if (ExactExtents && !(cellsInOrder_ && grownExact_)) ComputeExtents(m_);
    if (dump_) {
        char buf[32];
        std::snprintf(buf, sizeof buf, "%8zu  end\n", pos_);
        *dump_ += buf;
    }
    return true;
}

// Picks the reader by tag. Any tag not named here, whether a known setting or not, goes to
// ReadSettings, which skips what it does not know.
bool TReader::Dispatch() {
    if (tag_.Is("GRID")) return ReadOldGrid();
    if (tag_.Is("GRID3")) return ReadGrid3();
    if (tag_.Is("PROG")) return ReadPage(TPageKind::Program);
    if (tag_.Is("TEXT")) return ReadPage(TPageKind::DataSheet);
    if (tag_.Is("PHP")) return ReadPage(TPageKind::Php);
    if (tag_.Is("IMAGE")) return ReadImage();
    if (tag_.Is("TEXTBOX")) return ReadTextBox();
    if (tag_.Is("SLIDER")) return ReadSlider();
    if (tag_.Is("RESLTBX")) return ReadResultBox();
    if (tag_.Is("OBJTRNS") || tag_.Is("OBjEXTD") || tag_.Is("TBPOPUP")) return ReadBoxRecord();
    if (tag_.Is("CLEGCTR") || tag_.Is("CLEGDAT") || tag_.Is("CHAXIS2")) return ReadChartRecord();
    return ReadSettings();
}

/* GRID -> reserved reserved maxcol maxrow c0 r0 c1 r1, then (c1-c0+1)*(r1-r0+1) cell pairs */
bool TReader::ReadOldGrid() {
    if (!Record(OldGridSize)) return false;
    int32_t c0 = GetI32(&rec_[16]), r0 = GetI32(&rec_[20]);
    int32_t c1 = GetI32(&rec_[24]), r1 = GetI32(&rec_[28]);
    Note("block=(" + Num(c0) + "," + Num(r0) + ")-(" + Num(c1) + "," + Num(r1) + ")");
    // Both corners must lie on the page and be in order. Example: (2,3)-(4,3) is one row of three
    // cells, so count is 3.
    if (!TEditText::InPage(c0, r0) || !TEditText::InPage(c1, r1) || c1 < c0 || r1 < r0)
        return Fail(TFileError::OutsidePage);
    size_t count = size_t(c1 - c0 + 1) * size_t(r1 - r0 + 1);
    TByteView block;
    if (!Data(count * OldCellSize, block)) return false;
    std::vector<TCellEntry>& cells = m_.CellList;
    const size_t first = cells.size();
    cells.reserve(first + count);
    const uint8_t* p = block.data();
    // The block is stored column by column while the list runs by rows. A block wider than one
    // column and taller than one row therefore arrives out of order, and so does any empty cell in
    // it; TakeCells notes both.
    for (int col = c0; col <= c1; ++col)
        for (int row = r0; row <= r1; ++row, p += OldCellSize)
            cells.push_back({col, row, GetCell(p), GetOverlay(p + 8)});
    // The block's corner replaces the extents instead of raising them. grownExact_ is cleared so
    // that a load recomputes the extents from the cells.
    m_.UsedCol = c1;
    m_.UsedRow = r1;
    grownExact_ = false;
    return TakeCells(first, false);
}

/* GRID3 -> U [zlib stream of U/24 entries: col row cell overlay] */
bool TReader::ReadGrid3() {
    if (!Record(4)) return false;
    int32_t size = GetI32(rec_.data());
    Note("U=" + Num(size));
    if (size < 0) return Fail(TFileError::BadLength);
    // U must be a whole number of entries and at most one page's worth, checked before any memory
    // is sized from it. Example: U = 48 is two entries; U = 50 fails with BadCellList.
    if (size % CellEntrySize != 0 || size_t(size) / CellEntrySize > MaxCellEntries)
        return Fail(TFileError::BadCellList);
    // An empty list carries no compressed stream, so nothing follows the payload.
    if (size == 0) return true;
    // The entries are inflated straight into the cell list: an entry's bytes are a
    // TCellEntry's on this little-endian machine.
    static_assert(sizeof(TCellEntry) == CellEntrySize &&
                  std::endian::native == std::endian::little);
    std::vector<TCellEntry>& cells = m_.CellList;
    const size_t first = cells.size();
    // The list grows to hold the entries before inflating. If inflation fails, Read drops the
    // staged model that holds them.
    cells.resize(first + size_t(size) / CellEntrySize);
    const std::span<uint8_t> into(reinterpret_cast<uint8_t*>(cells.data() + first), size_t(size));
    size_t consumed = 0;
    // The stream must inflate to exactly U bytes. consumed gives the compressed bytes used, which
    // is where the next tag starts.
    switch (InflateInto(in_.subspan(pos_), into, consumed)) {
    case TInflateResult::Ok:
        break;
    case TInflateResult::BadStream:
        return Fail(TFileError::BadZlib);
    case TInflateResult::WrongSize:
        return Fail(TFileError::WrongSize);
    case TInflateResult::Truncated:
        return Fail(TFileError::Truncated);
    }
    pos_ += consumed;
    if (dump_) Note("entries=" + Num(int64_t(cells.size() - first)));
    return TakeCells(first, true);
}

// Checks the entries from first on, keeps track of whether the list is still in order and,
// when grow is set, grows the extents to them.
bool TReader::TakeCells(size_t first, bool grow) {
    std::vector<TCellEntry>& cells = m_.CellList;
    // Without branches: one unsigned test for both coordinates (a negative one has the high
    // bits set), and the order kept as the place one past each entry's, 0 before the first.
    uint32_t outside = 0, maxCol = 0, maxRow = 0, disorder = 0;
    // lastKey_ starts as all ones, so after starts at 0 and the first entry is always in order.
    // The key carries across records, so a second list that continues the first stays in order.
    uint32_t after = lastKey_ + 1;
    for (size_t i = first; i < cells.size(); ++i) {
        const TCellEntry& e = cells[i];
        const uint32_t col = uint32_t(e.Col), row = uint32_t(e.Row);
        // With PageCols 256, a column or row that is negative or 256 or more sets a bit at or
        // above 256. Example: column 300 sets the 256 bit, and -1 sets every bit, so one test
        // after the loop catches either.
        outside |= col | row;
        maxCol = std::max(maxCol, col);
        maxRow = std::max(maxRow, row);
        const uint32_t key = row * uint32_t(PageCols) + col;
        // An entry at or before the previous place, or one with both cells zero, marks the list
        // disordered. Example: key 5 followed by key 5 again leaves after at 6, and 5 < 6.
        disorder |= uint32_t(key < after) | uint32_t(!e.Used());
        after = key + 1;
    }
    if (outside >= uint32_t(PageCols)) return Fail(TFileError::OutsidePage);
    cellsInOrder_ = cellsInOrder_ && disorder == 0;
    lastKey_ = after - 1;
    if (grow && cells.size() > first) {
        m_.UsedCol = std::max(m_.UsedCol, int32_t(maxCol));
        m_.UsedRow = std::max(m_.UsedRow, int32_t(maxRow));
    }
    // Once repeated records push the list past a page's worth, it is normalised now, leaving at
    // most one entry per place. Entries that grew the extents may have been dropped or replaced,
    // so the extents are no longer known to be exact.
    if (cells.size() > MaxCellEntries) {
        grownExact_ = false;
        NormaliseCells(cells);
        cellsInOrder_ = true;
        lastKey_ = cells.empty() ? uint32_t(-1) : uint32_t(cells.back().Key());
    }
    return true;
}

/* setting -> PAGE | EQUAL | PAGELCK | RAD | ... | PRECDIG ; anything else is skipped */
bool TReader::ReadSettings() {
    TPageSettings& s = m_.Settings;
    // Each helper reads a payload of fixed size into one field: a shorter payload is zero-padded,
    // and a longer one is skipped past.
    auto flag = [&](bool& field) {
        if (!Record(1)) return false;
        field = GetFlag8(rec_.data());
        Note(OnOff(field));
        return true;
    };
    auto number = [&](int32_t& field) {
        if (!Record(4)) return false;
        field = GetI32(rec_.data());
        Note(Num(field));
        return true;
    };
    auto pair = [&](int32_t& a, int32_t& b) {
        if (!Record(8)) return false;
        a = GetI32(rec_.data());
        b = GetI32(rec_.data() + 4);
        Note(Num(a) + " " + Num(b));
        return true;
    };
    if (tag_.Is("PAGELCK")) return flag(s.PageLocked);
    if (tag_.Is("RAD")) return flag(s.Radians);
    if (tag_.Is("SHOWEXP")) return flag(s.ExpMode);
    if (tag_.Is("GRIDLN")) return flag(s.GridLines);
    if (tag_.Is("LINKLTS")) return flag(s.LongTermNames);
    if (tag_.Is("FIXMODE")) return flag(s.FixMode);
    if (tag_.Is("FONTSZ")) return number(s.FontSize);
    if (tag_.Is("FREECOL")) return number(s.FreeSpace);
    if (tag_.Is("PRECDIG")) {
        // The places belong to whichever mode is on when the record is read.
        if (!number(s.FixMode ? s.FixPlaces : s.FloatPlaces)) return false;
        Note(s.FixMode ? "(fixed)" : "(floating)");
        return true;
    }
    if (tag_.Is("CELLSZ")) return pair(s.ColWidth, s.RowHeight);
    if (tag_.Is("CSRPOS")) {
        int32_t col = 0, row = 0;
        if (!pair(col, row)) return false;
        // The cursor is checked before either field changes.
        if (!TEditText::InPage(col, row)) return Fail(TFileError::OutsidePage);
        s.CursorCol = col;
        s.CursorRow = row;
        return true;
    }
    // These are read for the dump only: their value is shown but not kept. A payload shorter than
    // four bytes shows its first byte.
    if (tag_.Is("PAGE") || tag_.Is("EQUAL")) {
        if (!Record(4)) return false;
        if (payload_ > 0) Note(Num(payload_ >= 4 ? GetI32(rec_.data()) : rec_[0]));
        return true;
    }
    // Any other tag has its whole payload skipped, unread.
    if (!Record(0)) return false;
    Note("(skipped)");
    return true;
}

/* page -> (PROG | TEXT | PHP) header[128] text[T] */
bool TReader::ReadPage(TPageKind kind) {
    // The header gives the page's kind-independent name and text length; the text itself follows
    // the payload.
    if (!Record(PageHeaderSize)) return false;
    TProgramPage page;
    page.Kind = kind;
    int32_t size = DecodePageHeader(rec_.data(), page);
    Note("name " + QuotedBytes(page.Name) + " text=" + Num(size));
    TByteView text;
    if (!DataLength(size, text)) return false;
    // The limits are checked after the text is taken but before it is kept. The count test runs
    // before the push, so at most MaxPages pages are kept.
    pageBytes_ += text.size();
    if (m_.Pages.size() >= MaxPages || pageBytes_ > MaxPageTextTotal)
        return Fail(TFileError::TooLarge);
    page.Text.assign(text.begin(), text.end());
    m_.Pages.push_back(std::move(page));
    return true;
}

/* image -> IMAGE header[48] (jpeg[size] | zlib stream | bitmap file) */
bool TReader::ReadImage() {
    if (!Record(BoxHeaderSize)) return false;
    TBoxRecord& box = NewBox(TBoxKind::Picture);
    DecodeBoxHeader(rec_.data(), box);
    // The content kind's bits choose the form. Jpeg is tested first, so it wins when both bits are
    // set.
    uint8_t kind = rec_[BoxHeaderAt::ContentKind];
    int32_t size = GetI32(&rec_[BoxHeaderAt::ContentSize]);
    NoteHeader(box, kind, size);
    TByteView data;
    if (kind & BoxContent::Jpeg) {
        box.Picture.Format = TPictureFormat::Jpeg;
        if (!DataLength(size, data)) return false;
        box.Picture.Bytes.assign(data.begin(), data.end());
        Note("jpeg");
        return true;
    }
    box.Picture.Format = TPictureFormat::Bitmap;
    if (kind & BoxContent::ZlibBitmap) {
        // Both limits are checked before inflating, so a false size claim spends no memory.
        // Example: a 100 MiB claim fails as BadPicture, and with three 50 MiB pictures the third
        // brings the total to 150 MiB and fails as TooLarge.
        if (size < 0) return Fail(TFileError::BadLength);
        if (size_t(size) > MaxPictureBytes) return Fail(TFileError::BadPicture);
        pictureBytes_ += size_t(size);
        if (pictureBytes_ > MaxPictureTotal) return Fail(TFileError::TooLarge);
        size_t consumed = 0;
        switch (Inflate(in_.subspan(pos_), size_t(size), box.Picture.Bytes.Edit(), consumed)) {
        case TInflateResult::Ok:
            break;
        case TInflateResult::BadStream:
            return Fail(TFileError::BadZlib);
        case TInflateResult::WrongSize:
            return Fail(TFileError::WrongSize);
        case TInflateResult::Truncated:
            return Fail(TFileError::Truncated);
        }
        pos_ += consumed;
        Note("zlib bitmap");
        return true;
    }
    // Older files: a bitmap file as it is, whose own header gives its length.
    constexpr size_t FileHeaderSize = 14;
    if (Left() < FileHeaderSize) return Fail(TFileError::Truncated);
    const uint8_t* h = in_.data() + pos_;
    // The bitmap file states its own length in bytes 2 to 5, header included, so anything below 14
    // is refused. A negative int32 becomes a huge unsigned value and fails as Truncated in Data.
    uint32_t fileSize = uint32_t(GetI32(h + 2));
    if (h[0] != 'B' || h[1] != 'M' || fileSize < FileHeaderSize)
        return Fail(TFileError::BadPicture);
    if (!Data(fileSize, data)) return false;
    box.Picture.Bytes.assign(data.begin(), data.end());
    Note("bitmap");
    return true;
}

/* textbox -> TEXTBOX header[48] rtf[size] */
bool TReader::ReadTextBox() {
    if (!Record(BoxHeaderSize)) return false;
    TBoxRecord& box = NewBox(TBoxKind::TextBox);
    DecodeBoxHeader(rec_.data(), box);
    // The RTF's length is the header's content size; a negative size fails in DataLength.
    int32_t size = GetI32(&rec_[BoxHeaderAt::ContentSize]);
    NoteHeader(box, rec_[BoxHeaderAt::ContentKind], size);
    TByteView rtf;
    if (!DataLength(size, rtf)) return false;
    box.Rtf.assign(rtf.begin(), rtf.end());
    return true;
}

/* slider -> SLIDER header[48] L slider[L] */
bool TReader::ReadSlider() {
    if (!Record(BoxHeaderSize)) return false;
    TBoxRecord& box = NewBox(TBoxKind::Slider);
    DecodeBoxHeader(rec_.data(), box);
    NoteHeader(box, rec_[BoxHeaderAt::ContentKind], GetI32(&rec_[BoxHeaderAt::ContentSize]));
    TByteView size, data;
    // The slider's own length L follows the payload. Its bytes are copied into a zeroed block of
    // fixed size, so a short slider reads as zeros and a long one is cut, yet all L bytes are
    // consumed.
    if (!Data(4, size)) return false;
    if (!DataLength(GetI32(size.data()), data)) return false;
    uint8_t slider[SliderRecordSize] = {};
    std::memcpy(slider, data.data(), std::min(data.size(), SliderRecordSize));
    DecodeSlider(slider, box);
    Note("name " + QuotedBytes(box.SliderName) + " ref " +
         QuotedBytes(ReferenceText(box.Reference)) + " position=" + Num(box.TrackPosition));
    return true;
}

/* resultbox -> RESLTBX header[48] extension[400 | content size] */
bool TReader::ReadResultBox() {
    if (!Record(BoxHeaderSize)) return false;
    TBoxRecord& box = NewBox(TBoxKind::Rendered);
    DecodeBoxHeader(rec_.data(), box);
    int64_t size = GetI32(&rec_[BoxHeaderAt::ContentSize]);
    NoteHeader(box, rec_[BoxHeaderAt::ContentKind], size);
    // Before 03.21.00 the extension was shorter, and the header did not say so reliably.
    if (m_.Version < ExtensionVersion) size = OldResultExtSize;
    TByteView data;
    if (!DataLength(size, data)) return false;
    // Zero-filled like the slider block, so a short extension decodes its missing fields as zeros.
    uint8_t ext[ResultExtSize] = {};
    std::memcpy(ext, data.data(), std::min(data.size(), ResultExtSize));
    DecodeResultExt(ext, box);
    Note(std::string(box.IsChart()  ? "chart"
                     : box.IsPlot() ? "plot"
                                    : "result") +
         " id=" + Num(box.Id) + " parent=" + Num(box.ParentId) + " options=" + Hex(box.Options) +
         " sync=" + Num(box.SyncMode) + " ref " + QuotedBytes(ReferenceText(box.Reference)) +
         " format " + QuotedBytes(box.Format) + " text " + QuotedBytes(box.Text) +
         " back=" + OnOff(box.SentToBack) + " front=" + OnOff(box.BroughtToFront));
    return true;
}

/* boxrecord -> OBJTRNS flag | OBjEXTD extd[32] | TBPOPUP options[24] */
bool TReader::ReadBoxRecord() {
    // These records apply to the most recent box, whatever its kind.
    if (lastBox_ < 0) return Fail(TFileError::NoBox);
    TBoxRecord& box = m_.Boxes[size_t(lastBox_)];
    if (tag_.Is("OBJTRNS")) {
        if (!Record(1)) return false;
        box.Transparent = GetFlag8(rec_.data());
        Note(OnOff(box.Transparent));
        return true;
    }
    if (tag_.Is("OBjEXTD")) {
        if (!Record(ObjExtdSize)) return false;
        DecodeObjExtd(rec_.data(), box);
        Note("id=" + Num(box.Id) + " back=" + OnOff(box.SentToBack) +
             " front=" + OnOff(box.BroughtToFront));
        return true;
    }
    // Any tag not matched above is TBPOPUP, the only other tag Dispatch sends here.
    if (!Record(TextOptionsSize)) return false;
    box.TextOptions = DecodeTextOptions(rec_.data());
    Note("wrap=" + OnOff(box.TextOptions.WordWrap) + " readonly=" +
         OnOff(box.TextOptions.ReadOnly) + " scrollbars=" + Num(box.TextOptions.ScrollBars));
    return true;
}

/* chartrecord -> CLEGCTR legend[60] | CLEGDAT entry[32] | CHAXIS2 axes[912] */
bool TReader::ReadChartRecord() {
    if (lastBox_ < 0) return Fail(TFileError::NoBox);
    TBoxRecord& box = m_.Boxes[size_t(lastBox_)];
    // Chart-ness comes from the options in the box's result extension. Records for a box that is
    // not a chart are still read, so the walk stays aligned, but they are dropped.
    bool chart = box.IsChart();
    if (tag_.Is("CLEGCTR")) {
        if (!Record(LegendCtrlSize)) return false;
        TLegend legend;
        int64_t announced = DecodeLegendCtrl(rec_.data(), legend);
        Note("entries=" + Num(announced) + " align=" + Num(legend.Align) + " font " +
             QuotedBytes(legend.Font.Name));
        if (!chart) {
            Note("(not a chart)");
            return true;
        }
        // A later control record for the same box replaces the legend and restarts the count.
        legendLeft_ = announced;
        box.Legend = std::move(legend);
        return true;
    }
    if (tag_.Is("CLEGDAT")) {
        if (!Record(LegendEntrySize)) return false;
        TLegendEntry entry = DecodeLegendEntry(rec_.data());
        Note(QuotedBytes(entry.Text) + " color=" + Hex(uint32_t(entry.Color)));
        // Entries beyond the number the control record announced are not the box's.
        if (!chart || !box.Legend || legendLeft_ <= 0) {
            Note("(ignored)");
            return true;
        }
        box.Legend->Entries.push_back(std::move(entry));
        --legendLeft_;
        return true;
    }
    if (!Record(AxisBlockSize)) return false;
    TAxisBlock axis = DecodeAxisBlock(rec_.data());
    Note("flags=" + Hex(uint32_t(axis.AxisFlags)) + " x%=" + Real(axis.XAxisPercent) + " y%=" +
         Real(axis.YAxisPercent) + " xref " + QuotedBytes(ReferenceText(axis.XAxisReference)));
    if (!chart) {
        Note("(not a chart)");
        return true;
    }
    box.Axis = axis;
    return true;
}

// A rendered box follows the box whose Id its ParentId names. A box that follows itself,
// directly or round a circle, could never be placed.
bool TReader::LinkParents() {
    // try_emplace keeps the first box for each Id, so when Ids repeat, a ParentId links to the
    // earliest box with that Id.
    std::unordered_map<int64_t, int> byId;
    for (size_t i = 0; i < m_.Boxes.size(); ++i)
        byId.try_emplace(m_.Boxes[i].Id, int(i));
    for (size_t i = 0; i < m_.Boxes.size(); ++i) {
        TBoxRecord& box = m_.Boxes[i];
        box.ParentIndex = -1;
        if (box.Kind != TBoxKind::Rendered || box.ParentId <= 0) continue;
        // Points the issue at this box's record, with the tag set to that of a result box.
        recordStart_ = boxOffsets_[i];
        tag_ = TTag{};
        tag_.Bytes[0] = 7;
        std::memcpy(tag_.Bytes + 1, "RESLTBX", 7);
        if (box.Id == box.ParentId) return Fail(TFileError::OwnParent);
        auto it = byId.find(box.ParentId);
        // A ParentId that names no box leaves ParentIndex at -1, and the box is kept without a
        // parent.
        if (it != byId.end()) box.ParentIndex = it->second;
    }
    // 0 not visited, 1 on the path being walked, 2 known to end.
    std::vector<uint8_t> state(m_.Boxes.size(), 0);
    std::vector<int> path;
    // Each walk follows parent links from box i until it reaches a box with no parent, one known
    // to end, or one on the current path. Example: with 0 -> 1 -> 0, the walk marks 0 and 1 as
    // state 1, reaches 0 again and fails, pointing at box 0's record.
    for (size_t i = 0; i < m_.Boxes.size(); ++i) {
        path.clear();
        int at = int(i);
        while (at >= 0 && state[size_t(at)] == 0) {
            state[size_t(at)] = 1;
            path.push_back(at);
            at = m_.Boxes[size_t(at)].ParentIndex;
        }
        if (at >= 0 && state[size_t(at)] == 1) {
            recordStart_ = boxOffsets_[size_t(at)];
            return Fail(TFileError::ParentCycle);
        }
        // Every box on a finished path is known to end, so later walks stop there and each box is
        // walked at most once.
        for (int p : path)
            state[size_t(p)] = 2;
    }
    return true;
}

} // namespace

namespace {

// Reads into a staged model, so the caller's model changes only on success. The staged model
// starts from the caller's settings, so settings the stream lacks keep their values.
bool Read(TByteView bytes, TWorksheetModel& model, TFileIssue* issue, bool exact) {
    TWorksheetModel staged;
    staged.Settings = model.Settings;
    TReader reader(bytes, staged, nullptr);
    reader.ExactExtents = exact;
    bool ok = reader.Run();
    // The issue is copied whether or not the read worked; on success its error is None.
    if (issue) *issue = reader.Issue;
    if (!ok) {
        // The failure's text goes to the pending-error record.
        SetErrorTextCode(std::string(FileErrorText(reader.Issue.Error)));
        return false;
    }
    // The move replaces every field, including cells, pages and boxes.
    model = std::move(staged);
    return true;
}

} // namespace

bool ReadWorksheet(TByteView bytes, TWorksheetModel& model, TFileIssue* issue) {
    // Extents stay as the cell records grew them.
    return Read(bytes, model, issue, false);
}

bool LoadWorksheet(TByteView bytes, TWorksheetModel& model, TFileIssue* issue) {
    // Snapshots keep the extents as the cell list grew them; a file gets exact ones.
    return Read(bytes, model, issue, true);
}

// Runs the reader with a dump and ignores its result: on failure the dump already ends with the
// error line, and the scratch model is discarded.
std::string DumpDirectory(TByteView bytes) {
    TWorksheetModel scratch;
    std::string dump = "  offset  tag      length    data  fields\n";
    TReader reader(bytes, scratch, &dump);
    reader.Run();
    return dump;
}

} // namespace quorbel
