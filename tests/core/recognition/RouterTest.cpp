// Router behaviour that the golden fixtures cannot state: registered blocks, the clean-up of
// stale flags, the block rectangle the error marker asks for, and the page's right edge.

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "RecognitionFixture.h"

namespace quorbel::test {
namespace {

std::string Spaces(int n) {
    return std::string(size_t(n), ' ');
}

TEST(RouterTest, RegisteredBlockGetsRouteFlagOnItsStartRow) {
    TRecognition r;
    ASSERT_TRUE(r.Load("1+2=\n\n 3+4=\n"));
    r.Page->BlockListOn = true;
    r.Router.BlockList = {{1, 2, 4, 2}};
    ASSERT_TRUE(r.Run());
    EXPECT_EQ(0, r.Page->Cell(0, 0).RouteFlags);
    EXPECT_EQ(RouteRegistered, r.Page->Cell(1, 2).RouteFlags);
    // The parser finds the flag on the item copied from that cell.
    int flagged = 0;
    for (int i = 0; i < r.Scanner.Count(); ++i)
        if (r.Scanner.Items()[i].RouteFlags & RouteRegistered) {
            ++flagged;
            EXPECT_EQ('3', r.Scanner.Items()[i].Ch);
        }
    EXPECT_EQ(1, flagged);

    // Without the block list nothing is flagged, and the next routing clears the old flag.
    r.Page->BlockListOn = false;
    ASSERT_TRUE(r.Router.RouteAll());
    EXPECT_EQ(0, r.Page->Cell(1, 2).RouteFlags);
}

TEST(RouterTest, CleanUpDropsStaleFlagsAndRouterBytes) {
    TRecognition r;
    ASSERT_TRUE(r.Load("a b\n"));
    TEditText& p = *r.Page;
    p.Cell(0, 0).Set(XF::BarBelow);        // no bar below it
    p.Cell(2, 0).Set(XF::BarAbove);        // no bar above it (row 0)
    p.Cell(5, 0).Set(XF::Subscript);       // an emptied lowered cell
    p.Cell(6, 0).Set(XF::Remark);          // an emptied remark cell
    p.Cell(2, 0).Set(XF::BlockStart);      // a start mark of the last calculation
    p.Cell(2, 0).SetSourcePos(0x00030201); // and its router bytes
    p.RaiseExtents(6, 0);                  // as the writes that left them raised them
    ASSERT_TRUE(r.Router.RouteAll());
    EXPECT_FALSE(p.Cell(0, 0).Has(XF::BarBelow));
    EXPECT_FALSE(p.Cell(2, 0).Has(XF::BarAbove));
    EXPECT_TRUE(p.Cell(5, 0).IsZero());
    EXPECT_TRUE(p.Cell(6, 0).IsZero());
    EXPECT_EQ(0, p.Cell(2, 0).RouteFlags);
    // Only the start of the one block is marked; each linked cell carries its own position.
    EXPECT_TRUE(p.Cell(0, 0).Has(XF::BlockStart));
    EXPECT_FALSE(p.Cell(2, 0).Has(XF::BlockStart));
    EXPECT_EQ(2, p.Cell(2, 0).SourceCol);
    EXPECT_EQ("block 0,0..2,0 start 0,0\n", DumpBlocks(r.Router));
}

TEST(RouterTest, BlockRectGivesTheWholeFormulaFromAnyOfItsCells) {
    TRecognition r;
    ASSERT_TRUE(r.Load(" 1\n───+x=\n 2\n\ny=3\n"));
    ASSERT_TRUE(r.Router.RouteAll());
    struct {
        int Col, Row;
        TRect Rect;
    } const cases[] = {
        {1, 0, {0, 0, 5, 2}}, // numerator
        {1, 2, {0, 0, 5, 2}}, // denominator
        {5, 1, {0, 0, 5, 2}}, // the "="
        {2, 4, {0, 4, 2, 4}}, // the formula below
    };
    for (const auto& c : cases) {
        TRect rect;
        ASSERT_TRUE(r.Router.BlockRect(c.Col, c.Row, rect));
        EXPECT_EQ(c.Rect, rect) << c.Col << "," << c.Row;
    }
    TRect rect;
    EXPECT_FALSE(r.Router.BlockRect(-1, 0, rect));
    EXPECT_FALSE(r.Router.BlockRect(0, 256, rect));
}

// The scanner takes the rectangle of a block found from its start cell; a block found from
// another cell, and the blocks of a routing that registered blocks or stopped half-way, are
// found again.
TEST(RouterTest, BlocksFoundFromTheirStartKeepTheirRectangleForTheScanner) {
    struct TCase {
        const char* Page;
        std::vector<bool> Same;
        bool Registered = false;
    };
    const TCase cases[] = {
        {"x=1+2=   y=3\n", {true, true}},
        {"   1\nx=───=\n   2\n", {false}}, // found from its numerator
        {"1+2=\n 3+4=\n", {false, false}, true},
        {"a=1\n   1\nx=───\n  2\n", {false, false}}, // error 111 in the second block
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Page);
        TRecognition r;
        ASSERT_TRUE(r.Load(c.Page));
        r.Page->BlockListOn = c.Registered;
        r.Router.BlockList = {{0, 0, 3, 0}};
        r.Router.RouteAll();
        std::vector<bool> same;
        for (const TRoutedBlock& b : r.Router.Blocks)
            same.push_back(b.SameFromStart);
        EXPECT_EQ(same, c.Same);
    }
}

TEST(RouterTest, ErrorMarkerFramesTheFailingBlock) {
    TRecognition r;
    ASSERT_TRUE(r.Load("a=1\n   1\nx=───\n  2\n"));
    EXPECT_FALSE(r.Router.RouteAll());
    const TErrorMarker marker = r.ErrorsScope.Get().MarkError(&r.Router);
    EXPECT_EQ(111, r.ErrorsScope.Get().Pending().Code);
    EXPECT_EQ((TRect{0, 1, 4, 3}), marker.Block);
}

TEST(RouterTest, InBracketsCountsSquareBracketsFromTheRowStart) {
    TRecognition r;
    ASSERT_TRUE(r.Load("x[1:[2]:3]:y\n"));
    const bool expected[] = {false, true, true, true,  true,  true,
                             true,  true, true, false, false, false};
    for (int col = 0; col < 12; ++col)
        EXPECT_EQ(expected[col], r.Router.InBrackets(col, 0)) << "column " << col;
}

TEST(RouterTest, RowSpansStayOnThePageAtTheRightEdge) {
    // A formula ending one column before the edge: the look for a far "=" starts past it.
    TRecognition r;
    ASSERT_TRUE(r.Load(Spaces(252) + "1+2\n" + Spaces(250) + "1+2  =\n"));
    ASSERT_TRUE(r.Router.RouteAll());
    EXPECT_EQ("block 252,0..254,0 start 252,0\nblock 250,1..255,1 start 250,1\n",
              DumpBlocks(r.Router));
    ASSERT_TRUE(r.Scanner.ScanPage());
    EXPECT_EQ("<sep> @1 = 1 + 2\n<sep> @2 = 1 + 2 =\n", DumpTokenStream(r.Scanner));
}

TEST(RouterTest, IntegralLimitsReachingTheLastColumn) {
    TRecognition r;
    ASSERT_TRUE(r.Load(Spaces(250) + "⌠12345\n" + Spaces(249) + "y⎮\n" + Spaces(250) + "⌡54321\n"));
    ASSERT_TRUE(r.Router.RouteAll()) << r.ErrorText();
    EXPECT_EQ("y(249,1) ⎮(250,1) 1(251,0) 2(252,0) 3(253,0) 4(254,0) 5(255,0) 5(251,2) "
              "4(252,2) 3(253,2) 2(254,2) 1(255,2)\n",
              DumpReadingOrder(r.Router));
    ASSERT_TRUE(r.Scanner.ScanPage()) << r.ErrorText();
}

TEST(RouterTest, ReadingOrderStopsAtACycle) {
    TRecognition r;
    ASSERT_TRUE(r.Load("1+2\n"));
    ASSERT_TRUE(r.Router.RouteAll());
    TLink& last = r.Router.Links[TEditText::Index(2, 0)];
    last = {1, 0, 1, 0};
    const std::vector<TCellPos> expected = {{0, 0}, {1, 0}, {2, 0}};
    EXPECT_EQ(expected, r.Router.ReadingOrder());
}

} // namespace
} // namespace quorbel::test
