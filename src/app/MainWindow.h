#pragma once
// The main window: the page grid, the top panel with the tool buttons, the font size and the
// script modes, the right panel with the display modes and the command panels, the status bar
// with the status line, the progress bar and the small buttons, and the menus. It keeps the
// window's modes, loads and applies the preferences at start and saves them when it goes.
// Typing and the mouse reach the page through the page input controller; undo, the worksheet
// clipboard, worksheet files and the program pages beside the page hang off the window.

#include <QDialog>
#include <QMainWindow>
#include <QPointer>
#include <QStringList>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "app/SystemClipboard.h"
#include "app/WindowFeedback.h"
#include "documents/BoxRecords.h"
#include "documents/Preferences.h"
#include "documents/Undo.h"
#include "documents/WorksheetModel.h"
#include "recognition/Router.h"
#include "session/Session.h"
#include "window/Calculation.h"
#include "window/Commands.h"
#include "window/Input.h"
#include "window/Keyboard.h"
#include "window/StartUp.h"
#include "worksheet/Clipboard.h"
#include "worksheet/Edit.h"
#include "worksheet/PageText.h"

class QAction;
class QComboBox;
class QLabel;
class QProgressBar;
class QToolButton;

namespace quorbel {

class TBoxLayer;
class TCalcHost;

class TPageListControl;
class TPageView;
struct TPage;
class TPanelButton;
class TQuorbelMsg;
class TRequest;

// Reading and writing worksheet files, as the window needs them. Until they are attached a
// worksheet can be neither loaded nor saved nor kept in the history.
class IWorksheetFiles {
public:
    virtual ~IWorksheetFiles() = default;
    // Reads the whole worksheet (page, settings, boxes) into the document; false with the
    // reason in problem.
    virtual bool Load(const std::string& path, std::string& problem) = 0;
    virtual bool Save(const std::string& path) = 0;
};

struct TStartOptions {
    QStringList Arguments;            // the command-line parameters after the program's name
    ISettingsStore* Store = nullptr;  // the preferences' storage; none: defaults, nothing saved
    IWorksheetFiles* Files = nullptr; // worksheet files, once they can be read and written
    // Where the settings and history files live; empty: the user's config and data folders.
    std::string StartFolder;
    bool StartMessage = true; // the About message when the window is first shown
};

class TMainWindow : public QMainWindow,
                    private IDocumentSteps,
                    private IInputCommands,
                    private ISessionView {
    Q_OBJECT
public:
    explicit TMainWindow(QWidget* parent = nullptr);
    explicit TMainWindow(const TStartOptions& options, QWidget* parent = nullptr);
    ~TMainWindow() override;

    // Loads a page in the page text form; on failure the current page stays as it was.
    bool OpenPageText(const QString& fileName);

    // The document and every command on it; the window shows it.
    TWorksheetSession& Session() { return *session_; }
    TEditText& Page() { return *page_; }
    TPageView* View() { return view_; }
    TPageInput& Input() { return *input_; }
    TKeyboard& Keyboard() { return keyboard_; }
    TUndoRing& UndoRing() { return *undo_; }
    TQuorbClipBoard& ClipBoard() { return clipboard_; }
    // The central widget: the page grid alone, or with the program pages beside it.
    TPageListControl* PageList() { return pageList_; }
    TPreferences& Preferences() { return *prefs_; }
    TQuorbelMsg& Messages() { return *messages_; }
    // The shared request dialog of the input, menu and display statements.
    TRequest& RequestDialog() { return *request_; }
    QAction* Action(TCommandId id) const;

    // The status line: "  ready" in the normal colours, a report in the error colours.
    QString StatusText() const;
    bool StatusIsError() const { return statusError_; }
    void SetStatus(const QString& text, bool error);
    // The pending error's report (and the cursor placed on it) in the status line, prefixed
    // "ERROR : " when flag is false; then a beep.
    void ShowError(bool flag);

    // The session's calculation: the progress bar, the outcome and the language statements'
    // dialogs. Its commands (Enter, Reset, Auto Calc) appear with it.
    void BuildCalculation();

    // ---- features wired in beside the window (WindowFeatures.cpp) ----
    // What a command of the table does; its menu item and button show once its feature is on.
    void Handle(TCommandId id, std::function<void()> handler);
    void EnableFeature(TFeature feature);
    TCalcHost& CalcHost() { return *host_; }
    // The debugger holds the running program: the status line shows where, the progress bar
    // stands still out of sight until the program goes on.
    void SetCalculationHeld(bool held);
    // Called after the commands were shown and enabled anew.
    std::function<void()> CommandsUpdated;
    TPageInput* PageInput() { return input_.get(); }
    // The right panel beside the page, whose width the function panel takes.
    QWidget* RightPanel() { return panelRight_; }
    // Called once the stored preferences have been applied at start.
    std::function<void()> PreferencesApplied;
    ISettingsStore* SettingsStore() const { return store_; }

    // "Auto Calc": the "=" key starts a silent calculation.
    bool AutoCalc() const { return autoCalc_; }

    // Clamps to 8..512 points, shows the size in its box and stores it; returns the size taken.
    int SetFontSize(int size);
    // The Clear panel: a new, empty page (asks first when the page cannot be kept).
    void PRButtonClearClick();
    QString DocumentName() const { return documentName_; }

    // ---- worksheet files (WindowFiles.cpp) ----

    // Reads the file whole before the page is touched; on failure the page, its pages and the
    // document stay as they were and the status line tells why. No question is asked.
    bool OpenWorksheet(const QString& path);
    // "Save": to the document's path, through Save As when it has none; false when the page
    // is still modified afterwards.
    bool SaveDocument();
    bool SaveDocumentAs();
    // Writes the whole worksheet (page, settings, program pages, boxes) to path; the document
    // becomes that file.
    bool SaveWorksheet(const QString& path);
    // " Reopen": the history worksheet of the start folder.
    bool ReopenHistory();
    // A file the user picked from a list (recent files, examples): a worksheet, or a page in
    // the page text form when its name ends in ".txt". Asks first for a modified page; false
    // when nothing was opened.
    bool OpenChosenFile(const QString& path);
    // Told the document's full path each time the document becomes a file, opened or saved.
    std::function<void(const QString& path)> DocumentFileTaken;
    std::string HistoryPath() const;
    TBoxList& BoxList() { return *boxList_; }
    // The boxes' widgets over the page view.
    TBoxLayer* BoxLayer() { return boxLayer_.get(); }
    // The file dialogs; tests answer them. An empty answer cancels.
    std::function<QString(const QString& folder)> AskOpenFileName;
    std::function<QString(const QString& folder)> AskSaveFileName;

protected:
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    // Asks a running calculation to stop and waits for its end.
    void EndRunningCalculation();
    void BuildPanels();
    void BuildMenus();
    void UpdateCommands();
    void RunCommand(TCommandId id);
    void StartUp(const TStartOptions& options);
    void LoadParam(const QString& parameter);
    void LoadParamFile();
    void ApplyPreferences();
    void FormDestroy();
    void TimerTick();

    // The modes.
    void SetAngleRadians(bool radians);
    void SetFixMode(bool fix);
    void SetExpMode(bool on);
    void SetHexMode(bool on);
    void SetHighPrecision(bool on);
    void ComboPlacesExit();
    void ComboFontSizeExit();
    void FillPlacesBox();
    void ShowPlaces();
    void SetGridShown(bool on);
    void SetLongTerm(bool on);
    void SetColumnSpace(int space);
    void Remember(TPrefId id, bool value);
    void Remember(TPrefId id, int value);
    void SetPageLocked(bool on);
    void ShowPageLock(bool on);
    void ShowFontSize(int size);
    void ScriptPanelClick(bool superscript);
    void UpdateModePanels();
    // Panels "A" and "W": the typing font, and the grid canvas font with it.
    void SetTypingFont(bool symbol);
    void EscPanelClick();

    // The commands.
    void PRButtonEnterClick();
    void PRButtonResetClick();
    void Menu_FileOpenPageTextClick();
    void Menu_ExtrasUnlockCellClick();
    void Menu_ExtrasRemarkClick();
    void Menu_OptionsAutoCalcClick();
    void Menu_OptionsSettingsStorageClick();
    void Menu_HelpAboutClick();
    void Menu_EditUndoClick();
    void Menu_EditRedoClick();
    void Menu_EditCopyClick(bool cut);
    void Menu_EditPasteClick();
    void Menu_EditDeleteClick();
    void Menu_FileOpenClick();
    void Menu_FileReopenClick();
    void Menu_OptionsKeyboardClick();
    void Menu_ViewProgramPanelClick();
    void Menu_OptionsSplitWorksheetClick();
    void NewProgramPage(uint8_t kind);
    void BuildPageList();
    void PageCreated(TPage* page);
    void KeyboardSelected(const TKeyboard& keyboard);
    void InputHandled();
    void SpeedColSpaceClick();
    void SpeedButtonPrecisionClick();
    void CancelCalculationClick();
    void Menu_InsertResultBoxClick();

    // The calculation's side of the window.
    void CalculationStarted();
    void CalculationFinished(const TCalculationOutcome& outcome);

    // Giving up the page.
    bool Modified() const override;
    std::string ShortName() const override;
    bool StoreHistory() override;
    void Save() override;
    int Ask(const std::string& question) override;
    void SetCaption();
    // Open and Reopen ask first for a modified page: false when the user stays with it.
    bool MayReplacePage();

    // IInputCommands: what the page's keys and mouse ask of the window.
    void Calculate(bool fromControl) override;
    void ResetResults() override;
    void ClearActualBlock() override;
    void NewPage() override;
    bool RouteAll() override;
    void DrawReadingPath() override;
    void RegisterBlock(int col, int row) override;
    void ForgetBlocks() override;
    void CutCells(const TRect& block) override;
    void CopyCells(const TRect& block) override;
    void DeleteCells(const TRect& block) override;
    void PasteCells() override;
    void ShowDiagnostics(bool rootMasks, bool barFlags) override;
    void CascadeBoxes() override;
    void RestoreBoxes() override;
    void ModesChanged() override;
    void StatusNormal() override;
    void FocusGrid() override;

    // ISessionView: what the window shows of the document follows the session.
    void FillLook(TPageSettings& settings) const override;
    void SettingsApplied(const TPageSettings& settings, bool wholeFile) override;
    void BoxesReplaced(bool wholeFile) override;
    void PagesClosing() override;
    void PageAdded(TPage& page) override;

    void BuildBoxLayer();
    // Open and Reopen without the questions: false, with the page untouched, on failure.
    bool LoadDocument(const QString& path);
    // The document is the file at path now: its name in the caption.
    void TakeDocument(const QString& shortName);
    QString DataFolder() const;
    void SetDataFolder(const QString& file);
    void ShowFileError(const QString& path, const std::string& problem);

    // The window's own worksheet files, used unless the start options bring others.
    class TOwnFiles final : public IWorksheetFiles {
    public:
        explicit TOwnFiles(TMainWindow& window) : window_(window) {}
        bool Load(const std::string& path, std::string& problem) override {
            return window_.Session().OpenWorksheet(path, problem);
        }
        bool Save(const std::string& path) override {
            return window_.Session().WriteWorksheet(path);
        }

    private:
        TMainWindow& window_;
    };

    TWindowFeedback feedback_;
    // The calculation thread and the document; the view's shortcuts into the session.
    std::unique_ptr<TCalcHost> host_;
    std::unique_ptr<TWorksheetSession> session_;
    TEditText* page_ = nullptr;
    TUndoRing* undo_ = nullptr;
    TBoxList* boxList_ = nullptr;
    TSystemClipboard systemClipboard_;
    TQuorbClipBoard clipboard_;
    TKeyboard keyboard_;
    std::unique_ptr<TPageInput> input_;
    TOwnFiles ownFiles_{*this};
    std::unique_ptr<TPreferences> prefs_;
    ISettingsStore* store_ = nullptr;
    IWorksheetFiles* files_ = nullptr;
    TFeatureSet features_ = WindowFeatures | WiredFeatures;

    TPageView* view_ = nullptr;
    TPageListControl* pageList_ = nullptr;
    TQuorbelMsg* messages_ = nullptr;
    TRequest* request_ = nullptr;
    std::map<TCommandId, QAction*> actions_;
    std::map<TCommandId, std::function<void()>> handlers_;

    QWidget* panelTop_ = nullptr;
    QWidget* panelRight_ = nullptr;
    QComboBox* comboFontSize_ = nullptr;
    QComboBox* comboPlaces_ = nullptr;
    TPanelButton* panelSuper_ = nullptr;
    TPanelButton* panelSub_ = nullptr;
    TPanelButton* panelDeg_ = nullptr;
    TPanelButton* panelRad_ = nullptr;
    TPanelButton* panelFix_ = nullptr;
    TPanelButton* panelFlt_ = nullptr;
    TPanelButton* panelExp_ = nullptr;
    TPanelButton* panelHex_ = nullptr;
    TPanelButton* panelEnter_ = nullptr;
    TPanelButton* panelReset_ = nullptr;
    TPanelButton* panelClear_ = nullptr;
    TPanelButton* panelAnsi_ = nullptr;
    TPanelButton* panelSymbol_ = nullptr;
    TPanelButton* panelEsc_ = nullptr;

    QLabel* status_ = nullptr;
    bool statusError_ = false;
    QString statusText_;
    QProgressBar* progress_ = nullptr;
    TPanelButton* cancelButton_ = nullptr;
    TProgressCounter progressCounter_;
    QToolButton* speedColSpace_ = nullptr;
    QToolButton* speedPrecision_ = nullptr;
    QToolButton* speedKeyboard_ = nullptr;

    QString baseCaption_;
    bool captionModified_ = false; // the caption shows the modified mark
    QString documentName_;
    std::string paramPath_;      // the document named on the command line
    bool paramLoad_ = false;     // ...to be loaded once the window is set up
    bool paramPageText_ = false; // ...as a page in the page text form
    std::string startFolder_;
    bool autoCalc_ = true;
    bool escMode_ = false; // ESC words: off at start, on a new page and under Long Term
    bool useRegistry_ = true;
    bool startMessage_ = true;
    bool shownOnce_ = false;
    // The version notice of the first show, until the page is typed or clicked into.
    QPointer<QDialog> startNotice_;
    bool startingUp_ = true; // the modes' first values are no user choice: nothing is stored
    int precisionDigits_ = DefaultPrecisionDigits;
    bool destroyed_ = false;

    // The symbol lookup of the boxes; the layer goes first, handing the list its observer
    // back.
    std::unique_ptr<IVariableSource> boxVariables_;
    std::unique_ptr<TBoxLayer> boxLayer_;
};

} // namespace quorbel
