/*
 * Tests of the main window driven through its widgets. Each test builds a window with Open, which
 * passes a fresh TQtSettingsStore, a start folder inside a temporary directory and any
 * command-line arguments. It then clicks panels by object name, leaves edit boxes, triggers
 * actions and checks page cells, the status line, the value and program state and the stored
 * preferences. A dialog is answered by a callback registered with OnNextModal before the call that
 * opens it. Tests that close one window and open another inside the same test check what the
 * settings kept.
 */
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QMessageBox>
#include <QProgressBar>
#include <QScreen>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <QTextStream>
#include <QTimer>
#include <QToolButton>

#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

#include "ModalHelper.h"
#include "app/MainWindow.h"
#include "app/PageView.h"
#include "app/PanelButton.h"
#include "app/boxes/MessageBoxes.h"
#include "calc/Errors.h"
#include "platform/SettingsStore.h"
#include "values/ValueState.h"
#include "window/DialogFrame.h"
#include "window/StartUp.h"
#include "worksheet/State.h"

namespace quorbel {
namespace {

using test::ClickOnNextModal;
using test::OnNextModal;
using enum TCommandId;

// Writes the bytes to a file in the temporary directory and returns its full path. The QFile
// closes when it goes out of scope, so the bytes are on disk before a window reads the path.
QString WriteFile(QTemporaryDir& dir, const QString& name, const QByteArray& bytes) {
    QString path = dir.filePath(name);
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write(bytes);
    return path;
}

// How many pixels of a cell are not white: something was drawn there.
int InkInCell(const QImage& image, const QRect& cell) {
    // Counts pixels with lightness below 200 and skips a two-pixel margin on each side, so cell
    // frames and grid lines are left out. For a 20-pixel cell at left 0, QRect::right() is 19, so
    // x runs over columns 2 to 17.
    int ink = 0;
    for (int y = cell.top() + 2; y < cell.bottom() - 1; ++y)
        for (int x = cell.left() + 2; x < cell.right() - 1; ++x)
            if (image.pixelColor(x, y).lightness() < 200) ++ink;
    return ink;
}

// Every window of these tests keeps its settings in a folder of its own.
class MainWindowTest : public ::testing::Test {
protected:
    // Runs before any window is built, so every window of the test reads and writes its settings
    // in this test's own folder.
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        // Sends native-format, user-scope QSettings files into the temporary directory.
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, dir.filePath("settings"));
        // The start folder must exist, because the settings file Quorbel.con and the history file
        // quorbel.his are written there.
        QDir().mkpath(StartFolder());
    }

    QString StartFolder() const { return dir.filePath("start"); }

    // Each call replaces store and destroys the previous one, so a window opened earlier must
    // already be gone. The tests ensure this with inner scopes and loop iterations. StartMessage
    // is off, so no start-up message dialog appears; AboutMessages leaves it at its default and
    // gets that dialog.
    std::unique_ptr<TMainWindow> Open(const QStringList& args = {}) {
        store = std::make_unique<TQtSettingsStore>();
        TStartOptions options;
        options.Arguments = args;
        options.Store = store.get();
        options.StartFolder = StartFolder().toStdString();
        options.StartMessage = false;
        return std::make_unique<TMainWindow>(options);
    }

    // Uses EXPECT rather than ASSERT, so a missing child reports its name and the test goes on.
    // Click checks for null before clicking.
    template <class T> static T* Find(TMainWindow& w, const char* name) {
        T* child = w.findChild<T*>(QString::fromLatin1(name));
        EXPECT_NE(child, nullptr) << name;
        return child;
    }
    static void Click(TMainWindow& w, const char* name) {
        if (auto* b = Find<QAbstractButton>(w, name)) b->click();
    }
    static QString BoxText(TMainWindow& w, const char* name) {
        // The returned text keeps the box's padding, for example " 16" for the font size and "  6"
        // for the places.
        return Find<QComboBox>(w, name)->currentText();
    }
    // Typing into a box and leaving it.
    static void Leave(TMainWindow& w, const char* box, const QString& text) {
        // Emitting editingFinished runs whatever the window does when the user leaves the box,
        // without moving the keyboard focus.
        QLineEdit* edit = Find<QComboBox>(w, box)->lineEdit();
        edit->setText(text);
        emit edit->editingFinished();
    }
    // Returns menu titles in menu-bar order and leaves out menus whose actions are hidden.
    static QStringList VisibleMenus(TMainWindow& w) {
        QStringList titles;
        for (QAction* a : w.menuBar()->actions())
            if (a->isVisible()) titles << a->text();
        return titles;
    }

    QTemporaryDir dir;
    TErrorsScope errors;
    TProgramStateScope state;
    TValueStateScope values;
    std::unique_ptr<TQtSettingsStore> store;
};

