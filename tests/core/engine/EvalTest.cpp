// The evaluator on real pages: routed, scanned and compiled, then the thread body; the test
// reads the values the symbols were given, or the error and where it lies.

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "EngineFixture.h"

namespace quorbel::test {
namespace {

constexpr const char* LongTerm = "@@ settings\nLong Term = on\n";

struct TValueCase {
    std::string Page;
    const char* Name;
    const char* Expected;
};

// A page with a program page m (Long Term on, so that formulas may use words).
std::string WithProgram(const std::string& formulas, const std::string& program) {
    return formulas + LongTerm + "@@ program m\nprogram m\n" + program;
}

void PrintTo(const TValueCase& c, std::ostream* os) {
    *os << c.Page;
}

class Values : public ::testing::TestWithParam<TValueCase> {};

TEST_P(Values, FormulaGetsItsValue) {
    const TValueCase& c = GetParam();
    TEngineRun run;
    ASSERT_TRUE(run.Load(c.Page));
    EXPECT_TRUE(run.Evaluate()) << run.ErrorText();
    EXPECT_EQ(run.Value(c.Name), c.Expected) << c.Page;
}

INSTANTIATE_TEST_SUITE_P(
    Worksheet, Values,
    ::testing::Values(
        // A variable is computed when a formula first needs it, wherever it stands.
        TValueCase{"a=b+1\nb=2\n", "a", "3"}, TValueCase{"a=b*c\nb=c+1\nc=3\n", "a", "12"},
        TValueCase{"x=-2²\n", "x", "-4"}, TValueCase{"x=2*-3\n", "x", "-6"},
        TValueCase{"x=1/0\n", "x", "undefined"},
        TValueCase{"x=7 mod 3\n" + std::string(LongTerm), "x", "1"},
        // Fields and ranges: the steps are whole multiples of the step, and a division that
        // lands just short of the end keeps the end.
        TValueCase{"x=[1 .. 5]\n", "x", "[1, 2, 3, 4, 5]"},
        TValueCase{"x=[0 .. 1 : 0.25]\n", "x", "[0, 0.25, 0.5, 0.75, 1]"},
        TValueCase{"x=[5 .. 1]\n", "x", "[5, 4, 3, 2, 1]"},
        TValueCase{"x=[0 .. 0.3 : 0.1]\n", "x", "[0, 0.1, 0.2, 0.3]"},
        TValueCase{"x=[1 .. 2 : 0.7]\n", "x", "[1, 1.7]"},
        TValueCase{"x=[1, 2; 3]\n", "x", "[[1, 2], [3, 0]]"},
        TValueCase{"x=[2, y, 5]\ny=[3, 4]\n", "x", "[2, 3, 4, 5]"},
        TValueCase{"x=[1, (2+3)]\n", "x", "[1, 5]"},
        // Indexing counts from 1 and truncates; several indices select several elements.
        TValueCase{"y=[10, 20, 30]\nx=y[2]\n", "x", "20"},
        TValueCase{"x=y[2.9]\ny=[10, 20, 30]\n", "x", "20"},
        TValueCase{"x=y[1, 3]\ny=[10, 20, 30]\n", "x", "[10, 30]"},
        TValueCase{"x=y[2]\ny=[1, 2; 3, 4]\n", "x", "[3, 4]"},
        // Worksheet functions: called twice, and spread over a field argument.
        TValueCase{"f=ƒ(t)=t²+1\nx=ƒf(2)+ƒf(3)\n", "x", "15"},
        TValueCase{"f=ƒ(t)=2t\nx=ƒf([1 .. 3])\n", "x", "[2, 4, 6]"},
        TValueCase{"x=sum([1 .. 4])\n" + std::string(LongTerm), "x", "10"},
        TValueCase{"x=e\ne=5\n", "x", "5"}));

INSTANTIATE_TEST_SUITE_P(
    Programs, Values,
    ::testing::Values(
        // Recursion, with the caller's parameters and locals back after every call.
        TValueCase{WithProgram("x=m.fact(10)\n", "function fact(n)\n  if n < 2 then\n"
                                                 "    result = 1\n  else\n"
                                                 "    result = n * fact(n - 1)\n  end\nend\n"),
                   "x", "3628800"},
        TValueCase{WithProgram("x=m.g(2)\n", "function g(n)\n  define s = n * 10\n"
                                             "  if n > 0 then\n    call g(n - 1)\n  end\n"
                                             "  result = s + n\nend\n"),
                   "x", "22"},
        TValueCase{WithProgram("x=m.fib(15)\n",
                               "function fib(n)\n  if n < 2 then\n    result = n\n  else\n"
                               "    result = fib(n - 1) + fib(n - 2)\n  end\nend\n"),
                   "x", "610"},
        TValueCase{WithProgram("x=m.total(100)\n", "function total(n)\n  define s = 0\n"
                                                   "  define i = 1\n  while i <= n do\n"
                                                   "    let s = s + i\n    let i = i + 1\n"
                                                   "  end\n  result = s\nend\n"),
                   "x", "5050"},
        TValueCase{WithProgram("x=[m.sign(-5), m.sign(0), m.sign(7)]\n",
                               "function sign(v)\n  if v < 0 then\n    result = -1\n"
                               "  elseif v == 0 then\n    result = 0\n  else\n"
                               "    result = 1\n  end\nend\n"),
                   "x", "[-1, 0, 1]"},
        TValueCase{WithProgram("x=m.squares(3)\n",
                               "function squares(n)\n  define v = 0\n  define i = 1\n"
                               "  next v\n  while i <= n do\n    next v = i * i\n"
                               "    let i = i + 1\n  end\n  result = v\nend\n"),
                   "x", "[1, 4, 9]"},
        TValueCase{WithProgram("x=m.h()\n", "function h()\n  define x = [1, 2, 3]\n"
                                            "  let x[2] = 20\n  result = x\nend\n"),
                   "x", "[1, 20, 3]"},
        // A module variable gets its value on first use; forward calls reach the body.
        TValueCase{WithProgram("x=m.k+1\n", "define k = 6\n"), "x", "7"},
        TValueCase{WithProgram("x=m.twice(4)\n", "forward half\nfunction twice(v)\n"
                                                 "  result = half(v) * 4\nend\n"
                                                 "function half(v)\n  result = v / 2\nend\n"),
                   "x", "8"},
        TValueCase{WithProgram("x=m.glue()\n", "function glue()\n  result = \"a\" . \"b\"\nend\n"),
                   "x", "\"ab\""}));

// Functions that only read their parameters: called from another function with plain reals,
// they take the arguments without binding them. A global of the parameter's name stays apart;
// a value the fast form does not take (a field) makes the rest of the call run as compiled,
// recursion included, with each level's own parameter; a call site that met a field still
// calls right.
constexpr const char* ReadOnlyProgram =
    "define w = [1, 2]\ndefine n = 100\n"
    "function g(n)\n  result = w + n\nend\n"
    "function f(v)\n  result = g(v)\nend\n"
    "function r(n)\n  if n < 1 then\n    result = w\n  else\n    result = r(n - 1) + n\n"
    "  end\nend\n"
    "function k(a, b)\n  result = a - b\nend\n"
    "function s(n)\n  result = k(n, 1) * 10 + k(1, n) + n\nend\n"
    "function p(n)\n  result = n + 1\nend\n"
    "function h(v)\n  result = p(v) + n\nend\n"
    "function q(v)\n  result = v * 2\nend\n"
    "function u(z)\n  define x = w\n  define s = z\n  define i = 0\n  while i < 3 do\n"
    "    let s = s + q(x)\n    let x = i\n    let i = i + 1\n  end\n  result = s\nend\n"
    "function k2(a, b)\n  result = p(b) * 10 + a - b\nend\n"
    "function t(v)\n  result = k2(v, 2)\nend\n"
    "function g2(a, b)\n  if a < 1 then\n    result = b\n  else\n"
    "    result = g2(b - 1, a) * 3 + a - b\n  end\nend\n"
    "function t2(v)\n  result = g2(v, 7)\nend\n";

INSTANTIATE_TEST_SUITE_P(
    ReadOnlyParameters, Values,
    ::testing::Values(TValueCase{WithProgram("x=m.f(5)\n", ReadOnlyProgram), "x", "[6, 7]"},
                      TValueCase{WithProgram("x=m.r(3)\n", ReadOnlyProgram), "x", "[7, 8]"},
                      TValueCase{WithProgram("x=m.s(4)\n", ReadOnlyProgram), "x", "31"},
                      TValueCase{WithProgram("x=m.h(2)\n", ReadOnlyProgram), "x", "103"},
                      // one call site, a field first, then plain reals
                      TValueCase{WithProgram("x=m.u(0)\n", ReadOnlyProgram), "x", "[4, 6]"},
                      // parameters read again after a call of a function that reads its own,
                      // and recursion that hands them on in the other order
                      TValueCase{WithProgram("x=m.t(5)\n", ReadOnlyProgram), "x", "33"},
                      TValueCase{WithProgram("x=m.t2(4)\n", ReadOnlyProgram), "x", "22143"}));

struct TErrorCase {
    std::string Page;
    const char* Expected;
};

void PrintTo(const TErrorCase& c, std::ostream* os) {
    *os << c.Page;
}

class Failures : public ::testing::TestWithParam<TErrorCase> {};

TEST_P(Failures, ErrorLandsAtItsToken) {
    const TErrorCase& c = GetParam();
    TEngineRun run;
    ASSERT_TRUE(run.Load(c.Page));
    EXPECT_FALSE(run.Evaluate());
    EXPECT_EQ(run.ErrorText(), c.Expected) << c.Page;
}

INSTANTIATE_TEST_SUITE_P(
    Worksheet, Failures,
    ::testing::Values(
        // The reference that closes the circle carries the error.
        TErrorCase{"a=b+1\nb=a\n", "118 at 2,1"}, TErrorCase{"a=a+1\n", "118 at 2,0"},
        TErrorCase{"x=y[4]\ny=[10, 20, 30]\n", "179 at 3,0"},
        TErrorCase{"x=y[0]\ny=[10]\n", "179 at 3,0"}, TErrorCase{"x=y[1]\ny=5\n", "216 at 3,0"},
        TErrorCase{"x=[y, 1]\ny=[1, 2; 3, 4]\n", "167 at 3,0"},
        TErrorCase{"x=[(y), 1]\ny=[1, 2]\n", "191 at 4,0"},
        // A range that would never end, or would not fit in memory.
        TErrorCase{"x=[1 .. 2 : 0]\n", "113 at 5,0"},
        TErrorCase{"x=[1 .. 99999999]\n", "401 at 5,0"},
        TErrorCase{"x=[1 .. y]\ny=[1, 2]\n", "163 at 5,0"}, TErrorCase{"x=2+*3\n", "103 at 4,0"}));

INSTANTIATE_TEST_SUITE_P(
    Programs, Failures,
    ::testing::Values(
        TErrorCase{WithProgram("x=m.f(1)\n", "forward g\nfunction f(v)\n  result = g(v)\nend\n"),
                   "472 in m(4)"},
        TErrorCase{WithProgram("x=m.f(1)\n", "function f(v)\n  result = 1 & 2\nend\n"),
                   "461 in m(3)"},
        TErrorCase{WithProgram("x=m.f(1)\n", "function f(v)\n  define a = [1, 2]\n"
                                             "  let a[3] = v\n  result = a\nend\n"),
                   "159 in m(4)"},
        TErrorCase{WithProgram("x=m.f(1)\n", "function f(v)\n  define a = [1, 2]\n"
                                             "  let a[1] = [v]\n  result = a\nend\n"),
                   "486 in m(4)"},
        TErrorCase{WithProgram("x=m.f(1)\n", "function f(v)\n  if \"a\" then\n"
                                             "    result = 1\n  end\nend\n"),
                   "200 in m(3)"},
        TErrorCase{WithProgram("x=m.f(1)\n", "function f(v)\n  define a = [1, 2]\n"
                                             "  result = a[3]\nend\n"),
                   "179 in m(4)"},
        // in a function called with a plain real, which takes it without binding it
        TErrorCase{WithProgram("x=m.f(5)\n", "define t = \"a\"\nfunction g(n)\n"
                                             "  if n > 0 then\n    result = n - t\n  end\nend\n"
                                             "function f(v)\n  result = g(v)\nend\n"),
                   "902 in m(5)"}));

// The evaluator does runs of instructions on plain reals in one step; whatever the values, the
// results and errors are those of the instructions run one by one.
TEST(FastForm, AgreesWithTheInstructionsRunOneByOne) {
    const char* const programs[] = {
        // the values change kind in the middle of the loop
        "function f(v)\n  define s = 0\n  define i = 1\n  while i <= v do\n"
        "    let s = s + i\n    if i == 3 then\n      let s = [s, s]\n    end\n"
        "    let i = i + 1\n  end\n  result = s\nend\n",
        "function f(v)\n  define s = 0\n  define i = 1\n  while i <= v do\n"
        "    let s = s + i\n    if i == 2 then\n      let s = \"7\"\n    end\n"
        "    let i = i + 1\n  end\n  result = s\nend\n",
        // a division by zero is undefined, and stays so
        "function f(v)\n  define z = 0\n  define q = v / z\n  let q = q + 1\n"
        "  result = [q, (v / 4), (v * 3 - 1)]\nend\n",
        // comparisons at the tolerance, truth values in arithmetic, conditions near zero
        "function f(v)\n  result = [(1 + 0.000000000000005 == 1), (1 + 0.000000000000005 > 1),"
        " (1 + 0.00000000000002 > 1), (0.1 + 0.2 == 0.3), (1 <> 1), ((2 < v) + 1)]\nend\n",
        "function f(v)\n  define n = 0\n  define x = 0.00000000000000001\n"
        "  while x do\n    let n = n + 1\n    let x = 0\n  end\n  result = n\nend\n",
        "function f(v)\n  if v then\n    result = 1 < \"2\"\n  end\nend\n",
        // every relation, deciding jumps and as values, on reals the same, within the tolerance,
        // near it and clearly apart, both ways round
        "function f(v)\n  define n = 0\n  define s = 0.000000000000004\n  define i = 0\n"
        "  define x = 0\n  while s < 1 do\n    let i = 0\n    while i < 7 do\n"
        "      let x = (i - 3) * s\n      if x < 0 then\n        let n = n + 1\n      end\n"
        "      if x <= 0 then\n        let n = n + 10\n      end\n"
        "      if x > 0 then\n        let n = n + 100\n      end\n"
        "      if x >= 0 then\n        let n = n + 1000\n      end\n"
        "      if x == 0 then\n        let n = n + 10000\n      end\n"
        "      if x <> 0 then\n        let n = n + 100000\n      end\n"
        "      let n = n + (0 < x) * 1000000 + (0 >= x) * 10000000\n      let i = i + 1\n"
        "    end\n    let s = s * 25\n  end\n  result = [n, (x > v), (v > x), (x == x)]\nend\n",
        "function f(v)\n  define s = 2\n  while s < 100 do\n    let s = s * s\n  end\n"
        "  result = s ^ 0.5 + v mod 3\nend\n",
        // errors in the middle of a fast run
        "function f(v)\n  define s = \"x\"\n  let s = s + v\n  result = s\nend\n",
        "function f(v)\n  define a = [1, 2]\n  define i = 0\n  while i < 5 do\n"
        "    let i = i + 1\n    let v = a[i]\n  end\nend\n",
        "function f(v)\n  result = f(v - 1) * v\nend\n",
    };
    for (const char* program : programs) {
        std::string outcome[2];
        for (int fast = 0; fast < 2; ++fast) {
            TEngineRun run;
            run.Host.Budget = size_t(1) << 20;
            ASSERT_TRUE(run.Load(WithProgram("x=m.f(5)\n", program)));
            run.Evaluate(nullptr, fast == 1);
            outcome[fast] = run.Value("x") + " / " + run.ErrorText();
        }
        EXPECT_EQ(outcome[0], outcome[1]) << program;
    }
}

TEST(FastForm, ComparisonsKeepTheTolerance) {
    TEngineRun run;
    ASSERT_TRUE(run.Load(WithProgram("x=m.f(5)\n",
                                     "function f(v)\n  result = [(1 + 0.000000000000005 == 1), "
                                     "(1 + 0.000000000000005 > 1), (1 + 0.00000000000002 > 1), "
                                     "(0.1 + 0.2 == 0.3)]\nend\n")));
    ASSERT_TRUE(run.Evaluate()) << run.ErrorText();
    EXPECT_EQ(run.Value("x"), "[TRUE, FALSE, TRUE, TRUE]");
}

TEST(Recursion, RunawayEndsWithARuntimeErrorNotACrash) {
    TEngineRun run;
    ASSERT_TRUE(run.Load(WithProgram("x=m.f(1)\n", "function f(v)\n  result = f(v + 1)\nend\n")));
    EXPECT_FALSE(run.Evaluate());
    EXPECT_EQ(run.ErrorText(), "200 in m(3)");
    EXPECT_EQ(run.ErrorsScope.Get().ErrorText(200), StackOverflowText);
}

TEST(Recursion, LongChainsOfFormulasAreComputedOnFirstUse) {
    // Each formula needs the next one, so the first evaluation nests 250 deep.
    std::string page;
    for (int i = 0; i < 250; ++i)
        page += "v" + std::to_string(i) + "=v" + std::to_string(i + 1) + "+1\n";
    page += "v250=0\n";
    TEngineRun run;
    ASSERT_TRUE(run.Load(page + LongTerm));
    EXPECT_TRUE(run.Evaluate()) << run.ErrorText();
    EXPECT_EQ(run.Value("v0"), "250");
}

TEST(Break, TheFlagStopsALoopAtItsNextStatement) {
    TEngineRun run;
    ASSERT_TRUE(run.Load(WithProgram("x=m.f(1)\n", "function f(v)\n  display v\n  while 1 do\n"
                                                   "    let v = v + 1\n  end\nend\n")));
    // The dialog is where the user clicks cancel.
    class TCancel final : public ICalcServices {
    public:
        void Display(const TNumber&, const std::string&, bool) override {
            ProgramState().BreakRequested = true;
        }
        bool Input(const std::string&, const std::string&, std::string&) override { return false; }
        int Menu(const std::string&, const std::vector<std::string>&) override { return -1; }
    } services;
    EXPECT_FALSE(run.Evaluate(&services));
    EXPECT_EQ(run.ErrorText(), "115 in m(4)");
}

// Simpson's rule over IPRE intervals: exact for polynomials up to the third degree (a sum of
// every point at the step's full weight gave 1.00278 for the integral of 1 from 0 to 1).
TEST(Integral, SimpsonsRuleOverIpreIntervals) {
    struct Case {
        const char* upper;
        const char* integrand;
        const char* lower;
        double expected, tolerance;
    } cases[] = {
        {"1", "1", "0", 1.0, 1e-12},        {"3", "x²", "0", 9.0, 1e-11},
        {"2", "x³-x+1", "-1", 5.25, 1e-11}, {"0", "x", "1", -0.5, 1e-12},
        {"π", "sin(x)", "0", 2.0, 1e-9},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.integrand);
        TEngineRun run;
        ASSERT_TRUE(run.Load(std::string("⌠") + c.upper + "\n⎮ " + c.integrand + "=\n⌡" + c.lower +
                             "\n" + LongTerm));
        ASSERT_TRUE(run.Evaluate()) << run.ErrorText();
        const TToken* integral = run.Language().Global.FindMain("@1");
        ASSERT_NE(integral, nullptr);
        EXPECT_NEAR(integral->Value, c.expected, c.tolerance);
    }
}

// The integral template ends in the differential "dx": filled in, it calculates, and the
// differential is no factor of the integrand, with long names or without.
TEST(Integral, TheTemplatesDifferentialIsNoFactor) {
    struct Case {
        const char* integrand;
        bool longTerm;
        double expected;
    } cases[] = {
        {"x*x dx", false, 1.0 / 3}, {"x*xdx", false, 1.0 / 3}, {"x²dx", true, 1.0 / 3},
        {"2*x dx", true, 1.0},      {"x+d", false, 0.5 + 2.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.integrand);
        TEngineRun run;
        ASSERT_TRUE(run.Load(std::string("⌠1\n⎮ ") + c.integrand + "=\n⌡0\n\nd=2\n" +
                             (c.longTerm ? LongTerm : "")));
        ASSERT_TRUE(run.Evaluate()) << run.ErrorText();
        const TToken* integral = run.Language().Global.FindMain("@1");
        ASSERT_NE(integral, nullptr);
        EXPECT_NEAR(integral->Value, c.expected, 1e-9);
    }
}

// Answers the dialogs of the calculation thread from a script and records what they showed.
class TScriptedServices final : public ICalcServices {
public:
    void Display(const TNumber& value, const std::string& format, bool hasFormat) override {
        Shown += TEngineRun::Show(value) + (hasFormat ? " as " + format : "") + "\n";
    }
    bool Input(const std::string& prompt, const std::string& preset, std::string& answer) override {
        Shown += prompt + " [" + preset + "]\n";
        if (Answers.empty()) return false;
        answer = Answers.front();
        Answers.erase(Answers.begin());
        return true;
    }
    int Menu(const std::string& title, const std::vector<std::string>& captions) override {
        Shown += title + ":";
        for (const std::string& c : captions)
            Shown += " " + c;
        Shown += "\n";
        return Choice;
    }
    std::string Shown;
    std::vector<std::string> Answers;
    int Choice = -1;
};

TEST(Dialogs, DisplayInputAndMenuGoThroughTheServices) {
    TEngineRun run;
    ASSERT_TRUE(run.Load(WithProgram("x=m.ask()\n",
                                     "define chosen = 0\nfunction one()\n  let chosen = 1\nend\n"
                                     "function two()\n  let chosen = 2\nend\n"
                                     "function ask()\n  define v = 0\n  input \"Value\", v, \"7\"\n"
                                     "  display v * 2\n  display v, \"#.0\"\n"
                                     "  menu \"Pick\", \"first\", one, \"second\", two\n"
                                     "  result = chosen + v\nend\n")));
    TScriptedServices services;
    services.Answers = {"3,5"};
    services.Choice = 1;
    ASSERT_TRUE(run.Evaluate(&services)) << run.ErrorText();
    // The typed decimal comma reads as a point; the value is a text that reads as 3.5.
    EXPECT_EQ(services.Shown, "Value [7]\n7\n\"3.5\" as #.0\nPick: first second\n");
    EXPECT_EQ(run.Value("x"), "5.5");
}

TEST(Dialogs, DisplayOfAFieldIsRefused) {
    TEngineRun run;
    ASSERT_TRUE(
        run.Load(WithProgram("x=m.f()\n", "function f()\n  display [1, 2]\n  result = 1\nend\n")));
    TScriptedServices services;
    EXPECT_FALSE(run.Evaluate(&services));
    EXPECT_EQ(run.ErrorText(), "163 in m(3)");
    EXPECT_EQ(services.Shown, "");
}

} // namespace
} // namespace quorbel::test
