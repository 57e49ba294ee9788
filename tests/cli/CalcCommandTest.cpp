#include <chrono>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <netinet/in.h>
#include <sstream>
#include <string>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "database/FormDBAdmin.h"
#include "documents/Preferences.h"
#include "documents/WorksheetFile.h"
#include "platform/SettingsStore.h"

namespace {

struct TRun {
    int Status = -1;
    std::string Out;
};

// The output of a shell command line, and its exit status.
TRun RunCommand(const std::string& command) {
    TRun run;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return run;
    char buffer[4096];
    size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0)
        run.Out.append(buffer, n);
    int status = pclose(pipe);
    run.Status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

// prefix goes before the command: a wrapper such as "timeout 30 ", or the whole program
// ("script ") when args start with its own options.
TRun RunCalc(const std::string& args, const std::string& prefix = "") {
    return RunCommand(prefix + (prefix == "script " ? "" : std::string(QUORBEL_CALC) + " ") + args +
                      " 2>/dev/null");
}

std::string ReadAll(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

class CalcCommand : public ::testing::Test {
protected:
    std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("quorbel-cli-" + std::to_string(::getpid()));
    void SetUp() override { std::filesystem::create_directories(dir); }
    void TearDown() override { std::filesystem::remove_all(dir); }
    std::string Write(const std::string& name, const std::string& text) {
        std::ofstream(dir / name, std::ios::binary) << text;
        return (dir / name).string();
    }
};

TEST_F(CalcCommand, PrintsThePageBackThenTheStatus) {
    std::string path = Write("p.txt", "a = 1\n\nb=2\n");
    TRun run = RunCalc(path);
    EXPECT_EQ(run.Status, 0);
    EXPECT_EQ(run.Out, "a = 1\n\nb=2\n  ready\n");
}

TEST_F(CalcCommand, OutWritesTheFileAndKeepsItOnFailure) {
    std::string in = Write("in.txt", "q=5\n");
    std::string out = (dir / "out.txt").string();
    EXPECT_EQ(RunCalc(in + " --out " + out).Status, 0);
    EXPECT_EQ(ReadAll(out), "q=5\n");

    std::string bad = Write("bad.txt", "q=6\n@@ nonsense\n");
    EXPECT_EQ(RunCalc(bad + " --out " + out).Status, 2);
    EXPECT_EQ(ReadAll(out), "q=5\n") << "a bad input never touches the output";
}

TEST_F(CalcCommand, BadArgumentsAndMissingInput) {
    EXPECT_EQ(RunCalc("").Status, 2);
    EXPECT_EQ(RunCalc("--help").Status, 0);
    EXPECT_EQ(RunCalc("--bogus x").Status, 2);
    EXPECT_EQ(RunCalc((dir / "missing.txt").string()).Status, 2);
    const std::string page = Write("p.txt", "x=1+1=\n");
    for (const char* option : {"--fix", "--fix x", "--hex maybe", "--column-space 1", "--flt 300",
                               "--long-term", "--out"})
        EXPECT_EQ(RunCalc(page + " " + option).Status, 2) << option;
    EXPECT_EQ(RunCalc(Write("s.txt", "x=1\n@@ settings\nLong Term = sometimes\n")).Status, 2);
}

TEST_F(CalcCommand, HelpListsEveryOption) {
    const std::string help = RunCalc("--help").Out;
    for (const char* option : {"--out", "--high-precision", "--hex", "--deg", "--rad", "--fix",
                               "--flt", "--exp", "--long-term", "--column-space"})
        EXPECT_NE(help.find(option), std::string::npos) << option;
}

// The pages of tests/data/calc/pages: quorbel-calc prints NAME.expected for NAME.txt, and exits
// with 0 when the status is "  ready", 1 when it is an error report.
TEST_F(CalcCommand, PageFixtures) {
    const std::filesystem::path folder = std::filesystem::path(QUORBEL_TEST_DATA) / "calc/pages";
    int count = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        if (entry.path().extension() != ".txt") continue;
        std::filesystem::path expected = entry.path();
        expected.replace_extension(".expected");
        if (!std::filesystem::exists(expected)) continue;
        ++count;
        const std::string text = ReadAll(expected);
        const bool ready = text.size() >= 8 && text.compare(text.size() - 8, 8, "  ready\n") == 0;
        TRun run = RunCalc(entry.path().string());
        EXPECT_EQ(run.Out, text) << entry.path();
        EXPECT_EQ(run.Status, ready ? 0 : 1) << entry.path();
    }
    EXPECT_GT(count, 0);
}

// A port nothing listens on now, 0 when none can be had.
int FreePort() {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof address;
    const bool bound = fd >= 0 && ::bind(fd, reinterpret_cast<sockaddr*>(&address), size) == 0 &&
                       ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size) == 0;
    if (fd >= 0) ::close(fd);
    return bound ? ntohs(address.sin_port) : 0;
}

