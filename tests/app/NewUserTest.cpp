// What a new user meets first, driven through the real window: opening and closing without
// losing work, the desktop's keys, the first window and its dialogs, the number boxes of the
// top panel, what a calculation says in the status line, roots and integrals written with the
// mouse and the template, and the program editor's font size.

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <filesystem>
#include <functional>

#include <sys/stat.h>

#include <gtest/gtest.h>

#include "ModalHelper.h"
#include "app/MainWindow.h"
#include "app/PageView.h"
#include "app/pages/Editors.h"
#include "app/pages/PageListControl.h"
#include "calc/Errors.h"
#include "documents/SettingsStore.h"
#include "platform/QtText.h"
#include "values/ValueState.h"
#include "window/StartUp.h"
#include "worksheet/State.h"

namespace quorbel {
namespace {

using test::ClickOnNextModal;
using test::OnNextModal;
using enum TCommandId;

// A page whose calculation runs until it is cancelled.
constexpr const char* SpinningPage =
    "x=m.spin()=\n@@ settings\nLong Term = on\n@@ program m\nprogram m\nfunction spin()\n"
    "  define i = 0\n  while i >= 0 do\n    let i = i + 1\n  end\n  result = i\nend\n";

unsigned ModeOf(const QString& path) {
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0) return 0;
    return unsigned(st.st_mode & 0777);
}

class NewUserTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        std::filesystem::create_directories(StartFolder());
    }

    std::string StartFolder() const { return dir.filePath("start").toStdString(); }

    std::unique_ptr<TMainWindow> Open(const QStringList& args = {}, bool startMessage = false) {
        TStartOptions options;
        options.Arguments = args;
        options.Store = &store;
        options.StartFolder = StartFolder();
        options.StartMessage = startMessage;
        auto w = std::make_unique<TMainWindow>(options);
        w->AskOpenFileName = [](const QString&) { return QString(); };
        w->AskSaveFileName = [](const QString&) { return QString(); };
        return w;
    }

    static void Show(TMainWindow& w) {
        w.show();
        w.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
        w.View()->setFocus();
    }

    static QString Row(TMainWindow& w, int row) { return RowText(w.Page(), row); }
    static QWidget* Grid(TMainWindow& w) { return w.View(); }
    static QPoint At(TMainWindow& w, int col, int row) {
        return w.View()->CellRect(col, row).center();
    }
    static void ClickCell(TMainWindow& w, int col, int row) {
        QTest::mouseClick(w.View()->viewport(), Qt::LeftButton, {}, At(w, col, row));
    }
    static void Drag(TMainWindow& w, int c0, int r0, int c1, int r1) {
        QWidget* port = w.View()->viewport();
        QTest::mousePress(port, Qt::LeftButton, {}, At(w, c0, r0));
        QTest::mouseMove(port, At(w, c1, r1));
        QTest::mouseRelease(port, Qt::LeftButton, {}, At(w, c1, r1));
    }
    static void Ctrl(TMainWindow& w, Qt::Key key, Qt::KeyboardModifiers more = {}) {
        QTest::keyClick(Grid(w), key, Qt::ControlModifier | more);
    }
    static bool WaitIdle() {
        return QTest::qWaitFor([] { return !ProgramState().Busy; }, 20000);
    }

    QString WriteFile(const char* name, const char* text) {
        const QString path = dir.filePath(QString::fromLatin1(name));
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
        return path;
    }

    // A worksheet of one row, written by a window of its own.
    QString SavedWorksheet(const char* name) {
        auto w = Open();
        Show(*w);
        QTest::keyClicks(Grid(*w), "abc");
        const QString path = dir.filePath(QString::fromLatin1(name));
        EXPECT_TRUE(w->SaveWorksheet(path));
        return path;
    }

    QTemporaryDir dir;
    TErrorsScope errors;
    TProgramStateScope state;
    TValueStateScope values;
    TMemorySettingsStore store;
};

// ---- work is not lost --------------------------------------------------------------------------

