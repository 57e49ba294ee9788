/*
 * Drives a page list control and its program editors with Qt events and direct calls, then a whole
 * main window, and checks styling, error marks, closing and splitting, naming rules, compressed
 * module files, the function panel and the page menu. The fixture answers every question the
 * control would ask through its callback members, so a test sets answer_, newName_ or saveName_
 * before the call that asks. Typed text goes in as key events, and styles are read only after
 * Scintilla has been made to colour the whole text. The window fixture waits on the program
 * state's busy flag, because the calculation runs on its own thread and its results arrive only
 * through processed events.
 */
#include <QApplication>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QSplitter>
#include <QTabWidget>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "app/MainWindow.h"
#include "app/PageView.h"
#include "app/pages/Editors.h"
#include "app/pages/HighLightLexer.h"
#include "app/pages/PageListControl.h"
#include "app/pages/ProgPanelWidget.h"
#include "calc/Errors.h"
#include "documents/SettingsStore.h"
#include "pages/ModuleText.h"
#include "platform/QtText.h"
#include "values/ValueState.h"
#include "worksheet/State.h"

namespace quorbel {
namespace {

// One message the control showed, kept in order so a test can check both its text and its title.
struct TMessage {
    QString Text, Title;
};

// A page control over a stand-in grid, with every question answered by the test.
class ProgramEditorTest : public ::testing::Test {
protected:
    // Each test gets a fresh control over an empty page list, with every callback wired to a
    // fixture field so no dialog can open and block the test.
    void SetUp() override {
        // The grid is created without a parent; the tests find it under the control or a splitter,
        // so it goes when the control goes and needs no delete of its own.
        grid_ = new QWidget;
        control_ = std::make_unique<TPageListControl>(pages_, grid_);
        // Names are matched after uppercasing, so "log10" and "Sin" in the rename and create tests
        // are refused just as "LOG10" and "SIN" would be.
        control_->SetReservedCheck([](std::string_view name) {
            std::string upper(name);
            std::transform(upper.begin(), upper.end(), upper.begin(), ::toupper);
            return upper == "SIN" || upper == "LOG10";
        });
        // Messages are recorded, not shown; the rename test clears this list before each case and
        // expects either no entry or exactly one.
        control_->ShowMessage = [this](const QString& text, const QString& title) {
            messages_.push_back({text, title});
        };
        // Every save question gets whatever answer_ holds when it is asked; the default No lets
        // pages close without being saved.
        control_->AskSaveChanges = [this](const QString&) { return answer_; };
        // An empty optional stands for a cancelled name dialog: the rename case with std::nullopt
        // expects no rename and no message.
        control_->AskNewTabName = [this] { return newName_; };
        // The save dialog answers with saveName_, empty unless a Save As test sets a path.
        control_->AskSaveFileName = [this](const QString&) { return saveName_; };
        control_->resize(600, 400);
        control_->show();
    }

    void TearDown() override {
        // The control is destroyed first, then deferred deletions are flushed, so widgets
        // scheduled with deleteLater during the test are gone before the next test builds its own.
        control_.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // Tabs() is tested in the loop condition because it can be null; the helper then returns an
    // empty list instead of touching a missing tab widget.
    std::vector<QString> TabTexts() const {
        std::vector<QString> texts;
        for (int i = 0; control_->Tabs() && i < control_->Tabs()->count(); ++i)
            texts.push_back(control_->Tabs()->tabText(i));
        return texts;
    }

    static void Type(QWidget* w, const QString& text) {
        for (QChar c : text) {
            // A space maps to Qt::Key_Space; any other character uses its uppercase code point as
            // the key, which for ASCII letters equals the Qt key code, so 'w' becomes 0x57,
            // Qt::Key_W. The event text keeps the original character, so lowercase survives.
            int key = c == QChar(u' ') ? int(Qt::Key_Space) : int(c.toUpper().unicode());
            QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, QString(c));
            QApplication::sendEvent(w, &press);
        }
    }

