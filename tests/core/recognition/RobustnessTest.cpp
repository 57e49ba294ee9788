// A worksheet file can hold any bytes in both planes. Routing and scanning such pages must
// end, leave either a stream or an error, and keep the stream's shape.

#include <random>

#include <gtest/gtest.h>

#include "RecognitionFixture.h"

namespace quorbel::test {
namespace {

// Characters of formulas, the pieces of tall signs and roots, and some that mean nothing.
constexpr uint8_t Plain[] = {'0', '1', '7', '.', 'x', 'y', 'a',  'B', 'I', 'N', 'O', 'C',
                             'T', '$', '+', '-', '*', '/', '=',  '(', ')', '[', ']', '{',
                             '}', ':', ';', ',', '<', '>', '\'', '!', '#', ' '};
constexpr uint8_t Symbol[] = {0xBE, 0xD6, 0xA6, 0xF3, 0xF4, 0xF5, 0xE6, 0xE7,
                              0xE8, 0xF6, 0xF7, 0xF8, 0xE9, 0xEA, 0xEB, 0xF9,
                              0xFA, 0xFB, 0xEC, 0xED, 0xFD, 'S',  'p'};

// Dense pages mostly stop at the router; on sparse ones most rows are formulas of their own
// and reach the scanner.
void FillRandomPage(TEditText& page, std::mt19937& rng, bool garbageOverlay, bool sparse) {
    std::uniform_int_distribution<int> percent(0, 99);
    const int cols = std::uniform_int_distribution<int>(1, 40)(rng);
    const int rows = std::uniform_int_distribution<int>(1, 12)(rng);
    const int left = percent(rng) < 20 ? 256 - cols : 0; // sometimes against the right edge
    for (int x = left; x < left + cols; ++x) {
        for (int y = 0; y < rows; ++y) {
            if (percent(rng) < 35 || (sparse && y % 2 == 1 && percent(rng) < 90)) continue;
            TXChar c;
            uint32_t flags = 0;
            if (percent(rng) < (sparse ? 6 : 25)) {
                c.Ch = Symbol[rng() % std::size(Symbol)];
                flags |= XF::SymbolFont;
                if (c.Ch == 0xBE) flags |= XF::FractionBar;
                if (c.Ch == 0xF4 || c.Ch == 0xE7 || c.Ch == 0xEA || c.Ch == 0xED || c.Ch == 0xF7 ||
                    c.Ch == 0xFA || c.Ch == 0xFD)
                    flags |= XF::TallMiddle;
                else if (c.Ch >= 0xE6 && c.Ch != 0xF4)
                    flags |= XF::TallEnd;
            } else {
                c.Ch = Plain[rng() % std::size(Plain)];
            }
            const int r = percent(rng);
            flags |= r < 8 ? XF::Superscript : r < 14 ? XF::Subscript : 0;
            if (percent(rng) < 15) flags |= XF::EscWord | XF::EscShown;
            if (percent(rng) < 3) flags |= XF::Result;
            if (percent(rng) < 3) flags = uint32_t(rng()) & 0xFFFFFF; // any bits at all
            c.SetFlags(flags);
            page.PutCell(x, y, c);
            if (garbageOverlay && percent(rng) < 10) {
                TXOverlay o;
                o.RootLevel = uint8_t(rng());
                o.RootTop = uint8_t(rng());
                o.RootBottom = uint8_t(rng());
                o.CoverMask = uint8_t(rng());
                o.OverlineMask = uint8_t(rng());
                o.LockFlags = uint8_t(rng());
                page.PutOverlay(x, y, o);
            }
        }
    }
    page.RecomputeBarFlags({0, 0, 255, 255});
}

TEST(RobustnessTest, RandomPagesRouteAndScanToAStreamOrAnError) {
    std::mt19937 rng(20240611);
    for (int round = 0; round < 300; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        TRecognition r;
        r.StateScope.State().ColumnSpace = 1 + round % 3;
        r.StateScope.State().LongTerm = round % 2 == 1;
        FillRandomPage(*r.Page, rng, round % 3 == 0, round % 4 != 0);
        const bool routed = r.Router.RouteAll();
        const bool scanned = routed && r.Scanner.ScanPage();
        EXPECT_EQ(scanned, r.ErrorsScope.Get().Pending().Code == 0) << r.ErrorText();
        if (!routed) continue;
        const TScanner& s = r.Scanner;
        ASSERT_LE(s.Count(), TScanner::MaxItems);
        if (s.Count() > 0) {
            EXPECT_EQ(';', ItemCode(s.Items()[0]));
        }
        for (int i = 0; scanned && i < s.Count(); ++i) {
            if (ItemCode(s.Items()[i]) == ';') {
                ASSERT_TRUE(i + 1 < s.Count() && ItemCode(s.Items()[i + 1]) != ';')
                    << "empty token at " << i << "\n"
                    << DumpTokenStream(s);
            }
        }
    }
}

} // namespace
} // namespace quorbel::test
