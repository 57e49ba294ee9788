// The main window with its parts wired in: keys and mouse on the page, undo, the cell
// clipboard, worksheet files with their program pages, the history worksheet and the
// keyboard layouts, driven the way a user drives them.

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <filesystem>
#include <functional>

#include <gtest/gtest.h>

#include "ModalHelper.h"
#include "app/MainWindow.h"
#include "app/PageView.h"
#include "app/boxes/MessageBoxes.h"
#include "app/pages/Editors.h"
#include "app/pages/PageListControl.h"
#include "calc/Errors.h"
#include "display/Format.h"
#include "documents/SettingsStore.h"
#include "platform/QtText.h"
#include "values/ValueState.h"
#include "window/Modes.h"
#include "worksheet/State.h"

namespace quorbel {
namespace {

using test::ClickOnNextModal;
using test::OnNextModal;
using enum TCommandId;

// Worksheet files that can be read but never written: the history cannot be kept.
class TReadOnlyFiles final : public IWorksheetFiles {
public:
    // Both operations report failure: nothing is loaded and no save succeeds, which makes the
    // window ask before it discards a page.
    bool Load(const std::string&, std::string&) override { return false; }
    bool Save(const std::string&) override { return false; }
};

// Open builds a window without showing it, so a test can check a window opened from command-line
// arguments as it starts, and calls Show itself when keys or the mouse are needed.
class WindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        // The start folder must exist before a window opens, since the history file quorbel.his is
        // written there.
        std::filesystem::create_directories(StartFolder());
    }

    std::string StartFolder() const { return dir.filePath("start").toStdString(); }

    // args go in as the command-line arguments and files, when given, replaces the worksheet file
    // access; both default to none.
    std::unique_ptr<TMainWindow> Open(const QStringList& args = {},
                                      IWorksheetFiles* files = nullptr) {
        TStartOptions options;
        options.Arguments = args;
        options.Store = &store;
        options.StartFolder = StartFolder();
        options.StartMessage = false;
        options.Files = files;
        auto w = std::make_unique<TMainWindow>(options);
        // No file dialog may stay open in a test: a question nobody answered is cancelled.
        w->AskOpenFileName = [](const QString&) { return QString(); };
        w->AskSaveFileName = [](const QString&) { return QString(); };
        return w;
    }

    // Shortcuts reach an active window only.
    static void Show(TMainWindow& w) {
        // The fixed size gives the cells a known layout; focus on the view makes typed keys go to
        // the page.
        w.resize(1000, 700);
        w.show();
        w.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
        w.View()->setFocus();
    }

    static QString Row(TMainWindow& w, int row) { return RowText(w.Page(), row); }

    static QString Caption(const TMainWindow& w) { return w.windowTitle(); }

    static QWidget* Grid(TMainWindow& w) { return w.View(); }
    // Mouse positions are cell centres, so a click always lands inside the intended cell.
    static QPoint At(TMainWindow& w, int col, int row) {
        return w.View()->CellRect(col, row).center();
    }
    static void ClickCell(TMainWindow& w, int col, int row) {
        QTest::mouseClick(w.View()->viewport(), Qt::LeftButton, {}, At(w, col, row));
    }
    // Press, move and release go to the viewport, which receives the mouse over the cells.
    static void Drag(TMainWindow& w, int c0, int r0, int c1, int r1) {
        QWidget* port = w.View()->viewport();
        QTest::mousePress(port, Qt::LeftButton, {}, At(w, c0, r0));
        QTest::mouseMove(port, At(w, c1, r1));
        QTest::mouseRelease(port, Qt::LeftButton, {}, At(w, c1, r1));
    }
    // Extra modifiers are added to Control, so Ctrl(w, Qt::Key_Z, Qt::AltModifier) sends
    // Ctrl+Alt+Z.
    static void Ctrl(TMainWindow& w, Qt::Key key, Qt::KeyboardModifiers more = {}) {
        QTest::keyClick(Grid(w), key, Qt::ControlModifier | more);
    }

    // A page with a raised digit, a program page and the FIX display, saved as a worksheet.
    QString SavedWorksheet(const char* name) {
        // Typing "a=x" then Ctrl+2 leaves " a=x2" in row 1 with the 2 raised; FIX is set and M2
        // gets one line of program text.
        auto w = Open();
        Show(*w);
        QTest::keyClicks(Grid(*w), "a=x");
        Ctrl(*w, Qt::Key_2);
        w->findChild<QAbstractButton*>("PanelFIX")->click();
        w->Action(FileNewProgram)->trigger();
        TPage* page = w->PageList()->Pages().Find("M2");
        EXPECT_NE(page, nullptr);
        if (page) w->PageList()->Editor(page)->setText("f(x) = x * 2\r\n");
        const QString path = dir.filePath(QString::fromLatin1(name));
        // The save's result is checked here but the path is returned either way.
        EXPECT_TRUE(w->SaveWorksheet(path));
        return path;
    }

    QTemporaryDir dir;
    TErrorsScope errors;
    TProgramStateScope state;
    TValueStateScope values;
    TMemorySettingsStore store;
};

// ---- typing ----------------------------------------------------------------------------------

