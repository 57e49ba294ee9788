#pragma once
// Database connections: the named connection records the manager edits, the connection string
// built from one, the scrambled access record that keeps user name and password, the default
// records, and how a table page's rows become a field. The records live in the settings store
// (one group per connection); opening a connection and reading a table is the platform's matter
// (ITableSource).

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "documents/Preferences.h"
#include "documents/SettingsStore.h"

namespace quorbel {

class TNumber;

// The connection being edited: the stored record with user name and password in the clear.
struct TConnectionForm {
    std::string Name;
    std::string Driver;
    std::string Server;
    std::string Port;
    std::string Database;
    std::string User;
    std::string Password;
    std::string Options;
    std::string Extentions; // free text appended to the connection string as it stands
    std::string FileToken;  // the keyword that takes a chosen file's path, e.g. DBQ
    bool FileCheck = false;
    bool LoginCheck = false;
    bool SQLStyle = true; // true: "SQL Standard"; false: "Microsoft Excel" (square brackets)
    bool HidePassword = false;
    bool HideConnection = false;
    bool operator==(const TConnectionForm&) const = default;
};

// ---- the connection string --------------------------------------------------------------------

// A value as a connection string carries it: a value holding ";", "{" or "}" is put in braces
// (a "}" inside doubled), so that it cannot end its attribute and start another. A value that is
// already one braced term (a driver name written "{...}") stays as it is.
std::string ConnectValue(std::string_view value);

// "DRIVER=", "SERVER=", "PORT=", "USER=", "PWD=", "OPTION=", "DATABASE=" for every field that is
// not empty, separated by ";", then the Extension text as it stands.
std::string ConnectionString(const TConnectionForm& form);
// The same as the "Connection" box shows it: with "Hide" checked the password reads "PWD=******".
std::string ConnectionDisplay(const TConnectionForm& form);
// The string with a chosen file: ";" + file command + "=" + the path.
std::string WithFile(const std::string& connect, std::string_view fileToken, std::string_view path);
// What Test opens: with file selection on, a stand-in file "dummy" follows.
std::string TestConnectionString(const TConnectionForm& form);

// The query of a table: "select * from " + table + " " with the name quoted as an identifier by
// quote (doubled inside), or with squareBrackets "select * from [" + table + "] " (a "]" inside
// doubled).
std::string TableQuery(std::string_view table, bool squareBrackets, char quote = '"');

// ---- the access record ------------------------------------------------------------------------

constexpr size_t AccessUserLength = 14;
constexpr size_t AccessPasswordLength = 16;
constexpr size_t AccessUserAt = 15;
constexpr size_t AccessPasswordAt = 30;
// The setting in the program key that holds the key text, and its value when it is not set.
constexpr std::string_view AccessKeyValueName = "ACCESSKEY";
constexpr std::string_view DefaultAccessKey =
    "Quorbel keeps the doors of its data bases locked; larkspurhouse 1998";

// The key text in force: the setting, or the default when it is missing or empty.
std::string AccessKeyText(ISettingsStore& store);

// One random byte 0..254 for the filler of the access record.
using TRandomByte = std::function<uint8_t()>;
// Bytes from the system's random source.
TRandomByte SystemRandomBytes();

// The 48-byte record: filler, the user name (at most 14 bytes) and the password (at most 16)
// each added byte by byte to the key character at their record offset less one.
TStoreBytes ScrambleAccess(std::string_view user, std::string_view password, std::string_view key,
                           const TRandomByte& random);
// Back again. Lengths beyond the field or the record are cut to what is there; a record too
// short for a length byte gives nothing for that part.
void UnscrambleAccess(const TStoreBytes& access, std::string_view key, std::string& user,
                      std::string& password);

TConnectionRecord ToRecord(const TConnectionForm& form, std::string_view key,
                           const TRandomByte& random);
TConnectionForm FromRecord(const TConnectionRecord& record, std::string_view key);

// ---- the stored connections ---------------------------------------------------------------

// The defaults of "Set Preferences", each as the form holds it before it is saved.
std::vector<TConnectionForm> DefaultConnections();

class TConnectionStore {
public:
    explicit TConnectionStore(ISettingsStore& store);

    // Every connection group, by name.
    std::vector<std::string> Names();
    // The connections the Open command offers: not hidden, and readable.
    std::vector<std::string> OpenList();
    // False when there is no such connection.
    bool Load(const std::string& name, TConnectionForm& form);
    // Writes the connection (false when it has no name) and remembers it as the value
    // "connection"; fresh filler in the access record every time.
    bool Save(const TConnectionForm& form);
    void Delete(const std::string& name);
    // The name of the connection saved last, empty when none.
    std::string LastConnection();

    // "Set Preferences": writes every default connection over one of the same name.
    void SetDefaults();
    // At start-up: the defaults, when the program key exists but holds no connection. True when
    // they were written.
    bool CreateDefaultsIfNone();

    TRandomByte Random = SystemRandomBytes();

private:
    ISettingsStore& store_;
};

constexpr std::string_view LastConnectionValueName = "connection";

// ---- tables as fields -----------------------------------------------------------------------

// One value of a table as the platform read it: a null or blob is 0, the number types give their
// number, everything else its text (Windows-1252, as cells hold it).
struct TTableValue {
    enum class TKind : uint8_t { Null, Number, Text };
    TKind Kind = TKind::Null;
    double Number = 0;
    std::string Text;
};

struct TTableData {
    int Columns = 0;
    std::vector<std::vector<TTableValue>> Rows; // each row holds Columns cells
};

// A field with one element per record, each a field with one element per column.
void TableAsField(const TTableData& table, TNumber& value);

// The table pages as the calculation reads them. Called on the calculation thread; an
// implementation fetches the rows where its connection lives and waits for them.
class ITableSource {
public:
    virtual ~ITableSource() = default;
    // The rows of the table page of that name; false with a message when there is none or the
    // driver failed.
    virtual bool ReadTable(const std::string& page, TTableData& table, std::string& error) = 0;
};

// The table page read whole as a field (the driver's page reading calls it for table pages);
// false with the error recorded as "Runtime error < message >".
bool ReadTableField(ITableSource& source, const std::string& page, TNumber& value);

} // namespace quorbel
