// Program functions computing in high precision (every literal read as a high-precision
// number): the evaluator's fast path, which works on the variables where they lie and writes
// results in place, must leave every value exactly as the instructions run one by one do, to
// the last limb, and end with the same error.

#include <string>

#include <gtest/gtest.h>

#include "LanguageFixture.h"
#include "language/Evaluator.h"
#include "values/Large.h"

namespace quorbel::test {
namespace {

struct TRun {
    std::string Shown; // the value as a result shows it, or the error
    std::string Dump;  // every field of the value
};

// Calls f() of "program m" with source as its body; polls > 0 breaks the run after as many
// break checks.
TRun CallLarge(const std::string& body, bool fast, uint64_t polls = 0) {
    TCompileRun run;
    run.ValueScope.State().HighPrecisionMode = true;
    run.Pages.Add("m", TPageKind::Program, "program m\nfunction f()\n" + body + "\nend\n");
    if (!run.Compile()) return {"compile error " + run.ErrorText(), ""};
    TToken* f = run.State().Modules.front()->List->FindMain("f");
    TProCalc calc(run.State(), nullptr);
    calc.UseFastForm(fast);
    calc.SetPollBudget(polls);
    calc.MarkStackBase();
    TSimple result;
    if (!calc.CallFunction(*f, *f, {}, result)) {
        const TError e = run.ErrorsScope.Get().Pending();
        return {"error " + std::to_string(e.Code) + " at line " +
                    std::to_string(e.Editor ? e.Editor->PlaceCaret(e.Col) : -1),
                ""};
    }
    if (!result.Has(nkLarge)) return {"not high precision: " + DumpValue(result), ""};
    const TLargeText t = LargeShownText(result, 60);
    return {t.Exponent == "0" ? t.Digits : t.Digits + "e" + t.Exponent, DumpValue(result)};
}

struct TCase {
    const char* Body;
    const char* Expected;
};

void PrintTo(const TCase& c, std::ostream* os) {
    *os << c.Body;
}

class LargePrograms : public testing::TestWithParam<TCase> {};

TEST_P(LargePrograms, LeaveTheSameValueOnBothPaths) {
    const TRun fast = CallLarge(GetParam().Body, true);
    const TRun compiled = CallLarge(GetParam().Body, false);
    EXPECT_EQ(fast.Shown, GetParam().Expected);
    EXPECT_EQ(compiled.Shown, GetParam().Expected);
    EXPECT_EQ(fast.Dump, compiled.Dump);
}

INSTANTIATE_TEST_SUITE_P(
    Loops, LargePrograms,
    testing::Values(
        // Counters and sums of whole numbers, across limbs and through zero.
        TCase{"define s = 0\ndefine i = 1\nwhile i <= 100 do\n let s = s + i\n let i = i + 1\n"
              "end\nresult = s",
              "5050"},
        TCase{"define i = 9990\nwhile i < 10010 do\n let i = i + 7\nend\nresult = i", "10011"},
        TCase{"define i = 10003\nwhile i > 9990 do\n let i = i - 7\nend\nresult = i", "9989"},
        TCase{"define i = 5\nwhile i > -3 do\n let i = i - 1\nend\nresult = i", "-3"},
        TCase{"define i = 2\nlet i = i - 2\nresult = i", "0"},
        TCase{"define i = 3\ndefine z = 0\nlet i = i + z\nresult = i", "3"},
        TCase{"define i = 3\ndefine z = 0\nlet i = z - i\nresult = i", "-3"},
        // Products: whole, past 64 bits, past the precision (rounded to 24 digits).
        TCase{"define x = 9999\nlet x = x * x\nresult = x", "99980001"},
        TCase{"define x = 123456789012\nlet x = x * x\nresult = x", "15241578753153483936144"},
        TCase{"define x = 9999999999999999\nlet x = x * x\nresult = x",
              "9999999999999998000000000000e4"},
        TCase{"define x = 10000\ndefine y = 30000\nlet x = x * y\nresult = x", "300000000"},
        // Fractions, a quotient and one by zero, a product written into its own operand.
        TCase{"define a = 1/3\ndefine b = 2/7\ndefine c = 0\ndefine i = 1\nwhile i <= 50 do\n"
              " let c = a * b\n let i = i + 1\nend\nresult = c",
              "0.0952380952380952380952380952"},
        TCase{"define a = 0.1\ndefine i = 0\nwhile i < 3 do\n let a = a * a\n let i = i + 1\n"
              "end\nresult = a",
              "0.00000001"},
        TCase{"define a = 1\ndefine b = 3\nlet a = a / b\nresult = a",
              "0.3333333333333333333333333333"},
        TCase{"define a = 1\ndefine b = 0\nlet a = a / b\nresult = 1", "1"},
        TCase{"define a = 0.1\ndefine b = 0.2\ndefine c = a + b\nif c == 0.3 then\n result = 1\n"
              "else\n result = 2\nend",
              "1"},
        // Beside a real (a function's result): the real is converted, relations compare as
        // numbers.
        TCase{"define r = sqrt(4)\ndefine x = 3\nlet x = x * r\nresult = x", "6"},
        TCase{"define r = sqrt(4)\ndefine x = 3\nif r < x then\n result = x - r\nend", "1"},
        TCase{"define r = sqrt(4)\ndefine n = 0\nwhile r <= 4 do\n let r = r + 1\n"
              " let n = n + 1\nend\nresult = n",
              "3"}));

// A break during a high-precision loop ends it with "User break" at the loop on both paths.
TEST(LargePrograms, EndWithTheUserBreakInALoop) {
    const char* body = "define i = 1\nwhile i > 0 do\n let i = i + 1\nend\nresult = i";
    EXPECT_EQ(CallLarge(body, true, 1000).Shown, "error 115 at line 4");
    EXPECT_EQ(CallLarge(body, false, 1000).Shown, "error 115 at line 4");
}

} // namespace
} // namespace quorbel::test