TEST_F(WindowTest, KeysReachThePage) {
    // Each case types into a fresh window, then checks row 1, the cursor column and, where given,
    // the cell flags.
    struct {
        const char* Name;
        std::function<void(QWidget*)> Keys;
        QString Row;   // row 1 afterwards; typing starts at (1, 1)
        int CursorCol; // afterwards
        std::function<bool(const TEditText&)> Check;
    } const cases[] = {
        {"characters", [](QWidget* g) { QTest::keyClicks(g, "a=2"); }, " a=2", 4, nullptr},
        {"Ctrl+2 raises a two and types nothing else",
         [](QWidget* g) {
             QTest::keyClicks(g, "x");
             // Ctrl+2 puts a raised "2" in column 2; the "+" that follows in column 3 is no longer
             // raised.
             QTest::keyClick(g, Qt::Key_2, Qt::ControlModifier);
             QTest::keyClicks(g, "+");
         },
         " x2+", 4,
         [](const TEditText& p) {
             return p.Cell(2, 1).Has(XF::Superscript) && !p.Cell(3, 1).Has(XF::Superscript);
         }},
        {"Ctrl with a letter types the letter",
         [](QWidget* g) {
             // Ctrl+B types "b" and Ctrl+Shift+B types "B".
             QTest::keyClick(g, Qt::Key_B, Qt::ControlModifier);
             QTest::keyClick(g, Qt::Key_B, Qt::ControlModifier | Qt::ShiftModifier);
         },
         " bB", 3, nullptr},
        {"Backspace, Left and Delete",
         [](QWidget* g) {
             // "abc" leaves the cursor at 4; Backspace removes "c" (cursor 3), Left moves onto "b"
             // (2) and Delete removes it, leaving " a" with the cursor at 2.
             QTest::keyClicks(g, "abc");
             QTest::keyClick(g, Qt::Key_Backspace);
             QTest::keyClick(g, Qt::Key_Left);
             QTest::keyClick(g, Qt::Key_Delete);
         },
         " a", 2, nullptr},
        {"underscore lowers what follows", [](QWidget* g) { QTest::keyClicks(g, "x_1"); }, " x1", 3,
         [](const TEditText& p) { return p.Cell(2, 1).Has(XF::Subscript); }},
        {"characters beyond ASCII type nothing",
         [](QWidget* g) {
             // Two characters beyond ASCII, one with its own Qt key and one with Key_unknown, both
             // leave row 1 empty and the cursor at column 1.
             QTest::sendKeyEvent(QTest::Click, g, Qt::Key_Adiaeresis, QStringLiteral("\u00E4"),
                                 Qt::NoModifier);
             QTest::sendKeyEvent(QTest::Click, g, Qt::Key_unknown, QStringLiteral("\u4E2D"),
                                 Qt::NoModifier);
         },
         "", 1, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        // A new window per case keeps cursor, text and flags of one case out of the next.
        auto w = Open();
        Show(*w);
        c.Keys(Grid(*w));
        // Row texts begin with a space because typing starts at column 1 and column 0 stays empty;
        // after "a=2" the cursor is at 1 + 3 = 4.
        EXPECT_EQ(Row(*w, 1), c.Row);
        EXPECT_EQ(w->Page().CursorCol, c.CursorCol);
        EXPECT_EQ(w->Page().CursorRow, 1);
        if (c.Check) {
            EXPECT_TRUE(c.Check(w->Page()));
        }
    }
}

TEST_F(WindowTest, ShiftWithArrowsAndTheMouseSelectBlocks) {
    auto w = Open();
    Show(*w);
    ClickCell(*w, 4, 3);
    EXPECT_EQ(w->Page().CursorCol, 4);
    EXPECT_EQ(w->Page().CursorRow, 3);
    QTest::keyClick(Grid(*w), Qt::Key_Right, Qt::ShiftModifier);
    QTest::keyClick(Grid(*w), Qt::Key_Down, Qt::ShiftModifier);
    // Shift+Right then Shift+Down stretch the block from column 4 row 3 to column 5 row 4, while
    // the current cell stays at the corner where the block began.
    EXPECT_EQ(w->Input().Selection, (TRect{4, 3, 5, 4}));
    EXPECT_EQ(w->Page().CursorCol, 4) << "the current cell stays";
    // A plain arrow drops the block and moves the cursor one column.
    QTest::keyClick(Grid(*w), Qt::Key_Right);
    EXPECT_FALSE(w->Input().BlockSelected());
    EXPECT_EQ(w->Page().CursorCol, 5);

    // A drag selects from its press cell to its release cell and puts the cursor on the press
    // cell.
    Drag(*w, 2, 2, 6, 5);
    EXPECT_EQ(w->Input().Selection, (TRect{2, 2, 6, 5}));
    EXPECT_EQ(w->Page().CursorCol, 2);
    EXPECT_EQ(w->Page().CursorRow, 2);
    // Dragging back over the start works the other way round.
    Drag(*w, 6, 5, 3, 1);
    // The block is normalised: pressing at (6, 5) and releasing at (3, 1) gives columns 3 to 6 and
    // rows 1 to 5.
    EXPECT_EQ(w->Input().Selection, (TRect{3, 1, 6, 5}));
}

// ---- undo ------------------------------------------------------------------------------------

TEST_F(WindowTest, UndoAndRedoFromTheKeyboardAndTheMenu) {
    auto w = Open();
    Show(*w);
    EXPECT_EQ(w->Action(EditUndo)->text(), "Undo");
    // The menus show the desktop's keys; the shortcuts of old work behind them.
    EXPECT_TRUE(w->Action(EditUndo)->shortcuts().contains(QKeySequence("Ctrl+Alt+Z")));
    EXPECT_TRUE(w->Action(EditRedo)->shortcuts().contains(QKeySequence("Ctrl+Alt+Y")));
    EXPECT_TRUE(w->Action(EditUndo)->isVisible());

    // Each typed character is one undo step, so "a=2" makes three and sets the modified flag.
    QTest::keyClicks(Grid(*w), "a=2");
    EXPECT_TRUE(w->Page().Modified);
    // Two undos take away "2" and "=", one redo brings "=" back and the Redo action brings "2".
    Ctrl(*w, Qt::Key_Z, Qt::AltModifier);
    EXPECT_EQ(Row(*w, 1), " a=");
    Ctrl(*w, Qt::Key_Z, Qt::AltModifier);
    EXPECT_EQ(Row(*w, 1), " a");
    Ctrl(*w, Qt::Key_Y, Qt::AltModifier);
    EXPECT_EQ(Row(*w, 1), " a=");
    w->Action(EditRedo)->trigger();
    EXPECT_EQ(Row(*w, 1), " a=2");
    w->Action(EditRedo)->trigger(); // nothing left to redo: a beep, no change
    EXPECT_EQ(Row(*w, 1), " a=2");
    // Five undos are more than the three steps; the extra ones stop at the empty page.
    for (int i = 0; i < 5; ++i)
        w->Action(EditUndo)->trigger();
    EXPECT_EQ(Row(*w, 1), "") << "back at the empty page and no further";

    // Typing after an undo starts a new branch; a new page has nothing to undo.
    QTest::keyClicks(Grid(*w), "b");
    EXPECT_EQ(Row(*w, 1), " b");
    // Clear starts a new page without undo steps, so the undo after it leaves row 1 empty instead
    // of bringing back "b".
    w->PRButtonClearClick();
    w->Action(EditUndo)->trigger();
    EXPECT_EQ(Row(*w, 1), "");
}

TEST_F(WindowTest, UndoBringsBackTheDisplayModesOfTheStep) {
    auto w = Open();
    Show(*w);
    QTest::keyClicks(Grid(*w), "a");
    // "a" is typed in the starting mode, RAD, and "b" after DEG; undoing "b" restores the modes of
    // the "a" step, and redo restores DEG.
    w->findChild<QAbstractButton*>("PanelDEG")->click();
    QTest::keyClicks(Grid(*w), "b");
    w->findChild<QAbstractButton*>("PanelRAD")->click();
    w->Action(EditUndo)->trigger();
    EXPECT_EQ(Row(*w, 1), " a");
    EXPECT_TRUE(ValueState().AngleRadians) << "the step with \"a\" was taken in RAD";
    w->Action(EditRedo)->trigger();
    EXPECT_FALSE(ValueState().AngleRadians);
}

// ---- the cell clipboard ----------------------------------------------------------------------

TEST_F(WindowTest, CopyAndPasteACellRectangle) {
    auto w = Open();
    Show(*w);
    // "x" with Ctrl+2 puts x and a raised 2 in columns 1 and 2 of row 1, and "ab" goes to columns
    // 1 and 2 of row 2.
    QTest::keyClicks(Grid(*w), "x");
    Ctrl(*w, Qt::Key_2);
    ClickCell(*w, 1, 2);
    QTest::keyClicks(Grid(*w), "ab");

    // The 2 by 2 block is also put on the clipboard as text lines; carriage returns are removed
    // before comparing since only the line split matters.
    Drag(*w, 1, 1, 2, 2);
    Ctrl(*w, Qt::Key_C);
    EXPECT_EQ(QApplication::clipboard()->text().remove(u'\r'), "x2\nab");

    ClickCell(*w, 5, 4);
    // Pasting at (5, 4) puts the block's top left corner there: five leading spaces, and the
    // raised 2 lands in column 6.
    Ctrl(*w, Qt::Key_V);
    EXPECT_EQ(Row(*w, 4), "     x2");
    EXPECT_EQ(Row(*w, 5), "     ab");
    EXPECT_TRUE(w->Page().Cell(6, 4).Has(XF::Superscript)) << "pasted cells keep their flags";
    EXPECT_EQ(Row(*w, 1), " x2") << "a copy leaves the page as it was";

    // The paste is one step.
    Ctrl(*w, Qt::Key_Z, Qt::AltModifier);
    EXPECT_EQ(Row(*w, 4), "");
    EXPECT_EQ(Row(*w, 5), "");

    // Cut takes the cells away and keeps them for a paste.
    Drag(*w, 1, 1, 2, 2);
    // Ctrl+X empties rows 1 and 2; the paste at (3, 6) brings the block back with its raised 2 in
    // column 4.
    Ctrl(*w, Qt::Key_X);
    EXPECT_EQ(Row(*w, 1), "");
    EXPECT_EQ(Row(*w, 2), "");
    ClickCell(*w, 3, 6);
    w->Action(EditPaste)->trigger();
    EXPECT_EQ(Row(*w, 6), "   x2");
    EXPECT_TRUE(w->Page().Cell(4, 6).Has(XF::Superscript));

    // Text from another program is typed in, each line under the first column of the paste.
    QApplication::clipboard()->setText("pq\nrs");
    // At (10, 8), "pq" and "rs" start ten spaces in, on rows 8 and 9.
    ClickCell(*w, 10, 8);
    w->Action(EditPaste)->trigger();
    EXPECT_EQ(Row(*w, 8), "          pq");
    EXPECT_EQ(Row(*w, 9), "          rs");

    // Delete erases the selection.
    Drag(*w, 10, 8, 11, 9);
    w->Action(EditDelete)->trigger();
    EXPECT_EQ(Row(*w, 8), "");
    EXPECT_EQ(Row(*w, 9), "");
}

TEST_F(WindowTest, PastingIntoALockedPageIsRefused) {
    auto w = Open();
    Show(*w);
    QTest::keyClicks(Grid(*w), "ab");
    // Copying before the lock gives the paste something to insert, so the refusal comes from the
    // lock alone.
    w->Action(EditCopy)->trigger();
    w->Action(ExtrasLockPage)->trigger();
    ClickCell(*w, 1, 3);
    QString message;
    // The paste waits on a modal box; the handler reads its label and closes it with OK.
    OnNextModal([&](QWidget* d) {
        message = d->findChild<QLabel*>("MessageLabel")->text();
        d->findChild<QPushButton*>("OkButton")->click();
    });
    w->Action(EditPaste)->trigger();
    EXPECT_EQ(message, "Page locked ! Remove Page Lock, then repeat");
    EXPECT_EQ(Row(*w, 3), "");
}

// ---- worksheet files -------------------------------------------------------------------------

TEST_F(WindowTest, SavedWorksheetComesBackWithItsProgramPage) {
    // The worksheet is written by the first window and read by a second one, so nothing carries
    // over but the file.
    const QString path = dir.filePath("sheet.qbc");
    {
        auto w = Open();
        Show(*w);
        QTest::keyClicks(Grid(*w), "a=x");
        Ctrl(*w, Qt::Key_2);
        w->findChild<QAbstractButton*>("PanelFIX")->click();
        // Two program pages are made, M2 and M3; only M2 gets text, M3 must still come back.
        w->Action(FileNewProgram)->trigger();
        w->Action(FileNewProgram)->trigger();
        TPage* m2 = w->PageList()->Pages().Find("M2");
        ASSERT_NE(m2, nullptr);
        w->PageList()->Editor(m2)->setText("f(x) = x * 2\r\n");
        EXPECT_EQ(Caption(*w), "Quorbel*");

        // Save without a name asks for one; the extension comes by itself.
        QString asked;
        // The save question receives the folder to start in and answers with a name lacking the
        // extension; the caption then shows "sheet.qbc".
        w->AskSaveFileName = [&](const QString& folder) {
            asked = folder;
            return dir.filePath("sheet");
        };
        w->Action(FileSave)->trigger();
        EXPECT_EQ(asked.toStdString(), StartFolder()) << "the data folder starts at the start";
        EXPECT_EQ(Caption(*w), "Quorbel : sheet.qbc");
        EXPECT_FALSE(w->Page().Modified);
        // The data path preference becomes the folder the worksheet was saved in.
        EXPECT_EQ(w->Preferences().Text(TPrefId::DATAPATH), dir.path().toStdString());

        // The "5" typed after the first save marks the caption again and goes into the second
        // save, hence " a=x25" after reopening.
        QTest::keyClicks(Grid(*w), "5");
        EXPECT_EQ(Caption(*w), "Quorbel : sheet.qbc*");
        w->Action(FileSave)->trigger(); // a named document is saved without a question
        EXPECT_EQ(Caption(*w), "Quorbel : sheet.qbc");
    }
    auto w = Open();
    Show(*w);
    // FLT is set before opening so that FIX after the open can only come from the file.
    w->findChild<QAbstractButton*>("PanelFLT")->click();
    w->AskOpenFileName = [&](const QString&) { return path; };
    w->Action(FileOpen)->trigger();
    EXPECT_EQ(Row(*w, 1), " a=x25");
    // Columns run a 1, = 2, x 3, raised 2 in 4 and 5 in 5.
    EXPECT_TRUE(w->Page().Cell(4, 1).Has(XF::Superscript));
    EXPECT_TRUE(FixModeOn(ValueState()));
    EXPECT_EQ(Caption(*w), "Quorbel : sheet.qbc");
    EXPECT_EQ(w->StatusText(), "  ready");
    TPage* m2 = w->PageList()->Pages().Find("M2");
    ASSERT_NE(m2, nullptr);
    EXPECT_EQ(m2->CurrentText(), "f(x) = x * 2\r\n");
    ASSERT_NE(w->PageList()->Pages().Find("M3"), nullptr);
    // Pages keep their order from one save to the next.
    ASSERT_NE(w->PageList()->Tabs(), nullptr);
    EXPECT_EQ(w->PageList()->Tabs()->tabText(0), "M2");
    EXPECT_EQ(w->PageList()->Tabs()->tabText(1), "M3");
    EXPECT_FALSE(w->Page().Modified);

    // A change in a program page is a change of the worksheet.
    w->PageList()->Editor(m2)->append("g(x) = 1\r\n");
    EXPECT_TRUE(w->Page().Modified);
}

TEST_F(WindowTest, ADamagedFileLeavesEverythingAsItWas) {
    const QString good = SavedWorksheet("good.qbc");
    QFile file(good);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    file.close();
    // The write result is not checked; the missing case uses a path that is never written.
    auto write = [&](const char* name, const QByteArray& content) {
        QFile f(dir.filePath(QString::fromLatin1(name)));
        f.open(QIODevice::WriteOnly);
        f.write(content);
        return f.fileName();
    };
    // Four ways to fail: plain text, the file without its last 20 bytes, eight bytes at offset 60
    // overwritten, and a file that does not exist.
    struct {
        const char* Name;
        QString Path;
    } const cases[] = {
        {"not a worksheet", write("text.qbc", "hello, world\n")},
        {"cut short", write("short.qbc", bytes.left(bytes.size() - 20))},
        {"damaged cell list", write("cells.qbc", QByteArray(bytes).replace(60, 8,
                                                                           "\xFF\xFF\xFF"
                                                                           "\xFF\xFF\xFF"
                                                                           "\xFF\xFF"))},
        {"missing", dir.filePath("missing.qbc")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        // Each case starts with typed text and an active program page M2, so any partial load
        // would show in the row, the page list, the modified flag or the caption.
        auto w = Open();
        Show(*w);
        QTest::keyClicks(Grid(*w), "keep");
        w->Action(FileNewProgram)->trigger();
        w->PageList()->ActivatePage(w->PageList()->Pages().Find("M2"));
        const QString caption = Caption(*w);
        EXPECT_FALSE(w->OpenWorksheet(c.Path));
        EXPECT_EQ(Row(*w, 1), " keep");
        EXPECT_NE(w->PageList()->Pages().Find("M2"), nullptr);
        EXPECT_TRUE(w->Page().Modified);
        EXPECT_EQ(Caption(*w), caption);
        // The failure goes to the status line and names the file.
        EXPECT_TRUE(w->StatusIsError());
        EXPECT_TRUE(w->StatusText().contains(QFileInfo(c.Path).fileName()))
            << w->StatusText().toStdString();
        EXPECT_FALSE(ErrorPending()) << "the report is shown, not left pending";
    }
}

TEST_F(WindowTest, OpenAsksBeforeAModifiedPageGoes) {
    const QString path = SavedWorksheet("other.qbc");
    struct {
        const char* Button;
        bool Opened;
        bool Saved; // the modified page was saved first
    } const cases[] = {
        {"CancelButton", false, false},
        {"NoButton", true, false},
        {"OkButton", true, true},
    };
    // CancelButton keeps the page and asks for no file; NoButton opens without saving; OkButton
    // saves to mine first, then opens.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Button);
        auto w = Open();
        Show(*w);
        QTest::keyClicks(Grid(*w), "mine");
        // Each case saves to a file of its own, so QFile::exists tells whether this case saved.
        const QString mine = dir.filePath(QStringLiteral("mine-%1.qbc").arg(c.Button));
        w->AskSaveFileName = [&](const QString&) { return mine; };
        bool askedForFile = false;
        w->AskOpenFileName = [&](const QString&) {
            askedForFile = true;
            return path;
        };
        QString question;
        // The handler answers the save question that comes before the open dialog.
        OnNextModal([&](QWidget* d) {
            question = d->findChild<QLabel*>("MessageLabel")->text();
            d->findChild<QPushButton*>(c.Button)->click();
        });
        w->Action(FileOpen)->trigger();
        EXPECT_EQ(question, "\n\nSave changes to: \n\nfile ?");
        EXPECT_EQ(askedForFile, c.Opened);
        EXPECT_EQ(Row(*w, 1), c.Opened ? " a=x2" : " mine");
        EXPECT_EQ(QFile::exists(mine), c.Saved);
    }
}

TEST_F(WindowTest, ASaveThatFailsKeepsThePageModified) {
    auto w = Open();
    Show(*w);
    QTest::keyClicks(Grid(*w), "x");
    // The folder does not exist, so writing must fail.
    w->AskSaveFileName = [&](const QString&) { return dir.filePath("no/such/folder/x.qbc"); };
    QString title, text;
    OnNextModal([&](QWidget* d) {
        title = d->windowTitle();
        text = static_cast<QMessageBox*>(d)->text();
        static_cast<QMessageBox*>(d)->accept();
    });
    // The failed save shows one message box, keeps the page modified and leaves caption and file
    // name as they were.
    EXPECT_FALSE(w->SaveDocumentAs());
    EXPECT_EQ(title, "File Save Error");
    EXPECT_EQ(text, "can not write to file");
    EXPECT_TRUE(w->Page().Modified);
    EXPECT_EQ(Caption(*w), "Quorbel*");
    EXPECT_TRUE(w->Page().FileName.empty());
}

TEST_F(WindowTest, APageTextDocumentIsNeverOverwrittenByAWorksheet) {
    QFile text(dir.filePath("page.txt"));
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    text.write("x=1\n");
    text.close();
    auto w = Open();
    // A page text file is a document of its own kind, opened here without showing the window.
    ASSERT_TRUE(w->OpenPageText(text.fileName()));
    bool asked = false;
    w->AskSaveFileName = [&](const QString&) {
        asked = true;
        return QString();
    };
    // FileSave must ask for a name instead of writing a worksheet over page.txt; the empty answer
    // cancels, and the file still holds its four bytes.
    w->Action(FileSave)->trigger();
    EXPECT_TRUE(asked);
    ASSERT_TRUE(text.open(QIODevice::ReadOnly));
    EXPECT_EQ(text.readAll(), "x=1\n");
}

TEST_F(WindowTest, TheCommandLineOpensAWorksheet) {
    const QString path = SavedWorksheet("start.qbc");
    // A path among the arguments is opened as the window starts, leaving it unmodified with the
    // file in the caption.
    auto w = Open({path});
    EXPECT_EQ(Row(*w, 1), " a=x2");
    EXPECT_NE(w->PageList()->Pages().Find("M2"), nullptr);
    EXPECT_EQ(Caption(*w), "Quorbel : start.qbc");
    EXPECT_FALSE(w->Page().Modified);

    // A worksheet that does not exist yet is saved under its name without a question.
    const QString fresh = dir.filePath("fresh.qbc");
    auto v = Open({fresh});
    Show(*v);
    QTest::keyClicks(Grid(*v), "n");
    v->Action(FileSave)->trigger();
    EXPECT_TRUE(QFile::exists(fresh));
    EXPECT_EQ(Caption(*v), "Quorbel : fresh.qbc");
}

// ---- the history worksheet -------------------------------------------------------------------

TEST_F(WindowTest, ADiscardedPageCanBeReopened) {
    // The history is kept in the start folder under a fixed name.
    const std::string history = StartFolder() + "/quorbel.his";
    {
        auto w = Open();
        Show(*w);
        // Nothing kept yet.
        QString message;
        // With no history yet, Reopen shows a load error that names quorbel.his.
        OnNextModal([&](QWidget* d) {
            message = d->findChild<QLabel*>("MessageLabel")->text();
            d->findChild<QPushButton*>("OkButton")->click();
        });
        w->Action(FileReopen)->trigger();
        EXPECT_EQ(message, "\nFile Load Error ! \n\n\nCannot load history file "
                           "\"quorbel.his\"\n\nfile not found.");

        QTest::keyClicks(Grid(*w), "old");
        w->Action(FileNewProgram)->trigger();
        // The No answer goes to the next modal question; after the close the history file must
        // exist.
        ClickOnNextModal("NoButton");
        EXPECT_TRUE(w->close());
    }
    ASSERT_TRUE(std::filesystem::exists(history));
    auto w = Open();
    Show(*w);
    // Reopen brings back row 1, the program page and the history name in the caption.
    w->Action(FileReopen)->trigger();
    EXPECT_EQ(Row(*w, 1), " old");
    EXPECT_NE(w->PageList()->Pages().Find("M2"), nullptr);
    EXPECT_EQ(Caption(*w), "Quorbel : quorbel.his");

    // Closing it again asks the history's own question; Cancel keeps the window.
    QTest::keyClicks(Grid(*w), "er");
    QString question;
    OnNextModal([&](QWidget* d) {
        question = d->findChild<QLabel*>("MessageLabel")->text();
        d->findChild<QPushButton*>("CancelButton")->click();
    });
    EXPECT_FALSE(w->close());
    EXPECT_EQ(question, "\n\n\nSave changes to file ?");
    EXPECT_EQ(QString::fromStdString(w->Page().FileName), QString::fromStdString(history));
}

TEST_F(WindowTest, ClearKeepsAModifiedPageInTheHistory) {
    auto w = Open();
    Show(*w);
    QTest::keyClicks(Grid(*w), "gone");
    w->Action(FileNewProgram)->trigger();
    w->PRButtonClearClick(); // no question: the page goes to the history
    EXPECT_EQ(Row(*w, 1), "");
    EXPECT_FALSE(w->PageList()->PagesShown());
    EXPECT_EQ(Caption(*w), "Quorbel");
    EXPECT_TRUE(std::filesystem::exists(StartFolder() + "/quorbel.his"));

    // Where the history cannot be written the user is asked.
    TReadOnlyFiles readOnly;
    // With file access that always fails, Clear has to ask: Cancel keeps " stay", No discards it.
    auto v = Open({}, &readOnly);
    Show(*v);
    QTest::keyClicks(Grid(*v), "stay");
    ClickOnNextModal("CancelButton");
    v->PRButtonClearClick();
    EXPECT_EQ(Row(*v, 1), " stay");
    ClickOnNextModal("NoButton");
    v->PRButtonClearClick();
    EXPECT_EQ(Row(*v, 1), "");
}

// ---- program pages and keyboard layouts ------------------------------------------------------

TEST_F(WindowTest, ProgramPagesFromTheFileMenu) {
    auto w = Open();
    Show(*w);
    EXPECT_TRUE(w->Action(OptionsSplitWorksheet)->isChecked()) << "split is the default";
    EXPECT_TRUE(w->Action(FileImportProgram)->isVisible());
    w->Action(FileNewProgram)->trigger();
    // In split mode the worksheet is not a tab, so the two pages are tabs 0 and 1.
    w->Action(FileNewDataSheet)->trigger();
    QTabWidget* tabs = w->PageList()->Tabs();
    ASSERT_NE(tabs, nullptr);
    EXPECT_EQ(tabs->count(), 2);
    EXPECT_EQ(tabs->tabText(0), "M2");
    EXPECT_EQ(tabs->tabText(1), "M3");
    EXPECT_EQ(w->PageList()->Pages().Find("M3")->Kind, PageKind::DataSheet);

    // Turning split off stores SPLITFORM as false and puts "Sheet" in front of the two pages.
    w->Action(OptionsSplitWorksheet)->trigger();
    EXPECT_FALSE(w->Preferences().Flag(TPrefId::SPLITFORM));
    EXPECT_EQ(tabs->tabText(0), "Sheet");
    EXPECT_EQ(tabs->count(), 3);

    // The trigger hides the program panels and unchecks its own action.
    w->Action(ViewProgramPanel)->trigger();
    EXPECT_FALSE(w->PageList()->ProgramPanelsShown());
    EXPECT_FALSE(w->Action(ViewProgramPanel)->isChecked());

    // Renaming and closing pages change the worksheet, which keeps them.
    w->SaveWorksheet(dir.filePath("pages.qbc"));
    ASSERT_FALSE(w->Page().Modified);
    // The handler types "calc" into the rename dialog and confirms with OK.
    OnNextModal([](QWidget* d) {
        d->findChild<QLineEdit*>()->setText("calc");
        d->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click();
    });
    EXPECT_TRUE(w->PageList()->RenamePage(w->PageList()->Pages().Find("M2")));
    EXPECT_TRUE(w->Page().Modified);
    w->SaveWorksheet(dir.filePath("pages.qbc"));
    w->PageList()->ClosePage(w->PageList()->Pages().Find("M3"));
    EXPECT_TRUE(w->Page().Modified);
    w->SaveWorksheet(dir.filePath("pages.qbc"));

    // A window opened on the file finds the renamed page and not the closed one.
    auto v = Open({dir.filePath("pages.qbc")});
    EXPECT_NE(v->PageList()->Pages().Find("calc"), nullptr);
    EXPECT_EQ(v->PageList()->Pages().Find("M3"), nullptr);
}

TEST_F(WindowTest, KeyboardLayoutIsChosenAndKept) {
    auto w = Open();
    Show(*w);
    // The button shows the layout's short name, "US" at first.
    auto* button = w->findChild<QToolButton*>("SpeedKeyboard");
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->text(), "US");
    EXPECT_TRUE(w->Action(OptionsKeyboard)->isVisible());
    EXPECT_TRUE(w->Action(ViewVirtualKeyboard)->isVisible()) << "the on-screen keyboard";
    // Row 1 of the chooser list is the German layout; the choice is kept in the KEYBOARDCODETYPE
    // preference.
    OnNextModal([](QWidget* d) {
        auto* list = d->findChild<QListWidget*>("ChooserList");
        list->setCurrentRow(1);
        d->findChild<QPushButton*>("OkButton")->click();
    });
    button->click();
    EXPECT_EQ(w->Keyboard().Layout(), TLayoutId::German);
    EXPECT_EQ(button->text(), "DE");
    EXPECT_EQ(w->Preferences().Text(TPrefId::KEYBOARDCODETYPE), "german");
    // On the German layout "(" is Shift+8: typed as the character it is, it stays "(".
    QTest::keyClicks(Grid(*w), "(");
    EXPECT_EQ(Row(*w, 1), " (");
}