// A default-constructed window with no start options; the page text begins with an empty line, so
// the a lands at column 0, row 1.
TEST_F(MainWindowTest, OpensTitledAndDrawsThePage) {
    TMainWindow window;
    EXPECT_EQ(window.windowTitle(), "Quorbel");
    QString path = WriteFile(dir, "page.txt", "\nab=\n");
    ASSERT_TRUE(window.OpenPageText(path)) << window.StatusText().toStdString();
    EXPECT_EQ(window.Page().Cell(0, 1).Ch, 'a');
    EXPECT_EQ(window.StatusText(), "  ready");
    EXPECT_EQ(window.windowTitle(), "Quorbel : page.txt");

    window.resize(800, 600);
    window.show();
    window.Page().CursorCol = 10; // keep the cursor frame away from the cells looked at
    window.Page().CursorRow = 10;
    // Grabs only the viewport, so the cell rectangles from CellRect match the image coordinates.
    QImage image = window.View()->viewport()->grab().toImage();
    TPageView* view = window.View();
    EXPECT_GT(InkInCell(image, view->CellRect(0, 1)), 3) << "the a is drawn";
    // Cell (2, 1) holds the = of "ab=".
    EXPECT_GT(InkInCell(image, view->CellRect(2, 1)), 3) << "the = is drawn";
    EXPECT_EQ(InkInCell(image, view->CellRect(5, 1)), 0) << "empty cells stay blank";
    EXPECT_EQ(InkInCell(image, view->CellRect(0, 0)), 0);
}

// The status must return to "  ready" once Busy clears, and the result must be written on the
// page.
TEST_F(MainWindowTest, EnterCalculatesThePageOnTheCalculationThread) {
    auto w = Open();
    // Written in reverse dependency order: the page is calculated as a whole.
    ASSERT_TRUE(w->OpenPageText(WriteFile(dir, "calc.txt", "a=b+1=\nb=2\n")));
    Click(*w, "PRButtonEnter");
    // Polls for up to 20 seconds until the calculation thread clears Busy.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !ProgramState().Busy; }, 20000));
    EXPECT_EQ(w->StatusText(), "  ready");
    // "a=b+1=" takes columns 0 to 5, so the result starts at column 6. With b=2 it reads 3.
    const TXChar& result = w->Page().Cell(6, 0);
    EXPECT_EQ(result.Ch, '3');
    EXPECT_TRUE(result.Has(XF::Result));
}

TEST_F(MainWindowTest, ABadFileLeavesThePageAsItWas) {
    TMainWindow window;
    ASSERT_TRUE(window.OpenPageText(WriteFile(dir, "good.txt", "x=1\n")));
    EXPECT_FALSE(window.OpenPageText(WriteFile(dir, "bad.txt", "y=2\n@@ no-such-section\n")));
    EXPECT_EQ(window.Page().Cell(0, 0).Ch, 'x');
    // The status starts with the file name and the failing line, here 2.
    EXPECT_TRUE(window.StatusText().startsWith("bad.txt(2,")) << window.StatusText().toStdString();
    // A missing file fails the same way and also leaves the page loaded before it.
    EXPECT_FALSE(window.OpenPageText(dir.filePath("missing.txt")));
    EXPECT_EQ(window.Page().Cell(0, 0).Ch, 'x');
}

// Checks the first start with empty settings: defaults in the value state, the panels, the boxes,
// the window size and the menus.
TEST_F(MainWindowTest, FirstStartTakesTheDefaults) {
    auto w = Open();
    EXPECT_EQ(w->windowTitle(), "Quorbel");
    EXPECT_EQ(w->StatusText(), "  Hello");
    EXPECT_FALSE(w->StatusIsError());
    EXPECT_TRUE(w->View()->GridLines());
    EXPECT_EQ(w->View()->FontSize(), 16);
    EXPECT_EQ(BoxText(*w, "ComboFontSize"), " 16");
    EXPECT_TRUE(ValueState().AngleRadians);
    EXPECT_TRUE(ValueState().Display.FltMode);
    EXPECT_EQ(BoxText(*w, "ComboPlaces"), "  6");
    EXPECT_TRUE(ValueState().HighPrecisionMode);
    EXPECT_EQ(Find<QToolButton>(*w, "SpeedButtonPrecision")->text(), "Int 24");
    EXPECT_EQ(ProgramState().ColumnSpace, 4);
    EXPECT_EQ(Find<QToolButton>(*w, "SpeedColSpace")->text(), "4");
    EXPECT_TRUE(Find<TPanelButton>(*w, "PanelRAD")->Active());
    EXPECT_FALSE(Find<TPanelButton>(*w, "PanelDEG")->Active());
    EXPECT_TRUE(Find<TPanelButton>(*w, "PanelFLT")->Active());
    // Until the user's own size is stored the window takes a good share of the screen.
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    // The expected size comes from the same function the window uses, fed with the primary
    // screen's available area.
    const TWindowBox first =
        FirstWindowBox({screen.x(), screen.y(), screen.width(), screen.height()});
    EXPECT_EQ(w->size(), QSize(first.Width, first.Height));
    // STARTER reads 2 after a first start or after /d, and 3 in
    // PreferencesSurviveClosingAndReopening after a reopening.
    EXPECT_EQ(w->Preferences().Integer(TPrefId::STARTER), 2);

    // Only what works is offered: the window calculates, so Enter, Reset and Auto Calc are there.
    EXPECT_EQ(VisibleMenus(*w),
              QStringList({"File", "Edit", "View", "Insert", "Connection", "Debug", "Extras",
                           "Options", "Help"}));
    EXPECT_TRUE(Find<QWidget>(*w, "PRButtonEnter")->isVisibleTo(w.get()));
    EXPECT_TRUE(Find<QWidget>(*w, "PRButtonReset")->isVisibleTo(w.get()));
    EXPECT_TRUE(Find<QWidget>(*w, "PRButtonClear")->isVisibleTo(w.get()));
    EXPECT_TRUE(w->Action(OptionsAutoCalc)->isVisible());
    EXPECT_TRUE(w->Action(EditUndo)->isEnabled());
    EXPECT_TRUE(w->Action(EditPasteToBox)->isVisible()) << "pictures and text boxes";
    EXPECT_EQ(w->Action(ViewGrid)->shortcut(), QKeySequence("Ctrl+Alt+G"));
    EXPECT_TRUE(w->Action(ViewGrid)->isChecked());
    EXPECT_EQ(w->Action(OptionsSettingsStorage)->text(), "Settings to Registry");
}

