/*
 * Tests how TPreferences keeps its settings table: the defaults, saving to the settings file or
 * the settings store, loading them back, refusing bad input, and the helpers for connection
 * groups, dumps and deleting. Each test gets a fresh temporary data directory, an in-memory
 * settings store, and scoped error and program state from the fixture. The expected file contents
 * are built byte by byte with TPrefFile, so the format is checked against its layout and not
 * against the encoder. The SETREGISTRY flag picks where Save sends the settings, and the other
 * place is cleared afterwards. A failed Load raises a free-text error and leaves the defaults.
 */
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "PrefBuilder.h"
#include "calc/Errors.h"
#include "documents/Preferences.h"
#include "worksheet/State.h"

namespace quorbel {
namespace {

namespace fs = std::filesystem;
using namespace quorbel::test;
using enum TPrefId;

// Reads the whole file as raw bytes. Binary mode keeps line ends untranslated, and the extra
// parentheses stop the first argument from parsing as a function declaration.
TByteList ReadBytes(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return TByteList((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// The temporary stream closes at the end of this statement, so the file is complete before any
// later line reads it.
void WriteBytes(const fs::path& p, const TByteList& bytes) {
    std::ofstream(p, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

// Reads a reference dump as text, byte for byte, for exact string comparison.
std::string ReadText(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

TConnectionRecord SampleConnection() {
    TConnectionRecord c;
    c.Name = "Sales";
    c.Database = "sales.db";
    c.Driver = "{SQLite3}";
    c.Extentions = "Timeout=5;";
    c.FileToken = "DBQ";
    c.Options = "6";
    c.Port = "3306";
    c.Server = "127.0.0.1";
    // 48 access bytes, the largest count a file accepts (49 fails as BadCount below). Because i
    // stays under 48, the values run 200 to 247 without wrapping, so none of them is printable
    // ASCII.
    for (int i = 0; i < 48; ++i)
        c.Access.push_back(uint8_t(200 + i % 50));
    // Only three of the five flags are set, so each flag's slot in the block can be told apart.
    c.FileCheck = true;
    c.SQLStyle = true;
    c.HidePassword = true;
    return c;
}

// Every setting away from its default.
void ChangeEverything(TPreferences& p) {
    // The loop walks a copy of the entries because the setters change the table while it runs.
    // DBCONNECTION is skipped since its integer is the connection block size, which a file must
    // carry as 56.
    for (const TPrefEntry& e : std::vector<TPrefEntry>(p.Entries())) {
        if (e.Kind == TPrefKind::Flag) p.SetFlag(e.Id, !e.Flag);
        if (e.Kind == TPrefKind::Integer && e.Id != DBCONNECTION) p.SetInteger(e.Id, e.Integer + 3);
        // Each text becomes "/changed/" plus its entry name, for example "/changed/DATAPATH", so
        // every text differs from the others.
        if (e.Kind == TPrefKind::Text) p.SetText(e.Id, "/changed/" + std::string(e.Name));
    }
    // The loop covers only flags, integers and texts, so pairs, margins and the real are set by
    // hand. A negative position and a margin of 40000 exercise signed and wider values.
    p.SetPair(FORMPOSITION, -20, 33);
    p.SetPair(FORMSIZE, 1024, 700);
    p.SetMargins({1, 2, 3, 40000});
    p.SetReal(SPLITFACTOR, 0.625);
}

// Each test runs in its own directory, and the scope members keep its errors and program state
// apart from other tests.
class PreferencesTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "quorbel-prefs-XXXXXX").string();
        // mkdtemp replaces the XXXXXX in place, so it needs the string's writable buffer, and a
        // null result means no directory was made.
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        dir = pattern;
    }
    void TearDown() override { fs::remove_all(dir); }

    // A 1024×768 screen places the default window at 162, 144, which is (1024−700)/2 and
    // (768−480)/2. That pair appears as record 18 in the byte-exact file.
    std::unique_ptr<TPreferences> Fresh() {
        return std::make_unique<TPreferences>(dir.string(), 1024, 768);
    }
    // The dump of untouched preferences, used to prove that a failed load changed nothing.
    std::string DefaultDump() { return Fresh()->Dump(); }
    fs::path SettingsFile() const { return dir / "Quorbel.con"; }

    fs::path dir;
    TErrorsScope errors;
    TProgramStateScope state;
    TMemorySettingsStore store;
};

TEST_F(PreferencesTest, FirstStartKeepsDefaultsAndCountsTheStart) {
    // With no settings file and an empty store, Load succeeds and the window is centred: 610 =
    // (1920−700)/2 and 300 = (1080−480)/2.
    TPreferences prefs(dir.string(), 1920, 1080);
    ASSERT_TRUE(prefs.Load(store));
    EXPECT_FALSE(ErrorPending());
    TAppliedPreferences a = prefs.Applied();
    EXPECT_EQ(a.Left, 610);
    EXPECT_EQ(a.Top, 300);
    EXPECT_EQ(a.Width, 700);
    EXPECT_EQ(a.Height, 480);
    EXPECT_FALSE(a.PrintMargins.has_value());
    EXPECT_EQ(a.Keyboard, TKeyboardLayout::UsDefault);
    // The places text depends on the mode: "  6" here, and "  2" once FIXMODE is set (see
    // AppliedTexts).
    EXPECT_EQ(a.PlacesText, "  6");
    EXPECT_EQ(a.StorageCaption, "Settings to Registry");
    EXPECT_TRUE(a.HighPrecision);
    EXPECT_EQ(a.PrecisionCaption, "Int 24");
    EXPECT_EQ(prefs.Text(DATAPATH), dir.string());
    EXPECT_EQ(prefs.Text(MODULPATH), dir.string());
    EXPECT_EQ(prefs.Text(PHPPATH), "");
    // The start counter goes from its default of 1 (record 20 in the byte-exact file) to 2.
    prefs.CountStart();
    EXPECT_EQ(prefs.Integer(STARTER), 2);
}

// The settings file of a first run in file mode, written out record by record in the order and
// with the defaults the format fixes.
TEST_F(PreferencesTest, SettingsFileIsByteExact) {
    // SETREGISTRY false sends the settings to the file. The connection already in the store is
    // carried into the file, and the store key is then removed.
    auto prefs = Fresh();
    prefs->SetFlag(SETREGISTRY, false);
    TConnectionRecord conn = SampleConnection();
    WriteConnection(store, conn);
    ASSERT_TRUE(prefs->Save(store));

    const std::string d = dir.string();
    TPrefFile f;
    // The int32 42 heads the file. The records follow in a fixed order that is not sorted by id,
    // each with its default: font size 16, window 162, 144 and 700×480, margins 225 and split 0.5.
    f.I32(42);
    f.Flag(1, true).Flag(2, false).Flag(3, true).Flag(28, false).Flag(27, true);
    f.Flag(37, false).Flag(38, false).Flag(39, false);
    f.Int(5, 16).Int(7, 2).Int(8, 6).Flag(9, false).Flag(10, false).Flag(11, true);
    f.Flag(16, false).Pair(18, 162, 144).Pair(19, 700, 480).Int(20, 1);
    f.Margins(21, 225, 225, 225, 225).Flag(23, true).Flag(24, false).Flag(25, false);
    f.Flag(26, false).Flag(29, false).Flag(30, true).Int(31, 4).Flag(32, false);
    f.Flag(33, false).Flag(36, false).Flag(45, true).Real(46, 0.5);
    f.Text(34, d).Text(35, d).Text(53, "").Text(6, "US-default").Text(40, "");
    f.Int(47, 11).Int(48, 12).Int(54, 140).Flag(55, true).Int(56, 0).Flag(57, true);
    // Text counts include the leading zero byte, for example Database "sales.db" is 8 characters
    // and so 9. Access is a plain byte count, because its bytes are written with no zero byte in
    // front.
    TConnBlock block;
    block.Access = 48;
    block.Name = 6;
    block.Database = 9;
    block.Driver = 10;
    block.Extentions = 11;
    block.FileToken = 4;
    block.Options = 2;
    block.Port = 5;
    block.Server = 10;
    block.FileCheck = block.SQLStyle = block.HidePassword = true;
    block.WriteTo(f);
    // After the block come the raw access bytes, then the eight texts in block order, each a zero
    // byte followed by its characters.
    f.Bytes(conn.Access);
    for (const char* s :
         {"Sales", "sales.db", "{SQLite3}", "Timeout=5;", "DBQ", "6", "3306", "127.0.0.1"})
        f.Zeros(1).Chars(s);

    EXPECT_EQ(ReadBytes(SettingsFile()), f.b);
    struct stat st {};
    ASSERT_EQ(::stat(SettingsFile().c_str(), &st), 0);
    // The settings file must be readable and writable by its owner only.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    EXPECT_FALSE(store.KeyExists());
}

// A full round trip through the file, with every setting changed.
TEST_F(PreferencesTest, SettingsSurviveTheSettingsFile) {
    auto saved = Fresh();
    ChangeEverything(*saved);
    saved->SetFlag(SETREGISTRY, false);
    TConnectionRecord conn = SampleConnection();
    WriteConnection(store, conn);
    // An older file with looser permissions is replaced by a private one.
    WriteBytes(SettingsFile(), {1, 2, 3});
    ::chmod(SettingsFile().c_str(), 0644);
    // The store key holding the connection must be gone once the file is written.
    ASSERT_TRUE(saved->Save(store));
    ASSERT_FALSE(store.KeyExists());

    auto loaded = Fresh();
    ASSERT_TRUE(loaded->Load(store));
    std::string expected = saved->Dump();
    // Only the first "(not valid)" mark in the saved dump is expected to read "(valid)" after
    // loading; 11 is the length of "(not valid)".
    expected.replace(expected.find("(not valid)"), 11, "(valid)");
    // The recent files are kept in the settings store alone.
    const std::string recent = "\"/changed/RECENTFILES\"";
    expected.replace(expected.find(recent), recent.size(), "\"\"");
    EXPECT_EQ(loaded->Dump(), expected);
    EXPECT_FALSE(ErrorPending());

    // The connections go back into the store.
    TConnectionRecord back;
    // Loading the file writes the connection back into the store with every field equal, access
    // bytes included.
    ASSERT_TRUE(ReadConnection(store, "Sales", back));
    EXPECT_EQ(back, conn);

    struct stat st {};
    ASSERT_EQ(::stat(SettingsFile().c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
}

// The same round trip through the store, with SETREGISTRY true.
TEST_F(PreferencesTest, SettingsSurviveTheStore) {
    auto saved = Fresh();
    ChangeEverything(*saved);
    saved->SetFlag(SETREGISTRY, true);
    // A settings file left from before is removed once the settings go to the store.
    WriteBytes(SettingsFile(), {42, 0, 0, 0});
    ASSERT_TRUE(saved->Save(store));
    EXPECT_FALSE(fs::exists(SettingsFile()));

    // How each kind is kept: flags as 0 or 1, the geometry as a value record, the share as a
    // double, the connection block size not at all.
    const auto* grid = store.Find("", "SHOWGRID");
    ASSERT_TRUE(grid);
    EXPECT_EQ(grid->Kind, TMemorySettingsStore::TKind::Integer);
    EXPECT_EQ(grid->Integer, 0);
    EXPECT_EQ(store.Find("", "RADMODE")->Integer, 0);
    EXPECT_EQ(store.Find("", "FIXMODE")->Integer, 1);
    const auto* size = store.Find("", "FORMSIZE");
    ASSERT_TRUE(size);
    // FORMSIZE is stored as the same 24-byte value record a file holds: id 19, two int16 values,
    // then 16 zero bytes.
    TPrefFile record;
    record.Pair(19, 1024, 700);
    EXPECT_EQ(size->Binary, record.b);
    // PRECISION is kept as a whole 24-byte record, while SPLITFACTOR is kept as the 8 bytes of its
    // double only.
    EXPECT_EQ(store.Find("", "PRECISION")->Binary.size(), 24u);
    EXPECT_EQ(store.Find("", "SPLITFACTOR")->Binary.size(), 8u);
    EXPECT_EQ(store.Find("", "DATAPATH")->Text, "/changed/DATAPATH");
    EXPECT_EQ(store.Find("", "DBCONNECTION"), nullptr);

    auto loaded = Fresh();
    ASSERT_TRUE(loaded->Load(store));
    std::string expected = saved->Dump();
    expected.replace(expected.find("(not valid)"), 11, "(valid)");
    EXPECT_EQ(loaded->Dump(), expected);
}

// Binary values of the store: a value record of 24 bytes, the whole entry of an old version
// (88 bytes, record at 64), and nothing else.
TEST_F(PreferencesTest, BinaryStoreValuesOfUnexpectedSizeAreNotRead) {
    // Sizes of 24 and 88 are read; every other size leaves the defaults. In those cases the
    // position is 50, 50 rather than the centred position of a first start, the size is 700×480,
    // and the margins stay 225 and not valid.
    TPrefFile pos, size, margins;
    pos.Pair(18, 300, 200);
    size.Pair(19, 900, 650);
    margins.Margins(21, 10, 20, 30, 40);
    // The old store form is 64 zero bytes with the record after them, 64 + 24 = 88 bytes in all.
    auto oldEntry = [](const TByteList& record) {
        TByteList b(64, 0);
        b.insert(b.end(), record.begin(), record.end());
        return b;
    };
    // resize both shortens and zero-pads, so the "long" sizes of 89 and 120 carry extra zero bytes
    // after a good record.
    auto cut = [](TByteList b, size_t n) {
        b.resize(n);
        return b;
    };
    struct TCase {
        const char* Label;
        TByteList Position, Size, Margins;
        int Left, Top, Width, Height;
        bool MarginsValid;
    } cases[] = {
        {"records", pos.b, size.b, margins.b, 300, 200, 900, 650, true},
        {"old entries", oldEntry(pos.b), oldEntry(size.b), oldEntry(margins.b), 300, 200, 900, 650,
         true},
        {"short", cut(pos.b, 20), cut(size.b, 16), cut(margins.b, 8), 50, 50, 700, 480, false},
        {"between", cut(oldEntry(pos.b), 30), cut(oldEntry(size.b), 87),
         cut(oldEntry(margins.b), 60), 50, 50, 700, 480, false},
        {"long", cut(oldEntry(pos.b), 89), cut(oldEntry(size.b), 120), {}, 50, 50, 700, 480, false},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Label);
        TMemorySettingsStore s;
        s.WriteBinary("", "FORMPOSITION", c.Position);
        s.WriteBinary("", "FORMSIZE", c.Size);
        // An empty Margins means no PRTMARGIN value at all, which is what the "long" case tests.
        if (!c.Margins.empty()) s.WriteBinary("", "PRTMARGIN", c.Margins);
        auto prefs = Fresh();
        ASSERT_TRUE(prefs->Load(s));
        TAppliedPreferences a = prefs->Applied();
        EXPECT_EQ(a.Left, c.Left);
        EXPECT_EQ(a.Top, c.Top);
        EXPECT_EQ(a.Width, c.Width);
        EXPECT_EQ(a.Height, c.Height);
        EXPECT_EQ(a.PrintMargins.has_value(), c.MarginsValid);
        if (c.MarginsValid)
            EXPECT_EQ(*a.PrintMargins, (TPrefMargins{10, 20, 30, 40}));
        else
            EXPECT_EQ(prefs->Margins(), (TPrefMargins{225, 225, 225, 225}));
    }
}

TEST_F(PreferencesTest, StoreValuesOfAnotherKindKeepTheirDefaults) {
    // Each value has a kind the entry does not use: text for an integer, an integer for a text or
    // a real.
    store.WriteText("", "FONTSIZE", "20");
    store.WriteInteger("", "DATAPATH", 5);
    store.WriteInteger("", "SPLITFACTOR", 1);
    // Byte 68 is the value slot of a record at offset 64 (64 + 4). PRECISION still stays 0, so
    // this 88-byte form is not taken for it.
    TByteList precisionAsOldEntry(88, 0);
    precisionAsOldEntry[68] = 30;
    store.WriteBinary("", "PRECISION", precisionAsOldEntry);
    // FREESPACE has the right kind here, but its 1 is raised to the floor of 2.
    store.WriteInteger("", "FREESPACE", 1);
    auto prefs = Fresh();
    ASSERT_TRUE(prefs->Load(store));
    EXPECT_EQ(prefs->Integer(FONTSIZE), 16);
    EXPECT_EQ(prefs->Text(DATAPATH), dir.string());
    EXPECT_EQ(prefs->Real(SPLITFACTOR), 0.5);
    EXPECT_EQ(prefs->Integer(PRECISION), 0);
    EXPECT_EQ(prefs->Integer(FREESPACE), 2);
    // No FORMPOSITION in the store: the window goes to 50, 50.
    EXPECT_EQ(prefs->Pair(FORMPOSITION), (TPrefPair{50, 50}));
}

TEST_F(PreferencesTest, UnknownIdEndsTheReading) {
    TPrefFile f;
    // Record 1 is SHOWGRID. Record 99 is unknown, so reading stops there without an error: the
    // FIXPLACES 5 and the SHOWSYMBOL flag after it are never applied.
    f.I32(42).Flag(1, false);
    f.Int(0x0105, 20); // readers look at the low byte of the id only: FONTSIZE
    f.Int(99, 7).Int(7, 5).Flag(2, true);
    WriteBytes(SettingsFile(), f.b);
    auto prefs = Fresh();
    ASSERT_TRUE(prefs->Load(store));
    EXPECT_FALSE(ErrorPending());
    EXPECT_FALSE(prefs->Flag(SHOWGRID));
    EXPECT_EQ(prefs->Integer(FONTSIZE), 20);
    EXPECT_EQ(prefs->Integer(FIXPLACES), 2);
    EXPECT_FALSE(prefs->Flag(SHOWSYMBOL));
}

// A bad settings file is an error and changes nothing: not the table (though good records come
// first) and not the store (though a good connection comes first).
TEST_F(PreferencesTest, BadSettingsFilesLeaveTheDefaults) {
    // A valid prefix: the header, three records, and a connection block whose name count is 4
    // ("Old" plus its zero byte) with seven empty texts of one zero byte each. Access is 0, so no
    // access bytes follow.
    auto good = [] {
        TPrefFile f;
        f.I32(42).Flag(1, false).Int(5, 30).Margins(21, 1, 2, 3, 4);
        TConnBlock block;
        block.Name = 4;
        block.WriteTo(f);
        f.Zeros(1).Chars("Old");
        for (int i = 0; i < 7; ++i)
            f.Zeros(1);
        return f;
    };
    TPrefFile shortRecord = good(), textPastEnd = good(), negativeCount = good(), blockCut = good(),
              accessTooLong = good(), blockSize = good(), connTextPastEnd = good(), tiny, garbage,
              oldEntryCut, oldPathPastEnd;
    // Each variant spoils the good prefix in one place. Here the last 4 bytes of a 24-byte record
    // are dropped.
    shortRecord.Int(7, 3).b.resize(shortRecord.b.size() - 4);
    // The count of 100 promises more bytes than the five that follow.
    textPastEnd.I32(34).I32(100).Zeros(16).Zeros(1).Chars("/tmp");
    negativeCount.I32(34).I32(-1).Zeros(16);
    TConnBlock{}.WriteTo(blockCut);
    blockCut.b.resize(blockCut.b.size() - 20);
    TConnBlock tooLong;
    tooLong.Access = 49;
    tooLong.WriteTo(accessTooLong);
    // The zeros cover all 49 access bytes and the eight one-byte texts, so only the count itself
    // is wrong.
    accessTooLong.Zeros(49 + 8);
    // Record 41 carries 60 where the format requires 56, and the eight zeros supply the texts.
    TConnBlock{}.WriteTo(blockSize, 60);
    blockSize.Zeros(8);
    TConnBlock longText;
    longText.Server = 500;
    longText.WriteTo(connTextPastEnd);
    // Seven one-byte texts, then a server text with a count of 500 but only 5 bytes.
    connTextPastEnd.Zeros(7).Zeros(1).Chars("host");
    // Too short to hold the int32 header.
    tiny.Chars("42");
    garbage.Chars(std::string(200, 'x'));
    TByteList old = ReadBytes(QUORBEL_TEST_DATA "/prefs/old-settings.con");
    // Three whole 88-byte old entries, then 40 bytes of a fourth, so the file ends inside an
    // entry.
    oldEntryCut.Bytes(TByteList(old.begin(), old.begin() + 88 * 3 + 40));
    // The DATAPATH entry is the 27th; its characters are cut off.
    oldPathPastEnd.Bytes(TByteList(old.begin(), old.begin() + 88 * 27 + 4));

    // Bytes refers to the builders' vectors, which live until the end of the test.
    struct TCase {
        const char* Label;
        const TByteList& Bytes;
        TPrefError Error;
    } cases[] = {
        {"record cut short", shortRecord.b, TPrefError::Truncated},
        {"text past the end", textPastEnd.b, TPrefError::Truncated},
        {"negative text count", negativeCount.b, TPrefError::BadCount},
        {"connection block cut", blockCut.b, TPrefError::Truncated},
        {"access data too long", accessTooLong.b, TPrefError::BadCount},
        {"block size not 56", blockSize.b, TPrefError::BadConnection},
        {"connection text past the end", connTextPastEnd.b, TPrefError::Truncated},
        {"three bytes", tiny.b, TPrefError::NotSettingsFile},
        {"garbage", garbage.b, TPrefError::NotSettingsFile},
        {"old entry cut", oldEntryCut.b, TPrefError::Truncated},
        {"old path past the end", oldPathPastEnd.b, TPrefError::Truncated},
    };
    // Each case gets its own error scope and an empty store. The good connection at the front must
    // not reach the store, and no setting may change.
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Label);
        TErrorsScope scope;
        TMemorySettingsStore s;
        WriteBytes(SettingsFile(), c.Bytes);
        auto prefs = Fresh();
        TPrefIssue issue;
        EXPECT_FALSE(prefs->Load(s, &issue));
        EXPECT_EQ(issue.Error, c.Error);
        ASSERT_EQ(scope.Get().Pending().Code, ErrFreeText);
        EXPECT_EQ(scope.Get().Pending().FreeText, PrefErrorText(c.Error));
        EXPECT_EQ(prefs->Dump(), DefaultDump());
        EXPECT_FALSE(s.KeyExists());
    }
}

// A file in the old layout of 88-byte entries is read in full, including the paths and the window
// geometry.
TEST_F(PreferencesTest, OldSettingsFile) {
    fs::copy_file(QUORBEL_TEST_DATA "/prefs/old-settings.con", SettingsFile());
    auto prefs = Fresh();
    ASSERT_TRUE(prefs->Load(store));
    EXPECT_FALSE(ErrorPending());
    TAppliedPreferences a = prefs->Applied();
    EXPECT_FALSE(a.ShowGrid);
    EXPECT_TRUE(a.ShowSymbol);
    EXPECT_EQ(a.Keyboard, TKeyboardLayout::German);
    EXPECT_EQ(a.FontSize, 20);
    EXPECT_EQ(a.PlacesText, "  4"); // FIX with 4 places
    EXPECT_TRUE(a.ExpMode);
    EXPECT_FALSE(a.RadMode);
    EXPECT_TRUE(prefs->Flag(EQUALMODE));
    EXPECT_EQ(a.Left, 120);
    EXPECT_EQ(a.Top, 80);
    EXPECT_EQ(a.Width, 800);
    EXPECT_EQ(a.Height, 600);
    EXPECT_EQ(prefs->Integer(STARTER), 17);
    ASSERT_TRUE(a.PrintMargins.has_value());
    EXPECT_EQ(*a.PrintMargins, (TPrefMargins{100, 200, 300, 400}));
    EXPECT_FALSE(prefs->Flag(BRAKAUTOSIZE));
    EXPECT_TRUE(prefs->Flag(PANELDOCKED));
    EXPECT_TRUE(a.Maximized);
    EXPECT_TRUE(a.SaveJpeg);
    EXPECT_TRUE(a.ShowProgPanel);
    EXPECT_FALSE(a.ShowNumPanel);
    EXPECT_TRUE(a.LargeBrackets);
    EXPECT_FALSE(a.AutoCalc);
    EXPECT_EQ(a.FreeSpace, 6);
    EXPECT_FALSE(a.UseRegistry);
    EXPECT_TRUE(a.LongTerm);
    EXPECT_EQ(prefs->Text(DATAPATH), "C:\\Data\\Old");
    EXPECT_EQ(prefs->Text(MODULPATH), "C:\\Mod");
    EXPECT_TRUE(a.FullScreen);
    EXPECT_TRUE(a.ShowFieldPanel && a.ShowStatPanel && a.ShowStndPanel);
    EXPECT_FALSE(a.ShowRightPanel);
    // Settings the old file never had keep their defaults.
    EXPECT_EQ(a.FunctionPanelWidth, 140);
    EXPECT_EQ(a.SplitFactor, 0.5);
}

// Cut exactly at an entry boundary, the old file loads without error. Settings after the cut keep
// their defaults, unlike the mid-entry cut above, which fails.
TEST_F(PreferencesTest, ShortOldSettingsFileReadsWhatItHas) {
    TByteList old = ReadBytes(QUORBEL_TEST_DATA "/prefs/old-settings.con");
    old.resize(88 * 5); // up to FONTSIZE
    WriteBytes(SettingsFile(), old);
    auto prefs = Fresh();
    ASSERT_TRUE(prefs->Load(store));
    EXPECT_EQ(prefs->Integer(FONTSIZE), 20);
    EXPECT_EQ(prefs->Text(KEYBOARDCODETYPE), "german");
    EXPECT_EQ(prefs->Integer(FIXPLACES), 2);
    EXPECT_FALSE(prefs->MarginsValid());
}

TEST_F(PreferencesTest, FailedSettingsFileKeepsTheStore) {
    auto prefs = Fresh();
    prefs->SetFlag(SETREGISTRY, false);
    WriteConnection(store, SampleConnection());
    // A directory in the file's place makes the write fail. The store must keep its connection,
    // and that directory must be the only entry left.
    fs::create_directories(SettingsFile() / "in-the-way");
    EXPECT_FALSE(prefs->Save(store));
    EXPECT_EQ(Errors().Pending().FreeText, "can not write settings file");
    TConnectionRecord back;
    EXPECT_TRUE(ReadConnection(store, "Sales", back));
    // No temporary file is left behind either.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 1);
}

TEST_F(PreferencesTest, StoreThatDoesNotTakeTheSettingsKeepsTheFile) {
    WriteBytes(SettingsFile(), {42, 0, 0, 0});
    auto prefs = Fresh();
    // SETREGISTRY defaults to true, so this save goes to the store, and the failed commit must
    // leave the old file in place.
    store.FailCommit = true;
    EXPECT_FALSE(prefs->Save(store));
    EXPECT_EQ(Errors().Pending().FreeText, "can not change the stored settings");
    EXPECT_TRUE(fs::exists(SettingsFile()));
}

// A file in the settings file's place that is no settings file of this program (a bad one,
// something else of the same name) is never removed: not at Load, not when the settings go
// to the store.
TEST_F(PreferencesTest, AFileThatIsNoSettingsFileIsLeftAlone) {
    // The header followed by two stray bytes, which is not a valid settings file.
    const TByteList bad = {42, 0, 0, 0, 1, 0};
    WriteBytes(SettingsFile(), bad);
    auto prefs = Fresh();
    EXPECT_FALSE(prefs->Load(store));
    // Clearing the error Load raised lets the result of Save be judged on its own.
    Errors().ClearErrorAll();
    ASSERT_TRUE(prefs->Save(store));
    EXPECT_TRUE(store.KeyExists());
    EXPECT_EQ(ReadBytes(SettingsFile()), bad);
}

TEST_F(PreferencesTest, StoreThatCannotBeDeletedIsReported) {
    WriteConnection(store, SampleConnection());
    // The file is written, but the store key cannot be removed, and that alone makes Save fail.
    store.FailDelete = true;
    auto prefs = Fresh();
    prefs->SetFlag(SETREGISTRY, false);
    EXPECT_FALSE(prefs->Save(store));
    EXPECT_EQ(Errors().Pending().FreeText, "can not change the stored settings");
    EXPECT_TRUE(fs::exists(SettingsFile()));
}

TEST_F(PreferencesTest, StoreThatCannotBeOpenedSendsTheSettingsToTheFile) {
    // With the store refusing writes, a save meant for the store ends up in the file, which the
    // next Load reads back.
    store.RefuseWrites = true;
    auto prefs = Fresh();
    prefs->SetInteger(FONTSIZE, 22);
    ASSERT_TRUE(prefs->Save(store));
    auto loaded = Fresh();
    ASSERT_TRUE(loaded->Load(store));
    EXPECT_EQ(loaded->Integer(FONTSIZE), 22);
}

// The floor of 2 holds both for a setter and for a record of 0 read from a file.
TEST_F(PreferencesTest, FreeSpaceNeverBelowTwo) {
    auto prefs = Fresh();
    prefs->SetInteger(FREESPACE, 1);
    EXPECT_EQ(prefs->Integer(FREESPACE), 2);
    TPrefFile f;
    f.I32(42).Int(31, 0);
    WriteBytes(SettingsFile(), f.b);
    auto loaded = Fresh();
    ASSERT_TRUE(loaded->Load(store));
    EXPECT_EQ(loaded->Applied().FreeSpace, 2);
}

TEST_F(PreferencesTest, WindowGeometryBeforeSave) {
    // A left or top of −8 becomes 0 and shrinks that side by 10: 800 becomes 790. A position of
    // 10001 resets both coordinates. A maximized window keeps the default 162, 144 and 700×480 and
    // sets FORMALCLIENT. The panel width is stored in every case.
    struct TCase {
        bool Maximized;
        int Left, Top, Width, Height;
        TPrefPair Position, Size;
    } cases[] = {
        {false, 10, 20, 800, 600, {10, 20}, {800, 600}},
        {false, -8, 20, 800, 600, {0, 20}, {790, 600}},
        {false, 30, -8, 800, 600, {30, 0}, {800, 590}},
        {false, 10001, 10001, 800, 600, {0, 0}, {790, 590}},
        {true, -8, -8, 1930, 1090, {162, 144}, {700, 480}},
    };
    for (const TCase& c : cases) {
        auto prefs = Fresh();
        prefs->StoreWindowGeometry(c.Maximized, c.Left, c.Top, c.Width, c.Height, 180);
        EXPECT_EQ(prefs->Pair(FORMPOSITION), c.Position) << c.Left << "," << c.Top;
        EXPECT_EQ(prefs->Pair(FORMSIZE), c.Size) << c.Left << "," << c.Top;
        EXPECT_EQ(prefs->Flag(FORMALCLIENT), c.Maximized);
        EXPECT_EQ(prefs->Integer(FUNCPANWIDTH), 180);
    }
}

TEST_F(PreferencesTest, AppliedTexts) {
    // Layout codes match case-sensitively, so "German" and the empty code both fall back to
    // UsDefault.
    struct TKeyboardCase {
        const char* Code;
        TKeyboardLayout Layout;
    } keyboards[] = {
        {"US-default", TKeyboardLayout::UsDefault}, {"german", TKeyboardLayout::German},
        {"italian", TKeyboardLayout::Italian},      {"brasilPT", TKeyboardLayout::BrasilPT},
        {"German", TKeyboardLayout::UsDefault},     {"", TKeyboardLayout::UsDefault},
    };
    for (const auto& k : keyboards) {
        auto prefs = Fresh();
        prefs->SetText(KEYBOARDCODETYPE, k.Code);
        EXPECT_EQ(prefs->Applied().Keyboard, k.Layout) << k.Code;
    }

    struct TPrecisionCase {
        bool BigNum;
        int32_t Precision;
        const char* Caption;
    } precisions[] = {
        {true, 0, "Int 24"}, {true, 40, "Int 40"}, {true, -5, "Int 24"}, {false, 40, "Float"}};
    for (const auto& p : precisions) {
        auto prefs = Fresh();
        prefs->SetFlag(BIGNUM, p.BigNum);
        prefs->SetInteger(PRECISION, p.Precision);
        EXPECT_EQ(prefs->Applied().PrecisionCaption, p.Caption) << p.Precision;
        EXPECT_EQ(prefs->Applied().HighPrecision, p.BigNum);
    }

    auto prefs = Fresh();
    prefs->SetFlag(FIXMODE, true);
    prefs->SetFlag(SETREGISTRY, false);
    // Setting the layout stores its code text, which is read back below.
    prefs->SetKeyboardLayout(TKeyboardLayout::BrasilPT);
    EXPECT_EQ(prefs->Applied().PlacesText, "  2");
    EXPECT_EQ(prefs->Applied().StorageCaption, "Settings to File");
    EXPECT_EQ(prefs->Text(KEYBOARDCODETYPE), "brasilPT");
    // A setter for another kind changes nothing.
    EXPECT_FALSE(prefs->SetFlag(FONTSIZE, true));
    EXPECT_FALSE(prefs->SetPair(STARTER, 1, 2));
    EXPECT_EQ(prefs->Integer(FONTSIZE), 16);
}

TEST_F(PreferencesTest, DeleteParameterRemovesEverythingStored) {
    struct TCase {
        const char* Parameter;
        bool Deletes;
    } cases[] = {{"/d", true},      {"/delete", true},     {"/D", false},
                 {"/x", false},     {"d", false},          {"/", false},
                 {"/d.qbc", false}, {"/dx.qbc.txt", true}, {"page.qbc", false}};
    for (const TCase& c : cases)
        EXPECT_EQ(IsDeleteSettingsParameter(c.Parameter), c.Deletes) << c.Parameter;

    WriteConnection(store, SampleConnection());
    store.WriteInteger("", "SHOWGRID", 0);
    WriteBytes(SettingsFile(), {42, 0, 0, 0});
    // Both the store key and the file are removed. A second call with nothing left still returns
    // true.
    ASSERT_TRUE(DeleteStoredSettings(store, dir.string()));
    EXPECT_FALSE(store.KeyExists());
    EXPECT_FALSE(fs::exists(SettingsFile()));
    EXPECT_TRUE(DeleteStoredSettings(store, dir.string())); // nothing left is no failure
}

TEST_F(PreferencesTest, ConnectionGroups) {
    TConnectionRecord conn = SampleConnection();
    WriteConnection(store, conn);
    // A connection becomes a group named after it, with 13 values, and its flags are stored as the
    // integer 1.
    const auto* flag = store.Find("Sales", "HidePassword");
    ASSERT_TRUE(flag);
    EXPECT_EQ(flag->Integer, 1);
    EXPECT_EQ(store.ValueCount("Sales"), 13u);
    TConnectionRecord back;
    ASSERT_TRUE(ReadConnection(store, "Sales", back));
    EXPECT_EQ(back, conn);
    EXPECT_FALSE(ReadConnection(store, "Missing", back));

    TConnectionRecord nameless = conn;
    nameless.Name.clear();
    // A connection without a name creates no group, so "Sales" stays the only one.
    WriteConnection(store, nameless);
    EXPECT_EQ(store.Groups(), std::vector<std::string>{"Sales"});
}

TEST_F(PreferencesTest, DumpOfASettingsFile) {
    auto prefs = Fresh();
    prefs->SetText(DATAPATH, "/data");
    prefs->SetText(MODULPATH, "/modules");
    TConnectionRecord conn = SampleConnection();
    // EncodeFile builds the file bytes in memory, so the dump can be checked without writing to
    // disk.
    TStoreBytes bytes = prefs->EncodeFile({conn});
    std::string dump = DumpSettingsFile(bytes);
    std::string expected = ReadText(QUORBEL_TEST_DATA "/prefs/settings-file.dump");
    EXPECT_EQ(dump, expected);
    // The access data of a connection shows only as its size.
    EXPECT_NE(dump.find("access <48 bytes>"), std::string::npos);
    // 0xC8 is 200, the first access byte, and its absence shows that the raw access bytes never
    // reach the dump.
    EXPECT_EQ(dump.find("\\xC8"), std::string::npos);

    TByteList old = ReadBytes(QUORBEL_TEST_DATA "/prefs/old-settings.con");
    // The old 88-byte-entry format is dumped too and compared with its own reference.
    EXPECT_EQ(DumpSettingsFile(old), ReadText(QUORBEL_TEST_DATA "/prefs/old-settings.dump"));
}

} // namespace
} // namespace quorbel
