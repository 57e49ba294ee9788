/*
 * Checks the radix formatters and the `$` literal reader against fixed tables. `ToHex`, `ToBin`
 * and `ToOct` take a double, truncate it toward zero, and return either digits or a fixed message
 * when the value is outside their range. `ReadRadixLiteral` parses the text after a `$` into a
 * 64-bit value and, on failure, leaves an error code and column pending in the current error
 * scope.
 */
#include "display/Radix.h"

#include <cmath>
#include <string>

#include <gtest/gtest.h>

#include "calc/Errors.h"

namespace quorbel {
namespace {

// The formatters return these exact texts, so changing the wording breaks every out-of-range row.
const std::string HexOut = "HEX out of range!";
const std::string BinOut = "BIN out of range!";
const std::string OctOut = "Octal out of range!";

// Negative values print as two's complement, with the leading run of F digits cut to one and a
// trailing minus: -10.9 truncates to -10, which is ...FFF6 and prints as "F6-". The accepted range
// is -2^52 to 2^52-1.
TEST(RadixTest, Hexadecimal) {
    struct Case {
        double X;
        std::string Expected;
    } cases[] = {
        {255, "FF"},
        {0, "0"},
        {-0.5, "0"},
        {10.9, "A"},
        {-1, "F-"},
        {-16, "F0-"},
        {-10.9, "F6-"},
        {4503599627370495.0, "FFFFFFFFFFFFF"},    // 2^52 - 1, the last with 13 digits
        {4503599627370496.0, HexOut},             // 2^52
        {-4503599627370496.0, "F0000000000000-"}, // -2^52
        {-4503599627370497.0, HexOut},
        {std::ldexp(1.0, 60), HexOut},
        {9.3e18, HexOut}, // beyond 64 bits but below 1e19
        {1e19, HexOut},
        {-1e19, HexOut},
        {NAN, HexOut},
        {INFINITY, HexOut},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ToHex(c.X), c.Expected) << c.X;
}

// Binary accepts 0 to 2^49-1. Octal still prints 9.2e18 but not 9.3e18. Neither accepts negatives.
TEST(RadixTest, BinaryAndOctal) {
    struct Case {
        double X;
        std::string Bin, Oct;
    } cases[] = {
        {5, "101", "5"},
        {8, "1000", "10"},
        {0, "0", "0"},
        {0.9, "0", "0"},
        {562949953421311.0, std::string(49, '1'), "17777777777777777"}, // 2^49 - 1
        {562949953421312.0, BinOut, "20000000000000000"},               // 2^49
        {std::ldexp(1.0, 50), BinOut, "40000000000000000"},
        {std::ldexp(1.0, 62), BinOut, "4" + std::string(20, '0')},
        {9.2e18, BinOut, "776547564063546000000"},
        {9.3e18, BinOut, OctOut},
        {-1, BinOut, OctOut},
        {-8, BinOut, OctOut},
        {1e19, BinOut, OctOut},
        {NAN, BinOut, OctOut},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ToBin(c.X), c.Bin) << c.X;
        EXPECT_EQ(ToOct(c.X), c.Oct) << c.X;
    }
}

TEST(RadixTest, ProgramLiterals) {
    struct Case {
        const char* Text;
        size_t Pos; // just after the "$"
        bool Ok;
        int64_t Value;
        // End is where the reader stops. ErrorCol is a 0-based index into Text: "$FG" reports its
        // G at 2. When there is no error, Error is 0 and ErrorCol is -1.
        size_t End;
        uint16_t Error;
        int ErrorCol;
    } cases[] = {
        {"$ff+1", 1, true, 255, 3, 0, -1},
        {"x = $1F;", 5, true, 31, 7, 0, -1},
        {"$B1", 1, true, 0xB1, 3, 0, -1},
        {"$BIN101 ", 1, true, 5, 7, 0, -1},
        {"$bIn0110", 1, true, 6, 8, 0, -1},
        {"$OCT17", 1, true, 15, 6, 0, -1},
        {"$oct777_", 1, true, 511, 7, 0, -1},
        {"$FFFFFFFFFFFFFFFF", 1, true, -1, 17, 0, -1},
        {"$OCT1777777777777777777777", 1, true, -1, 26, 0, -1},
        {"$FG", 1, false, 15, 2, ErrInvalidHexSymbol, 2},
        {"$", 1, false, 0, 1, ErrHexDigitExpected, 1},
        {"$ + 1", 1, false, 0, 1, ErrHexDigitExpected, 1},
        {"$10000000000000000", 1, false, 0, 18, ErrHexOutOfRange, 17},
        {"$BIX1", 1, false, 0, 1, ErrInvalidHexSymbol, 3},
        {"$BI", 1, false, 0, 1, ErrInvalidHexSymbol, 3},
        {"$BIN12x1", 1, false, 3, 8, ErrUnexpectedInBin, 5},
        {"$BIN", 1, false, 0, 4, ErrBinaryDigitExpected, 4},
        {"$O", 1, false, 0, 1, ErrInvalidHexSymbol, 2},
        {"$OCX", 1, false, 0, 1, ErrInvalidHexSymbol, 3},
        {"$OCT8", 1, false, 0, 5, ErrUnexpectedInOctal, 4},
        {"$OCT", 1, false, 0, 4, ErrUnexpectedInOctal, 4},
        {"$OCT2000000000000000000000", 1, false, 0, 26, ErrOctalOutOfRange, 25},
    };
    for (const auto& c : cases) {
        // A fresh scope for each row keeps one row's pending error out of the next.
        TErrorsScope scope;
        TRadixLiteral literal;
        EXPECT_EQ(ReadRadixLiteral(c.Text, c.Pos, literal), c.Ok) << c.Text;
        EXPECT_EQ(literal.End, c.End) << c.Text;
        TError e = scope.Get().Pending();
        EXPECT_EQ(e.Code, c.Error) << c.Text;
        EXPECT_EQ(e.Col, c.ErrorCol) << c.Text;
        if (!c.Ok) continue;
        EXPECT_EQ(literal.Value, c.Value) << c.Text;
        // Digits is the value in decimal, so sixteen F digits, all 64 bits set, read as -1 and
        // "-1".
        EXPECT_EQ(literal.Digits, std::to_string(c.Value)) << c.Text;
    }

    // More than 64 binary digits.
    TErrorsScope scope;
    TRadixLiteral literal;
    // The digits sit at indices 4 to 68, and the 65th digit, at 68, is the first that overflows 64
    // bits. The hex overflow row likewise reports its 17th digit, at column 17.
    std::string ones = "$BIN" + std::string(65, '1');
    EXPECT_FALSE(ReadRadixLiteral(ones, 1, literal));
    EXPECT_EQ(scope.Get().Pending().Code, ErrBinaryOutOfRange);
    EXPECT_EQ(scope.Get().Pending().Col, 68);
}

} // namespace
} // namespace quorbel
