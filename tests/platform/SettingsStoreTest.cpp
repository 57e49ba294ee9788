/*
 * Checks the program's settings store against a real QSettings file in a temporary folder. Each
 * test builds fresh preferences through Fresh and one or more TQtSettingsStore objects on the same
 * file. Writes reach the file on Commit or Save, and a store opened afterwards reads them back.
 * The tests cover preferences by value kind, connection records kept as named groups, values of
 * the wrong kind being ignored, the switch to a settings file in the start folder, owner-only file
 * modes, and the delete parameter.
 */
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>

#include <sys/stat.h>

#include <QDir>
#include <QSettings>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "calc/Errors.h"
#include "documents/Preferences.h"
#include "platform/SettingsStore.h"
#include "worksheet/State.h"

namespace quorbel {
namespace {

namespace fs = std::filesystem;
using enum TPrefId;

// Every field is set, including a database path with a comma and a space, a root with backslashes
// and 48 access bytes, so one round trip checks each field.
TConnectionRecord Connection(const std::string& name) {
    TConnectionRecord c;
    c.Name = name;
    c.Driver = "{SQLite3}";
    c.Database = "/data/sales, 2024.db";
    c.Server = "127.0.0.1";
    c.Port = "8000";
    c.Options = "AUTOSTART=1";
    c.Extentions = "ROOT=C:\\PHP\\;";
    c.FileToken = "DBQ";
    for (int i = 0; i < 48; ++i)
        c.Access.push_back(uint8_t(i * 5));
    c.LoginCheck = true;
    c.HideConnection = true;
    return c;
}

class SettingsStoreTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(dir.isValid()); }

    // The store file lies in a subfolder of its own, apart from the start folder where the
    // settings file goes.
    QString StoreFile() const { return dir.filePath("store/Quorbel.conf"); }
    std::string StartFolder() const { return dir.filePath("start").toStdString(); }
    // The start folder is created first, since preferences are built on it and a settings file may
    // be written there.
    std::unique_ptr<TPreferences> Fresh() {
        fs::create_directories(StartFolder());
        return std::make_unique<TPreferences>(StartFolder(), 1280, 1024);
    }

    QTemporaryDir dir;
    TErrorsScope errors;
    TProgramStateScope state;
};

TEST_F(SettingsStoreTest, SettingsSurviveTheStore) {
    auto saved = Fresh();
    saved->SetFlag(SHOWGRID, false);
    saved->SetFlag(FIXMODE, true);
    saved->SetInteger(FONTSIZE, 22);
    saved->SetInteger(PRECISION, 40);
    // A comma and non-ASCII letters must come back as the same text.
    saved->SetText(DATAPATH, "/home/u/Arbeitsblätter, alt");
    // Text that looks like QSettings' marker for byte arrays must stay text.
    saved->SetText(PHPPATH, "@ByteArray(not binary)");
    saved->SetKeyboardLayout(TKeyboardLayout::Italian);
    saved->SetPair(FORMPOSITION, -4, 12);
    saved->SetPair(FORMSIZE, 1100, 760);
    saved->SetMargins({100, 150, 200, 250});
    saved->SetReal(SPLITFACTOR, 0.3);
    {
        TQtSettingsStore store(StoreFile());
        ASSERT_TRUE(saved->Save(store));
    }

    // What the settings file of the store holds, value by value.
    QSettings raw(StoreFile(), QSettings::NativeFormat);
    // Flags are stored as the integers 0 and 1. Pairs, precision and reals are stored as byte
    // arrays of fixed sizes.
    EXPECT_EQ(raw.value("SHOWGRID").toInt(), 0);
    EXPECT_EQ(raw.value("FIXMODE").toInt(), 1);
    EXPECT_EQ(raw.value("FONTSIZE").toInt(), 22);
    EXPECT_EQ(raw.value("FORMSIZE").typeId(), QMetaType::QByteArray);
    EXPECT_EQ(raw.value("FORMSIZE").toByteArray().size(), 24);
    EXPECT_EQ(raw.value("PRECISION").toByteArray().size(), 24);
    EXPECT_EQ(raw.value("SPLITFACTOR").toByteArray().size(), 8);
    EXPECT_EQ(raw.value("KEYBOARDCODETYPE").toString(), "italian");
    EXPECT_FALSE(raw.contains("DBCONNECTION"));

    TQtSettingsStore store(StoreFile());
    auto loaded = Fresh();
    ASSERT_TRUE(loaded->Load(store));
    std::string expected = saved->Dump();
    // Loading reads one entry as valid where the saved preferences report it as not valid. 11 is
    // the length of "(not valid)", the part that is replaced.
    expected.replace(expected.find("(not valid)"), 11, "(valid)");
    EXPECT_EQ(loaded->Dump(), expected);
    EXPECT_EQ(loaded->Applied().PrecisionCaption, "Int 40");
}

