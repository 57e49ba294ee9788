#pragma once
// High-precision decimal numbers (nkLarge): Limbs in base 10000, least significant first,
// HighIndex the most significant used limb, Exponent the power of ten of limb 0 (a multiple
// of 4), Negative the sign. Zero is HighIndex < 0 or a single limb 0.
//
// This unit holds the storage and the conversions. The arithmetic on high-precision operands
// goes through LargeOperate and LargeApplyFunction. Until add, subtract, multiply and divide
// are built, LargeOperate records an error rather than hand back an empty result.

#include <string>

#include "values/Numbers.h"

namespace quorbel {

// Regroups a parsed decimal digit string (nkDigits) into limbs; the digits are dropped.
void DigitsToLimbs(TNumber& v);

// Number of significant decimal digits; -1 for an empty or non-large value.
int DigitCount(const TNumber& v);

struct TLargeText {
    std::string Digits;   // sign, digits and point
    std::string Exponent; // power of ten of the digit text, "0" when none
};
// At most n significant digits, the first dropped one rounding the last kept.
TLargeText LargeToText(const TNumber& v, int radix, int n);
// Eight significant digits, read as an extended number.
long double LargeToReal(const TNumber& v);

// Order by value (-1, 0, 1) and equality of magnitude and sign.
int LargeCompare(const TNumber& a, const TNumber& b);
bool LargeEqual(const TNumber& a, const TNumber& b);

// The binary operation code on operands of pair class 5, 6 or 7. Records an error until
// the high-precision arithmetic is built.
bool LargeOperate(TNumber& result, const TNumber& left, const TNumber& right, int code);

// A scalar built-in function of a high-precision argument: abs keeps the number and drops
// the sign; every other function works on the argument read as a double.
bool LargeApplyFunction(TNumber& result, const TNumber& argument, int function);

} // namespace quorbel
