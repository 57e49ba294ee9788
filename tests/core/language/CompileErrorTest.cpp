// Program pages that do not compile: each source with the error it must raise and where, as
// line:column of the page text (both from 1).

#include <string>
#include <string_view>

#include <gtest/gtest.h>

#include "calc/Errors.h"
#include "language/Parser.h"
#include "language/ProCalc.h"
#include "values/ValueState.h"

namespace quorbel::test {
namespace {

// Expected is "none" when page p compiles.
struct TErrorCase {
    const char* Source;
    const char* Expected; // "<code> at <line>:<column>"
};

// Used by GoogleTest to show a failing parameter. It prints only the quoted source.
void PrintTo(const TErrorCase& c, std::ostream* os) {
    *os << '"' << c.Source << '"';
}

// Compiles one program page "p" (and a second page "m" that p may use) and describes the
// pending error.
std::string CompileError(std::string_view source) {
    // The scopes give this compile its own error, value and language state, so one case's pending
    // error cannot leak into the next.
    TErrorsScope errors;
    TValueStateScope values;
    TLanguageStateScope language;
    TTextPageDirectory pages;
    pages.Add("p", TPageKind::Program, std::string(source));
    // Page m declares x and a one-parameter function f. The cases reach them as m.x and m.f.
    pages.Add("m", TPageKind::Program, "program m\ndefine x = 1\nfunction f(a)\nend\n");
    TCompiler compiler(language.State(), &pages);
    // Parsing runs only after every page converted. The first stage that fails leaves its error
    // pending.
    if (compiler.ConvertPages() && compiler.ParsePrograms()) return "none";
    const TError e = errors.Get().Pending();
    // An error raised elsewhere is reported with its code, so a case fails visibly instead of
    // being read as a position on p.
    if (e.PageName != "p" || !e.Editor) return "error outside page p: " + std::to_string(e.Code);
    const int line = LineOfPosition(source, e.Col);
    // e.Col counts characters of the whole page from 1. Each newline at index i before it moves
    // the line start to position i + 2.
    int lineStart = 1;
    for (int i = 0; i < e.Col - 1 && i < int(source.size()); ++i)
        if (source[size_t(i)] == '\n') lineStart = i + 2;
    return std::to_string(e.Code) + " at " + std::to_string(line) + ":" +
           std::to_string(e.Col - lineStart + 1);
}

class ProgramErrors : public testing::TestWithParam<TErrorCase> {};

TEST_P(ProgramErrors, RaiseTheirCodeAtTheirPosition) {
    EXPECT_EQ(CompileError(GetParam().Source), GetParam().Expected);
}

#define F(body) "program p\nfunction f()\n" body "\nend\n"

// Positions are counted as CompileError converts them: line and column, both from 1.
const TErrorCase Cases[] = {
    // the header
    {"define x\nprogram p", "205 at 2:1"},
    {"program p\nprogram q", "205 at 2:1"},
    {"define x", "463 at 1:1"},
    {"x = 1", "204 at 1:1"},
    {"program", "207 at 1:7"},
    // cells
    {F("  let a = 1.2.3"), "101 at 3:14"},
    {"program p\ndefine x = $FG", "139 at 2:14"},
    {"program p\ndefine x = $BIN12", "466 at 2:17"},
    {"program p\ndefine x = $OCT8", "469 at 2:16"},
    {"program p\ndefine x = $BIX1", "139 at 2:15"},
    {"program p\ndefine x = $OX", "139 at 2:14"},
    {"program p\ndefine x = $1234567890ABCDEF", "143 at 2:28"},
    {"program p\ndefine s = \"abc\ndefine t", "213 at 2:12"},
    {"program p\ndefine x = 2 ? 3", "102 at 2:14"},
    {"program p\ndefine x = 1; 2", "102 at 2:13"},
    // declarations
    {"program p\ndefine x\ndefine x", "456 at 3:8"},
    {"program p\ndefine\n", "207 at 2:7"},
    {"program p\ndefine x 5", "141 at 2:10"},
    {"program p\nfunction f()\nend\nfunction f()\nend", "470 at 4:10"},
    {"program p\ndefine f\nfunction f()\nend", "470 at 3:10"},
    {"program p\nfunction f\nend", "119 at 2:11"},
    {"program p\nfunction f(a, 1)\nend", "208 at 2:15"},
    {"program p\nfunction f(a, a)\nend", "456 at 2:15"},
    {"program p\nforward g(a)\nfunction g(a, b)\nend", "435 at 3:10"},
    {"program p\nforward g\nfunction f()\n  result = g(1)\nend\nfunction g(a, b)\nend",
     "211 at 4:12"},
    // blocks
    {"program p\nend", "454 at 2:1"},
    {F("  end"), "454 at 4:1"},
    {F("  if 1 then\n  function g()\n  end"), "443 at 4:3"},
    {"program p\nfunction f()\n  if 1 then\n", "443 at 3:12"},
    {F("  then"), "455 at 3:3"},
    {F("  do"), "457 at 3:3"},
    {F("  else"), "442 at 3:3"},
    {F("  elseif 1 then"), "471 at 3:3"},
    {F("  if 1 then\n  else\n  else\n  end"), "442 at 5:3"},
    {F("  if 1 then\n  else\n  elseif 2 then\n  end"), "471 at 5:3"},
    {F("  if 1\n  end"), "477 at 3:3"},
    {F("  while 1\n  end"), "476 at 3:3"},
    {F("  if then\n  end"), "475 at 3:6"},
    {"program p\nlet x = 1", "403 at 2:1"},
    {"program p\nresult = 1", "403 at 2:1"},
    // statements
    {F("  let y = 1"), "453 at 3:7"},
    {F("  let f = 1"), "488 at 3:7"},
    {"program p\ndefine x\nfunction f()\n  let x 1\nend", "141 at 4:9"},
    {"program p\ndefine v\nfunction f()\n  let v[1 = 2\nend", "176 at 4:11"},
    {F("  result 1"), "141 at 3:10"},
    {"program p\ndefine v\nfunction f()\n  call v\nend", "402 at 4:8"},
    {F("  call sin(1)"), "402 at 3:8"},
    {F("  call m.x"), "402 at 3:10"},
    {F("  call m.f(m.x)"), "none"}, // only the callee must be a function
    {F("  break 1"), "110 at 3:9"},
    {F("  input \"x\", f"), "488 at 3:14"},
    {F("  input \"x\" f"), "436 at 3:13"},
    {F("  menu \"t\", \"a\""), "436 at 3:16"},
    {F("  menu \"t\", \"a\","), "492 at 3:17"},
    {F("  menu \"t\""), "492 at 3:11"},
    {F("  menu \"t\", \"a\", sin"), "402 at 3:18"},
    {F("  trace y"), "488 at 3:9"},
    {"program p\ndefine x\nfunction f()\n  let x = 1 let y = 2\nend", "158 at 4:13"},
    // names and calls
    {F("  result = y"), "434 at 3:12"},
    {F("  result = p"), "199 at 3:12"},
    {F("  result = m.y"), "434 at 3:14"},
    {F("  result = m.f"), "481 at 3:14"},
    {F("  result = m.x(1)"), "402 at 3:14"},
    {F("  result = m.f(1, 2)"), "209 at 3:14"},
    {F("  result = f"), "481 at 3:12"},
    {F("  result = f(1)"), "209 at 3:12"},
    {"program p\nfunction g(a, b, c)\nend\nfunction f()\n  result = g(1, 2)\nend", "211 at 5:12"},
    {F("  result = g(1"), "434 at 3:12"},
    {"program p\nfunction g(a)\nend\nfunction f()\n  result = g(1\nend", "432 at 5:15"},
    {F("  result = sin 1"), "119 at 3:12"},
    {F("  result = max(1, 2)"), "161 at 3:17"},
    // expressions
    {F("  result = 2 + * 3"), "103 at 3:16"},
    {F("  result = 2 *"), "103 at 3:14"},
    {F("  result = 2 3"), "105 at 3:14"},
    {F("  result = 1 = 2"), "459 at 3:14"},
    {F("  result = 1, 2"), "161 at 3:13"},
    {F("  result = 1 .. 2"), "160 at 3:14"},
    {F("  result = (1 + 2"), "432 at 3:18"},
    {F("  result = 1 + 2)"), "426 at 3:17"},
    {F("  result ="), "475 at 3:11"},
    // field constructors
    {F("  result = []"), "180 at 3:13"},
    {F("  result = [1,]"), "180 at 3:15"},
    {F("  result = [1, 2"), "202 at 3:17"},
    {F("  result = [(1)..2]"), "201 at 3:13"},
    {F("  result = [1..(2)]"), "201 at 3:16"},
    {F("  result = [1..5:]"), "478 at 3:18"},
    {F("  result = [[1]]"), "194 at 3:13"},
    {F("  result = [(1 + [2])]"), "194 at 3:18"},
    {F("  result = [1 + 2]"), "162 at 3:15"},
    {F("  result = [(1) 2]"), "176 at 3:17"},
    {F("  result = [1 : 2]"), "162 at 3:15"},
};

#undef F

INSTANTIATE_TEST_SUITE_P(Table, ProgramErrors, testing::ValuesIn(Cases));

// Three hundred nested parentheses must raise code 200, while 190 must compile. The test checks
// only these two depths.
TEST(ProgramErrors, NestingBeyondTheLimitIsRefused) {
    const std::string deep =
        "program p\ndefine x = " + std::string(300, '(') + "1" + std::string(300, ')');
    // Said as what it is, not as the "Out of memory" of a field grown too large.
    EXPECT_EQ(CompileError(deep).substr(0, 3), "200");
    {
        // The same deep page is compiled again, without page m, to read the free error text, which
        // must be the nesting text.
        TErrorsScope errors;
        TValueStateScope values;
        TLanguageStateScope language;
        TTextPageDirectory pages;
        pages.Add("p", TPageKind::Program, deep);
        TCompiler compiler(language.State(), &pages);
        EXPECT_FALSE(compiler.ConvertPages() && compiler.ParsePrograms());
        EXPECT_EQ(errors.Get().ErrorText(ErrFreeText), NestingTooDeepText);
    }
    const std::string fine =
        "program p\ndefine x = " + std::string(190, '(') + "1" + std::string(190, ')');
    EXPECT_EQ(CompileError(fine), "none");
}

} // namespace
} // namespace quorbel::test