TEST_F(SettingsStoreTest, ConnectionGroups) {
    // The names hold a slash, a backslash, an escaped slash and General, the group that QSettings
    // uses for keys outside any group. Each must stay a separate group.
    const std::string names[] = {"Sales", "PHP Server", "a/b\\c%2F", "General"};
    {
        TQtSettingsStore store(StoreFile());
        for (const std::string& n : names)
            WriteConnection(store, Connection(n));
        // A key in the empty group is a top-level key and is not listed among the groups.
        store.WriteText("", "connection", "Sales");
        ASSERT_TRUE(store.Commit());
    }
    TQtSettingsStore store(StoreFile());
    std::vector<std::string> groups = store.Groups();
    std::sort(groups.begin(), groups.end());
    std::vector<std::string> expected(std::begin(names), std::end(names));
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(groups, expected);
    for (const std::string& n : names) {
        TConnectionRecord back;
        ASSERT_TRUE(ReadConnection(store, n, back)) << n;
        EXPECT_EQ(back, Connection(n)) << n;
    }
    std::string last;
    EXPECT_TRUE(store.ReadText("", "connection", last));
    EXPECT_EQ(last, "Sales");

    store.DeleteGroup("a/b\\c%2F");
    // Deleting the empty group removes top-level keys only, which leaves three of the four
    // connection groups.
    store.DeleteGroup("");
    ASSERT_TRUE(store.Commit());
    EXPECT_EQ(TQtSettingsStore(StoreFile()).Groups().size(), 3u);
}

TEST_F(SettingsStoreTest, ValuesOfAnotherKindAreNotRead) {
    {
        TQtSettingsStore store(StoreFile());
        // Each key holds a value of the wrong kind, so Load keeps the defaults: a position of
        // 50,50, a font size of 16, AutoCalc on and a split factor of 0.5.
        store.WriteText("", "FORMPOSITION", "300, 200");
        store.WriteText("", "FONTSIZE", "big");
        store.WriteBinary("", "AUTOCALC", {0, 0, 0, 0});
        store.WriteInteger("", "SPLITFACTOR", 1);
        ASSERT_TRUE(store.Commit());
    }
    TQtSettingsStore store(StoreFile());
    auto prefs = Fresh();
    ASSERT_TRUE(prefs->Load(store));
    TAppliedPreferences a = prefs->Applied();
    EXPECT_EQ(a.Left, 50);
    EXPECT_EQ(a.Top, 50);
    EXPECT_EQ(a.FontSize, 16);
    EXPECT_TRUE(a.AutoCalc);
    EXPECT_EQ(a.SplitFactor, 0.5);
}

