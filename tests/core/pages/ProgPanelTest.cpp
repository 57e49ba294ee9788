#include "pages/ProgPanel.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace quorbel {
namespace {

using Entries = std::vector<TFunctionEntry>;

TEST(ProgPanelTest, ScanFunctions) {
    struct Case {
        const char* Text;
        Entries Expected;
    } cases[] = {
        {"FUNCTION f(a, (b))\r\n  result:=a\r\nEND\r\n", {{"f", "(a, (b))"}}},
        {"function g\r\nFunction  h  (x)", {{"g", ""}, {"h", "(x)"}}},
        // The name may follow on the next line; the list stops at the line end.
        {"FUNCTION\r\n  k(a, (b\r\n c)", {{"k", "(a, (b)"}}},
        {"FUNCTION m(a", {{"m", "(a)"}}},
        // Comments hide declarations; strings and braces do not.
        {"(* FUNCTION no(a) *) FUNCTION yes()", {{"yes", "()"}}},
        {"// FUNCTION no\r\nFUNCTION yes2", {{"yes2", ""}}},
        {"(* open FUNCTION no", {}},
        {"x:=\"FUNCTION s\"", {{"s", ""}}},
        // Also inside a longer word, and the character after the word is always skipped.
        {"MYFUNCTIONS q", {{"q", ""}}},
        {"FUNCTIONabc", {{"bc", ""}}},
        {"FUNCTION", {{"", ""}}},
        {"FUNCTION ", {{"", ""}}},
        {"FUNCTION (", {{"", "()"}}},
        {"", {}},
    };
    for (const auto& c : cases) {
        Entries got = ScanFunctions(c.Text);
        ASSERT_EQ(got.size(), c.Expected.size()) << c.Text;
        for (size_t i = 0; i < got.size(); ++i) {
            EXPECT_EQ(got[i].Name, c.Expected[i].Name) << c.Text;
            EXPECT_EQ(got[i].Params, c.Expected[i].Params) << c.Text;
        }
    }
    EXPECT_EQ(ScanFunctions("FUNCTION f(a, (b))").at(0).Hint(), "f(a, (b))");
}

TEST(ProgPanelTest, Layout) {
    TProgPanelLayout layout = ProgPanelLayout(50);
    EXPECT_EQ(layout.EntryWidth, 58);
    EXPECT_EQ(layout.PanelWidth, 66);
    EXPECT_EQ(layout.EntryTop(0, 20), 2);
    EXPECT_EQ(layout.EntryTop(2, 20), 54);
}

} // namespace
} // namespace quorbel
