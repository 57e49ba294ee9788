/*
 * Chooses the first and the restored place of the main window, classifies the first command-line
 * parameter, and settles the save question before a page is cleared or the window closes. The save
 * decisions go through IDocumentSteps: the window supplies the modified state, the history store,
 * saving and the message box, and these functions decide only the order of the steps.
 */
#include "window/StartUp.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "window/DialogFrame.h"

namespace quorbel {

std::string AboutText() {
    return std::string(ProgramTitle) + " Version " + std::string(ProgramVersion);
}

TWindowBox FirstWindowBox(const TWindowBox& screen) {
    TWindowBox box;
    // Example: a 1920x1080 area gives a 1280x720 window at left 320, top 180. A 900-wide area
    // gives width 728 at left 86.
    box.Width = std::max(screen.Width * 2 / 3, MinimumWindowWidth);
    box.Height = std::max(screen.Height * 2 / 3, MinimumWindowHeight);
    box.Left = screen.Left + (screen.Width - box.Width) / 2;
    box.Top = screen.Top + (screen.Height - box.Height) / 2;
    return FitWindowBox(box, screen);
}

TWindowBox FitWindowBox(const TWindowBox& stored, const TWindowBox& screen) {
    auto fit = [](int at, int size, int first, int room) {
        // Clamps at into first..first + room - size. The outer max wins, so a box larger than the
        // area lies at its left or top edge.
        return std::max(std::min(at, first + room - size), first);
    };
    TWindowBox box;
    // The minimum applies after the area's size, so on a small area the box can still be larger
    // than the area.
    box.Width = std::max(std::min(stored.Width, screen.Width), MinimumWindowWidth);
    box.Height = std::max(std::min(stored.Height, screen.Height), MinimumWindowHeight);
    box.Left = fit(stored.Left, box.Width, screen.Left, screen.Width);
    box.Top = fit(stored.Top, box.Height, screen.Top, screen.Height);
    return box;
}

namespace {

bool IsWorksheetName(std::string_view name) {
    // Example: "a.qbc" counts, but "a.qbc.qbc" does not, since the first ".qbc" is found before
    // the end.
    size_t at = name.find(WorksheetExtension);
    return at != std::string_view::npos && at + WorksheetExtension.size() == name.size();
}

bool IsFile(const std::string& path) {
    // The error_code overload turns a failing check into false instead of an exception.
    std::error_code ec;
    return std::filesystem::is_regular_file(path, ec);
}

std::string Quoted(std::string_view s) {
    return "\"" + std::string(s) + "\"";
}

} // namespace

TParamAction ExamineParameter(std::string_view parameter) {
    TParamAction a;
    if (parameter.empty()) return a;
    std::string path(parameter);
    // Order matters: a worksheet name wins over "/d" and the file check, and an existing file wins
    // over options. For example, "/x" is an unknown option, while a missing "/home/a" cannot be
    // loaded.
    if (IsWorksheetName(parameter)) {
        a.Kind = IsFile(path) ? TParamKind::Worksheet : TParamKind::NewWorksheet;
        a.Path = path;
        return a;
    }
    if (parameter == "/d") {
        a.Kind = TParamKind::DeleteSettings;
        return a;
    }
    if (IsFile(path)) {
        a.Kind = TParamKind::PageText;
        a.Path = path;
        return a;
    }
    // Paths start with "/" here as well; an option is a single word behind it.
    if (parameter.front() == '/' && parameter.find('/', 1) == std::string_view::npos) {
        a.Kind = TParamKind::UnknownOption;
        a.Message = "unknow parameter " + Quoted(parameter);
        return a;
    }
    a.Kind = TParamKind::CannotLoad;
    a.Message = "can`t load " + Quoted(parameter);
    return a;
}

std::string LoadFailedText(std::string_view path) {
    return "can not load " + std::string(path);
}

std::string AskToSaveText(std::string_view shortName) {
    if (shortName == HistoryFileName) return "\n\n\nSave changes to file ?";
    return "\n\nSave changes to: \n\n" + std::string(shortName.empty() ? "file" : shortName) + " ?";
}

bool MayClearPage(IDocumentSteps& steps) {
    // There is no question when the history store succeeds. Yes returns whether the save cleared
    // Modified, and Cancel or any other answer keeps the page.
    if (!steps.Modified() || steps.StoreHistory()) return true;
    switch (steps.Ask(AskToSaveText(steps.ShortName()))) {
    case mrYes:
        steps.Save();
        return !steps.Modified();
    case mrNo:
        return true;
    default:
        return false;
    }
}

bool MayCloseWindow(IDocumentSteps& steps) {
    if (!steps.Modified()) return true;
    switch (steps.Ask(AskToSaveText(steps.ShortName()))) {
    case mrYes:
        steps.Save();
        return !steps.Modified();
    case mrNo:
        // No still keeps the page as history before closing.
        steps.StoreHistory();
        return true;
    default:
        // The window stays, and the page is kept in the history all the same.
        steps.StoreHistory();
        return false;
    }
}

} // namespace quorbel