// A PHP page reaches its server through the PHP module, which brings Qt and the user's
// settings with it at the first call: the server is started and stopped again, the script
// deleted at the end. A copy of the program outside the build folder finds no module where an
// installation puts it, and a file there that is no module cannot be loaded: either way the
// page ends with the reason.
TEST_F(CalcCommand, APhpPageCallsItsServerThroughThePhpModule) {
    if (std::system("command -v php >/dev/null 2>&1") != 0) GTEST_SKIP() << "php-cli is missing";
    const int port = FreePort();
    ASSERT_NE(port, 0);
    const std::filesystem::path bin = dir / "bin", config = dir / "config", www = dir / "www";
    std::filesystem::create_directories(bin);
    std::filesystem::create_directories(www);
    std::filesystem::copy_file(QUORBEL_CALC, bin / "quorbel-calc");
    {
        const std::filesystem::path file = config / std::string(quorbel::SettingsOrganisation) /
                                           (std::string(quorbel::SettingsApplication) + ".conf");
        quorbel::TQtSettingsStore store(QString::fromStdString(file.string()));
        quorbel::TConnectionForm php;
        php.Name = "PHP";
        php.Server = "127.0.0.1";
        php.Port = std::to_string(port);
        php.Options = "AUTOSTART=1";
        php.Extentions = "ROOT=" + www.string() + "/;";
        quorbel::TConnectionStore(store).Save(php);
        ASSERT_TRUE(store.Commit());
    }
    const std::string page =
        Write("php.txt", "x=calc.twice(21)=\n@@ settings\nLong Term = on\n@@ php calc\n"
                         "<?php echo 2 * $_POST['arg1']; ?>\n");
    const auto run = [&](const std::filesystem::path& program) {
        return RunCommand("XDG_CONFIG_HOME=" + config.string() + " timeout 60 " + program.string() +
                          " " + page + " 2>&1");
    };

    TRun served = run(QUORBEL_CALC);
    EXPECT_EQ(served.Status, 0) << served.Out;
    EXPECT_EQ(served.Out.substr(0, 19), "x=calc.twice(21)=42") << served.Out;
    EXPECT_FALSE(std::filesystem::exists(www / "quorbel-temp")) << "the script is deleted";
    EXPECT_NE(std::system(("php -r 'exit(@fsockopen(\"127.0.0.1\", " + std::to_string(port) +
                           ") ? 0 : 1);'")
                              .c_str()),
              0)
        << "the server has ended with the program";

    const std::filesystem::path module = bin / QUORBEL_MODULE_FROM_PROGRAMS / "libquorbel-php.so";
    for (const char* reason : {"the PHP module is missing", "cannot load the PHP module"}) {
        const TRun failed = run(bin / "quorbel-calc");
        EXPECT_EQ(failed.Status, 1) << failed.Out;
        EXPECT_NE(failed.Out.find(reason), std::string::npos) << failed.Out;
        std::filesystem::create_directories(module.parent_path());
        std::ofstream(module) << "no module\n";
    }
}

