// Scanner behaviour beyond the golden dumps: the raw item layout the parser relies on, the
// stream cap, a circular reading order, and what a scan leaves on the page.

#include <string>

#include <gtest/gtest.h>

#include "RecognitionFixture.h"

namespace quorbel::test {
namespace {

const TXChar* FindItem(const TScanner& s, uint16_t code) {
    for (int i = 0; i < s.Count(); ++i)
        if (ItemCode(s.Items()[i]) == code) return &s.Items()[i];
    return nullptr;
}

TEST(ScannerTest, SpecialItemsCarryTheirCodesAndFlags) {
    TRecognition r;
    ASSERT_TRUE(
        r.Load(" 1\n───+√x+[1;2]+ƒg(a)+m.k+1..2=\n 2\n@@ roots\n4,1 level=1 rows=1-1 right=5\n"));
    ASSERT_TRUE(r.Run()) << r.ErrorText();
    const TScanner& s = r.Scanner;
    ASSERT_GT(s.Count(), 2);
    EXPECT_EQ(';', ItemCode(s.Items()[0]));
    const TXChar& separator = s.Items()[1];
    EXPECT_EQ(':', ItemCode(separator));
    EXPECT_EQ(XF::BlockStart, separator.Flags());

    struct {
        uint16_t Code;
        uint32_t Flags; // flags the item must carry
        int Col, Row;   // the cell it stands for
    } const cases[] = {
        {'(', XF::Generated, 0, 1},                             // fraction: the cell being read
        {TS::Fraction, XF::SymbolFont | XF::FractionBar, 0, 1}, // a copy of the bar's first cell
        {TS::Root, XF::SymbolFont, 4, 1},
        {TS::RowSeparator, 0x000004, 9, 1},
        {TS::FunctionDef, XF::SymbolFont, 13, 1},
        {TS::Range, 0, 24, 1},
    };
    for (const auto& c : cases) {
        const TXChar* item = FindItem(s, c.Code);
        ASSERT_NE(nullptr, item) << c.Code;
        EXPECT_EQ(c.Flags, item->Flags() & c.Flags) << c.Code;
        EXPECT_EQ(c.Col, item->SourceCol) << c.Code;
        EXPECT_EQ(c.Row, item->SourceRow) << c.Code;
        EXPECT_EQ(0, item->Spare) << c.Code;
    }

    // The first cell of a qualified name is marked, the qualifier is not.
    const TXChar* k = FindItem(s, 'k');
    ASSERT_NE(nullptr, k);
    EXPECT_TRUE(k->Has(XF::Member));
    EXPECT_FALSE(FindItem(s, 'm')->Has(XF::Member));

    // Every token is one ";" followed by at least one item.
    for (int i = 0; i < s.Count(); ++i) {
        if (ItemCode(s.Items()[i]) == ';') {
            EXPECT_TRUE(i + 1 < s.Count() && ItemCode(s.Items()[i + 1]) != ';') << "item " << i;
        }
    }
}

TEST(ScannerTest, AFullPageFitsTheStream) {
    // Every row of the page full of ones added up: some 65 000 items.
    std::string page;
    std::string row = "1";
    for (int i = 1; i < 127; ++i)
        row += "+1";
    for (int i = 0; i < 256; ++i)
        page += row + "\n";
    TRecognition r;
    ASSERT_TRUE(r.Load(page));
    ASSERT_TRUE(r.Router.RouteAll());
    ASSERT_TRUE(r.Scanner.ScanPage());
    EXPECT_GT(r.Scanner.Count(), 65000);
    EXPECT_TRUE(r.Scanner.Items()[r.Scanner.Count()].IsZero());
}

TEST(ScannerTest, StreamStopsAtItsBound) {
    // Forty rows of one hundred ones added up: well over the 8 000 items allowed here.
    std::string page;
    std::string row = "1";
    for (int i = 1; i < 100; ++i)
        row += "+1";
    for (int i = 0; i < 40; ++i)
        page += row + "\n";
    TRecognition r;
    r.Scanner.Limit = 8000;
    ASSERT_TRUE(r.Load(page));
    ASSERT_TRUE(r.Router.RouteAll());
    EXPECT_FALSE(r.Scanner.ScanPage());
    EXPECT_EQ(8000, r.Scanner.Count());
    EXPECT_EQ(100, r.ErrorsScope.Get().Pending().Code);
    EXPECT_EQ(1, r.Feedback.Beeps);

    // The next scan starts afresh: a small page reads whole with item 1 onwards rewritten.
    ASSERT_TRUE(r.Load("x=1\n"));
    r.ErrorsScope.Get().ClearErrorAll();
    ASSERT_TRUE(r.Run());
    EXPECT_EQ("<sep> x = 1\n", DumpTokenStream(r.Scanner));
    EXPECT_TRUE(r.Scanner.Items()[r.Scanner.Count()].IsZero());
}

TEST(ScannerTest, CircularReadingOrderEndsWithSyntaxError) {
    TRecognition r;
    ASSERT_TRUE(r.Load("1+2\n"));
    ASSERT_TRUE(r.Router.RouteAll());
    r.Router.Links[TEditText::Index(2, 0)] = {1, 0, 1, 0}; // "2" leads back to "+"
    EXPECT_FALSE(r.Scanner.ScanPage());
    EXPECT_EQ("110 at 1,0", r.ErrorText());
    EXPECT_EQ(0, r.Feedback.Beeps);
}

TEST(ScannerTest, ScanConsumesBlockStartsAndRepeatsAfterRouting) {
    TRecognition r;
    ASSERT_TRUE(r.Load("1+1=\na=2:b=3\n"));
    ASSERT_TRUE(r.Run());
    const std::string first = DumpTokenStream(r.Scanner, true);
    EXPECT_FALSE(r.Page->Cell(0, 0).Has(XF::BlockStart));
    EXPECT_FALSE(r.Page->Cell(0, 1).Has(XF::BlockStart));
    EXPECT_TRUE(r.Page->Cell(3, 1).Has(XF::BlockStart)); // a colon is read as itself
    ASSERT_TRUE(r.Run());
    EXPECT_EQ(first, DumpTokenStream(r.Scanner, true));
}

TEST(ScannerTest, BracketedRootGetsItsAreaOnThePage) {
    TRecognition r;
    ASSERT_TRUE(r.Load("y=√(2)+1\n"));
    ASSERT_TRUE(r.Run());
    const TXOverlay& sign = r.Page->Over(2, 0);
    EXPECT_EQ(1, sign.RootLevel);
    EXPECT_EQ(0x01, sign.OverlineMask);
    EXPECT_EQ(0, sign.RootTop);
    EXPECT_EQ(0, sign.RootBottom);
    for (int col = 3; col <= 5; ++col) {
        EXPECT_EQ(0x02, r.Page->Over(col, 0).CoverMask) << col;
        EXPECT_EQ(0x02, r.Page->Over(col, 0).OverlineMask) << col;
    }
    EXPECT_TRUE(r.Page->Over(6, 0).IsZero());
    EXPECT_EQ(1, r.Feedback.Changes);

    // The next calculation reads the drawn root with generated brackets around the typed ones.
    ASSERT_TRUE(r.Run());
    EXPECT_EQ("<sep> y = <root> <(> ( 2 ) <)> + 1\n", DumpTokenStream(r.Scanner));
}

TEST(ScannerTest, LongTermDecidesBetweenOneNameAndAProduct) {
    for (const bool longTerm : {false, true}) {
        TRecognition r;
        ASSERT_TRUE(r.Load("ab=2\n"));
        r.StateScope.State().LongTerm = longTerm;
        ASSERT_TRUE(r.Run());
        EXPECT_EQ(longTerm ? "<sep> ab = 2\n" : "<sep> a * b = 2\n", DumpTokenStream(r.Scanner));
    }
}

TEST(ScannerTest, EmptyPageScansToAnEmptyStream) {
    TRecognition r;
    ASSERT_TRUE(r.Run());
    EXPECT_EQ(0, r.Scanner.Count());
}

} // namespace
} // namespace quorbel::test