// Each mode panel writes the value state, moves the highlight between its pair of panels and
// stores the preference.
TEST_F(MainWindowTest, ModePanelsSetTheValueState) {
    auto w = Open();
    TValueState& v = ValueState();
    Click(*w, "PanelDEG");
    EXPECT_FALSE(v.AngleRadians);
    EXPECT_TRUE(Find<TPanelButton>(*w, "PanelDEG")->Active());
    EXPECT_FALSE(Find<TPanelButton>(*w, "PanelRAD")->Active());
    Click(*w, "PanelRAD");
    EXPECT_TRUE(v.AngleRadians);

    Click(*w, "PanelFIX");
    EXPECT_FALSE(v.Display.FltMode);
    // Switching to FIX shows the fixed places, 2 by default, in the places box.
    EXPECT_EQ(BoxText(*w, "ComboPlaces"), "  2");
    Leave(*w, "ComboPlaces", "4");
    // Places follows the box in the active mode, so FIX with 4 typed sets both FixPlaces and
    // Places to 4.
    EXPECT_EQ(v.Display.FixPlaces, 4);
    EXPECT_EQ(v.Display.Places, 4);
    Click(*w, "PanelFLT");
    EXPECT_TRUE(v.Display.FltMode);
    // Back in FLT, the box and Places show the float places again, still 6.
    EXPECT_EQ(BoxText(*w, "ComboPlaces"), "  6");
    EXPECT_EQ(v.Display.Places, 6);

    // EXP toggles: the first click turns engineering mode on and the second turns it off.
    Click(*w, "PanelEXP");
    EXPECT_TRUE(v.Display.EngMode);
    EXPECT_TRUE(Find<TPanelButton>(*w, "PanelEXP")->Active());
    Click(*w, "PanelEXP");
    EXPECT_FALSE(v.Display.EngMode);
    Click(*w, "PanelHEX");
    EXPECT_TRUE(v.Display.HexMode);

    // The preferences hold the last FIX places even though FLT is the current mode.
    EXPECT_EQ(w->Preferences().Integer(TPrefId::FIXPLACES), 4);
    EXPECT_FALSE(w->Preferences().Flag(TPrefId::FIXMODE));
}

// The places box offers 33 entries in high precision and 15 in Float. A typed value above the
// limit or not a number keeps the previous value and shows it again.
TEST_F(MainWindowTest, PlacesBoxFollowsThePrecision) {
    auto w = Open();
    TValueState& v = ValueState();
    auto* box = Find<QComboBox>(*w, "ComboPlaces");
    EXPECT_EQ(box->count(), 33); // high precision at the first start
    Leave(*w, "ComboPlaces", "255");
    EXPECT_EQ(v.Display.FltPlaces, 255);
    Leave(*w, "ComboPlaces", "256");
    // 256 is above the high-precision limit, so 255 stays and the box text is reset to "  255".
    EXPECT_EQ(v.Display.FltPlaces, 255);
    EXPECT_EQ(BoxText(*w, "ComboPlaces"), "  255");

    Click(*w, "SpeedButtonPrecision");
    EXPECT_FALSE(v.HighPrecisionMode);
    EXPECT_EQ(Find<QToolButton>(*w, "SpeedButtonPrecision")->text(), "Float");
    // Leaving high precision also cuts the float places down to the Float limit, 15.
    EXPECT_EQ(box->count(), 15);
    EXPECT_EQ(v.Display.FltPlaces, 15);
    Leave(*w, "ComboPlaces", "15");
    EXPECT_EQ(v.Display.FltPlaces, 15);
    Leave(*w, "ComboPlaces", "16");
    EXPECT_EQ(v.Display.FltPlaces, 15);
    Leave(*w, "ComboPlaces", "abc");
    EXPECT_EQ(v.Display.FltPlaces, 15);
    EXPECT_EQ(BoxText(*w, "ComboPlaces"), "  15");
    EXPECT_FALSE(w->Preferences().Flag(TPrefId::BIGNUM));
    EXPECT_EQ(w->Preferences().Integer(TPrefId::FLOATPLACES), 15);
}

// The font size is clamped to 8 to 512 and shown right-aligned in three characters. "600" gives
// 512; "abc" keeps 512; "3" gives 8, shown as "  8".
TEST_F(MainWindowTest, FontSizeBoxClampsAndStores) {
    auto w = Open();
    struct {
        const char* Typed;
        int Size;
        const char* Shown;
    } const cases[] = {
        {"24", 24, " 24"}, {"600", 512, "512"}, {"abc", 512, "512"}, {"3", 8, "  8"}};
    for (auto c : cases) {
        Leave(*w, "ComboFontSize", c.Typed);
        EXPECT_EQ(w->View()->FontSize(), c.Size) << c.Typed;
        EXPECT_EQ(BoxText(*w, "ComboFontSize"), c.Shown) << c.Typed;
        EXPECT_EQ(w->Preferences().Integer(TPrefId::FONTSIZE), c.Size) << c.Typed;
    }
}

