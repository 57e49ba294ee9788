#pragma once
// The main window: the page grid, the top panel with the tool buttons, the font size and the
// script modes, the right panel with the display modes and the command panels, the status bar
// with the status line, the progress bar and the small buttons, and the menus. It keeps the
// window's modes, loads and applies the preferences at start and saves them when it goes.

#include <QMainWindow>
#include <QStringList>

#include <map>
#include <memory>
#include <string>

#include "app/Calculation.h"
#include "app/Commands.h"
#include "app/StartUp.h"
#include "app/WidgetFeedback.h"
#include "documents/Preferences.h"
#include "worksheet/Edit.h"
#include "worksheet/PageText.h"

class QAction;
class QComboBox;
class QLabel;
class QProgressBar;
class QToolButton;

namespace quorbel {

class TPageView;
class TPanelButton;
class TQuorbelMsg;
class TRequest;

// Reading and writing worksheet files, as the window needs them. Until they are attached a
// worksheet can be neither loaded nor saved nor kept in the history.
class IWorksheetFiles {
public:
    virtual ~IWorksheetFiles() = default;
    // Reads the whole worksheet (page, settings, boxes) into the window's page.
    virtual bool Load(const std::string& path) = 0;
    virtual bool Save(const std::string& path) = 0;
};

struct TStartOptions {
    QStringList Arguments;            // the command-line parameters after the program's name
    ISettingsStore* Store = nullptr;  // the preferences' storage; none: defaults, nothing saved
    IWorksheetFiles* Files = nullptr; // worksheet files, once they can be read and written
    std::string StartFolder;          // where the settings and history files live; empty: now
    bool StartMessage = true;         // the About message when the window is first shown
};

class TMainWindow : public QMainWindow, private IDocumentSteps {
    Q_OBJECT
public:
    explicit TMainWindow(QWidget* parent = nullptr);
    explicit TMainWindow(const TStartOptions& options, QWidget* parent = nullptr);
    ~TMainWindow() override;

    // Loads a page in the page text form; on failure the current page stays as it was.
    bool OpenPageText(const QString& fileName);

    TEditText& Page() { return *page_; }
    TPageView* View() { return view_; }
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

    // The calculation driver, once it exists; the window keeps no ownership. Its commands
    // (Enter, Reset, Auto Calc) appear with it.
    void SetCalculation(ICalculation* calculation);

    // "Auto Calc": the "=" key starts a silent calculation.
    bool AutoCalc() const { return autoCalc_; }

    // Clamps to 8..512 points, shows the size in its box and stores it; returns the size taken.
    int SetFontSize(int size);
    // The Clear panel: a new, empty page (asks first when the page cannot be kept).
    void PRButtonClearClick();
    QString DocumentName() const { return documentName_; }

protected:
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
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
    void ScriptPanelClick(bool superscript);
    void UpdateModePanels();

    // The commands.
    void PRButtonEnterClick();
    void PRButtonResetClick();
    void Menu_FileOpenPageTextClick();
    void Menu_ExtrasUnlockCellClick();
    void Menu_ExtrasRemarkClick();
    void Menu_OptionsAutoCalcClick();
    void Menu_OptionsSettingsStorageClick();
    void Menu_HelpAboutClick();
    void SpeedColSpaceClick();
    void SpeedButtonPrecisionClick();
    void CancelCalculationClick();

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

    TWidgetFeedback feedback_;
    std::unique_ptr<TEditText> page_;
    TPageExtras extras_;
    std::unique_ptr<TPreferences> prefs_;
    ISettingsStore* store_ = nullptr;
    ICalculation* calculation_ = nullptr;
    IWorksheetFiles* files_ = nullptr;
    TFeatureSet features_ = WindowFeatures;

    TPageView* view_ = nullptr;
    TQuorbelMsg* messages_ = nullptr;
    TRequest* request_ = nullptr;
    std::map<TCommandId, QAction*> actions_;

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

    QLabel* status_ = nullptr;
    bool statusError_ = false;
    QString statusText_;
    QProgressBar* progress_ = nullptr;
    TPanelButton* cancelButton_ = nullptr;
    TProgressCounter progressCounter_;
    QToolButton* speedColSpace_ = nullptr;
    QToolButton* speedPrecision_ = nullptr;

    QString baseCaption_;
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
    bool startingUp_ = true; // the modes' first values are no user choice: nothing is stored
    int precisionDigits_ = DefaultPrecisionDigits;
    bool destroyed_ = false;
};

} // namespace quorbel
