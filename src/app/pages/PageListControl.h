#pragma once
// The pages beside the worksheet as the window shows them: a tab widget that takes over the
// window's client area (the worksheet becomes the "Sheet" tab) or, in split mode, sits to the
// right of the worksheet. The control is the window's central widget for good: without pages
// it shows the worksheet alone.
//
// Dialogs and message boxes go through the std::function members, so that the window can use
// its own and tests can answer them; the defaults are Qt's. Settings the window keeps
// (SPLITFORM, SPLITFACTOR, PROEDFONTSIZE, MODULPATH) come in through the setters and go out
// through the signals.

#include <QString>
#include <QWidget>
#include <functional>
#include <optional>
#include <string_view>

#include "pages/Modules.h"
#include "pages/ProEdit.h"

class QMenu;
class QSplitter;
class QTabWidget;
class QVBoxLayout;

namespace quorbel {

class TQBEditor;
class TProgPanel;

// One tab: knows its page record and carries the page's context menu.
class TPageSheet : public QWidget {
    Q_OBJECT
public:
    TPageSheet(TPage* page, QWidget* parent);

    TPage* Page() const { return page_; }
    uint8_t Kind() const { return kind_; }
    // The editor of program, data sheet and PHP pages; null for the worksheet and tables.
    TQBEditor* Editor() const { return editor_; }
    TProgPanel* ProgPanel() const { return progPanel_; }
    QWidget* Content() const { return content_; }
    QMenu* Menu() const { return menu_; }

private:
    friend class TPageListControl;

    TPage* page_; // null once the page is closed
    uint8_t kind_;
    QWidget* content_ = nullptr;
    TQBEditor* editor_ = nullptr;
    TProgPanel* progPanel_ = nullptr;
    QMenu* menu_ = nullptr;
};

class TPageListControl : public QWidget, private IModulePages {
    Q_OBJECT
public:
    // pages is the document's page list, which the control shows; grid is the worksheet
    // view, which the control takes as a child.
    TPageListControl(TPageList& pages, QWidget* grid, QWidget* parent = nullptr);
    ~TPageListControl() override;

    TPageList& Pages() { return pages_; }
    IPageDirectory& Directory() { return pages_; }
    void SetReservedCheck(TPageList::TReservedCheck check) { pages_.SetReservedCheck(check); }

    // Settings.
    void SetSplitMode(bool on);
    bool SplitMode() const { return pages_.SplitMode(); }
    void SetSplitShare(double share);
    double SplitShare() const { return share_; }
    // Width of the function panel when it is shown and docked on the right, else 0.
    void SetDockedPanelWidth(int width);
    void SetEditorFontSize(int size);
    int EditorFontSize() const { return fontSize_; }
    void SetModuleFolder(const QString& folder) { moduleFolder_ = folder; }
    QString ModuleFolder() const { return moduleFolder_; }
    // Where data sheet import starts; shared with the picture dialogs of image boxes.
    void SetPictureFolder(const QString& folder) { pictureFolder_ = folder; }
    QString PictureFolder() const { return pictureFolder_; }
    void SetProgramPanelsShown(bool shown);
    bool ProgramPanelsShown() const { return panelsShown_; }
    void SetPanelColour(uint32_t bgr);
    void SetProgramPanelMetrics(int entryHeight, int fontSize);

    // Pages.
    bool PagesShown() const { return tabs_ != nullptr; }
    // "New Page": a page named "M" and the first free number.
    TPage* NewPage(uint8_t kind);
    // A page of the given name; "Module name already exists" and null when the name is
    // refused. A table page (kind 2) shows content, which the caller made.
    TPage* CreatePage(const QString& name, uint8_t kind, QWidget* content = nullptr);
    // A page whose text comes from a worksheet file or a module: created, filled, unmodified,
    // with its program panel.
    TPage* AddPage(const QString& name, uint8_t kind, std::string_view text);
    // A page the document made (from a file): it gets its tab and an editor holding page.Text.
    void AdoptPage(TPage* page);
    // File › Import Module › QB Program: a module file chosen in the module folder, with the
    // modules its USES line names. False when cancelled, refused or stopped by a file error
    // (the modules loaded before it stay).
    bool ImportModule();
    // Load module: a program page named name from the module file at path, then its USES.
    bool LoadModule(const QString& name, const QString& path);
    // File › Import Module › Data Sheet: a file chosen in the picture folder as a data sheet.
    bool ImportDataSheet();
    // Closes without asking.
    void ClosePage(TPage* page);
    void CloseAllPages();
    void RemakeProgramPanel(TPage* page);

