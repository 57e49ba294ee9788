#include "app/MainWindow.h"

#include "boxes/ObjectBoxes.h"
#include "platform/CalcHost.h"

#include <QAction>
#include <QCloseEvent>
#include <QComboBox>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QProgressBar>
#include <QScreen>
#include <QStandardPaths>
#include <QThread>
#include <QTimer>
#include <QToolButton>

#include <algorithm>
#include <filesystem>

#include "app/PageView.h"
#include "app/PanelButton.h"
#include "app/WindowFeatures.h"
#include "app/boxes/BoxLayer.h"
#include "app/boxes/MessageBoxes.h"
#include "app/dialogs/RequestDialogs.h"
#include "app/pages/PageListControl.h"
#include "calc/Errors.h"
#include "values/ValueState.h"
#include "window/DialogFrame.h"
#include "window/Modes.h"
#include "worksheet/State.h"

namespace quorbel {

namespace {

constexpr int StartWidth = 884;
constexpr int StartHeight = 740;
constexpr int MinimumWidth = MinimumWindowWidth;
constexpr int MinimumHeight = MinimumWindowHeight;

QString Text(std::string_view s) {
    return QString::fromUtf8(s.data(), qsizetype(s.size()));
}

constexpr std::string_view WorksheetFileFilter =
    "Quorbel data files (*.qbc *.qbr);;All files (*.*)";

QRect ScreenArea() {
    if (QScreen* screen = QGuiApplication::primaryScreen()) return screen->availableGeometry();
    return {0, 0, 1024, 768};
}

// The user's own folder of the given kind, made owner-only when it is made; never the folder
// the program happens to be started in.
std::string UserFolder(QStandardPaths::StandardLocation kind) {
    const QString folder = QStandardPaths::writableLocation(kind);
    if (!QFileInfo::exists(folder) && QDir().mkpath(folder))
        QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return folder.toStdString();
}

// How long closing waits for a cancelled calculation to come to its end.
constexpr int CloseWaitMilliseconds = 3000;

} // namespace

TMainWindow::TMainWindow(QWidget* parent) : TMainWindow(TStartOptions{}, parent) {}

TMainWindow::TMainWindow(const TStartOptions& options, QWidget* parent)
    : QMainWindow(parent), host_(std::make_unique<TCalcHost>()),
      session_(std::make_unique<TWorksheetSession>(feedback_, *host_)) {
    page_ = &session_->Page();
    undo_ = &session_->UndoRing();
    boxList_ = &session_->Boxes();
    session_->View = this;
    clipboard_.System = &systemClipboard_;
    clipboard_.Undo = undo_;
    input_ = std::make_unique<TPageInput>(*page_, keyboard_, static_cast<IInputCommands&>(*this));

    // The history lives in the user's data folder and the settings file in the config folder;
    // the folder the program was started in stays the first folder of the file dialogs.
    const bool userFolders = options.StartFolder.empty();
    startFolder_ = userFolders ? UserFolder(QStandardPaths::AppDataLocation) : options.StartFolder;
    store_ = options.Store;
    files_ = options.Files ? options.Files : &ownFiles_;
    startMessage_ = options.StartMessage;
    const QRect screen = ScreenArea();
    prefs_ = std::make_unique<TPreferences>(
        userFolders ? UserFolder(QStandardPaths::AppConfigLocation) : startFolder_, screen.width(),
        screen.height());
    if (userFolders) {
        prefs_->SetText(TPrefId::DATAPATH, CurrentFolder());
        prefs_->SetText(TPrefId::MODULPATH, CurrentFolder());
    }
    setWindowTitle(Text(ProgramTitle));
    feedback_.OnCellsChanged = [this](int l, int t, int r, int b) {
        if (view_) view_->RepaintCells(l, t, r, b);
    };
    feedback_.OnMessage = [this](const std::string& text) {
        messages_->ShowMessage(Text(text), mbOk | mbModal);
    };
    feedback_.OnStatus = [this](const std::string& text) { SetStatus(Text(text), false); };
    AskOpenFileName = [this](const QString& folder) {
        return QFileDialog::getOpenFileName(this, QStringLiteral("Open File :"), folder,
                                            Text(WorksheetFileFilter));
    };
    AskSaveFileName = [this](const QString& folder) {
        QFileDialog dialog(this, QStringLiteral("Save as :"), folder, Text(WorksheetFileFilter));
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setDefaultSuffix(QStringLiteral("qbc"));
        if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
            return QString();
        return dialog.selectedFiles().front();
    };
    StartUp(options);
}

TMainWindow::~TMainWindow() {
    // A calculation still running ends before anything it works on goes.
    host_->Stop();
    // The boxes of the top panel tell the window when they lose the focus, which they do
    // while the window's widgets go.
    disconnect(comboFontSize_->lineEdit(), nullptr, this, nullptr);
    disconnect(comboPlaces_->lineEdit(), nullptr, this, nullptr);
    FormDestroy();
    session_->View = nullptr;
    // The grid outlives the window's members by a little: it must not hand anything on.
    view_->SetInput(nullptr, nullptr);
}

void TMainWindow::StartUp(const TStartOptions& options) {
    messages_ = new TQuorbelMsg(this);
    request_ = new TRequest(this);
    request_->setObjectName(QStringLiteral("RequestDialog"));
    BuildPanels();
    BuildMenus();
    BuildPageList();
    BuildCalculation();
    WireFeatures(*this);
    view_->SetInput(input_.get(), &keyboard_);
    connect(view_, &TPageView::InputHandled, this, &TMainWindow::InputHandled);

    resize(StartWidth, StartHeight);
    setMinimumSize(MinimumWidth, MinimumHeight);
    const QRect screen = ScreenArea();
    move(screen.x() + (screen.width() - StartWidth) / 2,
         screen.y() + (screen.height() - StartHeight) / 2);

    // DEG first, then RAD, so that both panels are drawn once and RAD is the active one.
    SetAngleRadians(false);
    SetAngleRadians(true);
    auto* timer = new QTimer(this);
    timer->setObjectName(QStringLiteral("Timer1"));
    connect(timer, &QTimer::timeout, this, &TMainWindow::TimerTick);
    timer->start(10);
    page_->Reset();
    SetFontSize(14);
    TProgramState& state = ProgramState();
    state.State = psIdle;
    escMode_ = false;
    SetColumnSpace(state.ColumnSpace);
    TDisplaySettings& display = ValueState().Display;
    display.FixPlaces = 2;
    display.FltPlaces = 6;
    SetExpMode(false);
    SetFixMode(false);

    SetStatus(Text(StatusHello), false);
    page_->FileName.clear();
    documentName_.clear();
    baseCaption_ = windowTitle();
    state.Busy = false;
    state.Silent = false;
    state.BreakRequested = false;
    state.DrawSuspended = false;
    page_->Modified = false;
    SetGridShown(false);
    page_->ScriptMode = 0;

    LoadParam(options.Arguments.value(0));

    startingUp_ = false;
    if (store_) prefs_->Load(*store_);
    keyboard_.Selected = [this](const TKeyboard& k) { KeyboardSelected(k); };
    keyboard_.SelectByPreference(prefs_->Text(TPrefId::KEYBOARDCODETYPE));
    ApplyPreferences();
    prefs_->CountStart();

    if (Errors().ErrorPending()) {
        ShowError(true);
        Errors().ClearErrorAll();
    }

    FillPlacesBox();
    SetCaption();
    LoadParamFile();
    UpdateCommands();
    view_->setFocus();
}

// ---- command line ------------------------------------------------------------------------

void TMainWindow::LoadParam(const QString& parameter) {
    const TParamAction a = ExamineParameter(parameter.toStdString());
    switch (a.Kind) {
    case TParamKind::None:
        return;
    case TParamKind::Worksheet:
    case TParamKind::PageText:
        paramPath_ = a.Path;
        paramLoad_ = true;
        paramPageText_ = a.Kind == TParamKind::PageText;
        page_->FileName = a.Path;
        return;
    case TParamKind::NewWorksheet:
        page_->FileName = a.Path;
        return;
    case TParamKind::DeleteSettings: {
        TMemorySettingsStore none;
        DeleteStoredSettings(store_ ? *store_ : none, prefs_->StartFolder());
        page_->FileName.clear();
        return;
    }
    case TParamKind::UnknownOption:
    case TParamKind::CannotLoad:
        QMessageBox::information(this, Text(ProgramTitle), QString::fromStdString(a.Message));
        page_->FileName.clear();
        return;
    }
}

void TMainWindow::LoadParamFile() {
    if (!paramLoad_) return;
    paramLoad_ = false;
    const QString path = QString::fromStdString(paramPath_);
    bool loaded = false;
    if (paramPageText_) {
        loaded = OpenPageText(path);
    } else {
        std::string problem;
        ProgramState().DrawSuspended = true;
        loaded = files_->Load(paramPath_, problem);
        ProgramState().DrawSuspended = false;
        if (loaded) TakeDocument(QFileInfo(path).fileName());
        view_->PageChanged();
    }
    if (loaded) return;
    Errors().ClearErrorAll();
    page_->FileName.clear();
    QMessageBox::information(this, Text(ProgramTitle),
                             QString::fromStdString(LoadFailedText(paramPath_)));
}

// ---- preferences ---------------------------------------------------------------------------

void TMainWindow::Remember(TPrefId id, bool value) {
    if (!startingUp_) prefs_->SetFlag(id, value);
}

void TMainWindow::Remember(TPrefId id, int value) {
    if (!startingUp_) prefs_->SetInteger(id, value);
}

void TMainWindow::ApplyPreferences() {
    const TAppliedPreferences a = prefs_->Applied();
    SetGridShown(a.ShowGrid);
    SetFontSize(a.FontSize);
    TDisplaySettings& display = ValueState().Display;
    display.FixPlaces = std::clamp(a.FixPlaces, 0, HighMaxPlaces);
    display.FltPlaces = std::clamp(a.FloatPlaces, 0, HighMaxPlaces);
    SetFixMode(a.FixMode);
    SetExpMode(a.ExpMode);
    SetAngleRadians(a.RadMode);

    // The stored place comes back on the screen as it is now; until there is one the window
    // takes a good share of the screen.
    const QRect screen = ScreenArea();
    const TWindowBox area{screen.x(), screen.y(), screen.width(), screen.height()};
    const TWindowBox box = prefs_->Integer(TPrefId::STARTER) > 1
                               ? FitWindowBox({a.Left, a.Top, a.Width, a.Height}, area)
                               : FirstWindowBox(area);
    move(box.Left, box.Top);
    resize(box.Width, box.Height);
    if (a.Maximized) setWindowState(windowState() | Qt::WindowMaximized);

    autoCalc_ = a.AutoCalc;
    SetColumnSpace(a.FreeSpace);
    useRegistry_ = a.UseRegistry;
    SetLongTerm(a.LongTerm);
    // The right panel takes the function panel's width, never less than 120 pixels.
    panelRight_->setFixedWidth(std::max(a.FunctionPanelWidth, 120));

    precisionDigits_ = a.PrecisionDigits;
    SetHighPrecision(a.HighPrecision);
    UpdateModePanels();

    pageList_->SetModuleFolder(Text(prefs_->Text(TPrefId::MODULPATH)));
    pageList_->SetEditorFontSize(a.ProgramFontSize);
    pageList_->SetSplitShare(a.SplitFactor);
    pageList_->SetSplitMode(a.SplitForm);
    input_->AutoCalc = autoCalc_;
    if (PreferencesApplied) PreferencesApplied();
}

void TMainWindow::FormDestroy() {
    if (destroyed_) return;
    destroyed_ = true;
    if (!store_) return;
    const QRect screen = ScreenArea();
    const TWindowBox box = FitWindowBox({pos().x(), pos().y(), width(), height()},
                                        {screen.x(), screen.y(), screen.width(), screen.height()});
    prefs_->StoreWindowGeometry(isMaximized(), box.Left, box.Top, box.Width, box.Height,
                                panelRight_->width());
    prefs_->Save(*store_);
}

// ---- status line ---------------------------------------------------------------------------

QString TMainWindow::StatusText() const {
    return statusText_;
}

void TMainWindow::SetStatus(const QString& text, bool error) {
    statusText_ = text;
    statusError_ = error;
    QPalette pal = status_->palette();
    pal.setColor(QPalette::Window, error ? Qt::red : Qt::white);
    pal.setColor(QPalette::WindowText, error ? Qt::white : Qt::blue);
    status_->setPalette(pal);
    // The report ends in a line break for the status line's own sake; it shows nothing.
    QString shown = text;
    while (shown.endsWith(u'\r') || shown.endsWith(u'\n'))
        shown.chop(1);
    status_->setText(shown);
}

void TMainWindow::ShowError(bool flag) {
    QString text = QString::fromStdString(Errors().ErrorReport()) + u'\r';
    if (!flag) text.prepend(QStringLiteral("ERROR : "));
    SetStatus(text, true);
    feedback_.Beep();
    view_->viewport()->update();
}

// ---- the calculation -----------------------------------------------------------------------

void TMainWindow::PRButtonEnterClick() {
    session_->Calculate(true);
}

void TMainWindow::PRButtonResetClick() {
    session_->Reset();
}

void TMainWindow::CalculationStarted() {
    progressCounter_.Start();
    progress_->setValue(progressCounter_.Value);
    progress_->setTextVisible(false);
    cancelButton_->SetFill(QColor());
    status_->hide();
    progress_->show();
}

void TMainWindow::SetCalculationHeld(bool held) {
    const bool running = ProgramState().Busy && !held;
    progress_->setVisible(running);
    status_->setVisible(!running);
}

void TMainWindow::CancelCalculationClick() {
    cancelButton_->SetFill(Qt::blue);
    ProgramState().BreakRequested = true;
}

void TMainWindow::CalculationFinished(const TCalculationOutcome& outcome) {
    progress_->hide();
    status_->show();
    SetStatus(QString::fromStdString(outcome.StatusText), outcome.Error);
    if (outcome.Error) feedback_.Beep();
    // A frame from an earlier calculation marks an error that is gone now.
    if (outcome.Marker.Visible)
        view_->ShowErrorMarker(outcome.Marker);
    else
        view_->HideErrorMarker();
    // A retry may have flipped Long Term for a while: the panels show the mode as it is now.
    UpdateModePanels();
    // The results pass has refreshed the boxes and made the automatic tables; from now on
    // a box looks its names up in what this calculation left.
    if (boxLayer_) {
        boxLayer_->SetVariables(boxVariables_.get());
        boxLayer_->SyncAll();
    }
    view_->viewport()->update();
    if (view_->isEnabled()) view_->setFocus();
}

void TMainWindow::TimerTick() {
    view_->TimerTick();
    // Edits mark the page modified deep inside the worksheet; the caption follows here.
    if (captionModified_ != page_->Modified) SetCaption();
    if (ProgramState().Busy && progress_->isVisible()) {
        progressCounter_.Tick();
        progress_->setValue(progressCounter_.Value);
    }
    // Typing can switch the script mode off behind the panels' back.
    panelSuper_->SetActive(page_->ScriptMode == 2);
    panelSub_->SetActive(page_->ScriptMode == 1);
}

// ---- the page and the document ---------------------------------------------------------

void TMainWindow::SetCaption() {
    const QString name = page_->FileName.empty() ? QString() : documentName_;
    QString caption = name.isEmpty() ? baseCaption_ : baseCaption_ + QStringLiteral(" : ") + name;
    // The modified mark.
    if (page_->Modified) caption += u'*';
    captionModified_ = page_->Modified;
    setWindowTitle(caption);
}

bool TMainWindow::OpenPageText(const QString& fileName) {
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly)) {
        SetStatus(QStringLiteral("Cannot open %1: %2").arg(fileName, file.errorString()), true);
        return false;
    }
    const QByteArray bytes = file.readAll();
    TPageTextError error;
    if (!session_->OpenPageText(std::string_view(bytes.constData(), size_t(bytes.size())),
                                fileName.toStdString(), error)) {
        SetStatus(QStringLiteral("%1(%2,%3): %4")
                      .arg(QFileInfo(fileName).fileName())
                      .arg(error.Line)
                      .arg(error.Column)
                      .arg(QString::fromStdString(error.Message)),
                  true);
        return false;
    }
    TakeDocument(QFileInfo(fileName).fileName());
    view_->HideErrorMarker();
    view_->PageChanged();
    SetStatus(Text(StatusReady), false);
    UpdateCommands();
    return true;
}

