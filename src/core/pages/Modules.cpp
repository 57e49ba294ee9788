/*
 * Imports module files as program pages. Load reads a file, inflates its bytes into page text and
 * adds a page under the given name. ScanModuleHeader then supplies PROGRAM names, which rename
 * that page, and USES names, which FindModuleFile turns into further files for a recursive LoadAt
 * one level deeper. A loader keeps state across that recursion: the canonical paths it has read,
 * the pages it made and the first problem met.
 */
#include "pages/Modules.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "documents/FileIO.h"
#include "pages/ModuleText.h"
#include "recognition/Scanner.h"

namespace quorbel {

namespace {

// Only ASCII A to Z are folded, after the lengths match, so "uses" equals "USES" but no accented
// letter is folded.
bool SameWord(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; };
               return lower(x) == lower(y);
           });
}

// The file a module was read from, however the path spelled it.
std::string FileKey(const std::string& path) {
    std::error_code ec;
    // weakly_canonical resolves the part of the path that exists, so "dir/../m.qbm" and "m.qbm"
    // give one key; on an error the path counts as spelled.
    std::filesystem::path p = std::filesystem::weakly_canonical(path, ec);
    return ec ? path : p.string();
}

} // namespace

TModuleHeader ScanModuleHeader(std::string_view text) {
    TModuleHeader header;
    TScanData data(text);
    std::string word;
    std::string name;
    if (!data.NextWord(word)) return header;
    // Several PROGRAM lines may follow each other; each one's names are collected until
    // NextWord(name, true) gives false, then the next word is read.
    while (SameWord(word, "PROGRAM")) {
        while (data.NextWord(name, true))
            header.ProgramNames.push_back(name);
        if (!data.NextWord(word)) return header;
    }
    // Text that starts with neither PROGRAM nor USES, or is empty, yields an empty header.
    if (!SameWord(word, "USES")) return header;
    while (data.NextWord(name, true))
        header.Uses.push_back(name);
    return header;
}

std::string ModuleOpenMessage(std::string_view name) {
    return "Module \"" + std::string(name) + "\" already open";
}

TPage* TPageListModules::AddModulePage(const std::string& name, std::string_view text) {
    TPage* page = pages_.CreatePage(name, PageKind::Program);
    // A refused name gives null and no text is stored.
    if (page) page->Text = std::string(text);
    return page;
}

bool RenameModulePage(TPageList& pages, TPage& page, const std::string& name) {
    // Returns true without asking the list, so a PROGRAM name equal to the current name never
    // counts as refused.
    if (page.Name == name) return true;
    return pages.CheckName(name) == TPageNameCheck::Ok &&
           pages.Rename(page, name) == TRenameResult::Renamed;
}

bool FindModuleFile(std::string_view folder, std::string_view name, std::string& path) {
    std::string exact;
    // ModuleFilePath both builds the exact path and decides whether name may form one; false from
    // it ends the search before any directory is read.
    if (!ModuleFilePath(folder, name, exact)) return false;
    std::error_code ec;
    if (std::filesystem::is_regular_file(exact, ec)) {
        path = std::move(exact);
        return true;
    }
    // Modules made on other systems may spell the extension in capitals.
    const std::string wanted = std::filesystem::path(exact).filename().string();
    const std::filesystem::path dir = folder.empty() ? "." : std::filesystem::path(folder);
    // The error_code overloads stop the scan on any error instead of throwing.
    for (std::filesystem::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string file = it->path().filename().string();
        // The stem must match name exactly as spelled, so only the extension may differ in case:
        // for name "Calc", "Calc.QBM" passes and "calc.qbm" does not.
        if (file.size() != wanted.size() || file.compare(0, name.size(), name) != 0) continue;
        if (!SameWord(file, wanted) || !it->is_regular_file(ec)) continue;
        path = it->path().string();
        return true;
    }
    return false;
}

TModuleLoader::TModuleLoader(IModulePages& pages, std::string moduleFolder)
    : pages_(pages), folder_(std::move(moduleFolder)) {}

bool TModuleLoader::Fail(std::string problem) {
    // Only the first problem is kept, and false is returned, so callers can write "return
    // Fail(...)".
    if (problem_.empty()) problem_ = std::move(problem);
    return false;
}

bool TModuleLoader::Load(const std::string& name, const std::string& path) {
    return LoadAt(name, path, 0);
}

bool TModuleLoader::LoadAt(const std::string& name, const std::string& path, int depth) {
    // The imported module is depth 0; a USES chain may reach depth 32, and a module at depth 33
    // fails.
    if (depth > MaxModuleDepth)
        return Fail("Module \"" + name + "\": modules used more than " +
                    std::to_string(MaxModuleDepth) + " deep");
    // A chain that comes back to a file read before (under another page name, after PROGRAM
    // renamed it) ends there.
    if (!visited_.insert(FileKey(path)).second) return true;
    TBytes bytes;
    switch (ReadWholeFile(path, bytes)) {
    case TFileRead::Ok:
        break;
    case TFileRead::Missing:
        return Fail("Module file \"" + path + "\" not found");
    case TFileRead::Failed:
        return Fail("Module file \"" + path + "\" cannot be read");
    }
    std::string text;
    const TModuleTextStatus status = TryInflatePageText(
        std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()), text);
    if (status != TModuleTextStatus::Ok)
        return Fail("Module file \"" + path + "\": " + std::string(ModuleTextStatusText(status)));
    TPage* page = pages_.AddModulePage(name, text);
    if (!page) return Fail(std::string(MsgModuleNameExists));
    // Pages are recorded before their USES are followed, so Loaded() lists each module before the
    // modules it uses.
    loaded_.push_back(page);
    const TModuleHeader header = ScanModuleHeader(text);
    for (const std::string& programName : header.ProgramNames)
        pages_.RenameModulePage(*page, programName.substr(0, PageShortNameCapacity));
    for (const std::string& used : header.Uses) {
        // A name already in use is skipped without looking for a file.
        if (pages_.NameInUse(used)) continue;
        std::string usedPath;
        if (!FindModuleFile(folder_, used, usedPath)) {
            std::string expected;
            // This path only names the expected file in the message.
            ModuleFilePath(folder_, used, expected);
            return Fail("Module file \"" + expected + "\" not found");
        }
        if (!LoadAt(used, usedPath, depth + 1)) return false;
    }
    return true;
}

} // namespace quorbel
