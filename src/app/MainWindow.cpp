#include "app/MainWindow.h"

#include "boxes/ObjectBoxes.h"
#include "platform/CalcHost.h"

#include <QAction>
#include <QCloseEvent>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLabel>
#include <QMessageBox>
#include <QProgressBar>
#include <QScreen>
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
constexpr int MinimumWidth = 728;
constexpr int MinimumHeight = 480;

QString Text(std::string_view s) {
    return QString::fromUtf8(s.data(), qsizetype(s.size()));
}

constexpr std::string_view WorksheetFileFilter =
    "Quorbel data files (*.qbc *.qbr);;All files (*.*)";

QRect ScreenArea() {
    if (QScreen* screen = QGuiApplication::primaryScreen()) return screen->availableGeometry();
    return {0, 0, 1024, 768};
}

} // namespace

TMainWindow::TMainWindow(QWidget* parent) : TMainWindow(TStartOptions{}, parent) {}

TMainWindow::TMainWindow(const TStartOptions& options, QWidget* parent)
    : QMainWindow(parent), host_(std::make_unique<TCalcHost>()),
      session_(std::make_unique<TWorksheetSession>(feedback_, *host_)) {
    page_ = &session_->Page();
    router_ = &session_->Router();
    undo_ = &session_->UndoRing();
    boxList_ = &session_->Boxes();
    session_->View = this;
    clipboard_.System = &systemClipboard_;
    clipboard_.Undo = undo_;
    input_ = std::make_unique<TPageInput>(*page_, keyboard_, static_cast<IInputCommands&>(*this));

    startFolder_ = options.StartFolder.empty() ? CurrentFolder() : options.StartFolder;
    store_ = options.Store;
    files_ = options.Files ? options.Files : &ownFiles_;
    startMessage_ = options.StartMessage;
    const QRect screen = ScreenArea();
    prefs_ = std::make_unique<TPreferences>(startFolder_, screen.width(), screen.height());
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
        DeleteStoredSettings(store_ ? *store_ : none, startFolder_);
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

    move(a.Left, a.Top);
    resize(a.Width, a.Height);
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
    const QRect g = geometry();
    const QPoint at = pos();
    prefs_->StoreWindowGeometry(isMaximized(), at.x(), at.y(), g.width(), g.height(),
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
    if (outcome.Marker.Visible) view_->ShowErrorMarker(outcome.Marker);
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
    if (files_->Save(HistoryPath())) return true;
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
        // The window goes all the same; the evaluation is told to stop.
        ProgramState().BreakRequested = true;
        event->accept();
        return;
    }
    if (!MayCloseWindow(*this)) {
        event->ignore();
        return;
    }
    event->accept();
}

void TMainWindow::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    if (shownOnce_) return;
    shownOnce_ = true;
    if (!startMessage_) return;
    // Once the window stands where it will stay, so that the message is centred over it.
    QTimer::singleShot(0, this, [this] { messages_->ShowMessage(Text(AboutText()), mbOk); });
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
