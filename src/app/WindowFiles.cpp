// The main window's worksheet files: Open, Save, Save As, Reopen from the history, and the
// worksheet as the model the file reader fills and the writer writes. A file is read whole
// into a model first; the live page, its settings and program pages change only once it has
// been read without error.

#include <QFileInfo>
#include <QMessageBox>
#include <QTabWidget>

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "app/MainWindow.h"
#include "app/PageView.h"
#include "app/boxes/BoxLayer.h"
#include "app/boxes/MessageBoxes.h"
#include "app/pages/PageListControl.h"
#include "calc/Errors.h"
#include "documents/WorksheetFile.h"
#include "values/ValueState.h"
#include "window/DialogFrame.h"
#include "window/Modes.h"
#include "worksheet/State.h"

namespace quorbel {

namespace {

QString Text(std::string_view s) {
    return QString::fromUtf8(s.data(), qsizetype(s.size()));
}

constexpr std::string_view HistoryMissing =
    "\nFile Load Error ! \n\n\nCannot load history file \"quorbel.his\"\n\nfile not found.";
constexpr std::string_view SaveErrorTitle = "File Save Error";
constexpr std::string_view SaveErrorText = "can not write to file";

} // namespace

// ---- what the window shows of the document -----------------------------------------------------

void TMainWindow::FillLook(TPageSettings& s) const {
    s.GridLines = view_->GridLines();
    s.FontSize = view_->FontSize();
    s.ColWidth = view_->Geometry().ColWidth;
    s.RowHeight = view_->Geometry().RowHeight;
}

// The panels show the modes in force; a whole file also brings its look (font size, grid
// lines, column space) and puts its angle mode and long names into the preferences.
void TMainWindow::SettingsApplied(const TPageSettings& s, bool wholeFile) {
    const TValueState& v = ValueState();
    SetAngleRadians(v.AngleRadians);
    SetExpMode(v.Display.EngMode);
    SetFixMode(!v.Display.FltMode);
    SetLongTerm(ProgramState().LongTerm);
    ShowPageLock(page_->PageLocked);
    if (!wholeFile) return;
    if (s.FontSize > 0) ShowFontSize(s.FontSize);
    SetGridShown(s.GridLines);
    SetColumnSpace(ProgramState().ColumnSpace);
    Remember(TPrefId::RADMODE, bool(s.Radians));
    Remember(TPrefId::LINKLETTER, bool(s.LongTermNames));
}

// The boxes of a file or a snapshot replace the page's boxes and are laid out on it.
void TMainWindow::BoxesReplaced(bool wholeFile) {
    if (!boxLayer_) return;
    // Laid out while the page's viewport is hidden: every box widget shown or moved over a
    // visible viewport costs a pass over the boxes beside it, which grows with the square of
    // the boxes on screen.
    QWidget* area = view_->viewport();
    const bool shown = area->isVisible();
    if (shown) area->hide();
    boxLayer_->SyncAll();
    // Drawn in the window's own fonts, which decide their size.
    for (const auto& box : boxList_->Boxes())
        if (box->IsRendered()) boxList_->Redraw(*box);
    // A whole file lays its boxes out on the page's cells anew.
    boxList_->RepositionAll(wholeFile);
    boxLayer_->ViewChanged();
    if (shown) area->show();
}

void TMainWindow::PagesClosing() {
    pageList_->CloseAllPages();
}

void TMainWindow::PageAdded(TPage& page) {
    pageList_->AdoptPage(&page);
    PageCreated(&page);
    if (pageList_->Tabs()) pageList_->Tabs()->setCurrentIndex(0);
}

// ---- the document ----------------------------------------------------------------------------

void TMainWindow::TakeDocument(const QString& shortName) {
    documentName_ = shortName;
    SetCaption();
    if (DocumentFileTaken && !page_->FileName.empty())
        DocumentFileTaken(QString::fromStdString(page_->FileName));
}

QString TMainWindow::DataFolder() const {
    return Text(prefs_->Text(TPrefId::DATAPATH));
}

void TMainWindow::SetDataFolder(const QString& file) {
    prefs_->SetText(TPrefId::DATAPATH, QFileInfo(file).absolutePath().toStdString());
}

void TMainWindow::ShowFileError(const QString& path, const std::string& problem) {
    QString why = Text(problem);
    if (why.isEmpty()) why = QStringLiteral("cannot read the file");
    Errors().ClearErrorAll();
    SetStatus(QStringLiteral("  ERROR : %1 : %2\r").arg(QFileInfo(path).fileName(), why), true);
    feedback_.Beep();
}

bool TMainWindow::LoadDocument(const QString& path) {
    Errors().ClearErrorAll();
    std::string problem;
    ProgramState().DrawSuspended = true;
    const bool loaded = files_->Load(path.toStdString(), problem);
    ProgramState().DrawSuspended = false;
    if (!loaded) {
        ShowFileError(path, problem);
        view_->viewport()->update();
        return false;
    }
    TakeDocument(QFileInfo(path).fileName());
    view_->HideErrorMarker();
    view_->PageChanged();
    SetStatus(Text(StatusReady), false);
    UpdateCommands();
    return true;
}

bool TMainWindow::OpenWorksheet(const QString& path) {
    if (!LoadDocument(path)) return false;
    SetDataFolder(path);
    return true;
}

bool TMainWindow::SaveWorksheet(const QString& path) {
    if (!files_->Save(path.toStdString())) {
        Errors().ClearErrorAll();
        // The message keeps its words; the status line says why.
        const std::string& why = session_->WriteProblem();
        if (!why.empty()) SetStatus(Text(std::string(SaveErrorText) + ": " + why), true);
        QMessageBox::warning(this, Text(SaveErrorTitle), Text(SaveErrorText));
        return false;
    }
    session_->WorksheetSaved(path.toStdString());
    TakeDocument(QFileInfo(path).fileName());
    return true;
}

bool TMainWindow::SaveDocument() {
    // A page read from the page text form is no worksheet file: writing one over it would
    // destroy the text.
    if (page_->FileName.empty() || session_->PageTextDocument()) return SaveDocumentAs();
    return SaveWorksheet(QString::fromStdString(page_->FileName));
}

bool TMainWindow::SaveDocumentAs() {
    QString name = AskSaveFileName ? AskSaveFileName(DataFolder()) : QString();
    if (name.isEmpty()) return false;
    if (QFileInfo(name).suffix().isEmpty()) name += Text(WorksheetExtension);
    if (!SaveWorksheet(name)) return false;
    SetDataFolder(name);
    return true;
}

bool TMainWindow::MayReplacePage() {
    if (!page_->Modified) return true;
    switch (Ask(AskToSaveText(ShortName()))) {
    case mrYes:
        SaveDocument();
        return !page_->Modified;
    case mrNo:
        return true;
    default:
        return false;
    }
}

bool TMainWindow::OpenChosenFile(const QString& path) {
    if (!session_->Admit(TSessionCommand::Open) || !MayReplacePage()) return false;
    if (path.endsWith(QStringLiteral(".txt"), Qt::CaseInsensitive)) return OpenPageText(path);
    return OpenWorksheet(path);
}

void TMainWindow::Menu_FileOpenClick() {
    if (!session_->Admit(TSessionCommand::Open) || !MayReplacePage()) return;
    const QString name = AskOpenFileName ? AskOpenFileName(DataFolder()) : QString();
    if (name.isEmpty()) return;
    OpenWorksheet(name);
}

bool TMainWindow::ReopenHistory() {
    const std::string path = HistoryPath();
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec)) {
        messages_->ShowMessage(Text(HistoryMissing), mbOk | mbModal);
        return false;
    }
    return LoadDocument(QString::fromStdString(path));
}

void TMainWindow::Menu_FileReopenClick() {
    if (!session_->Admit(TSessionCommand::Open) || !MayReplacePage()) return;
    ReopenHistory();
}

} // namespace quorbel