// Changes every kind of stored setting in one window, closes it, then checks a second window
// against those values.
TEST_F(MainWindowTest, PreferencesSurviveClosingAndReopening) {
    {
        auto w = Open();
        Click(*w, "PanelFIX");
        Leave(*w, "ComboPlaces", "4");
        Click(*w, "PanelDEG");
        Click(*w, "PanelEXP");
        Leave(*w, "ComboFontSize", "24");
        w->Action(ViewGrid)->trigger();
        w->Action(OptionsLongTerm)->trigger();
        // Registered before the click on SpeedColSpace, which opens the column-space dialog; the
        // callback types 6 and confirms.
        OnNextModal([](QWidget* d) {
            d->findChild<QComboBox*>("ColumnSpaceBox")->setEditText("6");
            d->findChild<QPushButton*>("OkButton")->click();
        });
        Click(*w, "SpeedColSpace");
        Click(*w, "SpeedButtonPrecision");
        w->move(40, 30);
        w->resize(740, 500);
        // The page is unmodified, so close asks no question and returns true.
        EXPECT_TRUE(w->close());
    }
    // A fresh process state: whatever the second window shows comes from the settings.
    TProgramStateScope freshState;
    // New scopes declared after the fixture's own, so the second window starts from new state
    // objects and can only get its values from the settings.
    TValueStateScope freshValues;
    auto w = Open();
    TValueState& v = ValueState();
    EXPECT_FALSE(v.Display.FltMode);
    EXPECT_EQ(v.Display.FixPlaces, 4);
    EXPECT_EQ(BoxText(*w, "ComboPlaces"), "  4");
    EXPECT_FALSE(v.AngleRadians);
    EXPECT_TRUE(v.Display.EngMode);
    EXPECT_EQ(w->View()->FontSize(), 24);
    EXPECT_FALSE(w->View()->GridLines());
    EXPECT_FALSE(w->Action(ViewGrid)->isChecked());
    EXPECT_TRUE(ProgramState().LongTerm);
    EXPECT_TRUE(w->Action(OptionsLongTerm)->isChecked());
    EXPECT_EQ(ProgramState().ColumnSpace, 6);
    EXPECT_FALSE(v.HighPrecisionMode);
    EXPECT_EQ(Find<QToolButton>(*w, "SpeedButtonPrecision")->text(), "Float");
    EXPECT_EQ(w->pos(), QPoint(40, 30));
    EXPECT_EQ(w->size(), QSize(740, 500));
    // A window opened after a stored session reads STARTER as 3.
    EXPECT_EQ(w->Preferences().Integer(TPrefId::STARTER), 3);
}

// The storage action switches the settings from the QSettings store to Quorbel.con in the start
// folder.
TEST_F(MainWindowTest, SettingsToFileWritesTheSettingsFile) {
    {
        auto w = Open();
        w->Action(OptionsSettingsStorage)->trigger();
        EXPECT_EQ(w->Action(OptionsSettingsStorage)->text(), "Settings to File");
        EXPECT_TRUE(w->Action(OptionsSettingsStorage)->isChecked());
        Leave(*w, "ComboFontSize", "20");
    }
    // The first window has been destroyed, so whatever it stores is written by now.
    std::ifstream file((StartFolder() + "/Quorbel.con").toStdString(), std::ios::binary);
    ASSERT_TRUE(file.good());
    int32_t tag = 0;
    // Reads the first four bytes in host byte order; the file must begin with the tag 42.
    file.read(reinterpret_cast<char*>(&tag), 4);
    EXPECT_EQ(tag, 42);
    // After the switch the QSettings key no longer exists, so the next window must find its font
    // size of 20 in the file.
    EXPECT_FALSE(TQtSettingsStore().KeyExists());
    auto w = Open();
    EXPECT_EQ(w->View()->FontSize(), 20);
    EXPECT_EQ(w->Action(OptionsSettingsStorage)->text(), "Settings to File");
}