// A data sheet page in the page text form, read as a field by a formula.
TEST_F(CalcCommand, ADataSheetIsReadAsAField) {
    const std::filesystem::path folder = std::filesystem::path(QUORBEL_TEST_DATA) / "pages";
    TRun run = RunCalc((folder / "sheet_sum.txt").string());
    EXPECT_EQ(run.Status, 0);
    EXPECT_EQ(run.Out, ReadAll(folder / "sheet_sum.expected"));
}

struct TOptionCase {
    const char* Page;
    const char* Options;
    const char* FirstLine;
};

TEST_F(CalcCommand, OptionsOverrideTheSettingsOfTheFile) {
    const TOptionCase cases[] = {
        {"a=1/3=\n", "", "a=1/3=0.333333"},
        {"a=1/3=\n", "--fix 2", "a=1/3=0.33"},
        {"a=1/3=\n@@ settings\nNumber Form = fixed\nPlaces = 4\n", "", "a=1/3=0.3333"},
        {"a=1/3=\n@@ settings\nNumber Form = fixed\nPlaces = 4\n", "--flt 3", "a=1/3=0.333"},
        {"a=255=\n", "--hex on", "a=255=$FF"},
        {"a=255=\n@@ settings\nNumber Form = hex\n", "--hex off", "a=255=255"},
        {"a=2⁴⁰=\n", "--exp on", "a=2⁴⁰=1.09951␣10¹²"},
        {"a=sin(90)=\n", "--deg --long-term on", "a=sin(90)=1"},
        {"a=sin(90)=\n@@ settings\nAngle Mode = DEG\nLong Term = on\n", "--rad",
         "a=sin(90)=0.893997"},
        {"a=1/3=\n", "--high-precision on --flt 20", "a=1/3=0.33333333333333333333"},
        // With two blanks between them, "y=1" and "+2=" are one formula or two.
        {"y=1  +2=\n", "", "y=1  +2=3"},
        {"y=1  +2=\n", "--column-space 2", "y=1  +2=2"},
    };
    for (const TOptionCase& c : cases) {
        TRun run = RunCalc(Write("o.txt", c.Page) + " " + c.Options);
        EXPECT_EQ(run.Out.substr(0, run.Out.find('\n')), c.FirstLine) << c.Page << c.Options;
    }
}

TEST_F(CalcCommand, OutWritesTheCalculatedPageAndPrintsTheStatus) {
    const std::string in = Write("in.txt", "x=2+3=\ny=1+1=  z\n@@ settings\nColumn Space = 2\n");
    const std::string out = (dir / "out.txt").string();
    TRun run = RunCalc(in + " --out " + out);
    EXPECT_EQ(run.Status, 1);
    EXPECT_EQ(run.Out, "Error : Unknown identifier or symbol\n");
    EXPECT_EQ(ReadAll(out), "x=2+3=\ny=1+1=  z\n@@ settings\nColumn Space = 2\n");
}

TEST_F(CalcCommand, StatementDialogsTalkOnTheConsole) {
    const std::string page =
        Write("d.txt", "x=m.ask()=\n@@ settings\nLong Term = on\n@@ program m\nprogram m\n"
                       "function one()\n  display \"first\"\nend\n"
                       "function two()\n  display \"second\"\nend\n"
                       "function ask()\n  define v = 0\n  input \"Value\", v, \"7\"\n"
                       "  display v * 2\n  menu \"Pick\", \"one\", one, \"two\", two\n"
                       "  result = v\nend\n");
    const std::string answers = Write("answers.txt", "3,5\n2\n");
    TRun run = RunCalc(page + " < " + answers);
    EXPECT_EQ(run.Status, 0);
    EXPECT_EQ(run.Out.substr(0, run.Out.find("x=")),
              "Value [7]: 7\nPick\n  1 one\n  2 two\n? second\n");
    EXPECT_NE(run.Out.find("x=m.ask()=3.5\n"), std::string::npos);

    // An empty answer takes the preset; the end of the input cancels the menu.
    const std::string empty = Write("empty.txt", "\n");
    run = RunCalc(page + " < " + empty);
    EXPECT_NE(run.Out.find("Value [7]: 14\n"), std::string::npos) << run.Out;
    EXPECT_NE(run.Out.find("x=m.ask()=7\n"), std::string::npos) << run.Out;
}

