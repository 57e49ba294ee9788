// Every input kept from the fuzz targets (crashers, slow inputs and the minimised corpus) goes
// through the target again, as libFuzzer ran it: none may crash or break a promise of the code
// under test, and each must read or fail with a clear error.

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "FuzzTargets.h"

namespace quorbel {
namespace {

namespace fs = std::filesystem;

std::vector<uint8_t> ReadBytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class ReplayTest : public ::testing::TestWithParam<const char*> {};

TEST_P(ReplayTest, KeptInputsEndCleanly) {
    const std::string target = GetParam();
    const TFuzzTarget run = FuzzTargetByName(target);
    ASSERT_NE(run, nullptr);
    const fs::path folder = fs::path(QUORBEL_TEST_DATA) / "robust" / target;
    ASSERT_TRUE(fs::is_directory(folder)) << folder;
    std::vector<fs::path> folders{folder};
    // The worksheet reader's own kept inputs go the whole way through opening as well.
    if (target == "worksheet_file")
        folders.push_back(fs::path(QUORBEL_TEST_DATA) / "documents" / "regress");
    std::vector<fs::path> files;
    for (const fs::path& f : folders)
        for (const fs::directory_entry& entry : fs::directory_iterator(f))
            if (entry.is_regular_file() && entry.path().extension() != ".md")
                files.push_back(entry.path());
    std::sort(files.begin(), files.end());
    ASSERT_FALSE(files.empty()) << "no inputs kept in " << folder;

    int read = 0;
    for (const fs::path& file : files) {
        SCOPED_TRACE(file.filename().string());
        const std::vector<uint8_t> bytes = ReadBytes(file);
        const TFuzzResult result = run(bytes.data(), bytes.size());
        EXPECT_NE(result.Outcome, TFuzzOutcome::Fault) << DescribeFuzzResult(result);
        if (result.Outcome == TFuzzOutcome::Error) {
            EXPECT_FALSE(result.Detail.empty());
        }
        read += result.Outcome == TFuzzOutcome::Ok ? 1 : 0;
    }
    // A corpus that no longer reads anywhere has lost what it was kept for.
    EXPECT_GT(read, 0) << "not one kept input reads";
}

// The calculation targets end an endless loop through the evaluator's poll budget, as a user
// break on the same thread; a loop that ends by itself is not cut short by it.
TEST(PollBudget, EndsAnEndlessLoopAsAUserBreakAndSparesAFiniteOne) {
    const std::string loop = "function f(v)\n  while 1 do\n    let v = v + 1\n  end\nend\n";
    const std::string finite = "function f(v)\n  define i = 0\n  while i < 5000 do\n"
                               "    let i = i + 1\n  end\n  result = i + v\nend\n";
    const struct {
        TFuzzTarget Run;
        std::string Input;
        TFuzzOutcome Outcome;
        const char* Detail;
    } cases[] = {
        {FuzzProgram, std::string("\x10x=m.f(1)=\n") + '\0' + "program m\n" + loop,
         TFuzzOutcome::Error, "115 at"},
        {FuzzProgram, std::string("\x10x=m.f(1)=\n") + '\0' + "program m\n" + finite,
         TFuzzOutcome::Ok, ""},
        {FuzzCalculation, std::string(1, '\0') + "x=m.f(1)=\n@@ program m\nprogram m\n" + loop,
         TFuzzOutcome::Error, "User break"},
        {FuzzCalculation, "\x20x=m.f(1)=\n@@ program m\nprogram m\n" + finite, TFuzzOutcome::Ok,
         ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Input);
        const auto* bytes = reinterpret_cast<const uint8_t*>(c.Input.data());
        const TFuzzResult result = c.Run(bytes, c.Input.size());
        EXPECT_EQ(result.Outcome, c.Outcome) << DescribeFuzzResult(result);
        EXPECT_NE(result.Detail.find(c.Detail), std::string::npos) << result.Detail;
    }
}

INSTANTIATE_TEST_SUITE_P(Targets, ReplayTest,
                         ::testing::Values("worksheet_file", "page_text", "recognition", "numbers",
                                           "clipboard", "calculation", "program", "data_sheet", "rtf",
                                           "php_answer"),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                             return std::string(info.param);
                         });

} // namespace
} // namespace quorbel