// Each case opens a window with one argument and checks the message, the first cell, the title and
// the page's file name. A name that does not exist yet is taken as the page's file name with an
// empty page.
TEST_F(MainWindowTest, CommandLine) {
    const QString page = WriteFile(dir, "page.txt", "x=1\n");
    const QString bad = WriteFile(dir, "bad.txt", "y=2\n@@ no-such-section\n");
    const QString sheet = WriteFile(dir, "sheet.qbc", "QBC");
    const QString fresh = dir.filePath("new.qbc");
    struct {
        QString Param;
        QString Message; // empty: none
        char Cell;       // the page's first cell afterwards
        QString Title;
        QString FileName;
    } const cases[] = {
        {"/x", "unknow parameter \"/x\"", 0, "Quorbel", ""},
        {"missing.txt", "can`t load \"missing.txt\"", 0, "Quorbel", ""},
        {page, "", 'x', "Quorbel : page.txt", page},
        {bad, "can not load " + bad, 0, "Quorbel", ""},
        {fresh, "", 0, "Quorbel", fresh},
        // Not a worksheet: it does not start with the format's first record.
        {sheet, "can not load " + sheet, 0, "Quorbel", ""},
    };
    // The callback is registered only when a message is expected, because the message box opens
    // during the window's construction inside Open.
    for (const auto& c : cases) {
        QString message;
        if (!c.Message.isEmpty()) {
            OnNextModal([&](QWidget* box) {
                message = static_cast<QMessageBox*>(box)->text();
                static_cast<QMessageBox*>(box)->accept();
            });
        }
        auto w = Open({c.Param});
        SCOPED_TRACE(c.Param.toStdString());
        EXPECT_EQ(message, c.Message);
        // A Cell of 0 means the page's first cell is empty.
        EXPECT_EQ(w->Page().Cell(0, 0).Ch, uint8_t(c.Cell));
        EXPECT_EQ(w->windowTitle(), c.Title);
        EXPECT_EQ(QString::fromStdString(w->Page().FileName), c.FileName);
    }
}

// The first window stores the size 30 in the QSettings store; /d must then bring back the defaults
// and remove both the key and the settings file.
TEST_F(MainWindowTest, SlashDRemovesTheStoredSettings) {
    {
        auto w = Open();
        Leave(*w, "ComboFontSize", "30");
    }
    const std::string settingsFile = (StartFolder() + "/Quorbel.con").toStdString();
    // A file is written in the start folder so that /d can also be seen removing Quorbel.con.
    std::ofstream(settingsFile) << "old";
    ASSERT_TRUE(TQtSettingsStore().KeyExists());
    auto w = Open({"/d"});
    EXPECT_EQ(w->View()->FontSize(), 16);
    EXPECT_EQ(w->Preferences().Integer(TPrefId::STARTER), 2);
    EXPECT_FALSE(std::filesystem::exists(settingsFile));
    EXPECT_FALSE(w->StatusIsError());
}

// The status line is white with blue text normally and red with white text on an error.
TEST_F(MainWindowTest, StatusLineColoursAndShowError) {
    auto w = Open();
    w->resize(900, 600);
    w->show();
    auto* line = Find<QLabel>(*w, "RichEdit1");
    auto background = [&] { return line->grab().toImage().pixelColor(4, line->height() / 2); };
    EXPECT_EQ(background(), QColor(Qt::white));
    EXPECT_EQ(line->palette().color(QPalette::WindowText), QColor(Qt::blue));

    Errors().SetErrorGrid(&w->Page());
    // Error 110 is recorded at column 5, row 3 of the page set as the error grid just above.
    SetError(110, 5, 3);
    const QString report = "Error : " + QString::fromStdString(Errors().ErrorText(110));
    w->ShowError(false);
    // ShowError(false) adds the "ERROR : " prefix, ShowError(true) leaves it off, and both end the
    // text with "\r".
    EXPECT_EQ(w->StatusText(), "ERROR : " + report + "\r");
    EXPECT_TRUE(w->StatusIsError());
    EXPECT_EQ(background(), QColor(Qt::red));
    EXPECT_EQ(line->palette().color(QPalette::WindowText), QColor(Qt::white));
    // Showing the error moves the cursor to the error's position.
    EXPECT_EQ(w->Page().CursorCol, 5);
    EXPECT_EQ(w->Page().CursorRow, 3);
    w->ShowError(true);
    EXPECT_EQ(w->StatusText(), report + "\r");
    // An ordinary status line brings the white background back.
    w->SetStatus("  ready", false);
    EXPECT_EQ(background(), QColor(Qt::white));
}

