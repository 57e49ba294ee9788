#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/wait.h>

#include <gtest/gtest.h>

namespace {

struct TRun {
    int Status = -1;
    std::string Out;
};

TRun RunCalc(const std::string& args) {
    std::string command = std::string(QUORBEL_CALC) + " " + args + " 2>/dev/null";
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
}

} // namespace