TEST_F(CalcCommand, ReadsAWorksheetFile) {
    quorbel::TWorksheetModel model;
    const std::string row = "x=m.twice(21)=";
    for (size_t i = 0; i < row.size(); ++i)
        model.Entry(int(i), 0).Cell.Ch = uint8_t(row[i]);
    model.Settings.LongTermNames = true;
    model.Settings.FloatPlaces = 6;
    model.Pages.push_back({quorbel::TPageKind::Program, "m",
                           "program m\r\nfunction twice(v)\r\n  result = 2 * v\r\nend\r\n"});
    const std::string path = (dir / "w.qbc").string();
    ASSERT_TRUE(quorbel::SaveWorksheetFile(path, model));
    TRun run = RunCalc(path);
    EXPECT_EQ(run.Status, 0);
    EXPECT_EQ(run.Out.substr(0, run.Out.find('\n')), "x=m.twice(21)=42");
    EXPECT_NE(run.Out.find("@@ program m\nprogram m\nfunction twice(v)\n"), std::string::npos);

    std::ofstream(dir / "bad.qbc", std::ios::binary) << "not a worksheet";
    EXPECT_EQ(RunCalc((dir / "bad.qbc").string()).Status, 2);
}

std::string RowOf(const quorbel::TWorksheetModel& m, int row) {
    std::string text;
    for (int col = 0; col < 40; ++col)
        text += m.CellAt(col, row).Ch ? char(m.CellAt(col, row).Ch) : ' ';
    return text.substr(0, text.find_last_not_of(' ') + 1);
}

// A worksheet name after --out writes the calculated page as a worksheet: the results stand in
// the cells, the settings and program pages of the page text come along. A field's table is
// the calculation's own and is not stored, as the window does not store it.
TEST_F(CalcCommand, OutWritesAWorksheetFromAPageText) {
    const std::string in = Write("f.txt", "v=[1 .. 3]=\ny=m.twice(21)=\n"
                                          "@@ settings\nAngle Mode = DEG\nNumber Form = fixed\n"
                                          "Places = 3\nLong Term = on\n@@ program m\nprogram m\n"
                                          "function twice(v)\n  result = 2 * v\nend\n");
    const std::string out = (dir / "t.qbc").string();
    TRun run = RunCalc(in + " --out " + out);
    EXPECT_EQ(run.Status, 0);
    EXPECT_EQ(run.Out, "  ready\n") << "the page goes into the file only";

    quorbel::TWorksheetModel model;
    ASSERT_TRUE(quorbel::LoadWorksheetFile(out, model));
    EXPECT_EQ(RowOf(model, 0), "v=[1 .. 3]=");
    EXPECT_EQ(RowOf(model, 1), "y=m.twice(21)=42.000");
    EXPECT_TRUE(model.CellAt(14, 1).Has(quorbel::XF::Result));
    EXPECT_FALSE(model.Settings.Radians);
    EXPECT_TRUE(model.Settings.FixMode);
    EXPECT_EQ(model.Settings.FixPlaces, 3);
    EXPECT_TRUE(model.Settings.LongTermNames);
    ASSERT_EQ(model.Pages.size(), 1u);
    EXPECT_EQ(model.Pages[0].Name, "m");
    EXPECT_EQ(model.Pages[0].Text, "program m\r\nfunction twice(v)\r\n  result = 2 * v\r\nend\r\n");
    EXPECT_TRUE(model.Boxes.empty());

    // Read back, the file calculates to the same page.
    TRun again = RunCalc(out);
    EXPECT_EQ(again.Status, 0);
    EXPECT_EQ(again.Out.substr(0, again.Out.find("@@")), "v=[1 .. 3]=\ny=m.twice(21)=42.000\n");
}

