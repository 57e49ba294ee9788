// The calculation on its QThread: the break flag ends an endless loop promptly, the statement
// dialogs run on the user-interface thread while the calculation waits, a runaway recursion
// ends with an error on the large stack, and a trigger while the thread runs is ignored.

#include <chrono>
#include <memory>

#include <QCoreApplication>
#include <QThread>

#include <gtest/gtest.h>

#include "boxes/ObjectBoxes.h"
#include "calc/Errors.h"
#include "display/Format.h"
#include "engine/CalcSettings.h"
#include "engine/Driver.h"
#include "platform/CalcHost.h"
#include "values/ValueState.h"
#include "worksheet/PageText.h"
#include "worksheet/State.h"

namespace quorbel {
namespace {

using namespace std::chrono_literals;

// Member order matters: members are built in declaration order, so the application and the state
// scopes exist before the page, the page before the router, scanner and boxes that take it, and
// the host before the driver that is handed it.
struct TThreadRun {
    int Argc = 1;
    // Exactly fits "calc_host_tests": 15 characters plus the terminating null make 16.
    char Name[16] = "calc_host_tests";
    // Argc and Argv are members so that they outlive App, which keeps using them; Argv ends in a
    // null pointer like a real argument vector.
    char* Argv[2] = {Name, nullptr};
    QCoreApplication App{Argc, Argv};
    TErrorsScope ErrorsScope;
    TProgramStateScope StateScope;
    TValueStateScope ValueScope;
    TLanguageStateScope LanguageScope;
    TSilentFeedback Feedback;
    std::unique_ptr<TEditText> Page = std::make_unique<TEditText>(Feedback);
    TRouter Router{*Page};
    TScanner Scanner{*Page, Router};
    TBoxList Boxes{*Page};
    TTextPageDirectory Pages;
    TPageExtras Extras;
    std::unique_ptr<TCalcHost> Host = std::make_unique<TCalcHost>();
    std::unique_ptr<TCalcDriver> Driver;
    // Counts calls of the driver's Finished callback; each test expects 1 after one calculation,
    // or 0 when the driver is gone.
    int Finished = 0;

    // Fills Page and Extras from the text, applies its settings section and builds the program
    // directory before the driver, which is given both; an EXPECT failure here does not stop
    // construction.
    explicit TThreadRun(const std::string& text) {
        InstallResultFormatter(ValueScope.State());
        TPageTextError error;
        EXPECT_TRUE(ReadPageText(text, *Page, &Extras, &error)) << error.Message;
        TCalcSettings settings;
        std::string problem;
        EXPECT_TRUE(settings.Read(Extras.Settings, problem));
        settings.Apply();
        Pages = TTextPageDirectory(Extras.Pages);
        Driver = std::make_unique<TCalcDriver>(*Page, Router, Scanner, Boxes, *Host, &Pages,
                                               &LanguageScope.State());
        Driver->Finished = [this](const TCalculationOutcome&) { ++Finished; };
    }
    // The driver goes first, so its thread is stopped while the page, host and scopes it uses
    // still exist.
    ~TThreadRun() { Driver.reset(); }