// The window at its smallest with a program page beside the page: every tool and mode button
// fits. QUORBEL_SCREENSHOTS names a folder to keep the picture and the worksheet in.
TEST_F(WindowTest, EverythingFitsTheSmallestWindow) {
    auto w = Open();
    Show(*w);
    // The window shrinks to its minimum size before content is added.
    w->resize(w->minimumSize());
    QTest::keyClicks(Grid(*w), "a=2");
    ClickCell(*w, 1, 3);
    QTest::keyClicks(Grid(*w), "b=a+3=");
    w->Action(FileNewProgram)->trigger();
    w->PageList()->Editor(w->PageList()->Pages().Find("M2"))->setText("f(x) = x * 2\r\n");
    QCoreApplication::processEvents();
    const QWidget* top = w->findChild<QWidget*>("PanelTop");
    // Each named control must lie wholly inside the top panel; mapTo gives its rectangle in the
    // panel's coordinates.
    for (const char* name : {"PanelSuperscript", "PanelSubscript", "ComboFontSize"}) {
        const QWidget* b = w->findChild<QWidget*>(name);
        ASSERT_NE(b, nullptr) << name;
        const QRect at(b->mapTo(top, QPoint(0, 0)), b->size());
        EXPECT_TRUE(top->rect().contains(at)) << name << " lies outside the top panel";
    }
    // Each visible tool button must be at least as wide as its size hint, so no label is cut.
    for (QToolButton* b : top->findChildren<QToolButton*>()) {
        if (!b->isVisible()) continue;
        EXPECT_GE(b->width(), b->sizeHint().width()) << b->objectName().toStdString();
    }
    EXPECT_TRUE(w->View()->isVisible());
    EXPECT_GE(w->View()->width(), 100);
    if (const char* folder = std::getenv("QUORBEL_SCREENSHOTS")) {
        w->grab().save(QDir(folder).filePath("window.png"));
        w->SaveWorksheet(QDir(folder).filePath("window.qbc"));
    }
}

} // namespace
} // namespace quorbel

