/*
 * Checks the start-up logic that does not need a window. This covers how a command-line parameter
 * is classified, the about, load-failure and save-question texts, and the steps taken before a
 * page may be cleared or the window closed. It also covers where the window is placed on the
 * screen. The CommandLine fixture creates real files, so the existence checks have something to
 * find. TFakeSteps stands in for the document and logs each call, so the tests compare the exact
 * call order as well as the answer.
 */
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <unistd.h>

#include <gtest/gtest.h>

#include "window/DialogFrame.h"
#include "window/StartUp.h"

namespace quorbel {
namespace {

namespace fs = std::filesystem;

class CommandLine : public ::testing::Test {
protected:
    void SetUp() override {
        // Naming the directory after the process id keeps separate runs of the test binary from
        // sharing files.
        dir = fs::temp_directory_path() / ("quorbel-startup-" + std::to_string(getpid()));
        fs::create_directories(dir);
        std::ofstream(dir / "sheet.qbc") << "x";
        std::ofstream(dir / "page.txt") << "x=1\n";
    }
    // Removes the directory and both files after each test, so every case starts from the same two
    // files.
    void TearDown() override { fs::remove_all(dir); }
    std::string In(const char* name) const { return (dir / name).string(); }

    fs::path dir;
};

// A missing .qbc is a new worksheet, but a missing .txt cannot be loaded. An option must match
// exactly, so "/dx" and "/D" are both unknown.
TEST_F(CommandLine, EachParameterKind) {
    struct {
        std::string Param;
        TParamKind Kind;
        std::string Path, Message;
    } const cases[] = {
        {"", TParamKind::None, "", ""},
        {In("sheet.qbc"), TParamKind::Worksheet, In("sheet.qbc"), ""},
        {In("new.qbc"), TParamKind::NewWorksheet, In("new.qbc"), ""},
        // Only a ".qbc" that ends the name makes a worksheet.
        {"a.qbc.txt", TParamKind::CannotLoad, "", "can`t load \"a.qbc.txt\""},
        {"a.qbc.qbc", TParamKind::CannotLoad, "", "can`t load \"a.qbc.qbc\""},
        {In("page.txt"), TParamKind::PageText, In("page.txt"), ""},
        {"missing.txt", TParamKind::CannotLoad, "", "can`t load \"missing.txt\""},
        {In("missing.txt"), TParamKind::CannotLoad, "", "can`t load \"" + In("missing.txt") + "\""},
        {"/d", TParamKind::DeleteSettings, "", ""},
        {"/x", TParamKind::UnknownOption, "", "unknow parameter \"/x\""},
        {"/dx", TParamKind::UnknownOption, "", "unknow parameter \"/dx\""},
        {"/D", TParamKind::UnknownOption, "", "unknow parameter \"/D\""},
    };
    for (const auto& c : cases) {
        TParamAction a = ExamineParameter(c.Param);
        SCOPED_TRACE(c.Param);
        EXPECT_EQ(a.Kind, c.Kind);
        EXPECT_EQ(a.Path, c.Path);
        EXPECT_EQ(a.Message, c.Message);
    }
}

TEST(StartUpTexts, AboutLoadFailureAndSaveQuestion) {
    EXPECT_EQ(AboutText(), "Quorbel Version 04.46.00");
    EXPECT_EQ(LoadFailedText("/tmp/a.qbc"), "can not load /tmp/a.qbc");
    EXPECT_EQ(AskToSaveText("Page.qbr"), "\n\nSave changes to: \n\nPage.qbr ?");
    // An empty name falls back to the word "file".
    EXPECT_EQ(AskToSaveText(""), "\n\nSave changes to: \n\nfile ?");
    // The history file gets a question of its own, without its name.
    EXPECT_EQ(AskToSaveText("quorbel.his"), "\n\n\nSave changes to file ?");
}

// Fake document whose settings choose what each step reports. Every call is appended to Log in
// order.
class TFakeSteps : public IDocumentSteps {
public:
    bool IsModified = true;
    bool HistoryWorks = false;
    bool SaveWorks = false;
    int Answer = mrCancel;
    std::vector<std::string> Log;

