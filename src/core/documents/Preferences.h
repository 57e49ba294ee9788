#pragma once
// The settings table: every user setting with its one-byte identifier, its kind and its
// default. It is filled with defaults at start, loaded from the settings store (or from the
// settings file "Quorbel.con" in the start folder), read by the main window, changed in memory
// while the program runs and saved once at the end. The same storage carries the database
// connections.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "documents/SettingsStore.h"

namespace quorbel {

enum class TPrefId : uint8_t {
    SHOWGRID = 1,
    SHOWSYMBOL = 2,
    SHOWFUNCTION = 3,
    FONTSIZE = 5,
    KEYBOARDCODETYPE = 6,
    FIXPLACES = 7,
    FLOATPLACES = 8,
    FIXMODE = 9,
    EXPMODE = 10,
    RADMODE = 11,
    EQUALMODE = 16,
    FORMPOSITION = 18,
    FORMSIZE = 19,
    STARTER = 20,
    PRTMARGIN = 21,
    BRAKAUTOSIZE = 23,
    PANELDOCKED = 24,
    FORMALCLIENT = 25,
    SAVEJPEG = 26,
    SHOWNUMPANEL = 27,
    SHOWPROGPANEL = 28,
    SETLARGEBRK = 29,
    AUTOCALC = 30,
    FREESPACE = 31,
    SETREGISTRY = 32,
    LINKLETTER = 33,
    DATAPATH = 34,
    MODULPATH = 35,
    FULLSCREEN = 36,
    SHOWFIELDPANEL = 37,
    SHOWSTATPANEL = 38,
    SHOWSTNDPANEL = 39,
    CONNECTPATH = 40,
    DBCONNECTION = 41,
    SPLITFORM = 45,
    SPLITFACTOR = 46,
    PROEDFONTSIZE = 47,
    DBGRIDFONTSIZE = 48,
    PHPPATH = 53,
    FUNCPANWIDTH = 54,
    SHOWRIGHTPANEL = 55,
    PRECISION = 56,
    BIGNUM = 57,
    RECENTFILES = 60, // the worksheets opened or saved last, newest first, one per line
};

enum class TPrefKind : uint8_t { Flag, Integer, Text, Pair, Margins, Double };

struct TPrefPair {
    int16_t First = 0;
    int16_t Second = 0;
    bool operator==(const TPrefPair&) const = default;
};
using TPrefMargins = std::array<int32_t, 4>;

struct TPrefEntry {
    const char* Name = ""; // the value name in the settings store
    TPrefId Id{};
    TPrefKind Kind = TPrefKind::Flag;
    bool Flag = false;
    int32_t Integer = 0;
    std::string Text;
    TPrefPair Pair;
    TPrefMargins Margins{};
    double Real = 0;
};

constexpr int32_t SettingsFileTag = 42;
constexpr size_t PrefRecordSize = 24;
constexpr size_t OldPrefEntrySize = 88;
constexpr size_t OldPrefRecordOffset = 64; // the value record inside an old 88-byte entry
constexpr size_t ConnectionBlockSize = 56;
constexpr size_t AccessDataSize = 48;
constexpr std::string_view SettingsFileName = "Quorbel.con";

// The organisation and program the settings store is kept under.
constexpr std::string_view SettingsOrganisation = "larkspurhouse";
constexpr std::string_view SettingsApplication = "Quorbel";

// ---- database connections -------------------------------------------------------------------

// One stored database connection: the values of its group in the settings store.
struct TConnectionRecord {
    std::string Name;
    std::string Database;
    std::string Driver;
    std::string Extentions;
    std::string FileToken;
    std::string Options;
    std::string Port;
    std::string Server;
    // The scrambled user name and password, at most 48 bytes. Carried as it is, never shown.
    TStoreBytes Access;
    bool FileCheck = false;
    bool LoginCheck = false;
    bool SQLStyle = false;
    bool HideConnection = false;
    bool HidePassword = false;
    bool operator==(const TConnectionRecord&) const = default;
};

// Reads the group of a connection; values that are missing stay empty or false. False when
// there is no such group.
bool ReadConnection(ISettingsStore& store, const std::string& name, TConnectionRecord& conn);
// Writes every value of a connection into its group (creating it). A nameless connection has
// no group and is not written.
void WriteConnection(ISettingsStore& store, const TConnectionRecord& conn);

// ---- errors -------------------------------------------------------------------------------

enum class TPrefError : uint8_t {
    None,
    NotSettingsFile, // neither the tag 42 nor the first entry of an old settings file
    Truncated,       // a record, text or connection runs past the end of the file
    BadCount,        // a negative byte count, or access data longer than 48 bytes
    BadConnection,   // a connection group whose block size is not 56
    CannotRead,      // the settings file exists but cannot be read
    CannotWrite,     // the settings file cannot be written; the old one is kept
    StoreFailed,     // the settings store refused the writes or the deletion
};

// The text recorded in the pending-error record.
std::string_view PrefErrorText(TPrefError e);

struct TPrefIssue {
    TPrefError Error = TPrefError::None;
    int64_t Offset = -1; // where in the settings file, -1 when no file position is involved
};

// ---- what the main window applies ------------------------------------------------------------

enum class TKeyboardLayout : uint8_t { UsDefault, German, Italian, BrasilPT };

// The layout KEYBOARDCODETYPE names: "US-default", "german", "italian", "brasilPT"; any other
// text is the US layout.
TKeyboardLayout KeyboardLayoutOf(std::string_view code);
std::string_view KeyboardCode(TKeyboardLayout layout);

// The values the main window takes over after loading, in the order it applies them.
struct TAppliedPreferences {
    bool ShowGrid = true;
    TKeyboardLayout Keyboard = TKeyboardLayout::UsDefault;
    int32_t FontSize = 16;
    int32_t FixPlaces = 2;
    int32_t FloatPlaces = 6;
    std::string PlacesText; // the places box: two blanks and the places of the current mode
    bool FixMode = false;
    bool ExpMode = false;
    bool RadMode = true;
    int32_t Left = 0;
    int32_t Top = 0;
    int32_t Width = 700;
    int32_t Height = 480;
    bool Maximized = false;
    std::optional<TPrefMargins> PrintMargins; // only when the stored margins are valid
    bool SaveJpeg = false;
    bool ShowProgPanel = false;
    bool ShowFunction = true;
    bool ShowSymbol = false;
    bool ShowNumPanel = true;
    bool LargeBrackets = false;
    bool AutoCalc = true;
    bool SplitForm = true;
    double SplitFactor = 0.5;
    int32_t FreeSpace = 4;
    bool UseRegistry = true;
    std::string StorageCaption; // "Settings to Registry" or "Settings to File"
    bool LongTerm = false;
    bool FullScreen = false;
    bool ShowFieldPanel = false;
    bool ShowStatPanel = false;
    bool ShowStndPanel = false;
    bool ShowRightPanel = true;
    int32_t FunctionPanelWidth = 140;
    int32_t ProgramFontSize = 11;
    int32_t GridFontSize = 12;
    // The high-precision set-up that follows: the mode, its digit count and the caption of
    // the precision button ("Int " and the digits, or "Float").
    bool HighPrecision = true;
    int32_t PrecisionDigits = 24;
    std::string PrecisionCaption;
};

// The digit count of high precision while PRECISION holds no count of its own.
constexpr int32_t DefaultPrecisionDigits = 24;

// ---- the table ------------------------------------------------------------------------------

class TPreferences {
public:
    // Defaults: the window centred on a screen of the given size, the data and module folders
    // at the start folder.
    TPreferences(std::string startFolder, int screenWidth, int screenHeight);

