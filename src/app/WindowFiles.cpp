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

#include "app/DialogFrame.h"
#include "app/MainWindow.h"
#include "app/Modes.h"
#include "app/PageView.h"
#include "app/boxes/MessageBoxes.h"
#include "app/pages/PageListControl.h"
#include "calc/Errors.h"
#include "documents/WorksheetFile.h"
#include "values/ValueState.h"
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

bool StoredKind(uint8_t kind) {
    return kind == PageKind::Program || kind == PageKind::DataSheet || kind == PageKind::Php;
}

} // namespace

// ---- the worksheet as a model ----------------------------------------------------------------

void TMainWindow::FillSettings(TPageSettings& s) const {
    const TValueState& v = ValueState();
    s.PageLocked = page_->PageLocked;
    s.Radians = v.AngleRadians;
    s.ExpMode = v.Display.EngMode;
    s.GridLines = view_->GridLines();
    s.FontSize = view_->FontSize();
    s.CursorCol = page_->CursorCol;
    s.CursorRow = page_->CursorRow;
    s.ColWidth = view_->Geometry().ColWidth;
    s.RowHeight = view_->Geometry().RowHeight;
    s.FreeSpace = ProgramState().ColumnSpace;
    s.LongTermNames = ProgramState().LongTerm;
    s.FixMode = FixModeOn(v);
    s.FixPlaces = v.Display.FixPlaces;
    s.FloatPlaces = v.Display.FltPlaces;
}

// The display modes a page carries; a whole file also brings its look (font size, grid lines,
// column space) and puts its angle mode and long names into the preferences.
void TMainWindow::ApplySettings(const TPageSettings& s, bool wholeFile) {
    TDisplaySettings& display = ValueState().Display;
    const int most = ValueState().HighPrecisionMode ? HighMaxPlaces : NormalMaxPlaces;
    display.FixPlaces = std::clamp(int(s.FixPlaces), 0, most);
    display.FltPlaces = std::clamp(int(s.FloatPlaces), 0, most);
    SetAngleRadians(s.Radians);
    SetExpMode(s.ExpMode);
    SetFixMode(s.FixMode);
    SetLongTerm(s.LongTermNames);
    ShowPageLock(page_->PageLocked);
    if (!wholeFile) return;
    if (s.FontSize > 0) ShowFontSize(s.FontSize);
    SetGridShown(s.GridLines);
    if (s.FreeSpace >= MinColumnSpace) SetColumnSpace(s.FreeSpace);
    Remember(TPrefId::RADMODE, bool(s.Radians));
    Remember(TPrefId::LINKLETTER, bool(s.LongTermNames));
}

void TMainWindow::PageToWorksheet(TWorksheetModel& model) {
    page_->ComputeUsedCol();
    page_->ComputeUsedRow();
    FillSettings(model.Settings);
    PageToModel(*page_, model);
    model.Pages.clear();
    // List order, the page created last first: the tabs, which stand in the order the pages
    // were created, from the last one back.
    const TPageList& pages = pageList_->Pages();
    for (int i = pages.TabCount() - 1; i >= 0; --i) {
        const TPage& page = pages.Tab(i);
        if (!StoredKind(page.Kind)) continue;
        model.Pages.push_back({TPageKind(page.Kind), page.ShortName(), page.CurrentText()});
    }
    model.Boxes = Boxes();
}

void TMainWindow::ApplyWorksheet(const TWorksheetModel& model) {
    pageList_->CloseAllPages();
    page_->Reset();
    ModelToPage(model, *page_);
    ApplySettings(model.Settings, true);
    LoadBoxes(model.Boxes, true);
    // The file holds the newest page first; created from the last record back, the pages
    // keep their order from one save to the next.
    for (auto it = model.Pages.rbegin(); it != model.Pages.rend(); ++it) {
        TPage* page =
            pageList_->AddPage(QString::fromLatin1(it->Name.data(), qsizetype(it->Name.size())),
                               uint8_t(it->Kind), it->Text);
        if (page) PageCreated(page);
    }
    if (pageList_->Tabs()) pageList_->Tabs()->setCurrentIndex(0);
}

bool TMainWindow::LoadWorksheet(const std::string& path) {
    TWorksheetModel model{TWorksheetModel::TNoPlanes{}};
    FillSettings(model.Settings);
    if (!LoadWorksheetFile(path, model)) return false;
    ApplyWorksheet(model);
    return true;
}

bool TMainWindow::WriteWorksheet(const std::string& path) {
    TWorksheetModel model;
    PageToWorksheet(model);
    return SaveWorksheetFile(path, model);
}

// ---- the document ----------------------------------------------------------------------------

void TMainWindow::TakeDocument(const QString& path, const QString& shortName) {
    page_->FileName = path.toStdString();
    documentName_ = shortName;
    pageTextDocument_ = false;
    undo_->ResetUndo();
    undo_->RecordUndoStep();
    page_->Modified = false;
    SetCaption();
}

QString TMainWindow::DataFolder() const {
    return Text(prefs_->Text(TPrefId::DATAPATH));
}

void TMainWindow::SetDataFolder(const QString& file) {
    prefs_->SetText(TPrefId::DATAPATH, QFileInfo(file).absolutePath().toStdString());
}

void TMainWindow::ShowFileError(const QString& path) {
    const TError e = Errors().Pending();
    QString why = Text(Errors().ErrorText(e.Code));
    if (why.isEmpty()) why = QStringLiteral("cannot read the file");
    Errors().ClearErrorAll();
    SetStatus(QStringLiteral("  ERROR : %1 : %2\r").arg(QFileInfo(path).fileName(), why), true);
    feedback_.Beep();
}

bool TMainWindow::LoadDocument(const QString& path) {
    Errors().ClearErrorAll();
    ProgramState().DrawSuspended = true;
    const bool loaded = files_->Load(path.toStdString());
    ProgramState().DrawSuspended = false;
    if (!loaded) {
        ShowFileError(path);
        view_->viewport()->update();
        return false;
    }
    TakeDocument(path, QFileInfo(path).fileName());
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
        QMessageBox::warning(this, Text(SaveErrorTitle), Text(SaveErrorText));
        return false;
    }
    page_->FileName = path.toStdString();
    documentName_ = QFileInfo(path).fileName();
    pageTextDocument_ = false;
    page_->Modified = false;
    SetCaption();
    return true;
}

bool TMainWindow::SaveDocument() {
    // A page read from the page text form is no worksheet file: writing one over it would
    // destroy the text.
    if (page_->FileName.empty() || pageTextDocument_) return SaveDocumentAs();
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

void TMainWindow::Menu_FileOpenClick() {
    if (!MayReplacePage()) return;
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
    if (!MayReplacePage()) return;
    ReopenHistory();
}

} // namespace quorbel
