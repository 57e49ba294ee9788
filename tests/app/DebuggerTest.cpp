// The debugger in the window: a program held at a break, stepped through from the Debug menu,
// its lists in the dock, and those lists drawn again once the calculation is over.

#include <QAction>
#include <QFile>
#include <QProgressBar>
#include <QTemporaryDir>
#include <QTest>

#include <filesystem>

#include <gtest/gtest.h>

#include "app/MainWindow.h"
#include "app/PageView.h"
#include "app/debugger/DebuggerDock.h"
#include "documents/SettingsStore.h"
#include "platform/QtText.h"
#include "worksheet/State.h"

namespace quorbel {
namespace {

using enum TCommandId;

// The page under test: the first row calls f of program m, and fact has a break in its else
// branch, so fact(3) and fact(2) each reach it while fact(1) takes the then branch and does not. f
// watches k and traces the three-element field v before k = fact(3) = 3*2*1 = 6, which is the
// value the row shows at the end.
const char* const Page = "x=m.f()=\n@@ program m\nprogram m\n"
                         "function fact(n)\n"
                         "  if n < 2 then\n"
                         "    result = 1\n"
                         "  else\n"
                         "    break\n"
                         "    result = n * fact(n - 1)\n"
                         "  end\n"
                         "end\n"
                         "function f()\n"
                         "  define v = [1, 2, 3]\n"
                         "  define k = 0\n"
                         "  watch k\n"
                         "  trace v\n"
                         "  let k = fact(3)\n"
                         "  result = k\n"
                         "end\n";

// Each test builds its own window on a fresh temporary folder and an in-memory settings store.
class DebuggerWindowTest : public ::testing::Test {
protected:
    // Creates the start folder and a window on the fixture's store, then writes Page to a file and
    // opens it. EXPECT is used rather than ASSERT because gtest's fatal assertions only compile in
    // functions that return void.
    std::unique_ptr<TMainWindow> Open() {
        std::filesystem::create_directories(dir.filePath("start").toStdString());
        TStartOptions options;
        options.Store = &store;
        options.StartFolder = dir.filePath("start").toStdString();
        options.StartMessage = false;
        auto w = std::make_unique<TMainWindow>(options);
        w->resize(1000, 700);
        w->show();
        const QString path = dir.filePath("debug.txt");
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(Page);
        f.close();
        EXPECT_TRUE(w->OpenPageText(path));
        return w;
    }

    // Puts the cursor on row 0, column 0 (the formula row) before F8 is sent to the page view.
    static void Calculate(TMainWindow& w) {
        w.Page().CursorCol = 0;
        w.Page().CursorRow = 0;
        QTest::keyClick(w.View(), Qt::Key_F8);
    }
    // A held program is recognised by the Run action becoming enabled. Run is disabled again while
    // the program moves on, as the check after Step Into shows, so a new wait cannot return on the
    // previous hold.
    static bool WaitHeld(TMainWindow& w) {
        return QTest::qWaitFor([&] { return w.Action(DebugRun)->isEnabled(); }, 20000);
    }
    // Polls the shared ProgramState until Busy clears, giving up after 20 seconds.
    static bool WaitIdle() {
        return QTest::qWaitFor([] { return !ProgramState().Busy; }, 20000);
    }
    static TDebuggerDock* Dock(TMainWindow& w) { return w.findChild<TDebuggerDock*>(); }
    // Flattens one debugger list into "name=value" pairs joined by "; ". An expanded field's
    // element lines have names that begin with a space, which gives the two spaces in "v=Field;
    // [0]=1".
    static QString Lines(TMainWindow& w, TDebugListId id) {
        QString s;
        for (const TDebugLine& l : w.Session().Debugger().List(id).Lines())
            s += (s.isEmpty() ? "" : "; ") + QString::fromStdString(l.Name + "=" + l.Value);
        return s;
    }

