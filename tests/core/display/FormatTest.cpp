/*
 * Tests how numbers become display text. The fast scientific digit writer is checked against
 * std::to_chars, FormatReal against FIX, FLT and engineering modes, and the display setters
 * against their clamps. ResultText is checked for each value kind, including high-precision
 * numbers and hexadecimal mode. The FormatTest fixture opens error, program and value state scopes
 * for each test. Display() edits the settings that ResultText, FormatReal without a format
 * argument and text joins read. Values come from text through test::Val or from arithmetic through
 * Operate, so formatting is checked on the values the calculator itself produces.
 */
#include "display/Format.h"

#include <bit>
#include <charconv>
#include <cmath>
#include <random>
#include <string>
#include <string_view>

#include <gtest/gtest.h>

#include "../values/ValueBuilder.h"
#include "calc/Errors.h"
#include "values/Large.h"
#include "values/Simple.h"
#include "worksheet/State.h"

namespace quorbel {
namespace {

using test::Val;

class FormatTest : public ::testing::Test {
protected:
    TErrorsScope errors;
    TProgramStateScope program;
    TValueStateScope values;
    TDisplaySettings& Display() { return values.State().Display; }
};

// One FormatReal expectation: the mantissa text, plus the power-of-ten exponent as separate text
// that is empty when none is shown.
struct TFormatCase {
    double X;
    const char* Mode; // "FLT", "FIX" or "EXP" (engineering with FLT places)
    int Places;
    const char* Mantissa;
    const char* Exponent;
};

// The first step of FormatReal takes a shorter road than std::to_chars for reals of everyday
// size; its text must be to_chars' to the letter, around every power of ten, at the ties of the
// fifteenth digit and for reals of every kind in and around that range.
TEST(ScientificText, WritesWhatToCharsWrites) {
    // Compares against to_chars with precision 14, which is fifteen significant digits. A failure
    // prints the input as a hex float so the exact real is visible.
    auto check = [](double x) {
        char ours[40], theirs[40];
        const char* end = ScientificText(x, ours, ours + sizeof ours);
        const auto r =
            std::to_chars(theirs, theirs + sizeof theirs, x, std::chars_format::scientific, 14);
        ASSERT_EQ(std::string_view(ours, size_t(end - ours)),
                  std::string_view(theirs, size_t(r.ptr - theirs)))
            << std::hexfloat << x;
    };
    // Checks x and its three nearest neighbours on each side, stepping towards zero below and
    // towards infinity above.
    auto around = [&](double x) {
        double below = x, above = x;
        for (int i = 0; i < 4; ++i) {
            check(below);
            check(above);
            below = std::nextafter(below, 0.0);
            above = std::nextafter(above, INFINITY);
        }
    };
    for (double x : {0.0, 5e-324, 1e-9, 1e-8, 0.1, 0.5, 1.0, 2.5, 499.875, 1e14, 1e15, 1e16,
                     9007199254740993.0, 1.7976931348623157e308})
        around(x);
    // Powers of ten and the reals that round to them.
    for (int e = -10; e <= 16; ++e) {
        around(std::pow(10.0, e));
        around(std::stod("9.999999999999995e" + std::to_string(e)));
        around(std::stod("9.99999999999999e" + std::to_string(e)));
    }
    // A fixed seed, so any failing real reappears on the next run.
    std::mt19937_64 random(31);
    for (int i = 0; i < 200000; ++i) {
        // Halfway between two fifteen-digit texts, where the rounding is decided.
        const uint64_t digits = 100000000000000 + random() % 900000000000000;
        const int e = int(random() % 26) - 10;
        around(std::stod(std::to_string(digits) + "5e" + std::to_string(e - 15)));
        // Whole numbers, halves and other short binary fractions, as a page of formulas has.
        check(double(random() % 2000000000000000) / double(uint64_t(1) << (random() % 12)));
        // Any bit pattern whose size lies in and around the shorter road's range.
        const uint64_t exponent = 1023 - 40 + random() % 100;
        check(std::bit_cast<double>(exponent << 52 | (random() & ((uint64_t(1) << 52) - 1))));
    }
}

TEST_F(FormatTest, FormatReal) {
    // For 1e20 the mantissa holds fifteen digits and the exponent 6 carries the rest. 1.005 in FIX
    // 2 gives 1.01 because rounding works on the fifteen-digit text 1.00500000000000, not on the
    // binary value just below 1.005.
    const TFormatCase cases[] = {
        // FIX: places count decimals; the cut digit rounds on the string.
        {3, "FIX", 2, "3.00", ""},
        {2.345, "FIX", 2, "2.35", ""},
        {-0.5, "FIX", 2, "-0.50", ""},
        {0.996, "FIX", 2, "1.00", ""},
        {1.005, "FIX", 2, "1.01", ""},
        {0.125, "FIX", 2, "0.13", ""},
        {9.996, "FIX", 2, "10.00", ""},
        {-9.996, "FIX", 2, "-10.00", ""},
        {0, "FIX", 2, "0.00", ""},
        {12, "FIX", 0, "12", ""},
        {12.5, "FIX", 0, "13", ""},
        {9.5, "FIX", 0, "10", ""},
        {0.4, "FIX", 0, "0", ""},
        {1e20, "FIX", 2, "100000000000000.00", "6"},
        // FIX with many places (high precision allows up to 255): the longest texts, a carry
        // through all of them, and past 24 places, where the text no longer fits on the stack.
        {1e20, "FIX", 24, "100000000000000.000000000000000000000000", "6"},
        {-1.23456789e-14, "FIX", 24, "-0.000000000000012345678900", ""},
        {-9.9999999999999995, "FIX", 24, "-10.000000000000000000000000", ""},
        {-1.23456789e-14, "FIX", 25, "-0.0000000000000123456789000", ""},
        {2.0 / 3, "FIX", 40, "0.6666666666666670000000000000000000000000", ""},
        // FLT: places count significant digits; integer digits are never cut.
        {1.0 / 3, "FLT", 6, "0.333333", ""},
        {2.0 / 3, "FLT", 6, "0.666667", ""},
        {123456789, "FLT", 6, "123456789", ""},
        {0.1, "FLT", 6, "0.1", ""},
        {1e20, "FLT", 6, "100000000000000", "6"},
        {1.5e20, "FLT", 6, "150000000000000", "6"},
        {1.5e12, "FLT", 6, "1500000000000", ""},
        {1e-20, "FLT", 6, "1", "-20"},
        {-1.23456789e-20, "FLT", 6, "-1.23457", "-20"},
        {0, "FLT", 6, "0", ""},
        {-2.5, "FLT", 6, "-2.5", ""},
        {1234567.89, "FLT", 6, "1234568", ""},
        {999999.5, "FLT", 6, "1000000", ""},
        {0.000123456789, "FLT", 6, "0.000123457", ""},
        {0.5, "FLT", 0, "1", ""},
        {1.0 / 3, "FLT", 15, "0.333333333333333", ""},
        {0.1 + 0.2, "FLT", 15, "0.3", ""},
        // Engineering: the exponent a multiple of 3.
        {12345, "EXP", 6, "12.345", "3"},
        {0.05, "EXP", 6, "50", "-3"},
        {0.5, "EXP", 6, "500", "-3"},
        {0.001, "EXP", 6, "1", "-3"},
        {1.5e12, "EXP", 6, "1.5", "12"},
        {123456789, "EXP", 6, "123.457", "6"},
        {1, "EXP", 6, "1", ""},
        {-4500, "EXP", 6, "-4.5", "3"},
        {2.5, "EXP", 2, "2.5", ""},
        // No finite value.
        {std::nan(""), "FLT", 6, "NAN", ""},
        {HUGE_VAL, "FIX", 2, "INF", ""},
        {-HUGE_VAL, "EXP", 6, "-INF", ""},
    };
    for (const auto& c : cases) {
        // FLT and EXP both set the first field, and only EXP sets the engineering flag.
        TNumberFormat format{std::string(c.Mode) != "FIX", c.Places, std::string(c.Mode) == "EXP"};
        TRealText t = FormatReal(c.X, format);
        EXPECT_EQ(t.Mantissa, c.Mantissa) << c.X << " " << c.Mode << " " << c.Places;
        EXPECT_EQ(t.Exponent, c.Exponent) << c.X << " " << c.Mode << " " << c.Places;
    }
}

TEST_F(FormatTest, DisplaySettings) {
    // Starts in FLT with 6 places. SetDisplayMode with true first selects FIX with 2 places.
    // SetPlaces clamps FIX places to 0..15 and keeps each mode's places apart. High-precision
    // places let FLT reach 40, and turning them off clamps both FltPlaces and Places to 15.
    EXPECT_EQ(FormatReal(2.0 / 3).Mantissa, "0.666667") << "FLT 6 at start";
    SetDisplayMode(true, false, false);
    EXPECT_EQ(Display().Places, 2);
    EXPECT_EQ(FormatReal(2.0 / 3).Mantissa, "0.67");
    SetPlaces(20);
    EXPECT_EQ(Display().FixPlaces, 15) << "held to MaxPlaces";
    SetPlaces(-3);
    EXPECT_EQ(Display().Places, 0);
    SetDisplayMode(false, false, false);
    EXPECT_EQ(Display().Places, 6) << "FLT brings its own places back";
    SetHighPrecisionPlaces(true);
    SetPlaces(40);
    EXPECT_EQ(Display().FltPlaces, 40);
    SetHighPrecisionPlaces(false);
    EXPECT_EQ(Display().FltPlaces, 15);
    EXPECT_EQ(Display().Places, 15);
}

// The expected display text of a value, with the exponent held apart from Text.
struct TResultCase {
    const char* Value;
    const char* Text;
    const char* Exponent;
};

// Every case run here must need neither the symbol font nor a table view.
void RunResultCases(const std::vector<TResultCase>& cases) {
    for (const auto& c : cases) {
        TResultText t = ResultText(*Val(c.Value));
        EXPECT_EQ(t.Text, c.Text) << c.Value;
        EXPECT_EQ(t.Exponent, c.Exponent) << c.Value;
        EXPECT_FALSE(t.SymbolFont || t.Table) << c.Value;
    }
}

TEST_F(FormatTest, ResultTextByKind) {
    // A shown exponent puts a space and 10 after the mantissa and the power in Exponent. For
    // example, L1234567 keeps six significant digits, 123457, times 10 to the 1. Trailing zeros of
    // high-precision values are dropped, as with L-10.000.
    RunResultCases({
        {"TRUE", "TRUE", ""},
        {"FALSE", "FALSE", ""},
        {"1.5e20", "150000000000000 10", "6"},
        {"1.5e12", "1500000000000", ""},
        {"0.25", "0.25", ""},
        {"\"abc \"", "abc ", ""},
        {"empty", "", ""},
        {"L0.5", "0.5", ""},
        {"L-10.000", "-10", ""},
        {"L1234567", "123457 10", "1"},
        {"L0.0000001234567", "0.000000123457", ""},
    });
    // An undefined value is one character drawn in the symbol font, and a list is flagged as a
    // table instead of text.
    TResultText t = ResultText(*Val("undefined"));
    EXPECT_EQ(t.Text, "\xA5");
    EXPECT_TRUE(t.SymbolFont);
    EXPECT_TRUE(ResultText(*Val("[1, 2]")).Table);
    TSimple integer;
    integer.SetInteger(42);
    EXPECT_EQ(ResultText(integer).Text, "42");

    // Engineering mode moves the exponent of 1.5e12 to a multiple of 3, here 12.
    Display().EngMode = true;
    RunResultCases({{"1.5e12", "1.5 10", "12"}});
    Display().EngMode = false;
    Display().HexMode = true;
    // In hex mode a high-precision value fits up to 4503599627370495, which is 2 to the 52 minus
    // 1. One more is out of range, as is the real 1e19. A fractional value shows only its whole
    // part.
    RunResultCases({
        {"255", "$FF", ""},
        {"-1", "$F-", ""},
        {"1e19", "$HEX out of range!", ""},
        {"TRUE", "TRUE", ""},
        // A high-precision number shows the hexadecimal of its value, not its decimal digits.
        {"L255.9", "$FF", ""},
        {"L-16", "$F0-", ""},
        {"L4503599627370495", "$FFFFFFFFFFFFF", ""},
        {"L4503599627370496", "$HEX out of range!", ""},
        {"L1000000000000000000000000000000", "$HEX out of range!", ""},
    });
}

TEST_F(FormatTest, HighPrecisionResults) {
    // 1/3 and 2/3 with as many digits as the FLT places ask for; 0.1 + 0.2 is exactly 0.3.
    struct Case {
        const char* A;
        int Code;
        const char* B;
        int Places;
        const char* Text;
    } cases[] = {
        {"L1", opDivide, "L3", 20, "0.33333333333333333333"},
        {"L2", opDivide, "L3", 20, "0.66666666666666666667"},
        {"L1", opDivide, "L3", 6, "0.333333"},
        {"L1", opDivide, "L7", 24, "0.142857142857142857142857"},
        {"L0.1", opAdd, "L0.2", 20, "0.3"},
        {"L2", opMultiply, "L0.5", 6, "1"},
        {"L5", opSubtract, "L-3", 6, "8"},
        {"L-5", opSubtract, "L3", 6, "-8"},
        {"L1", opAdd, "1e-15", 20, "1.000000000000001"},
    };
    for (const auto& c : cases) {
        // FltPlaces alone sets how many digits a high-precision result shows. The last digit
        // rounds, so 2/3 at 20 places ends in 7, and adding a plain real such as 1e-15 keeps its
        // small term.
        Display().FltPlaces = c.Places;
        TSimple r;
        ASSERT_TRUE(Operate(r, *Val(c.A), *Val(c.B), c.Code)) << c.A;
        TResultText t = ResultText(r);
        EXPECT_EQ(t.Text, c.Text) << c.A << " op" << c.Code << " " << c.B << " at " << c.Places;
        EXPECT_EQ(t.Exponent, "");
    }
}

TEST_F(FormatTest, AWholeHighPrecisionResultPrintsAsTheSameNumberTyped) {
    struct Case {
        const char* A;
        int Code;
        const char* B;
        const char* Typed;
    } cases[] = {
        {"L100", opMultiply, "L100", "L10000"},
        {"L20000", opAdd, "L10000", "L30000"},
        {"L49999995000000", opAdd, "L10000000", "L50000005000000"},
        {"L1000000", opMultiply, "L1000000", "L1000000000000"},
        {"L0.5", opMultiply, "L20000", "L10000"},
        {"L90000", opDivide, "L3", "L30000"},
        {"L12345.5", opAdd, "L4.5", "L12350"},
        {"L100", opMultiply, "10000", "L1000000"}, // a real operand read as a large number
    };
    // A whole result must print exactly as the same number typed in, at both 6 and 20 FLT places,
    // with no stray exponent. The last case mixes in a plain real operand.
    for (int places : {6, 20}) {
        Display().FltPlaces = places;
        for (const auto& c : cases) {
            TSimple r;
            ASSERT_TRUE(Operate(r, *Val(c.A), *Val(c.B), c.Code)) << c.A;
            const TResultText computed = ResultText(r), typed = ResultText(*Val(c.Typed));
            EXPECT_EQ(computed.Text, typed.Text) << c.A << " op" << c.Code << " " << c.B;
            EXPECT_EQ(computed.Exponent, typed.Exponent) << c.A << " op" << c.Code << " " << c.B;
        }
    }
    Display().FltPlaces = 6;
    TSimple r;
    // At 6 places, 10000 from a product still prints in full and without an exponent.
    ASSERT_TRUE(Operate(r, *Val("L100"), *Val("L100"), opMultiply));
    EXPECT_EQ(ResultText(r).Text, "10000");
    EXPECT_EQ(ResultText(r).Exponent, "");
}

TEST_F(FormatTest, TextJoinsUseTheInstalledFormatter) {
    // Once installed, joins to text format numbers with the current display settings, here FIX
    // with 2 places.
    InstallResultFormatter(values.State());
    SetDisplayMode(true, false, false);
    struct Case {
        const char* Left;
        const char* Right;
        const char* Text;
    } cases[] = {
        {"\"x = \"", "0.3333333", "x = 0.33"},
        {"\"n\"", "1.5e20", "n150000000000000.006"}, // mantissa, then exponent
        {"\"a = \"", "L5", "a = 5"},
        {"\"a = \"", "L0.125", "a = 0.125"},
        {"\"v\"", "nan", "vNAN"},
    };
    // A number with an exponent is joined as mantissa then exponent digits, so 1.5e20 adds
    // 150000000000000.00 followed by 6.
    for (const auto& c : cases) {
        TSimple r;
        ASSERT_TRUE(JoinText(r, *Val(c.Left), *Val(c.Right))) << c.Right;
        EXPECT_EQ(r.GetText(), c.Text) << c.Right;
    }
    TSimple r;
    // fnStr uses the same FIX 2 setting and gives two decimals.
    ASSERT_TRUE(ApplyFunction(r, *Val("-0.5"), fnStr));
    EXPECT_EQ(r.GetText(), "-0.50");
}

} // namespace
} // namespace quorbel
