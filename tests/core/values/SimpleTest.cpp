/*
 * Unit tests for the operations on simple values: arithmetic, integer division, bit operations,
 * text and mixed operands, element-by-element work over fields, results that are also operands,
 * comparisons with their tolerance, logical operators, text joining and number reading. Most
 * arithmetic cases go through RunBinaryCases, which calls Operate with an operation code and
 * checks the success flag, the pending error and the result's dump. One test checks that the
 * double and extended forms of RealRelation decide every pair alike.
 */
#include "values/Simple.h"

#include <cmath>
#include <limits>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "ValueBuilder.h"
#include "calc/Errors.h"
#include "worksheet/State.h"

namespace quorbel {
namespace {

using test::Dump;
using test::Val;

class SimpleTest : public ::testing::Test {
protected:
    TErrorsScope errors;
    TProgramStateScope program;
    TValueStateScope values;
    uint16_t Code() { return errors.Get().Pending().Code; }
};

// One Operate call: left literal, operation code, right literal, the expected dump and the error
// it must raise, 0 meaning success.
struct TBinaryCase {
    const char* Left;
    int Code;
    const char* Right;
    const char* Expected; // the dump of the result; for a failure the result left as it was
    uint16_t Error = 0;
};

// Runs each case with a fresh error record; the result starts as the text "before".
void RunBinaryCases(const std::vector<TBinaryCase>& cases) {
    for (const auto& c : cases) {
        TErrorsScope scope;
        TSimple result;
        // Starting from the text "before" shows whether a failing operation left the result
        // untouched or wrote a partial result.
        result.SetText("before");
        bool ok = Operate(result, *Val(c.Left), *Val(c.Right), c.Code);
        SCOPED_TRACE(std::string(c.Left) + " op" + std::to_string(c.Code) + " " + c.Right);
        // A case passes only if Operate returns true exactly when no error is expected.
        EXPECT_EQ(ok, c.Error == 0);
        EXPECT_EQ(scope.Get().Pending().Code, c.Error);
        EXPECT_EQ(Dump(result), c.Expected);
    }
}

// Division by zero, 0/0 included, gives undefined without an error while overflow gives inf; a
// negative base takes an integral exponent, but a fractional one or NaN raises
// ErrFractionalExponent; an unknown code raises ErrIncompatibleOperand.
TEST_F(SimpleTest, RealArithmetic) {
    RunBinaryCases({
        {"2", opAdd, "3", "real 5"},
        {"7", opSubtract, "10", "real -3"},
        {"6", opMultiply, "7", "real 42"},
        {"1", opDivide, "4", "real 0.25"},
        {"1", opDivide, "0", "undefined"},
        {"0", opDivide, "0", "undefined"},
        {"1e308", opMultiply, "10", "real inf"},
        {"TRUE", opAdd, "1", "real 2"},
        {"2", opPower, "10", "real 1024"},
        {"-8", opPower, "3", "real -512"},
        {"-2", opPower, "-1", "real -0.5"},
        {"0", opPower, "0.5", "real 0"},
        {"4", opPower, "0.5", "real 2"},
        {"0", opPower, "-1", "real inf"},
        {"-8", opPower, "0.3333333333333333", "text \"before\"", ErrFractionalExponent},
        {"-8", opPower, "nan", "text \"before\"", ErrFractionalExponent},
        {"2", 99, "3", "text \"before\"", ErrIncompatibleOperand},
    });
}

// Both operands are truncated before dividing, so 7.9 by 2.9 is 7 by 2, quotient 3 remainder 1;
// quotients and remainders truncate toward zero, a divisor that truncates to 0 such as 0.5 gives
// undefined, and a NaN dividend gives the same result as -9223372036854775808.
TEST_F(SimpleTest, IntegerDivisionTruncatesTowardZero) {
    RunBinaryCases({
        {"-7", opIntDiv, "2", "real -3"},
        {"-7", opIntMod, "2", "real -1"},
        {"7", opIntDiv, "-2", "real -3"},
        {"7", opIntMod, "-2", "real 1"},
        {"7.9", opIntDiv, "2.9", "real 3"},
        {"7.9", opIntMod, "2.9", "real 1"},
        {"7", opIntDiv, "0", "undefined"},
        {"7", opIntMod, "0.5", "undefined"},
        // The one quotient a 64-bit division cannot hold.
        {"-9223372036854775808", opIntDiv, "-1", "real 9223372036854775808"},
        {"-9223372036854775808", opIntMod, "-1", "real 0"},
        {"nan", opIntDiv, "-1", "real 9223372036854775808"},
        {"5", opIntDiv, "-1", "real -5"},
    });
}

// Shift counts of 64 or more, or negative, give 0, and right shifts are logical: -1 shifted by 63
// is 1. For opBitIncl and opBitExcl the right operand numbers bits from 1, the lowest, to 64, the
// sign bit: 4 incl 1 gives 5, 5 excl 3 clears the 4 and gives 1, and 0 or 65 leaves the left
// value.
TEST_F(SimpleTest, BitOperations) {
    RunBinaryCases({
        {"1", opShiftLeft, "3", "real 8"},
        {"-1", opShiftRight, "63", "real 1"},
        {"1", opShiftLeft, "63", "real -9223372036854775808"},
        {"1", opShiftLeft, "64", "real 0"},
        {"1", opShiftLeft, "-1", "real 0"},
        {"8", opShiftRight, "-2", "real 0"},
        {"8", opShiftRight, "1e30", "real 0"},
        {"12", opBitAnd, "10", "real 8"},
        {"12", opBitOr, "10", "real 14"},
        {"12", opBitXor, "10", "real 6"},
        {"-1", opBitAnd, "255.9", "real 255"},
        {"5", opBitIncl, "1", "real 5"},
        {"4", opBitIncl, "1", "real 5"},
        {"5", opBitExcl, "3", "real 1"},
        {"0", opBitIncl, "64", "real -9223372036854775808"},
        {"-1", opBitExcl, "64", "real 9223372036854775808"}, // 2^63 - 1 as a double
        {"5", opBitIncl, "0", "real 5"},
        {"5", opBitIncl, "65", "real 5"},
        {"5", opBitExcl, "-3", "real 5"},
    });
}

// Text operands are read as literals, with a trailing space allowed but not empty text; TRUE
// counts as 1; undefined on either side makes the result undefined; empty and invalid raise
// ErrIncompatibleOperand.
TEST_F(SimpleTest, TextAndOtherOperands) {
    RunBinaryCases({
        {"\"12\"", opAdd, "3", "real 15"},
        {"3", opMultiply, "\"2\"", "real 6"},
        {"\"1e3\"", opAdd, "\"1\"", "real 1001"},
        {"\"12 \"", opAdd, "1", "real 13"},
        {"\"12a\"", opAdd, "3", "text \"before\"", ErrInvalidNumberChar},
        {"3", opAdd, "\"\"", "text \"before\"", ErrInvalidNumberChar},
        {"undefined", opAdd, "1", "undefined"},
        {"\"2\"", opMultiply, "undefined", "undefined"},
        {"TRUE", opAdd, "TRUE", "real 2"},
        {"TRUE", opShiftLeft, "TRUE", "real 2"},
        {"empty", opAdd, "1", "text \"before\"", ErrIncompatibleOperand},
        {"invalid", opAdd, "1", "text \"before\"", ErrIncompatibleOperand},
        // High-precision operands: the four operations in high precision, the others on
        // the real values; never an empty result.
        {"L1", opAdd, "1", "large 2 [2 exp 0]"},
        {"L1", opIntDiv, "L2", "real 0"},
    });
}

// A field and a scalar combine element by element, two fields up to the shorter length, with
// nesting followed down. Inner fields of unequal length raise ErrIncompatibleArrays, and a field
// beside text raises ErrFieldToText. A failing element ends the loop: earlier elements keep their
// results and the rest stay empty.
TEST_F(SimpleTest, FieldsSpreadOverTheirElements) {
    RunBinaryCases({
        {"[1, 2, 3]", opAdd, "10", "field [3]\n  real 11\n  real 12\n  real 13"},
        {"10", opSubtract, "[1, 2]", "field [2]\n  real 9\n  real 8"},
        {"[1, 2, 3]", opAdd, "[10, 20]", "field [2]\n  real 11\n  real 22"},
        {"[[1, 2], [3, 4]]", opMultiply, "2",
         "field [2]\n  field [2]\n    real 2\n    real 4\n  field [2]\n    real 6\n    real 8"},
        {"[[1, 2], [3, 4]]", opAdd, "[[10, 20], [30, 40]]",
         "field [2]\n  field [2]\n    real 11\n    real 22\n  field [2]\n    real 33\n"
         "    real 44"},
        {"[[1, 2], [3, 4]]", opAdd, "[[1, 1, 1], [2, 2, 2]]", "text \"before\"",
         ErrIncompatibleArrays},
        {"[1, 2]", opAdd, "\"a\"", "text \"before\"", ErrFieldToText},
        {"\"a\"", opAdd, "[1]", "text \"before\"", ErrFieldToText},
        {"[1, 0]", opDivide, "0", "field [2]\n  undefined\n  undefined"},
        {"[1, \"x\", 3]", opAdd, "1", "field [3]\n  real 2\n  empty\n  empty",
         ErrInvalidNumberChar},
    });

    // In table mode two one-level fields give an outer product: [1, 2] by [10, 20, 30] is two rows
    // of three.
    values.State().TableMode = true;
    RunBinaryCases({{"[1, 2]", opMultiply, "[10, 20, 30]",
                     "field [2]\n  field [3]\n    real 10\n    real 20\n    real 30\n"
                     "  field [3]\n    real 20\n    real 40\n    real 60"}});
}

// The result may be the same object as one or both operands: squaring [1, 2] in place gives [1,
// 4].
TEST_F(SimpleTest, OperationsMayComputeIntoAnOperand) {
    auto v = Val("[1, 2]");
    ASSERT_TRUE(Operate(*v, *v, *v, opMultiply));
    EXPECT_EQ(Dump(*v), "field [2]\n  real 1\n  real 4");
    auto x = Val("5");
    ASSERT_TRUE(AddTo(*x, *Val("2")));
    ASSERT_TRUE(SubtractFrom(*x, *Val("10")));
    EXPECT_EQ(Dump(*x), "real -3");
    TSimple r;
    ASSERT_TRUE(SubtractReal(r, *x, 0.5));
    EXPECT_EQ(Dump(r), "real -3.5");
    TSimple w;
    ASSERT_TRUE(Operate(w, *Val("2"), *Val("3"), opPower));
    // w holds 2^3 = 8, and with w as base, exponent and result this computes 8^8 = 16777216.
    ASSERT_TRUE(Power(w, w, w));
    EXPECT_EQ(Dump(w), "real 16777216");
}

// While an error is pending, every operation returns false at once, leaving its result and the
// pending code unchanged, for fields too.
TEST_F(SimpleTest, NothingHappensWhileAnErrorIsPending) {
    SetErrorCode(110);
    TSimple result;
    result.SetReal(7);
    EXPECT_FALSE(Add(result, *Val("1"), *Val("2")));
    EXPECT_FALSE(Add(result, *Val("[1]"), *Val("2")));
    EXPECT_FALSE(ApplyFunction(result, *Val("1"), fnSin));
    EXPECT_FALSE(Equal(result, *Val("1"), *Val("1")));
    EXPECT_EQ(Dump(result), "real 7");
    EXPECT_EQ(Code(), 110);
}

// A requested break halts a loop over field elements with ErrUserBreak.
TEST_F(SimpleTest, BreakStopsAFieldLoop) {
    program.State().BreakRequested = true;
    TSimple result;
    EXPECT_FALSE(Add(result, *Val("[1, 2]"), *Val("1")));
    EXPECT_EQ(Code(), ErrUserBreak);
}

// The evaluator compares plain reals with the double form of the rule; it must decide every
// pair as the extended form does, at the tolerances and at the 2e-13 the double form trusts.
TEST(RealRelationTest, DoublesAreDecidedAsInExtendedPrecision) {
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    std::vector<std::pair<double, double>> pairs = {
        {0, 0},     {0, -0.0}, {1, 2},   {2, 1},          {inf, inf},  {inf, 1},   {-inf, 1},
        {nan, nan}, {nan, 1},  {1, nan}, {1e300, -1e300}, {5e-324, 0}, {0.1, 0.3},
    };
    // Differences around the tolerances (9.999e-15, 1e-13) and 2e-13, a few units of the last
    // place either side, at several magnitudes.
    for (double base : {0.0, 1.0, -3.0, 1000.0, 1e6}) {
        // d first moves six representable steps toward zero, then twelve steps up one at a time,
        // so the differences run from six units below each gap to five above it, in both orders.
        for (double gap : {9.999e-15, 1e-14, 1e-13, 2e-13}) {
            double d = gap;
            for (int k = 0; k < 6; ++k)
                d = std::nextafter(d, 0.0);
            for (int k = 0; k < 12; ++k, d = std::nextafter(d, 1.0)) {
                pairs.emplace_back(base, base + d);
                pairs.emplace_back(base + d, base);
            }
        }
    }
    // Every pair is checked under each relation code from relEqual through relLessEqual.
    for (const auto& [x, y] : pairs)
        for (int r = relEqual; r <= relLessEqual; ++r)
            EXPECT_EQ(RealRelation(x, y, r),
                      RealRelation(static_cast<long double>(x), static_cast<long double>(y), r))
                << x << " " << y << " relation " << r;
}

// 0.1 + 0.2 differs from 0.3 as a double, yet Equal reports TRUE below: reals compare within a
// tolerance. Here 9.99e-15 apart is equal, while 1.0001e-14 or 2e-14 apart is not.
TEST_F(SimpleTest, ComparisonsUseTheTolerance) {
    TSimple sum;
    ASSERT_TRUE(Add(sum, *Val("0.1"), *Val("0.2")));
    EXPECT_NE(sum.Value, 0.3);
    struct Case {
        const char* Left;
        const char* Right;
        int Compare;
    } cases[] = {
        {"0.3", "0.3", 0},
        {"0", "9.99e-15", 0},
        {"0", "1.0001e-14", -1},
        {"1", "1.00000000000002", -1},
        {"2", "1", 1},
        {"TRUE", "1", 0},
        {"\"12\"", "12", 0},
        {"\" 3\"", "2", 1},
        {"L2", "1", 1},
        {"L-5", "L3", -1},
        {"L1.0000", "L1", 0},
        {"L0.5", "L0.49", 1},
        {"L-0.5", "L-0.49", -1},
        {"L-0", "L0", 0},
        {"\"abc\"", "\"abd\"", -1},
        {"\"ab\"", "\"abc\"", -1},
        {"\"b\"", "\"abc\"", 1},
        {"\"x\"", "\"x\"", 0},
    };
    // Each relation operator must agree with the sign from Compare and give a boolean result;
    // texts compare lexicographically, with a prefix sorting first.
    for (const auto& c : cases) {
        auto a = Val(c.Left), b = Val(c.Right);
        EXPECT_EQ(Compare(*a, *b), c.Compare) << c.Left << " ~ " << c.Right;
        TSimple eq, ne, gt, lt, ge, le;
        ASSERT_TRUE(Equal(eq, *a, *b));
        ASSERT_TRUE(NotEqual(ne, *a, *b));
        ASSERT_TRUE(Greater(gt, *a, *b));
        ASSERT_TRUE(Less(lt, *a, *b));
        ASSERT_TRUE(GreaterEqual(ge, *a, *b));
        ASSERT_TRUE(LessEqual(le, *a, *b));
        auto truth = [](bool b) { return std::string("real|boolean ") + (b ? "TRUE" : "FALSE"); };
        EXPECT_EQ(Dump(eq), truth(c.Compare == 0)) << c.Left << " == " << c.Right;
        EXPECT_EQ(Dump(ne), truth(c.Compare != 0));
        EXPECT_EQ(Dump(gt), truth(c.Compare > 0));
        EXPECT_EQ(Dump(lt), truth(c.Compare < 0));
        EXPECT_EQ(Dump(ge), truth(c.Compare >= 0));
        EXPECT_EQ(Dump(le), truth(c.Compare <= 0));
    }
    TSimple eq;
    ASSERT_TRUE(Equal(eq, sum, *Val("0.3")));
    EXPECT_EQ(Dump(eq), "real|boolean TRUE");
    EXPECT_FALSE(ErrorPending());
}

TEST_F(SimpleTest, AnUndefinedValueBesideANumberComparesWithNothing) {
    // Every relation is FALSE but "<>": the undefined value is never read as 0 (or as
    // anything else), whichever side it stands on.
    for (const char* number : {"0", "5", "-5", "TRUE", "L0", "L7"}) {
        for (bool undefinedLeft : {true, false}) {
            auto u = Val("undefined"), n = Val(number);
            const TNumber& a = undefinedLeft ? *u : *n;
            const TNumber& b = undefinedLeft ? *n : *u;
            TSimple eq, ne, gt, lt, ge, le;
            ASSERT_TRUE(Equal(eq, a, b));
            ASSERT_TRUE(NotEqual(ne, a, b));
            ASSERT_TRUE(Greater(gt, a, b));
            ASSERT_TRUE(Less(lt, a, b));
            ASSERT_TRUE(GreaterEqual(ge, a, b));
            ASSERT_TRUE(LessEqual(le, a, b));
            const std::string no = "real|boolean FALSE";
            for (const TSimple* r : {&eq, &gt, &lt, &ge, &le})
                EXPECT_EQ(Dump(*r), no) << number << (undefinedLeft ? " right" : " left");
            EXPECT_EQ(Dump(ne), "real|boolean TRUE") << number;
        }
    }
    EXPECT_FALSE(ErrorPending());
}

// Compare returns 0 on failure and the pending code shows why: non-numeric text beside a number
// raises ErrInvalidNumberChar, while undefined beside text or undefined, empty or a field raises
// ErrIncompatibleOperand.
TEST_F(SimpleTest, ComparisonErrors) {
    struct Case {
        const char* Left;
        const char* Right;
        uint16_t Error;
    } cases[] = {
        {"\"abc\"", "1", ErrInvalidNumberChar},
        {"\"a\"", "undefined", ErrIncompatibleOperand},
        {"undefined", "undefined", ErrIncompatibleOperand},
        {"empty", "\"a\"", ErrIncompatibleOperand},
        {"[1]", "1", ErrIncompatibleOperand},
    };
    for (const auto& c : cases) {
        {
            TErrorsScope scope;
            EXPECT_EQ(Compare(*Val(c.Left), *Val(c.Right)), 0);
            EXPECT_EQ(scope.Get().Pending().Code, c.Error) << c.Left << " " << c.Right;
        }
        // Field cases skip Equal, since relation operators spread over fields instead of failing,
        // as the last check shows.
        if (Val(c.Left)->Has(nkField)) continue;
        TErrorsScope scope;
        TSimple r;
        EXPECT_FALSE(Equal(r, *Val(c.Left), *Val(c.Right)));
        EXPECT_EQ(scope.Get().Pending().Code, c.Error) << c.Left << " == " << c.Right;
    }
    TSimple r;
    ASSERT_TRUE(Greater(r, *Val("[1, 2, 3]"), *Val("2")));
    EXPECT_EQ(Dump(r), "field [3]\n  real|boolean FALSE\n  real|boolean FALSE\n"
                       "  real|boolean TRUE");
}

// "&" and "|" take boolean operands only: a real, text or large operand raises ErrAndOperand or
// ErrOrOperand by operator and leaves the result empty. A field of booleans combines element by
// element.
TEST_F(SimpleTest, LogicalOperatorsTakeTruthValuesOnly) {
    struct Case {
        const char* Left;
        bool And; // else "|"
        const char* Right;
        const char* Expected;
        uint16_t Error;
    } cases[] = {
        {"FALSE", true, "TRUE", "real|boolean FALSE", 0},
        {"TRUE", true, "TRUE", "real|boolean TRUE", 0},
        {"FALSE", false, "TRUE", "real|boolean TRUE", 0},
        {"FALSE", false, "FALSE", "real|boolean FALSE", 0},
        {"1", true, "TRUE", "empty", ErrAndOperand},
        {"TRUE", true, "\"x\"", "empty", ErrAndOperand},
        {"TRUE", false, "1", "empty", ErrOrOperand},
        {"L1", false, "L1", "empty", ErrOrOperand},
        {"[TRUE, FALSE]", true, "TRUE", "field [2]\n  real|boolean TRUE\n  real|boolean FALSE", 0},
    };
    for (const auto& c : cases) {
        TErrorsScope scope;
        TSimple r;
        bool ok = c.And ? LogicalAnd(r, *Val(c.Left), *Val(c.Right))
                        : LogicalOr(r, *Val(c.Left), *Val(c.Right));
        EXPECT_EQ(ok, c.Error == 0) << c.Left << " " << c.Right;
        EXPECT_EQ(scope.Get().Pending().Code, c.Error) << c.Left << " " << c.Right;
        EXPECT_EQ(Dump(r), c.Expected) << c.Left << " " << c.Right;
    }

    // (1 > 2) & (2 > 1) is FALSE and takes part in "&" again.
    TSimple a, b, both, again;
    ASSERT_TRUE(Greater(a, *Val("1"), *Val("2")));
    ASSERT_TRUE(Greater(b, *Val("2"), *Val("1")));
    // Greater gives booleans, so its results feed LogicalAnd and LogicalOr directly.
    ASSERT_TRUE(LogicalAnd(both, a, b));
    ASSERT_TRUE(LogicalOr(again, both, b));
    EXPECT_EQ(Dump(both), "real|boolean FALSE");
    EXPECT_EQ(Dump(again), "real|boolean TRUE");
}

// Numbers are written as text and appended: TRUE joins as 1 and undefined adds nothing; a field
// raises ErrFieldToText beside text and ErrFieldOperator beside a number.
TEST_F(SimpleTest, JoinText) {
    struct Case {
        const char* Left;
        const char* Right;
        const char* Expected;
        uint16_t Error;
    } cases[] = {
        {"\"a = \"", "5", "text \"a = 5\"", 0},    {"1.5", "\"x\"", "text \"1.5x\"", 0},
        {"\"x\"", "TRUE", "text \"x1\"", 0},       {"\"a\"", "undefined", "text \"a\"", 0},
        {"L2", "\"b\"", "text \"2b\"", 0},         {"-0.25", "1e-20", "text \"-0.251-20\"", 0},
        {"[1]", "\"a\"", "empty", ErrFieldToText}, {"[1]", "2", "empty", ErrFieldOperator},
    };
    for (const auto& c : cases) {
        TErrorsScope scope;
        TSimple r;
        EXPECT_EQ(JoinText(r, *Val(c.Left), *Val(c.Right)), c.Error == 0) << c.Left;
        EXPECT_EQ(scope.Get().Pending().Code, c.Error) << c.Left;
        EXPECT_EQ(Dump(r), c.Expected) << c.Left << " . " << c.Right;
    }

    // The display unit's formatter, once installed, writes the numbers.
    values.State().RealFormatter = [](double) { return TRealText{"M", "E"}; };
    TSimple r;
    // The installed formatter's two pieces, "M" and "E", are written one after the other in place
    // of the number 3.
    ASSERT_TRUE(JoinText(r, *Val("\"n\""), *Val("3")));
    EXPECT_EQ(Dump(r), "text \"nME\"");
}

// ReadNumber reads a real, or a large number when HighPrecisionMode is on; on failure the result
// is unchanged in real mode but keeps the digits read so far in high-precision mode.
TEST_F(SimpleTest, ReadNumber) {
    struct Case {
        const char* Text;
        bool HighPrecision;
        const char* Expected;
        uint16_t Error;
    } cases[] = {
        {"2.5", false, "real 2.5", 0},
        {"1e3", false, "real 1000", 0},
        {".5", false, "real 0.5", 0},
        {"12a", false, "text \"before\"", ErrInvalidNumberChar},
        {"", false, "text \"before\"", ErrInvalidNumberChar},
        {"0.1", true, "large 0.1000 [1000 exp -4]", 0},
        {"12a", true, "digits 12 exp 0", ErrInvalidNumberChar},
    };
    for (const auto& c : cases) {
        TErrorsScope scope;
        // The mode is set on the fixture's value state, which the inner error scope does not
        // replace.
        values.State().HighPrecisionMode = c.HighPrecision;
        TSimple r;
        r.SetText("before");
        EXPECT_EQ(ReadNumber(r, c.Text), c.Error == 0) << c.Text;
        EXPECT_EQ(scope.Get().Pending().Code, c.Error) << c.Text;
        EXPECT_EQ(Dump(r), c.Expected) << c.Text;
    }
}

} // namespace
} // namespace quorbel