    static int StyleAt(TQBEditor* ed, int pos) {
        // Scintilla styles lazily, so the whole text, from 0 to the end given as -1, is coloured
        // before the style at pos is read; otherwise a fresh edit could report a position not yet
        // styled.
        ed->SendScintilla(QsciScintillaBase::SCI_COLOURISE, 0UL, -1L);
        return int(ed->SendScintilla(QsciScintillaBase::SCI_GETSTYLEAT, (unsigned long)pos));
    }

    // The page list outlives nothing: the control is built over it in SetUp and destroyed in
    // TearDown before it.
    TPageList pages_;
    QWidget* grid_ = nullptr;
    std::unique_ptr<TPageListControl> control_;
    std::vector<TMessage> messages_;
    TPageListControl::TAnswer answer_ = TPageListControl::TAnswer::No;
    std::optional<QString> newName_;
    QString saveName_;
};

using Texts = std::vector<QString>;

TEST_F(ProgramEditorTest, TypedKeywordIsStyled) {
    // The first new page is named M2 and becomes the active tab, listed after the worksheet tab
    // "Sheet".
    TPage* page = control_->NewPage(PageKind::Program);
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(TabTexts(), (Texts{"Sheet", "M2"}));
    EXPECT_EQ(control_->ActivePage(), page);
    TQBEditor* ed = control_->Editor(page);
    ASSERT_NE(ed, nullptr);
    Type(ed, "while x do");
    EXPECT_EQ(ed->Text(), "while x do\r\n");
    // The compiler reads the same text through the page directory.
    EXPECT_EQ(control_->Directory().PageText(0), "while x do\r\n");
    // Positions 0 and 4 are the first and last letters of "while", 6 is the "x" and 8 the "d" of
    // "do".
    EXPECT_EQ(StyleAt(ed, 0), THighLight::StyleOf(THlAttr::ReservedWord));
    EXPECT_EQ(StyleAt(ed, 4), THighLight::StyleOf(THlAttr::ReservedWord));
    EXPECT_EQ(StyleAt(ed, 6), THighLight::StyleOf(THlAttr::Identifier));
    EXPECT_EQ(StyleAt(ed, 8), THighLight::StyleOf(THlAttr::ReservedWord));

    // Trailing blanks are trimmed and every line ends in CR LF, the last one too.
    ed->setText("a := 1   \n\n  b\n");
    EXPECT_EQ(ed->Text(), "a := 1\r\n\r\n  b\r\n");
}

// An open comment colours the lines after it, and closing it earlier recolours them.
TEST_F(ProgramEditorTest, CommentStateCarriesOverLines) {
    TQBEditor* ed = control_->Editor(control_->NewPage(PageKind::Program));
    ed->setText("x (* open\nstill\nend *) Sin(1)\nLog5");
    int still = int(ed->SendScintilla(QsciScintillaBase::SCI_POSITIONFROMLINE, 1UL));
    int sin = int(ed->SendScintilla(QsciScintillaBase::SCI_POSITIONFROMLINE, 2UL)) + 7;
    int log = int(ed->SendScintilla(QsciScintillaBase::SCI_POSITIONFROMLINE, 3UL));
    EXPECT_EQ(StyleAt(ed, still), THighLight::StyleOf(THlAttr::Comment));
    EXPECT_EQ(StyleAt(ed, sin), THighLight::StyleOf(THlAttr::Function));
    EXPECT_EQ(StyleAt(ed, log), THighLight::StyleOf(THlAttr::Function));
    // Remove the "(*": the next line is no comment any more.
    ed->SendScintilla(QsciScintillaBase::SCI_DELETERANGE, 2UL, 2L);
    EXPECT_EQ(StyleAt(ed, still - 2), THighLight::StyleOf(THlAttr::Identifier));
}

TEST_F(ProgramEditorTest, ErrorLineIsMarked) {
    TErrorsScope errors;
    TPage* page = control_->NewPage(PageKind::Program);
    TQBEditor* ed = control_->Editor(page);
    ed->SetText("x:=1\r\ny:=undeclared\r\nz:=3\r\n");
    // With the worksheet in front the editor is not the active page, so MarkError has to bring the
    // page forward itself.
    control_->Tabs()->setCurrentIndex(0); // the worksheet in front
    ASSERT_FALSE(ed->IsActivePage());

    // The compiler names the page's editor and the character position in its text.
    // Positions count from 1.
    int pos = int(control_->Directory().PageText(0).find("undeclared")) + 1;
    Errors().SetErrorSource(control_->Directory().PageEditor(0), "M2");
    SetError(434, pos, 0);
    EXPECT_EQ(Errors().ErrorReport(), "Error in M2(2): " + std::string(ErrorTableText(434)));
    // Marking activates the page, sets the error line and puts the cursor on the error: line index
    // 1 and column 3, just after "y:=", because QScintilla counts lines and columns from 0 while
    // ErrorLine counts from 1.
    Errors().MarkError(nullptr);
    EXPECT_TRUE(ed->IsActivePage());
    EXPECT_EQ(ed->ErrorLine(), 2);
    EXPECT_NE(ed->markersAtLine(1), 0u);
    EXPECT_EQ(ed->markersAtLine(0), 0u);
    int line = -1, index = -1;
    ed->getCursorPosition(&line, &index);
    EXPECT_EQ(line, 1);
    EXPECT_EQ(index, 3);

    // Any key clears the mark and tells the window to clear its error display.
    int cleared = 0;
    // The lambda counts EditorKeyPressed signals; exactly one is expected for the single Right key
    // sent below.
    QObject::connect(control_.get(), &TPageListControl::EditorKeyPressed, [&] { ++cleared; });
    QKeyEvent key(QEvent::KeyPress, Qt::Key_Right, Qt::NoModifier);
    QApplication::sendEvent(ed, &key);
    EXPECT_EQ(ed->ErrorLine(), 0);
    EXPECT_EQ(ed->markersAtLine(1), 0u);
    EXPECT_EQ(cleared, 1);

    // Closing the page leaves no editor behind in the error record.
    ed->SetErrorLine(3);
    control_->ClosePage(page);
    EXPECT_EQ(Errors().Pending().Editor, nullptr);
}

TEST_F(ProgramEditorTest, CloseWithoutAndWithSplit) {
    TPage* page = control_->NewPage(PageKind::Program);
    // The comparison with false expects true: an unmodified program page closes at once, no page
    // is shown and the grid is back under the control, visible.
    EXPECT_FALSE(control_->RequestClose(page) == false);
    EXPECT_FALSE(control_->PagesShown());
    EXPECT_EQ(grid_->parentWidget(), control_.get());
    EXPECT_TRUE(grid_->isVisible());

    // A share of 0.1 of 300 pixels would leave 30 for the grid, but the check below finds 100, and
    // the stored share follows the width actually given, 100 / 300 = 1/3.
    control_->SetSplitShare(0.1);
    control_->SetSplitMode(true);
    control_->resize(300, 200);
    // The data sheet takes the name M2 again because the first program page was closed.
    page = control_->NewPage(PageKind::DataSheet);
    // Layout events are processed before widths are measured.
    QCoreApplication::processEvents();
    EXPECT_EQ(TabTexts(), (Texts{"M2"}));
    // In split mode the grid sits in a splitter instead of a tab, which is why only "M2" is
    // listed.
    auto* splitter = qobject_cast<QSplitter*>(grid_->parentWidget());
    ASSERT_NE(splitter, nullptr);
    EXPECT_EQ(grid_->width(), 100);
    EXPECT_NEAR(control_->SplitShare(), 1.0 / 3, 1e-9);

    // Split off brings the worksheet back as the first tab.
    control_->SetSplitMode(false);
    EXPECT_EQ(TabTexts(), (Texts{"Sheet", "M2"}));
    control_->SetSplitMode(true);
    EXPECT_EQ(TabTexts(), (Texts{"M2"}));

    // Cancel refuses the close and leaves the page shown; No then closes it and the grid returns
    // to the control.
    answer_ = TPageListControl::TAnswer::Cancel;
    EXPECT_FALSE(control_->RequestClose(page));
    EXPECT_TRUE(control_->PagesShown());
    answer_ = TPageListControl::TAnswer::No;
    EXPECT_TRUE(control_->RequestClose(page));
    EXPECT_FALSE(control_->PagesShown());
    EXPECT_EQ(grid_->parentWidget(), control_.get());
}

TEST_F(ProgramEditorTest, RenameAndCreateRefusals) {
    TPage* page = control_->NewPage(PageKind::Program);
    control_->NewPage(PageKind::Program);
    // Each case fixes the name dialog's answer, whether the rename succeeds, and the single
    // message expected, if any.
    struct Case {
        std::optional<QString> Name;
        bool Renamed;
        QString Message, Title;
    } cases[] = {
        {std::nullopt, false, {}, {}},
        {"", false, "No name declared", ""},
        {"M3", false, "Tab name \"M3\" redeclared", ""},
        {"log10", false, "Tab name \"log10\" redeclared", ""},
        {"a-b", false, "Module name already exists", "Error Message"},
        {"Prog", true, {}, {}},
    };
    for (const auto& c : cases) {
        messages_.clear();
        newName_ = c.Name;
        // The streamed name, or "-" for a cancelled dialog, tells which case failed.
        EXPECT_EQ(control_->RenamePage(page), c.Renamed) << c.Name.value_or("-").toStdString();
        if (c.Message.isEmpty()) {
            EXPECT_TRUE(messages_.empty());
            continue;
        }
        ASSERT_EQ(messages_.size(), 1u);
        EXPECT_EQ(messages_[0].Text, c.Message);
        EXPECT_EQ(messages_[0].Title, c.Title);
    }
    EXPECT_EQ(TabTexts(), (Texts{"Sheet", "Prog", "M3"}));
    // The tab now reads "Prog" while FullName still reads "M2".
    EXPECT_EQ(page->FullName, "M2");

    messages_.clear();
    // Each refused creation leaves one message: "Sin" is reserved, "Prog" is taken after the
    // rename, and "../x" and "" are refused too; only the first message is checked.
    for (const char* refused : {"Sin", "Prog", "../x", ""})
        EXPECT_EQ(control_->CreatePage(refused, PageKind::Program), nullptr) << refused;
    ASSERT_EQ(messages_.size(), 4u);
    EXPECT_EQ(messages_[0].Text, "Module name already exists");
    EXPECT_EQ(messages_[0].Title, "Error Message");
    EXPECT_EQ(TabTexts().size(), 3u);
    // The default name skips what is taken.
    EXPECT_EQ(control_->NewPage(PageKind::Php)->Name, "M2");
    // A new PHP page starts from a template holding its opening and closing tags, each line ending
    // in CR LF.
    EXPECT_EQ(control_->Editor(control_->ActivePage())->Text(), "<?PHP\r\n\r\n?>\r\n");
}

TEST_F(ProgramEditorTest, SaveModuleAndLoadItBack) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    control_->SetModuleFolder(dir.path());
    TPage* page = control_->NewPage(PageKind::Program);
    TQBEditor* ed = control_->Editor(page);
    // The text holds two bytes above 0x7F, so the round trip checks that non-ASCII bytes survive
    // compression unchanged.
    const std::string text = "PROGRAM M2\r\n\r\n  x:=\"\xE4\xFC\" // a\r\nEND\r\n";
    ed->SetText(text);
    ASSERT_TRUE(control_->SavePage(page));
    // The file is named after the page, with the .qbm extension, in the module folder set above.
    QFile file(dir.filePath("M2.qbm"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    QByteArray bytes = file.readAll();
    std::string inflated;
    // The file is compressed; inflating its bytes must give back the exact text, CR LF line ends
    // included.
    ASSERT_TRUE(
        InflatePageText(std::string_view(bytes.constData(), size_t(bytes.size())), inflated));
    EXPECT_EQ(inflated, text);

    TPage* other = control_->NewPage(PageKind::DataSheet);
    TQBEditor* otherEd = control_->Editor(other);
    otherEd->setText("old");
    // Loading replaces "old" with the saved text and leaves the editor unmodified, as a file just
    // read should be.
    ASSERT_TRUE(otherEd->LoadCompressedFile(dir.filePath("M2.qbm")));
    EXPECT_EQ(otherEd->Text(), text);
    EXPECT_FALSE(otherEd->isModified());

    // Save As appends the extension and moves the module folder.
    QTemporaryDir dir2;
    // No extension is given, so the check below looks for "copy.qbm".
    saveName_ = dir2.filePath("copy");
    QString folder;
    QObject::connect(control_.get(), &TPageListControl::ModuleFolderChanged,
                     [&](const QString& f) { folder = f; });
    ASSERT_TRUE(control_->SavePageAs(page));
    EXPECT_TRUE(QFile::exists(dir2.filePath("copy.qbm")));
    // The signal carries the absolute folder of the new file, which becomes the module folder.
    EXPECT_EQ(folder, QDir(dir2.path()).absolutePath());

    // A corrupt file leaves the editor as it was.
    {
        TErrorsScope errors;
        QFile bad(dir.filePath("bad.qbm"));
        ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
        bad.write("not compressed");
        bad.close();
        QString error;
        // A file that is not compressed fails with a non-empty error string and leaves the text
        // loaded before.
        EXPECT_FALSE(otherEd->LoadCompressedFile(dir.filePath("bad.qbm"), &error));
        EXPECT_FALSE(error.isEmpty());
        EXPECT_EQ(otherEd->Text(), text);
    }

    // "Yes" with a save that fails keeps the page and its text.
    control_->SetModuleFolder(dir.filePath("missing/folder"));
    answer_ = TPageListControl::TAnswer::Yes;
    messages_.clear();
    EXPECT_FALSE(control_->RequestClose(page));
    EXPECT_EQ(messages_.size(), 1u);
    EXPECT_EQ(control_->Editor(page), ed);
}

TEST_F(ProgramEditorTest, ProgramPanel) {
    // The text has two visible functions, f and g, and one inside a comment that must not be
    // listed; the lowercase "function g" is found as well.
    TPage* page = control_->AddPage(
        "Lib", PageKind::Program,
        "FUNCTION f(a, (b))\r\n  result:=a\r\nEND\r\n(* FUNCTION hidden *)\r\nfunction g\r\n");
    ASSERT_NE(page, nullptr);
    TPageSheet* sheet = control_->Sheet(page);
    TProgPanel* panel = sheet->ProgPanel();
    ASSERT_NE(panel, nullptr);
    ASSERT_EQ(panel->EntryCount(), 2);
    EXPECT_EQ(panel->Entry(0)->text(), "f");
    // An entry shows the bare name and keeps the whole header, parameters included, in its tool
    // tip.
    EXPECT_EQ(panel->Entry(0)->toolTip(), "f(a, (b))");
    EXPECT_EQ(panel->Entry(1)->toolTip(), "g");
    // Adding a page with its text does not count as a change of the editor.
    EXPECT_FALSE(sheet->Editor()->isModified());

    std::vector<QString> inserted;
    QObject::connect(control_.get(), &TPageListControl::InsertText,
                     [&](const QString& t) { inserted.push_back(t); });
    QWidget* entry = panel->Entry(0);
    QPointF at(5, 5);
    // Press, release and double click at (5, 5) of the entry together produce two inserts: the
    // name qualified with the page, then the parameter list.
    QMouseEvent press(QEvent::MouseButtonPress, at, entry->mapToGlobal(at), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QMouseEvent release(QEvent::MouseButtonRelease, at, entry->mapToGlobal(at), Qt::LeftButton,
                        Qt::NoButton, Qt::NoModifier);
    QMouseEvent dbl(QEvent::MouseButtonDblClick, at, entry->mapToGlobal(at), Qt::LeftButton,
                    Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(entry, &press);
    QApplication::sendEvent(entry, &release);
    QApplication::sendEvent(entry, &dbl);
    EXPECT_EQ(inserted, (Texts{"Lib.f", "(a, (b))"}));

    // A drag of more than 3 pixels is no click.
    inserted.clear();
    // From (5, 5) to (5, 15) is 10 pixels, beyond the 3-pixel limit, so the release after the move
    // inserts nothing.
    QPointF far(5, 15);
    QMouseEvent move(QEvent::MouseMove, far, entry->mapToGlobal(far), Qt::NoButton, Qt::LeftButton,
                     Qt::NoModifier);
    QMouseEvent releaseFar(QEvent::MouseButtonRelease, far, entry->mapToGlobal(far), Qt::LeftButton,
                           Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(entry, &press);
    QApplication::sendEvent(entry, &move);
    QApplication::sendEvent(entry, &releaseFar);
    EXPECT_TRUE(inserted.empty());

    // Remake reads the text again.
    sheet->Editor()->SetText("FUNCTION h(x)\r\n");
    // Emitting the signal by hand makes the panel read the editor again; f and g are replaced by h
    // alone.
    emit panel->RemakeRequested();
    ASSERT_EQ(panel->EntryCount(), 1);
    EXPECT_EQ(panel->Entry(0)->toolTip(), "h(x)");
    control_->SetProgramPanelsShown(false);
    EXPECT_FALSE(panel->isVisible());
    control_->SetProgramPanelsShown(true);
    EXPECT_TRUE(panel->isVisible());
}

std::vector<QString> MenuTexts(QMenu* menu) {
    // Separators are listed as "-" so the expected lists show the menu's layout.
    std::vector<QString> texts;
    for (QAction* a : menu->actions())
        texts.push_back(a->isSeparator() ? QString("-") : a->text());
    return texts;
}

TEST_F(ProgramEditorTest, PageMenu) {
    TPage* page = control_->NewPage(PageKind::Program);
    // Indexes into the base menu: 0 Rename, 2 Save, 3 Save As, 4 Close, 6 Undo, 7 Redo.
    const Texts editing{"-", "Undo", "Redo", "-", "Cut", "Copy", "Paste", "Delete", "Select All"};
    Texts expected{"Rename", "-", "Save", "Save As", "Close"};
    expected.insert(expected.end(), editing.begin(), editing.end());
    EXPECT_EQ(MenuTexts(control_->PageMenu(page)), expected);

    // Commands that need other parts appear once those are wired in.
    int asked = 0;
    // With both callbacks set the menu grows by a separator, Font Size and Print; the font
    // question receives the current size 10 and answers 14.
    control_->AskFontSize = [&](const QString& prompt, int current) -> std::optional<int> {
        EXPECT_EQ(prompt, "Editor font size");
        EXPECT_EQ(current, 10);
        ++asked;
        return 14;
    };
    control_->PrintPage = [](TQBEditor&) {};
    QMenu* menu = control_->PageMenu(page);
    Texts full = expected;
    full.insert(full.end(), {"-", "Font Size", "Print"});
    EXPECT_EQ(MenuTexts(menu), full);
    int stored = 0;
    QObject::connect(control_.get(), &TPageListControl::EditorFontSizeChanged,
                     [&](int size) { stored = size; });
    // full.size() - 2 is "Font Size", the entry before the last one, "Print".
    menu->actions()[size_t(full.size() - 2)]->trigger();
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(stored, 14);
    EXPECT_EQ(control_->Editor(page)->FontSize(), 14);

    // Undo follows the editor.
    TQBEditor* ed = control_->Editor(page);
    // Nothing is typed yet, so Undo at index 6 is disabled.
    EXPECT_FALSE(menu->actions()[6]->isEnabled());
    Type(ed, "ab");
    // The menu is fetched again so its enabled states follow the editor after typing.
    menu = control_->PageMenu(page);
    EXPECT_TRUE(menu->actions()[6]->isEnabled());
    menu->actions()[6]->trigger();
    // After the undo, Redo at index 7 is enabled in a freshly fetched menu.
    EXPECT_TRUE(control_->PageMenu(page)->actions()[7]->isEnabled());

    // A PHP page saves through the PHP file commands only.
    control_->PrintPage = nullptr;
    control_->AskFontSize = nullptr;
    TPage* php = control_->NewPage(PageKind::Php);
    Texts phpExpected{"Rename", "-", "Close"};
    phpExpected.insert(phpExpected.end(), editing.begin(), editing.end());
    EXPECT_EQ(MenuTexts(control_->PageMenu(php)), phpExpected);
    // An unmodified PHP page closes without asking.
    answer_ = TPageListControl::TAnswer::Cancel;
    // Cancel would refuse the close if a question were asked, so true shows that none was.
    EXPECT_TRUE(control_->RequestClose(php));

    // Close from the menu itself: the tab goes once the menu has returned.
    answer_ = TPageListControl::TAnswer::No;
    menu = control_->PageMenu(page);
    // Index 4 is Close; the tab goes by a deferred deletion, which is flushed before the check.
    menu->actions()[4]->trigger();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(control_->PagesShown());
}

// Renders a highlighted program offscreen; the picture is kept for a look at it.
TEST_F(ProgramEditorTest, RendersHighlightedProgram) {
    // The text mixes a brace group, a comment across two lines, a line comment, a string with a
    // doubled quote, a $ number, a number with an exponent and function calls, so many styles meet
    // in one picture.
    TPage* page = control_->AddPage("Demo", PageKind::Program,
                                    "PROGRAM Demo\r\n"
                                    "{$X+} (* squares\r\n"
                                    "   and cubes *)\r\n"
                                    "FUNCTION sq(x)\r\n"
                                    "  result := x * x  // square\r\n"
                                    "END\r\n"
                                    "s := \"a\"\"b\" ; n := $FF + 1.5e3\r\n"
                                    "WHILE n > 0 DO n := n div 2; LineTo(n, Log16(n)) END\r\n");
    TQBEditor* ed = control_->Editor(page);
    ed->SetErrorLine(4);
    control_->resize(720, 300);
    QCoreApplication::processEvents();
    // Colouring is forced before grabbing so the picture shows fully styled text.
    ed->SendScintilla(QsciScintillaBase::SCI_COLOURISE, 0UL, -1L);
    QImage image = control_->grab().toImage();
    image.save("/tmp/quorbel_program_editor.png");

    // Counts pixels whose summed red, green and blue differences from the wanted colour stay under
    // 40, so smoothed edges near the exact colour still count.
    auto count = [&](QColor want) {
        int n = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) {
                QColor c = image.pixelColor(x, y);
                n += std::abs(c.red() - want.red()) + std::abs(c.green() - want.green()) +
                         std::abs(c.blue() - want.blue()) <
                     40;
            }
        return n;
    };
    EXPECT_GT(count(ColourFromBgr(0x800000)), 10);  // keywords
    EXPECT_GT(count(ColourFromBgr(0x008000)), 10);  // comments
    // The marked line spans a whole row, so it must cover far more pixels than the scattered
    // keyword and comment text.
    EXPECT_GT(count(ColourFromBgr(0x0000FF)), 100); // the marked line
}

// ---- program pages in the main window ---------------------------------------------------------

// The whole path of a program page: the File menu makes it, the worksheet calls its function,
// the window calculates on its thread, and an error in the page comes back to its editor.
class ProgramPageWindowTest : public ::testing::Test {
protected:
    // Settings go to the in-memory store and the start folder lies in the temporary folder; no
    // start-up message is shown that a test would have to close.
    std::unique_ptr<TMainWindow> Open() {
        TStartOptions options;
        options.Store = &store;
        options.StartFolder = dir.filePath("start").toStdString();
        options.StartMessage = false;
        auto w = std::make_unique<TMainWindow>(options);
        w->resize(1000, 700);
        w->show();
        return w;
    }

    // Press and release both go to the page view, as with a real key stroke.
    static void Key(TMainWindow& w, int key, const QString& text = {}) {
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
        QApplication::sendEvent(w.View(), &press);
        QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, text);
        QApplication::sendEvent(w.View(), &release);
    }
    // Letters use their uppercase code as the Qt key, other characters their own code point; the
    // event text always carries the character typed.
    static void TypeOnPage(TMainWindow& w, const QString& text) {
        for (QChar c : text) {
            const bool letter = c.isLetter();
            Key(w, letter ? int(c.toUpper().unicode()) : int(c.unicode()), QString(c));
        }
    }
    // F8 calculates and reports; the calculation runs on its own thread.
    static bool Calculate(TMainWindow& w) {
        Key(w, Qt::Key_F8);
        return WaitIdle();
    }
    // Events are processed in 20 ms slices until the busy flag clears or 20 seconds pass; one more
    // round then delivers what the calculation thread posted as it finished.
    static bool WaitIdle() {
        QDeadlineTimer deadline(20000);
        do {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
            if (!ProgramState().Busy) {
                QCoreApplication::processEvents();
                return true;
            }
        } while (!deadline.hasExpired());
        return false;
    }

    QTemporaryDir dir;
    TErrorsScope errors;
    TProgramStateScope state;
    TValueStateScope values;
    TMemorySettingsStore store;
};

TEST_F(ProgramPageWindowTest, WorksheetCallsAProgramPageAndItsErrorsComeBack) {
    auto w = Open();
    w->Action(TCommandId::OptionsLongTerm)->trigger(); // page and function names of letters
    w->Action(TCommandId::FileNewProgram)->trigger();
    TPageListControl* pages = w->PageList();
    TPage* program = pages->Pages().Find("M2");
    ASSERT_NE(program, nullptr);
    TQBEditor* editor = pages->Editor(program);
    // f doubles its argument; g sums squares up to n and is not called here.
    editor->SetText("program M2\r\nfunction f(x)\r\n  result = x * 2\r\nend\r\n"
                    "// the squares summed up to n\r\nfunction g(n)\r\n  define s = 0\r\n"
                    "  define i = 1\r\n  while i <= n do\r\n    let s = s + i * i\r\n"
                    "    let i = i + 1\r\n  end\r\n  result = s\r\nend\r\n");

    TEditText& page = w->Page();
    // The cursor at column 0 of row 1 makes the formula fill columns 0 to 9, so the result lands
    // in column 10.
    page.CursorCol = 0;
    page.CursorRow = 1;
    w->View()->setFocus();
    TypeOnPage(*w, "y=M2.f(3)=");
    ASSERT_TRUE(WaitIdle()); // "=" with Auto Calc calculates at once
    ASSERT_TRUE(Calculate(*w));
    // M2.f(3) is 3 * 2 = 6, written right after the final "=".
    EXPECT_EQ(RowText(page, 1), "y=M2.f(3)=6") << w->StatusText().toStdString();
    EXPECT_TRUE(page.Cell(10, 1).Has(XF::Result));
    EXPECT_FALSE(w->StatusIsError()) << w->StatusText().toStdString();
    if (const char* folder = std::getenv("QUORBEL_SCREENSHOTS"))
        w->SaveWorksheet(QDir(folder).filePath("program-page.qbc"));

    // Another page in front; the failing page comes forward with its line marked.
    w->Action(TCommandId::FileNewDataSheet)->trigger();
    ASSERT_NE(pages->ActivePage(), program);
    editor->SetText("program M2\r\nfunction f(x)\r\n  result = x & 2\r\nend\r\n");
    ASSERT_TRUE(Calculate(*w));
    EXPECT_TRUE(w->StatusIsError());
    EXPECT_TRUE(w->StatusText().startsWith("Error in M2(3): ")) << w->StatusText().toStdString();
    EXPECT_EQ(pages->ActivePage(), program);
    EXPECT_EQ(editor->ErrorLine(), 3);
    EXPECT_NE(editor->markersAtLine(2), 0u);
    EXPECT_EQ(RowText(page, 1), "y=M2.f(3)=") << "the old result is gone";
}

} // namespace
} // namespace quorbel
