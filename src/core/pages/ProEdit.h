#pragma once
// The named pages beside the worksheet: program pages, data sheets, PHP scripts and table
// pages. This is the page list as the program decides by it (names, kinds, the order of
// pages and tabs, the split layout, the module file names); the tab widget, the editors and
// the program panels in app/pages follow what it decides.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "pages/PageDirectory.h"

namespace quorbel {

// Worksheet files keep at most this many characters of a page name.
constexpr size_t PageShortNameCapacity = 32;

inline constexpr std::string_view SheetPageName = "Sheet";
inline constexpr std::string_view ModuleExtension = ".qbm";

// The texts the page commands show.
inline constexpr std::string_view MsgModuleNameExists = "Module name already exists";
inline constexpr std::string_view MsgModuleNameExistsTitle = "Error Message";
inline constexpr std::string_view MsgNoNameDeclared = "No name declared";
inline constexpr std::string_view MsgSaveChanges = "Save changes to file ?";
inline constexpr std::string_view MsgRenamePrompt = "Input New Tab Name";
inline constexpr std::string_view MsgEditorFontSize = "Editor font size";
inline constexpr std::string_view MsgTableFontSize = "Table font size";
inline constexpr std::string_view ModuleFileFilter = "Quorbel module files (*.qbm)";
// "Tab name "<name>" redeclared"
std::string TabRedeclaredMessage(std::string_view name);

// The text side of a page's editor.
class IPageContent {
public:
    virtual ~IPageContent() = default;
    // Windows-1252, every line ended by CR LF.
    virtual std::string Text() const = 0;
    virtual void SetText(std::string_view text) = 0;
    virtual IErrorEditor* ErrorEditor() { return nullptr; }
};

struct TPage {
    std::string Name;     // the tab caption, which formulas and other pages know the page by
    std::string FullName; // the name the page was created with: its module file's name
    uint8_t Kind = PageKind::Program;
    // The page's editor, owned by the tab; without one (headless use) the page keeps Text.
    IPageContent* Content = nullptr;
    std::string Text;
    // The language's compiled program, symbol list and values of the page: released with it.
    std::shared_ptr<void> Compiled;

    // The name as a worksheet file stores it.
    std::string ShortName() const { return Name.substr(0, PageShortNameCapacity); }
    std::string CurrentText() const { return Content ? Content->Text() : Text; }
};

// A page name must be a letter or "_" followed by letters, digits and "_" (ASCII).
bool IsPageIdentifier(std::string_view name);

enum class TPageNameCheck : uint8_t {
    Ok,
    Empty,
    NotIdentifier,
    Reserved, // a built-in or reserved name of the language, in any case
    InUse,    // the caption of a tab
};

enum class TRenameResult : uint8_t { Renamed, NoName, Redeclared, NotIdentifier };

// The message box text for a refused rename; empty for Renamed.
std::string RenameMessage(TRenameResult result, std::string_view name);

// Grid width and share of split mode. dockedPanelWidth is the width of the function panel on
// the right when it is shown and docked, else 0.
struct TSplitLayout {
    int GridWidth = 0;
    double Share = 0;
};
TSplitLayout SplitLayout(int windowWidth, double share, int dockedPanelWidth);

// folder + "/" + name + ".qbm". Refused (false, path untouched) when name is no page
// identifier, so a page name can never lead the file out of the module folder.
bool ModuleFilePath(std::string_view folder, std::string_view name, std::string& path);
// A file name chosen in the save dialog, with ".qbm" appended unless it already ends so in
// any case.
std::string WithModuleExtension(std::string_view fileName);

class TPageList final : public IPageDirectory {
public:
    // Tells whether a name is taken by the language (built-in functions, reserved names).
    using TReservedCheck = std::function<bool(std::string_view)>;

    explicit TPageList(TReservedCheck isReserved = nullptr);
    TPageList(const TPageList&) = delete;
    TPageList& operator=(const TPageList&) = delete;

    void SetReservedCheck(TReservedCheck isReserved) { isReserved_ = std::move(isReserved); }

    // The page control exists: at least one page besides the worksheet.
    bool Shown() const { return shown_; }
    bool SplitMode() const { return split_; }

    // Makes the page control exist; without split mode the worksheet becomes the first tab,
    // "Sheet".
    void EnsureShown();
    // "Split Worksheet": the worksheet leaves the tabs for the left side, or comes back as the
    // first tab.
    void SetSplitMode(bool on);

    // "M" and the smallest number from 2 that no tab carries.
    std::string DefaultName() const;
    // A built-in name (any case) or the exact caption of a tab.
    bool NameInUse(std::string_view name) const;
    TPageNameCheck CheckName(std::string_view name) const;

    // A new page at the head of the list and the end of the tabs. Null when the name fails
    // CheckName; the caller shows MsgModuleNameExists. Shows the page control first.
    TPage* CreatePage(std::string_view name, uint8_t kind);
    // "New Page": a page with the default name.
    TPage* NewPage(uint8_t kind);
    // The tab caption (and short name) change; the full name stays.
    TRenameResult Rename(TPage& page, std::string_view newName);
    // Removes the page; when only the worksheet (or, split, nothing) is left the page
    // control goes too and true is returned.
    bool ClosePage(TPage& page);
    void CloseAll();

    // Tabs in creation order, the worksheet first when it is a tab.
    int TabCount() const { return int(tabs_.size()); }
    TPage& Tab(int index) const { return *tabs_[size_t(index)]; }
    int TabIndex(const TPage& page) const;
    // First page (list order) whose caption is name; null when none.
    TPage* Find(std::string_view name) const;
    // List order: newest first, the worksheet's tab included.
    int ListCount() const { return int(pages_.size()); }
    TPage& Page(int index) const { return *pages_[size_t(index)]; }

    // The compiler's view: the pages in list order without the worksheet's own tab.
    int PageCount() const override { return int(compiled_.size()); }
    std::string PageName(int index) const override { return compiled_[size_t(index)]->Name; }
    TPageKind PageKind(int index) const override;
    std::string PageText(int index) const override {
        return compiled_[size_t(index)]->CurrentText();
    }
    IErrorEditor* PageEditor(int index) override;
    // Index in the compiler's view of the page whose tab caption is name, -1 when none.
    int FindPage(std::string_view name) const;

private:
    TPage* Insert(std::string_view name, uint8_t kind);
    void Remove(const TPage& page);

    TReservedCheck isReserved_;
    bool shown_ = false;
    bool split_ = false;
    void UpdateCompiled();

    std::vector<std::unique_ptr<TPage>> pages_; // list order
    std::vector<TPage*> compiled_;              // list order, without the worksheet tab
    std::vector<TPage*> tabs_;                  // tab order
};

} // namespace quorbel
