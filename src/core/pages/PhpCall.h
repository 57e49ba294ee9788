#pragma once
// Functions of PHP script pages called from formulas and programs: page.function(args). The
// page's text is written as a script below the server root, the server is started when the
// connection asks for it, the function name and the arguments are posted to the script as a
// form, and the text the script echoes becomes a value or a field.
//
// The connection is the stored record named "PHP": its server and port, and the entries ROOT,
// DOCS and AUTOSTART written NAME=value; in its options (else in its extensions). Starting the
// server, writing the script and the HTTP post are the platform's (IPhpGateway); everything
// decided on the way (paths, the URL, the form lines, what an answer means) is here.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "calc/Errors.h"
#include "database/FormDBAdmin.h"
#include "values/Numbers.h"

namespace quorbel {

namespace PhpError {
constexpr uint16_t NoConnection = 480; // "No PHP-connection found"
constexpr uint16_t OpenBracket = 481;  // "\"(\" expected"
constexpr uint16_t NoRoot = 482;       // "Can not start PHP-Server, root directory missing"
constexpr uint16_t NoServer = 484;     // "... server ip-address missing"
constexpr uint16_t NoPort = 485;       // "... server port missing"
constexpr uint16_t FunctionName = 402; // "Function name expected"
} // namespace PhpError

// The connection record that names the PHP server.
constexpr std::string_view PhpConnectionName = "PHP";
// The folder below ROOT + DOCS the scripts are written to.
constexpr std::string_view PhpTempFolderName = "quorbel-temp";

struct TPhpSettings {
    std::string Server;
    std::string Port;
    std::string Docs; // begins and ends with "/"
    std::string Root; // without a trailing separator
    bool AutoStart = false;
};

// The value of an entry NAME=value; in text: found by NAME + "=" in the upper-cased text, the
// value as written up to the next ";" or the end. Empty when there is none.
std::string PhpEntry(std::string_view text, std::string_view name);
// The settings of a "PHP" record, DOCS and ROOT normalised ("\" is a separator as "/" is).
TPhpSettings PhpSettingsOf(const TConnectionForm& record);

// The folder the scripts go to: ROOT + DOCS + "quorbel-temp/". False when ROOT is empty or
// DOCS would lead out of ROOT.
bool PhpTempFolder(const TPhpSettings& settings, std::string& folder);
// "http://" + server + (":" + port) + DOCS + "quorbel-temp/" + page + ".php", each part
// percent-encoded; false when server or port cannot stand in a URL.
bool PhpScriptUrl(const TPhpSettings& settings, std::string_view page, std::string& url);
// True for an address the program may start a server on: the loopback interface only.
bool IsLoopbackHost(std::string_view host);

// The number text of a posted argument: the full-precision scientific form reduced to digits,
// "-", "." and "e"; "0" for anything else (texts that are no number, infinities).
std::string PhpNumberText(const TNumber& value);
// The form lines of a call: "func=" + function, then per argument n (from 1) "&argN=" + number,
// or "argN[i]=" for the numbers of a one-level field, "argN[i][k]=" for a two-level field;
// texts are left out, deeper fields post nothing.
std::vector<std::string> PhpRequestLines(std::string_view function,
                                         const std::vector<const TNumber*>& arguments);
// The lines as an application/x-www-form-urlencoded body (a line's leading "&" is the
// separator, name and value are encoded).
std::string PhpFormBody(const std::vector<std::string>& lines);

// What the echoed text of a script means.
struct TPhpAnswer {
    enum class TKind : uint8_t { Value, Field, Error, ArrayError, Empty };
    TKind Kind = TKind::Empty;
    std::string Message; // Error: the text without tags and line breaks
    int Line = 0;        // Error: the script line after "on line", 0 when none
};
// Reads an answer into value: a field by the data sheet rules when it holds "," or ";", else a
// number or a text as if typed. A field that does not read records 479 and gives false.
bool ReadPhpAnswer(std::string_view text, TPhpAnswer& answer, TNumber& value);

// What the call needs of the platform. Every call comes from the calculation thread.
class IPhpGateway {
public:
    virtual ~IPhpGateway() = default;
    // The stored "PHP" connection; false when there is none.
    virtual bool PhpRecord(TConnectionForm& record) = 0;
    // Writes text as the script folder/name.php, creating the folder; false with a reason.
    virtual bool WriteScript(const std::string& folder, const std::string& file,
                             std::string_view text, std::string& problem) = 0;
    // Makes sure a server answers on the settings' server and port, starting one when none
    // does; false with a reason.
    virtual bool StartServer(const TPhpSettings& settings, std::string& problem) = 0;
    // Posts the form body to url and gives the answer; false with a reason.
    virtual bool Post(const std::string& url, const std::string& body, std::string& answer,
                      std::string& problem) = 0;
    // A message box of the program.
    virtual void ShowMessage(const std::string& text) = 0;
};

// The script page as the call needs it.
struct TPhpPage {
    std::string Name;
    std::string Text; // Windows-1252
    IErrorEditor* Editor = nullptr;
};

// ---- PHP files ----

constexpr std::string_view PhpExtension = ".php";
// The filters of the open and the save dialog of PHP files.
constexpr std::string_view PhpOpenFilter = "Quorbel PHP files (*.php *.PHP)";
constexpr std::string_view PhpSaveFilter = "Quorbel module files (*.php *.PHP)";

// "PHP Script "<name>" already open"
std::string PhpScriptOpenMessage(std::string_view name);
// "\nFile not saved\n\n<name> in use"
std::string PhpNotSavedMessage(std::string_view name);
// fileName with ".php" appended unless it ends so already (in any case).
std::string WithPhpExtension(std::string_view fileName);
// What a PHP file saved as path names its page: the file name without its last four
// characters.
std::string PhpPageNameOf(std::string_view path);
// folder/name.php; false when name is no page identifier, so that a name never leads out of
// the folder.
bool PhpFilePath(std::string_view folder, std::string_view name, std::string& path);

// page.function(arguments) into result. False with the error recorded (a script error that
// names a line lies in the page: the error source is its editor), or without one when the
// script answered nothing.
bool CallPhpFunction(IPhpGateway& gateway, const TPhpPage& page, const std::string& function,
                     const std::vector<const TNumber*>& arguments, TNumber& result);

} // namespace quorbel
