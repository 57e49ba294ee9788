/*
 * Prepares and interprets a call from a formula to a function of a PHP script page. Settings come
 * from NAME=value entries of the connection record, and from them the script folder below ROOT and
 * DOCS and the script URL are derived. The arguments become form lines and then a urlencoded body,
 * and the echoed text becomes a value, a field or an error. CallPhpFunction runs these steps in a
 * fixed order (record, names, folder and script, server, URL, optional server start, post, answer)
 * and records an error at the first one that fails. All file, server and network work goes through
 * IPhpGateway.
 */
#include "pages/PhpCall.h"

#include <algorithm>
#include <charconv>

#include "pages/DataSheet.h"
#include "pages/ProEdit.h"

namespace quorbel {

namespace {

char Upper(char c) {
    return c >= 'a' && c <= 'z' ? char(c - 'a' + 'A') : c;
}

std::string UpperText(std::string_view text) {
    std::string out(text);
    for (char& c : out)
        c = Upper(c);
    return out;
}

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

bool IsBlank(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

// Only space, tab, CR and LF are stripped, from both ends.
std::string_view Trimmed(std::string_view text) {
    while (!text.empty() && IsBlank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && IsBlank(text.back()))
        text.remove_suffix(1);
    return text;
}

std::string Slashes(std::string text) {
    for (char& c : text)
        if (c == '\\') c = '/';
    return text;
}

// Everything but the unreserved characters of RFC 3986 as %XX; in a form, a blank is "+".
std::string PercentEncoded(std::string_view text, bool form) {
    static const char hex[] = "0123456789ABCDEF";
    std::string out;
    // Bytes are read unsigned so high bytes index hex correctly: byte 0xE9 becomes "%E9"; a blank
    // becomes "+" in a form and "%20" otherwise.
    for (unsigned char c : text) {
        const bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || IsDigit(char(c)) ||
                           c == '-' || c == '.' || c == '_' || c == '~';
        if (plain) {
            out += char(c);
        } else if (form && c == ' ') {
            out += '+';
        } else {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    return out;
}

// The segments of DOCS, each encoded; "/" stays.
std::string EncodedPath(std::string_view path) {
    std::string out;
    size_t start = 0;
    // "<=" lets the segment after the last slash be encoded even when empty: "/a b/" gives "",
    // "/", "a%20b", "/", "" and so "/a%20b/".
    while (start <= path.size()) {
        size_t slash = path.find('/', start);
        if (slash == std::string_view::npos) slash = path.size();
        out += PercentEncoded(path.substr(start, slash - start), false);
        if (slash < path.size()) out += '/';
        start = slash + 1;
    }
    return out;
}

bool IsHostName(std::string_view host) {
    // Only letters, digits, dots and hyphens; an already bracketed "[::1]" fails both this and the
    // IPv6 test.
    if (host.empty()) return false;
    for (char c : host)
        if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || IsDigit(c) || c == '.' ||
              c == '-'))
            return false;
    return true;
}

bool IsIpv6Literal(std::string_view host) {
    if (host.find(':') == std::string_view::npos) return false;
    for (char c : host)
        if (!(IsDigit(c) || (Upper(c) >= 'A' && Upper(c) <= 'F') || c == ':' || c == '.'))
            return false;
    return true;
}

// A port is 1 to 65535, written in digits.
bool IsPort(std::string_view port) {
    // At most five digits keeps n within int; "0" and "65536" fail, "080" passes as 80.
    if (port.empty() || port.size() > 5) return false;
    int n = 0;
    for (char c : port) {
        if (!IsDigit(c)) return false;
        n = n * 10 + (c - '0');
    }
    return n >= 1 && n <= 65535;
}

bool IsFunctionName(std::string_view name) {
    return IsPageIdentifier(name);
}

// The character position (from 1) where line (from 1) of text starts; the last line's start
// for a line beyond the text.
int LineStart(std::string_view text, int line) {
    int position = 1;
    for (size_t k = 0; k < text.size() && line > 1; ++k)
        if (text[k] == '\n') {
            position = int(k) + 2;
            --line;
        }
    return position;
}

// A script error: the tags and line breaks removed, and the line after "on line".
void ReadScriptError(std::string_view text, TPhpAnswer& answer) {
    std::string clean;
    bool inTag = false;
    for (char c : text) {
        // Everything from "<" to ">" inclusive is dropped, and CR and LF outside tags too.
        if (c == '<') inTag = true;
        if (!inTag && c != '\r' && c != '\n') clean += c;
        if (c == '>') inTag = false;
    }
    answer.Kind = TPhpAnswer::TKind::Error;
    answer.Message = clean;
    const size_t at = clean.find("on line");
    if (at == std::string::npos) return;
    size_t k = at + 7;
    while (k < clean.size() && clean[k] == ' ')
        ++k;
    int line = 0;
    // Digits stop being added once the value reaches 10000000, which keeps line within int; no
    // digits leaves 0.
    for (; k < clean.size() && IsDigit(clean[k]) && line < 10000000; ++k)
        line = line * 10 + (clean[k] - '0');
    answer.Line = line;
}

void RuntimeError(const std::string& problem) {
    SetErrorTextKeep("Runtime error < " + problem + " >");
}

} // namespace

std::string PhpEntry(std::string_view text, std::string_view name) {
    // Upper-casing keeps every offset, so the value is cut from the original text in its own case:
    // in "root=C:\www;DOCS=/x", ROOT gives "C:\www".
    const std::string upper = UpperText(text);
    const size_t at = upper.find(UpperText(name) + "=");
    if (at == std::string::npos) return {};
    const size_t start = at + name.size() + 1;
    const size_t end = text.find(';', start);
    return std::string(text.substr(start, end == std::string_view::npos ? text.npos : end - start));
}

TPhpSettings PhpSettingsOf(const TConnectionForm& record) {
    auto entry = [&](std::string_view name) {
        std::string v = PhpEntry(record.Options, name);
        // An entry in the options wins; an empty one falls back to the extensions.
        return v.empty() ? PhpEntry(record.Extentions, name) : v;
    };
    TPhpSettings s;
    s.Server = record.Server;
    s.Port = record.Port;
    s.Docs = Slashes(entry("DOCS"));
    // "" becomes "/", "htdocs" becomes "/htdocs/"; ROOT "C:\www\" becomes "C:/www".
    if (s.Docs.empty() || s.Docs.front() != '/') s.Docs.insert(0, 1, '/');
    if (s.Docs.back() != '/') s.Docs += '/';
    s.Root = Slashes(entry("ROOT"));
    if (!s.Root.empty() && s.Root.back() == '/') s.Root.pop_back();
    // Only the exact text "1" turns it on.
    s.AutoStart = entry("AUTOSTART") == "1";
    return s;
}

bool PhpTempFolder(const TPhpSettings& settings, std::string& folder) {
    if (settings.Root.empty()) return false;
    // DOCS lies below the server root: no segment may climb out of it.
    for (size_t start = 0; start < settings.Docs.size();) {
        size_t slash = settings.Docs.find('/', start);
        if (slash == std::string::npos) slash = settings.Docs.size();
        if (settings.Docs.compare(start, slash - start, "..") == 0) return false;
        start = slash + 1;
    }
    // ROOT "C:/www" with DOCS "/site/" gives "C:/www/site/quorbel-temp/".
    folder = settings.Root + settings.Docs + std::string(PhpTempFolderName) + "/";
    return true;
}

bool PhpScriptUrl(const TPhpSettings& settings, std::string_view page, std::string& url) {
    std::string host;
    // A host name is tried first, then an IPv6 literal, which gets brackets.
    if (IsHostName(settings.Server))
        host = settings.Server;
    else if (IsIpv6Literal(settings.Server))
        host = "[" + settings.Server + "]";
    else
        return false;
    if (!settings.Port.empty() && !IsPort(settings.Port)) return false;
    url = "http://" + host + (settings.Port.empty() ? "" : ":" + settings.Port) +
          EncodedPath(settings.Docs) + std::string(PhpTempFolderName) + "/" +
          PercentEncoded(page, false) + ".php";
    return true;
}

bool IsLoopbackHost(std::string_view host) {
    if (host == "localhost" || host == "::1" || host == "[::1]") return true;
    // 127.0.0.0/8, written as four numbers.
    int parts = 0;
    size_t start = 0;
    while (start <= host.size()) {
        size_t dot = host.find('.', start);
        if (dot == std::string_view::npos) dot = host.size();
        const std::string_view part = host.substr(start, dot - start);
        int n = 0;
        if (part.empty() || part.size() > 3) return false;
        for (char c : part) {
            if (!IsDigit(c)) return false;
            n = n * 10 + (c - '0');
        }
        if (n > 255 || (parts == 0 && n != 127)) return false;
        ++parts;
        start = dot + 1;
    }
    return parts == 4;
}

std::string PhpNumberText(const TNumber& value) {
    long double x = 0;
    if (value.Kind == 0 || value.Has(nkField) || !value.ReadDouble(x)) return "0";
    char buffer[64];
    // Without a precision, to_chars gives the shortest form that reads back exactly: 1234.5 gives
    // "1.2345e+03" and the loop makes it "1.2345e03"; "inf" has letters outside the allowed set
    // and gives "0".
    const auto r =
        std::to_chars(buffer, buffer + sizeof buffer, double(x), std::chars_format::scientific);
    std::string out;
    for (const char* p = buffer; p < r.ptr; ++p) {
        char c = *p;
        if (c == ' ' || c == '+') continue;
        if (c == 'E') c = 'e';
        if (!IsDigit(c) && c != '-' && c != '.' && c != 'e') return "0";
        out += c;
    }
    return out.empty() ? "0" : out;
}

// A number element of a posted field: anything with a kind but a text or a field.
static bool IsNumberElement(const TNumber& v) {
    return v.Kind != 0 && !v.Has(nkField) && !v.Has(nkText);
}

std::vector<std::string> PhpRequestLines(std::string_view function,
                                         const std::vector<const TNumber*>& arguments) {
    // Only scalar argument lines carry a leading "&". A field argument that is deeper than 2 adds
    // no line. Its number elements give "argN[i]", and the number elements of a nested field give
    // "argN[i][k]".
    std::vector<std::string> lines{"func=" + std::string(function)};
    for (size_t a = 0; a < arguments.size(); ++a) {
        const TNumber& v = *arguments[a];
        const std::string arg = "arg" + std::to_string(a + 1);
        if (!v.Has(nkField)) {
            lines.push_back("&" + arg + "=" + PhpNumberText(v));
            continue;
        }
        if (v.Depth() > 2) continue;
        for (int i = 0; i < v.Count(); ++i) {
            const TNumber& e = *v.Element(i);
            const std::string at = arg + "[" + std::to_string(i) + "]";
            if (IsNumberElement(e)) lines.push_back(at + "=" + PhpNumberText(e));
            if (!e.Has(nkField)) continue;
            for (int k = 0; k < e.Count(); ++k)
                if (IsNumberElement(*e.Element(k)))
                    lines.push_back(at + "[" + std::to_string(k) +
                                    "]=" + PhpNumberText(*e.Element(k)));
        }
    }
    return lines;
}

std::string PhpFormBody(const std::vector<std::string>& lines) {
    std::string body;
    for (std::string_view line : lines) {
        // One leading "&" is removed and "&" is put between all lines, so field lines without it
        // join the same way; "arg2[0]=1e00" becomes "arg2%5B0%5D=1e00".
        if (!line.empty() && line.front() == '&') line.remove_prefix(1);
        const size_t eq = line.find('=');
        if (!body.empty()) body += '&';
        body += PercentEncoded(line.substr(0, eq), true);
        if (eq == std::string_view::npos) continue;
        body += '=';
        body += PercentEncoded(line.substr(eq + 1), true);
    }
    return body;
}

bool ReadPhpAnswer(std::string_view text, TPhpAnswer& answer, TNumber& value) {
    // Both are reset first, so a false return leaves the kind Empty unless a case below sets it.
    answer = TPhpAnswer{};
    value.Clear();
    const std::string upper = UpperText(text);
    // These words are looked for anywhere, case-insensitively, before anything else is read.
    if (upper.find("ERROR") != std::string::npos || upper.find("WARNING") != std::string::npos ||
        upper.find("<B>NOTICE</B>") != std::string::npos) {
        ReadScriptError(text, answer);
        return false;
    }
    if (upper.find("ARRAY") != std::string::npos) {
        answer.Kind = TPhpAnswer::TKind::ArrayError;
        return false;
    }
    // Blanks and line ends alone are no answer.
    const std::string_view trimmed = Trimmed(text);
    // An answer of blanks only keeps the kind Empty.
    if (trimmed.empty()) return false;
    if (text.find_first_of(",;") != std::string_view::npos) {
        answer.Kind = TPhpAnswer::TKind::Field;
        // The untrimmed text goes to the data sheet reader; its result is the call's result.
        return ReadDataSheet(text, value);
    }
    answer.Kind = TPhpAnswer::TKind::Value;
    long double x = 0;
    // Only the trimmed text is tried as a number; otherwise the whole untrimmed text becomes a
    // text value.
    if (ReadRealText(trimmed, x))
        value.SetReal(double(x));
    else
        value.SetText(text);
    return true;
}

std::string PhpScriptOpenMessage(std::string_view name) {
    return "PHP Script \"" + std::string(name) + "\" already open";
}

std::string PhpNotSavedMessage(std::string_view name) {
    return "\nFile not saved\n\n" + std::string(name) + " in use";
}

std::string WithPhpExtension(std::string_view fileName) {
    // At most the last four characters are compared: "a.PHP" stays, "a.txt" becomes "a.txt.php",
    // "" becomes ".php".
    const std::string_view end =
        fileName.substr(fileName.size() - std::min(fileName.size(), PhpExtension.size()));
    std::string out(fileName);
    if (UpperText(end) != UpperText(PhpExtension)) out += PhpExtension;
    return out;
}

std::string PhpPageNameOf(std::string_view path) {
    const size_t slash = path.find_last_of('/');
    // Only "/" separates; the last four characters are dropped whatever they are, so
    // "dir/Calc.php" gives "Calc".
    std::string_view file = slash == std::string_view::npos ? path : path.substr(slash + 1);
    file.remove_suffix(std::min(file.size(), PhpExtension.size()));
    return std::string(file);
}

bool PhpFilePath(std::string_view folder, std::string_view name, std::string& path) {
    if (!IsPageIdentifier(name)) return false;
    path = std::string(folder);
    // A trailing "/" is added only to a non-empty folder, so an empty folder gives just
    // "name.php".
    if (!path.empty() && path.back() != '/') path += '/';
    path += std::string(name) + std::string(PhpExtension);
    return true;
}

bool CallPhpFunction(IPhpGateway& gateway, const TPhpPage& page, const std::string& function,
                     const std::vector<const TNumber*>& arguments, TNumber& result) {
    // Cleared first so that each false return leaves result empty.
    result.Clear();
    TConnectionForm record;
    if (!gateway.PhpRecord(record)) {
        SetErrorKeepPosition(PhpError::NoConnection);
        return false;
    }
    if (!IsFunctionName(function)) {
        SetErrorKeepPosition(PhpError::FunctionName);
        return false;
    }
    // The page name becomes a file name and part of the URL.
    if (!IsPageIdentifier(page.Name)) {
        RuntimeError("the PHP page name " + page.Name + " is no identifier");
        return false;
    }
    const TPhpSettings settings = PhpSettingsOf(record);
    // Without ROOT there is nowhere to put the script.
    if (settings.Root.empty()) {
        SetErrorKeepPosition(PhpError::NoRoot);
        return false;
    }
    std::string folder;
    std::string problem;
    // When PhpTempFolder fails, folder stays empty and the message shows ROOT + DOCS instead.
    if (!PhpTempFolder(settings, folder) ||
        !gateway.WriteScript(folder, page.Name + ".php", page.Text, problem)) {
        if (folder.empty()) folder = settings.Root + settings.Docs;
        gateway.ShowMessage("\nCan not create temp file:\n\n" + folder + page.Name + ".php");
        return false;
    }
    // The server is checked only after the script has been written.
    if (settings.Server.empty()) {
        SetErrorKeepPosition(PhpError::NoServer);
        return false;
    }
    std::string url;
    if (!PhpScriptUrl(settings, page.Name, url)) {
        RuntimeError("invalid PHP server address " + settings.Server + ":" + settings.Port);
        return false;
    }
    // Starting a server needs a port; without AUTOSTART the post goes to a server assumed to be
    // running.
    if (settings.AutoStart) {
        if (settings.Port.empty()) {
            SetErrorKeepPosition(PhpError::NoPort);
            return false;
        }
        if (!gateway.StartServer(settings, problem)) {
            RuntimeError(problem);
            return false;
        }
    }
    std::string text;
    if (!gateway.Post(url, PhpFormBody(PhpRequestLines(function, arguments)), text, problem)) {
        RuntimeError(problem);
        return false;
    }
    TPhpAnswer answer;
    if (ReadPhpAnswer(text, answer, result)) return true;
    switch (answer.Kind) {
    case TPhpAnswer::TKind::Error:
        // A line of the script is shown in the page's editor.
        if (answer.Line > 0 && page.Editor) {
            Errors().SetErrorSource(page.Editor, page.Name);
            SetErrorText(answer.Message, LineStart(page.Text, answer.Line), answer.Line);
        } else {
            SetErrorTextKeep(answer.Message);
        }
        break;
    case TPhpAnswer::TKind::ArrayError:
        SetErrorTextKeep("PHP error in moduel " + page.Name + ", echo statement contains an array");
        break;
    default:
        break; // an empty answer fails without a word; a field has recorded its error
    }
    // Whatever ReadPhpAnswer left in result is dropped.
    result.Clear();
    return false;
}

} // namespace quorbel