    // Serves the event loop until the calculation has ended or the time is up.
    bool WaitForEnd(std::chrono::milliseconds limit) {
        const auto end = std::chrono::steady_clock::now() + limit;
        while (Finished == 0 && std::chrono::steady_clock::now() < end)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        // False on timeout; the break test relies on this to show the loop is still running.
        return Finished > 0;
    }
};

std::string Program(const std::string& body) {
    return "x=m.f(1)=\n@@ settings\nLong Term = on\n@@ program m\nprogram m\nfunction f(v)\n" +
           body + "end\n";
}

TEST(CalcHost, BreakEndsAnEndlessLoopWithUserBreakPromptly) {
    TThreadRun run(Program("  while 1 do\n    let v = v + 1\n  end\n"));
    // At idle priority a busy machine could keep the thread from noticing for any time at all.
    run.Host->Priority = QThread::NormalPriority;
    // Returns at once with the thread running, as Busy and Running() confirm.
    run.Driver->Calculate(true);
    EXPECT_TRUE(run.StateScope.State().Busy);
    EXPECT_TRUE(run.Host->Running());
    EXPECT_FALSE(run.WaitForEnd(300ms)) << "the loop runs until it is cancelled";

    const auto start = std::chrono::steady_clock::now();
    run.StateScope.State().BreakRequested = true;
    ASSERT_TRUE(run.WaitForEnd(5s));
    EXPECT_LT(std::chrono::steady_clock::now() - start, 1s);
    // Wherever the loop was when it noticed.
    const std::string status = run.Driver->Outcome().StatusText;
    EXPECT_EQ(status.substr(0, 11), "Error in m(") << status;
    EXPECT_EQ(status.substr(12), "): User break\r") << status;
    EXPECT_FALSE(run.StateScope.State().Busy);
    EXPECT_EQ(run.Finished, 1);
}

TEST(CalcHost, DialogsRunOnTheUserInterfaceThreadWhileTheCalculationWaits) {
    TThreadRun run(Program("  define a = 0\n  input \"Value\", a, \"2\"\n  display a * 3\n"
                           "  result = a\n"));
    QThread* ui = QThread::currentThread();
    std::string shown;
    run.Host->Dialogs.Input = [&](const std::string& prompt, const std::string& preset,
                                  std::string& answer) {
        EXPECT_EQ(QThread::currentThread(), ui);
        EXPECT_EQ(prompt, "Value");
        // The preset "2" becomes "21", so display shows 21 * 3 = 63 and the page gets 21.
        answer = preset + "1";
        return true;
    };
    run.Host->Dialogs.Display = [&](const std::string& text) {
        EXPECT_EQ(QThread::currentThread(), ui);
        shown = text;
    };
    run.Driver->Calculate(true);
    ASSERT_TRUE(run.WaitForEnd(10s));
    EXPECT_EQ(shown, "63");
    EXPECT_EQ(run.Driver->Outcome().StatusText, "  ready");
    ClearRoutingBytes(*run.Page);
    // "x=m.f(1)=21\n@" is 13 characters: the result line, then the start of the "@@ settings"
    // section.
    EXPECT_EQ(WritePageText(*run.Page).substr(0, 13), "x=m.f(1)=21\n@");
}

TEST(CalcHost, RunawayRecursionEndsWithAnErrorOnTheLargeStack) {
    TThreadRun run(Program("  result = f(v + 1) + 1\n"));
    // A smaller budget than the 60 MiB the thread offers, so that the sanitizers' slow deep
    // frames do not take minutes to fill it.
    run.Host->Budget = size_t(16) << 20;
    run.Driver->Calculate(true);
    ASSERT_TRUE(run.WaitForEnd(60s));
    EXPECT_EQ(run.Driver->Outcome().StatusText,
              "Error in m(3): Runtime error < Stack overflow >\r");
}

TEST(CalcHost, TheCalculationRunsAtIdlePriority) {
    TThreadRun run(Program("  while 1 do\n    let v = v + 1\n  end\n"));
    run.Driver->Calculate(true);
    ASSERT_TRUE(run.Host->Running());
    // Priority was left at its default here, and the running thread reports idle.
    EXPECT_EQ(run.Host->RunningPriority(), QThread::IdlePriority);
    run.StateScope.State().BreakRequested = true;
    // Breaks the endless loop so that the fixture can end.
    ASSERT_TRUE(run.WaitForEnd(60s));
}

TEST(CalcHost, ATriggerWhileTheThreadRunsIsIgnored) {
    // v starts at 1, so the loop runs 19999 times: long enough for the second trigger to arrive
    // while the thread still runs.
    TThreadRun run(Program("  while v < 20000 do\n    let v = v + 1\n  end\n  result = v\n"));
    run.Host->Priority = QThread::NormalPriority;
    run.Driver->Calculate(true);
    run.Driver->Calculate(true);
    ASSERT_TRUE(run.WaitForEnd(60s));
    // Lets any second end of a calculation be delivered before the count is checked.
    QCoreApplication::processEvents();
    EXPECT_EQ(run.Finished, 1);
    EXPECT_EQ(run.Driver->Outcome().StatusText, "  ready");
}

TEST(CalcHost, ADriverGoingAwayStopsItsThreadFirst) {
    TThreadRun run(Program("  while 1 do\n    let v = v + 1\n  end\n"));
    run.Driver->Calculate(true);
    // Gives the thread time to enter the endless loop before the driver is destroyed.
    QThread::msleep(50);
    run.Driver.reset();
    EXPECT_FALSE(run.Host->Running());
    QCoreApplication::processEvents();
    EXPECT_EQ(run.Finished, 0) << "the end of a calculation whose driver is gone does not run";
}

} // namespace
} // namespace quorbel