// An opened worksheet is where the undo history starts: Undo cannot empty it, and Save after
// such an Undo writes the worksheet as it was.
TEST_F(NewUserTest, UndoRightAfterOpeningKeepsTheWorksheet) {
    const QString path = SavedWorksheet("kept.qbc");
    auto undoAndSave = [&](TMainWindow& w) {
        ASSERT_EQ(Row(w, 1), " abc");
        w.Action(EditUndo)->trigger();
        EXPECT_EQ(Row(w, 1), " abc");
        EXPECT_EQ(w.windowTitle(), "Quorbel : kept.qbc");
        w.Action(FileSave)->trigger();
        auto again = Open({path});
        EXPECT_EQ(Row(*again, 1), " abc");
    };
    {
        SCOPED_TRACE("the command line");
        auto w = Open({path});
        Show(*w);
        undoAndSave(*w);
    }
    {
        SCOPED_TRACE("File > Open over a page with steps of its own");
        auto w = Open();
        Show(*w);
        QTest::keyClicks(Grid(*w), "zz");
        w->AskOpenFileName = [&](const QString&) { return path; };
        ClickOnNextModal("NoButton");
        w->Action(FileOpen)->trigger();
        undoAndSave(*w);
        w->Action(EditUndo)->trigger();
        EXPECT_EQ(Row(*w, 1), " abc") << "the other page's steps are gone";
    }
}

// Closing while a calculation runs ends the calculation and then asks like any other close;
// "No" keeps the page in the history.
TEST_F(NewUserTest, ClosingDuringACalculationEndsItAndAsksToSave) {
    auto w = Open();
    Show(*w);
    ASSERT_TRUE(w->OpenPageText(WriteFile("spin.txt", SpinningPage)));
    w->Page().CursorCol = 1;
    w->Page().CursorRow = 0;
    QTest::keyClick(Grid(*w), Qt::Key_F8);
    ASSERT_TRUE(ProgramState().Busy);
    w->Page().Modified = true;
    QString notice, question;
    OnNextModal([&](QWidget* d) {
        notice = d->findChild<QLabel*>("MessageLabel")->text();
        d->findChild<QPushButton*>("OkButton")->click();
        OnNextModal([&](QWidget* q) {
            question = q->findChild<QLabel*>("MessageLabel")->text();
            q->findChild<QPushButton*>("NoButton")->click();
        });
    });
    EXPECT_TRUE(w->close());
    EXPECT_EQ(notice, "\n\nCalculation in progress");
    EXPECT_EQ(question, "\n\nSave changes to: \n\nspin.txt ?");
    EXPECT_FALSE(ProgramState().Busy);
    EXPECT_TRUE(std::filesystem::exists(StartFolder() + "/quorbel.his"));
}

// Without a folder of its own the program keeps its history and settings files in the user's
// data and config folders, owner-only, and writes nothing into the folder it was started in.
TEST_F(NewUserTest, HistoryAndSettingsLiveInTheUsersFolders) {
    QStandardPaths::setTestModeEnabled(true);
    const QString data = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    const QString config = QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation);
    QDir(data).removeRecursively();
    QDir(config).removeRecursively();
    const QString startedIn = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(dir.path()));
    {
        TStartOptions options;
        options.Store = &store;
        options.StartMessage = false;
        TMainWindow w(options);
        Show(w);
        QTest::keyClicks(Grid(w), "old");
        w.Action(OptionsSettingsStorage)->trigger(); // the settings go to the settings file
        ClickOnNextModal("NoButton");
        EXPECT_TRUE(w.close());
    }
    QDir::setCurrent(startedIn);
    QStandardPaths::setTestModeEnabled(false);
    const QString history = data + "/quorbel.his";
    const QString settings = config + "/Quorbel.con";
    ASSERT_TRUE(QFile::exists(history));
    ASSERT_TRUE(QFile::exists(settings));
    EXPECT_EQ(ModeOf(history), 0600u);
    EXPECT_EQ(ModeOf(settings), 0600u);
    EXPECT_EQ(ModeOf(data), 0700u);
    EXPECT_FALSE(QFile::exists(dir.filePath("quorbel.his")));
    EXPECT_FALSE(QFile::exists(dir.filePath("Quorbel.con")));
    QDir(data).removeRecursively();
    QDir(config).removeRecursively();
}

