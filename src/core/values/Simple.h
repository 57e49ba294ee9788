#pragma once
// TSimple and the arithmetic: every operator and scalar built-in function of formulas and
// programs on the values of Numbers.h. Reals are computed in 80-bit extended precision and
// stored as doubles; the floating-point exceptions stay masked, so overflow and invalid
// operations give infinities and not-a-number.
//
// Every operation returns false when it failed; then an error is pending (first one wins).
// Field operands are spread over their elements (Fields.h); high-precision operands go to
// Large.h.

#include <cmath>
#include <cstdint>
#include <exception>
#include <string>
#include <string_view>

#include "values/Numbers.h"

namespace quorbel {

class TSimple : public TNumber {
public:
    // Clears the value first and makes TSimple elements.
    void SetLength(int n) override;
};

// Binary operation codes between the evaluator and Operate.
enum TOperation : int {
    opAdd = 0,
    opSubtract = 1,
    opMultiply = 2,
    opDivide = 3,
    opIntDiv = 4,
    opIntMod = 5,
    opPower = 6,
    opShiftLeft = 7,
    opShiftRight = 8,
    opBitAnd = 9,
    opBitOr = 10,
    opBitXor = 11,
    opBitIncl = 12,
    opBitExcl = 13,
};

// Built-in functions by their token codes.
enum TFunction : int {
    fnCols = 11,
    fnDet = 16,
    fnInvx = 30,
    fnRoot = 51, // the root sign of the worksheet
    fnRows = 52,
    fnAbs = 64,
    fnAddin = 65,
    fnAddto = 66,
    fnAddon = 67,
    fnArccos = 68,
    fnArcsin = 69,
    fnArctan = 70,
    fnAver = 72,
    fnAppend = 74,
    fnCos = 76,
    fnCot = 77,
    fnCount = 78,
    fnCusum = 79,
    fnDeg = 80,
    fnDiff = 81,
    fnDim = 82,
    fnDsort = 83,
    fnDtime = 84,
    fnDtimef = 85,
    fnExp = 88,
    fnFill = 90,
    fnFrac = 92,
    fnInt = 93,
    fnIndex = 94,
    fnLd = 96,
    fnLg = 97,
    fnLn = 98,
    fnLog = 99,
    fnLog2 = 100,
    fnLog8 = 101,
    fnLog10 = 102,
    fnLog16 = 103,
    fnMean = 105,
    fnMedian = 106,
    fnMulin = 107,
    fnMulto = 108,
    fnMulad = 109,
    fnNot = 110,
    fnPatt = 113,
    fnProd = 115,
    fnLquart = 117,
    fnUquart = 118,
    fnQran = 119,
    fnRad = 120,
    fnRnd = 121,
    fnRound = 122,
    fnSin = 125,
    fnMin = 126,
    fnMax = 127,
    fnSort = 128,
    fnSqr = 129,
    fnSstdev = 130,
    fnStdev = 131,
    fnSum = 132,
    fnStr = 133,
    fnSqrt = 134,
    fnSvari = 135,
    fnTan = 137,
    fnTrans = 138,
    fnTrunc = 139,
    fnUrnd = 140,
    fnVari = 144,
    // The field operators "_" (join) and mulx carry their token codes.
    fnJoin = 95,
    fnMulx = 104,
};

// The code of a built-in name, matched without regard to case; 0 when there is none.
int FunctionCode(std::string_view name);
// The name of a built-in code; empty when there is none.
std::string_view FunctionName(int code);

// Error codes the arithmetic records.
constexpr uint16_t ErrValueOutOfRange = 113;
constexpr uint16_t ErrArrayOutOfRange = 159;
constexpr uint16_t ErrIncompatibleArrays = 177;
constexpr uint16_t ErrRndMultidimensional = 189;
constexpr uint16_t ErrFieldOperator = 190;
constexpr uint16_t ErrFractionalExponent = 192;
constexpr uint16_t ErrFieldToText = 215;
constexpr uint16_t ErrInvalidArgument = 218;
constexpr uint16_t ErrIncompatibleOperand = 460;
constexpr uint16_t ErrAndOperand = 461;
constexpr uint16_t ErrOrOperand = 462;
constexpr uint16_t ErrIndexNotField = 490;
constexpr uint16_t ErrUndefinedIndex = 491;
constexpr uint16_t ErrUserBreak = 115;

// Records an exception that escaped a computation as the free text
// "Runtime error < message >" (code 200), keeping the error position.
void SetRuntimeError(const std::exception& e);

// The binary operation of an operation code; result may be one of the operands.
bool Operate(TNumber& result, const TNumber& left, const TNumber& right, int code);
inline bool Add(TNumber& r, const TNumber& a, const TNumber& b) {
    return Operate(r, a, b, opAdd);
}
inline bool Subtract(TNumber& r, const TNumber& a, const TNumber& b) {
    return Operate(r, a, b, opSubtract);
}
inline bool Multiply(TNumber& r, const TNumber& a, const TNumber& b) {
    return Operate(r, a, b, opMultiply);
}
inline bool Divide(TNumber& r, const TNumber& a, const TNumber& b) {
    return Operate(r, a, b, opDivide);
}
inline bool IntDiv(TNumber& r, const TNumber& a, const TNumber& b) {
    return Operate(r, a, b, opIntDiv);
}
inline bool IntMod(TNumber& r, const TNumber& a, const TNumber& b) {
    return Operate(r, a, b, opIntMod);
}
inline bool Power(TNumber& r, const TNumber& a, const TNumber& b) {
    return Operate(r, a, b, opPower);
}
inline bool ShiftLeft(TNumber& r, const TNumber& a, const TNumber& b) {
    return Operate(r, a, b, opShiftLeft);
}
inline bool ShiftRight(TNumber& r, const TNumber& a, const TNumber& b) {
    return Operate(r, a, b, opShiftRight);
}
inline bool BitAnd(TNumber& r, const TNumber& a, const TNumber& b) {
    return Operate(r, a, b, opBitAnd);
}
inline bool BitOr(TNumber& r, const TNumber& a, const TNumber& b) {
    return Operate(r, a, b, opBitOr);
}
inline bool BitXor(TNumber& r, const TNumber& a, const TNumber& b) {
    return Operate(r, a, b, opBitXor);
}
inline bool BitIncl(TNumber& r, const TNumber& a, const TNumber& b) {
    return Operate(r, a, b, opBitIncl);
}
inline bool BitExcl(TNumber& r, const TNumber& a, const TNumber& b) {
    return Operate(r, a, b, opBitExcl);
}
inline bool AddTo(TNumber& v, const TNumber& w) {
    return Operate(v, v, w, opAdd);
}
inline bool SubtractFrom(TNumber& v, const TNumber& w) {
    return Operate(v, v, w, opSubtract);
}
bool SubtractReal(TNumber& result, const TNumber& v, double x);
// The operation on two reals in extended precision, the result stored as a double.
bool OperateReals(TNumber& result, long double a, long double b, int code);

// The scalar built-in functions by token code.
bool ApplyFunction(TNumber& result, const TNumber& argument, int function);

// -1, 0 or 1; reals within 9.999e-15 are equal. Pairs that do not compare record 460.
int Compare(const TNumber& a, const TNumber& b);

// The relational operators.
enum TRelation : int { relEqual, relNotEqual, relGreater, relLess, relGreaterEqual, relLessEqual };

// Whether a relation holds between two reals whose order is c (-1, 0 or 1) and which are equal
// or not.
inline bool RelationHolds(int c, bool equal, int relation) {
    switch (relation) {
    case relEqual:
        return equal;
    case relNotEqual:
        return !equal;
    case relGreater:
        return c > 0;
    case relLess:
        return c < 0;
    case relGreaterEqual:
        return c >= 0;
    default:
        return c <= 0;
    }
}

// A relation between two reals, the one rule for every path that compares numbers: equal
// within 9.999e-15 (strictly for "==" and "<>", inclusive for the orderings), the difference
// taken in extended precision. Reals that are clearly apart or the same are told at once.
inline bool RealRelation(long double x, long double y, int relation) {
    int c;
    bool equal;
    if (x == y) {
        c = 0;
        equal = true;
    } else if (fabsl(x - y) > 1e-13L) {
        c = x > y ? 1 : -1;
        equal = false;
    } else {
        const long double d = fabsl(x - y);
        c = d <= NearZeroTolerance ? 0 : (x > y ? 1 : -1);
        equal = d < NearZeroTolerance;
    }
    return RelationHolds(c, equal, relation);
}

// A difference of two doubles above this in double precision is above 1e-13 in extended
// precision too (the two roundings of the exact difference lie within 2^-52 of each other):
// such reals are clearly apart, and only pairs closer than this (or not numbers) need the
// extended difference.
constexpr double ClearlyApart = 2e-13;

// The same rule for two doubles.
inline bool RealRelation(double x, double y, int relation) {
    if (x == y) return RelationHolds(0, true, relation);
    if (!(std::fabs(x - y) > ClearlyApart))
        return RealRelation(static_cast<long double>(x), static_cast<long double>(y), relation);
    return RelationHolds(x > y ? 1 : -1, false, relation);
}

// A relation between two values; result is a truth value. An undefined value beside a number
// has no value to compare: every relation is FALSE except "<>", which is TRUE (so "<>" stays
// the negation of "==", and no comparison takes the undefined value for 0).
bool Relate(TNumber& result, const TNumber& a, const TNumber& b, int relation);
bool Equal(TNumber& result, const TNumber& a, const TNumber& b);
bool NotEqual(TNumber& result, const TNumber& a, const TNumber& b);
bool Greater(TNumber& result, const TNumber& a, const TNumber& b);
bool Less(TNumber& result, const TNumber& a, const TNumber& b);
bool GreaterEqual(TNumber& result, const TNumber& a, const TNumber& b);
bool LessEqual(TNumber& result, const TNumber& a, const TNumber& b);

// "&" and "|": truth values only (461, 462 otherwise).
bool LogicalAnd(TNumber& result, const TNumber& a, const TNumber& b);
bool LogicalOr(TNumber& result, const TNumber& a, const TNumber& b);

// The text join "." of two texts or numbers; a number is written as the result formatter
// writes it, a high-precision number with the FLT places.
bool JoinText(TNumber& result, const TNumber& a, const TNumber& b);

// A number literal; in high-precision mode it becomes a high-precision number.
bool ReadNumber(TNumber& result, std::string_view text);

// A real as the result formatter writes it inside a text: mantissa and exponent text.
std::string NumberText(double x);

} // namespace quorbel