void TMainWindow::PRButtonClearClick() {
    // Refused while a calculation runs, before anything is asked.
    if (!session_->Admit(TSessionCommand::NewPage)) return;
    if (!MayClearPage(*this) || !session_->NewPage()) return;
    SetFontSize(view_->FontSize());
    view_->setEnabled(true);
    view_->setFocus();
    escMode_ = false;
    input_->SetEscMode(false);
    ShowPageLock(false);
    documentName_ = Text(NewPageName);
    SetCaption();
    view_->HideErrorMarker();
    view_->PageChanged();
}

bool TMainWindow::Modified() const {
    return page_->Modified;
}

std::string TMainWindow::ShortName() const {
    return documentName_.toStdString();
}

std::string TMainWindow::HistoryPath() const {
    return (std::filesystem::path(startFolder_) / HistoryFileName).string();
}

bool TMainWindow::StoreHistory() {
    // The document keeps its own path: a window that stays open after Cancel must go on
    // saving to the user's file, not to the history.
    const std::string path = HistoryPath();
    if (files_->Save(path)) {
        // The page is the user's own business.
        std::error_code ec;
        std::filesystem::permissions(
            path, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write,
            std::filesystem::perm_options::replace, ec);
        return true;
    }
    Errors().ClearErrorAll();
    return false;
}

