// Golden cases: a worksheet page with its program pages in the page text form, compiled, and
// the dump of every symbol list.
//
// "### <name>" starts a case; the page text (with its "@@ program" sections) follows up to the
// first "--- <section>" line; each section runs to the next "---" or "###" line. Sections:
//   --- symbols   DumpLanguageState after the compile
//   --- error     the pending error: "none", "<code> at <col>,<row>" on the worksheet,
//                 "<code> in <page>(<line>)" in a program page (default "none")
// Trailing empty lines of every part are dropped. Lines before the first case are comments.
// With QUORBEL_GOLDEN_PRINT set, a failing case prints its whole actual dump.

#include <cstdlib>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "GoldenFile.h"
#include "LanguageFixture.h"

namespace quorbel::test {
namespace {

class LanguageGolden : public testing::TestWithParam<TGoldenCase> {};

TEST_P(LanguageGolden, Compiles) {
    const TGoldenCase& c = GetParam();
    TCompileRun run;
    ASSERT_TRUE(run.Load(c.Page));
    run.Compile();
    bool errorGiven = false;
    for (const auto& [section, expected] : c.Expected) {
        if (section == "symbols") {
            const std::string actual = DumpLanguageState(run.State());
            EXPECT_EQ(actual, expected) << "symbols";
            if (actual != expected && std::getenv("QUORBEL_GOLDEN_PRINT"))
                std::cout << "--- symbols\n" << actual;
        } else if (section == "error") {
            errorGiven = true;
            EXPECT_EQ(run.ErrorText() + "\n", expected) << "error";
        } else {
            ADD_FAILURE() << "unknown section " << section;
        }
    }
    if (!errorGiven) {
        EXPECT_EQ(run.ErrorText(), "none");
    }
}

std::string CaseName(const testing::TestParamInfo<TGoldenCase>& info) {
    std::string name = std::to_string(info.param.Line) + "_";
    for (char c : info.param.Name)
        name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
    return name;
}

INSTANTIATE_TEST_SUITE_P(Files, LanguageGolden,
                         testing::ValuesIn(LoadGoldenFiles("language",
                                                           {"compile.txt", "errors.txt"})),
                         CaseName);

} // namespace
} // namespace quorbel::test
