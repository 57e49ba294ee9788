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
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "GoldenFile.h"
#include "RecognitionFixture.h"

namespace quorbel::test {
namespace {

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

// The scanner takes a block's rectangle from the router where the router says that asking
// again would give the same; asking again on every block must read the page alike.
TEST_P(GoldenTest, TheRoutersRectanglesReadAsRectanglesFoundAgain) {
    const TGoldenCase& c = GetParam();
    SCOPED_TRACE(c.File + ":" + std::to_string(c.Line) + " " + c.Name);
    auto scan = [&](bool askAgain) {
        TRecognition r;
        EXPECT_TRUE(r.Load(c.Page));
        if (!r.Router.RouteAll()) return r.ErrorText();
        if (askAgain)
            for (TRoutedBlock& b : r.Router.Blocks)
                b.SameFromStart = false;
        r.Scanner.ScanPage();
        return DumpTokenStream(r.Scanner, true) + r.ErrorText() + "\n" +
               PageWithoutScratch(*r.Page);
    };
    EXPECT_EQ(scan(false), scan(true));
}

std::string CaseName(const ::testing::TestParamInfo<TGoldenCase>& info) {
    std::string name = info.param.File.substr(0, info.param.File.find('.')) + "_";
    for (char ch : info.param.Name)
        name += std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_';
    return name + "_" + std::to_string(info.param.Line);
}

INSTANTIATE_TEST_SUITE_P(Fixtures, GoldenTest,
                         ::testing::ValuesIn(LoadGoldenFiles(
                             "recognition", {"router.txt", "scanner.txt", "errors.txt"})),
                         CaseName);

} // namespace
} // namespace quorbel::test
