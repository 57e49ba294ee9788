#pragma once
// The text forms of values written into the page: numbers in floating (FLT), fixed (FIX) and
// engineering form with the places in force, hexadecimal output, high-precision numbers,
// truth values, texts and the undefined value. The same number formatter writes numbers in
// text joins and str, and in the debugger lists.

#include <string>

#include "values/Numbers.h"

namespace quorbel {

// How a real is written: FLT counts significant digits, FIX decimals; engineering form
// keeps the exponent a multiple of 3.
struct TNumberFormat {
    bool Flt = true;
    int Places = 6;
    bool Engineering = false;
};
// The number format of display settings, and of those in force.
TNumberFormat NumberFormatOf(const TDisplayMode& display);
TNumberFormat CurrentNumberFormat();

// Mantissa and exponent text (power of ten, empty when none) of x. Not-a-number is "NAN",
// the infinities "INF" and "-INF".
TRealText FormatReal(double x, const TNumberFormat& format);
TRealText FormatReal(double x);

// The first step of FormatReal: a finite x >= 0 with one digit, the point, 14 digits, "e" and
// the signed exponent of at least two digits, written at first; exactly what std::to_chars
// writes in its scientific form with 14 places. Returns the end of the text (last - first must
// be at least 32).
char* ScientificText(double x, char* first, char* last);

// The infinity sign of the Symbol font, which shows an undefined result.
constexpr char SymbolInfinity = '\xA5';

struct TResultText {
    std::string Text;        // the cells on the result line
    std::string Exponent;    // raised cells after Text ("6" after "150000000000000 10")
    bool SymbolFont = false; // Text is written in the Symbol font
    bool Table = false;      // a field: no text, the result goes into a table box
};
TResultText ResultText(const TNumber& value);

// The FIX/FLT, EXP and HEX buttons: switching FIX or FLT brings that mode's places back.
void SetDisplayMode(bool fix, bool engineering, bool hex);
// The places box: n is held to 0 ... MaxPlaces and kept for the mode in force.
void SetPlaces(int n);
// High precision lets the places go up to 255 (15 otherwise).
void SetHighPrecisionPlaces(bool on);

// Makes FormatReal the number writer of the text join and str in state.
void InstallResultFormatter(TValueState& state);

} // namespace quorbel