// ---- the document and the calculation through the session ---------------------------------

namespace quorbel {
namespace {

class SessionWindowTest : public WindowTest {
protected:
    // Writes raw text to a file in the test's folder and returns its path.
    QString PageTextFile(const char* name, const char* text) {
        const QString path = dir.filePath(QString::fromLatin1(name));
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
        return path;
    }

    // Waits up to 20 seconds for the busy flag to clear, processing events meanwhile.
    static bool WaitIdle() {
        return QTest::qWaitFor([] { return !ProgramState().Busy; }, 20000);
    }

    // A page whose calculation runs until it is cancelled.
    std::unique_ptr<TMainWindow> Spinning() {
        auto w = Open();
        Show(*w);
        // The page text holds the formula on row 0, a settings section and the program m, whose
        // loop keeps counting up while i >= 0.
        EXPECT_TRUE(w->OpenPageText(PageTextFile(
            "spin.txt", "x=m.spin()=\n@@ settings\nLong Term = on\n@@ program m\nprogram m\n"
                        "function spin()\n  define i = 0\n  while i >= 0 do\n    let i = i + 1\n"
                        "  end\n  result = i\nend\n")));
        // The cursor at column 1 of row 0 puts F8 on the formula; the flag is busy at once since
        // the calculation runs on its own thread.
        w->Page().CursorCol = 1;
        w->Page().CursorRow = 0;
        QTest::keyClick(Grid(*w), Qt::Key_F8);
        EXPECT_TRUE(ProgramState().Busy);
        return w;
    }