// Settings to File: the store goes, the settings file comes, and the next start takes the
// connections from the file back into the store.
TEST_F(SettingsStoreTest, SettingsFileMode) {
    {
        TQtSettingsStore store(StoreFile());
        WriteConnection(store, Connection("MySql"));
        auto prefs = Fresh();
        // With SETREGISTRY off, Save writes the settings file and empties the store, so the store
        // has no key and its file is gone.
        prefs->SetFlag(SETREGISTRY, false);
        prefs->SetInteger(FUNCPANWIDTH, 222);
        ASSERT_TRUE(prefs->Save(store));
        EXPECT_FALSE(store.KeyExists());
    }
    EXPECT_FALSE(QFile::exists(StoreFile()));
    fs::path file = fs::path(StartFolder()) / "Quorbel.con";
    struct stat st {};
    ASSERT_EQ(::stat(file.c_str(), &st), 0);
    // Only the owner may read and write the settings file.
    EXPECT_EQ(st.st_mode & 0777, 0600u);

    {
        TQtSettingsStore store(StoreFile());
        auto prefs = Fresh();
        ASSERT_TRUE(prefs->Load(store));
        EXPECT_EQ(prefs->Integer(FUNCPANWIDTH), 222);
        EXPECT_FALSE(prefs->Applied().UseRegistry);
    }
    TQtSettingsStore store(StoreFile());
    TConnectionRecord back;
    ASSERT_TRUE(ReadConnection(store, "MySql", back));
    EXPECT_EQ(back, Connection("MySql"));
}

// The store can hold scrambled database logins: its file is the user's alone, when it is
// first written and after every rewrite.
TEST_F(SettingsStoreTest, TheStoreFileIsOwnerOnly) {
    // The first round creates the file and the second rewrites it; the mode must be 0600 both
    // times.
    for (int round = 0; round < 2; ++round) {
        TQtSettingsStore store(StoreFile());
        WriteConnection(store, Connection("MySql"));
        store.WriteInteger("", "SHOWGRID", round);
        ASSERT_TRUE(store.Commit());
        struct stat st {};
        ASSERT_EQ(::stat(QFile::encodeName(StoreFile()).constData(), &st), 0);
        EXPECT_EQ(st.st_mode & 0777, 0600u) << "round " << round;
    }
}

TEST_F(SettingsStoreTest, FailedSettingsFileKeepsTheStore) {
    // A non-empty folder with the settings file's name keeps the file from being written.
    fs::create_directories(fs::path(StartFolder()) / "Quorbel.con" / "x");
    TQtSettingsStore store(StoreFile());
    WriteConnection(store, Connection("Sales"));
    ASSERT_TRUE(store.Commit());
    auto prefs = Fresh();
    prefs->SetFlag(SETREGISTRY, false);
    // The failed save leaves an error pending and keeps the store file with its one group.
    EXPECT_FALSE(prefs->Save(store));
    EXPECT_TRUE(ErrorPending());
    EXPECT_TRUE(QFile::exists(StoreFile()));
    EXPECT_EQ(TQtSettingsStore(StoreFile()).Groups(), std::vector<std::string>{"Sales"});
}

// The program's own store lives under the organisation and application names; "/d" removes it
// and the settings file.
TEST_F(SettingsStoreTest, UserStoreAndDeleteParameter) {
    // User-scope native files are redirected into the temporary folder, so the test never touches
    // the real user's store.
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, dir.filePath("user"));
    TQtSettingsStore store;
    EXPECT_EQ(QDir::cleanPath(store.FileName()), dir.filePath("user/larkspurhouse/Quorbel.conf"));
    auto prefs = Fresh();
    ASSERT_TRUE(prefs->Save(store));
    EXPECT_TRUE(QFile::exists(store.FileName()));
    // A leftover settings file, which the delete must remove as well.
    std::ofstream(fs::path(StartFolder()) / "Quorbel.con") << "stale";

    ASSERT_TRUE(IsDeleteSettingsParameter("/d"));
    ASSERT_TRUE(DeleteStoredSettings(store, StartFolder()));
    EXPECT_FALSE(QFile::exists(store.FileName()));
    EXPECT_FALSE(fs::exists(fs::path(StartFolder()) / "Quorbel.con"));
    // A new store opened after the delete finds no key.
    EXPECT_FALSE(TQtSettingsStore().KeyExists());
}

} // namespace
} // namespace quorbel