    const std::string& StartFolder() const { return startFolder_; }
    std::string SettingsFilePath() const;

    const std::vector<TPrefEntry>& Entries() const { return entries_; }
    const TPrefEntry* Find(TPrefId id) const;
    static bool IsKnownId(uint8_t id);

    bool Flag(TPrefId id) const;
    int32_t Integer(TPrefId id) const;
    const std::string& Text(TPrefId id) const;
    TPrefPair Pair(TPrefId id) const;
    const TPrefMargins& Margins() const;
    double Real(TPrefId id) const;
    bool MarginsValid() const { return marginsValid_; }

    // In-memory changes; nothing reaches storage before Save. Each returns false (and changes
    // nothing) for an id of another kind.
    bool SetFlag(TPrefId id, bool value);
    bool SetInteger(TPrefId id, int32_t value);
    bool SetPair(TPrefId id, int16_t first, int16_t second);
    bool SetMargins(const TPrefMargins& margins);
    // The margins were chosen by the user (Page Setup): printing takes them from now on.
    void MarkMarginsValid() { marginsValid_ = true; }
    bool SetText(TPrefId id, std::string_view text);
    bool SetReal(TPrefId id, double value);
    void SetKeyboardLayout(TKeyboardLayout layout);

    // Fills the table from the store, or from the settings file when the store holds nothing.
    // False when the settings file is bad (the table keeps its defaults and nothing is put
    // into the store) or when it cannot be read, or when the store refuses the connections
    // read from the file; the error is recorded. The table is usable either way.
    bool Load(ISettingsStore& store, TPrefIssue* issue = nullptr);
    // What the main window applies after Load.
    TAppliedPreferences Applied() const;
    // Counts this start; called after the window has applied the table.
    void CountStart();
    // The main window's state just before Save: position and size only when not maximized.
    // A negative position is stored as 0 and takes 10 off the stored width or height.
    void StoreWindowGeometry(bool maximized, int left, int top, int width, int height,
                             int functionPanelWidth);
    // Writes the table to the store (and removes the settings file) or, when settings are kept
    // in the file or the store cannot be written, writes the settings file with the connections
    // and then removes the store. False, with the error recorded, when the writing failed; the
    // storage that held the settings before is then left in place.
    bool Save(ISettingsStore& store);