    static void Cancel(TMainWindow& w) {
        w.findChild<QAbstractButton*>("CancelCalculation")->click();
        EXPECT_TRUE(WaitIdle());
    }
};

TEST_F(SessionWindowTest, ARightClickedFormulaIsCalculatedAlone) {
    auto w = Open();
    Show(*w);
    // The trigger switches Auto Calc off, so typing "=" does not calculate.
    w->Action(OptionsAutoCalc)->trigger(); // "=" only types
    ClickCell(*w, 1, 1);
    QTest::keyClicks(Grid(*w), "x=1+2=");
    ClickCell(*w, 1, 3);
    QTest::keyClicks(Grid(*w), "y=3+4=");
    // A right click on column 2 of row 3 picks that formula; Enter then calculates it alone, so
    // row 1 gets no result.
    QTest::mouseClick(w->View()->viewport(), Qt::RightButton, {}, At(*w, 2, 3));
    w->findChild<QAbstractButton*>("PRButtonEnter")->click();
    ASSERT_TRUE(WaitIdle());
    EXPECT_EQ(Row(*w, 1), " x=1+2=");
    EXPECT_EQ(Row(*w, 3), " y=3+4=7");
}

TEST_F(SessionWindowTest, F5WaitsForTheCalculation) {
    auto w = Spinning();
    // F5 is refused while the spin runs; after Cancel the same key empties row 0.
    QTest::keyClick(Grid(*w), Qt::Key_F5);
    EXPECT_EQ(Row(*w, 0), "x=m.spin()=") << "refused while the calculation runs";
    Cancel(*w);
    EXPECT_EQ(Row(*w, 0), "x=m.spin()=");
    QTest::keyClick(Grid(*w), Qt::Key_F5);
    EXPECT_EQ(Row(*w, 0), "");
}

TEST_F(SessionWindowTest, APageTextOpensWithItsProgramPages) {
    auto w = Open();
    Show(*w);
    // The page text carries a settings section and program m, which opens as a page of its own;
    // fact(5) is 5 * 4 * 3 * 2 * 1 = 120.
    ASSERT_TRUE(w->OpenPageText(PageTextFile(
        "fact.txt", "x=m.fact(5)=\n@@ settings\nLong Term = on\n@@ program m\nprogram m\n"
                    "function fact(n)\n  if n < 2 then\n    result = 1\n  else\n"
                    "    result = n * fact(n - 1)\n  end\nend\n")));
    ASSERT_NE(w->PageList()->Pages().Find("m"), nullptr);
    EXPECT_TRUE(
        w->PageList()->Editor(w->PageList()->Pages().Find("m"))->text().startsWith("program m"));
    w->View()->setFocus();
    QTest::keyClick(Grid(*w), Qt::Key_F8);
    ASSERT_TRUE(WaitIdle());
    EXPECT_EQ(w->StatusText(), "  ready");
    EXPECT_EQ(Row(*w, 0), "x=m.fact(5)=120");
}

// The golden pages of the calculation, opened and calculated in the window as a user would:
// the same pages and outcomes as quorbel-calc and the session give.
TEST_F(SessionWindowTest, TheGoldenPagesCalculateInTheWindow) {
    // Each .txt page with a matching .expected file is one case; other files are skipped.
    const std::filesystem::path folder = std::filesystem::path(QUORBEL_TEST_DATA) / "calc/pages";
    int count = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        if (entry.path().extension() != ".txt") continue;
        std::filesystem::path expected = entry.path();
        expected.replace_extension(".expected");
        if (!std::filesystem::exists(expected)) continue;
        SCOPED_TRACE(entry.path().string());
        ++count;
        auto w = Open();
        Show(*w);
        // Each page in the modes a fresh quorbel-calc has, not the window's preferences.
        TProgramStateScope freshState;
        TValueStateScope freshValues;
        InstallResultFormatter(freshValues.State());
        TLanguageStateScope freshLanguage;
        TErrorsScope freshErrors;
        ASSERT_TRUE(w->OpenPageText(QString::fromStdString(entry.path().string())));
        w->View()->setFocus();
        QTest::keyClick(Grid(*w), Qt::Key_F8);
        ASSERT_TRUE(WaitIdle());
        QString status = w->StatusText();
        // A trailing carriage return of the status is dropped, then page text, status and a
        // newline must equal the expected file.
        if (status.endsWith(u'\r')) status.chop(1);
        QFile file(QString::fromStdString(expected.string()));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        EXPECT_EQ((QString::fromStdString(w->Session().PageText()) + status + u'\n').toStdString(),
                  QString::fromUtf8(file.readAll()).toStdString());
    }
    // At least one case must have run, so an empty or wrong folder does not pass silently.
    EXPECT_GT(count, 0);
}

TEST_F(SessionWindowTest, F6WaitsForTheCalculation) {
    auto w = Spinning();
    // F6 is refused while the spin runs: row 0 keeps its formula and page m is kept.
    QTest::keyClick(Grid(*w), Qt::Key_F6);
    EXPECT_EQ(Row(*w, 0), "x=m.spin()=") << "no new page while the calculation runs";
    EXPECT_NE(w->PageList()->Pages().Find("m"), nullptr);
    Cancel(*w);
    EXPECT_EQ(Row(*w, 0), "x=m.spin()=");
}

} // namespace
} // namespace quorbel
