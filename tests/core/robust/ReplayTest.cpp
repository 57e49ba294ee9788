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
    std::vector<fs::path> files;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder))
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

INSTANTIATE_TEST_SUITE_P(Targets, ReplayTest,
                         ::testing::Values("page_text", "recognition", "numbers", "clipboard"),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                             return std::string(info.param);
                         });

} // namespace
} // namespace quorbel