    bool Modified() const override { return IsModified; }
    std::string ShortName() const override { return "a.qbc"; }
    bool StoreHistory() override {
        Log.push_back("history");
        return HistoryWorks;
    }
    void Save() override {
        Log.push_back("save");
        // A failed save leaves IsModified set, and that is the only way the fake reports failure.
        // The code under test must therefore look at Modified again after Save.
        if (SaveWorks) IsModified = false;
    }
    int Ask(const std::string& question) override {
        // The question must be the one AskToSaveText builds from ShortName.
        EXPECT_EQ(question, "\n\nSave changes to: \n\na.qbc ?");
        Log.push_back("ask");
        return Answer;
    }
};

using TLog = std::vector<std::string>;

// Clearing a page stores the history first and asks only if that fails. Yes then saves, and the
// page clears only if the save worked. No clears without saving, while Cancel and the close box
// keep the page.
TEST(GivingUpAPage, NewPage) {
    struct {
        const char* Name;
        bool Modified, History, SaveWorks;
        int Answer;
        bool Clears;
        TLog Log;
    } const cases[] = {
        {"unmodified", false, false, false, mrCancel, true, {}},
        {"kept in the history", true, true, false, mrCancel, true, {"history"}},
        {"yes, saved", true, false, true, mrYes, true, {"history", "ask", "save"}},
        {"yes, save failed", true, false, false, mrYes, false, {"history", "ask", "save"}},
        {"no", true, false, false, mrNo, true, {"history", "ask"}},
        {"cancel", true, false, false, mrCancel, false, {"history", "ask"}},
        {"close box", true, false, false, mrClosed, false, {"history", "ask"}},
    };
    for (const auto& c : cases) {
        TFakeSteps steps;
        steps.IsModified = c.Modified;
        steps.HistoryWorks = c.History;
        steps.SaveWorks = c.SaveWorks;
        steps.Answer = c.Answer;
        EXPECT_EQ(MayClearPage(steps), c.Clears) << c.Name;
        EXPECT_EQ(steps.Log, c.Log) << c.Name;
    }
}

// Closing asks first. The history is stored after No, Cancel or the close box, but only No lets
// the window close.
TEST(GivingUpAPage, ClosingTheWindow) {
    struct {
        const char* Name;
        bool Modified, SaveWorks;
        int Answer;
        bool Closes;
        TLog Log;
    } const cases[] = {
        {"unmodified", false, false, mrCancel, true, {}},
        {"yes, saved", true, true, mrYes, true, {"ask", "save"}},
        {"yes, save failed", true, false, mrYes, false, {"ask", "save"}},
        {"no", true, false, mrNo, true, {"ask", "history"}},
        {"cancel", true, false, mrCancel, false, {"ask", "history"}},
        {"close box", true, false, mrClosed, false, {"ask", "history"}},
    };
    for (const auto& c : cases) {
        TFakeSteps steps;
        steps.IsModified = c.Modified;
        steps.SaveWorks = c.SaveWorks;
        steps.Answer = c.Answer;
        EXPECT_EQ(MayCloseWindow(steps), c.Closes) << c.Name;
        EXPECT_EQ(steps.Log, c.Log) << c.Name;
    }
}

// The first window takes two thirds of the free area, centred; a stored place comes back
// onto the screen as it is now, however large it was stored.
TEST(WindowPlace, FirstStartAndStoredGeometryFitTheScreen) {
    const TWindowBox screen{0, 0, 1600, 1000};
    // Two thirds of 1600 by 1000 is 1066 by 666, which centres at (1600 - 1066) / 2 = 267 and
    // (1000 - 666) / 2 = 167.
    EXPECT_EQ(FirstWindowBox(screen), (TWindowBox{267, 167, 1066, 666}));
    // Two thirds of 800 by 600 is 533 by 400, below the 728 by 480 minimum. The minimum size is
    // centred instead, at (800 - 728) / 2 = 36 and (600 - 480) / 2 = 60.
    EXPECT_EQ(FirstWindowBox({0, 0, 800, 600}), (TWindowBox{36, 60, 728, 480}))
        << "never below the smallest window";
    struct Case {
        const char* Name;
        TWindowBox Stored, Expected;
    } const cases[] = {
        {"as stored", {40, 30, 800, 600}, {40, 30, 800, 600}},
        {"larger than the screen", {0, 0, 32767, 32767}, {0, 0, 1600, 1000}},
        {"off the right and the bottom", {1500, 900, 800, 600}, {800, 400, 800, 600}},
        {"off the left and the top", {-300, -200, 800, 600}, {0, 0, 800, 600}},
        {"smaller than the smallest window", {10, 10, 100, 100}, {10, 10, 728, 480}},
    };
    // A box that is too large is cut to the screen. A box hanging off the right or bottom is
    // pulled back until its far edge meets the screen's, at 1600 - 800 = 800 and 1000 - 600 = 400.
    // Negative positions go to 0, and a box that is too small grows to the minimum size in place.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        EXPECT_EQ(FitWindowBox(c.Stored, screen), c.Expected);
    }
    // The screen's origin counts: a box stored at 0,0 moves to the corner of a free area that
    // starts at 100,50.
    EXPECT_EQ(FitWindowBox({0, 0, 800, 600}, {100, 50, 1600, 1000}),
              (TWindowBox{100, 50, 800, 600}));
}

} // namespace
} // namespace quorbel