    // The settings file's bytes, with one connection group per connection.
    TStoreBytes EncodeFile(const std::vector<TConnectionRecord>& connections) const;
    // Reads a settings file that starts with the tag 42. On success the table holds its records
    // up to the end or to the first unknown id, and connections the groups read until then. On
    // failure nothing changes and the error is recorded.
    bool DecodeFile(std::span<const uint8_t> bytes, std::vector<TConnectionRecord>& connections,
                    TPrefIssue* issue = nullptr);
    // Reads the older file of 88-byte entries. On failure nothing changes.
    bool DecodeOldFile(std::span<const uint8_t> bytes, TPrefIssue* issue = nullptr);

    // One line per entry: name, id, kind, value.
    std::string Dump() const;

private:
    TPrefEntry& At(TPrefId id);
    void LoadFromStore(ISettingsStore& store);
    void SaveToStore(ISettingsStore& store) const;
    bool SaveToFile(ISettingsStore& store);

    std::string startFolder_;
    std::vector<TPrefEntry> entries_;
    bool marginsValid_ = false;
    // The settings file was read as one or written by this program: Save may remove it.
    bool fileOwned_ = false;
};

// The 24-byte value record of an entry, and its value read back into an entry of the same kind.
void EncodePrefRecord(const TPrefEntry& entry, uint8_t* record);
void DecodePrefRecord(const uint8_t* record, TPrefEntry& entry);

// The records of a settings file (new or old form), one line each; access data appears only as
// its size.
std::string DumpSettingsFile(std::span<const uint8_t> bytes);

// ---- start-up -------------------------------------------------------------------------------

// The process's current folder, the start folder of this run.
std::string CurrentFolder();

// The command-line parameter that removes every stored setting: it starts with "/" and its
// second character is "d", unless it names a worksheet (ends with ".qbc").
bool IsDeleteSettingsParameter(std::string_view parameter);

// Removes the program key of the store with everything below it and the settings file in the
// start folder. False, with the error recorded, when either stays.
bool DeleteStoredSettings(ISettingsStore& store, const std::string& startFolder);

} // namespace quorbel