// Exercises the calculation driver: typing and Enter, Reset, Auto Calc, the progress display,
// cancel, and failed and successful outcomes.
TEST_F(MainWindowTest, TheDriverPlugsIn) {
    auto w = Open();
    w->show();
    EXPECT_TRUE(Find<QWidget>(*w, "PRButtonEnter")->isVisible());
    EXPECT_TRUE(Find<QWidget>(*w, "PRButtonReset")->isVisible());
    EXPECT_TRUE(w->Action(OptionsAutoCalc)->isVisible());
    EXPECT_TRUE(w->Action(OptionsAutoCalc)->isChecked());
    // Types through the input handler one character at a time, as the keyboard would.
    for (char c : std::string("x=1+2="))
        w->Input().TypeChar(uint8_t(c));
    Click(*w, "PRButtonEnter");
    EXPECT_TRUE(QTest::qWaitFor([&] { return !ProgramState().Busy; }, 10000));
    EXPECT_EQ(w->StatusText(), "  ready") << "not silent";
    EXPECT_TRUE(w->Page().Cell(7, 1).Has(XF::Result));
    Click(*w, "PRButtonReset");
    // Reset removes the result marks the calculation wrote.
    EXPECT_FALSE(w->Page().Cell(7, 1).Has(XF::Result));
    w->Action(OptionsAutoCalc)->trigger();
    EXPECT_FALSE(w->Preferences().Flag(TPrefId::AUTOCALC));

    // The evaluation runs: the progress bar takes the status line's place and moves.
    TWorksheetSession& calc = w->Session();
    // Busy is set by hand before EvaluationStarted, so no real calculation runs while the progress
    // display is checked.
    ProgramState().Busy = true;
    calc.EvaluationStarted();
    auto* bar = Find<QProgressBar>(*w, "ProgressBar1");
    EXPECT_TRUE(bar->isVisible());
    EXPECT_FALSE(Find<QLabel>(*w, "RichEdit1")->isVisible());
    // The bar starts at 300 and counts down, which qWaitFor checks within 5 seconds.
    EXPECT_EQ(bar->value(), 300);
    EXPECT_TRUE(QTest::qWaitFor([&] { return bar->value() < 300; }, 5000));
    auto* cancel = Find<TPanelButton>(*w, "CancelCalculation");
    EXPECT_EQ(cancel->text(), "calulation in progress - click here to cancel");
    // Clicking the cancel panel only sets BreakRequested; Busy stays as the test left it.
    cancel->click();
    EXPECT_TRUE(ProgramState().BreakRequested);

    ProgramState().Busy = false;
    TCalculationOutcome failed;
    failed.StatusText = "Error : Syntax error\r";
    failed.Error = true;
    failed.Marker.Visible = true;
    failed.Marker.Block = {1, 1, 4, 1};
    failed.Marker.Col = 2;
    failed.Marker.Row = 1;
    // An error outcome swaps the bar back for the status line, shows the text in red and makes the
    // view's error marker visible.
    calc.Finished(failed);
    EXPECT_FALSE(bar->isVisible());
    EXPECT_TRUE(Find<QLabel>(*w, "RichEdit1")->isVisible());
    EXPECT_EQ(w->StatusText(), "Error : Syntax error\r");
    EXPECT_TRUE(w->StatusIsError());
    EXPECT_TRUE(w->View()->ErrorMarker().Visible);
    // The braces fill StatusText, Error and Marker in order, giving a plain ready outcome.
    calc.Finished({"  ready", false, {}});
    EXPECT_EQ(w->StatusText(), "  ready");
    EXPECT_FALSE(w->StatusIsError());
}

// Busy stays true with no thread to clear it. Closing then first reports the running calculation,
// then asks about the modified page; answering No lets the window close.
TEST_F(MainWindowTest, ClosingWhileACalculationRuns) {
    auto w = Open();
    w->show();
    w->Page().Modified = true;
    ProgramState().Busy = true; // a calculation that never answers the break
    QString text, question;
    // The second callback is registered from a timer started in the first, 2.5 seconds after OK.
    OnNextModal([&](QWidget* d) {
        text = d->findChild<QLabel*>("MessageLabel")->text();
        d->findChild<QPushButton*>("OkButton")->click();
        // Once the window has given up waiting for the calculation, the page is asked
        // about like at any close.
        QTimer::singleShot(2500, [&] {
            OnNextModal([&](QWidget* q) {
                question = q->findChild<QLabel*>("MessageLabel")->text();
                q->findChild<QPushButton*>("NoButton")->click();
            });
        });
    });
    // Both the break request and the cleared Busy are checked after close returns.
    EXPECT_TRUE(w->close());
    EXPECT_EQ(text, "\n\nCalculation in progress");
    EXPECT_EQ(question, "\n\nSave changes to: \n\nfile ?");
    EXPECT_TRUE(ProgramState().BreakRequested);
    EXPECT_FALSE(ProgramState().Busy);
}

// Cancel keeps the window open. OK asks for a file name, and an empty name refuses the close. No
// closes it.
TEST_F(MainWindowTest, ClosingAModifiedPageAsks) {
    auto w = Open();
    w->show();
    w->Page().Modified = true;
    QString question;
    OnNextModal([&](QWidget* d) {
        question = d->findChild<QLabel*>("MessageLabel")->text();
        d->findChild<QPushButton*>("CancelButton")->click();
    });
    EXPECT_FALSE(w->close());
    EXPECT_EQ(question, "\n\nSave changes to: \n\nfile ?");
    EXPECT_TRUE(w->isVisible());
    // Yes asks for a file name; cancelled, the page is still modified and the window stays.
    bool askedForName = false;
    // An empty name from this hook means the save dialog was cancelled.
    w->AskSaveFileName = [&](const QString&) {
        askedForName = true;
        return QString();
    };
    ClickOnNextModal("OkButton");
    EXPECT_FALSE(w->close());
    EXPECT_TRUE(askedForName);
    ClickOnNextModal("NoButton");
    EXPECT_TRUE(w->close());
}

// Clear empties the page, drops the page lock and the file name, and resets the title and document
// name.
TEST_F(MainWindowTest, ClearStartsANewPage) {
    auto w = Open();
    ASSERT_TRUE(w->OpenPageText(WriteFile(dir, "page.txt", "x=1\n")));
    w->Action(ExtrasLockPage)->trigger();
    EXPECT_TRUE(w->Page().PageLocked);
    EXPECT_TRUE(w->Action(ExtrasLockPage)->isChecked());

    Click(*w, "PRButtonClear");
    EXPECT_EQ(w->Page().Cell(0, 0).Ch, 0);
    EXPECT_FALSE(w->Page().PageLocked);
    EXPECT_FALSE(w->Action(ExtrasLockPage)->isChecked());
    EXPECT_EQ(w->DocumentName(), "Page.qbr");
    EXPECT_EQ(w->windowTitle(), "Quorbel");
    EXPECT_TRUE(w->Page().FileName.empty());

    // A modified page goes to the history without a question.
    w->Page().PutCell(3, 3, TXChar{'y'});
    w->Page().Modified = true;
    // With the page modified, clearing writes quorbel.his in the start folder and asks nothing.
    w->PRButtonClearClick();
    EXPECT_EQ(w->Page().Cell(3, 3).Ch, 0);
    EXPECT_FALSE(w->Page().Modified);
    EXPECT_TRUE(QFile::exists(StartFolder() + "/quorbel.his"));
}