// A worksheet's result box binds to its variable and shows the new value in the file written;
// a box the calculation knows nothing of (a picture) travels unchanged.
TEST_F(CalcCommand, AWorksheetsBoxesComeThroughTheCalculation) {
    using namespace quorbel;
    TWorksheetModel model;
    const std::string row = "x=2+3=";
    for (size_t i = 0; i < row.size(); ++i)
        model.Entry(int(i), 0).Cell.Ch = uint8_t(row[i]);
    model.Settings.FontSize = 18;
    TBoxRecord box;
    box.Kind = TBoxKind::Rendered;
    box.Id = 3;
    box.AnchorCol = 4;
    box.AnchorRow = 3;
    box.Left = 256;
    box.Top = 72;
    box.Width = 80;
    box.Height = 24;
    box.Reference = {};
    box.Reference[0].Ch = 'x';
    box.Format = "x = #";
    box.Text = "Result";
    box.SyncMode = 0;
    box.BoxFont = {"Courier New", 0, 14, 0, 0xFF0000};
    TBoxRecord picture;
    picture.Kind = TBoxKind::Picture;
    picture.Id = 2;
    picture.Width = picture.Height = 2;
    picture.Picture = {TPictureFormat::Jpeg, {0xFF, 0xD8, 7, 0xFF, 0xD9}};
    model.Boxes = {box, picture};
    const std::string in = (dir / "in.qbc").string();
    ASSERT_TRUE(SaveWorksheetFile(in, model));

    const std::string out = (dir / "out.qbr").string();
    EXPECT_EQ(RunCalc(in + " --out " + out).Status, 0);
    TWorksheetModel read;
    ASSERT_TRUE(LoadWorksheetFile(out, read));
    EXPECT_EQ(RowOf(read, 0), "x=2+3=5");
    EXPECT_EQ(read.Settings.FontSize, 18) << "the file's look is kept";
    ASSERT_EQ(read.Boxes.size(), 2u);
    const TBoxRecord& shown = read.Boxes[0];
    EXPECT_EQ(shown.Text, "x = 5");
    EXPECT_EQ(shown.Id, 3);
    EXPECT_EQ(shown.Reference, box.Reference);
    EXPECT_EQ(shown.Format, box.Format);
    EXPECT_EQ(shown.AnchorCol, 4);
    TWorksheetModel given;
    ASSERT_TRUE(LoadWorksheetFile(in, given));
    EXPECT_EQ(read.Boxes[1], given.Boxes[1]);
    EXPECT_EQ(read.Boxes[1].Picture, picture.Picture);
}

// Ctrl+C is the cancel button: an endless loop ends with "User break", promptly.
TEST_F(CalcCommand, InterruptEndsAnEndlessLoopWithUserBreak) {
    const std::string page =
        Write("loop.txt", "x=m.f(1)=\n@@ settings\nLong Term = on\n@@ program m\nprogram m\n"
                          "function f(v)\n  while 1 do\n    let v = v + 1\n  end\nend\n");
    const std::string out = (dir / "out.txt").string();
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        execl(QUORBEL_CALC, QUORBEL_CALC, page.c_str(), "--out", out.c_str(),
              static_cast<char*>(nullptr));
        _exit(127);
    }
    // Long enough for a sanitizer build on a busy machine to be inside the loop.
    usleep(2000 * 1000);
    const auto start = std::chrono::steady_clock::now();
    kill(child, SIGINT);
    int status = 0;
    for (int i = 0; i < 500 && waitpid(child, &status, WNOHANG) == 0; ++i)
        usleep(10 * 1000);
    const auto waited = std::chrono::steady_clock::now() - start;
    if (waitpid(child, &status, WNOHANG) == 0) {
        kill(child, SIGKILL);
        waitpid(child, &status, 0);
        FAIL() << "no end within 5 s of the interrupt";
    }
    EXPECT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 1);
    EXPECT_LT(waited, std::chrono::seconds(2));
    EXPECT_EQ(ReadAll(out).substr(0, 10), "x=m.f(1)=\n") << "no results are written";
}