    TPageSheet* Sheet(const TPage* page) const;
    TQBEditor* Editor(const TPage* page) const;
    TPage* ActivePage() const;
    void ActivatePage(TPage* page);
    QTabWidget* Tabs() const { return tabs_; }
    QWidget* Grid() const { return grid_; }

    // The page menu's commands.
    bool RenamePage(TPage* page);
    // Renames the page and its tab without asking; false, and nothing changes, when the name
    // is refused.
    bool RenamePageTo(TPage& page, const QString& name) {
        return RenameModulePage(page, name.toStdString());
    }
    bool SavePage(TPage* page);
    bool SavePageAs(TPage* page);
    // Asks "Save changes to file ?" where the page calls for it; false when the page stays.
    bool RequestClose(TPage* page);
    // The page's context menu as it stands now (null for the worksheet tab); the editor and
    // a table page's grid pop it up.
    QMenu* PageMenu(TPage* page);

    // Answers to what the user is asked.
    std::function<void(const QString& text, const QString& title)> ShowMessage;
    enum class TAnswer { Yes, No, Cancel };
    std::function<TAnswer(const QString& text)> AskSaveChanges;
    std::function<std::optional<QString>()> AskNewTabName;
    // The chosen file, empty when cancelled.
    std::function<QString(const QString& folder)> AskSaveFileName;
    // The file to open, empty when cancelled; filter as the Qt file dialogs take it.
    std::function<QString(const QString& folder, const QString& filter)> AskOpenFileName;
    // Commands that need other parts of the program; their menu items appear once set.
    std::function<std::optional<int>(const QString& prompt, int current)> AskFontSize;
    std::function<void(TQBEditor& editor)> PrintPage;
    // Table pages: the font size their grid shows, and a new one for it; their "Font Size" item
    // appears once both are set, with AskFontSize.
    std::function<int(TPage& page)> TableFontSize;
    std::function<void(TPage& page, int size)> SetTableFontSize;
    std::function<bool(TPage& page)> SavePhpPage;
    std::function<bool(TPage& page)> SavePhpPageAs;
    // The file a PHP page is saved as, chosen in folder with name suggested; empty when
    // cancelled.
    std::function<QString(const QString& folder, const QString& name)> AskPhpSaveFileName;

signals:
    void PagesShownChanged(bool shown);
    void SplitModeChanged(bool on);                  // SPLITFORM
    void SplitShareChanged(double share);            // SPLITFACTOR
    void EditorFontSizeChanged(int size);            // PROEDFONTSIZE
    void ModuleFolderChanged(const QString& folder); // MODULPATH
    void PictureFolderChanged(const QString& folder);
    // A program panel entry: write this at the input cursor.
    void InsertText(const QString& text);
    // A key went into an editor: the window clears its error display.
    void EditorKeyPressed();
    // A page is about to go; a table page's owner closes its query and connection.
    void PageClosing(TPage* page);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void EnsureShown();
    void Relayout();
    void ApplySplitLayout(bool storeShare);
    void SyncSheetTab();
    TPageSheet* MakeSheet(TPage* page, QWidget* content);
    void FillEditor(TPage* page, std::string_view text);
    void ShowMenu(TPageSheet* sheet, QWidget* at, const QPoint& pos);
    void DropSheet(TPageSheet* sheet);
    bool WriteModule(TPage* page, const QString& path);
    bool ImportNameFree(const QString& name);

    // IModulePages
    bool NameInUse(std::string_view name) const override { return pages_.NameInUse(name); }
    TPage* AddModulePage(const std::string& name, std::string_view text) override;
    bool RenameModulePage(TPage& page, const std::string& name) override;
    void Message(const QString& text, const QString& title = {});

    QWidget* grid_;
    QVBoxLayout* layout_;
    QWidget* container_ = nullptr;
    QTabWidget* tabs_ = nullptr;
    QSplitter* splitter_ = nullptr;
    TPageList& pages_;
    double share_ = 0.5;
    int dockedPanelWidth_ = 0;
    int fontSize_ = 10;
    QString moduleFolder_;
    QString pictureFolder_;
    bool panelsShown_ = true;
    uint32_t panelColour_ = 0xC8D0D4;
    int entryHeight_ = 22;
    int entryFontSize_ = 8;
};

} // namespace quorbel