// ---- keys and first impressions ----------------------------------------------------------------

// The desktop's keys run their commands and the menus show them; every other Ctrl+letter
// still types its letter.
TEST_F(NewUserTest, TheDesktopsKeysRunTheirCommands) {
    const QString path = dir.filePath("keys.qbc");
    auto w = Open({path}); // a named new document: Save asks nothing
    Show(*w);
    QTest::keyClicks(Grid(*w), "ab");
    Ctrl(*w, Qt::Key_Z);
    EXPECT_EQ(Row(*w, 1), " a");
    Ctrl(*w, Qt::Key_Y);
    EXPECT_EQ(Row(*w, 1), " ab");
    Ctrl(*w, Qt::Key_Z);
    Ctrl(*w, Qt::Key_Z, Qt::ShiftModifier);
    EXPECT_EQ(Row(*w, 1), " ab");
    Ctrl(*w, Qt::Key_S);
    EXPECT_TRUE(QFile::exists(path));
    EXPECT_FALSE(w->Page().Modified);
    bool asked = false;
    w->AskOpenFileName = [&](const QString&) {
        asked = true;
        return QString();
    };
    Ctrl(*w, Qt::Key_O);
    EXPECT_TRUE(asked);
    Ctrl(*w, Qt::Key_B);
    EXPECT_EQ(Row(*w, 1), " abb");
    Ctrl(*w, Qt::Key_N);
    EXPECT_EQ(Row(*w, 1), "") << "a new page; the old one went to the history";

    for (TCommandId id : {FileOpen, FileSave, EditUndo, EditRedo, FileExit}) {
        SCOPED_TRACE(w->Action(id)->text().toStdString());
        EXPECT_EQ(w->Action(id)->shortcut().toString(QKeySequence::PortableText).count(u'+'), 1)
            << "the menu shows the desktop's Ctrl+letter";
        EXPECT_TRUE(w->Action(id)->isEnabled());
    }
    EXPECT_TRUE(w->Action(FileOpen)->shortcuts().contains(QKeySequence("Ctrl+Alt+O")));
    Ctrl(*w, Qt::Key_Q);
    EXPECT_FALSE(w->isVisible());
}

// F8 and the Enter panel calculate wherever the focus is, the program editor included.
TEST_F(NewUserTest, F8AndTheEnterPanelCalculateFromTheProgramEditor) {
    auto w = Open();
    Show(*w);
    ASSERT_TRUE(w->OpenPageText(WriteFile("two.txt",
                                          "x=m.two()=\n@@ settings\nLong Term = on\n@@ program m\n"
                                          "program m\nfunction two()\n  result = 2\nend\n")));
    TPage* page = w->PageList()->Pages().Find("m");
    ASSERT_NE(page, nullptr);
    TQBEditor* editor = w->PageList()->Editor(page);
    ASSERT_NE(editor, nullptr);
    editor->setFocus();
    ASSERT_TRUE(QTest::qWaitFor([&] { return editor->hasFocus(); }));
    QTest::keyClick(editor, Qt::Key_F8);
    ASSERT_TRUE(WaitIdle());
    EXPECT_EQ(Row(*w, 0), "x=m.two()=2");
    EXPECT_EQ(w->StatusText(), "  ready");

    w->Action(PanelReset)->trigger();
    EXPECT_EQ(Row(*w, 0), "x=m.two()=");
    editor->setFocus();
    w->findChild<QAbstractButton*>("PRButtonEnter")->click();
    ASSERT_TRUE(WaitIdle());
    EXPECT_EQ(Row(*w, 0), "x=m.two()=2");
}