void TMainWindow::Save() {
    SaveDocument();
}

int TMainWindow::Ask(const std::string& question) {
    return messages_->ShowMessage(QString::fromStdString(question),
                                  mbYes | mbNo | mbCancel | mbModal);
}

void TMainWindow::closeEvent(QCloseEvent* event) {
    if (ProgramState().Busy) {
        messages_->ShowMessage(Text(CalculationInProgress), mbOk | mbModal);
        // The calculation is ended first; then the page is given up like any other.
        EndRunningCalculation();
    }
    if (!MayCloseWindow(*this)) {
        event->ignore();
        return;
    }
    event->accept();
}

void TMainWindow::EndRunningCalculation() {
    ProgramState().BreakRequested = true;
    QDeadlineTimer deadline(CloseWaitMilliseconds);
    while (ProgramState().Busy && !deadline.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(1);
    }
    if (!ProgramState().Busy) return;
    // An evaluation that does not come to the break in time is left to its thread.
    host_->Stop();
    ProgramState().Busy = false;
}

void TMainWindow::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    if (shownOnce_) return;
    shownOnce_ = true;
    if (!startMessage_) return;
    // Once the window stands where it will stay, so that the message is centred over it.
    QTimer::singleShot(0, this, [this] {
        messages_->ShowMessage(Text(AboutText()), mbOk);
        const auto shown = findChildren<QDialog*>(QStringLiteral("QuorbelMsg"));
        if (!shown.isEmpty()) startNotice_ = shown.last();
    });
}

void TMainWindow::Menu_FileOpenPageTextClick() {
    if (!MayReplacePage()) return;
    QString name = QFileDialog::getOpenFileName(this, QStringLiteral("Open Page Text"), QString(),
                                                QStringLiteral("Page text (*.txt);;All files (*)"));
    if (!name.isEmpty()) OpenPageText(name);
}

void TMainWindow::Menu_HelpAboutClick() {
    messages_->ShowMessage(Text(AboutText()), mbOk | mbModal);
}

} // namespace quorbel
