/*
 * Shows the page list as tabs beside or around the worksheet grid, and routes page actions such as
 * create, adopt, rename, save, import and close through the TPageList model and the dialog
 * callbacks. Each tab is a TPageSheet that holds the page pointer, its kind, an editor or other
 * content, an optional program panel and a context menu, and every lookup from page to sheet scans
 * the tabs. The tab widget and its container exist only from EnsureShown until CloseAllPages, and
 * Relayout moves the grid between the control itself, a splitter and the "Sheet" tab according to
 * split mode. Sheets leave through DropSheet, which clears the error record's reference to their
 * editor and defers deletion. Font size, panel colour and panel metrics are kept in fields and
 * applied both to existing tabs and to each new sheet.
 */
#include "app/pages/PageListControl.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QSplitter>
#include <QTabBar>
#include <QTabWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <string>

#include "app/pages/Editors.h"
#include "app/pages/ProgPanelWidget.h"
#include "pages/ModuleText.h"
#include "pages/ProgPanel.h"

namespace quorbel {

namespace {

// Reads a core string as UTF-8.
QString Q(std::string_view s) {
    return QString::fromUtf8(s.data(), qsizetype(s.size()));
}

// Returns nullopt on Cancel or when the dialog is closed, otherwise the text as typed, which may
// be empty; the page list's Rename judges it.
std::optional<QString> AskTabNameDialog(QWidget* parent) {
    QDialog dialog(parent);
    dialog.setWindowTitle(QString());
    auto* label = new QLabel(Q(MsgRenamePrompt), &dialog);
    QFont font = label->font();
    font.setPointSize(10);
    label->setFont(font);
    auto* edit = new QLineEdit(&dialog);
    edit->setFixedSize(160, 24);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    auto* layout = new QVBoxLayout(&dialog);
    layout->addWidget(label);
    layout->addWidget(edit);
    layout->addWidget(buttons);
    if (dialog.exec() != QDialog::Accepted) return std::nullopt;
    return edit->text();
}

// The error record may name an editor that is about to go.
void ForgetErrorEditor(TQBEditor* editor) {
    // Clears only when the pending error names this very editor; a null editor, as on Table and
    // Sheet tabs, leaves the record alone.
    if (editor && Errors().Pending().Editor == editor) Errors().ClearErrorSource();
}

} // namespace

// The horizontal layout has no margins, so the editor or content and a later program panel sit
// side by side. kind_ is copied so the kind stays known after page_ is cleared.
TPageSheet::TPageSheet(TPage* page, QWidget* parent)
    : QWidget(parent), page_(page), kind_(page->Kind) {
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
}

TPageListControl::TPageListControl(TPageList& pages, QWidget* grid, QWidget* parent)
    : QWidget(parent), grid_(grid), layout_(new QVBoxLayout(this)), pages_(pages) {
    layout_->setContentsMargins(0, 0, 0, 0);
    layout_->setSpacing(0);
    // Default dialogs, all parented to the top-level window.
    ShowMessage = [this](const QString& text, const QString& title) {
        QMessageBox box(QMessageBox::NoIcon, title, text, QMessageBox::Ok, window());
        box.exec();
    };
    AskSaveChanges = [this](const QString& text) {
        auto answer = QMessageBox::question(
            window(), QString(), text, QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
        if (answer == QMessageBox::Yes) return TAnswer::Yes;
        // Anything other than Yes or No, such as Escape, counts as Cancel.
        return answer == QMessageBox::No ? TAnswer::No : TAnswer::Cancel;
    };
    AskNewTabName = [this] { return AskTabNameDialog(window()); };
    AskSaveFileName = [this](const QString& folder) {
        return QFileDialog::getSaveFileName(window(), QString(), folder, Q(ModuleFileFilter));
    };
    AskOpenFileName = [this](const QString& folder, const QString& filter) {
        return QFileDialog::getOpenFileName(window(), QString(), folder, filter);
    };
    // Data sheet imports start in the working directory until one succeeds.
    pictureFolder_ = QDir::currentPath();
    // The control owns the grid from here on; Relayout decides where it is shown.
    grid_->setParent(this);
    Relayout();
}

TPageListControl::~TPageListControl() {
    // Without tabs no sheet exists, so no editor of this control can be in the error record.
    if (!tabs_) return;
    for (int i = 0; i < tabs_->count(); ++i)
        if (auto* sheet = qobject_cast<TPageSheet*>(tabs_->widget(i)))
            ForgetErrorEditor(sheet->editor_);
}

void TPageListControl::Message(const QString& text, const QString& title) {
    // With no ShowMessage callback the message is dropped.
    if (ShowMessage) ShowMessage(text, title);
}

void TPageListControl::EnsureShown() {
    // tabs_ marks the shown state, so a second call does nothing.
    if (tabs_) return;
    // The page list is told first, since SyncSheetTab reads its first tab.
    pages_.EnsureShown();
    container_ = new QWidget(this);
    auto* layout = new QVBoxLayout(container_);
    layout->setContentsMargins(4, 4, 4, 4);
    tabs_ = new QTabWidget(container_);
    QFont font = tabs_->tabBar()->font();
    font.setPointSize(8);
    tabs_->tabBar()->setFont(font);
    tabs_->setStyleSheet(QStringLiteral("QTabBar::tab { height: 21px; }"));
    layout->addWidget(tabs_);
    // Switching tabs moves keyboard focus into the new tab's editor; Sheet and Table tabs have
    // none and leave focus where it was.
    connect(tabs_, &QTabWidget::currentChanged, this, [this](int index) {
        auto* sheet = qobject_cast<TPageSheet*>(tabs_->widget(index));
        if (sheet && sheet->editor_) sheet->editor_->setFocus(Qt::OtherFocusReason);
    });
    SyncSheetTab();
    Relayout();
    // true lets the share settle to what SplitLayout returns, though only once the window is
    // visible and has width.
    ApplySplitLayout(true);
    emit PagesShownChanged(true);
}

// Puts the grid and the tabs where the mode wants them: the grid alone without pages, grid
// and tabs side by side in split mode, else the tabs with the grid as the "Sheet" tab.
void TPageListControl::Relayout() {
    // Grid and container are taken back into this control before the old splitter is deleted,
    // since deleting it would delete its child widgets too.
    grid_->setParent(this);
    layout_->removeWidget(grid_);
    if (container_) {
        container_->setParent(this);
        layout_->removeWidget(container_);
    }
    if (splitter_) {
        layout_->removeWidget(splitter_);
        delete splitter_;
        splitter_ = nullptr;
    }
    // Pages not shown: the grid fills the control alone.
    if (!tabs_) {
        layout_->addWidget(grid_);
        grid_->show();
        return;
    }
    if (SplitMode()) {
        splitter_ = new QSplitter(Qt::Horizontal, this);
        splitter_->setChildrenCollapsible(false);
        splitter_->addWidget(grid_);
        splitter_->addWidget(container_);
        // Dragging the handle stores the grid's fraction of the width, so a grid of 300 in 1000
        // gives 0.3; a zero width is skipped rather than divided by.
        connect(splitter_, &QSplitter::splitterMoved, this, [this] {
            if (width() <= 0) return;
            share_ = double(grid_->width()) / width();
            emit SplitShareChanged(share_);
        });
        layout_->addWidget(splitter_);
        grid_->show();
        container_->show();
        // false: a new splitter takes the stored share without changing it.
        ApplySplitLayout(false);
        return;
    }
    layout_->addWidget(container_);
    container_->show();
    // Outside split mode the grid moves into the Sheet tab; with no such tab it is left out of the
    // layout.
    for (int i = 0; i < tabs_->count(); ++i) {
        auto* sheet = qobject_cast<TPageSheet*>(tabs_->widget(i));
        if (!sheet || sheet->kind_ != PageKind::Sheet) continue;
        sheet->layout()->addWidget(grid_);
        sheet->content_ = grid_;
        grid_->show();
    }
}

void TPageListControl::ApplySplitLayout(bool storeShare) {
    if (!splitter_) return;
    int width = this->width();
    // SplitLayout derives the grid width and a share from the control's width, the stored share
    // and the docked panel width.
    TSplitLayout layout = SplitLayout(width, share_, dockedPanelWidth_);
    // Only a settled window may change the share; the sizes Qt passes through while a window
    // opens would otherwise ratchet it.
    if (storeShare && isVisible() && width > 0) share_ = layout.Share;
    splitter_->setSizes(
        {layout.GridWidth, std::max(width - layout.GridWidth - splitter_->handleWidth(), 0)});
}

void TPageListControl::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // false: sizes seen while resizing never change the stored share.
    ApplySplitLayout(false);
}

// The "Sheet" tab follows the page list: there without split mode, gone with it.
void TPageListControl::SyncSheetTab() {
    // The last Sheet tab found is the one compared.
    TPageSheet* shown = nullptr;
    for (int i = 0; i < tabs_->count(); ++i) {
        auto* sheet = qobject_cast<TPageSheet*>(tabs_->widget(i));
        if (sheet && sheet->kind_ == PageKind::Sheet) shown = sheet;
    }
    TPage* wanted = nullptr;
    // The Sheet tab is wanted only when the page list's first tab is the Sheet page.
    if (pages_.TabCount() > 0 && pages_.Tab(0).Kind == PageKind::Sheet) wanted = &pages_.Tab(0);
    if (shown && !wanted) DropSheet(shown);
    // Inserted at index 0 to match its place in the list; Relayout later moves the grid into it.
    if (!shown && wanted) tabs_->insertTab(0, MakeSheet(wanted, nullptr), Q(wanted->Name));
}

TPageSheet* TPageListControl::MakeSheet(TPage* page, QWidget* content) {
    // Made without a parent; adding it to the tab widget gives it one.
    auto* sheet = new TPageSheet(page, nullptr);
    sheet->setObjectName(Q(page->Name));
    TQBEditor* editor = nullptr;
    switch (page->Kind) {
    case PageKind::Program:
    case PageKind::DataSheet:
        editor = new TEditor(sheet);
        break;
    case PageKind::Php:
        editor = new TPhpEditor(sheet);
        // A new PHP page starts with an empty script block; FillEditor replaces it when text is
        // given.
        editor->setText(QStringLiteral("<?PHP\n\n?>"));
        break;
    case PageKind::Table:
        // A Table page shows the caller's widget or an empty placeholder, and the context menu
        // hangs on that widget since there is no editor.
        sheet->content_ = content ? content : new QWidget(sheet);
        sheet->content_->setParent(sheet);
        sheet->layout()->addWidget(sheet->content_);
        sheet->content_->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(sheet->content_, &QWidget::customContextMenuRequested, this,
                [this, sheet](const QPoint& pos) { ShowMenu(sheet, sheet->content_, pos); });
        break;
    default:
        break;
    }
    if (editor) {
        editor->SetPanelColour(panelColour_);
        editor->SetFontSize(fontSize_);
        editor->SetSheet(sheet);
        // Cleared after the settings and any starting text, so a new page counts as unchanged.
        editor->setModified(false);
        // The page's Content refers to the editor, which the sheet owns as its child.
        page->Content = editor;
        sheet->editor_ = editor;
        sheet->content_ = editor;
        sheet->layout()->addWidget(editor);
        connect(editor, &TQBEditor::KeyPressed, this, &TPageListControl::EditorKeyPressed);
        connect(editor, &QWidget::customContextMenuRequested, this,
                [this, sheet](const QPoint& pos) { ShowMenu(sheet, sheet->editor_, pos); });
    }
    // Every tab except the Sheet tab gets a menu; PageMenu refills it on each request.
    if (page->Kind != PageKind::Sheet) sheet->menu_ = new QMenu(sheet);
    return sheet;
}

TPage* TPageListControl::NewPage(uint8_t kind) {
    // The list's default name still goes through CreatePage's checks.
    return CreatePage(Q(pages_.DefaultName()), kind);
}

TPage* TPageListControl::CreatePage(const QString& name, uint8_t kind, QWidget* content) {
    std::string n = name.toStdString();
    // A Sheet page cannot be made here, and any name the list does not accept shows the same
    // name-exists message, whatever the reason.
    if (kind == PageKind::Sheet || pages_.CheckName(n) != TPageNameCheck::Ok) {
        Message(Q(MsgModuleNameExists), Q(MsgModuleNameExistsTitle));
        return nullptr;
    }
    // Shown first so tabs_ exists for addTab.
    EnsureShown();
    TPage* page = pages_.CreatePage(n, kind);
    if (!page) return nullptr;
    TPageSheet* sheet = MakeSheet(page, content);
    // The new tab becomes current, which moves focus into its editor.
    tabs_->setCurrentIndex(tabs_->addTab(sheet, name));
    return page;
}

TPage* TPageListControl::AddPage(const QString& name, uint8_t kind, std::string_view text) {
    TPage* page = CreatePage(name, kind);
    if (!page) return nullptr;
    FillEditor(page, text);
    return page;
}

void TPageListControl::AdoptPage(TPage* page) {
    EnsureShown();
    // The page is already in the list; only its tab and editor text are made.
    tabs_->setCurrentIndex(tabs_->addTab(MakeSheet(page, nullptr), Q(page->Name)));
    FillEditor(page, page->Text);
}

void TPageListControl::FillEditor(TPage* page, std::string_view text) {
    TQBEditor* editor = Editor(page);
    if (!editor) return;
    editor->SetText(text);
    // Loaded text counts as unchanged; the program panel is then rebuilt from it.
    editor->setModified(false);
    RemakeProgramPanel(page);
}

void TPageListControl::DropSheet(TPageSheet* sheet) {
    ForgetErrorEditor(sheet->editor_);
    // The grid belongs to the control, so it is taken back before the sheet is deleted with its
    // children.
    if (sheet->content_ == grid_) {
        grid_->hide();
        grid_->setParent(this);
        sheet->content_ = nullptr;
    }
    if (tabs_) tabs_->removeTab(tabs_->indexOf(sheet));
    // Cleared so menu actions and panel handlers that captured this sheet find no page and do
    // nothing.
    sheet->page_ = nullptr;
    // The page's own menu may be what asked for this: the sheet goes once the menu is done.
    sheet->hide();
    sheet->setParent(nullptr);
    sheet->deleteLater();
}

void TPageListControl::ClosePage(TPage* page) {
    if (!page || !tabs_) return;
    // Listeners hear of the close while the page still exists.
    emit PageClosing(page);
    if (TPageSheet* sheet = Sheet(page)) DropSheet(sheet);
    // False means the list still holds other pages and nothing more needs closing.
    if (!pages_.ClosePage(*page)) return;
    // The list closed every page with the last one; what is left of the tabs follows.
    for (int i = 0; i < tabs_->count(); ++i)
        if (auto* sheet = qobject_cast<TPageSheet*>(tabs_->widget(i))) sheet->page_ = nullptr;
    CloseAllPages();
}

void TPageListControl::CloseAllPages() {
    if (!tabs_) {
        pages_.CloseAll();
        return;
    }
    // Always takes tab 0, since DropSheet removes it; a tab that is not a TPageSheet is removed
    // directly.
    while (tabs_->count() > 0) {
        auto* sheet = qobject_cast<TPageSheet*>(tabs_->widget(0));
        if (!sheet) {
            tabs_->removeTab(0);
            continue;
        }
        // No PageClosing is emitted for the Sheet tab or for tabs whose page was already cleared.
        if (sheet->page_ && sheet->kind_ != PageKind::Sheet) emit PageClosing(sheet->page_);
        DropSheet(sheet);
    }
    pages_.CloseAll();
    // The grid is taken back before the container, its former parent chain, is deleted.
    grid_->setParent(this);
    container_->hide();
    container_->setParent(nullptr);
    container_->deleteLater();
    container_ = nullptr;
    // A null tabs_ returns the control to its not-shown state; EnsureShown can build everything
    // again.
    tabs_ = nullptr;
    Relayout();
    emit PagesShownChanged(false);
}

void TPageListControl::SetSplitMode(bool on) {
    // A repeat request changes nothing and emits nothing.
    if (on == SplitMode()) return;
    pages_.SetSplitMode(on);
    if (tabs_) {
        // The Sheet tab is added or dropped before Relayout, which looks for it when split mode is
        // off.
        SyncSheetTab();
        Relayout();
        ApplySplitLayout(true);
    }
    emit SplitModeChanged(on);
}

void TPageListControl::SetSplitShare(double share) {
    share_ = share;
    ApplySplitLayout(false);
}

void TPageListControl::SetDockedPanelWidth(int width) {
    // Negative widths count as zero.
    dockedPanelWidth_ = std::max(width, 0);
    ApplySplitLayout(false);
}

void TPageListControl::SetEditorFontSize(int size) {
    fontSize_ = size;
    // Stored for sheets made later; the loop runs only while tabs exist.
    for (int i = 0; tabs_ && i < tabs_->count(); ++i)
        if (auto* sheet = qobject_cast<TPageSheet*>(tabs_->widget(i)); sheet && sheet->editor_)
            sheet->editor_->SetFontSize(size);
}

void TPageListControl::SetProgramPanelsShown(bool shown) {
    // Panels made later take this visibility in RemakeProgramPanel.
    panelsShown_ = shown;
    for (int i = 0; tabs_ && i < tabs_->count(); ++i)
        if (auto* sheet = qobject_cast<TPageSheet*>(tabs_->widget(i)); sheet && sheet->progPanel_)
            sheet->progPanel_->setVisible(shown);
}

void TPageListControl::SetPanelColour(uint32_t bgr) {
    panelColour_ = bgr;
    for (int i = 0; tabs_ && i < tabs_->count(); ++i)
        if (auto* sheet = qobject_cast<TPageSheet*>(tabs_->widget(i)); sheet && sheet->editor_)
            sheet->editor_->SetPanelColour(bgr);
}

void TPageListControl::SetProgramPanelMetrics(int entryHeight, int fontSize) {
    // Stored so panels made later start with the same metrics.
    entryHeight_ = entryHeight;
    entryFontSize_ = fontSize;
    for (int i = 0; tabs_ && i < tabs_->count(); ++i)
        if (auto* sheet = qobject_cast<TPageSheet*>(tabs_->widget(i)); sheet && sheet->progPanel_)
            sheet->progPanel_->SetEntryMetrics(entryHeight, fontSize);
}

void TPageListControl::RemakeProgramPanel(TPage* page) {
    TPageSheet* sheet = Sheet(page);
    // Only pages with an editor get a panel.
    if (!sheet || !sheet->editor_) return;
    // Built on first need; later calls only refresh its entries from the editor's current text.
    if (!sheet->progPanel_) {
        auto* panel = new TProgPanel(sheet);
        panel->SetEntryMetrics(entryHeight_, entryFontSize_);
        sheet->layout()->addWidget(panel);
        connect(panel, &TProgPanel::FunctionClicked, this, [this, sheet](const QString& name) {
            // Inserts the function qualified by the page name: page "Stats" and function "mean"
            // give "Stats.mean".
            if (sheet->page_) emit InsertText(Q(sheet->page_->Name) + '.' + name);
        });
        connect(panel, &TProgPanel::ParamsClicked, this, &TPageListControl::InsertText);
        connect(panel, &TProgPanel::RemakeRequested, this, [this, sheet] {
            // Goes through sheet->page_, so a dropped sheet does nothing.
            if (sheet->page_) RemakeProgramPanel(sheet->page_);
        });
        sheet->progPanel_ = panel;
    }
    sheet->progPanel_->SetEntries(ScanFunctions(sheet->editor_->Text()));
    sheet->progPanel_->setVisible(panelsShown_);
}

TPageSheet* TPageListControl::Sheet(const TPage* page) const {
    // A null page or no tabs gives null.
    for (int i = 0; page && tabs_ && i < tabs_->count(); ++i)
        if (auto* sheet = qobject_cast<TPageSheet*>(tabs_->widget(i));
            sheet && sheet->page_ == page)
            return sheet;
    return nullptr;
}

TQBEditor* TPageListControl::Editor(const TPage* page) const {
    TPageSheet* sheet = Sheet(page);
    return sheet ? sheet->editor_ : nullptr;
}

TPage* TPageListControl::ActivePage() const {
    // Null when no tabs exist or the current tab's page has been dropped.
    auto* sheet = tabs_ ? qobject_cast<TPageSheet*>(tabs_->currentWidget()) : nullptr;
    return sheet ? sheet->page_ : nullptr;
}

void TPageListControl::ActivatePage(TPage* page) {
    // A page without a tab is ignored.
    if (TPageSheet* sheet = Sheet(page)) tabs_->setCurrentWidget(sheet);
}

QMenu* TPageListControl::PageMenu(TPage* page) {
    TPageSheet* sheet = Sheet(page);
    if (!sheet || !sheet->menu_) return nullptr;
    QMenu* m = sheet->menu_;
    // Rebuilt on each request so the entries match the editor's state now, such as undo
    // availability and selection.
    m->clear();
    TQBEditor* ed = sheet->editor_;
    bool php = page->Kind == PageKind::Php;
    m->addAction(QStringLiteral("Rename"), this, [this, sheet] {
        if (sheet->page_) RenamePage(sheet->page_);
    });
    m->addSeparator();
    // PHP pages get Save only when the callback for it is set, since they are not written as
    // modules here.
    if (ed && (!php || SavePhpPage))
        m->addAction(QStringLiteral("Save"), this, [this, sheet] {
            if (sheet->page_) SavePage(sheet->page_);
        });
    if (ed && (!php || SavePhpPageAs))
        m->addAction(QStringLiteral("Save As"), this, [this, sheet] {
            if (sheet->page_) SavePageAs(sheet->page_);
        });
    m->addAction(QStringLiteral("Close"), this, [this, sheet] {
        if (sheet->page_) RequestClose(sheet->page_);
    });
    if (ed) {
        m->addSeparator();
        QAction* undo = m->addAction(QStringLiteral("Undo"), ed, &QsciScintilla::undo);
        undo->setShortcut(QKeySequence(QStringLiteral("Ctrl+Z")));
        undo->setEnabled(ed->isUndoAvailable());
        QAction* redo = m->addAction(QStringLiteral("Redo"), ed, &QsciScintilla::redo);
        redo->setShortcut(QKeySequence(QStringLiteral("Shift+Ctrl+Z")));
        redo->setEnabled(ed->isRedoAvailable());
        m->addSeparator();
        bool selected = ed->hasSelectedText();
        QAction* cut = m->addAction(QStringLiteral("Cut"), ed, &QsciScintilla::cut);
        cut->setShortcut(QKeySequence(QStringLiteral("Ctrl+X")));
        cut->setEnabled(selected);
        QAction* copy = m->addAction(QStringLiteral("Copy"), ed, &QsciScintilla::copy);
        copy->setShortcut(QKeySequence(QStringLiteral("Ctrl+C")));
        copy->setEnabled(selected);
        QAction* paste = m->addAction(QStringLiteral("Paste"), ed, &QsciScintilla::paste);
        paste->setShortcut(QKeySequence(QStringLiteral("Ctrl+V")));
        QAction* del =
            m->addAction(QStringLiteral("Delete"), ed, &QsciScintilla::removeSelectedText);
        del->setEnabled(selected);
        QAction* all = m->addAction(QStringLiteral("Select All"), ed, [ed] { ed->selectAll(); });
        all->setShortcut(QKeySequence(QStringLiteral("Ctrl+A")));
    }
    // One separator serves both the font size and print entries.
    if ((ed && AskFontSize) || (ed && PrintPage)) m->addSeparator();
    if (ed && AskFontSize)
        m->addAction(QStringLiteral("Font Size"), this, [this, sheet] {
            if (!sheet->editor_) return;
            std::optional<int> size = AskFontSize(Q(MsgEditorFontSize), sheet->editor_->FontSize());
            if (!size) return;
            sheet->editor_->SetFontSize(*size);
            // Stored so editors made later use the new size too.
            fontSize_ = *size;
            emit EditorFontSizeChanged(*size);
        });
    // Table pages have their own font size, offered only when all three callbacks are set.
    if (page->Kind == PageKind::Table && AskFontSize && TableFontSize && SetTableFontSize) {
        m->addSeparator();
        m->addAction(QStringLiteral("Font Size"), this, [this, sheet] {
            if (!sheet->page_) return;
            std::optional<int> size =
                AskFontSize(Q(MsgTableFontSize), TableFontSize(*sheet->page_));
            if (size && sheet->page_) SetTableFontSize(*sheet->page_, *size);
        });
    }
    if (ed && PrintPage)
        m->addAction(QStringLiteral("Print"), this, [this, sheet] {
            if (sheet->editor_) PrintPage(*sheet->editor_);
        });
    return m;
}

void TPageListControl::ShowMenu(TPageSheet* sheet, QWidget* at, const QPoint& pos) {
    // Menus open only for sheets that still have a page.
    if (QMenu* menu = sheet->page_ ? PageMenu(sheet->page_) : nullptr)
        menu->popup(at->mapToGlobal(pos));
}

bool TPageListControl::RenamePage(TPage* page) {
    if (!page || !AskNewTabName) return false;
    std::optional<QString> name = AskNewTabName();
    if (!name) return false;
    std::string n = name->toStdString();
    // The page list judges the name; on refusal the message is titled name-exists only for
    // NotIdentifier.
    TRenameResult result = pages_.Rename(*page, n);
    if (result != TRenameResult::Renamed) {
        QString title =
            result == TRenameResult::NotIdentifier ? Q(MsgModuleNameExistsTitle) : QString();
        Message(Q(RenameMessage(result, n)), title);
        return false;
    }
    // Tab text and object name change only after a successful rename.
    if (TPageSheet* sheet = Sheet(page)) {
        sheet->setObjectName(*name);
        tabs_->setTabText(tabs_->indexOf(sheet), *name);
    }
    return true;
}

bool TPageListControl::WriteModule(TPage* page, const QString& path) {
    TQBEditor* editor = Editor(page);
    if (!editor) return false;
    QString error;
    // The editor's modified state is cleared only when the file was written.
    if (!editor->SaveCompressedFile(path, &error)) {
        Message(error);
        return false;
    }
    editor->setModified(false);
    return true;
}

bool TPageListControl::SavePage(TPage* page) {
    if (!page) return false;
    if (page->Kind == PageKind::Php) return SavePhpPage && SavePhpPage(*page);
    if (!Editor(page)) return false;
    std::string path;
    // A page with no full name, or one from which no path can be made, falls back to Save As.
    if (page->FullName.empty() ||
        !ModuleFilePath(moduleFolder_.toStdString(), page->FullName, path))
        return SavePageAs(page);
    return WriteModule(page, QString::fromStdString(path));
}

bool TPageListControl::SavePageAs(TPage* page) {
    if (!page) return false;
    if (page->Kind == PageKind::Php) return SavePhpPageAs && SavePhpPageAs(*page);
    if (!Editor(page) || !AskSaveFileName) return false;
    QString chosen = AskSaveFileName(moduleFolder_);
    if (chosen.isEmpty()) return false;
    // The module extension is applied to the chosen name before writing.
    chosen = QString::fromStdString(WithModuleExtension(chosen.toStdString()));
    if (!WriteModule(page, chosen)) return false;
    // The folder is remembered only after a successful write.
    moduleFolder_ = QFileInfo(chosen).absolutePath();
    emit ModuleFolderChanged(moduleFolder_);
    return true;
}

bool TPageListControl::ImportNameFree(const QString& name) {
    // A file whose base name is already a page name is refused with a message.
    if (!pages_.NameInUse(name.toStdString())) return true;
    Message(Q(ModuleOpenMessage(name.toStdString())));
    return false;
}

bool TPageListControl::ImportModule() {
    if (!AskOpenFileName) return false;
    const QString chosen =
        AskOpenFileName(moduleFolder_, QStringLiteral("Quorbel module files (*.qbm *.QBM)"));
    if (chosen.isEmpty()) return false;
    const QFileInfo file(chosen);
    if (!ImportNameFree(file.completeBaseName())) return false;
    // The modules its USES line names are looked for beside it.
    moduleFolder_ = file.absolutePath();
    emit ModuleFolderChanged(moduleFolder_);
    // The page takes the file's base name: "stats.qbm" gives page "stats".
    return LoadModule(file.completeBaseName(), chosen);
}

bool TPageListControl::LoadModule(const QString& name, const QString& path) {
    // The loader is handed this control and the folder just stored.
    TModuleLoader loader(*this, moduleFolder_.toStdString());
    if (loader.Load(name.toStdString(), path.toStdString())) return true;
    // A refused name has had its message from CreatePage already.
    if (loader.Problem() != MsgModuleNameExists) Message(Q(loader.Problem()));
    return false;
}

bool TPageListControl::ImportDataSheet() {
    if (!AskOpenFileName) return false;
    const QString chosen = AskOpenFileName(pictureFolder_, QString());
    if (chosen.isEmpty()) return false;
    const QFileInfo file(chosen);
    if (!ImportNameFree(file.completeBaseName())) return false;
    QFile in(chosen);
    if (!in.open(QIODevice::ReadOnly)) {
        Message(in.errorString());
        return false;
    }
    const QByteArray bytes = in.readAll();
    // The page is created only after the file has been read, so a read failure leaves no page.
    const std::string text =
        DataSheetFileText(std::string_view(bytes.constData(), size_t(bytes.size())));
    TPage* page = CreatePage(file.completeBaseName(), PageKind::DataSheet);
    if (!page) return false;
    if (TQBEditor* editor = Editor(page)) {
        editor->SetText(text);
        editor->setModified(false);
    }
    // Remembered only once the page exists.
    pictureFolder_ = file.absolutePath();
    emit PictureFolderChanged(pictureFolder_);
    return true;
}

TPage* TPageListControl::AddModulePage(const std::string& name, std::string_view text) {
    return AddPage(Q(name), PageKind::Program, text);
}

bool TPageListControl::RenameModulePage(TPage& page, const std::string& name) {
    // Tab text follows only when the list accepted the new name.
    if (!quorbel::RenameModulePage(pages_, page, name)) return false;
    if (TPageSheet* sheet = Sheet(&page)) {
        sheet->setObjectName(Q(name));
        tabs_->setTabText(tabs_->indexOf(sheet), Q(name));
    }
    return true;
}

bool TPageListControl::RequestClose(TPage* page) {
    if (!page) return false;
    TQBEditor* editor = Editor(page);
    // Program and data sheet pages always ask; PHP pages ask only when modified.
    bool ask = page->Kind == PageKind::Program || page->Kind == PageKind::DataSheet ||
               (page->Kind == PageKind::Php && editor && editor->isModified());
    // Without AskSaveChanges the page closes with no question.
    if (ask && AskSaveChanges) {
        TAnswer answer = AskSaveChanges(Q(MsgSaveChanges));
        if (answer == TAnswer::Cancel) return false;
        // A save that fails or is cancelled keeps the page, so its text is not lost.
        if (answer == TAnswer::Yes && !SavePage(page)) return false;
    }
    // Reached on No, on a successful save, or when nothing was asked.
    ClosePage(page);
    return true;
}

} // namespace quorbel
