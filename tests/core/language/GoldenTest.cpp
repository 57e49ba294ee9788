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
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "LanguageFixture.h"

namespace quorbel::test {
namespace {

struct TGoldenCase {
    std::string File;
    std::string Name;
    int Line = 0;
    std::string Page;
    std::vector<std::pair<std::string, std::string>> Expected;
};

void PrintTo(const TGoldenCase& c, std::ostream* os) {
    *os << c.File << ":" << c.Line << " " << c.Name;
}

std::string JoinLines(std::vector<std::string> lines) {
    while (!lines.empty() && lines.back().empty())
        lines.pop_back();
    std::string out;
    for (const std::string& l : lines)
        out += l + "\n";
    return out;
}

std::vector<TGoldenCase> LoadFile(const std::string& file) {
    std::ifstream in(std::string(QUORBEL_TEST_DATA) + "/language/" + file);
    std::vector<TGoldenCase> cases;
    if (!in) {
        cases.push_back({file, "cannot open the file", 0, {}, {{"missing file", {}}}});
        return cases;
    }
    std::string line;
    std::vector<std::string> part;
    std::string section;
    int number = 0;
    auto flush = [&] {
        if (cases.empty()) return;
        if (section.empty())
            cases.back().Page = JoinLines(part);
        else
            cases.back().Expected.emplace_back(section, JoinLines(part));
        part.clear();
    };
    while (std::getline(in, line)) {
        ++number;
        if (line.rfind("### ", 0) == 0) {
            flush();
            cases.push_back({file, line.substr(4), number, {}, {}});
            section.clear();
            part.clear();
        } else if (line.rfind("--- ", 0) == 0) {
            flush();
            section = line.substr(4);
        } else if (!cases.empty()) {
            part.push_back(line);
        }
    }
    flush();
    return cases;
}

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

std::vector<TGoldenCase> AllCases() {
    std::vector<TGoldenCase> all;
    for (const char* file : {"compile.txt", "errors.txt"}) {
        auto cases = LoadFile(file);
        all.insert(all.end(), cases.begin(), cases.end());
    }
    return all;
}

std::string CaseName(const testing::TestParamInfo<TGoldenCase>& info) {
    std::string name = std::to_string(info.param.Line) + "_";
    for (char c : info.param.Name)
        name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
    return name;
}

INSTANTIATE_TEST_SUITE_P(Files, LanguageGolden, testing::ValuesIn(AllCases()), CaseName);

} // namespace
} // namespace quorbel::test
