// The program header reader: words, comments read as one blank, and the $T/$U switches.

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "recognition/Scanner.h"

namespace quorbel::test {
namespace {

// Calls NextWord until it returns false and keeps each word in order, so a test can compare
// everything a text reads to.
std::vector<std::string> Words(TScanData& d) {
    std::vector<std::string> words;
    std::string w;
    while (d.NextWord(w))
        words.push_back(w);
    return words;
}

// The cases show how words are split: "1abc 2 x_y" gives "abc", "x" and "_y", so a digit never
// starts a word and an underscore starts a new one. An unclosed comment ends the text, so "one (*
// never closed" gives only "one".
TEST(ScanDataTest, ReadsWordsBetweenSeparatorsAndComments) {
    struct {
        const char* Text;
        std::vector<std::string> Words;
    } const cases[] = {
        {"PROGRAM calc1;\nUSES geo, _util2;", {"PROGRAM", "calc1", "USES", "geo", "_util2"}},
        {"ab(* a comment *)cd", {"ab", "cd"}},
        {"(* header *) program\tx", {"program", "x"}},
        {"1abc 2 x_y", {"abc", "x", "_y"}},
        {"one (* never closed", {"one"}},
        {"", {}},
    };
    for (const auto& c : cases) {
        TScanData d(c.Text);
        EXPECT_EQ(c.Words, Words(d)) << c.Text;
        EXPECT_TRUE(d.AtEnd()) << c.Text;
    }
}

TEST(ScanDataTest, CommentReadsAsOneBlankAndAnOpenOneEndsTheText) {
    TScanData d("a(*x*)b(*");
    EXPECT_EQ('a', d.NextChar());
    // The whole comment "(*x*)" comes back as one ' '. The open "(*" then gives 0, and NextChar
    // keeps giving 0 after AtEnd.
    EXPECT_EQ(' ', d.NextChar());
    EXPECT_EQ('b', d.NextChar());
    EXPECT_EQ(0, d.NextChar());
    EXPECT_TRUE(d.AtEnd());
    EXPECT_EQ(0, d.NextChar());
}

// $T sets bit 0x02 and $U sets bit 0x04. A bare switch sets its bit and '-' clears it, so "$T+ $U+
// $T-" leaves only 0x04. A blank before '$' or an unknown letter leaves the bits unchanged.
TEST(ScanDataTest, SwitchCommentsSetAndClearTheirBits) {
    struct {
        const char* Text;
        uint8_t Switches;
    } const cases[] = {
        {"(*$T+*)", 0x02},  {"(*$U*)", 0x04},  {"(*$T+*)(*$U+*)(*$T-*)", 0x04},
        {"(* $T *)", 0x00}, {"(*$X+*)", 0x00}, {"(*$U-*)", 0x00},
    };
    for (const auto& c : cases) {
        TScanData d(c.Text);
        std::string w;
        // These texts hold only comments, so one NextWord call reads to the end and applies every
        // switch comment it passes.
        d.NextWord(w);
        EXPECT_EQ(c.Switches, d.Switches) << c.Text;
    }
}

TEST(ScanDataTest, WordsOfOneLine) {
    TScanData d("PROGRAM a b\nUSES c");
    std::string w;
    std::vector<std::string> line;
    ASSERT_TRUE(d.NextWord(w));
    EXPECT_EQ("PROGRAM", w);
    // With the second argument true, NextWord stops at the line end and returns false there. The
    // next plain call goes on past the break to "USES".
    while (d.NextWord(w, true))
        line.push_back(w);
    EXPECT_EQ((std::vector<std::string>{"a", "b"}), line);
    ASSERT_TRUE(d.NextWord(w));
    EXPECT_EQ("USES", w);
}

} // namespace
} // namespace quorbel::test
