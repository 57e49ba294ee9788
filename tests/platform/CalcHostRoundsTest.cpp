// Many rounds of what the window does with the thread host: calculate a page whose program asks
// for input, shows a value and offers a menu (all answered on this, the user-interface, thread),
// cancel an endless loop (from this thread, or from inside a dialog), and calculate again.
// Under ThreadSanitizer (the tsan preset) a data race anywhere on the way fails the test;
// under AddressSanitizer a leak does.

#include <chrono>
#include <memory>
#include <string>
#include <vector>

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

// A worksheet page with its program pages and its own driver; the pages share the host.
struct TSheet {
    TSilentFeedback Feedback;
    std::unique_ptr<TEditText> Page = std::make_unique<TEditText>(Feedback);
    TRouter Router{*Page};
    TScanner Scanner{*Page, Router};
    TBoxList Boxes{*Page};
    TTextPageDirectory Pages;
    TPageExtras Extras;
    std::unique_ptr<TCalcDriver> Driver;
    int Finished = 0;

    TSheet(const std::string& text, TCalcHost& host, TLanguageState& language) {
        TPageTextError error;
        EXPECT_TRUE(ReadPageText(text, *Page, &Extras, &error)) << error.Message;
        TCalcSettings settings;
        std::string problem;
        EXPECT_TRUE(settings.Read(Extras.Settings, problem));
        settings.Apply();
        Pages = TTextPageDirectory(Extras.Pages);
        Page->Blocks = &Router;
        Driver =
            std::make_unique<TCalcDriver>(*Page, Router, Scanner, Boxes, host, &Pages, &language);
        Driver->Finished = [this](const TCalculationOutcome&) { ++Finished; };
    }

    // The first line of the page with its results.
    std::string FirstLine() {
        ClearRoutingBytes(*Page);
        const std::string text = WritePageText(*Page);
        return text.substr(0, text.find('\n'));
    }
};

struct TRounds : ::testing::Test {
    int Argc = 1;
    char Name[24] = "calc_host_rounds_tests";
    char* Argv[2] = {Name, nullptr};
    QCoreApplication App{Argc, Argv};
    TErrorsScope ErrorsScope;
    TProgramStateScope StateScope;
    TValueStateScope ValueScope;
    TLanguageStateScope LanguageScope;
    std::unique_ptr<TCalcHost> Host = std::make_unique<TCalcHost>();

    TRounds() {
        InstallResultFormatter(ValueScope.State());
        // At idle priority a busy machine may hold the thread back for long.
        Host->Priority = QThread::NormalPriority;
    }
    ~TRounds() override { Host.reset(); }

    // Serves the event loop (the dialogs and the end of the calculation) until the sheet's
    // calculation has ended; tick runs between the events.
    bool Calculate(TSheet& sheet, const std::function<void()>& tick = {}) {
        sheet.Finished = 0;
        sheet.Driver->Calculate(true);
        const auto end = std::chrono::steady_clock::now() + 60s;
        while (sheet.Finished == 0 && std::chrono::steady_clock::now() < end) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
            if (tick) tick();
        }
        return sheet.Finished == 1;
    }
};

const char* const DialogPage = "x=m.f(1)=\n"
                               "@@ settings\nLong Term = on\n"
                               "@@ program m\nprogram m\n"
                               "define chosen = 0\n"
                               "function one()\n  let chosen = 1\nend\n"
                               "function two()\n  let chosen = 2\nend\n"
                               "function f(v)\n"
                               "  define a = 0\n"
                               "  input \"Value\", a, \"2\"\n"
                               "  display a * 3\n"
                               "  menu \"Pick\", \"first\", one, \"second\", two\n"
                               "  result = a * 10 + chosen + v\n"
                               "end\n";

const char* const LoopPage = "y=m.g(1)=\n"
                             "@@ settings\nLong Term = on\n"
                             "@@ program m\nprogram m\n"
                             "function g(v)\n"
                             "  display v\n"
                             "  while 1 do\n    let v = v + 1\n  end\n"
                             "  result = v\n"
                             "end\n";

TEST_F(TRounds, CalculateCancelAndRecalculateWithDialogsFromTheUserInterfaceThread) {
    TSheet dialogs(DialogPage, *Host, LanguageScope.State());
    TSheet loop(LoopPage, *Host, LanguageScope.State());
    QThread* ui = QThread::currentThread();
    TProgramState& state = StateScope.State();

    int round = 0;
    std::string shown;
    bool loopShown = false;
    bool breakInDialog = false;
    int offThread = 0;
    Host->Dialogs.Input = [&](const std::string& prompt, const std::string& preset,
                              std::string& answer) {
        offThread += QThread::currentThread() != ui;
        answer = prompt == "Value" && preset == "2" ? std::to_string(round % 7) : "?";
        return true;
    };
    Host->Dialogs.Display = [&](const std::string& text) {
        offThread += QThread::currentThread() != ui;
        shown = text;
        loopShown = true;
        // Cancelled while the calculation waits for the dialog to close.
        if (breakInDialog) state.BreakRequested = true;
    };
    Host->Dialogs.Menu = [&](const std::string& title, const std::vector<std::string>& captions) {
        offThread += QThread::currentThread() != ui;
        return title == "Pick" && captions.size() == 2 ? round % 2 : -1;
    };

    constexpr int Rounds = 200;
    for (round = 0; round < Rounds; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        const int a = round % 7;
        shown.clear();
        ASSERT_TRUE(Calculate(dialogs));
        ASSERT_EQ(dialogs.Driver->Outcome().StatusText, "  ready");
        ASSERT_EQ(shown, std::to_string(a * 3));
        ASSERT_EQ(dialogs.FirstLine(), "x=m.f(1)=" + std::to_string(a * 10 + round % 2 + 2));

        loopShown = false;
        breakInDialog = round % 2 == 1;
        ASSERT_TRUE(Calculate(loop, [&] {
            if (loopShown) state.BreakRequested = true;
        }));
        const std::string status = loop.Driver->Outcome().StatusText;
        ASSERT_EQ(status.substr(0, 11), "Error in m(") << status;
        ASSERT_EQ(status.substr(status.size() - 11), "User break\r") << status;
        ASSERT_FALSE(state.Busy);
        breakInDialog = false;
    }
    EXPECT_EQ(offThread, 0) << "a dialog ran off the user-interface thread";

    // After all the cancelled rounds the page still calculates as the first time.
    round = 3;
    ASSERT_TRUE(Calculate(dialogs));
    EXPECT_EQ(dialogs.FirstLine(), "x=m.f(1)=" + std::to_string(3 * 10 + 1 + 2));
}

} // namespace
} // namespace quorbel
