// The settings table, its value records, the settings file (current and old form) and the
// settings store.

#include "documents/Preferences.h"

#include <algorithm>
#include <cassert>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include <unistd.h>

#include "calc/Errors.h"
#include "documents/FileIO.h"

namespace quorbel {

namespace {

using enum TPrefId;
using TBytes = TStoreBytes;
using TView = std::span<const uint8_t>;

// One row of the settings table: the name used as the store value name and in dumps, the id that
// tags the entry's record, and the kind that picks how EncodePrefRecord and DecodePrefRecord lay
// the value out.
struct TDefinition {
    const char* Name;
    TPrefId Id;
    TPrefKind Kind;
};

// The table in its own order; the settings store is written in this order.
constexpr TDefinition Definitions[] = {
    {"SHOWGRID", SHOWGRID, TPrefKind::Flag},
    {"SHOWSYMBOL", SHOWSYMBOL, TPrefKind::Flag},
    {"SHOWFUNCTION", SHOWFUNCTION, TPrefKind::Flag},
    {"SHOWPROGPANEL", SHOWPROGPANEL, TPrefKind::Flag},
    {"SHOWNUMPANEL", SHOWNUMPANEL, TPrefKind::Flag},
    {"SHOWFIELDPANEL", SHOWFIELDPANEL, TPrefKind::Flag},
    {"SHOWSTATPANEL", SHOWSTATPANEL, TPrefKind::Flag},
    {"SHOWSTNDPANEL", SHOWSTNDPANEL, TPrefKind::Flag},
    {"KEYBOARDCODETYPE", KEYBOARDCODETYPE, TPrefKind::Text},
    {"FONTSIZE", FONTSIZE, TPrefKind::Integer},
    {"FIXPLACES", FIXPLACES, TPrefKind::Integer},
    {"FLOATPLACES", FLOATPLACES, TPrefKind::Integer},
    {"FIXMODE", FIXMODE, TPrefKind::Flag},
    {"EXPMODE", EXPMODE, TPrefKind::Flag},
    {"RADMODE", RADMODE, TPrefKind::Flag},
    {"EQUALMODE", EQUALMODE, TPrefKind::Flag},
    {"FORMPOSITION", FORMPOSITION, TPrefKind::Pair},
    {"FORMSIZE", FORMSIZE, TPrefKind::Pair},
    {"STARTER", STARTER, TPrefKind::Integer},
    {"PRTMARGIN", PRTMARGIN, TPrefKind::Margins},
    {"BRAKAUTOSIZE", BRAKAUTOSIZE, TPrefKind::Flag},
    {"PANELDOCKED", PANELDOCKED, TPrefKind::Flag},
    {"FORMALCLIENT", FORMALCLIENT, TPrefKind::Flag},
    {"SAVEJPEG", SAVEJPEG, TPrefKind::Flag},
    {"SETLARGEBRK", SETLARGEBRK, TPrefKind::Flag},
    {"AUTOCALC", AUTOCALC, TPrefKind::Flag},
    {"FREESPACE", FREESPACE, TPrefKind::Integer},
    {"SETREGISTRY", SETREGISTRY, TPrefKind::Flag},
    {"LINKLETTER", LINKLETTER, TPrefKind::Flag},
    {"DATAPATH", DATAPATH, TPrefKind::Text},
    {"MODULPATH", MODULPATH, TPrefKind::Text},
    {"FULLSCREEN", FULLSCREEN, TPrefKind::Flag},
    {"CONNECTPATH", CONNECTPATH, TPrefKind::Text},
    {"DBCONNECTION", DBCONNECTION, TPrefKind::Integer},
    {"SPLITFORM", SPLITFORM, TPrefKind::Flag},
    {"SPLITFACTOR", SPLITFACTOR, TPrefKind::Double},
    {"PROEDFONTSIZE", PROEDFONTSIZE, TPrefKind::Integer},
    {"DBGRIDFONTSIZE", DBGRIDFONTSIZE, TPrefKind::Integer},
    {"PHPPATH", PHPPATH, TPrefKind::Text},
    {"FUNCPANWIDTH", FUNCPANWIDTH, TPrefKind::Integer},
    {"SHOWRIGHTPANEL", SHOWRIGHTPANEL, TPrefKind::Flag},
    {"PRECISION", PRECISION, TPrefKind::Integer},
    {"BIGNUM", BIGNUM, TPrefKind::Flag},
    // In the settings store only: the settings file keeps its records byte for byte.
    {"RECENTFILES", RECENTFILES, TPrefKind::Text},
};

// The settings file: plain records first, then the texts with their byte blocks, then the
// rest; the connection groups follow.
constexpr TPrefId FileOrder[] = {
    SHOWGRID,      SHOWSYMBOL,     SHOWFUNCTION, SHOWPROGPANEL,  SHOWNUMPANEL,     SHOWFIELDPANEL,
    SHOWSTATPANEL, SHOWSTNDPANEL,  FONTSIZE,     FIXPLACES,      FLOATPLACES,      FIXMODE,
    EXPMODE,       RADMODE,        EQUALMODE,    FORMPOSITION,   FORMSIZE,         STARTER,
    PRTMARGIN,     BRAKAUTOSIZE,   PANELDOCKED,  FORMALCLIENT,   SAVEJPEG,         SETLARGEBRK,
    AUTOCALC,      FREESPACE,      SETREGISTRY,  LINKLETTER,     FULLSCREEN,       SPLITFORM,
    SPLITFACTOR,   DATAPATH,       MODULPATH,    PHPPATH,        KEYBOARDCODETYPE, CONNECTPATH,
    PROEDFONTSIZE, DBGRIDFONTSIZE, FUNCPANWIDTH, SHOWRIGHTPANEL, PRECISION,        BIGNUM,
};

// The entries of the old settings file, each present only while the file has data left.
constexpr TPrefId OldFileOrder[] = {
    SHOWGRID,      SHOWSYMBOL,    SHOWFUNCTION,   KEYBOARDCODETYPE, FONTSIZE,    FIXPLACES,
    FLOATPLACES,   FIXMODE,       EXPMODE,        RADMODE,          EQUALMODE,   FORMPOSITION,
    FORMSIZE,      STARTER,       PRTMARGIN,      BRAKAUTOSIZE,     PANELDOCKED, FORMALCLIENT,
    SAVEJPEG,      SHOWPROGPANEL, SHOWNUMPANEL,   SETLARGEBRK,      AUTOCALC,    FREESPACE,
    SETREGISTRY,   LINKLETTER,    DATAPATH,       MODULPATH,        FULLSCREEN,  SHOWFIELDPANEL,
    SHOWSTATPANEL, SHOWSTNDPANEL, SHOWRIGHTPANEL,
};

// Used for all four print margins, both as the start value and when the store has no margins
// value.
constexpr int32_t DefaultMargin = 225;
// LoadFromStore gives both window coordinates this value when the store holds no FORMPOSITION
// record.
constexpr int16_t MissingPosition = 50;
// Lower bound for FREESPACE, applied by SetInteger, after each load and again in Applied, so a
// stored 0 or a negative value reads back as 2.
constexpr int32_t MinFreeSpace = 2;
// StoreWindowGeometry treats a left or top coordinate outside 0 to this value as off screen.
constexpr int WindowPositionLimit = 10000;

// Old entries: short string name (capacity 24), short string text (capacity 32), reserved.
constexpr size_t OldNameCap = 24;
// One byte more than the name's capacity of 24, so the text field begins right after the name
// field.
constexpr size_t OldTextOffset = 25;
constexpr size_t OldTextCap = 32;

// The connection block: int32 byte counts and 16-bit flags at fixed offsets.
namespace cb {
// Offsets 0 to 44 are 4-byte slots. Access holds the count of access bytes, and the text slots
// hold block counts that include the leading zero byte. FileCheck, LoginCheck and SQLStyle are
// read as 16-bit flags inside their 4-byte slots, and the two Hide flags are 16-bit fields at 48
// and 50.
constexpr size_t Access = 0;
constexpr size_t Name = 4;
constexpr size_t Database = 8;
constexpr size_t Driver = 12;
constexpr size_t Extentions = 16;
constexpr size_t FileCheck = 20;
constexpr size_t FileToken = 24;
constexpr size_t LoginCheck = 28;
constexpr size_t Options = 32;
constexpr size_t Port = 36;
constexpr size_t Server = 40;
constexpr size_t SQLStyle = 44;
constexpr size_t HideConnection = 48;
constexpr size_t HidePassword = 50;
} // namespace cb

// The eight texts of a connection, in the order of their byte blocks.
struct TConnectionText {
    // Offset in the connection block of this text's int32 block count.
    size_t CountAt;
    std::string TConnectionRecord::*Field;
    const char* ValueName; // in the connection's store group; the name is the group itself
};
// ConnectionGroup reads the text blocks in this array order right after the access bytes, and
// EncodeFile writes them in the same order, so reordering the rows changes the file layout. Name
// has no value name, so the store and dump loops skip it and use the group name instead.
constexpr TConnectionText ConnectionTexts[] = {
    {cb::Name, &TConnectionRecord::Name, nullptr},
    {cb::Database, &TConnectionRecord::Database, "database"},
    {cb::Driver, &TConnectionRecord::Driver, "driver"},
    {cb::Extentions, &TConnectionRecord::Extentions, "extentions"},
    {cb::FileToken, &TConnectionRecord::FileToken, "fileToken"},
    {cb::Options, &TConnectionRecord::Options, "options"},
    {cb::Port, &TConnectionRecord::Port, "port"},
    {cb::Server, &TConnectionRecord::Server, "server"},
};

// A connection flag: a 16-bit field at At in the block, read as true when nonzero and written as
// -1 or 0, and kept in the store as the integer 1 or 0 under ValueName.
struct TConnectionFlag {
    size_t At;
    bool TConnectionRecord::*Field;
    const char* ValueName;
};
constexpr TConnectionFlag ConnectionFlags[] = {
    {cb::FileCheck, &TConnectionRecord::FileCheck, "fileCheck"},
    {cb::LoginCheck, &TConnectionRecord::LoginCheck, "loginCheck"},
    {cb::SQLStyle, &TConnectionRecord::SQLStyle, "SQLStyle"},
    {cb::HideConnection, &TConnectionRecord::HideConnection, "HideConnection"},
    {cb::HidePassword, &TConnectionRecord::HidePassword, "HidePassword"},
};
// Name of the binary value in a connection's store group that holds its access bytes.
constexpr const char* AccessValueName = "access";

// Linear search of the table by id byte. The constructor builds entries_ in Definitions order, so
// the returned index also indexes entries_. Returns -1 when no row has that id, which ReadFile
// uses to stop reading.
int IndexOf(uint8_t id) {
    for (size_t i = 0; i < std::size(Definitions); ++i)
        if (uint8_t(Definitions[i].Id) == id) return int(i);
    return -1;
}

// A text's byte block: a zero byte, then the characters.
void PutTextBlock(TBytes& out, std::string_view text) {
    // The leading zero byte is counted in the block count, so an empty text still takes one byte:
    // count 1.
    out.push_back(0);
    out.insert(out.end(), text.begin(), text.end());
}

// Characters plus the leading zero byte, for example "abc" gives 4 and an empty text gives 1; the
// size is capped at INT32_MAX - 1 so that adding one cannot overflow int32.
int32_t BlockCount(std::string_view text) {
    return int32_t(std::min<size_t>(text.size(), INT32_MAX - 1) + 1);
}

// One-line display of an entry's value for the dumps. A pair {700, 480} prints as "700, 480".
// Doubles use %.17g so the printed digits give back the same double. Texts go through QuotedBytes.
std::string ValueText(const TPrefEntry& e) {
    char buf[96];
    switch (e.Kind) {
    case TPrefKind::Flag:
        return e.Flag ? "true" : "false";
    case TPrefKind::Integer:
        return std::to_string(e.Integer);
    case TPrefKind::Text:
        return QuotedBytes(e.Text);
    case TPrefKind::Pair:
        std::snprintf(buf, sizeof buf, "%d, %d", e.Pair.First, e.Pair.Second);
        return buf;
    case TPrefKind::Margins:
        std::snprintf(buf, sizeof buf, "%d, %d, %d, %d", e.Margins[0], e.Margins[1], e.Margins[2],
                      e.Margins[3]);
        return buf;
    case TPrefKind::Double:
        std::snprintf(buf, sizeof buf, "%.17g", e.Real);
        return buf;
    }
    return {};
}

// Lower-case kind name for the third column of Dump.
const char* KindName(TPrefKind k) {
    switch (k) {
    case TPrefKind::Flag:
        return "flag";
    case TPrefKind::Integer:
        return "integer";
    case TPrefKind::Text:
        return "text";
    case TPrefKind::Pair:
        return "pair";
    case TPrefKind::Margins:
        return "margins";
    case TPrefKind::Double:
        return "double";
    }
    return "";
}

// ---- files ----------------------------------------------------------------------------------

// The settings file may hold the access data of database connections, so it is readable by
// its owner only.
constexpr int PrivateMode = 0600;

// A file that is already gone counts as removed: unlink failing with ENOENT still returns true, so
// callers treat both cases alike.
bool RemoveFile(const std::string& path) {
    return ::unlink(path.c_str()) == 0 || errno == ENOENT;
}

// Joins the folder and SettingsFileName; an empty folder, as in the scratch tables, yields the
// bare name.
std::string FilePath(const std::string& folder) {
    return (std::filesystem::path(folder) / std::string(SettingsFileName)).string();
}

// Fills in the caller's issue only when one was passed, sets the program's error text, and returns
// false so callers can write return Refuse(...). The offset -1 means the error has no position in
// a file.
bool Refuse(TPrefError e, TPrefIssue* issue = nullptr, int64_t offset = -1) {
    if (issue) *issue = TPrefIssue{e, offset};
    SetErrorTextCode(std::string(PrefErrorText(e)));
    return false;
}

// ---- reading the settings file --------------------------------------------------------------

// Reads a settings file into a staged copy of the table, so that a bad file changes nothing.
// With dump set it also writes one line per record.
class TFileReader {
public:
    // entries and marginsValid are references that the reader writes into as it goes, so callers
    // pass staged copies and adopt them only after a successful read.
    TFileReader(TView in, std::vector<TPrefEntry>& entries, bool& marginsValid, std::string* dump)
        : in_(in), entries_(entries), marginsValid_(marginsValid), dump_(dump) {}

