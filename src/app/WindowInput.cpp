// The main window's side of the page input: what the page's keys and mouse ask of it, the Edit
// menu (undo and the cell clipboard), keyboard layouts and the program pages beside the page.

#include <QAction>
#include <QTabWidget>
#include <QToolButton>

#include "app/MainWindow.h"
#include "app/PageView.h"
#include "app/boxes/MessageBoxes.h"
#include "app/pages/Editors.h"
#include "app/pages/PageListControl.h"
#include "calc/Errors.h"
#include "language/SymbolList.h"
#include "window/DialogFrame.h"
#include "worksheet/CharMap.h"

namespace quorbel {

namespace {

QString Text(std::string_view s) {
    return QString::fromUtf8(s.data(), qsizetype(s.size()));
}

} // namespace

// ---- the page's keys and mouse ---------------------------------------------------------------

void TMainWindow::Calculate(bool fromControl) {
    session_->Calculate(fromControl);
}

void TMainWindow::ResetResults() {
    PRButtonResetClick();
}

void TMainWindow::ClearActualBlock() {
    if (!session_->ClearBlock()) return;
    view_->HideErrorMarker();
    view_->viewport()->update();
}

void TMainWindow::NewPage() {
    PRButtonClearClick();
}

bool TMainWindow::RouteAll() {
    return session_->RouteAll();
}

void TMainWindow::DrawReadingPath() {
    std::vector<std::pair<int, int>> cells;
    for (const TCellPos& c : session_->ReadingOrder())
        cells.emplace_back(c.Col, c.Row);
    view_->ShowReadingPath(std::move(cells));
}

void TMainWindow::RegisterBlock(int col, int row) {
    session_->RegisterBlock(col, row);
}

void TMainWindow::ForgetBlocks() {
    session_->ForgetBlocks();
}

void TMainWindow::CutCells(const TRect& block) {
    clipboard_.CutCells(*page_, block);
    view_->viewport()->update();
}

void TMainWindow::CopyCells(const TRect& block) {
    clipboard_.CopyCells(*page_, block);
}

void TMainWindow::DeleteCells(const TRect& block) {
    clipboard_.DeleteCells(*page_, block);
    view_->viewport()->update();
}

void TMainWindow::PasteCells() {
    clipboard_.PasteCells(*page_);
    view_->viewport()->update();
}

void TMainWindow::ShowDiagnostics(bool rootMasks, bool barFlags) {
    view_->SetDiagnostics(rootMasks, barFlags);
}

// The diagnostic cascade that finds lost boxes is not built yet.
void TMainWindow::CascadeBoxes() {}
void TMainWindow::RestoreBoxes() {}

void TMainWindow::ModesChanged() {
    UpdateModePanels();
}

void TMainWindow::StatusNormal() {
    if (statusError_) SetStatus(statusText_, false);
}

void TMainWindow::FocusGrid() {
    view_->setFocus();
}

void TMainWindow::InputHandled() {
    // The version notice gives way as soon as the user works on the page.
    if (startNotice_) startNotice_->done(mrClosed);
    UpdateModePanels();
    if (captionModified_ != page_->Modified) SetCaption();
}

// ---- undo and the cell clipboard -------------------------------------------------------------

void TMainWindow::Menu_EditUndoClick() {
    if (session_->Undo()) view_->PageChanged();
    InputHandled();
}

void TMainWindow::Menu_EditRedoClick() {
    if (session_->Redo()) view_->PageChanged();
    InputHandled();
}

void TMainWindow::Menu_EditCopyClick(bool cut) {
    const TRect cursor{page_->CursorCol, page_->CursorRow, page_->CursorCol, page_->CursorRow};
    const TRect block = input_->BlockSelected() ? input_->Selection : cursor;
    if (cut)
        CutCells(block);
    else
        CopyCells(block);
    // Ctrl+V in the grid pastes only what the page itself copied.
    input_->CopyDone = true;
    InputHandled();
}

void TMainWindow::Menu_EditPasteClick() {
    PasteCells();
    InputHandled();
}

void TMainWindow::Menu_EditDeleteClick() {
    const TRect cursor{page_->CursorCol, page_->CursorRow, page_->CursorCol, page_->CursorRow};
    DeleteCells(input_->BlockSelected() ? input_->Selection : cursor);
    InputHandled();
}

// ---- keyboard layouts ------------------------------------------------------------------------

void TMainWindow::KeyboardSelected(const TKeyboard& keyboard) {
    speedKeyboard_->setText(Text(keyboard.Caption()));
    if (!startingUp_) prefs_->SetText(TPrefId::KEYBOARDCODETYPE, keyboard.PrefValue());
}

void TMainWindow::Menu_OptionsKeyboardClick() {
    QStringList layouts;
    for (int i = 0; i < LayoutCount; ++i)
        layouts << Text(LayoutNames(TLayoutId(i)).ChooserLine);
    int index = int(keyboard_.Layout());
    if (messages_->KeyboardChooser(layouts, index) == mrOk) keyboard_.SelectLayout(index);
    view_->setFocus();
}

// ---- program pages ---------------------------------------------------------------------------

void TMainWindow::BuildPageList() {
    pageList_->SetReservedCheck([](std::string_view name) { return IsReservedName(name); });
    connect(pageList_, &TPageListControl::SplitModeChanged, this, [this](bool on) {
        prefs_->SetFlag(TPrefId::SPLITFORM, on);
        UpdateCommands();
    });
    connect(pageList_, &TPageListControl::SplitShareChanged, this,
            [this](double share) { prefs_->SetReal(TPrefId::SPLITFACTOR, share); });
    connect(pageList_, &TPageListControl::EditorFontSizeChanged, this,
            [this](int size) { prefs_->SetInteger(TPrefId::PROEDFONTSIZE, size); });
    connect(pageList_, &TPageListControl::ModuleFolderChanged, this,
            [this](const QString& f) { prefs_->SetText(TPrefId::MODULPATH, f.toStdString()); });
    connect(pageList_, &TPageListControl::EditorKeyPressed, this, [this] {
        StatusNormal();
        view_->HideErrorMarker();
    });
    // A new name is a change of the worksheet, which stores the names.
    pageList_->AskNewTabName = [this, ask = pageList_->AskNewTabName] {
        std::optional<QString> name = ask ? ask() : std::nullopt;
        if (name) page_->Modified = true;
        return name;
    };
    // A page that goes takes its text out of the worksheet.
    connect(pageList_, &TPageListControl::PageClosing, this, [this] { page_->Modified = true; });
    connect(pageList_, &TPageListControl::InsertText, this, [this](const QString& text) {
        input_->LastKey = 0;
        input_->LastShift = 0;
        input_->EnterPressed = false;
        for (char32_t u : text.toUcs4()) {
            uint8_t ch = 0;
            if (UnicodeToFontCell(u, false, ch)) input_->TypeChar(ch);
        }
        view_->viewport()->update();
        view_->setFocus();
        InputHandled();
    });
}

// Every change of a page's text is a change of the worksheet, which holds the pages.
void TMainWindow::PageCreated(TPage* page) {
    if (TQBEditor* editor = pageList_->Editor(page))
        connect(editor, &QsciScintilla::textChanged, this, [this] { page_->Modified = true; });
}

void TMainWindow::NewProgramPage(uint8_t kind) {
    TPage* page = pageList_->NewPage(kind);
    if (!page) return;
    PageCreated(page);
    page_->Modified = true;
    InputHandled();
}

void TMainWindow::Menu_ViewProgramPanelClick() {
    pageList_->SetProgramPanelsShown(!pageList_->ProgramPanelsShown());
    UpdateCommands();
}

void TMainWindow::Menu_OptionsSplitWorksheetClick() {
    pageList_->SetSplitMode(!pageList_->SplitMode());
    UpdateCommands();
}

} // namespace quorbel