// Over a character, the superscript panel marks that cell and leaves ScriptMode at 0. Over an
// empty cell it sets a typing mode: 2 for superscript, 1 for subscript. A second click on the
// active panel returns ScriptMode to 0.
TEST_F(MainWindowTest, ScriptPanelsAndExtras) {
    auto w = Open();
    TEditText& page = w->Page();
    page.PutCell(1, 1, TXChar{'x'});
    page.CursorCol = 1;
    page.CursorRow = 1;
    Click(*w, "PanelSuperscript");
    EXPECT_TRUE(page.Cell(1, 1).Has(XF::Superscript));
    EXPECT_EQ(page.ScriptMode, 0);

    page.CursorCol = 5;
    Click(*w, "PanelSuperscript");
    EXPECT_EQ(page.ScriptMode, 2);
    EXPECT_TRUE(Find<TPanelButton>(*w, "PanelSuperscript")->Active());
    Click(*w, "PanelSubscript");
    EXPECT_EQ(page.ScriptMode, 1);
    Click(*w, "PanelSubscript");
    EXPECT_EQ(page.ScriptMode, 0);

    w->Action(ExtrasLockPage)->trigger();
    // The lock is turned off again two lines below, so the Remark and unlock steps run on an
    // unlocked page.
    Click(*w, "PanelSuperscript"); // refused while the page is locked
    EXPECT_EQ(page.ScriptMode, 0);
    w->Action(ExtrasLockPage)->trigger();

    page.CursorCol = 1;
    w->Action(ExtrasRemark)->trigger();
    EXPECT_TRUE(page.Cell(1, 1).Has(XF::Remark));
    EXPECT_EQ(w->Action(ExtrasRemark)->shortcut(), QKeySequence(Qt::Key_F2));
    w->Action(ExtrasUnlockCell)->trigger();
    // Unlocking sets a flag in the cell's overlay, read through Over rather than Cell.
    EXPECT_TRUE(page.Over(1, 1).LockFlags & LockUnlocked);
}

// The typing font and ESC panels follow the keys as well as the clicks.
TEST_F(MainWindowTest, FontAndEscPanels) {
    // Checks that the panels follow key presses as well as clicks: PanelA and PanelW swap the
    // typing font, and Ctrl+. swaps it back and forth. ESC marks each typed character as an ESC
    // word, and the Escape key turns ESC mode off and on.
    auto w = Open();
    TEditText& page = w->Page();
    TPageView* view = w->View();
    auto* ansi = Find<TPanelButton>(*w, "PanelA");
    auto* symbol = Find<TPanelButton>(*w, "PanelW");
    auto* esc = Find<TPanelButton>(*w, "PanelESC");
    EXPECT_TRUE(ansi->Active());
    EXPECT_FALSE(symbol->Active());
    EXPECT_FALSE(esc->Active());
    page.CursorCol = 0;
    page.CursorRow = 1;

    Click(*w, "PanelW");
    EXPECT_TRUE(symbol->Active());
    EXPECT_FALSE(ansi->Active());
    EXPECT_TRUE(view->CanvasSymbol());
    QTest::keyClicks(view, "a");
    EXPECT_EQ(page.Cell(0, 1).Ch, 'a');
    EXPECT_TRUE(page.Cell(0, 1).Has(XF::SymbolFont)) << "a Greek letter";
    Click(*w, "PanelA");
    EXPECT_FALSE(view->CanvasSymbol());
    // With PanelA active the view's font has the family of the plain page font at the default size
    // 16.
    EXPECT_EQ(view->CanvasFont().family(), PageFont(false, 16).family());
    QTest::keyClicks(view, "b");
    EXPECT_FALSE(page.Cell(1, 1).Has(XF::SymbolFont));
    QTest::keyClick(view, Qt::Key_Period, Qt::ControlModifier); // Ctrl+. switches the font
    EXPECT_TRUE(symbol->Active());
    QTest::keyClick(view, Qt::Key_Period, Qt::ControlModifier);
    EXPECT_TRUE(ansi->Active());

    page.CursorCol = 0;
    page.CursorRow = 3;
    Click(*w, "PanelESC");
    EXPECT_TRUE(esc->Active());
    QTest::keyClicks(view, "ab");
    for (int col : {0, 1})
        EXPECT_TRUE(page.Cell(col, 3).Has(XF::EscWord | XF::EscShown)) << col;
    QTest::keyClick(view, Qt::Key_Escape);
    EXPECT_FALSE(esc->Active());
    EXPECT_FALSE(w->Input().EscMode);
    QTest::keyClicks(view, "c");
    EXPECT_FALSE(page.Cell(2, 3).Has(XF::EscWord));
    QTest::keyClick(view, Qt::Key_Escape);
    EXPECT_TRUE(esc->Active());
    EXPECT_TRUE(w->Input().EscMode);

    // Long Term ends ESC words and holds the panel highlighted until it goes off.
    w->Action(OptionsLongTerm)->trigger();
    // Long Term turns ESC mode off and disables the panel while keeping its highlight; turning it
    // off again enables the panel and clears the highlight.
    EXPECT_FALSE(w->Input().EscMode);
    EXPECT_FALSE(esc->isEnabled());
    EXPECT_TRUE(esc->Active());
    esc->click();
    EXPECT_FALSE(w->Input().EscMode) << "a disabled panel takes no clicks";
    w->Action(OptionsLongTerm)->trigger();
    EXPECT_TRUE(esc->isEnabled());
    EXPECT_FALSE(esc->Active());
}