    // Set by Fail: the error and the byte offset of the record where reading stopped.
    TPrefIssue Issue;
    // Connection groups in file order; they are not entered into the table.
    std::vector<TConnectionRecord> Connections;

    bool ReadFile();
    bool ReadOldFile();

private:
    // Bytes not yet read. Every advance of pos_ first checks the count against Left(), so pos_
    // never passes the end of in_.
    size_t Left() const { return in_.size() - pos_; }
    const uint8_t* Here() const { return in_.data() + pos_; }
    bool Fail(TPrefError e, size_t at);
    void Line(size_t at, const std::string& text);
    bool TextBlock(int32_t count, std::string& text, size_t recordAt);
    bool ConnectionGroup(const uint8_t* record, size_t recordAt);

    // A view only: the bytes must stay alive while the reader is used, and ConnectionGroup keeps
    // pointers into them.
    TView in_;
    size_t pos_ = 0;
    std::vector<TPrefEntry>& entries_;
    bool& marginsValid_;
    std::string* dump_;
};

// Also writes the error as a dump line at the record's offset, so DumpSettingsFile shows where
// reading stopped.
bool TFileReader::Fail(TPrefError e, size_t at) {
    Issue = TPrefIssue{e, int64_t(at)};
    Line(at, "error: " + std::string(PrefErrorText(e)));
    return false;
}

// Does nothing without a dump string. The offset is right-aligned in eight columns and followed by
// two spaces, so offset 4 gives "       4  " before the text.
void TFileReader::Line(size_t at, const std::string& text) {
    if (!dump_) return;
    char buf[24];
    std::snprintf(buf, sizeof buf, "%8zu  ", at);
    *dump_ += buf + text + "\n";
}

// textblock -> count bytes: a zero byte, then count - 1 characters
bool TFileReader::TextBlock(int32_t count, std::string& text, size_t recordAt) {
    // Count 4 over bytes 00 'a' 'b' 'c' gives "abc" and advances 4. Count 0 gives an empty text
    // and consumes nothing, count 1 consumes only the zero byte, and the zero byte itself is
    // skipped without being checked.
    if (count < 0) return Fail(TPrefError::BadCount, recordAt);
    if (size_t(count) > Left()) return Fail(TPrefError::Truncated, recordAt);
    text.clear();
    if (count > 0) text.assign(reinterpret_cast<const char*>(Here() + 1), size_t(count) - 1);
    pos_ += size_t(count);
    return true;
}

// connection -> record(41, 56) block[56] access[block.0] textblock{8}
bool TFileReader::ConnectionGroup(const uint8_t* record, size_t recordAt) {
    // The record's int32 at offset 4 must equal the block size, 56, or the record is refused as
    // BadConnection before any block bytes are read.
    if (GetI32(record + 4) != int32_t(ConnectionBlockSize))
        return Fail(TPrefError::BadConnection, recordAt);
    if (Left() < ConnectionBlockSize) return Fail(TPrefError::Truncated, recordAt);
    const uint8_t* block = Here();
    // pos_ moves past the block before the access bytes are read; block still points at the block
    // inside in_.
    pos_ += ConnectionBlockSize;
    TConnectionRecord conn;
    int32_t accessCount = GetI32(block + cb::Access);
    // An access count above AccessDataSize is refused as BadCount even when that many bytes are
    // present.
    if (accessCount < 0 || size_t(accessCount) > AccessDataSize)
        return Fail(TPrefError::BadCount, recordAt);
    if (size_t(accessCount) > Left()) return Fail(TPrefError::Truncated, recordAt);
    conn.Access.assign(Here(), Here() + accessCount);
    pos_ += size_t(accessCount);
    for (const TConnectionText& t : ConnectionTexts)
        if (!TextBlock(GetI32(block + t.CountAt), conn.*t.Field, recordAt)) return false;
    for (const TConnectionFlag& f : ConnectionFlags)
        conn.*f.Field = GetI16(block + f.At) != 0;
    // Only the number of access bytes goes into the dump, never the bytes themselves.
    if (dump_) {
        std::string line = "connection " + QuotedBytes(conn.Name);
        for (const TConnectionText& t : ConnectionTexts)
            if (t.ValueName)
                line += std::string(" ") + t.ValueName + " " + QuotedBytes(conn.*t.Field);
        for (const TConnectionFlag& f : ConnectionFlags)
            line += std::string(" ") + f.ValueName + (conn.*f.Field ? " 1" : " 0");
        line += " access <" + std::to_string(conn.Access.size()) + " bytes>";
        Line(recordAt, line);
    }
    // Each connection record adds one group, so a file may carry any number of connections.
    Connections.push_back(std::move(conn));
    return true;
}

// settingsfile -> int32(42) { record [textblock | connection] } [record with unknown id ...]
bool TFileReader::ReadFile() {
    // Layout after the 4-byte tag: fixed-size records, a text record followed by its text block, a
    // DBCONNECTION record followed by its connection group. Reading stops successfully at the
    // first record whose id byte is not in the table. A repeated id overwrites the earlier value.
    if (in_.size() < 4 || GetI32(in_.data()) != SettingsFileTag)
        return Fail(TPrefError::NotSettingsFile, 0);
    Line(0, "tag 42");
    pos_ = 4;
    while (Left() > 0) {
        size_t at = pos_;
        // A partial record at the end counts as a truncated file, not as the end of reading.
        if (Left() < PrefRecordSize) return Fail(TPrefError::Truncated, at);
        const uint8_t* record = Here();
        // Only the record's first byte is used to find the entry.
        int index = IndexOf(record[0]);
        if (index < 0) {
            // Whatever follows an unknown id is left unread, and the records read before it are
            // kept.
            Line(at, "unknown id " + std::to_string(record[0]) + ": end of reading");
            return true;
        }
        pos_ += PrefRecordSize;
        TPrefEntry& e = entries_[size_t(index)];
        // The DBCONNECTION entry itself stays unchanged; its records only add to Connections.
        if (e.Id == DBCONNECTION) {
            if (!ConnectionGroup(record, at)) return false;
            continue;
        }
        if (e.Kind == TPrefKind::Text) {
            if (!TextBlock(GetI32(record + 4), e.Text, at)) return false;
        } else {
            DecodePrefRecord(record, e);
        }
        // Once any PRTMARGIN record is read, the margins count as valid; nothing here clears the
        // flag again.
        if (e.Id == PRTMARGIN) marginsValid_ = true;
        char head[32];
        // Id padded to 3 columns and name to 16; the longest table name has 16 characters, so the
        // 32-byte buffer holds the whole head.
        std::snprintf(head, sizeof head, "%3d %-16s ", int(e.Id), e.Name);
        Line(at, head + ValueText(e));
    }
    return true;
}

// oldfile -> { entry[88] [characters] }   (entries in their fixed order, as long as data lasts)
bool TFileReader::ReadOldFile() {
    // Walks OldFileOrder and stops quietly when the data runs out, so a shorter old file still
    // loads its leading entries. Each entry is OldPrefEntrySize bytes, checked against the
    // expected name. A first entry that is too short means not a settings file; a later one means
    // truncated.
    for (TPrefId id : OldFileOrder) {
        if (Left() == 0) break;
        size_t at = pos_;
        if (Left() < OldPrefEntrySize)
            return Fail(at == 0 ? TPrefError::NotSettingsFile : TPrefError::Truncated, at);
        // Every id in OldFileOrder has a table row, so IndexOf cannot return -1 here.
        TPrefEntry& e = entries_[size_t(IndexOf(uint8_t(id)))];
        const uint8_t* entry = Here();
        // The name tells an old settings file from any other file.
        if (GetShortString(entry, OldNameCap) != e.Name)
            return Fail(TPrefError::NotSettingsFile, at);
        // The text field carries the keyboard code and the PRTMARGIN validity mark; the other
        // entries ignore it.
        std::string text = GetShortString(entry + OldTextOffset, OldTextCap);
        const uint8_t* record = entry + OldPrefRecordOffset;
        pos_ += OldPrefEntrySize;
        switch (id) {
        case KEYBOARDCODETYPE:
            e.Text = text;
            break;
        case DATAPATH:
        case MODULPATH: {
            // Unlike the current form, the old path count covers the characters only, with no
            // leading zero byte.
            int32_t count = GetI32(record + 4);
            if (count < 0) return Fail(TPrefError::BadCount, at);
            if (size_t(count) > Left()) return Fail(TPrefError::Truncated, at);
            e.Text.assign(reinterpret_cast<const char*>(Here()), size_t(count));
            pos_ += size_t(count);
            break;
        }
        case PRTMARGIN:
            DecodePrefRecord(record, e);
            // Old margins count as valid only when the entry's text is exactly "ok"; otherwise
            // they are read but Applied does not pass them on.
            if (text == "ok") marginsValid_ = true;
            break;
        default:
            DecodePrefRecord(record, e);
            break;
        }
        char head[32];
        std::snprintf(head, sizeof head, "%-16s ", e.Name);
        Line(at, head + ValueText(e) + (id == PRTMARGIN ? " " + QuotedBytes(text) : std::string()));
    }
    return true;
}

} // namespace

// ---- records ---------------------------------------------------------------------------------

void EncodePrefRecord(const TPrefEntry& e, uint8_t* record) {
    // The whole record is zeroed first, so bytes a kind does not use are written as 0. The id goes
    // in the first int32 and the value from offset 4, a double from offset 8. Margins use offsets
    // 4 to 19, so the record must hold at least 20 bytes. A true flag is written as -1; any
    // nonzero value reads back as true.
    std::memset(record, 0, PrefRecordSize);
    SetI32(record, int32_t(e.Id));
    switch (e.Kind) {
    case TPrefKind::Flag:
        SetI16(record + 4, e.Flag ? int16_t(-1) : int16_t(0));
        break;
    case TPrefKind::Integer:
        SetI32(record + 4, e.Integer);
        break;
    case TPrefKind::Text:
        // A text record holds only its block count; the caller writes the characters after the
        // record.
        SetI32(record + 4, BlockCount(e.Text));
        break;
    case TPrefKind::Pair:
        SetI16(record + 4, e.Pair.First);
        SetI16(record + 6, e.Pair.Second);
        break;
    case TPrefKind::Margins:
        for (int i = 0; i < 4; ++i)
            SetI32(record + 4 + 4 * i, e.Margins[size_t(i)]);
        break;
    case TPrefKind::Double:
        SetF64(record + 8, e.Real);
        break;
    }
}

// The layout is chosen by the kind of the entry passed in, not by the id stored in the record, so
// the caller must pick the matching entry. Text entries are left unchanged because their
// characters follow the record.
void DecodePrefRecord(const uint8_t* record, TPrefEntry& e) {
    switch (e.Kind) {
    case TPrefKind::Flag:
        e.Flag = GetI16(record + 4) != 0;
        break;
    case TPrefKind::Integer:
        e.Integer = GetI32(record + 4);
        break;
    case TPrefKind::Text:
        break; // the characters follow the record
    case TPrefKind::Pair:
        e.Pair.First = GetI16(record + 4);
        e.Pair.Second = GetI16(record + 6);
        break;
    case TPrefKind::Margins:
        for (int i = 0; i < 4; ++i)
            e.Margins[size_t(i)] = GetI32(record + 4 + 4 * i);
        break;
    case TPrefKind::Double:
        e.Real = GetF64(record + 8);
        break;
    }
}

// TPrefError::None maps to an empty text.
std::string_view PrefErrorText(TPrefError e) {
    switch (e) {
    case TPrefError::None:
        return "";
    case TPrefError::NotSettingsFile:
        return "not a settings file";
    case TPrefError::Truncated:
        return "truncated settings file";
    case TPrefError::BadCount:
        return "bad byte count in settings file";
    case TPrefError::BadConnection:
        return "bad connection in settings file";
    case TPrefError::CannotRead:
        return "can not read settings file";
    case TPrefError::CannotWrite:
        return "can not write settings file";
    case TPrefError::StoreFailed:
        return "can not change the stored settings";
    }
    return "";
}

// ---- connections ------------------------------------------------------------------------------

bool ReadConnection(ISettingsStore& store, const std::string& name, TConnectionRecord& conn) {
    // The group must already exist in the store; an empty name is refused because the connection's
    // name is its group name. Values the store lacks keep the TConnectionRecord defaults, and the
    // call returns true even when none are found.
    if (name.empty()) return false;
    std::vector<std::string> groups = store.Groups();
    if (std::find(groups.begin(), groups.end(), name) == groups.end()) return false;
    conn = TConnectionRecord{};
    conn.Name = name;
    for (const TConnectionText& t : ConnectionTexts)
        if (t.ValueName) store.ReadText(name, t.ValueName, conn.*t.Field);
    for (const TConnectionFlag& f : ConnectionFlags) {
        int32_t v = 0;
        if (store.ReadInteger(name, f.ValueName, v)) conn.*f.Field = v != 0;
    }
    // Stored access data longer than AccessDataSize is cut to that size, so EncodeFile never
    // writes more than the file form allows.
    if (store.ReadBinary(name, AccessValueName, conn.Access) && conn.Access.size() > AccessDataSize)
        conn.Access.resize(AccessDataSize);
    return true;
}

// Writes into the group named after the connection and does not commit; Load commits after writing
// all connections. An empty name is skipped, and empty access data is not written.
void WriteConnection(ISettingsStore& store, const TConnectionRecord& conn) {
    if (conn.Name.empty()) return;
    for (const TConnectionText& t : ConnectionTexts)
        if (t.ValueName) store.WriteText(conn.Name, t.ValueName, conn.*t.Field);
    for (const TConnectionFlag& f : ConnectionFlags)
        store.WriteInteger(conn.Name, f.ValueName, conn.*f.Field ? 1 : 0);
    if (!conn.Access.empty()) store.WriteBinary(conn.Name, AccessValueName, conn.Access);
}

// ---- keyboard ---------------------------------------------------------------------------------

TKeyboardLayout KeyboardLayoutOf(std::string_view code) {
    // Exact, case-sensitive matches only; any other code, "US-default" included, maps to
    // UsDefault.
    if (code == "german") return TKeyboardLayout::German;
    if (code == "italian") return TKeyboardLayout::Italian;
    if (code == "brasilPT") return TKeyboardLayout::BrasilPT;
    return TKeyboardLayout::UsDefault;
}

// The inverse of KeyboardLayoutOf for each of the four layouts, so a code written here reads back
// to the same layout.
std::string_view KeyboardCode(TKeyboardLayout layout) {
    switch (layout) {
    case TKeyboardLayout::UsDefault:
        return "US-default";
    case TKeyboardLayout::German:
        return "german";
    case TKeyboardLayout::Italian:
        return "italian";
    case TKeyboardLayout::BrasilPT:
        return "brasilPT";
    }
    return "US-default";
}

// ---- the table --------------------------------------------------------------------------------

TPreferences::TPreferences(std::string startFolder, int screenWidth, int screenHeight)
    : startFolder_(std::move(startFolder)) {
    // Entries are built in Definitions order so IndexOf's indices stay valid for entries_. The
    // window starts centred: a 1920 by 1080 screen gives position (610, 300) for the 700 by 480
    // form, clamped to int16. The data and module paths start as the start folder.
    entries_.reserve(std::size(Definitions));
    for (const TDefinition& d : Definitions) {
        TPrefEntry e;
        e.Name = d.Name;
        e.Id = d.Id;
        e.Kind = d.Kind;
        entries_.push_back(std::move(e));
    }
    for (TPrefId id : {SHOWGRID, SHOWFUNCTION, SHOWNUMPANEL, RADMODE, BRAKAUTOSIZE, AUTOCALC,
                       SETREGISTRY, SPLITFORM, SHOWRIGHTPANEL, BIGNUM})
        At(id).Flag = true;
    At(KEYBOARDCODETYPE).Text = "US-default";
    At(FONTSIZE).Integer = 16;
    At(FIXPLACES).Integer = 2;
    At(FLOATPLACES).Integer = 6;
    At(FORMPOSITION).Pair = {int16_t(std::clamp((screenWidth - 700) / 2, -32768, 32767)),
                             int16_t(std::clamp((screenHeight - 480) / 2, -32768, 32767))};
    At(FORMSIZE).Pair = {700, 480};
    At(STARTER).Integer = 1;
    At(PRTMARGIN).Margins = {DefaultMargin, DefaultMargin, DefaultMargin, DefaultMargin};
    At(FREESPACE).Integer = 4;
    At(DATAPATH).Text = startFolder_;
    At(MODULPATH).Text = startFolder_;
    // Matches the block size that ConnectionGroup demands in a connection record.
    At(DBCONNECTION).Integer = int32_t(ConnectionBlockSize);
    At(SPLITFACTOR).Real = 0.5;
    At(PROEDFONTSIZE).Integer = 11;
    At(DBGRIDFONTSIZE).Integer = 12;
    At(FUNCPANWIDTH).Integer = 140;
}

// The settings file sits in the start folder given to the constructor.
std::string TPreferences::SettingsFilePath() const {
    return FilePath(startFolder_);
}

// For ids in the table only; the assert catches others in debug builds.
TPrefEntry& TPreferences::At(TPrefId id) {
    int i = IndexOf(uint8_t(id));
    assert(i >= 0);
    return entries_[size_t(i)];
}

// Returns null for an id that has no table row.
const TPrefEntry* TPreferences::Find(TPrefId id) const {
    int i = IndexOf(uint8_t(id));
    return i < 0 ? nullptr : &entries_[size_t(i)];
}

bool TPreferences::IsKnownId(uint8_t id) {
    return IndexOf(id) >= 0;
}

// The asserts check presence and kind only in debug builds. Without them, an unknown id yields
// false, 0, an empty text or an empty pair, while a known id of another kind returns that kind's
// field as it stands.
bool TPreferences::Flag(TPrefId id) const {
    const TPrefEntry* e = Find(id);
    assert(e && e->Kind == TPrefKind::Flag);
    return e && e->Flag;
}

int32_t TPreferences::Integer(TPrefId id) const {
    const TPrefEntry* e = Find(id);
    assert(e && e->Kind == TPrefKind::Integer);
    return e ? e->Integer : 0;
}

const std::string& TPreferences::Text(TPrefId id) const {
    // A static empty string, so an unknown id can still be answered by reference.
    static const std::string none;
    const TPrefEntry* e = Find(id);
    assert(e && e->Kind == TPrefKind::Text);
    return e ? e->Text : none;
}

TPrefPair TPreferences::Pair(TPrefId id) const {
    const TPrefEntry* e = Find(id);
    assert(e && e->Kind == TPrefKind::Pair);
    return e ? e->Pair : TPrefPair{};
}

// PRTMARGIN always has a row, so Find never returns null here.
const TPrefMargins& TPreferences::Margins() const {
    return Find(PRTMARGIN)->Margins;
}

double TPreferences::Real(TPrefId id) const {
    const TPrefEntry* e = Find(id);
    assert(e && e->Kind == TPrefKind::Double);
    return e ? e->Real : 0;
}

// The setters return false and change nothing for an unknown id or an id of another kind.
bool TPreferences::SetFlag(TPrefId id, bool value) {
    int i = IndexOf(uint8_t(id));
    if (i < 0 || entries_[size_t(i)].Kind != TPrefKind::Flag) return false;
    entries_[size_t(i)].Flag = value;
    return true;
}

bool TPreferences::SetInteger(TPrefId id, int32_t value) {
    int i = IndexOf(uint8_t(id));
    if (i < 0 || entries_[size_t(i)].Kind != TPrefKind::Integer) return false;
    // SetInteger(FREESPACE, 0) stores 2.
    if (id == FREESPACE) value = std::max(value, MinFreeSpace);
    entries_[size_t(i)].Integer = value;
    return true;
}

// Only the two pair entries are accepted, so At always finds a Pair row here.
bool TPreferences::SetPair(TPrefId id, int16_t first, int16_t second) {
    if (id != FORMPOSITION && id != FORMSIZE) return false;
    At(id).Pair = {first, second};
    return true;
}

// Leaves marginsValid_ as it is, so new margins reach Applied only once a load has marked the
// margins valid.
bool TPreferences::SetMargins(const TPrefMargins& margins) {
    At(PRTMARGIN).Margins = margins;
    return true;
}

bool TPreferences::SetText(TPrefId id, std::string_view text) {
    int i = IndexOf(uint8_t(id));
    if (i < 0 || entries_[size_t(i)].Kind != TPrefKind::Text) return false;
    entries_[size_t(i)].Text = text;
    return true;
}

bool TPreferences::SetReal(TPrefId id, double value) {
    int i = IndexOf(uint8_t(id));
    if (i < 0 || entries_[size_t(i)].Kind != TPrefKind::Double) return false;
    entries_[size_t(i)].Real = value;
    return true;
}

// Stored as the layout's code text, the form the files and the store keep.
void TPreferences::SetKeyboardLayout(TKeyboardLayout layout) {
    At(KEYBOARDCODETYPE).Text = KeyboardCode(layout);
}

// Collects the table into the values the program uses. PlacesText shows the places of the active
// mode after two spaces: FixMode with 2 fixed places gives "  2". PrintMargins is filled only when
// the margins are valid. A PRECISION of 0 or less falls back to DefaultPrecisionDigits, and the
// caption then reads "Int " followed by that number, or "Float" when high precision is off.
TAppliedPreferences TPreferences::Applied() const {
    TAppliedPreferences a;
    a.ShowGrid = Flag(SHOWGRID);
    a.Keyboard = KeyboardLayoutOf(Text(KEYBOARDCODETYPE));
    a.FontSize = Integer(FONTSIZE);
    a.FixPlaces = Integer(FIXPLACES);
    a.FloatPlaces = Integer(FLOATPLACES);
    a.FixMode = Flag(FIXMODE);
    a.PlacesText = "  " + std::to_string(a.FixMode ? a.FixPlaces : a.FloatPlaces);
    a.ExpMode = Flag(EXPMODE);
    a.RadMode = Flag(RADMODE);
    a.Left = Pair(FORMPOSITION).First;
    a.Top = Pair(FORMPOSITION).Second;
    a.Width = Pair(FORMSIZE).First;
    a.Height = Pair(FORMSIZE).Second;
    a.Maximized = Flag(FORMALCLIENT);
    if (marginsValid_) a.PrintMargins = Margins();
    a.SaveJpeg = Flag(SAVEJPEG);
    a.ShowProgPanel = Flag(SHOWPROGPANEL);
    a.ShowFunction = Flag(SHOWFUNCTION);
    a.ShowSymbol = Flag(SHOWSYMBOL);
    a.ShowNumPanel = Flag(SHOWNUMPANEL);
    a.LargeBrackets = Flag(SETLARGEBRK);
    a.AutoCalc = Flag(AUTOCALC);
    a.SplitForm = Flag(SPLITFORM);
    a.SplitFactor = Real(SPLITFACTOR);
    a.FreeSpace = std::max(Integer(FREESPACE), MinFreeSpace);
    a.UseRegistry = Flag(SETREGISTRY);
    a.StorageCaption = a.UseRegistry ? "Settings to Registry" : "Settings to File";
    a.LongTerm = Flag(LINKLETTER);
    a.FullScreen = Flag(FULLSCREEN);
    a.ShowFieldPanel = Flag(SHOWFIELDPANEL);
    a.ShowStatPanel = Flag(SHOWSTATPANEL);
    a.ShowStndPanel = Flag(SHOWSTNDPANEL);
    a.ShowRightPanel = Flag(SHOWRIGHTPANEL);
    a.FunctionPanelWidth = Integer(FUNCPANWIDTH);
    a.ProgramFontSize = Integer(PROEDFONTSIZE);
    a.GridFontSize = Integer(DBGRIDFONTSIZE);
    a.HighPrecision = Flag(BIGNUM);
    a.PrecisionDigits = Integer(PRECISION) > 0 ? Integer(PRECISION) : DefaultPrecisionDigits;
    a.PrecisionCaption =
        a.HighPrecision ? "Int " + std::to_string(a.PrecisionDigits) : std::string("Float");
    return a;
}

// Counts starts, stopping at INT32_MAX instead of overflowing.
void TPreferences::CountStart() {
    int32_t& starts = At(STARTER).Integer;
    if (starts < INT32_MAX) ++starts;
}

// While maximized, the last normal position and size are kept. A left or top outside 0 to 10000 is
// reset to 0 and that dimension shrinks by 10: left -8 with width 1936 becomes left 0, width 1926.
// Values are clamped to int16. The panel width and the maximized flag are stored in every case.
void TPreferences::StoreWindowGeometry(bool maximized, int left, int top, int width, int height,
                                       int functionPanelWidth) {
    if (!maximized) {
        if (left < 0 || left > WindowPositionLimit) {
            left = 0;
            width -= 10;
        }
        if (top < 0 || top > WindowPositionLimit) {
            top = 0;
            height -= 10;
        }
        auto i16 = [](int v) { return int16_t(std::clamp(v, -32768, 32767)); };
        SetPair(FORMPOSITION, i16(left), i16(top));
        SetPair(FORMSIZE, i16(width), i16(height));
    }
    SetInteger(FUNCPANWIDTH, functionPanelWidth);
    SetFlag(FORMALCLIENT, maximized);
}

// ---- the settings store -----------------------------------------------------------------------

namespace {

// How a table entry is kept as a store value; None means no value of its own.
enum class TStoreForm : uint8_t { None, Integer, Text, Record, Double };

// How an entry is kept in the settings store: flags as integers 0 or 1, the window geometry,
// the margins and the precision as value records, the split share as an 8-byte double.
TStoreForm StoreFormOf(const TPrefEntry& e) {
    // Connections live in store groups named after them, not in a value of this entry.
    if (e.Id == DBCONNECTION) return TStoreForm::None;
    // PRECISION is an integer entry but is kept as a value record.
    if (e.Id == PRECISION) return TStoreForm::Record;
    switch (e.Kind) {
    case TPrefKind::Flag:
    case TPrefKind::Integer:
        return TStoreForm::Integer;
    case TPrefKind::Text:
        return TStoreForm::Text;
    case TPrefKind::Pair:
    case TPrefKind::Margins:
        return TStoreForm::Record;
    case TPrefKind::Double:
        return TStoreForm::Double;
    }
    return TStoreForm::None;
}

// The value record inside a binary store value: a record of its own, or the record of a whole
// old 88-byte entry. Any other size is neither.
const uint8_t* StoredRecord(const TBytes& value, bool oldEntryAllowed) {
    // A value of exactly PrefRecordSize bytes is the record itself; a value of OldPrefEntrySize
    // bytes holds its record at OldPrefRecordOffset, when allowed. LoadFromStore allows the old
    // size for every record entry except PRECISION.
    if (value.size() == PrefRecordSize) return value.data();
    if (oldEntryAllowed && value.size() == OldPrefEntrySize)
        return value.data() + OldPrefRecordOffset;
    return nullptr;
}

} // namespace

// Reads each entry from the root group, named by the empty string. A value that is missing or of
// the wrong size leaves the entry as it was, except that a missing FORMPOSITION becomes (50, 50)
// and missing margins fall back to the defaults and are marked not valid. The double must be
// exactly 8 bytes.
void TPreferences::LoadFromStore(ISettingsStore& store) {
    for (TPrefEntry& e : entries_) {
        bool read = false;
        switch (StoreFormOf(e)) {
        case TStoreForm::None:
            break;
        case TStoreForm::Integer: {
            int32_t v = 0;
            read = store.ReadInteger("", e.Name, v);
            if (read && e.Kind == TPrefKind::Flag) e.Flag = v != 0;
            if (read && e.Kind == TPrefKind::Integer) e.Integer = v;
            break;
        }
        case TStoreForm::Text:
            read = store.ReadText("", e.Name, e.Text);
            break;
        case TStoreForm::Record: {
            TBytes value;
            const uint8_t* record = nullptr;
            if (store.ReadBinary("", e.Name, value))
                record = StoredRecord(value, e.Id != PRECISION);
            if (record) DecodePrefRecord(record, e);
            read = record != nullptr;
            break;
        }
        case TStoreForm::Double: {
            TBytes value;
            read = store.ReadBinary("", e.Name, value) && value.size() == sizeof(double);
            if (read) e.Real = GetF64(value.data());
            break;
        }
        }
        if (e.Id == FORMPOSITION && !read) e.Pair = {MissingPosition, MissingPosition};
        if (e.Id == PRTMARGIN) {
            marginsValid_ = read;
            if (!read) e.Margins = {DefaultMargin, DefaultMargin, DefaultMargin, DefaultMargin};
        }
    }
}

// Writes every entry except DBCONNECTION to the root group and does not commit; Save commits.
// Flags go as 0 or 1, and record entries as a full PrefRecordSize record.
void TPreferences::SaveToStore(ISettingsStore& store) const {
    for (const TPrefEntry& e : entries_) {
        switch (StoreFormOf(e)) {
        case TStoreForm::None:
            break;
        case TStoreForm::Integer:
            store.WriteInteger("", e.Name, e.Kind == TPrefKind::Flag ? int32_t(e.Flag) : e.Integer);
            break;
        case TStoreForm::Text:
            store.WriteText("", e.Name, e.Text);
            break;
        case TStoreForm::Record: {
            TBytes value(PrefRecordSize);
            EncodePrefRecord(e, value.data());
            store.WriteBinary("", e.Name, value);
            break;
        }
        case TStoreForm::Double: {
            TBytes value(sizeof(double));
            SetF64(value.data(), e.Real);
            store.WriteBinary("", e.Name, value);
            break;
        }
        }
    }
}

namespace {

// A settings file of the current form that reads without error.
bool IsSettingsFile(const std::string& path) {
    // True only for a file of the current form that ReadFile reads to the end without error; an
    // old-form file or an unreadable one gives false.
    TBytes bytes;
    if (ReadWholeFile(path, bytes) != TFileRead::Ok) return false;
    if (bytes.size() < 4 || GetI32(bytes.data()) != SettingsFileTag) return false;
    // A scratch table and flag take the reader's writes, which are then thrown away, so the check
    // changes no state.
    TPreferences scratch("", 0, 0);
    std::vector<TPrefEntry> entries = scratch.Entries();
    bool valid = false;
    TFileReader reader(bytes, entries, valid, nullptr);
    return reader.ReadFile();
}

} // namespace

// When the store key exists, the store alone is read and the file is left alone. Otherwise a
// missing file keeps the current values and succeeds. A file without the tag is decoded as the old
// form. A current file's connections are written into the store and committed, because the table
// has no place for them and SaveToFile reads them back from the store groups.
bool TPreferences::Load(ISettingsStore& store, TPrefIssue* issue) {
    if (store.KeyExists()) {
        LoadFromStore(store);
        At(FREESPACE).Integer = std::max(Integer(FREESPACE), MinFreeSpace);
        return true;
    }
    TBytes bytes;
    switch (ReadWholeFile(SettingsFilePath(), bytes)) {
    case TFileRead::Missing:
        return true;
    case TFileRead::Failed:
        return Refuse(TPrefError::CannotRead, issue);
    case TFileRead::Ok:
        break;
    }
    if (bytes.size() < 4 || GetI32(bytes.data()) != SettingsFileTag) {
        // fileOwned_ records whether the file decoded; a failed old file is not owned, and Save
        // will not remove it because IsSettingsFile accepts only the current form.
        fileOwned_ = DecodeOldFile(bytes, issue);
        return fileOwned_;
    }
    std::vector<TConnectionRecord> connections;
    if (!DecodeFile(bytes, connections, issue)) return false;
    fileOwned_ = true;
    if (connections.empty()) return true;
    for (const TConnectionRecord& conn : connections)
        WriteConnection(store, conn);
    if (!store.Commit()) return Refuse(TPrefError::StoreFailed, issue);
    return true;
}

bool TPreferences::DecodeFile(TView bytes, std::vector<TConnectionRecord>& connections,
                              TPrefIssue* issue) {
    // Reads into a staged copy, so a failing file leaves entries_ and marginsValid_ as they were,
    // and the issue carries the offset of the failing record.
    std::vector<TPrefEntry> staged = entries_;
    bool valid = marginsValid_;
    TFileReader reader(bytes, staged, valid, nullptr);
    if (!reader.ReadFile()) return Refuse(reader.Issue.Error, issue, reader.Issue.Offset);
    entries_ = std::move(staged);
    marginsValid_ = valid;
    At(FREESPACE).Integer = std::max(Integer(FREESPACE), MinFreeSpace);
    connections = std::move(reader.Connections);
    return true;
}

// Same staging as DecodeFile, for the old form; old files carry no connections.
bool TPreferences::DecodeOldFile(TView bytes, TPrefIssue* issue) {
    std::vector<TPrefEntry> staged = entries_;
    bool valid = marginsValid_;
    TFileReader reader(bytes, staged, valid, nullptr);
    if (!reader.ReadOldFile()) return Refuse(reader.Issue.Error, issue, reader.Issue.Offset);
    entries_ = std::move(staged);
    marginsValid_ = valid;
    At(FREESPACE).Integer = std::max(Integer(FREESPACE), MinFreeSpace);
    return true;
}

// Writes the tag, then one record per FileOrder id with a text block after each text record, then
// for each connection a DBCONNECTION record, its 56-byte block, its access bytes and eight text
// blocks. RECENTFILES and DBCONNECTION are not in FileOrder, and every FileOrder id has a row, so
// Find never returns null.
TStoreBytes TPreferences::EncodeFile(const std::vector<TConnectionRecord>& connections) const {
    TBytes out;
    PutI32(out, SettingsFileTag);
    uint8_t record[PrefRecordSize];
    for (TPrefId id : FileOrder) {
        const TPrefEntry& e = *Find(id);
        EncodePrefRecord(e, record);
        out.insert(out.end(), record, record + PrefRecordSize);
        if (e.Kind == TPrefKind::Text) PutTextBlock(out, e.Text);
    }
    for (const TConnectionRecord& conn : connections) {
        TPrefEntry head = *Find(DBCONNECTION);
        // The count is forced to the block size because ConnectionGroup rejects any other value in
        // the record.
        head.Integer = int32_t(ConnectionBlockSize);
        EncodePrefRecord(head, record);
        out.insert(out.end(), record, record + PrefRecordSize);
        uint8_t block[ConnectionBlockSize] = {};
        // Access data is cut to AccessDataSize, and the block's count matches the bytes actually
        // written.
        size_t accessSize = std::min(conn.Access.size(), AccessDataSize);
        SetI32(block + cb::Access, int32_t(accessSize));
        for (const TConnectionText& t : ConnectionTexts)
            SetI32(block + t.CountAt, BlockCount(conn.*t.Field));
        for (const TConnectionFlag& f : ConnectionFlags)
            SetI16(block + f.At, conn.*f.Field ? int16_t(-1) : int16_t(0));
        out.insert(out.end(), block, block + ConnectionBlockSize);
        out.insert(out.end(), conn.Access.begin(), conn.Access.begin() + ptrdiff_t(accessSize));
        for (const TConnectionText& t : ConnectionTexts)
            PutTextBlock(out, conn.*t.Field);
    }
    return out;
}

// With SETREGISTRY set and a writable store, the settings go to the store; otherwise they go to
// the settings file.
bool TPreferences::Save(ISettingsStore& store) {
    if (Flag(SETREGISTRY) && store.Writable()) {
        SaveToStore(store);
        // The settings file goes only once the store has really taken the settings.
        if (!store.Commit()) return Refuse(TPrefError::StoreFailed);
        // Only a file that reads as this program's settings goes; anything else there is
        // left as it was found.
        if (fileOwned_ || IsSettingsFile(SettingsFilePath())) RemoveFile(SettingsFilePath());
        // After a store save the settings no longer come from a file this table owns.
        fileOwned_ = false;
        return true;
    }
    return SaveToFile(store);
}

// Every non-empty group name in the store is read as a connection, since ReadConnection succeeds
// for any existing group.
bool TPreferences::SaveToFile(ISettingsStore& store) {
    std::vector<TConnectionRecord> connections;
    for (const std::string& name : store.Groups()) {
        TConnectionRecord conn;
        if (ReadConnection(store, name, conn)) connections.push_back(std::move(conn));
    }
    TBytes bytes = EncodeFile(connections);
    // The store still holds the connections until the file that carries them is in place.
    if (!ReplaceFileAtomically(SettingsFilePath(), bytes, PrivateMode))
        return Refuse(TPrefError::CannotWrite);
    fileOwned_ = true;
    // The store is emptied only after the file is in place, and only when its key exists; a
    // failure here is reported although the file has already been written.
    if (store.KeyExists() && !store.DeleteAll()) return Refuse(TPrefError::StoreFailed);
    return true;
}

// One line per entry in table order: name in 16 columns, id, kind and value, with the margins
// marked valid or not valid.
std::string TPreferences::Dump() const {
    std::string out;
    char head[48];
    for (const TPrefEntry& e : entries_) {
        std::snprintf(head, sizeof head, "%-16s %3d %-8s ", e.Name, int(e.Id), KindName(e.Kind));
        out += head + ValueText(e);
        if (e.Id == PRTMARGIN) out += marginsValid_ ? " (valid)" : " (not valid)";
        out += "\n";
    }
    return out;
}

// Reads either form into a scratch table and returns the dump whether or not reading succeeded; an
// error shows as the last line, at its offset.
std::string DumpSettingsFile(TView bytes) {
    TPreferences scratch("", 0, 0);
    std::vector<TPrefEntry> entries = scratch.Entries();
    bool valid = false;
    std::string dump;
    TFileReader reader(bytes, entries, valid, &dump);
    if (bytes.size() >= 4 && GetI32(bytes.data()) == SettingsFileTag) {
        reader.ReadFile();
    } else {
        dump = "old settings file\n";
        reader.ReadOldFile();
    }
    return dump;
}

// ---- start-up ---------------------------------------------------------------------------------

std::string CurrentFolder() {
    // Falls back to "." when the current folder cannot be found.
    std::error_code ec;
    std::filesystem::path p = std::filesystem::current_path(ec);
    return ec ? std::string(".") : p.string();
}

bool IsDeleteSettingsParameter(std::string_view parameter) {
    size_t at = parameter.find(".qbc");
    // A parameter ending in ".qbc" is never the delete switch, so "/dx.qbc" gives false while "/d"
    // and "/delete" give true.
    if (at != std::string_view::npos && at + 4 == parameter.size()) return false;
    return parameter.size() >= 2 && parameter[0] == '/' && parameter[1] == 'd';
}

// Both deletions are tried before either result is checked, so a store failure does not keep the
// file. A store failure is reported first, and a file that is already missing counts as removed.
bool DeleteStoredSettings(ISettingsStore& store, const std::string& startFolder) {
    bool storeGone = store.DeleteAll();
    bool fileGone = RemoveFile(FilePath(startFolder));
    if (!storeGone) return Refuse(TPrefError::StoreFailed);
    if (!fileGone) return Refuse(TPrefError::CannotWrite);
    return true;
}

} // namespace quorbel
