#include "WorksheetInput.h"

#include <algorithm>
#include <cctype>

#include "documents/WorksheetFile.h"
#include "worksheet/CharMap.h"

namespace quorbel {

namespace {

std::string ToUtf8(const std::string& cells) {
    std::string out;
    for (char c : cells) {
        if (c == '\r') continue;
        const auto b = static_cast<uint8_t>(c);
        const char32_t u = CellToUnicode(b, false);
        AppendUtf8(out, u ? u : b);
    }
    return out;
}

const char* KindName(TPageKind kind) {
    switch (kind) {
    case TPageKind::DataSheet:
        return "data";
    case TPageKind::Php:
        return "php";
    default:
        return "program";
    }
}

} // namespace

bool IsWorksheetFileName(const std::string& path) {
    if (path.size() < 4) return false;
    std::string ext = path.substr(path.size() - 4);
    std::transform(ext.begin(), ext.end(), ext.begin(),
                   [](unsigned char c) { return char(std::tolower(c)); });
    return ext == ".qbc" || ext == ".qbr";
}

bool LoadWorksheetAsText(const std::string& path, TEditText& page, TPageExtras& extras,
                         std::string& problem) {
    TWorksheetModel model;
    TFileIssue issue;
    if (!LoadWorksheetFile(path, model, &issue)) {
        problem = std::string(FileErrorText(issue.Error));
        return false;
    }
    ModelToPage(model, page);
    const TPageSettings& s = model.Settings;
    extras = {};
    extras.Settings.emplace_back("Angle Mode", s.Radians ? "RAD" : "DEG");
    extras.Settings.emplace_back("Number Form", s.FixMode ? "fixed" : s.ExpMode ? "eng" : "float");
    extras.Settings.emplace_back(
        "Places", std::to_string(std::clamp(s.FixMode ? s.FixPlaces : s.FloatPlaces, 0, 255)));
    extras.Settings.emplace_back("Long Term", s.LongTermNames ? "on" : "off");
    if (s.FreeSpace >= 2) extras.Settings.emplace_back("Column Space", std::to_string(s.FreeSpace));
    for (const TProgramPage& p : model.Pages)
        extras.Pages.push_back({ToUtf8(p.Name), KindName(p.Kind), ToUtf8(p.Text)});
    return true;
}

bool WriteTextAtomically(const std::string& path, const std::string& text) {
    const auto* bytes = reinterpret_cast<const uint8_t*>(text.data());
    return WriteFileAtomically(path, TByteView(bytes, text.size()));
}

} // namespace quorbel
