#pragma once
// High-precision decimal numbers (nkLarge): Limbs in base 10000, least significant first,
// HighIndex the most significant used limb, Exponent the power of ten of limb 0 (a multiple
// of 4), Negative the sign. Zero is HighIndex < 0 or a single limb 0.
//
// Results are as long as the longer operand, and at least LargeLimbs limbs; a longer exact
// result is rounded half up at its highest dropped limb. Results carry no zero limbs after the
// point below their lowest significant one, so 2 x 0.5 is the single limb 1; the zero limbs of
// a whole number stay, so 100 x 100 has the limbs of the literal 10000.

#include <cstdint>
#include <string>

#include "values/Numbers.h"

namespace quorbel {

// Exponents of high-precision results stay within +-LargeExponentLimit; a result above it has
// no finite value (undefined), one below it is 0.
constexpr int64_t LargeExponentLimit = 1000000000;

// The most significant digits a high-precision number keeps from its literal. Results are no
// longer than their longest operand, so this bounds every operation: the display shows at most
// 255 places, pi's literal carries 768 digits, and a product of two such numbers takes
// microseconds. A longer literal is rounded half up to this many digits.
constexpr int MaxLargeDigits = 1024;

// Regroups a parsed decimal digit string (nkDigits) into limbs; the digits are dropped. More
// than MaxLargeDigits digits are rounded to that many.
void DigitsToLimbs(TNumber& v);
// Each limb becomes its four decimal digits, most significant first (nkDigits).
void LimbsToDigits(TNumber& v);
// Shifts the digits so that the exponent becomes a multiple of 4.
void Normalise(TNumber& v);
// When limb k - 1 is 5000 or more, one is added to limb k and carried upward. Limbs below k
// are left as they are; the caller drops them.
void RoundAtLimb(TNumber& v, int k);

// Number of significant decimal digits; -1 for an empty or non-large value.
int DigitCount(const TNumber& v);
// The k-th significant digit counted from the least significant, from 1; 0 outside.
int DigitAt(const TNumber& v, int k);
// DigitCount + Exponent, plus 1 when that sum is <= 0.
int64_t DecimalExponent(const TNumber& v);

struct TLargeText {
    std::string Digits;   // sign, digits and point
    std::string Exponent; // power of ten of the digit text, "0" when none
};
// At most n significant digits, the first dropped one rounding the last kept. A number too
// small to write out with at most LargeTextZeros leading zeros keeps its digits as an integer
// with a negative exponent instead.
constexpr int LargeTextZeros = 256;
TLargeText LargeToText(const TNumber& v, int radix, int n);
// The text a result shows: LargeToText in radix 10 without the zeros that end a fraction
// (limbs hold four digits each, so 0.5 is stored as 0.5000).
TLargeText LargeShownText(const TNumber& v, int n);

// As many digits as an extended number holds, read as an extended number.
long double LargeToReal(const TNumber& v);
// The number from the 15-digit scientific form of x; not-a-number and infinities have none
// (false, v unchanged).
bool LargeFromReal(TNumber& v, double x);
// The value truncated toward zero; false when it lies outside +-1e19.
bool LargeToInt64(const TNumber& v, int64_t& n);

// Order by value (-1, 0, 1) and equality of magnitude and sign.
int LargeCompare(const TNumber& a, const TNumber& b);
bool LargeEqual(const TNumber& a, const TNumber& b);

// The four operations; result may be one of the operands. Division by zero gives an
// undefined result; a division that does not settle gives an invalid one (and error 200), a
// break request ends it with error 115.
bool LargeAdd(TNumber& result, const TNumber& a, const TNumber& b);
bool LargeSubtract(TNumber& result, const TNumber& a, const TNumber& b);
bool LargeMultiply(TNumber& result, const TNumber& a, const TNumber& b);
bool LargeDivide(TNumber& result, const TNumber& a, const TNumber& b);

// x + y into x when both are whole numbers of up to 16 digits with their limbs down to the
// point, neither negative, and the sum keeps the precision: added limb by limb where x lies,
// as a counter counts. False, x untouched, otherwise (LargeAdd then gives the same value).
bool LargeCountUp(TNumber& x, const TNumber& y);

// A binary operation on operands of pair class 5, 6 or 7. Add, subtract, multiply and divide
// (codes 0-3) compute in high precision, a real operand converted with LargeFromReal first;
// the other codes, and a real without a decimal form (infinity, not-a-number), compute on the
// operands' real values and give a real.
bool LargeOperate(TNumber& result, const TNumber& left, const TNumber& right, int code);

// A scalar built-in function of a high-precision argument: abs keeps the number and drops
// the sign; every other function works on the argument read as a double.
bool LargeApplyFunction(TNumber& result, const TNumber& argument, int function);

} // namespace quorbel
