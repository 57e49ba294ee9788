// The worksheet session: the golden pages calculated through it, the rule for commands while a
// calculation runs, and opening and saving both kinds of files with their pages and settings.

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>

#include <gtest/gtest.h>

#include "../engine/EngineFixture.h"
#include "documents/WorksheetFile.h"
#include "session/Session.h"

namespace quorbel {
namespace {

using test::TCountingFeedback;
using test::TDeferredHost;

// Reads in binary mode so the "\r\n" line ends in saved pages and expected files are compared byte
// for byte.
std::string ReadFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// A session in fresh process-wide states, on a host the test chooses.
struct TSessionRun {
    // Members are destroyed in reverse order, so Session goes first, then Host, which Session
    // holds by reference, and last the process-wide state scopes it ran in.
    TErrorsScope ErrorsScope;
    TProgramStateScope StateScope;
    TValueStateScope ValueScope;
    TLanguageStateScope LanguageScope;
    TCountingFeedback Feedback;
    std::unique_ptr<ICalcHost> Host;
    std::unique_ptr<TWorksheetSession> Session;

    // The result formatter is installed into the fresh value state before the session is built.
    // TSyncCalcHost is the default host, and the busy test passes a deferred one instead.
    explicit TSessionRun(std::unique_ptr<ICalcHost> host = std::make_unique<TSyncCalcHost>())
        : Host(std::move(host)) {
        InstallResultFormatter(ValueScope.State());
        Session = std::make_unique<TWorksheetSession>(Feedback, *Host);
    }

    // A page text that fails to parse is reported as a test failure with its line and column, and
    // the caller still gets false to stop on.
    bool Open(std::string_view text) {
        TPageTextError error;
        const bool ok = Session->OpenPageText(text, "page.txt", error);
        if (!ok) ADD_FAILURE() << error.Line << ":" << error.Column << ": " << error.Message;
        return ok;
    }

