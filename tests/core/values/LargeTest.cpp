#include "values/Large.h"

#include <cmath>
#include <fstream>
#include <random>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "ValueBuilder.h"
#include "calc/Errors.h"
#include "values/Simple.h"
#include "worksheet/State.h"

namespace quorbel {
namespace {

using test::Dump;
using test::Val;

class LargeTest : public ::testing::Test {
protected:
    TErrorsScope errors;
    TProgramStateScope program;
    TValueStateScope values;
    uint16_t Code() { return errors.Get().Pending().Code; }
};

// digits "e" exponent with the trailing zeros dropped ("-25e-1"), as the oracle writes it.
std::string Canonical(const TNumber& v) {
    if (v.Has(nkUndefined)) return "undefined";
    if (!v.Has(nkLarge)) return "not large: " + Dump(v);
    std::string digits;
    for (int i = v.HighIndex; i >= 0; --i) {
        std::string limb = std::to_string(v.Limbs[static_cast<size_t>(i)]);
        digits += std::string(4 - limb.size(), '0') + limb;
    }
    int64_t exponent = v.Exponent;
    digits.erase(0, std::min(digits.find_first_not_of('0'), digits.size()));
    if (digits.empty()) return "0";
    while (digits.back() == '0') {
        digits.pop_back();
        ++exponent;
    }
    return (v.Negative ? "-" : "") + digits + "e" + std::to_string(exponent);
}

// Every result an operation stores is normalised: a multiple of 4 as exponent, at least
// LargeLimbs limbs, the top limb used, no zero limb after the point below the lowest
// significant one (the zero limbs of a whole number are its digits).
void ExpectNormalised(const TNumber& v) {
    if (!v.Has(nkLarge)) return;
    EXPECT_EQ(v.Exponent % 4, 0) << Dump(v);
    EXPECT_GE(v.Limbs.size(), static_cast<size_t>(ValueState().LargeLimbs)) << Dump(v);
    EXPECT_EQ(v.Capacity, static_cast<int32_t>(v.Limbs.size()));
    ASSERT_GE(v.HighIndex, 0);
    if (v.HighIndex > 0) {
        EXPECT_NE(v.Limbs[static_cast<size_t>(v.HighIndex)], 0) << Dump(v);
        if (v.Exponent < 0) {
            EXPECT_NE(v.Limbs[0], 0) << Dump(v);
        }
    }
}

TEST_F(LargeTest, ArithmeticMatchesTheDecimalOracle) {
    std::ifstream in(QUORBEL_TEST_DATA "/values/large-arithmetic.txt");
    ASSERT_TRUE(in) << "fixture missing";
    std::string line;
    int cases = 0;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        std::istringstream words(line);
        std::string left, op, right, equals, expected;
        words >> left >> op >> right;
        if (left == "digits") {
            values.State().SetLargeDigits(std::stoi(op));
            continue;
        }
        words >> equals >> expected;
        const int code = op == "+"   ? opAdd
                         : op == "-" ? opSubtract
                         : op == "*" ? opMultiply
                                     : opDivide;
        TErrorsScope scope;
        auto a = Val(left), b = Val(right);
        TSimple r;
        EXPECT_TRUE(Operate(r, *a, *b, code)) << line;
        EXPECT_EQ(scope.Get().Pending().Code, 0) << line;
        EXPECT_EQ(Canonical(r), expected) << line;
        ExpectNormalised(r);
        // The operands stay as they were, and the result may be one of them.
        EXPECT_EQ(Dump(*a), Dump(*Val(left))) << line;
        Operate(*a, *a, *b, code);
        EXPECT_EQ(Canonical(*a), expected) << line << " into the left operand";
        ++cases;
    }
    EXPECT_GT(cases, 60);
}

TEST_F(LargeTest, ResultsKeepTheirLimbsCompact) {
    TSimple r;
    ASSERT_TRUE(Multiply(r, *Val("L2"), *Val("L0.5")));
    EXPECT_EQ(Dump(r), "large 1 [1 exp 0]");
    ASSERT_TRUE(Add(r, *Val("L0.1"), *Val("L0.2")));
    EXPECT_EQ(Dump(r), "large 0.3000 [3000 exp -4]");
    TSimple eq;
    ASSERT_TRUE(Equal(eq, r, *Val("L0.3")));
    EXPECT_EQ(Dump(eq), "real|boolean TRUE");
    ASSERT_TRUE(Less(eq, *Val("L-5"), *Val("L3")));
    EXPECT_EQ(Dump(eq), "real|boolean TRUE");
    ASSERT_TRUE(Subtract(r, *Val("L0.3"), *Val("L0.3")));
    EXPECT_EQ(Dump(r), "large 0 [0 exp 0]");
    EXPECT_TRUE(r.IsNull());
}

TEST_F(LargeTest, ExponentsStayInRange) {
    // Squaring doubles the exponent: past the limit there is no finite result, below it the
    // number fades to 0; neither overflows.
    auto big = Val("L1000000000000");
    for (int i = 0; i < 40 && big->Has(nkLarge); ++i)
        ASSERT_TRUE(Multiply(*big, *big, *big));
    EXPECT_EQ(Dump(*big), "undefined");
    EXPECT_EQ(Code(), 0);

    auto small = Val("L0.0001");
    for (int i = 0; i < 40; ++i)
        ASSERT_TRUE(Multiply(*small, *small, *small));
    EXPECT_TRUE(small->IsNull()) << Dump(*small);

    TSimple r;
    ASSERT_TRUE(Divide(r, *Val("L1"), *small));
    EXPECT_EQ(Dump(r), "undefined");
}

TEST_F(LargeTest, DivisionStopsOnABreak) {
    // Long division (2 000 digits, by one word, by two and by more) and the reciprocal
    // (9 000) all look at the break flag on the way.
    for (int digits : {2000, 9000}) {
        for (const char* divisor :
             {"L7", "L0.28571428571428571428571", "L0.2857142857142857142857142857142857142857"}) {
            values.State().SetLargeDigits(digits);
            program.State().BreakRequested = true;
            TSimple r;
            r.SetText("before");
            EXPECT_FALSE(Divide(r, *Val("L1"), *Val(divisor))) << digits << " " << divisor;
            EXPECT_EQ(Code(), ErrUserBreak) << digits << " " << divisor;
            EXPECT_EQ(Dump(r), "text \"before\"") << digits << " " << divisor;
            errors.Get().ClearError();
        }
    }
}

TEST_F(LargeTest, LongProductsStopOnABreak) {
    // 4000 digits take the product by words, 9000 the one limb by limb: both look at the break
    // flag on the way and end with "User break", the result as it was. A product at the
    // everyday precision never looks (the evaluator's loops do, between operations).
    for (int digits : {4000, 9000}) {
        values.State().SetLargeDigits(digits);
        TSimple a, b, r;
        ASSERT_TRUE(Divide(a, *Val("L1"), *Val("L3")));
        ASSERT_TRUE(Divide(b, *Val("L2"), *Val("L7")));
        program.State().BreakRequested = true;
        r.SetText("before");
        EXPECT_FALSE(Multiply(r, a, b)) << digits;
        EXPECT_EQ(Code(), ErrUserBreak) << digits;
        EXPECT_EQ(Dump(r), "text \"before\"") << digits;
        errors.Get().ClearError();
        program.State().BreakRequested = false;
    }
    values.State().SetLargeDigits(24);
    program.State().BreakRequested = true;
    TSimple r;
    EXPECT_TRUE(Multiply(r, *Val("L3"), *Val("L7")));
    EXPECT_EQ(Canonical(r), "21e0");
}

TEST_F(LargeTest, ExactQuotientsComeBackWhole) {
    // Long division serves precisions up to 1 000 limbs and the reciprocal the longer ones:
    // either must give q back exactly from q * b, for divisors of one limb, of one word and
    // of many. Long division's words hold four limbs: 28, 56, 60 and 64 digits take 8, 15,
    // 16 and 17 limbs.
    std::mt19937_64 random(20261212);
    auto digits = [&](int n) {
        std::string s(1, char('1' + random() % 9));
        while (static_cast<int>(s.size()) < n)
            s += char('0' + random() % 10);
        return s;
    };
    for (int precision : {24, 28, 56, 60, 64, 250, 300, 4100}) {
        for (int i = 0; i < (precision > 1000 ? 6 : 60); ++i) {
            const int nq = 1 + static_cast<int>(random() % precision);
            const int nb = i < 6 ? 1 + i : 1 + static_cast<int>(random() % precision);
            const std::string q = "L" + digits(nq), b = "L" + digits(nb);
            values.State().SetLargeDigits(2 * precision + 8);
            TSimple product, r;
            ASSERT_TRUE(Multiply(product, *Val(q), *Val(b)));
            values.State().SetLargeDigits(precision);
            ASSERT_TRUE(Divide(r, product, *Val(b)));
            EXPECT_EQ(Canonical(r), Canonical(*Val(q))) << precision << ": " << q << " / " << b;
        }
    }
}

TEST_F(LargeTest, ProductsWrittenInPlaceMatchFreshOnes) {
    // A short product into a value that already holds a number of the everyday length (as a
    // loop's variable does) is rounded and written straight into its limbs; every field must
    // be as a fresh value gets it. Nines round up across limbs, zeros end fractions, whole
    // numbers keep their limbs down to the point.
    std::mt19937_64 random(20261213);
    auto operand = [&](int digits) {
        std::string s = random() % 2 ? "L-" : "L";
        const int style = static_cast<int>(random() % 3);
        const int n = 1 + static_cast<int>(random() % static_cast<uint64_t>(digits));
        const int point = static_cast<int>(random() % static_cast<uint64_t>(n + 6));
        std::string d;
        for (int i = 0; i < n; ++i)
            d += style == 0 ? char('0' + random() % 10) : style == 1 ? '9' : "09"[random() % 2];
        if (d[0] == '0') d[0] = '5';
        if (point < n) return s + d.substr(0, n - point) + "." + d.substr(n - point);
        return s + "0." + std::string(static_cast<size_t>(point - n), '0') + d;
    };
    for (int precision : {8, 24, 28, 29}) {
        values.State().SetLargeDigits(precision);
        for (int i = 0; i < 3000; ++i) {
            const std::string a = operand(precision), b = operand(precision);
            TSimple fresh, held;
            ASSERT_TRUE(Multiply(fresh, *Val(a), *Val(b)));
            ASSERT_TRUE(Divide(held, *Val("L1"), *Val("L3")));
            ASSERT_TRUE(Multiply(held, *Val(a), *Val(b)));
            ASSERT_EQ(Dump(held), Dump(fresh)) << precision << ": " << a << " * " << b;
            ASSERT_EQ(held.Limbs, fresh.Limbs) << precision << ": " << a << " * " << b;
            ASSERT_EQ(held.Capacity, fresh.Capacity) << precision << ": " << a << " * " << b;
        }
    }
}

TEST_F(LargeTest, LongDivisionsKeepEveryDigit) {
    // 1/7 repeats 142857: every digit of a long quotient must be right, and 7 times it is 1
    // but for the last digits. 9000 digits take the long multiplication as well.
    for (int digits : {2000, 9000}) {
        values.State().SetLargeDigits(digits);
        TSimple r, back;
        ASSERT_TRUE(Divide(r, *Val("L1"), *Val("L7")));
        TLargeText t = LargeToText(r, 10, digits);
        ASSERT_EQ(t.Digits.size(), static_cast<size_t>(digits) + 2);
        for (size_t i = 2; i < t.Digits.size(); ++i)
            ASSERT_EQ(t.Digits[i], "142857"[(i - 2) % 6]) << "digit " << i - 1 << " of " << digits;
        TSimple gap;
        ASSERT_TRUE(Multiply(back, r, *Val("L7")));
        ASSERT_TRUE(Subtract(gap, back, *Val("L1")));
        // Rounding may bring it back to exactly 1; otherwise only the last limb differs.
        EXPECT_TRUE(gap.IsNull() || gap.Exponent + 4 * (gap.HighIndex + 1) <= -digits)
            << digits << ": " << Dump(gap).substr(0, 80);
    }
}

TEST_F(LargeTest, RealsConvertWithTheirFullDigits) {
    // With high precision on, literals are high-precision numbers; sin of a tiny one is a
    // real that must keep its exponent when it meets a high-precision number again.
    values.State().HighPrecisionMode = true;
    for (int places : {2, 6, 15}) {
        values.State().Display.Places = places;
        TSimple one, tiny, sine, sum;
        ASSERT_TRUE(ReadNumber(one, "1"));
        ASSERT_TRUE(ReadNumber(tiny, "0.000000000000001"));
        ASSERT_TRUE(ApplyFunction(sine, tiny, fnSin));
        ASSERT_TRUE(Add(sum, one, sine));
        EXPECT_EQ(Canonical(sum), "1000000000000001e-15") << places;
    }

    struct Case {
        double X;
        const char* Expected;
    } cases[] = {
        {0.1, "1e-1"},
        {-2.5e-300, "-25e-301"},
        {123456789012345678.0, "123456789012346e3"},
        {0, "0"},
        {1.0 / 3, "333333333333333e-15"},
        {-7, "-7e0"},
    };
    for (const auto& c : cases) {
        TSimple v;
        ASSERT_TRUE(LargeFromReal(v, c.X));
        EXPECT_EQ(Canonical(v), c.Expected) << c.X;
        ExpectNormalised(v);
    }
    TSimple v;
    v.SetText("kept");
    EXPECT_FALSE(LargeFromReal(v, HUGE_VAL));
    EXPECT_EQ(Dump(v), "text \"kept\"");

    // Back to reals with every digit an extended number holds.
    EXPECT_DOUBLE_EQ(static_cast<double>(Val("L1.23456789012345678")->AsReal()),
                     1.23456789012345678);
    EXPECT_EQ(Val("L-99999999.9")->AsInteger(), -99999999);
}

TEST_F(LargeTest, OtherOperationsComputeOnTheRealValues) {
    // x², roots, div, mod and bit operations of high-precision operands give reals.
    struct Case {
        const char* Left;
        int Code;
        const char* Right;
        const char* Expected;
    } cases[] = {
        {"L3", opPower, "L2", "real 9"},         {"L2", opPower, "L0.5", "real 1.4142135623730951"},
        {"L-8", opPower, "3", "real -512"},      {"L7", opIntDiv, "L2", "real 3"},
        {"L-7", opIntMod, "L2", "real -1"},      {"L1", opShiftLeft, "L3", "real 8"},
        {"L6", opBitAnd, "3", "real 2"},         {"5", opBitIncl, "L2", "real 7"},
        {"L7", opIntDiv, "L0", "undefined"},     {"L1", opAdd, "inf", "real inf"},
        {"L1", opAdd, "undefined", "undefined"}, {"nan", opMultiply, "L2", "real nan"},
    };
    for (const auto& c : cases) {
        TErrorsScope scope;
        TSimple r;
        EXPECT_TRUE(Operate(r, *Val(c.Left), *Val(c.Right), c.Code)) << c.Left;
        EXPECT_EQ(Dump(r), c.Expected) << c.Left << " op" << c.Code << " " << c.Right;
    }
    TSimple r;
    EXPECT_FALSE(Power(r, *Val("L-8"), *Val("L0.5")));
    EXPECT_EQ(Code(), ErrFractionalExponent);
}

TEST_F(LargeTest, DigitsAndExponents) {
    auto v = Val("L-1234.5678");
    EXPECT_EQ(DigitCount(*v), 8);
    EXPECT_EQ(DigitAt(*v, 1), 8);
    EXPECT_EQ(DigitAt(*v, 8), 1);
    EXPECT_EQ(DigitAt(*v, 9), 0);
    EXPECT_EQ(DecimalExponent(*v), 4);
    EXPECT_EQ(DecimalExponent(*Val("L0.05")), 0) << "3 digits (500) at 10^-4, plus 1";

    TSimple digits;
    digits.Assign(*v);
    LimbsToDigits(digits);
    EXPECT_EQ(Dump(digits), "digits -12345678 exp -4");
    DigitsToLimbs(digits);
    EXPECT_EQ(Canonical(digits), "-12345678e-4");

    // Digits a quarter-limb off: normalising shifts them, the value stays.
    TSimple odd;
    odd.SetLarge(std::vector<uint16_t>{1234, 5}.data(), 2, -2, false);
    Normalise(odd);
    EXPECT_EQ(odd.Exponent, -4);
    EXPECT_EQ(Canonical(odd), "51234e-2");

    TSimple round;
    round.SetLarge(std::vector<uint16_t>{5000, 9999, 9999}.data(), 3, 0, false);
    RoundAtLimb(round, 1);
    EXPECT_EQ(round.HighIndex, 3);
    EXPECT_EQ(round.Limbs[3], 1);
    EXPECT_EQ(round.Limbs[1], 0);
}

TEST_F(LargeTest, LongLiteralsKeepTheirFirstSignificantDigits) {
    const std::string zeros(1063, '0');
    const std::string ones(1030, '1');
    struct Case {
        std::string Literal;
        std::string Canonical;
    } cases[] = {
        // Leading zeros do not count against the bound: the digits after them stay.
        {"0." + zeros + "2186231", "2186231e-1070"},
        {"000" + ones, std::string(1024, '1') + "e6"},
        {"0.000" + std::string(1025, '5'), std::string(1023, '5') + "6e-1027"},
        {"0." + zeros, "0"},
    };
    for (const auto& c : cases) {
        TSimple v;
        ASSERT_TRUE(v.ParseDigits(c.Literal, 10)) << c.Literal.size();
        EXPECT_EQ(Canonical(v), c.Canonical) << c.Literal.size();
    }
}

TEST_F(LargeTest, Text) {
    struct Case {
        const char* Value;
        int Radix, Digits;
        const char* Text;
        const char* Exponent;
    } cases[] = {
        {"L0.333333333333", 10, 6, "0.333333", "0"},
        {"L0.666666666666", 10, 6, "0.666667", "0"},
        {"L-2.5", 10, 1, "-3", "0"},
        {"L9.99", 10, 2, "10", "0"},
        {"L1234567", 10, 3, "123", "4"},
        {"L0.00001", 10, 6, "0.00001000", "0"}, // the limb's four digits
        {"L0", 10, 6, "0", "0"},
    };
    for (const auto& c : cases) {
        TLargeText t = LargeToText(*Val(c.Value), c.Radix, c.Digits);
        EXPECT_EQ(t.Digits, c.Text) << c.Value;
        EXPECT_EQ(t.Exponent, c.Exponent) << c.Value;
    }
    EXPECT_EQ(LargeShownText(*Val("L0.5"), 6).Digits, "0.5");
    EXPECT_EQ(LargeShownText(*Val("L-10.000"), 6).Digits, "-10");
    EXPECT_EQ(LargeShownText(*Val("L1500"), 6).Digits, "1500");

    // Far below 1 the digits keep an exponent instead of thousands of zeros.
    TSimple tiny;
    tiny.SetLarge(std::vector<uint16_t>{5}.data(), 1, -4000, true);
    TLargeText t = LargeToText(tiny, 10, 6);
    EXPECT_EQ(t.Digits, "-5");
    EXPECT_EQ(t.Exponent, "-4000");

    int64_t n = 0;
    EXPECT_TRUE(LargeToInt64(*Val("L-255.9"), n));
    EXPECT_EQ(n, -255);
    EXPECT_TRUE(LargeToInt64(*Val("L9223372036854775807"), n));
    EXPECT_EQ(n, INT64_MAX);
    EXPECT_TRUE(LargeToInt64(*Val("L-9223372036854775808"), n));
    EXPECT_EQ(n, INT64_MIN);
    EXPECT_FALSE(LargeToInt64(*Val("L9223372036854775808"), n));
    EXPECT_FALSE(LargeToInt64(*Val("L100000000000000000000"), n));
}

} // namespace
} // namespace quorbel
