/*
 * Builds and stores the database connections the manager edits. A TConnectionForm becomes either a
 * connection string (through BuildString and ConnectValue) or a TConnectionRecord, whose user name
 * and password are scrambled into one byte record with a key text read from the settings store.
 * TConnectionStore ties these together: Save and Load pass through ToRecord and FromRecord with
 * the key in force at the time, so a record reads back properly only under the key text it was
 * saved with. The default table is turned into forms and saved like any other connection.
 */
#include <algorithm>
#include <memory>
#include <random>

#include "database/FormDBAdmin.h"

namespace quorbel {

// ---- the connection string --------------------------------------------------------------------

namespace {

// True only when the braces wrap the whole value and none stand inside; "{}" counts, "{a}b}" does
// not, since its inner "a}b" holds a brace.
bool IsOneBracedTerm(std::string_view value) {
    return value.size() >= 2 && value.front() == '{' && value.back() == '}' &&
           value.substr(1, value.size() - 2).find_first_of("{}") == std::string_view::npos;
}

void AppendAttribute(std::string& s, std::string_view keyword, std::string_view value) {
    // Empty fields are left out entirely, so a form with only a driver gives just "DRIVER=...".
    if (value.empty()) return;
    if (!s.empty()) s += ';';
    s += keyword;
    s += ConnectValue(value);
}

std::string BuildString(const TConnectionForm& form, bool display) {
    std::string s;
    AppendAttribute(s, "DRIVER=", form.Driver);
    AppendAttribute(s, "SERVER=", form.Server);
    AppendAttribute(s, "PORT=", form.Port);
    AppendAttribute(s, "USER=", form.User);
    // Only the display string masks; the string that is opened always carries the real password.
    // An empty password writes nothing in either case.
    if (display && form.HidePassword && !form.Password.empty()) {
        if (!s.empty()) s += ';';
        s += "PWD=******";
    } else {
        AppendAttribute(s, "PWD=", form.Password);
    }
    AppendAttribute(s, "OPTION=", form.Options);
    AppendAttribute(s, "DATABASE=", form.Database);
    // The extension text goes in unbraced, so any ";" in it starts further attributes.
    if (!form.Extentions.empty()) {
        if (!s.empty()) s += ';';
        s += form.Extentions;
    }
    return s;
}

} // namespace

// Example: "a;b}" becomes "{a;b}}}": the opening brace, the value with its "}" doubled, then the
// closing brace. "{SQLite3}" is returned unchanged.
std::string ConnectValue(std::string_view value) {
    if (value.find_first_of(";{}") == std::string_view::npos || IsOneBracedTerm(value))
        return std::string(value);
    std::string braced = "{";
    for (char c : value) {
        braced += c;
        if (c == '}') braced += '}';
    }
    braced += '}';
    return braced;
}

std::string ConnectionString(const TConnectionForm& form) {
    return BuildString(form, false);
}

std::string ConnectionDisplay(const TConnectionForm& form) {
    return BuildString(form, true);
}

// The separator is added even to an empty string, giving ";DBQ=path"; the path is braced by
// ConnectValue when needed.
std::string WithFile(const std::string& connect, std::string_view fileToken,
                     std::string_view path) {
    std::string s = connect;
    s += ';';
    s += fileToken;
    s += '=';
    s += ConnectValue(path);
    return s;
}

std::string TestConnectionString(const TConnectionForm& form) {
    std::string s = ConnectionString(form);
    if (form.FileCheck) s += ";" + form.FileToken + "=dummy;";
    return s;
}

std::string TableQuery(std::string_view table, bool squareBrackets, char quote) {
    const char open = squareBrackets ? '[' : quote;
    const char close = squareBrackets ? ']' : quote;
    std::string s = "select * from ";
    s += open;
    for (char c : table) {
        s += c;
        // Only the closing character is doubled: with quote '"' the table my"t gives select * from
        // "my""t", and with square brackets a "[" inside stays single.
        if (c == close) s += close;
    }
    s += close;
    s += ' ';
    return s;
}

// ---- the access record ------------------------------------------------------------------------

std::string AccessKeyText(ISettingsStore& store) {
    std::string key;
    // A setting that reads as empty counts as missing and falls back to the default.
    if (store.ReadText("", AccessKeyValueName, key) && !key.empty()) return key;
    return std::string(DefaultAccessKey);
}

TRandomByte SystemRandomBytes() {
    // random_device cannot be copied, so the lambda holds it through a shared pointer; every copy
    // of the returned function draws from the same device.
    auto device = std::make_shared<std::random_device>();
    return [device] {
        std::uniform_int_distribution<int> byte(0, 254);
        return uint8_t(byte(*device));
    };
}

namespace {

// The key character of a record offset; a key shorter than the record is used round and round.
uint8_t KeyByte(std::string_view key, size_t offset) {
    // Offsets of the records written here start at 1, so offset 16 uses key index 15 modulo the
    // key length; the key must not be empty, which UsableKey ensures.
    return uint8_t(key[(offset - 1) % key.size()]);
}

// At most limit bytes of text, not ending inside a UTF-8 sequence.
std::string_view Cut(std::string_view text, size_t limit) {
    if (text.size() <= limit) return text;
    size_t n = limit;
    // Steps back over UTF-8 continuation bytes (10xxxxxx) so the cut falls before the start of a
    // sequence; text[n] is in range because n starts at limit, below the size.
    while (n > 0 && (uint8_t(text[n]) & 0xC0) == 0x80)
        --n;
    return text.substr(0, n);
}

void PutScrambled(TStoreBytes& record, size_t lengthAt, std::string_view text,
                  std::string_view key) {
    record[lengthAt] = uint8_t(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        const size_t at = lengthAt + 1 + i;
        // The sum wraps modulo 256 and GetScrambled's wrapping subtraction undoes it: 65 plus key
        // byte 200 is stored as 9, and 9 minus 200 wraps back to 65.
        record[at] = uint8_t(uint8_t(text[i]) + KeyByte(key, at));
    }
}

std::string GetScrambled(const TStoreBytes& record, size_t lengthAt, size_t limit,
                         std::string_view key) {
    if (lengthAt >= record.size()) return {};
    size_t n = std::min<size_t>(record[lengthAt], limit);
    // The stored length is capped by the field limit and then by the bytes left after the length
    // byte, so a length of 20 in the user field reads 14 bytes.
    n = std::min(n, record.size() - lengthAt - 1);
    std::string text(n, '\0');
    for (size_t i = 0; i < n; ++i) {
        const size_t at = lengthAt + 1 + i;
        text[i] = char(uint8_t(record[at] - KeyByte(key, at)));
    }
    return text;
}

std::string_view UsableKey(std::string_view key) {
    // An empty key would divide by zero in KeyByte, so it is replaced by the default.
    return key.empty() ? DefaultAccessKey : key;
}

} // namespace

TStoreBytes ScrambleAccess(std::string_view user, std::string_view password, std::string_view key,
                           const TRandomByte& random) {
    key = UsableKey(key);
    TStoreBytes record(AccessDataSize, 0);
    // Filler goes into every byte but the last, which stays 0; the fields then overwrite their
    // part, and bytes past a short text keep their filler.
    for (size_t i = 0; i + 1 < AccessDataSize; ++i)
        record[i] = random();
    // The user's length byte sits at 15 with text at 16..29, the password's at 30 with text at
    // 31..46, so the two fields never overlap.
    PutScrambled(record, AccessUserAt, Cut(user, AccessUserLength), key);
    PutScrambled(record, AccessPasswordAt, Cut(password, AccessPasswordLength), key);
    return record;
}

void UnscrambleAccess(const TStoreBytes& access, std::string_view key, std::string& user,
                      std::string& password) {
    key = UsableKey(key);
    user = GetScrambled(access, AccessUserAt, AccessUserLength, key);
    password = GetScrambled(access, AccessPasswordAt, AccessPasswordLength, key);
}

TConnectionRecord ToRecord(const TConnectionForm& form, std::string_view key,
                           const TRandomByte& random) {
    TConnectionRecord r;
    r.Name = form.Name;
    r.Database = form.Database;
    r.Driver = form.Driver;
    r.Extentions = form.Extentions;
    r.FileToken = form.FileToken;
    r.Options = form.Options;
    r.Port = form.Port;
    r.Server = form.Server;
    // Only user and password are transformed; every other field is copied as it stands.
    r.Access = ScrambleAccess(form.User, form.Password, key, random);
    r.FileCheck = form.FileCheck;
    r.LoginCheck = form.LoginCheck;
    r.SQLStyle = form.SQLStyle;
    r.HideConnection = form.HideConnection;
    r.HidePassword = form.HidePassword;
    return r;
}

TConnectionForm FromRecord(const TConnectionRecord& record, std::string_view key) {
    TConnectionForm f;
    f.Name = record.Name;
    f.Driver = record.Driver;
    f.Server = record.Server;
    f.Port = record.Port;
    f.Database = record.Database;
    f.Options = record.Options;
    f.Extentions = record.Extentions;
    f.FileToken = record.FileToken;
    UnscrambleAccess(record.Access, key, f.User, f.Password);
    f.FileCheck = record.FileCheck;
    f.LoginCheck = record.LoginCheck;
    f.SQLStyle = record.SQLStyle;
    f.HidePassword = record.HidePassword;
    f.HideConnection = record.HideConnection;
    return f;
}

// ---- the stored connections ---------------------------------------------------------------

namespace {

struct TDefaultRow {
    const char* Name;
    const char* Driver;
    const char* Server;
    const char* Port;
    const char* Options;
    const char* Extentions;
    const char* FileToken;
    bool FileCheck, LoginCheck, SQLStyle, HideConnection;
};

constexpr const char* Loopback = "127.0.0.1";

// The last one is the embedded database every machine has a driver for.
constexpr TDefaultRow DefaultRows[] = {
    {"Microsoft Excel", "{Microsoft Excel Driver (*.xls, *.xlsx, *.xlsm, *.xlsb)}", "", "", "", "",
     "DBQ", true, false, false, false},
    {"Microsoft Access", "{Microsoft Access Driver (*.mdb, *.accdb)}", "", "", "", "", "DBQ", true,
     false, true, false},
    {"MySql", "{MySQL ODBC 5.1 Driver}", Loopback, "3306", "6", "", "", false, true, true, false},
    {"PHP Server", "", Loopback, "8000", "AUTOSTART=1", "ROOT=C:\\PHP\\;", "", false, false, true,
     true},
    {"PHP Web Server", "", Loopback, "", "", "ROOT=D:\\www\\;", "", false, false, true, true},
    {"SQLite", "{SQLite3}", "", "", "", "", "DATABASE", true, false, true, false},
};

} // namespace

std::vector<TConnectionForm> DefaultConnections() {
    std::vector<TConnectionForm> all;
    for (const TDefaultRow& row : DefaultRows) {
        TConnectionForm& f = all.emplace_back();
        f.Name = row.Name;
        f.Driver = row.Driver;
        f.Server = row.Server;
        f.Port = row.Port;
        f.Options = row.Options;
        f.Extentions = row.Extentions;
        f.FileToken = row.FileToken;
        f.FileCheck = row.FileCheck;
        f.LoginCheck = row.LoginCheck;
        f.SQLStyle = row.SQLStyle;
        f.HideConnection = row.HideConnection;
    }
    return all;
}

TConnectionStore::TConnectionStore(ISettingsStore& store) : store_(store) {}

std::vector<std::string> TConnectionStore::Names() {
    return store_.Groups();
}

std::vector<std::string> TConnectionStore::OpenList() {
    std::vector<std::string> names;
    for (const std::string& name : store_.Groups()) {
        TConnectionRecord r;
        // Groups that cannot be read as a connection are skipped along with hidden ones.
        if (ReadConnection(store_, name, r) && !r.HideConnection) names.push_back(name);
    }
    return names;
}

bool TConnectionStore::Load(const std::string& name, TConnectionForm& form) {
    TConnectionRecord r;
    if (!ReadConnection(store_, name, r)) return false;
    // The key is read again on each load, so a change to the key setting affects every later load.
    form = FromRecord(r, AccessKeyText(store_));
    return true;
}

bool TConnectionStore::Save(const TConnectionForm& form) {
    if (form.Name.empty()) return false;
    // The last-connection name is written before the record, then one Commit follows and its
    // result is what Save returns.
    store_.WriteText("", LastConnectionValueName, form.Name);
    WriteConnection(store_, ToRecord(form, AccessKeyText(store_), Random));
    return store_.Commit();
}

void TConnectionStore::Delete(const std::string& name) {
    store_.DeleteGroup(name);
    store_.Commit();
}

std::string TConnectionStore::LastConnection() {
    std::string name;
    store_.ReadText("", LastConnectionValueName, name);
    return name;
}

void TConnectionStore::SetDefaults() {
    // Each Save commits on its own and its result is ignored; every default has a name, so none is
    // refused for lacking one. User, password, database and HidePassword stay empty or false.
    for (const TConnectionForm& form : DefaultConnections())
        Save(form);
}

bool TConnectionStore::CreateDefaultsIfNone() {
    // Nothing is written when the program key is absent or already holds any group, so existing
    // connections are not touched here.
    if (!store_.KeyExists() || !store_.Groups().empty()) return false;
    SetDefaults();
    return true;
}

} // namespace quorbel
