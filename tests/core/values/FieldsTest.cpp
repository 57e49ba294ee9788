/*
 * Checks the field functions and operators case by case. Each case builds its operands with Val,
 * runs ApplyFunction for one operand or FieldOperate for two into a result preset to the text
 * "before", and compares the success flag, the pending error code and the result as Show prints
 * it. A failing call normally leaves "before" in place, and the cases that expect a partial or
 * zero result say so. The sort tests compare sort and dsort with orders built pair by pair from
 * Compare, and the packed tests require a field holding packed reals to give the same outcomes as
 * one holding element values. They also check that copies of packed numbers stay independent.
 */
#include "values/Fields.h"

#include <cmath>
#include <random>

#include <gtest/gtest.h>

#include "ValueBuilder.h"
#include "calc/Errors.h"
#include "values/Simple.h"
#include "worksheet/State.h"

namespace quorbel {
namespace {

using test::Dump;
using test::Val;

// Each test gets fresh error, program and value states. Code reads the error left pending by the
// last failing call.
class FieldsTest : public ::testing::Test {
protected:
    TErrorsScope errors;
    TProgramStateScope program;
    TValueStateScope values;
    uint16_t Code() { return errors.Get().Pending().Code; }
};

// A field in the builder's notation, reals in their shortest form: [[1, 2], [3, 4]].
std::string Show(const TNumber& v) {
    // Fields are shown by recursion, so nested rows print as nested brackets.
    if (v.Has(nkField)) {
        std::string s = "[";
        for (int i = 0; i < v.Count(); ++i)
            s += (i ? ", " : "") + Show(*v.Items[static_cast<size_t>(i)]);
        return s + "]";
    }
    // Only the leading "real " or "large " is stripped. A real 2 shows as "2", while a large
    // number keeps its digits in brackets, for example "2.5000 [2 5000 exp -4]". Texts and
    // undefined keep their Dump form.
    std::string d = Dump(v);
    for (const char* kind : {"real ", "large "})
        if (d.rfind(kind, 0) == 0) return d.substr(std::string(kind).size());
    return d;
}

// A case names a function or operator code, its operands in builder notation and the expected Show
// text. An Error of 0 means the call must succeed.
struct TFieldCase {
    int Code;
    const char* Left;  // the argument of a function, the left operand of an operator
    const char* Right; // nullptr for a function
    const char* Expected;
    uint16_t Error = 0;
};

void RunCases(const std::vector<TFieldCase>& cases) {
    for (const auto& c : cases) {
        // Each case runs in its own error scope, so an error pending from one case cannot fail the
        // next.
        TErrorsScope scope;
        TSimple r;
        // The preset text shows whether a failing call left the result untouched.
        r.SetText("before");
        SCOPED_TRACE(std::string(c.Left) + " code " + std::to_string(c.Code) + " " +
                     (c.Right ? c.Right : ""));
        bool ok = c.Right ? FieldOperate(r, *Val(c.Left), *Val(c.Right), c.Code)
                          : ApplyFunction(r, *Val(c.Left), c.Code);
        // Success must go with no expected error, and failure with one.
        EXPECT_EQ(ok, c.Error == 0);
        EXPECT_EQ(scope.Get().Pending().Code, c.Error);
        EXPECT_EQ(Show(r), c.Expected);
    }
}

// The variance cases work out as follows. [2, 4, 4, 4, 5, 5, 7, 9] has mean 5, and its squared
// deviations add up to 32, so vari is 32 / 8 = 4 and stdev is 2. svari is 32 / 7 = 4.5714..., and
// sstdev is its root, 2.138.... A field of rows gives the same 4, because every element counts. An
// empty field gives undefined for mean but an error for min and max.
TEST_F(FieldsTest, Statistics) {
    RunCases({
        {fnSum, "[1, 2, 3]", nullptr, "6"},
        {fnSum, "[[1, 2], [3, 4.5]]", nullptr, "10.5"},
        {fnSum, "[1, \"2\", L0.5]", nullptr, "3.5"},
        {fnSum, "[]", nullptr, "0"},
        {fnSum, "L2.5", nullptr, "2.5000 [2 5000 exp -4]"},
        {fnSum, "[1, undefined]", nullptr, "undefined"},
        {fnSum, "[1, \"x\"]", nullptr, "text \"before\"", ErrInvalidNumberChar},
        {fnProd, "[2, 3, 4]", nullptr, "24"},
        {fnProd, "[]", nullptr, "1"},
        {fnCount, "[[1, 2], [3]]", nullptr, "3"},
        {fnCount, "7", nullptr, "1"},
        {fnMin, "[3, 1, 2]", nullptr, "1"},
        {fnMax, "[[1, 5], [7, 2]]", nullptr, "7"},
        {fnMax, "[\"pear\", \"apple\"]", nullptr, "text \"pear\""},
        {fnMin, "L-2", nullptr, "-2"},
        {fnMin, "[]", nullptr, "text \"before\"", ErrArguments},
        {fnMax, "[[], []]", nullptr, "text \"before\"", ErrArguments},
        {fnMean, "[1, 2, 3, 4]", nullptr, "2.5"},
        {fnMean, "[]", nullptr, "undefined"},
        {fnVari, "[2, 4, 4, 4, 5, 5, 7, 9]", nullptr, "4"},
        {fnStdev, "[2, 4, 4, 4, 5, 5, 7, 9]", nullptr, "2"},
        {fnSvari, "[2, 4, 4, 4, 5, 5, 7, 9]", nullptr, "4.571428571428571"},
        {fnSstdev, "[2, 4, 4, 4, 5, 5, 7, 9]", nullptr, "2.138089935299395"},
        {fnVari, "[[2, 4], [4, 4], [5, 5], [7, 9]]", nullptr, "4"},
        {fnSvari, "[3]", nullptr, "undefined"},
        {fnVari, "5", nullptr, "text \"before\"", ErrVariDimensions},
        {fnSstdev, "5", nullptr, "text \"before\"", ErrStdevDimensions},
    });
}

// Median sorts first, so [4, 1, 3, 2] reads as 1, 2, 3, 4 and gives (2 + 3) / 2 = 2.5. For [1, 2,
// 3, 4, 5], qran returns the lower quartile, the median and the upper quartile, [2, 3, 4].
TEST_F(FieldsTest, MedianAndQuartiles) {
    RunCases({
        {fnMedian, "[3, 1, 2]", nullptr, "2"},
        {fnMedian, "[4, 1, 3, 2]", nullptr, "2.5"},
        {fnMedian, "[7]", nullptr, "7"},
        {fnMedian, "[]", nullptr, "text \"before\"", ErrArguments},
        {fnMedian, "[[1, 2]]", nullptr, "text \"before\"", ErrMedianDimensions},
        {fnMedian, "5", nullptr, "text \"before\"", ErrMedianDimensions},
        {fnLquart, "[5, 4, 3, 2, 1]", nullptr, "2"},
        {fnUquart, "[1, 2, 3, 4, 5]", nullptr, "4"},
        {fnQran, "[1, 2, 3, 4, 5]", nullptr, "[2, 3, 4]"},
        {fnLquart, "[1, 2]", nullptr, "1"},
        {fnUquart, "[1, 2]", nullptr, "2"},
        // One element has no quartile positions (r - 1 = -1, q - 1 = 1).
        {fnLquart, "[7]", nullptr, "text \"before\"", ErrArguments},
        {fnUquart, "[7]", nullptr, "text \"before\"", ErrArguments},
        {fnQran, "[]", nullptr, "text \"before\"", ErrArguments},
        {fnLquart, "[[1]]", nullptr, "text \"before\"", ErrQuartileDimensions},
    });
}

// cusum adds up deviations from the mean. [1, 2, 3] has mean 2, giving -1, then -1 + 0 = -1, then
// -1 + 1 = 0. diff gives the differences of neighbours, aver the means of neighbours, and addon
// the running sums, row by row in a field of rows. An undefined element makes every later sum
// undefined.
TEST_F(FieldsTest, RunningValues) {
    RunCases({
        {fnCusum, "[1, 2, 3]", nullptr, "[-1, -1, 0]"},
        {fnCusum, "[[1]]", nullptr, "text \"before\"", ErrCusumDimensions},
        {fnCusum, "3", nullptr, "text \"before\"", ErrCusumDimensions},
        {fnDiff, "[1, 4, 9]", nullptr, "[3, 5]"},
        {fnDiff, "[1]", nullptr, "[]"},
        {fnDiff, "[L1.5, L4]", nullptr, "[2.5000 [2 5000 exp -4]]"},
        {fnDiff, "3", nullptr, "text \"before\"", ErrDiffNotField},
        {fnDiff, "[[1]]", nullptr, "text \"before\"", ErrDiffDimensions},
        {fnAver, "[1, 3, 4]", nullptr, "[2, 3.5]"},
        {fnAver, "3", nullptr, "text \"before\"", ErrAverNotField},
        {fnAver, "[[1]]", nullptr, "text \"before\"", ErrAverDimensions},
        {fnAddon, "[1, 2, 3]", nullptr, "[1, 3, 6]"},
        {fnAddon, "[[1, 2], [3, 4]]", nullptr, "[[1, 3], [3, 7]]"},
        {fnAddon, "5", nullptr, "5"},
        {fnAddon, "[1, undefined, 3]", nullptr, "[1, undefined, undefined]"},
    });
}

// Texts sort by their characters, and reals and large numbers sort by value together, keeping
// their own forms.
TEST_F(FieldsTest, Sorting) {
    RunCases({
        {fnSort, "[3, 1, 2]", nullptr, "[1, 2, 3]"},
        {fnDsort, "[3, 1, 2]", nullptr, "[3, 2, 1]"},
        {fnSort, "[[3, 1], [2, 0, 1]]", nullptr, "[[1, 3], [0, 1, 2]]"},
        {fnSort, "[[3, 1, 2]]", nullptr, "[[3, 1, 2]]"}, // one row is one element
        {fnSort, "[\"b\", \"ab\", \"a\"]", nullptr, "[text \"a\", text \"ab\", text \"b\"]"},
        {fnDsort, "[L0.1, L-3, L0.25]", nullptr,
         "[0.2500 [2500 exp -4], 0.1000 [1000 exp -4], -3 [-3 exp 0]]"},
        {fnSort, "[2, L1, 1.5]", nullptr, "[1 [1 exp 0], 1.5, 2]"},
        {fnSort, "5", nullptr, "5"},
        {fnSort, "[]", nullptr, "[]"},
        // Equal infinities and not-a-number have one place each way round.
        {fnSort, "[inf, 1, nan, -inf, inf]", nullptr, "[-inf, 1, inf, inf, nan]"},
        {fnDsort, "[inf, nan, 1, inf, nan]", nullptr, "[nan, nan, inf, inf, 1]"},
        {fnSort, "[2, \"x\"]", nullptr, "text \"before\"", ErrInvalidNumberChar},
    });
}

// The plain method: exchange the first adjacent pair out of order, scan again from the front.
std::vector<double> RestartSort(std::vector<double> x, bool descending) {
    // Each exchange restarts the scan at index 0. Compare can report near-equal values as equal,
    // which leaves them where they are, so this gives the reference order including how near-equal
    // values end up.
    TSimple a, b;
    for (size_t i = 0; i + 1 < x.size();) {
        a.SetReal(x[i]);
        b.SetReal(x[i + 1]);
        int c = Compare(a, b);
        if (descending ? c < 0 : c > 0) {
            std::swap(x[i], x[i + 1]);
            i = 0;
        } else {
            ++i;
        }
    }
    return x;
}

TEST_F(FieldsTest, SortKeepsThePlainOrderOfNearEqualValues) {
    // Values a few tenths of the tolerance apart: chains where a ~ b and b ~ c but a < c,
    // clusters of equal ones, and values far apart.
    std::mt19937 random(7);
    // step is the gap between near-equal values.
    const double step = 0.4e-14;
    for (int round = 0; round < 300; ++round) {
        // Lengths run from 2 to 10. Every third round has no offsets, so the values are plain 0, 1
        // and 2 with many exact ties. Odd rounds spread offsets over 0 to 5 steps, making chains,
        // and even rounds over 0 to 1.
        int n = 2 + round % 9;
        std::vector<double> x;
        for (int i = 0; i < n; ++i) {
            int base = static_cast<int>(random() % 3);
            int offset = round % 3 == 0 ? 0 : static_cast<int>(random() % (round % 2 ? 6 : 2));
            x.push_back(base + offset * step);
        }
        for (bool descending : {false, true}) {
            TSimple field, sorted;
            field.SetLength(n);
            for (int i = 0; i < n; ++i)
                field.Items[static_cast<size_t>(i)]->SetReal(x[static_cast<size_t>(i)]);
            ASSERT_TRUE(ApplyFunction(sorted, field, descending ? fnDsort : fnSort));
            std::vector<double> got;
            for (const auto& item : sorted.Items)
                got.push_back(item->Value);
            // The sort must match the restart order exactly, element for element, not merely be
            // ordered.
            ASSERT_EQ(got, RestartSort(x, descending)) << "round " << round;
        }
    }
}

// The same order built by insertion, which the plain method amounts to: each element moves
// left past the elements beyond it.
std::vector<double> InsertionOrder(std::vector<double> x, bool descending) {
    // The inner loop stops at the first left neighbour that is not beyond the element, where
    // Compare gives c <= 0 ascending or c >= 0 descending, so an element never passes one it
    // compares equal to.
    TSimple a, b;
    for (size_t i = 1; i < x.size(); ++i)
        for (size_t j = i; j > 0; --j) {
            a.SetReal(x[j - 1]);
            b.SetReal(x[j]);
            int c = Compare(a, b);
            if (descending ? c >= 0 : c <= 0) break;
            std::swap(x[j - 1], x[j]);
        }
    return x;
}

TEST_F(FieldsTest, LongListsSortInThePlainOrderToo) {
    // Long enough for the radix sort: clusters of equal and near-equal values, and in the
    // second round chains of near-equal ones.
    std::mt19937 random(11);
    for (int spread : {2, 6}) {
        std::vector<double> x;
        for (int i = 0; i < 700; ++i)
            x.push_back(static_cast<int>(random() % 60) - 30 + (random() % spread) * 0.4e-14);
        for (bool descending : {false, true}) {
            TSimple field, sorted;
            field.SetLength(static_cast<int>(x.size()));
            for (size_t i = 0; i < x.size(); ++i)
                field.Items[i]->SetReal(x[i]);
            ASSERT_TRUE(ApplyFunction(sorted, field, descending ? fnDsort : fnSort));
            std::vector<double> got;
            for (const auto& item : sorted.Items)
                got.push_back(item->Value);
            EXPECT_EQ(got, InsertionOrder(x, descending)) << spread << " " << descending;
        }
    }
}

TEST_F(FieldsTest, FieldOperators) {
    // The operator cases work out as follows. patt repeats the right field over the left field's
    // shape and starts again on each row. addin and mulin step from the previous result, so [1, 1,
    // 1] with 3 gives 1, 3, 9. mulad computes r = (previous r + x) * factor, so with 2 it gives
    // (0+1)*2 = 2, (2+2)*2 = 8 and (8+3)*2 = 22. A field of factors cycles, so [1, 2] gives 1,
    // (1+2)*2 = 6 and (6+3)*1 = 9. join pads shorter rows with 0. mulx is the matrix product, for
    // example 1*5 + 2*7 = 19.
    RunCases({
        {fnFill, "[1, 2, 3]", "7", "[7, 7, 7]"},
        {fnFill, "[[1, 2], [3]]", "0", "[[0, 0], [0]]"},
        {fnFill, "5", "7", "7"},
        {fnFill, "[1, 2]", "[1]", "text \"before\"", ErrRightOperand},
        {fnPatt, "[1, 2, 3, 4, 5]", "[1, 2]", "[1, 2, 1, 2, 1]"},
        {fnPatt, "[[1, 2, 3], [4, 5, 6]]", "[7, 8]", "[[7, 8, 7], [7, 8, 7]]"},
        {fnPatt, "[1, 2]", "9", "[9, 9]"},
        {fnPatt, "[1, 2]", "[[1]]", "text \"before\"", ErrRightOneDimensional},
        {fnPatt, "[1, 2]", "[]", "text \"before\"", ErrArguments},
        {fnAddin, "[0, 0, 0, 0]", "2", "[0, 2, 4, 6]"},
        {fnAddin, "5", "2", "5"},
        {fnMulin, "[1, 1, 1]", "3", "[1, 3, 9]"},
        {fnMulad, "[1, 2, 3]", "2", "[2, 8, 22]"},
        {fnMulad, "[1, 2, 3]", "[1, 2]", "[1, 6, 9]"},
        {fnMulad, "[1, 2]", "[[1]]", "text \"before\"", ErrRightOperand},
        {fnMulad, "[1, 2]", "[]", "text \"before\"", ErrArguments},
        {fnJoin, "[1, 2]", "[3, 4, 5]", "[[1, 2, 0], [3, 4, 5]]"},
        {fnJoin, "[1]", "[[2, 3], [4, 5]]", "[[1, 0], [2, 3], [4, 5]]"},
        {fnJoin, "[[1, 2, 3]]", "[4]", "[[1, 2, 3], [4, 0, 0]]"},
        {fnJoin, "[[1], [2]]", "[[3, 4]]", "[[1, 0], [2, 0], [3, 4]]"},
        {fnJoin, "1", "[2]", "text \"before\"", ErrJoinNotField},
        {fnJoin, "[[[1]]]", "[1]", "text \"before\"", ErrJoinShape},
        {fnMulx, "[[1, 2], [3, 4]]", "[[5, 6], [7, 8]]", "[[19, 22], [43, 50]]"},
        {fnMulx, "[[1, 2, 3]]", "[[1], [2], [3]]", "[[14]]"},
        {fnMulx, "[[1, 2]]", "[[1, 2]]", "text \"before\"", ErrMulxOperands},
        {fnMulx, "[1, 2]", "[[1], [2]]", "text \"before\"", ErrMulxOperands},
        {fnMulx, "[[1, 2], [3]]", "[[1], [2]]", "text \"before\"", ErrMulxOperands},
        {fnMulx, "[[1, undefined]]", "[[1], [2]]", "[[undefined]]"},
    });
}

TEST_F(FieldsTest, GeneratedSequences) {
    // addto runs from one given point to the next by the size of the step, so a negative step goes
    // the same way as a positive one. It stops at the last step not beyond the end, so 0.9 ends at
    // 0.75. A step of zero, 1e-12 or nan is refused. multo refuses a factor of 1 with its own
    // error. Two of the failing cases leave a partial result, [100] and [], in place of "before".
    RunCases({
        {fnAddto, "[0, 1]", "0.25", "[0, 0.25, 0.5, 0.75, 1]"},
        {fnAddto, "[1, 0, 1]", "0.5", "[1, 0.5, 0, 0.5, 1]"},
        {fnAddto, "[0, 1]", "-0.5", "[0, 0.5, 1]"},
        {fnAddto, "[0, 0.9]", "0.25", "[0, 0.25, 0.5, 0.75]"}, // 0.9 lies between steps
        {fnAddto, "[]", "1", "[]"},
        {fnAddto, "[0, 1]", "0", "text \"before\"", ErrArguments},
        {fnAddto, "[0, 1]", "1e-12", "text \"before\"", ErrArguments},
        {fnAddto, "[0, 1e300]", "1e-300", "text \"before\"", ErrArguments},
        {fnAddto, "[0, 1]", "nan", "text \"before\"", ErrArguments},
        {fnAddto, "[[0, 1]]", "1", "text \"before\"", ErrOneDimensionalOnly},
        {fnAddto, "[0, 1]", "[1]", "text \"before\"", ErrRightOperand},
        {fnMulto, "[1, 100]", "10", "[1, 10, 100]"},
        {fnMulto, "[100, 1]", "0.1", "[100, 10, 1]"},
        {fnMulto, "[1, 50, 100]", "10", "[1, 10, 100]"},
        {fnMulto, "[1, 100]", "1", "text \"before\"", ErrRightIsOne},
        {fnMulto, "[1, 100]", "0", "text \"before\"", ErrArguments},
        {fnMulto, "[1, 100]", "1.0000001", "text \"before\"", ErrArguments},
        {fnMulto, "[1, 100]", "0.5", "text \"before\"", ErrArguments},
        {fnMulto, "[100, 1]", "-0.5", "[100]", ErrArguments},
        {fnMulto, "[-1, 100]", "2", "[]", ErrArguments},
        {fnMulto, "[1]", "2", "text \"before\"", ErrArguments},
        {fnMulto, "[1, 100]", "[2]", "text \"before\"", ErrRightOperand},
        {fnMulto, "[[1, 100]]", "10", "text \"before\"", ErrOneDimensionalOnly},
    });
}

TEST_F(FieldsTest, Matrices) {
    // The determinant of [[1, 2], [3, 4]] is 1*4 - 2*3 = -2. The 4×4 case, a one-row field and
    // ragged rows all fail and leave 0. For [[4, 7], [2, 6]] the determinant is 24 - 14 = 10, so
    // the inverse is [[6, -7], [-2, 4]] / 10.
    RunCases({
        {fnTrans, "[1, 2, 3]", nullptr, "[[1], [2], [3]]"},
        {fnTrans, "[[1], [2], [3]]", nullptr, "[1, 2, 3]"},
        {fnTrans, "[[1, 2, 3], [4, 5, 6]]", nullptr, "[[1, 4], [2, 5], [3, 6]]"},
        {fnTrans, "5", nullptr, "text \"before\"", ErrTransDimensions},
        {fnTrans, "[[1, 2], [3]]", nullptr, "text \"before\"", ErrTransDimensions},
        {fnDet, "[[1, 2], [3, 4]]", nullptr, "-2"},
        {fnDet, "[[2, 0, 1], [1, 3, 2], [1, 1, 2]]", nullptr, "6"},
        {fnDet, "[[1, 0, 0, 0], [0, 1, 0, 0], [0, 0, 1, 0], [0, 0, 0, 1]]", nullptr, "0",
         ErrArguments},
        {fnDet, "[1, 2]", nullptr, "0", ErrArguments},
        {fnDet, "[[1, 2], [3]]", nullptr, "0", ErrArguments},
        {fnInvx, "[[4, 7], [2, 6]]", nullptr, "[[0.6, -0.7], [-0.2, 0.4]]"},
        {fnInvx, "[[1, 2], [2, 4]]", nullptr, "text \"before\"", ErrNotInvertible},
        {fnInvx, "[[1, 2, 3], [2, 4, 6], [1, 1, 1]]", nullptr, "text \"before\"", ErrNotInvertible},
        {fnInvx, "[[1]]", nullptr, "text \"before\"", ErrArguments},
    });

    // The inverse times the matrix is the identity.
    for (const char* m : {"[[2, 0, 1], [1, 3, 2], [1, 1, 2]]",
                          "[[0.5, -3, 7], [2, 9, 1], [4, 4, 4]]", "[[3, 1], [-2, 5]]"}) {
        auto matrix = Val(m);
        TSimple inverse, product;
        ASSERT_TRUE(ApplyFunction(inverse, *matrix, fnInvx)) << m;
        ASSERT_TRUE(FieldOperate(product, inverse, *matrix, fnMulx)) << m;
        // Each element of inverse × matrix must be within 1e-14 of the identity.
        for (int r = 0; r < product.Count(); ++r)
            for (int c = 0; c < product.Count(); ++c)
                EXPECT_NEAR(product.Items[r]->Items[c]->Value, r == c ? 1 : 0, 1e-14) << m;
    }
}

TEST_F(FieldsTest, MatricesCombineRowByRow) {
    TSimple r;
    // A second matrix with fewer rows has no partner for the last rows of the first.
    EXPECT_FALSE(Add(r, *Val("[[1, 2], [3, 4], [5, 6]]"), *Val("[[1, 1], [2, 2]]")));
    EXPECT_EQ(Code(), ErrIncompatibleArrays);
    errors.Get().ClearError();
    ASSERT_TRUE(Add(r, *Val("[[1, 2]]"), *Val("[[10, 20], [30, 40]]")));
    EXPECT_EQ(Show(r), "[[11, 22]]");
}

TEST_F(FieldsTest, LongLoopsStopOnABreak) {
    TSimple big;
    big.SetLength(5000);
    // Texts and reals mixed, so that each pair is compared on its own.
    for (int i = 0; i < 5000; ++i) {
        TNumber& item = *big.Items[static_cast<size_t>(i)];
        if (i % 2)
            item.SetText(std::to_string(5000 - i));
        else
            item.SetReal(5000 - i);
    }
    // The break is requested before the call, so each long loop must notice it and fail with
    // ErrUserBreak.
    program.State().BreakRequested = true;
    TSimple r;
    EXPECT_FALSE(ApplyFunction(r, big, fnSort));
    EXPECT_EQ(Code(), ErrUserBreak);
    // The error is cleared so the next check reads the error that addto sets.
    errors.Get().ClearError();
    EXPECT_FALSE(FieldOperate(r, *Val("[0, 1000]"), *Val("1"), fnAddto));
    EXPECT_EQ(Code(), ErrUserBreak);
}

// A field of reals may hold its numbers packed instead of as element values. Every field
// function and operator must give the same result and the same error either way, including
// where a result is no plain real (undefined, a truth value), where near-equal numbers chain,
// and where the same numbers are sorted again after a sort.
TNumber& Packed(TNumber& field) {
    // Reads the element values, empties the elements and installs the same numbers as packed
    // reals. Only fields of reals can be packed this way.
    std::vector<double> reals;
    for (int i = 0; i < field.Count(); ++i)
        reals.push_back(field.Items[static_cast<size_t>(i)]->Value);
    field.SetLength(0);
    field.Items.SetReals(std::move(reals));
    return field;
}

// Joins the success flag, the error code and the shown result into one string, so a single
// comparison covers all three.
std::string Outcome(bool ok, uint16_t code, const TNumber& r) {
    return (ok ? "ok " : "failed ") + std::to_string(code) + " " + Show(r);
}

TEST_F(FieldsTest, PackedFieldsGiveWhatElementsGive) {
    // The fields include one element, repeated values, 1e300 and a chain of values 5e-15 apart.
    const char* fields[] = {"[3, 1, 2]", "[0.5, -1, 0, 1e300, 4, 4]", "[2]",
                            "[1, 1.000000000000005, 1.00000000000001, 1.000000000000015, 0]",
                            "[-2.5, 7, -2.5, 9, 0.25, 100, 3]"};
    const int functions[] = {fnSum,    fnProd,   fnCount, fnMin,  fnMax,   fnMean,  fnMedian,
                             fnLquart, fnUquart, fnQran,  fnVari, fnStdev, fnSvari, fnSstdev,
                             fnSort,   fnDsort,  fnCusum, fnDiff, fnAver,  fnAddon, fnTrans,
                             fnFrac,   fnSqrt,   fnLn,    fnAbs,  fnInt,   fnNot,   fnStr};
    auto apply = [](TNumber& r, const TNumber& a, int function) {
        // Each call gets its own error scope, so the code compared belongs to that call alone.
        TErrorsScope scope;
        bool ok = ApplyFunction(r, a, function);
        return Outcome(ok, scope.Get().Pending().Code, r);
    };
    auto operate = [](TNumber& r, const TNumber& a, const TNumber& b, int code) {
        TErrorsScope scope;
        bool ok = Operate(r, a, b, code);
        return Outcome(ok, scope.Get().Pending().Code, r);
    };
    for (const char* text : fields) {
        SCOPED_TRACE(text);
        auto plain = Val(text), other = Val("[4, 0, -1, 2, 8, 1, 1]");
        for (int function : functions) {
            SCOPED_TRACE(function);
            // Functions that read the elements as values make them (and the field keeps them).
            auto packed = Val(text);
            // A fresh packed field is made for each function, because a function that reads the
            // elements turns the field back into elements.
            Packed(*packed);
            TSimple a, b;
            EXPECT_EQ(apply(a, *plain, function), apply(b, *packed, function));
            // Twice: the second time a kept sorted copy may answer.
            EXPECT_EQ(apply(a, *plain, function), apply(b, *packed, function));
        }
        auto packed = Val(text);
        Packed(*packed);
        // Each operator is tried with the field on each side of the scalar 2, and with both
        // operands packed.
        for (int code : {opAdd, opSubtract, opMultiply, opDivide, opPower, opIntMod}) {
            SCOPED_TRACE(code);
            TSimple a, b, two;
            two.SetReal(2);
            EXPECT_EQ(operate(a, *plain, two, code), operate(b, *packed, two, code));
            EXPECT_EQ(operate(a, two, *plain, code), operate(b, two, *packed, code));
            auto otherPacked = Val("[4, 0, -1, 2, 8, 1, 1]");
            Packed(*otherPacked);
            EXPECT_EQ(operate(a, *plain, *other, code), operate(b, *packed, *otherPacked, code));
        }
        // The operators read the packed numbers as they are: the operand stays packed.
        EXPECT_TRUE(packed->Items.IsPacked());
        EXPECT_EQ(Show(*packed), Show(*plain));
        // Beside a field of element values, the elements are made.
        for (int code : {opAdd, opDivide}) {
            TSimple a, b;
            EXPECT_EQ(operate(a, *plain, *other, code), operate(b, *packed, *other, code));
        }
    }
}

// The packed numbers of a field, read without making elements.
std::vector<double> Numbers(const TNumber& v) {
    // Returns empty when the field no longer holds packed reals, so a comparison also catches a
    // field that was turned into elements.
    return v.Items.IsPacked() ? v.Items.Reals() : std::vector<double>{};
}

// A copy shares the packed numbers; a write through either one leaves the other as it was,
// and a change of the numbers drops the sorted copy kept with them.
TEST_F(FieldsTest, PackedCopiesAreIndependent) {
    auto a = Val("[3, 1, 2]");
    Packed(*a);
    TSimple b;
    b.Assign(*a);
    ASSERT_TRUE(b.Items.IsPacked());
    // The copy refers to the same vector of numbers as the original, as the equal addresses show.
    EXPECT_EQ(&b.Items.Reals(), &a->Items.Reals());
    // MutableReals gives b numbers of its own before the write, so a keeps 3, 1, 2.
    b.Items.MutableReals()[0] = 9;
    EXPECT_EQ(Numbers(*a), (std::vector<double>{3, 1, 2}));
    EXPECT_EQ(Numbers(b), (std::vector<double>{9, 1, 2}));

    TSimple sorted;
    ASSERT_TRUE(ApplyFunction(sorted, b, fnSort));
    EXPECT_EQ(Show(sorted), "[1, 2, 9]");
    b.Items.MutableReals()[0] = 0;
    // After the write the sort must read the new numbers, 0, 1, 2, and not the sorted copy kept
    // from before.
    ASSERT_TRUE(ApplyFunction(sorted, b, fnSort));
    EXPECT_EQ(Show(sorted), "[0, 1, 2]");
    TSimple median;
    ASSERT_TRUE(ApplyFunction(median, b, fnMedian));
    EXPECT_EQ(Show(median), "1");

    // Reading a copy's elements as values makes them its own; the other copy stays packed.
    TSimple c;
    c.Assign(*a);
    // Setting one element turns c into elements of its own, while a keeps its packed numbers.
    c.Items[1]->SetReal(5);
    EXPECT_FALSE(c.Items.IsPacked());
    EXPECT_TRUE(a->Items.IsPacked());
    EXPECT_EQ(Show(*a), "[3, 1, 2]");
    EXPECT_EQ(Show(c), "[3, 5, 2]");
}

} // namespace
} // namespace quorbel
