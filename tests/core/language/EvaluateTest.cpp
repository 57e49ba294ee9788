// Functions of a program page run by the evaluator, once on its fast path and once with every
// instruction as compiled: both must give the same value, or the same error.

#include <cstdio>
#include <string>

#include <gtest/gtest.h>

#include "LanguageFixture.h"
#include "language/Evaluator.h"

namespace quorbel::test {
namespace {

// A value in a short readable form: 3, TRUE, undefined, [1, [2, 3]].
std::string Show(const TNumber& v) {
    if (v.Has(nkField)) {
        std::string s = "[";
        for (int i = 0; i < v.Count(); ++i)
            s += (i ? ", " : "") + Show(*v.Items[size_t(i)]);
        return s + "]";
    }
    if (v.Has(nkBoolean)) return v.Value != 0 ? "TRUE" : "FALSE";
    if (v.Has(nkUndefined)) return "undefined";
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.15g", double(v.AsReal()));
    return buf;
}

// Compiles the page "program m" followed by source, calls m's function f() and shows its
// value, or the error it ended with ("error <code> at line <n>").
std::string CallF(const std::string& source, bool fast) {
    TCompileRun run;
    run.Pages.Add("m", TPageKind::Program, "program m\n" + source);
    if (!run.Compile()) return "compile error " + run.ErrorText();
    TToken* f = run.State().Modules.front()->List->FindMain("f");
    if (!f) return "no f";
    TProCalc calc(run.State(), nullptr);
    calc.UseFastForm(fast);
    calc.MarkStackBase();
    TSimple result;
    if (!calc.CallFunction(*f, *f, {}, result)) {
        const TError e = run.ErrorsScope.Get().Pending();
        return "error " + std::to_string(e.Code) + " at line " +
               std::to_string(e.Editor ? e.Editor->PlaceCaret(e.Col) : -1);
    }
    return Show(result);
}

struct TCase {
    const char* Body; // of function f()
    const char* Expected;
};

void PrintTo(const TCase& c, std::ostream* os) {
    *os << c.Body;
}

class Programs : public testing::TestWithParam<TCase> {};

TEST_P(Programs, GiveTheirValueOnBothPaths) {
    const std::string source = std::string("function f()\n") + GetParam().Body + "\nend\n";
    EXPECT_EQ(CallF(source, true), GetParam().Expected) << "fast path";
    EXPECT_EQ(CallF(source, false), GetParam().Expected) << "as compiled";
}

INSTANTIATE_TEST_SUITE_P(
    Comparisons, Programs,
    testing::Values(
        // An undefined value beside a number has nothing to compare: every relation is FALSE
        // but "<>". Two undefined values do not compare at all.
        TCase{"result = (1/0) == 0", "FALSE"}, TCase{"result = (1/0) < 5", "FALSE"},
        TCase{"result = (1/0) > 5", "FALSE"}, TCase{"result = (1/0) >= 0", "FALSE"},
        TCase{"result = 0 <= (1/0)", "FALSE"}, TCase{"result = (1/0) <> 0", "TRUE"},
        TCase{"result = (1/0) == (1/0)", "error 460 at line 3"},
        TCase{"result = (7 mod 0) <> 5", "TRUE"},
        TCase{"result = [1, (1/0)] == 1", "[TRUE, FALSE]"},
        // In a variable, deciding a branch and a loop, and combined with "&".
        TCase{"define u = 1/0\ndefine n = 0\nif u < 5 then\n let n = 1\nend\nresult = n", "0"},
        TCase{"define u = 1/0\ndefine n = 0\nwhile (u <> 0) & (n < 3) do\n let n = n + 1\nend\n"
              "result = n",
              "3"},
        TCase{"define u = 1/0\nresult = (u == 0) | (u > 5)", "FALSE"},
        // Arithmetic on it stays undefined.
        TCase{"result = (1/0) + 1", "undefined"},
        // Reals compare within the tolerance on every path.
        TCase{"define a = 0.1 + 0.2\nresult = a == 0.3", "TRUE"},
        TCase{"define a = 1\ndefine b = 1 + 0.00000000000002\nresult = a == b", "FALSE"},
        TCase{"define a = 3\nif a >= 3 then\n result = 1\nelse\n result = 2\nend", "1"},
        TCase{"result = \"b\" > \"a\"", "TRUE"}));

INSTANTIATE_TEST_SUITE_P(Literals, Programs,
                         testing::Values(TCase{"result = $BIN101", "5"},
                                         TCase{"result = $OCT17 + $bin11", "18"},
                                         TCase{"result = $ff - $oct377", "0"}));

// Reading x[i, j] selects elements i and j; writing it gives them their values, so what was
// written reads back. x[i][j] is element j of x[i], read or written.
INSTANTIATE_TEST_SUITE_P(
    Elements, Programs,
    testing::Values(
        TCase{"define m = [1, 2; 3, 4]\nlet m[2][1] = 9\nresult = m", "[[1, 2], [9, 4]]"},
        TCase{"define m = [1, 2; 3, 4]\nlet m[2][1] = 9\nresult = m[2][1]", "9"},
        TCase{"define v = [10, 20, 30]\nlet v[3, 1] = [7, 8]\nresult = v", "[8, 20, 7]"},
        TCase{"define v = [10, 20, 30]\nlet v[3, 1] = [7, 8]\nresult = v[3, 1]", "[7, 8]"},
        TCase{"define m = [1, 2; 3, 4]\nlet m[2, 1] = [5, 6; 7, 8]\nresult = m",
              "[[7, 8], [5, 6]]"},
        TCase{"define m = [1, 2; 3, 4]\nlet m[1, 2][2] = [0, 0]\nresult = m", "[[1, 2], [0, 0]]"},
        TCase{"define v = [10, 20]\nlet v[2] = 5\nresult = v[2]", "5"},
        // A selection takes a field of as many values of the elements' depth, nothing else.
        TCase{"define m = [1, 2; 3, 4]\nlet m[2, 1] = 9\nresult = m", "error 486 at line 4"},
        TCase{"define v = [1, 2, 3]\nlet v[1, 2] = [1, 2, 3]\nresult = v", "error 486 at line 4"},
        TCase{"define v = [1, 2, 3]\nlet v[1, 2] = [1; 2]\nresult = v", "error 486 at line 4"},
        TCase{"define m = [1, 2; 3, 4]\nlet m[2][3] = 9\nresult = m", "error 159 at line 4"},
        TCase{"define v = [1, 2]\nlet v[1][1] = 9\nresult = v", "error 159 at line 4"}));

// Copies of a field share its numbers until one of them is written: a write changes only the
// value written, whether it goes through an element, an append or a parameter, and whether
// the field was built from a range, by a function or element by element.
INSTANTIATE_TEST_SUITE_P(
    SharedFields, Programs,
    testing::Values(
        TCase{"define a = [1, 2, 3]\ndefine b = a\nlet a[2] = 5\nresult = b", "[1, 2, 3]"},
        TCase{"define a = [1, 2, 3]\ndefine b = a\nlet a[2] = 5\nresult = a", "[1, 5, 3]"},
        TCase{"define a = [1 .. 3]\ndefine b = a\nlet b[1] = 7\nresult = a _ b",
              "[[1, 2, 3], [7, 2, 3]]"},
        TCase{"define a = [1 .. 4]\ndefine b = a\nlet a[2] = 9\nresult = b + a", "[2, 11, 6, 8]"},
        TCase{"define a = [1, 2]\ndefine b = a\nnext a = 3\nresult = a _ b", "[[3, 2], [1, 2]]"},
        TCase{"define s = sort([3, 1, 2])\ndefine t = s\nlet s[1] = 0\nresult = s _ t",
              "[[0, 2, 3], [1, 2, 3]]"},
        // Rows of a matrix and a row taken out of it are values of their own.
        TCase{"define m = [1, 2; 3, 4]\ndefine r = m[1]\nlet m[1][2] = 0\nresult = r", "[1, 2]"},
        TCase{"define m = [1, 2; 3, 4]\ndefine r = m[1]\nlet r[2] = 0\nresult = m",
              "[[1, 2], [3, 4]]"},
        TCase{"define a = [1, 2]\ndefine m = [a; a]\nlet a[1] = 9\nresult = m", "[[1, 2], [1, 2]]"},
        TCase{"define a = [1 .. 5]\nresult = a[2, 4]", "[2, 4]"},
        TCase{"define a = [1 .. 5]\nresult = a[5] + a[1]", "6"},
        TCase{"define a = frac([1 .. 4] / 4)\nlet a[4] = 1\nresult = a", "[0.25, 0.5, 0.75, 1]"}));

// A field handed to a function is the function's own copy.
TEST(SharedFields, ParameterWrittenInTheFunction) {
    const std::string source = "function g(v)\n let v[1] = 0\n result = v\nend\n"
                               "function f()\n define a = [1 .. 2]\n define c = g(a)\n"
                               " result = a _ c\nend\n";
    EXPECT_EQ(CallF(source, true), "[[1, 2], [0, 2]]");
    EXPECT_EQ(CallF(source, false), "[[1, 2], [0, 2]]");
}

// Fields of reals through the element-wise operators and functions: results that are no
// plain reals (truth values, undefined) part way through a field, rows of ranges padded,
// and the statistics of a range.
INSTANTIATE_TEST_SUITE_P(
    FieldsOfReals, Programs,
    testing::Values(
        TCase{"result = [1 .. 3] + [10, 20]", "[11, 22]"},
        TCase{"result = [1 .. 3] == 2", "[FALSE, TRUE, FALSE]"},
        TCase{"result = 1 / [1, 0, 2]", "[1, undefined, 0.5]"},
        TCase{"result = [1 .. 3; 5]", "[[1, 2, 3], [5, 0, 0]]"},
        TCase{"result = [0 .. 1 : 0.25] * [1 .. 3; 4 .. 6]", "error 177 at line 3"},
        TCase{"result = sum([1 .. 100])", "5050"},
        TCase{"result = count([1 .. 100]) + max([3, 9, 2]) + min([3, 9, 2])", "111"},
        TCase{"result = median([4, 1, 3, 2])", "2.5"},
        TCase{"result = qran([5 .. 1])", "[2, 3, 4]"},
        TCase{"result = dsort([1 .. 3] * 2)", "[6, 4, 2]"},
        TCase{"result = vari([2, 4, 4, 4, 5, 5, 7, 9]) + stdev([2, 4, 4, 4, 5, 5, 7, 9])", "6"}));

} // namespace
} // namespace quorbel::test