// --dump prints how the page is read, through the same session as a calculation, and
// calculates nothing.
TEST_F(CalcCommand, DumpShowsHowThePageIsRead) {
    const std::string in = Write("dump.txt", "y=x+1=\nx=2\n");
    const struct {
        const char* Form;
        std::string Out;
    } cases[] = {
        {"tokens", "<sep> y = x + 1 =\n<sep> x = 2\n"},
        {"code", "y: x 1 +\nx: 2\n"},
    };
    for (const auto& c : cases) {
        TRun run = RunCalc(in + " --dump " + c.Form);
        EXPECT_EQ(run.Status, 0) << c.Form;
        EXPECT_EQ(run.Out, c.Out) << c.Form;
    }
    EXPECT_NE(RunCalc(in + " --dump blocks").Out.find("--- reading order"), std::string::npos);
    EXPECT_NE(RunCalc(in + " --dump symbols").Out.find("global\n"), std::string::npos);
    EXPECT_EQ(RunCalc(in + " --dump nonsense").Status, 2);
    EXPECT_EQ(RunCalc(Write("bad.txt", "x=(1+=\n") + " --dump code").Status, 1);
}

// Only regular files (and standard input) are inputs, and none larger than a worksheet can be:
// anything else is refused at once, exit 2, and the output is not touched.
TEST_F(CalcCommand, InputsThatAreNoPlainFilesAreRefusedAndWriteNothing) {
    ASSERT_EQ(::mkfifo((dir / "fifo.qbc").c_str(), 0600), 0);
    ASSERT_EQ(::mkfifo((dir / "fifo.txt").c_str(), 0600), 0);
    std::filesystem::create_directory(dir / "folder.txt");
    for (const char* name : {"big.txt", "big.qbc"}) {
        // Sparse: the size is there without the disk space.
        Write(name, "a=1\n");
        std::filesystem::resize_file(dir / name, (size_t(256) << 20) + 1);
    }
    const std::string out = Write("keep.txt", "kept\n");
    for (const std::string& input :
         {(dir / "fifo.qbc").string(), (dir / "fifo.txt").string(), (dir / "folder.txt").string(),
          dir.string(), std::string("/dev/zero"), (dir / "big.txt").string(),
          (dir / "big.qbc").string()}) {
        SCOPED_TRACE(input);
        // A hang shows as the status of timeout, not as a test that never ends.
        TRun run = RunCalc(input + " --out " + out, "timeout 30 ");
        EXPECT_EQ(run.Status, 2);
        EXPECT_EQ(ReadAll(out), "kept\n");
    }
}

// Ctrl+C while an input statement waits on standard input cancels the calculation as the
// cancel button does; a second Ctrl+C ends the program whatever it does.
TEST_F(CalcCommand, InterruptWhileInputWaitsEndsWithUserBreak) {
    const std::string page =
        Write("ask.txt", "x=m.ask()=\n@@ settings\nLong Term = on\n@@ program m\nprogram m\n"
                         "function ask()\n  define v = 0\n  input \"Value\", v, \"7\"\n"
                         "  result = v\nend\n");
    const std::string out = (dir / "out.txt").string();
    int input[2];
    ASSERT_EQ(pipe(input), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // Standard input stays open and silent: the statement waits.
        dup2(input[0], STDIN_FILENO);
        close(input[1]);
        freopen("/dev/null", "w", stdout);
        execl(QUORBEL_CALC, QUORBEL_CALC, page.c_str(), "--out", out.c_str(),
              static_cast<char*>(nullptr));
        _exit(127);
    }
    close(input[0]);
    usleep(2000 * 1000);
    kill(child, SIGINT);
    int status = 0;
    for (int i = 0; i < 500 && waitpid(child, &status, WNOHANG) == 0; ++i)
        usleep(10 * 1000);
    if (waitpid(child, &status, WNOHANG) == 0) {
        kill(child, SIGINT);
        for (int i = 0; i < 100 && waitpid(child, &status, WNOHANG) == 0; ++i)
            usleep(10 * 1000);
        close(input[1]);
        FAIL() << "the first interrupt did not end the wait for input";
    }
    close(input[1]);
    EXPECT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 1);
    EXPECT_EQ(ReadAll(out).substr(0, 11), "x=m.ask()=\n") << "no results are written";
}