// The version notice of the first start closes by itself once the user works on the page.
TEST_F(NewUserTest, TheVersionNoticeGivesWayToTheUser) {
    const std::function<void(TMainWindow&)> gestures[] = {
        [](TMainWindow& w) { QTest::keyClicks(Grid(w), "a"); },
        [](TMainWindow& w) { ClickCell(w, 3, 2); },
    };
    for (const auto& gesture : gestures) {
        auto w = Open({}, true);
        Show(*w);
        QPointer<QDialog> notice;
        ASSERT_TRUE(QTest::qWaitFor([&] {
            notice = w->findChild<QDialog*>("QuorbelMsg");
            return notice && notice->isVisible();
        }));
        EXPECT_EQ(notice->findChild<QLabel*>("MessageLabel")->text(), "Quorbel Version 04.46.00");
        gesture(*w);
        EXPECT_TRUE(QTest::qWaitFor([&] { return !notice || !notice->isVisible(); }));
    }
}

// A dialog over a main window that reaches beyond the screen stays on the screen.
TEST_F(NewUserTest, DialogsStayOnTheScreen) {
    auto w = Open();
    Show(*w);
    const QRect screen = w->screen()->availableGeometry();
    w->move(screen.right() - 60, screen.bottom() - 40);
    QRect at;
    OnNextModal([&](QWidget* d) {
        at = d->frameGeometry();
        d->findChild<QPushButton*>("OkButton")->click();
    });
    w->Action(HelpAbout)->trigger();
    ASSERT_FALSE(at.isEmpty());
    EXPECT_TRUE(screen.contains(at)) << at.x() << "," << at.y();
}

// A stored window larger than the screen comes back on the screen, and is saved so.
TEST_F(NewUserTest, AStoredWindowFitsTheScreen) {
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    {
        TPreferences stored(StartFolder(), screen.width(), screen.height());
        stored.SetPair(TPrefId::FORMSIZE, 32767, 32767);
        stored.SetPair(TPrefId::FORMPOSITION, 0, 0);
        stored.SetInteger(TPrefId::STARTER, 5);
        ASSERT_TRUE(stored.Save(store));
    }
    {
        auto w = Open();
        EXPECT_LE(w->width(), screen.width());
        EXPECT_LE(w->height(), screen.height());
    }
    TPreferences back(StartFolder(), screen.width(), screen.height());
    ASSERT_TRUE(back.Load(store));
    EXPECT_LE(back.Pair(TPrefId::FORMSIZE).First, screen.width());
    EXPECT_LE(back.Pair(TPrefId::FORMSIZE).Second, screen.height());
}

// The font-size and places boxes take a typed number as typed, though the lists hold longer
// numbers that start with it.
TEST_F(NewUserTest, TypedNumbersAreTakenAsTyped) {
    auto w = Open();
    Show(*w);
    auto type = [&](const char* box, const char* digits) {
        QLineEdit* edit = w->findChild<QComboBox*>(QString::fromLatin1(box))->lineEdit();
        edit->setFocus();
        edit->selectAll();
        QTest::keyClicks(edit, QString::fromLatin1(digits));
        QTest::keyClick(edit, Qt::Key_Return);
    };
    type("ComboFontSize", "12");
    EXPECT_EQ(w->View()->FontSize(), 12);
    ASSERT_TRUE(ValueState().HighPrecisionMode);
    type("ComboPlaces", "12");
    EXPECT_EQ(ValueState().Display.FltPlaces, 12);
}

// A failed "=" calculation neither beeps nor marks, but says why in the status line; a
// calculation without error takes an error marker away.
TEST_F(NewUserTest, WhatTheCalculationSaysAndMarks) {
    auto w = Open();
    Show(*w);
    QTest::keyClicks(Grid(*w), "x=y+1=");
    ASSERT_TRUE(WaitIdle());
    EXPECT_EQ(w->StatusText(), "Error : Unknown identifier or symbol\r");
    EXPECT_FALSE(w->StatusIsError());
    EXPECT_FALSE(w->View()->ErrorMarker().Visible);
    EXPECT_EQ(w->Page().CursorCol, 7) << "typing goes on where it stood";

    QTest::keyClick(Grid(*w), Qt::Key_F8);
    ASSERT_TRUE(WaitIdle());
    EXPECT_TRUE(w->StatusIsError());
    EXPECT_TRUE(w->View()->ErrorMarker().Visible);
    w->Action(OptionsAutoCalc)->trigger();
    ClickCell(*w, 1, 3);
    QTest::keyClicks(Grid(*w), "y=2");
    QTest::keyClick(Grid(*w), Qt::Key_F8);
    ASSERT_TRUE(WaitIdle());
    EXPECT_EQ(w->StatusText(), "  ready");
    EXPECT_EQ(Row(*w, 1), " x=y+1=3");
    EXPECT_FALSE(w->View()->ErrorMarker().Visible);
}

