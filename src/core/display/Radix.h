#pragma once
// Hexadecimal, binary and octal forms of numbers for the HEX display and result boxes, and
// the "$" literals of program text.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace quorbel {

// x truncated to a 64-bit integer. Negative numbers keep one leading "F" and end in "-"
// (-1 is "F-"); more than 13 digits, or |x| >= 1e19, gives "HEX out of range!".
std::string ToHex(double x);
// The same for a 64-bit integer (the range of +-1e19 does not apply).
std::string ToHexInteger(int64_t n);
// 0 <= x < 2^49, else "BIN out of range!".
std::string ToBin(double x);
// 0 <= x < 2^63, else "Octal out of range!".
std::string ToOct(double x);

// Error codes of the literals.
constexpr uint16_t ErrInvalidHexSymbol = 139;
constexpr uint16_t ErrHexOutOfRange = 143;
constexpr uint16_t ErrHexDigitExpected = 413;
constexpr uint16_t ErrBinaryDigitExpected = 414;
constexpr uint16_t ErrUnexpectedInBin = 466;
constexpr uint16_t ErrOctalOutOfRange = 467;
constexpr uint16_t ErrBinaryOutOfRange = 468;
constexpr uint16_t ErrUnexpectedInOctal = 469;

// A literal read from program text. The caller writes Digits as cells in place of the
// literal, followed by a separator cell, so the parser sees an ordinary number.
struct TRadixLiteral {
    int64_t Value = 0;  // the 64 bits read, two's complement
    std::string Digits; // Value in decimal
    size_t End = 0;     // index of the first character after the literal
};

// Each reader starts at the character after the "$" and records its errors with the index
// of the offending character (SetErrorColumn). A literal must fit in 64 bits.
bool ReadHexLiteral(std::string_view text, size_t pos, TRadixLiteral& out);
bool ReadBinLiteral(std::string_view text, size_t pos, TRadixLiteral& out);
bool ReadOctLiteral(std::string_view text, size_t pos, TRadixLiteral& out);
// Chooses by what follows the "$": "BI" binary, "O" octal, anything else hexadecimal.
bool ReadRadixLiteral(std::string_view text, size_t pos, TRadixLiteral& out);

} // namespace quorbel