// On a terminal, a program's display text shows its control characters instead of obeying
// them; into a pipe or a file it goes as it is.
TEST_F(CalcCommand, ControlCharactersReachATerminalVisibly) {
    const std::string page =
        Write("esc.txt", "x=m.f()=\n@@ settings\nLong Term = on\n@@ program m\nprogram m\n"
                         "function f()\n  display \"a\x1b]0;title\x07"
                         "b\x1b[2J\tc\"\n"
                         "  result = 1\nend\n");
    const std::string raw = "a\x1b]0;title\x07"
                            "b\x1b[2J\tc\n";
    EXPECT_EQ(RunCalc(page).Out.substr(0, raw.size()), raw);
    // script(1) gives the program a terminal of its own.
    TRun terminal =
        RunCalc("-qec '" + std::string(QUORBEL_CALC) + " " + page + "' /dev/null", "script ");
    const std::string shown = "a\\x1B]0;title\\x07b\\x1B[2J\tc\r\n";
    EXPECT_EQ(terminal.Out.substr(0, shown.size()), shown) << terminal.Out;
    EXPECT_EQ(terminal.Out.find('\x1b'), std::string::npos);
}

// A high-precision literal keeps at most 1024 digits, so squaring a million-digit one is as
// quick as any other product and can be cancelled like any other.
// A failure of the program itself — here memory refused in the middle of a calculation — ends
// with a status of its own, never the 1 of a calculation that reports an error, and writes
// nothing. The sanitizer build is told to refuse large blocks; other builds have no such switch.
TEST_F(CalcCommand, AFailureOfTheProgramItselfHasAStatusOfItsOwn) {
#if defined(__SANITIZE_ADDRESS__)
    const std::string page =
        Write("sum.txt", "x=sum([1 .. 1000000])=\n@@ settings\nLong Term = on\n");
    const std::string out = (dir / "out.txt").string();
    EXPECT_EQ(RunCalc(page + " --out " + out).Status, 0);
    std::filesystem::remove(out);
    const TRun run = RunCalc(page + " --out " + out, "ASAN_OPTIONS=max_allocation_size_mb=4 ");
    EXPECT_EQ(run.Status, 3);
    EXPECT_FALSE(std::filesystem::exists(out));
#else
    GTEST_SKIP() << "only the sanitizer build can be made to refuse memory";
#endif
}

TEST_F(CalcCommand, AHugeHighPrecisionLiteralIsRoundedToItsBound) {
    const std::string page =
        Write("big.txt", "x=m.f()=\n@@ settings\nLong Term = on\n@@ program m\nprogram m\n"
                         "function f()\n  define a = " +
                             std::string(1000000, '7') + "\n  result = a * a\nend\n");
    TRun run = RunCalc(page + " --high-precision on --flt 20");
    EXPECT_EQ(run.Status, 0);
    EXPECT_EQ(run.Out.substr(0, run.Out.find('\n')),
              "x=m.f()=60493827160493827160\xE2\x90\xA3"
              "10\xC2\xB9\xE2\x81\xB9\xE2\x81\xB9"
              "\xE2\x81\xB9\xE2\x81\xB9\xE2\x81\xB8\xE2\x81\xB0");
}

} // namespace
