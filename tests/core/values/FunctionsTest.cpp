/*
 * Tests for ApplyFunction, FunctionCode and FunctionName across real, text, boolean, undefined,
 * empty, field and high-precision arguments. Each test gets fresh error, program and value state
 * scopes from the fixture, so angle mode, random seed and pending errors do not leak between
 * tests. Most checks are table rows run by RunFunctionCases, which compares the return value, the
 * pending error code and the dumped result. Checks that need a tolerance, a random draw or the
 * current clock are written out by hand.
 */
#include <cmath>
#include <set>

#include <gtest/gtest.h>

#include "ValueBuilder.h"
#include "calc/Errors.h"
#include "values/Simple.h"
#include "worksheet/State.h"

namespace quorbel {
namespace {

using test::Dump;
using test::Val;

constexpr double Pi = 3.14159265358979323846;

class FunctionsTest : public ::testing::Test {
protected:
    TErrorsScope errors;
    TProgramStateScope program;
    TValueStateScope values;
    // Reads the error pending in the fixture's own scope; table cases open their own scope
    // instead.
    uint16_t Code() { return errors.Get().Pending().Code; }
    // AngleRadians holds the opposite flag, so Degrees(true) clears it and Degrees(false) sets it.
    void Degrees(bool on) { values.State().AngleRadians = !on; }

