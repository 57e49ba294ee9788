/*
 * Converts worksheet files to and from the page text form quorbel-calc works on.
 * LoadWorksheetAsText reads a file into a model, fills the page's cells, and turns the settings
 * into name and value pairs and each program page's name and text into UTF-8. BuildWorksheet goes
 * the other way. It starts from the source model, or builds program pages from the extras by
 * converting UTF-8 back to ANSI text with CR LF line ends. It then adds the page cells, extents,
 * modes from the value state, and boxes. ToUtf8 and ToAnsi undo each other for characters the code
 * page has.
 */
#include "WorksheetInput.h"

#include <algorithm>
#include <cctype>

#include "app/Modes.h"
#include "documents/WorksheetFile.h"
#include "values/ValueState.h"
#include "worksheet/CharMap.h"
#include "worksheet/State.h"

namespace quorbel {

namespace {

// Program page texts keep CR LF line ends in files; the page text form has LF alone.
std::string ToUtf8(std::string cells) {
    // Dropping every CR turns CR LF into LF; ToAnsi puts CR LF back.
    std::erase(cells, '\r');
    return CellsToUtf8(cells);
}

const char* KindName(TPageKind kind) {
    switch (kind) {
    case TPageKind::DataSheet:
        return "data";
    case TPageKind::Php:
        return "php";
    default:
        // Any other kind prints as "program", and KindOf maps every unknown name to Program.
        return "program";
    }
}

TPageKind KindOf(const std::string& name) {
    if (name == "data") return TPageKind::DataSheet;
    if (name == "php") return TPageKind::Php;
    return TPageKind::Program;
}

// UTF-8 back to the editor's ANSI text, each line ended by CR LF; a character the code page
// lacks becomes "?".
std::string ToAnsi(const std::string& utf8, bool lines) {
    std::string out;
    for (char32_t u : DecodeUtf8Lenient(utf8)) {
        // CR is skipped so that both LF and CR LF input give exactly one CR LF.
        if (u == U'\r') continue;
        if (u == U'\n' && lines) {
            out += "\r\n";
            continue;
        }
        uint8_t ch = 0;
        bool symbol = false;
        // A character that maps only to a symbol cell is treated as missing too.
        out += UnicodeToCell(u, ch, symbol) && !symbol ? char(ch) : '?';
    }
    // The last line is always closed: "a\nb" becomes "a\r\nb\r\n"; empty text stays empty.
    if (lines && !out.empty() && !out.ends_with("\r\n")) out += "\r\n";
    return out;
}

// The modes the calculation ran with: the file's own, or as the page text and the options
// set them.
void FillModes(TPageSettings& s, bool fromFile) {
    const TValueState& v = ValueState();
    s.Radians = v.AngleRadians;
    s.ExpMode = v.Display.EngMode;
    s.FixMode = FixModeOn(v);
    // The places of the form not in use are the file's, when there is a file.
    (s.FixMode ? s.FixPlaces : s.FloatPlaces) = v.Display.Places;
    // Without a file the other form's places come from the value state, so fixed mode with
    // FltPlaces 9 gives FloatPlaces 9; with a file that field keeps the value copied from source.
    if (!fromFile)
        (s.FixMode ? s.FloatPlaces : s.FixPlaces) =
            s.FixMode ? v.Display.FltPlaces.load() : v.Display.FixPlaces.load();
    s.FreeSpace = ProgramState().ColumnSpace;
    s.LongTermNames = ProgramState().LongTerm;
}

} // namespace

bool IsWorksheetFileName(const std::string& path) {
    // Shorter names cannot hold a four-character extension.
    if (path.size() < 4) return false;
    std::string ext = path.substr(path.size() - 4);
    std::transform(ext.begin(), ext.end(), ext.begin(),
                   [](unsigned char c) { return char(std::tolower(c)); });
    return ext == ".qbc" || ext == ".qbr";
}

bool LoadWorksheetAsText(const std::string& path, TEditText& page, TPageExtras& extras,
                         std::string& problem, TWorksheetModel* whole) {
    TWorksheetModel model;
    TFileIssue issue;
    if (!LoadWorksheetFile(path, model, &issue)) {
        // On failure page and extras are left as they were.
        problem = std::string(FileErrorText(issue.Error));
        return false;
    }
    ModelToPage(model, page);
    const TPageSettings& s = model.Settings;
    extras = {};
    extras.Settings.emplace_back("Angle Mode", s.Radians ? "RAD" : "DEG");
    // Fixed wins over eng: with both flags set this gives "fixed".
    extras.Settings.emplace_back("Number Form", s.FixMode ? "fixed" : s.ExpMode ? "eng" : "float");
    extras.Settings.emplace_back(
        "Places", std::to_string(std::clamp(s.FixMode ? s.FixPlaces : s.FloatPlaces, 0, 255)));
    extras.Settings.emplace_back("Long Term", s.LongTermNames ? "on" : "off");
    // Column Space is written only for values of 2 or more.
    if (s.FreeSpace >= 2) extras.Settings.emplace_back("Column Space", std::to_string(s.FreeSpace));
    for (const TProgramPage& p : model.Pages)
        extras.Pages.push_back({ToUtf8(p.Name), KindName(p.Kind), ToUtf8(p.Text)});
    // The model is moved only after the extras have been built from it.
    if (whole) *whole = std::move(model);
    return true;
}

void BuildWorksheet(const TEditText& page, const TPageExtras& extras, const TWorksheetModel* source,
                    TBoxList& boxes, const TBoxExtrasStore& boxExtras, TWorksheetModel& out) {
    if (source) {
        // With a source its program pages are kept as stored, and the extras' pages are ignored.
        out = *source;
    } else {
        out.Pages.clear();
        for (const TTextPage& p : extras.Pages)
            out.Pages.push_back({KindOf(p.Kind), ToAnsi(p.Name, false), ToAnsi(p.Text, true)});
    }
    // Planes are allocated only when the model has none, as with one built from page text.
    if (!out.HasPlanes()) out.AllocatePlanes();
    out.Version = WorksheetVersion;
    PageToModel(page, out);
    ComputeExtents(out);
    // Passing true makes FillModes keep the file's places for the form not in use.
    FillModes(out.Settings, source != nullptr);
    BoxesToRecords(boxes, boxExtras, out.Boxes);
}

bool WriteTextAtomically(const std::string& path, const std::string& text) {
    const auto* bytes = reinterpret_cast<const uint8_t*>(text.data());
    return WriteFileAtomically(path, TByteView(bytes, text.size()));
}

} // namespace quorbel
