#pragma once
// Program modules: program pages kept as module files (".qbm", a compressed page text, see
// ModuleText.h) in the module folder, imported into the page list together with the modules
// their USES line names.
//
// A module's header, at the start of its text:
//   header  -> { PROGRAM { name } LF } [ USES name { "," name } ]
// Words are matched without regard to case; comments "(*" ... "*)" read as blanks. Every name
// on a PROGRAM line renames the page in turn, so the last one names it. The USES names are
// the file names (without extension) of further modules in the module folder.

#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "pages/ProEdit.h"

namespace quorbel {

struct TModuleHeader {
    std::vector<std::string> ProgramNames; // in the order they stand
    std::vector<std::string> Uses;
    friend bool operator==(const TModuleHeader&, const TModuleHeader&) = default;
};

TModuleHeader ScanModuleHeader(std::string_view text);

// How deep a chain of USES may reach below the module the user imports.
constexpr int MaxModuleDepth = 32;

// "Module "<name>" already open"
std::string ModuleOpenMessage(std::string_view name);

// What importing needs of the pages: the window makes pages with editors and tabs, headless
// use (TPageListModules) pages that keep their text.
class IModulePages {
public:
    virtual ~IModulePages() = default;
    // A built-in name or a tab's caption.
    virtual bool NameInUse(std::string_view name) const = 0;
    // A program page named name holding text (Windows-1252, lines ended by CR LF); null when
    // the name is refused.
    virtual TPage* AddModulePage(const std::string& name, std::string_view text) = 0;
    // PROGRAM names the page; false, and the page keeps its name, when the name is refused.
    virtual bool RenameModulePage(TPage& page, const std::string& name) = 0;
};

// PROGRAM's rename in a page list: only to a page identifier that is free (the page's own
// name is).
bool RenameModulePage(TPageList& pages, TPage& page, const std::string& name);

class TPageListModules final : public IModulePages {
public:
    explicit TPageListModules(TPageList& pages) : pages_(pages) {}
    bool NameInUse(std::string_view name) const override { return pages_.NameInUse(name); }
    TPage* AddModulePage(const std::string& name, std::string_view text) override;
    bool RenameModulePage(TPage& page, const std::string& name) override {
        return quorbel::RenameModulePage(pages_, page, name);
    }

private:
    TPageList& pages_;
};

// The module file of a USES name in folder: folder/name.qbm, the extension in any case.
// False when there is none, or when name is no page identifier (a name never reaches a file
// outside the folder).
bool FindModuleFile(std::string_view folder, std::string_view name, std::string& path);

// Loads modules into the pages. One loader is one import: a file it has read once is not
// read again, so USES chains that lead back to a module end there.
class TModuleLoader {
public:
    TModuleLoader(IModulePages& pages, std::string moduleFolder);

    // Load module: a program page named name from the module file at path, renamed by its
    // PROGRAM lines; then, for every USES name not in use, the module of that name from the
    // module folder. Stops at the first module that cannot be loaded (Problem() says why);
    // the modules loaded before it stay.
    bool Load(const std::string& name, const std::string& path);

    const std::string& Problem() const { return problem_; }
    // Every page made, in the order they were made.
    const std::vector<TPage*>& Loaded() const { return loaded_; }

private:
    bool LoadAt(const std::string& name, const std::string& path, int depth);
    bool Fail(std::string problem);

    IModulePages& pages_;
    std::string folder_;
    std::set<std::string> visited_;
    std::vector<TPage*> loaded_;
    std::string problem_;
};

} // namespace quorbel