    QTemporaryDir dir;
    TMemorySettingsStore store;
};

// Without Debug Open the break does not hold: the run ends ready, no dock is created, and the
// trace list stays empty even though f traces v.
TEST_F(DebuggerWindowTest, ClosedDebuggerLetsTheProgramRun) {
    auto w = Open();
    for (TCommandId id : {DebugOpen, DebugClose, DebugStepInto, DebugRun})
        EXPECT_TRUE(w->Action(id)->isVisible());
    EXPECT_FALSE(w->Action(DebugStepInto)->isEnabled());
    Calculate(*w);
    ASSERT_TRUE(WaitIdle());
    EXPECT_EQ(w->StatusText(), "  ready");
    EXPECT_EQ(Dock(*w), nullptr);
    EXPECT_EQ(w->Session().Debugger().List(TDebugListId::Trace).Count(), 0);
}

TEST_F(DebuggerWindowTest, HeldStepsAndTheListsAfterTheEnd) {
    auto w = Open();
    w->Action(DebugOpen)->trigger();
    ASSERT_NE(Dock(*w), nullptr);
    EXPECT_TRUE(Dock(*w)->isVisible());
    Calculate(*w);
    ASSERT_TRUE(WaitHeld(*w));
    // Held at the break in fact(3): the report in the status line, the progress bar still.
    EXPECT_TRUE(w->StatusIsError());
    EXPECT_TRUE(w->StatusText().contains("User break")) << w->StatusText().toStdString();
    auto* progress = w->findChild<QProgressBar*>();
    ASSERT_NE(progress, nullptr);
    EXPECT_FALSE(progress->isVisible());
    // The locals are fact's parameter only. k is still 0 because the let has not finished, and v
    // shows as one collapsed line.
    EXPECT_EQ(Lines(*w, TDebugListId::Local), "n=3");
    EXPECT_EQ(Lines(*w, TDebugListId::Watch), "k=0");
    EXPECT_EQ(Lines(*w, TDebugListId::Trace), "v=Field");

    // Step Into: the next statement of fact(3), then into fact(2), whose locals show.
    w->Action(DebugStepInto)->trigger();
    EXPECT_FALSE(w->Action(DebugRun)->isEnabled());
    ASSERT_TRUE(WaitHeld(*w));
    EXPECT_EQ(Lines(*w, TDebugListId::Local), "n=3");
    w->Action(DebugStepInto)->trigger();
    ASSERT_TRUE(WaitHeld(*w));
    EXPECT_EQ(Lines(*w, TDebugListId::Local), "n=2");
    // Run: the break of fact(2) holds it again.
    w->Action(DebugRun)->trigger();
    ASSERT_TRUE(WaitHeld(*w));
    EXPECT_EQ(Lines(*w, TDebugListId::Local), "n=2");
    EXPECT_TRUE(w->StatusText().contains("User break"));

    // fact(1) takes the then branch with no break, so this Run ends the calculation and the row
    // gets 1*2*3 = 6.
    w->Action(DebugRun)->trigger();
    ASSERT_TRUE(WaitIdle());
    EXPECT_FALSE(w->Action(DebugRun)->isEnabled());
    EXPECT_EQ(w->StatusText(), "  ready");
    EXPECT_EQ(RowText(w->Page(), 0), "x=m.f()=6");

    // The values are released; the lines are copies and the field's elements still open.
    TListPanel* trace = Dock(*w)->Panel(TDebugListId::Trace);
    TColListBox* rows = trace->Rows();
    // A click at (5, 5) falls on the first row, v. The first click expands it into its three
    // elements and the second collapses it again.
    QTest::mouseClick(rows->viewport(), Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_EQ(Lines(*w, TDebugListId::Trace), "v=Field;  [0]=1;  [1]=2;  [2]=3");
    EXPECT_FALSE(Dock(*w)->grab().isNull());
    QTest::mouseClick(rows->viewport(), Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_EQ(Lines(*w, TDebugListId::Trace), "v=Field");

    // Reset empties the lists.
    w->Action(PanelReset)->trigger();
    // The short wait lets the event loop run before the list is read.
    QTest::qWait(20);
    EXPECT_EQ(Lines(*w, TDebugListId::Trace), "");
}

TEST_F(DebuggerWindowTest, IgnoreBreakStopsNoMoreInThisCalculation) {
    auto w = Open();
    w->Action(DebugOpen)->trigger();
    Calculate(*w);
    ASSERT_TRUE(WaitHeld(*w));
    w->Action(DebugIgnoreBreak)->trigger();
    // Waits for either the end or a new hold, so a break that stopped again is caught by the Busy
    // check instead of running into a 20 second timeout.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return !ProgramState().Busy || w->Action(DebugRun)->isEnabled(); }, 20000));
    // fact(2) has the same break: it is the one that stopped, so it stays quiet.
    EXPECT_FALSE(ProgramState().Busy);
    EXPECT_EQ(w->StatusText(), "  ready");
}

} // namespace
} // namespace quorbel