    // The function of a real argument as a double; fails the test on an error.
    double Of(int function, double x) {
        TSimple arg, r;
        arg.SetReal(x);
        // The checks only record failures; the value is still returned, so a failed row also
        // reports a wrong number.
        EXPECT_TRUE(ApplyFunction(r, arg, function)) << FunctionName(function) << " " << x;
        EXPECT_TRUE(r.Has(nkReal)) << Dump(r);
        return r.Value;
    }
};

// One table row: Expected is the Dump text of the result, and an Error of 0 means the call must
// succeed with nothing pending.
struct TFunctionCase {
    int Function;
    const char* Argument;
    const char* Expected;
    uint16_t Error = 0;
};

void RunFunctionCases(const std::vector<TFunctionCase>& cases) {
    for (const auto& c : cases) {
        // A fresh scope per row, so an error raised by one row is not read as the next row's code.
        TErrorsScope scope;
        TSimple r;
        // The result starts as 7, so a failing row that expects "real 7" shows the function left
        // its target untouched.
        r.SetInt(7);
        SCOPED_TRACE(std::string(FunctionName(c.Function)) + "(" + c.Argument + ")");
        // Success must coincide exactly with the absence of an expected error.
        EXPECT_EQ(ApplyFunction(r, *Val(c.Argument), c.Function), c.Error == 0);
        EXPECT_EQ(scope.Get().Pending().Code, c.Error);
        EXPECT_EQ(Dump(r), c.Expected);
    }
}

// Values that depend on the maths library's last digits are compared with a tolerance.
TEST_F(FunctionsTest, AnglesFollowTheMode) {
    struct Case {
        bool Degrees;
        int Function;
        double X, Expected;
    } cases[] = {
        {true, fnSin, 30, 0.5},       {true, fnCos, 60, 0.5},         {true, fnTan, 45, 1},
        {true, fnCot, 45, 1},         {true, fnArcsin, 1, 90},        {true, fnArccos, 0, 90},
        {true, fnArctan, 1, 45},      {true, fnArcsin, -0.5, -30},    {false, fnSin, Pi / 6, 0.5},
        {false, fnArcsin, 1, Pi / 2}, {false, fnArctan, -1, -Pi / 4}, {false, fnCot, Pi / 4, 1},
        {false, fnRad, 180, Pi},      {true, fnRad, 180, Pi},         {false, fnDeg, Pi, 180},
        {true, fnDeg, Pi / 2, 90},
    };
    for (const auto& c : cases) {
        Degrees(c.Degrees);
        // The tolerance is relative for large results: an expected 180 allows 1.8e-13, while
        // results below 1 keep 1e-15.
        EXPECT_NEAR(Of(c.Function, c.X), c.Expected, 1e-15 * std::max(1.0, std::fabs(c.Expected)))
            << FunctionName(c.Function) << " " << c.X << (c.Degrees ? " DEG" : " RAD");
    }
}

TEST_F(FunctionsTest, ExactResults) {
    // Rounding is half to even (2.5 gives 2, -2.5 gives -2), trunc of 1e19 lands on the lowest
    // int64, and not complements the truncated value: 2.9 becomes 2, then -3.
    RunFunctionCases({
        {fnSqr, "3", "real 9"},
        {fnSqr, "\"12\"", "real 144"},
        {fnSqrt, "16", "real 4"},
        {fnRoot, "9", "real 3"},
        {fnAbs, "-2", "real 2"},
        {fnTrunc, "-2.7", "real -2"},
        {fnTrunc, "1e19", "real -9223372036854775808"},
        {fnInt, "-2.7", "real -2"},
        {fnInt, "1e300", "real 1e+300"},
        {fnRound, "2.5", "real 2"},
        {fnRound, "3.5", "real 4"},
        {fnRound, "-2.5", "real -2"},
        {fnRound, "-2.6", "real -3"},
        {fnRound, "nan", "real -9223372036854775808"},
        {fnNot, "5", "real -6"},
        {fnNot, "-1", "real 0"},
        {fnNot, "2.9", "real -3"},
        {fnLog, "1000", "real 3"},
        {fnLog10, "0.01", "real -2"},
        {fnLg, "100", "real 2"},
        {fnLog2, "8", "real 3"},
        {fnLd, "1024", "real 10"},
        {fnLog8, "64", "real 2"},
        {fnLog16, "256", "real 2"},
        {fnLn, "1", "real 0"},
        {fnExp, "0", "real 1"},
        {fnExp, "1", "real 2.718281828459045"},
        {fnAbs, "TRUE", "real 1"},
        {fnRnd, "0", "real 0"},
    });
    // frac keeps the sign of its argument; -0.7 has no exact double, hence the tolerance.
    EXPECT_NEAR(Of(fnFrac, -2.7), -0.7, 1e-15);
    // 2.25 and 0.25 are exact in binary, so no tolerance is allowed.
    EXPECT_NEAR(Of(fnFrac, 2.25), 0.25, 0);
}

TEST_F(FunctionsTest, NoFiniteResult) {
    // log of 0 and of -9e-15 is undefined while log of -10 is nan, and lg of 0 gives -inf rather
    // than undefined.
    RunFunctionCases({
        {fnLog, "0", "undefined"},
        {fnLog, "-9e-15", "undefined"},
        {fnLn, "1e-15", "undefined"},
        {fnLd, "0", "undefined"},
        {fnLog8, "0", "undefined"},
        {fnLog16, "0", "undefined"},
        {fnCot, "0", "undefined"},
        {fnLg, "0", "real -inf"},
        {fnLog, "-10", "real nan"},
        {fnSqrt, "-1", "real nan"},
        {fnRoot, "-4", "real nan"},
        // A function of an undefined value has no result either.
        {fnSin, "undefined", "undefined"},
        {fnSqr, "undefined", "undefined"},
    });
    EXPECT_TRUE(std::isnan(Of(fnSqrt, -1)));
    // frac of an infinity yields nan, not an error.
    EXPECT_TRUE(std::isnan(Of(fnFrac, HUGE_VAL)));
}

TEST_F(FunctionsTest, DomainAndArgumentErrors) {
    // An empty argument yields 0 without error; in the last row the first element is kept while
    // the text element fails, and the call reports failure.
    RunFunctionCases({
        {fnArcsin, "1.0000001", "real 7", ErrValueOutOfRange},
        {fnArccos, "-1.0000001", "real 7", ErrValueOutOfRange},
        {fnSqrt, "\"12a\"", "real 7", ErrInvalidNumberChar},
        {fnSin, "empty", "real 0"},
        // Field operators and append take no single argument.
        {fnAddin, "[1, 2]", "real 7", ErrIncompatibleOperand},
        {fnAppend, "[2, 1]", "real 7", ErrIncompatibleOperand},
        {1, "1", "real 7", ErrIncompatibleOperand},
        {fnSin, "[0, \"a\"]", "field [2]\n  real 0\n  empty", ErrInvalidNumberChar},
    });
}

TEST_F(FunctionsTest, FieldsAndTheirShape) {
    // A row that expects "real 0" with an error shows the target overwritten before the failure,
    // unlike the "real 7" rows.
    RunFunctionCases({
        {fnAbs, "[-1, [2, -3]]", "field [2]\n  real 1\n  field [2]\n    real 2\n    real 3"},
        {fnDim, "5", "real 0"},
        {fnDim, "[[1, 2], [3, 4]]", "real 2"},
        {fnRows, "[[1, 2], [3, 4], [5, 6]]", "real 3"},
        {fnRows, "\"abc\"", "real 0"},
        {fnCols, "[[1, 2], [3, 4], [5, 6]]", "real 2"},
        {fnCols, "[1, 2]", "real 0"},
        {fnCols, "[]", "real 0", ErrArrayOutOfRange},
        {fnCols, "4", "real 0", ErrArrayOutOfRange},
        {fnIndex, "4", "real 7", ErrIndexNotField},
        {fnIndex, "[4]", "real 7", ErrUndefinedIndex},
        {fnUrnd, "[[1]]", "real 7", ErrRndMultidimensional},
        {fnStr, "1.5", "text \"1.5\""},
        {fnStr, "\"a\"", "text \"a\""},
        {fnStr, "[1, \"b\"]", "field [2]\n  text \"1\"\n  text \"b\""},
    });
    // A field of length 4 whose index is set to 2 reads back as 3 through fnIndex.
    TSimple field, r;
    field.SetLength(4);
    field.SetIndex(2);
    ASSERT_TRUE(ApplyFunction(r, field, fnIndex));
    EXPECT_EQ(Dump(r), "real 3");
    // Passing the same object as result and argument must still give the row count of the original
    // field.
    ASSERT_TRUE(ApplyFunction(field, field, fnRows)) << "the result may be the argument";
    EXPECT_EQ(Dump(field), "real 4");
}

TEST_F(FunctionsTest, HighPrecisionArguments) {
    // abs keeps a high-precision result, while sqr and trunc return reals.
    RunFunctionCases({
        {fnAbs, "L-0.5", "large 0.5000 [5000 exp -4]"},
        {fnSqr, "L1.5", "real 2.25"},
        {fnTrunc, "L-2.5", "real -2"},
    });
    Degrees(true);
    TSimple r;
    ASSERT_TRUE(ApplyFunction(r, *Val("L30"), fnSin));
    EXPECT_NEAR(r.Value, 0.5, 1e-15);
}

TEST_F(FunctionsTest, RandomNumbersStayInRange) {
    // A fixed seed makes the 300 draws below repeatable; with at most six possible values, each is
    // expected to appear.
    values.State().Random.seed(12345);
    struct Case {
        const char* Bound;
        int Low, High;
    } cases[] = {{"5", 0, 5}, {"-3", -3, 0}, {"0", 0, 0}, {"2.9", 0, 2}};
    for (const auto& c : cases) {
        for (int function : {fnRnd, fnUrnd}) {
            std::set<double> seen;
            for (int i = 0; i < 300; ++i) {
                TSimple r;
                ASSERT_TRUE(ApplyFunction(r, *Val(c.Bound), function));
                seen.insert(r.Value);
            }
            EXPECT_EQ(*seen.begin(), c.Low) << c.Bound;
            EXPECT_EQ(*seen.rbegin(), c.High) << c.Bound;
            // For bound 5 this is 6 values, 0 to 5.
            EXPECT_EQ(seen.size(), size_t(c.High - c.Low + 1)) << "every value drawn: " << c.Bound;
        }
    }

    // urnd of a field: all elements distinct, up to the larger of its maximum and n - 1.
    struct FieldCase {
        const char* Field;
        int Limit;
    } fieldCases[] = {{"[0, 0, 0, 0, 0]", 4}, {"[10, 3]", 10}, {"[-5, -9, -2]", 2}, {"[]", 0}};
    for (const auto& c : fieldCases) {
        auto field = Val(c.Field);
        TSimple r;
        ASSERT_TRUE(ApplyFunction(r, *field, fnUrnd));
        ASSERT_EQ(r.Count(), field->Count());
        std::set<double> seen;
        for (const auto& item : r.Items) {
            EXPECT_GE(item->Value, 0) << c.Field;
            EXPECT_LE(item->Value, c.Limit) << c.Field;
            seen.insert(item->Value);
        }
        EXPECT_EQ(seen.size(), r.Items.size()) << c.Field;
    }

    // A fresh state seeded alike draws alike.
    auto draw = [] {
        TValueStateScope scope;
        scope.State().Random.seed(7);
        std::vector<double> out;
        for (int i = 0; i < 5; ++i) {
            TSimple r;
            ApplyFunction(r, *Val("1000000"), fnRnd);
            out.push_back(r.Value);
        }
        return out;
    };
    EXPECT_EQ(draw(), draw());
}

TEST_F(FunctionsTest, DateTimeSerialNumbers) {
    // Serials count days from 1899-12-30, and fractional fields are truncated: 2024.9, 2.5, 29.1
    // and 18 mean 2024-02-29 18:00, which is 45351.75. Before the epoch, the time moves the serial
    // further from zero (-1.25).
    RunFunctionCases({
        {fnDtime, "[2000, 1, 1, 0, 0, 0]", "real 36526"},
        {fnDtime, "[1899, 12, 30, 12, 0, 0]", "real 0.5"},
        {fnDtime, "[1899, 12, 29, 6, 0, 0]", "real -1.25"},
        {fnDtime, "[2024.9, 2.5, 29.1, 18, 0, 0]", "real 45351.75"},
        {fnDtime, "[2023, 2, 29, 0, 0, 0]", "real 0", ErrInvalidArgument},
        {fnDtime, "[2023, 1, 1, 24, 0, 0]", "real 0", ErrInvalidArgument},
        {fnDtime, "[2023, 1, 1, 0, 0]", "real 0", ErrInvalidArgument},
        {fnDtime, "[2023, 1, 1, 0, 0, [0]]", "real 0", ErrInvalidArgument},
        {fnDtime, "5", "real 0", ErrInvalidArgument},
        {fnDtime, "\"0\"", "real 0", ErrInvalidArgument},
        {fnDtimef, "36526.5",
         "field [6]\n  real 2000\n  real 1\n  real 1\n  real 12\n  real 0\n  real 0"},
        {fnDtimef, "-1.25",
         "field [6]\n  real 1899\n  real 12\n  real 29\n  real 6\n  real 0\n  real 0"},
        {fnDtimef, "45351.9999999999",
         "field [6]\n  real 2024\n  real 3\n  real 1\n  real 0\n  real 0\n  real 0"},
        {fnDtimef, "1e10", "real 7", ErrInvalidArgument},
        {fnDtimef, "nan", "real 7", ErrInvalidArgument},
    });

    TSimple now;
    // An argument of 0 returns the current moment, whereas 5 is rejected.
    ASSERT_TRUE(ApplyFunction(now, *Val("0"), fnDtime));
    EXPECT_GT(now.Value, 45000) << "a date after 2023";
    EXPECT_LT(now.Value, 2958466);
    TSimple fields, back;
    ASSERT_TRUE(ApplyFunction(fields, now, fnDtimef));
    ASSERT_TRUE(ApplyFunction(back, fields, fnDtime));
    // The round trip through fields drops anything below a second, which is 1/86400 of a day.
    EXPECT_NEAR(back.Value, now.Value, 1.0 / 86400);
}

TEST_F(FunctionsTest, NamesAndCodes) {
    // Lookup ignores case; an unknown name gives code 0, and code 1 has an empty name.
    EXPECT_EQ(FunctionCode("SIN"), fnSin);
    EXPECT_EQ(FunctionCode("Log10"), fnLog10);
    EXPECT_EQ(FunctionCode("dtimef"), fnDtimef);
    EXPECT_EQ(FunctionCode("sine"), 0);
    EXPECT_EQ(FunctionName(fnUrnd), "urnd");
    EXPECT_EQ(FunctionName(fnRoot), "root");
    EXPECT_EQ(FunctionName(1), "");
}

} // namespace
} // namespace quorbel
