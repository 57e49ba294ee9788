/*
 * Tests the database connection layer through its public calls. It covers building connection
 * strings and their masked display text, quoting table names in queries, and scrambling a user and
 * password into a fixed-size access record and reading them back. It also covers saving, loading
 * and listing named connections in an in-memory settings store, and turning table data into nested
 * field values. The store tests hand one TMemorySettingsStore to a TConnectionStore, so each save
 * can be checked by reading the store directly. Default connections appear only after a
 * TPreferences save has created the program key.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "calc/Errors.h"
#include "database/FormDBAdmin.h"
#include "documents/Preferences.h"
#include "values/Numbers.h"

namespace quorbel {
namespace {

// Deterministic filler source. It yields a wrapping byte counter taken modulo 255, so values stay
// in 0..254 and a test that alters a record sees the same bytes on every run.
TRandomByte Counting() {
    return [n = uint8_t(0)]() mutable { return uint8_t(n++ % 255); };
}

// ---- connection strings ---------------------------------------------------------------------

struct TStringCase {
    const char* What;
    TConnectionForm Form;
    const char* Connect;
    const char* Display;
};

// Each case checks both texts. The connect string keeps the password, and the display string swaps
// it for six asterisks only when HidePassword is set. Fields appear in a fixed order (DRIVER,
// SERVER, PORT, USER, PWD, OPTION, DATABASE), empty ones are left out, and Extentions is appended
// as written with no separator added.
TEST(ConnectionStringTest, BuildsAndMasks) {
    TConnectionForm driverAndBase;
    driverAndBase.Driver = "{SQLite3}";
    driverAndBase.Database = "/tmp/a.db";

    TConnectionForm full;
    full.Driver = "{PostgreSQL Unicode}";
    full.Server = "127.0.0.1";
    full.Port = "5432";
    full.User = "ann";
    full.Password = "secret";
    full.Options = "6";
    full.Database = "sales";
    full.Extentions = "SSLmode=disable;";

    TConnectionForm hidden = full;
    hidden.HidePassword = true;

    TConnectionForm userOnly;
    userOnly.User = "ann";
    userOnly.HidePassword = true;

    // A value holding a semicolon or closing brace is wrapped in braces with each inner closing
    // brace doubled. For example, the password a;b}c becomes {a;b}}c}, so it cannot end its
    // attribute early and start another.
    TConnectionForm injected;
    injected.Driver = "{SQLite3}";
    injected.Database = "/tmp/x;DRIVER={Other}";
    injected.Password = "a;b}c";
    injected.HidePassword = true;

    TConnectionForm extensionOnly;
    extensionOnly.Extentions = "DSN=local";

    const std::vector<TStringCase> cases = {
        {"driver and base", driverAndBase, "DRIVER={SQLite3};DATABASE=/tmp/a.db",
         "DRIVER={SQLite3};DATABASE=/tmp/a.db"},
        {"every field in order", full,
         "DRIVER={PostgreSQL Unicode};SERVER=127.0.0.1;PORT=5432;USER=ann;PWD=secret;OPTION=6;"
         "DATABASE=sales;SSLmode=disable;",
         "DRIVER={PostgreSQL Unicode};SERVER=127.0.0.1;PORT=5432;USER=ann;PWD=secret;OPTION=6;"
         "DATABASE=sales;SSLmode=disable;"},
        {"hidden password", hidden,
         "DRIVER={PostgreSQL Unicode};SERVER=127.0.0.1;PORT=5432;USER=ann;PWD=secret;OPTION=6;"
         "DATABASE=sales;SSLmode=disable;",
         "DRIVER={PostgreSQL Unicode};SERVER=127.0.0.1;PORT=5432;USER=ann;PWD=******;OPTION=6;"
         "DATABASE=sales;SSLmode=disable;"},
        {"user without password", userOnly, "USER=ann", "USER=ann"},
        {"values that would end their attribute are braced", injected,
         "DRIVER={SQLite3};PWD={a;b}}c};DATABASE={/tmp/x;DRIVER={Other}}}",
         "DRIVER={SQLite3};PWD=******;DATABASE={/tmp/x;DRIVER={Other}}}"},
        {"extension alone", extensionOnly, "DSN=local", "DSN=local"},
        {"nothing", TConnectionForm{}, "", ""},
    };
    for (const TStringCase& c : cases) {
        SCOPED_TRACE(c.What);
        EXPECT_EQ(ConnectionString(c.Form), c.Connect);
        EXPECT_EQ(ConnectionDisplay(c.Form), c.Display);
    }
}

// Without FileCheck the test string is the plain connection string. With it, FileToken=dummy is
// appended after a semicolon and ends in one.
TEST(ConnectionStringTest, FileAndTestStrings) {
    TConnectionForm f;
    f.Driver = "{SQLite3}";
    f.FileToken = "DATABASE";
    EXPECT_EQ(TestConnectionString(f), "DRIVER={SQLite3}");
    f.FileCheck = true;
    EXPECT_EQ(TestConnectionString(f), "DRIVER={SQLite3};DATABASE=dummy;");
    EXPECT_EQ(WithFile(ConnectionString(f), f.FileToken, "/data/m.db"),
              "DRIVER={SQLite3};DATABASE=/data/m.db");
    // WithFile appends the token and path after a semicolon and applies the same bracing rule to a
    // path that contains a semicolon.
    EXPECT_EQ(WithFile("DRIVER={SQLite3}", "DATABASE", "/d/a;UID=x.db"),
              "DRIVER={SQLite3};DATABASE={/d/a;UID=x.db}");
}

// The name is quoted with the given quote character, a double quote by default, and any copy of it
// inside is doubled. The true flag switches to square brackets with each closing bracket doubled.
// Every query ends in a space.
TEST(ConnectionStringTest, TableQueriesQuoteTheName) {
    EXPECT_EQ(TableQuery("sales", false), "select * from \"sales\" ");
    EXPECT_EQ(TableQuery("we\"ird", false), "select * from \"we\"\"ird\" ");
    EXPECT_EQ(TableQuery("a`b", false, '`'), "select * from `a``b` ");
    EXPECT_EQ(TableQuery("Sheet1$", true), "select * from [Sheet1$] ");
    EXPECT_EQ(TableQuery("x]; drop table y", true), "select * from [x]]; drop table y] ");
}

// ---- the access record ----------------------------------------------------------------------

TEST(AccessRecordTest, RoundTrips) {
    struct TCase {
        std::string User, Password, WantUser, WantPassword;
    };
    // Names are cut to 14 bytes and passwords to 16, counting bytes rather than characters. The
    // 16-byte multi-byte name in the last case comes back as its first 14 bytes, and
    // seventeen-chars-pw loses its final two characters.
    const std::vector<TCase> cases = {
        {"", "", "", ""},
        {"ann", "", "ann", ""},
        {"", "pw", "", "pw"},
        {"administrator1", "sixteen-chars-pw", "administrator1", "sixteen-chars-pw"},
        {"administrator12345", "seventeen-chars-pw", "administrator1", "seventeen-chars-"},
        {"\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9", "\xFF\x80",
         "\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9", "\xFF\x80"},
    };
    const TRandomByte random = SystemRandomBytes();
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.User + "/" + c.Password);
        // A key much shorter than the record must round-trip just as the default key does.
        for (std::string_view key : {DefaultAccessKey, std::string_view("short")}) {
            TStoreBytes record = ScrambleAccess(c.User, c.Password, key, random);
            ASSERT_EQ(record.size(), AccessDataSize);
            std::string user, password;
            UnscrambleAccess(record, key, user, password);
            EXPECT_EQ(user, c.WantUser);
            EXPECT_EQ(password, c.WantPassword);
        }
    }
}

// The record layout, traced with a constant filler of 254. Byte 15 holds the name length and bytes
// 16 to 29 the name; byte 30 holds the password length and bytes 31 to 46 the password. Each
// stored byte is the plain byte plus the key character one position earlier, so 'a' at byte 16 is
// added to key[15]. Byte 14 and unused slots carry filler, and byte 47 stays zero.
TEST(AccessRecordTest, LayoutPairsEachByteWithTheKeyCharacterBefore) {
    const std::string key(DefaultAccessKey);
    TStoreBytes record = ScrambleAccess("ab", "xyz", key, [] { return uint8_t(254); });
    EXPECT_EQ(record[14], 254);
    EXPECT_EQ(record[15], 2);
    EXPECT_EQ(record[16], uint8_t('a' + key[15]));
    EXPECT_EQ(record[17], uint8_t('b' + key[16]));
    EXPECT_EQ(record[18], 254); // filler after the name
    EXPECT_EQ(record[30], 3);
    EXPECT_EQ(record[31], uint8_t('x' + key[30]));
    EXPECT_EQ(record[33], uint8_t('z' + key[32]));
    EXPECT_EQ(record[47], 0);
    // Fresh filler at every save: the same user and password scramble differently.
    const TRandomByte random = SystemRandomBytes();
    // With real random filler, two saves of the same user and password must differ.
    EXPECT_NE(ScrambleAccess("ab", "xyz", key, random), ScrambleAccess("ab", "xyz", key, random));
}

// Length bytes forged past their fields are capped at AccessUserLength and AccessPasswordLength
// rather than reading into the next field.
TEST(AccessRecordTest, CraftedLengthsStayInsideTheirFields) {
    TStoreBytes record = ScrambleAccess("ann", "pw", DefaultAccessKey, Counting());
    record[15] = 255;
    record[30] = 200;
    std::string user, password;
    UnscrambleAccess(record, DefaultAccessKey, user, password);
    EXPECT_EQ(user.size(), AccessUserLength);
    EXPECT_EQ(password.size(), AccessPasswordLength);

    // A record cut short: lengths end at its end, a missing length byte gives nothing.
    for (size_t size : {size_t(0), size_t(10), size_t(16), size_t(20), size_t(31), size_t(40)}) {
        SCOPED_TRACE(size);
        TStoreBytes cut(record.begin(), record.begin() + long(size));
        UnscrambleAccess(cut, DefaultAccessKey, user, password);
        EXPECT_EQ(user.size(), size > 16 ? std::min<size_t>(size - 16, 14) : 0);
        EXPECT_EQ(password.size(), size > 31 ? size - 31 : 0);
    }
}

// ---- stored connections ---------------------------------------------------------------------

TConnectionForm Sample(std::string name) {
    // Fills every field of the form, so comparing a saved form with its loaded copy covers each
    // field.
    TConnectionForm f;
    f.Name = std::move(name);
    f.Driver = "{PostgreSQL Unicode}";
    f.Server = "db.local";
    f.Port = "5432";
    f.Database = "sales";
    f.User = "ann";
    f.Password = "s3cret";
    f.Options = "1";
    f.Extentions = "A=1;";
    f.FileToken = "DBQ";
    f.FileCheck = true;
    f.LoginCheck = true;
    f.SQLStyle = false;
    f.HidePassword = true;
    return f;
}

TEST(ConnectionStoreTest, SavesLoadsAndDeletes) {
    TMemorySettingsStore store;
    TConnectionStore connections(store);
    // A form without a name is refused and must not create any key in the store.
    EXPECT_FALSE(connections.Save(TConnectionForm{})); // "Missing connection name"
    EXPECT_FALSE(store.KeyExists());

    const TConnectionForm sales = Sample("Sales");
    ASSERT_TRUE(connections.Save(sales));
    EXPECT_EQ(connections.LastConnection(), "Sales");
    // The password is not stored in the clear.
    const auto* access = store.Find("Sales", "access");
    ASSERT_TRUE(access);
    EXPECT_EQ(access->Binary.size(), AccessDataSize);
    EXPECT_EQ(std::string(access->Binary.begin(), access->Binary.end()).find("s3cret"),
              std::string::npos);

    TConnectionForm loaded;
    ASSERT_TRUE(connections.Load("Sales", loaded));
    // The loaded form equals the saved one, password included, so scrambling is undone on load.
    EXPECT_EQ(loaded, sales);

    connections.Delete("Sales");
    EXPECT_FALSE(connections.Load("Sales", loaded));
    EXPECT_TRUE(connections.Names().empty());
}

TEST(ConnectionStoreTest, TheKeyTextIsASetting) {
    TMemorySettingsStore store;
    TConnectionStore connections(store);
    ASSERT_TRUE(connections.Save(Sample("Sales")));
    TStoreBytes record = store.Find("Sales", "access")->Binary;
    std::string user, password;
    UnscrambleAccess(record, DefaultAccessKey, user, password);
    EXPECT_EQ(password, "s3cret");

    // Writing new key text under AccessKeyValueName makes later saves scramble with that text.
    // Load still recovers the password, but unscrambling with DefaultAccessKey no longer does.
    store.WriteText("", AccessKeyValueName, "another key text of the same kind, long enough..");
    EXPECT_EQ(AccessKeyText(store), "another key text of the same kind, long enough..");
    ASSERT_TRUE(connections.Save(Sample("Sales")));
    TConnectionForm loaded;
    ASSERT_TRUE(connections.Load("Sales", loaded));
    EXPECT_EQ(loaded.Password, "s3cret");
    UnscrambleAccess(store.Find("Sales", "access")->Binary, DefaultAccessKey, user, password);
    EXPECT_NE(password, "s3cret");
}

TEST(ConnectionStoreTest, HiddenConnectionsStayOutOfOpenOnly) {
    TMemorySettingsStore store;
    TConnectionStore connections(store);
    TConnectionForm hidden = Sample("Hidden");
    hidden.HideConnection = true;
    ASSERT_TRUE(connections.Save(Sample("Shown")));
    ASSERT_TRUE(connections.Save(hidden));
    // OpenList leaves out connections marked HideConnection, while Names still counts them and
    // Load reads them in full.
    EXPECT_EQ(connections.OpenList(), std::vector<std::string>{"Shown"});
    EXPECT_EQ(connections.Names().size(), 2u);
    TConnectionForm loaded;
    ASSERT_TRUE(connections.Load("Hidden", loaded));
    EXPECT_EQ(loaded, hidden);
}

TEST(ConnectionStoreTest, DefaultsAppearOnTheSecondStart) {
    TMemorySettingsStore store;
    // First start: no program key, no defaults.
    {
        TPreferences prefs("/tmp", 1024, 768);
        ASSERT_TRUE(prefs.Load(store));
        TConnectionStore connections(store);
        // On a store with no program key yet, no defaults are created and the call returns false.
        EXPECT_FALSE(connections.CreateDefaultsIfNone());
        EXPECT_TRUE(connections.Names().empty());
        ASSERT_TRUE(prefs.Save(store)); // at exit: the program key now exists
    }
    // Second start: the key without connections gets the defaults.
    TPreferences prefs("/tmp", 1024, 768);
    ASSERT_TRUE(prefs.Load(store));
    TConnectionStore connections(store);
    // Six defaults are created, two of them hidden, so OpenList names four in the order shown. A
    // second call finds existing connections and returns false.
    EXPECT_TRUE(connections.CreateDefaultsIfNone());
    EXPECT_EQ(connections.Names().size(), 6u);
    EXPECT_EQ(connections.OpenList(),
              (std::vector<std::string>{"Microsoft Access", "Microsoft Excel", "MySql", "SQLite"}));
    EXPECT_FALSE(connections.CreateDefaultsIfNone());

    struct TCase {
        const char* Name;
        const char* Connect;
        bool FileCheck, LoginCheck, SQLStyle, Hidden;
    };
    const TCase cases[] = {
        {"Microsoft Excel", "DRIVER={Microsoft Excel Driver (*.xls, *.xlsx, *.xlsm, *.xlsb)}", true,
         false, false, false},
        {"Microsoft Access", "DRIVER={Microsoft Access Driver (*.mdb, *.accdb)}", true, false, true,
         false},
        {"MySql", "DRIVER={MySQL ODBC 5.1 Driver};SERVER=127.0.0.1;PORT=3306;OPTION=6", false, true,
         true, false},
        {"PHP Server", "SERVER=127.0.0.1;PORT=8000;OPTION=AUTOSTART=1;ROOT=C:\\PHP\\;", false,
         false, true, true},
        {"PHP Web Server", "SERVER=127.0.0.1;ROOT=D:\\www\\;", false, false, true, true},
        {"SQLite", "DRIVER={SQLite3}", true, false, true, false},
    };
    // Each default is checked by its rebuilt connection string and its four flags. SQLite's
    // FileToken is checked separately below.
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TConnectionForm f;
        ASSERT_TRUE(connections.Load(c.Name, f));
        EXPECT_EQ(ConnectionString(f), c.Connect);
        EXPECT_EQ(f.FileCheck, c.FileCheck);
        EXPECT_EQ(f.LoginCheck, c.LoginCheck);
        EXPECT_EQ(f.SQLStyle, c.SQLStyle);
        EXPECT_EQ(f.HideConnection, c.Hidden);
    }
    TConnectionForm sqlite;
    ASSERT_TRUE(connections.Load("SQLite", sqlite));
    EXPECT_EQ(sqlite.FileToken, "DATABASE");
}

// ---- tables as fields ---------------------------------------------------------------------

TTableValue Num(double x) {
    // Builds a number cell. Text builds a text cell, and Null a default, empty cell.
    return {TTableValue::TKind::Number, x, {}};
}
TTableValue Text(std::string s) {
    return {TTableValue::TKind::Text, 0, std::move(s)};
}
TTableValue Null() {
    return {};
}

TEST(TableFieldTest, RecordsBecomeFieldsOfColumns) {
    TTableData table;
    table.Columns = 3;
    // Rows are padded to Columns. The third row has one cell, yet its field has three elements and
    // the missing ones read 0. A null cell becomes the real 0, while an empty text stays text.
    table.Rows = {{Num(1), Num(2.5), Text("one")}, {Null(), Num(-4), Text("")}, {Num(7)}};
    TNumber value;
    TableAsField(table, value);
    ASSERT_TRUE(value.Has(nkField));
    ASSERT_EQ(value.Count(), 3);
    for (int r = 0; r < 3; ++r)
        ASSERT_EQ(value.Element(r)->Count(), 3);
    EXPECT_EQ(value.Element(0)->Element(1)->Value, 2.5);
    EXPECT_EQ(value.Element(0)->Element(2)->GetText(), "one");
    EXPECT_TRUE(value.Element(1)->Element(0)->Has(nkReal));
    EXPECT_EQ(value.Element(1)->Element(0)->Value, 0);
    EXPECT_TRUE(value.Element(1)->Element(2)->Has(nkText));
    EXPECT_EQ(value.Element(2)->Element(2)->Value, 0);

    // With no columns set, each row still becomes an empty field, so the outer count follows the
    // number of rows.
    TTableData noColumns;
    noColumns.Rows = {{}, {}};
    TableAsField(noColumns, value);
    ASSERT_EQ(value.Count(), 2);
    EXPECT_EQ(value.Element(0)->Count(), 0);
}

// A source whose every read fails with a message naming the page.
class TFailingSource : public ITableSource {
public:
    bool ReadTable(const std::string& page, TTableData&, std::string& error) override {
        error = "no table page " + page;
        return false;
    }
};

TEST(TableFieldTest, AFailedReadIsARuntimeError) {
    TErrorsScope errors;
    TFailingSource source;
    TNumber value;
    value.SetReal(3);
    // A failed read returns false, clears the real kind from the target and leaves a pending
    // error. That error's text wraps the source's message as Runtime error < ... >.
    EXPECT_FALSE(ReadTableField(source, "M2", value));
    EXPECT_FALSE(value.Has(nkReal));
    ASSERT_TRUE(errors.Get().ErrorPending());
    EXPECT_EQ(errors.Get().Pending().FreeText, "Runtime error < no table page M2 >");
}

} // namespace
} // namespace quorbel