// A failing calculation is tried again with Long Term flipped; afterwards the ESC panel shows
// the mode the user chose, not the one of the retry.
TEST_F(MainWindowTest, EscPanelAfterALongTermRetry) {
    // q has no value, so the calculation fails. After it, Long Term must be off again, and the ESC
    // panel enabled and not highlighted.
    auto w = Open();
    ASSERT_TRUE(w->OpenPageText(WriteFile(dir, "bad.txt", "y=q+1=\n")));
    Click(*w, "PRButtonEnter");
    ASSERT_TRUE(QTest::qWaitFor([&] { return !ProgramState().Busy; }, 20000));
    EXPECT_TRUE(w->StatusIsError());
    EXPECT_FALSE(ProgramState().LongTerm);
    EXPECT_TRUE(Find<TPanelButton>(*w, "PanelESC")->isEnabled());
    EXPECT_FALSE(Find<TPanelButton>(*w, "PanelESC")->Active());
}

// Typing 8 gives 8 and typing 1 is raised to 2. Typing x leaves 2, which is also the value before
// it, and the preference follows each time.
TEST_F(MainWindowTest, ColumnSpaceButtonNeverGoesBelowTwo) {
    auto w = Open();
    for (auto [typed, space] : {std::pair{"8", 8}, std::pair{"1", 2}, std::pair{"x", 2}}) {
        OnNextModal([typed = typed](QWidget* d) {
            d->findChild<QComboBox*>("ColumnSpaceBox")->setEditText(typed);
            d->findChild<QPushButton*>("OkButton")->click();
        });
        Click(*w, "SpeedColSpace");
        EXPECT_EQ(ProgramState().ColumnSpace, space) << typed;
        EXPECT_EQ(Find<QToolButton>(*w, "SpeedColSpace")->text(), QString::number(space));
        EXPECT_EQ(w->Preferences().Integer(TPrefId::FREESPACE), space) << typed;
    }
}

// No Store and no StartMessage setting, so the window shows its non-modal start-up message once
// events are processed. About shows the same text in a modal dialog.
TEST_F(MainWindowTest, AboutMessages) {
    TStartOptions options;
    options.StartFolder = StartFolder().toStdString();
    TMainWindow w(options);
    w.show();
    QCoreApplication::processEvents();
    TFrameDialog* start = w.Messages().Dialog();
    ASSERT_NE(start, nullptr) << "the start-up message";
    EXPECT_FALSE(start->isModal());
    EXPECT_EQ(start->findChild<QLabel*>("MessageLabel")->text(), "Quorbel Version 04.46.00");

    bool modal = false;
    QString text;
    OnNextModal([&](QWidget* d) {
        modal = d->isModal();
        text = d->findChild<QLabel*>("MessageLabel")->text();
        d->findChild<QPushButton*>("OkButton")->click();
    });
    w.Action(HelpAbout)->trigger();
    EXPECT_TRUE(modal);
    EXPECT_EQ(text, "Quorbel Version 04.46.00");
}

// The window as a user sees it, with a formula on the page and an error in the status line.
// QUORBEL_SCREENSHOTS names a folder to keep the picture in.
TEST_F(MainWindowTest, LooksLikeACalculator) {
    // Draws error 434 at column 3, row 2 and grabs the whole window. The picture is saved only
    // when QUORBEL_SCREENSHOTS is set.
    auto w = Open();
    ASSERT_TRUE(w->OpenPageText(WriteFile(dir, "page.txt", "\n a=2\n b=a+3=\n")));
    w->resize(1000, 700);
    w->show();
    Errors().SetErrorGrid(&w->Page());
    SetError(434, 3, 2);
    w->ShowError(true);
    QImage shot = w->grab().toImage();
    if (const char* folder = std::getenv("QUORBEL_SCREENSHOTS"))
        shot.save(QDir(folder).filePath("main-window.png"));
    const QWidget* right = Find<QWidget>(*w, "PanelRightBase");
    // Samples a point three pixels inside the right panel's bottom-right corner, in window
    // coordinates, so it lands on the panel's own background.
    const QPoint inRight = right->mapTo(w.get(), QPoint(right->width() - 3, right->height() - 3));
    // The pixel must match the section colour given in BGR order and converted by ColorFromBgr.
    EXPECT_EQ(shot.pixelColor(inRight), ColorFromBgr(PanelColor::Section));
    EXPECT_EQ(right->width(), 140);
    EXPECT_EQ(Find<QWidget>(*w, "PanelTop")->height(), 64);
    EXPECT_EQ(Find<QWidget>(*w, "PanelStatus")->height(), 26);
}

} // namespace
} // namespace quorbel