// ---- entering 2-D formulas ---------------------------------------------------------------------

// A root sign takes a block selected beside it in its row; the cursor left after the radicand
// is no area.
TEST_F(NewUserTest, ARootTakesOnlyABlockBesideItsSign) {
    auto w = Open();
    Show(*w);
    ClickCell(*w, 1, 4);
    QTest::keyClicks(Grid(*w), "abcdefgh");
    ClickCell(*w, 1, 1);
    Ctrl(*w, Qt::Key_1);
    QTest::keyClicks(Grid(*w), "x+1");
    ClickCell(*w, 1, 1);
    EXPECT_EQ(w->Page().Over(1, 1).RootLevel, 0) << "the cursor stood after the radicand";
    Drag(*w, 2, 1, 4, 1);
    ClickCell(*w, 1, 1);
    EXPECT_EQ(w->Page().Over(1, 1).RootLevel, 1);
    EXPECT_NE(w->Page().Over(4, 1).OverlineMask, 0);
    EXPECT_EQ(w->Page().Over(5, 1).OverlineMask, 0);
}

// The integral template calculates once its limits and its integrand are typed over the
// placeholders; the "dx" stays.
TEST_F(NewUserTest, TheIntegralTemplateCalculatesOnceFilledIn) {
    auto w = Open();
    Show(*w);
    w->Action(OptionsAutoCalc)->trigger();
    ClickCell(*w, 1, 2);
    Ctrl(*w, Qt::Key_4);
    ASSERT_EQ(w->Page().CursorCol, 9);
    ClickCell(*w, 2, 3);
    QTest::keyClicks(Grid(*w), "0");
    ClickCell(*w, 2, 1);
    QTest::keyClicks(Grid(*w), "1");
    ClickCell(*w, 3, 2);
    QTest::keyClicks(Grid(*w), "x*x ");
    ClickCell(*w, 9, 2);
    QTest::keyClicks(Grid(*w), "=");
    QTest::keyClick(Grid(*w), Qt::Key_F8);
    ASSERT_TRUE(WaitIdle());
    EXPECT_EQ(w->StatusText(), "  ready");
    EXPECT_TRUE(Row(*w, 2).endsWith("x*x dx=0.333333")) << Row(*w, 2).toStdString();
}

// "Font Size" of a program page's menu asks for the size and gives it to the editors.
TEST_F(NewUserTest, TheProgramPagesFontSizeAsksAndApplies) {
    auto w = Open();
    Show(*w);
    w->Action(FileNewProgram)->trigger();
    TPage* page = w->PageList()->Pages().Find("M2");
    ASSERT_NE(page, nullptr);
    QMenu* menu = w->PageList()->PageMenu(page);
    ASSERT_NE(menu, nullptr);
    QAction* fontSize = nullptr;
    for (QAction* a : menu->actions())
        if (a->text() == "Font Size") fontSize = a;
    ASSERT_NE(fontSize, nullptr);
    OnNextModal([](QWidget* d) {
        d->findChild<QComboBox*>("SizeBox")->setEditText("14");
        d->findChild<QPushButton*>("OkButton")->click();
    });
    fontSize->trigger();
    EXPECT_EQ(w->PageList()->Editor(page)->FontSize(), 14);
    EXPECT_EQ(w->Preferences().Integer(TPrefId::PROEDFONTSIZE), 14);
}

} // namespace
} // namespace quorbel
