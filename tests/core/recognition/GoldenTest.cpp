// Golden cases: a page in the page text form and what routing and scanning make of it.
//
// A fixture file holds cases. "### <name>" starts a case; the page text follows up to the
// first "--- <section>" line; each section runs to the next "---" or "###" line. Sections:
//   --- blocks     DumpBlocks after RouteAll
//   --- order      DumpReadingOrder after RouteAll
//   --- tokens     DumpTokenStream after ScanPage
//   --- positions  DumpTokenStream with positions
//   --- error      the pending error, "none" or "<code> at <col>,<row>" (default "none")
//   --- page       WritePageText of the page after the scan, without the router's
//                  scratch bytes 4-7 (RouteFlags, SourceCol, SourceRow)
// Trailing empty lines of every part are dropped. Lines before the first case are comments.

#include <cctype>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "RecognitionFixture.h"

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
    *os << c.File << ":" << c.Line;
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
    std::ifstream in(std::string(QUORBEL_TEST_DATA) + "/recognition/" + file);
    std::vector<TGoldenCase> cases;
    if (!in) {
        // Shows up as a failing case: the list is built before any test runs.
        cases.push_back({file, "cannot open the file", 0, {}, {{"missing file", {}}}});
        return cases;
    }
    std::string line;
    std::vector<std::string> part;
    std::string section; // empty: the page text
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

std::vector<TGoldenCase> AllCases() {
    std::vector<TGoldenCase> all;
    for (const char* file : {"router.txt", "scanner.txt", "errors.txt"}) {
        auto cases = LoadFile(file);
        all.insert(all.end(), cases.begin(), cases.end());
    }
    return all;
}

std::string PageWithoutScratch(TEditText& page) {
    for (TXChar& c : page.Cells)
        c.SetSourcePos(0);
    return WritePageText(page);
}

class GoldenTest : public ::testing::TestWithParam<TGoldenCase> {};

TEST_P(GoldenTest, MatchesExpectedDumps) {
    const TGoldenCase& c = GetParam();
    SCOPED_TRACE(c.File + ":" + std::to_string(c.Line) + " " + c.Name);
    TRecognition r;
    ASSERT_TRUE(r.Load(c.Page));
    const bool routed = r.Router.RouteAll();
    const std::string blocks = DumpBlocks(r.Router);
    const std::string order = DumpReadingOrder(r.Router);
    if (routed) r.Scanner.ScanPage();
    std::string expectedError = "none\n";
    for (const auto& [section, text] : c.Expected) {
        if (section == "blocks")
            EXPECT_EQ(text, blocks) << "blocks";
        else if (section == "order")
            EXPECT_EQ(text, order) << "reading order";
        else if (section == "tokens")
            EXPECT_EQ(text, DumpTokenStream(r.Scanner)) << "tokens";
        else if (section == "positions")
            EXPECT_EQ(text, DumpTokenStream(r.Scanner, true)) << "positions";
        else if (section == "page")
            EXPECT_EQ(text, PageWithoutScratch(*r.Page)) << "page after the scan";
        else if (section == "error")
            expectedError = text;
        else
            ADD_FAILURE() << "unknown section " << section;
    }
    EXPECT_EQ(expectedError, r.ErrorText() + "\n") << "error";
}

std::string CaseName(const ::testing::TestParamInfo<TGoldenCase>& info) {
    std::string name = info.param.File.substr(0, info.param.File.find('.')) + "_";
    for (char ch : info.param.Name)
        name += std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_';
    return name + "_" + std::to_string(info.param.Line);
}

INSTANTIATE_TEST_SUITE_P(Fixtures, GoldenTest, ::testing::ValuesIn(AllCases()), CaseName);

} // namespace
} // namespace quorbel::test