    // The page with its results and sections, then the status line as quorbel-calc prints it.
    std::string Output() {
        std::string status = Session->Outcome().StatusText;
        // Any trailing '\r' on the status text is dropped and "\n" is appended, so the output
        // matches an expected file written with plain line ends.
        if (!status.empty() && status.back() == '\r') status.pop_back();
        return Session->PageText() + status + "\n";
    }
};

const std::filesystem::path PagesFolder = std::filesystem::path(QUORBEL_TEST_DATA) / "calc/pages";

// Every NAME.txt with a NAME.expected, opened and calculated through the session as both
// clients do it: the window with its undo history, quorbel-calc without one.
TEST(SessionPages, CalculateToTheExpectedPage) {
    // Counts the pairs found, so an empty or misplaced folder fails the test instead of passing
    // with no checks.
    int count = 0;
    for (const auto& entry : std::filesystem::directory_iterator(PagesFolder)) {
        if (entry.path().extension() != ".txt") continue;
        std::filesystem::path expected = entry.path();
        expected.replace_extension(".expected");
        // A .txt without its .expected file is not a golden page and is skipped.
        if (!std::filesystem::exists(expected)) continue;
        ++count;
        for (const bool history : {true, false}) {
            TSessionRun run;
            run.Session->UndoHistory = history;
            ASSERT_TRUE(run.Open(ReadFile(entry.path()))) << entry.path();
            run.Session->Calculate(true);
            EXPECT_EQ(run.Output(), ReadFile(expected)) << entry.path() << " history " << history;
            EXPECT_FALSE(run.Session->Busy());
            // Undo stream 1 exists only when the session keeps an undo history.
            EXPECT_EQ(run.Session->UndoRing().Stream(1) != nullptr, history) << entry.path();
        }
    }
    EXPECT_GT(count, 0);
}

// Every command of the table, tried while a calculation runs: a refused one beeps and changes
// nothing, an ignored one is silent, the others run.
TEST(SessionBusy, EveryCommandFollowsItsRule) {
    using enum TSessionCommand;
    // The raw pointer is taken before ownership moves into the run, so the test can later finish
    // the calculation the host keeps pending.
    auto host = std::make_unique<TDeferredHost>();
    TDeferredHost& deferred = *host;
    TSessionRun run(std::move(host));
    ASSERT_TRUE(run.Open("x=1+2=\n\ny=3+4=\n"));
    TWorksheetSession& s = *run.Session;
    // A slider over x: the running calculation reads its name and track.
    TObjBox& slider = CreateSlider(s.Boxes());
    slider.Reference = ReferenceFromText("x");
    const std::string path =
        (std::filesystem::temp_directory_path() / "quorbel-session-busy.qbc").string();
    std::string problem;
    const std::map<TSessionCommand, std::function<void()>> commands{
        {Calculate, [&] { s.Calculate(true); }},
        {Reset, [&] { s.Reset(); }},
        {ClearBlock, [&] { s.ClearBlock(); }},
        {NewPage, [&] { s.NewPage(); }},
        {Open, [&] { s.OpenWorksheet(path, problem); }},
        {Save, [&] { s.SaveWorksheet(path); }},
        {Undo, [&] { s.Undo(); }},
        {Redo, [&] { s.Redo(); }},
        {RegisterBlock, [&] { s.RegisterBlock(0, 2); }},
        {ForgetBlocks, [&] { s.ForgetBlocks(); }},
        {DeleteSlider, [&] { s.DeleteSlider(slider); }},
        {Dump, [&] { s.Dump(TSessionDump::Symbols, problem); }},
    };
    // The sizes must match, and commands.at throws for any rule whose command has no entry in the
    // map.
    ASSERT_EQ(commands.size(), SessionRules().size()) << "every command has a case";
    // The worksheet is written before the calculation starts, so the Open command has a readable
    // file while the session is busy.
    ASSERT_TRUE(s.WriteWorksheet(path));

    s.Page().CursorCol = 0;
    s.Page().CursorRow = 0;
    s.Calculate(true);
    // The deferred host does not finish the calculation, so every command below runs against a
    // busy session.
    ASSERT_TRUE(s.Busy());
    for (const TSessionRule& rule : SessionRules()) {
        const std::string before = s.PageText();
        const int beeps = run.Feedback.Beeps;
        commands.at(rule.Command)();
        EXPECT_TRUE(s.Busy()) << rule.Name;
        // A refused command beeps exactly once, and an ignored or running one does not beep at
        // all.
        EXPECT_EQ(run.Feedback.Beeps - beeps, rule.WhileBusy == TWhileBusy::Refused ? 1 : 0)
            << rule.Name;
        // Only commands whose rule is Runs may change the page.
        if (rule.WhileBusy != TWhileBusy::Runs) {
            EXPECT_EQ(s.PageText(), before) << rule.Name << " changed the page";
        }
    }
    EXPECT_NE(s.Language().Global.First(), nullptr) << "the symbols stay for the thread";
    EXPECT_EQ(s.Boxes().Count(), 1) << "the slider stays for the thread";

    // After Finish the session is idle with the status "  ready", and Reset and NewPage, which may
    // not change anything while busy, now succeed.
    deferred.Finish();
    EXPECT_FALSE(s.Busy());
    EXPECT_EQ(s.Outcome().StatusText, "  ready");
    EXPECT_TRUE(s.Reset());
    EXPECT_TRUE(s.NewPage());
    std::filesystem::remove(path);
}

TEST(SessionCommands, ARegisteredBlockIsCalculatedAlone) {
    TSessionRun run;
    ASSERT_TRUE(run.Open("x=1+2=\n\ny=3+4=\n"));
    // Only the block whose start cell is 0, 2 is registered, so only y gets its result (3+4=7) and
    // x stays as typed.
    run.Session->RegisterBlock(0, 2);
    run.Session->Calculate(true);
    EXPECT_EQ(run.Session->PageText(), "x=1+2=\n\ny=3+4=7\n@@ result\n\n\n      #\n");
}

TEST(SessionDocument, APageTextBringsItsProgramPagesAndSettings) {
    TSessionRun run;
    ASSERT_TRUE(run.Open("x=m.fact(5)=\n@@ settings\nLong Term = on\nAngle Mode = RAD\n"
                         "@@ program m\nprogram m\nfunction fact(n)\n  if n < 2 then\n"
                         "    result = 1\n  else\n    result = n * fact(n - 1)\n  end\nend\n"));
    // A document opened from page text stays a page-text document until it is saved as a
    // worksheet.
    EXPECT_TRUE(run.Session->PageTextDocument());
    ASSERT_EQ(run.Session->Pages().PageCount(), 1);
    EXPECT_EQ(run.Session->Pages().PageName(0), "m");
    // The program page was given "\n" line ends but is stored with "\r\n".
    EXPECT_TRUE(run.Session->Pages().PageText(0).ends_with("end\r\n")) << "an editor's lines";
    // "Angle Mode = RAD" from the settings section is already in the process-wide value state once
    // the page opens.
    EXPECT_TRUE(ValueState().AngleRadians);
    run.Session->Calculate(true);
    EXPECT_EQ(run.Session->Outcome().StatusText, "  ready");
    EXPECT_EQ(run.Session->PageText().substr(0, 16), "x=m.fact(5)=120\n");
}

TEST(SessionDocument, ABadPageTextChangesNothing) {
    TSessionRun run;
    ASSERT_TRUE(run.Open("keep=1\n@@ program m\nprogram m\n"));
    TPageTextError error;
    // An unknown section name fails with a positive line number. An unreadable setting value fails
    // with a message that names the setting.
    EXPECT_FALSE(run.Session->OpenPageText("x=1\n@@ nonsense\n", "bad.txt", error));
    EXPECT_GT(error.Line, 0);
    EXPECT_FALSE(run.Session->OpenPageText("x=1\n@@ settings\nPlaces = many\n", "bad.txt", error));
    EXPECT_NE(error.Message.find("Places"), std::string::npos);
    // Neither failed open touched the earlier document: its file name, its one program page and
    // its text are all still there.
    EXPECT_EQ(run.Session->Page().FileName, "page.txt");
    EXPECT_EQ(run.Session->Pages().PageCount(), 1);
    EXPECT_EQ(run.Session->PageText().substr(0, 7), "keep=1\n");
}

// A worksheet file keeps the pages' bytes as the editors hold them: nothing goes through the
// page text form on the way.
TEST(SessionDocument, AWorksheetComesBackWithItsPagesSettingsAndNoUndoIntoTheOldPage) {
    const std::string path =
        (std::filesystem::temp_directory_path() / "quorbel-session-round.qbc").string();
    // The program has "\r\n" ends and bytes outside ASCII, so any conversion of the page on the
    // way through would show up in the comparison below.
    const std::string program = "program m\r\nfunction f(v)\r\n  result = v * 2 // \xE9\xB5\r\n"
                                "end\r\n";
    {
        // The saving run lives in its own block, so its process-wide states end before the reading
        // run sets up fresh ones.
        TSessionRun run;
        ASSERT_TRUE(run.Open("y=m.f(21)=\n@@ settings\nLong Term = on\nNumber Form = fixed\n"
                             "Places = 3\n"));
        TPage* page = run.Session->Pages().CreatePage("m", PageKind::Program);
        ASSERT_NE(page, nullptr);
        page->Text = program;
        // Saving turns the document into a worksheet under the path it was saved to.
        ASSERT_TRUE(run.Session->SaveWorksheet(path));
        EXPECT_FALSE(run.Session->PageTextDocument());
        EXPECT_EQ(run.Session->Page().FileName, path);
    }
    TSessionRun run;
    // Another page is opened first, so there is an earlier state that Undo could try to go back
    // to.
    ASSERT_TRUE(run.Open("other=1\n"));
    std::string problem;
    ASSERT_TRUE(run.Session->OpenWorksheet(path, problem)) << problem;
    ASSERT_EQ(run.Session->Pages().PageCount(), 1);
    EXPECT_EQ(run.Session->Pages().PageText(0), program);
    EXPECT_TRUE(ProgramState().LongTerm);
    EXPECT_EQ(ValueState().Display.Places, 3);
    // A page just read from a file is not marked as modified.
    EXPECT_FALSE(run.Session->Page().Modified);

    // Nothing before the file can be undone into it.
    const std::string opened = run.Session->PageText();
    EXPECT_FALSE(run.Session->Undo());
    EXPECT_EQ(run.Session->PageText(), opened);

    run.Session->Calculate(true);
    EXPECT_EQ(run.Session->Outcome().StatusText, "  ready");
    // fixed form with Places = 3 comes back from the file, so 21 * 2 shows as "42.000".
    EXPECT_EQ(run.Session->PageText().substr(0, 16), "y=m.f(21)=42.000");
    std::filesystem::remove(path);
}

// Opening one worksheet after another: the page keeps nothing of the first, wherever its cells
// stood; and a file that does not read leaves the page, the cursor and the undo as they were.
TEST(SessionDocument, AWorksheetOpenedAfterAnotherKeepsNothingOfItAndABadOneChangesNothing) {
    const auto dir = std::filesystem::temp_directory_path();
    const std::string far = (dir / "quorbel-session-far.qbc").string();
    const std::string near = (dir / "quorbel-session-near.qbc").string();
    const std::string cut = (dir / "quorbel-session-cut.qbc").string();
    std::string nearText;
    {
        TSessionRun run;
        // 200 line breaks and 240 blanks put the only formula far from the origin. The cells it
        // fills there must be gone once the small worksheet is opened.
        ASSERT_TRUE(run.Open(std::string(200, '\n') + std::string(240, ' ') + "f=1\n"));
        ASSERT_TRUE(run.Session->SaveWorksheet(far));
        ASSERT_TRUE(run.Open("n=2\n"));
        ASSERT_TRUE(run.Session->SaveWorksheet(near));
        nearText = run.Session->PageText();
    }
    const std::string bytes = ReadFile(near);
    // Dropping the last three bytes gives a file that stops partway through.
    std::ofstream(cut, std::ios::binary) << bytes.substr(0, bytes.size() - 3);

    TSessionRun run;
    std::string problem;
    ASSERT_TRUE(run.Session->OpenWorksheet(far, problem)) << problem;
    EXPECT_EQ(run.Session->Page().UsedRow, 200);
    ASSERT_TRUE(run.Session->OpenWorksheet(near, problem)) << problem;
    EXPECT_EQ(run.Session->PageText(), nearText);
    // "n=2" fills columns 0 to 2 of row 0, so these limits show nothing of the far file is left.
    EXPECT_EQ(run.Session->Page().UsedCol, 2);
    EXPECT_EQ(run.Session->Page().UsedRow, 0);

    // The cursor is moved so the test can show that the failed open leaves it where it was.
    run.Session->Page().CursorCol = 7;
    EXPECT_FALSE(run.Session->OpenWorksheet(cut, problem));
    EXPECT_EQ(problem, "truncated worksheet file");
    EXPECT_EQ(run.Session->PageText(), nearText);
    EXPECT_EQ(run.Session->Page().CursorCol, 7);
    EXPECT_EQ(run.Session->Page().FileName, near);
    // The failed open adds no undo step, and no step lets the page go back past the file that was
    // opened.
    EXPECT_FALSE(run.Session->Undo());
    for (const std::string& path : {far, near, cut})
        std::filesystem::remove(path);
}

TEST(SessionDump, EveryFormOfThePage) {
    TSessionRun run;
    ASSERT_TRUE(run.Open("x=m.f(2)=\n@@ settings\nLong Term = on\n@@ program m\nprogram m\n"
                         "function f(v)\n  result = v * 3\nend\n"));
    std::string out;
    // Tokens, Blocks, Symbols and Code each fill out from the page, its settings and its program
    // page, without running the calculation.
    ASSERT_TRUE(run.Session->Dump(TSessionDump::Tokens, out));
    EXPECT_NE(out.find("x"), std::string::npos);
    ASSERT_TRUE(run.Session->Dump(TSessionDump::Blocks, out));
    EXPECT_NE(out.find("--- reading order"), std::string::npos);
    ASSERT_TRUE(run.Session->Dump(TSessionDump::Symbols, out));
    EXPECT_NE(out.find("module m (program m)"), std::string::npos) << out;
    ASSERT_TRUE(run.Session->Dump(TSessionDump::Code, out));
    EXPECT_EQ(out, "x: 2 call m.f/1\n");
    EXPECT_EQ(run.Session->PageText().substr(0, 10), "x=m.f(2)=\n") << "nothing evaluated";

    // Opening new page text on the same run replaces the document. Its unclosed bracket makes the
    // Code dump fail, and out then begins with "Error".
    ASSERT_TRUE(run.Open("x=(1+=\n"));
    EXPECT_FALSE(run.Session->Dump(TSessionDump::Code, out));
    EXPECT_EQ(out.rfind("Error", 0), 0u) << out;
}

TEST(SessionDocument, ANewPageForgetsEverything) {
    TSessionRun run;
    ASSERT_TRUE(run.Open("x=1+2=\n@@ program m\nprogram m\n"));
    run.Session->Calculate(true);
    // NewPage drops the program pages, the file name, the page-text mode and the global symbols
    // that the calculation defined.
    ASSERT_TRUE(run.Session->NewPage());
    EXPECT_EQ(run.Session->Pages().PageCount(), 0);
    EXPECT_TRUE(run.Session->Page().FileName.empty());
    EXPECT_FALSE(run.Session->PageTextDocument());
    EXPECT_EQ(run.Session->Language().Global.First(), nullptr);
    EXPECT_EQ(run.Session->PageText().substr(0, 3), "@@ ");
}

} // namespace
} // namespace quorbel
