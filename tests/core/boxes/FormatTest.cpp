#include "boxes/ResultFormat.h"

#include <string>

#include <gtest/gtest.h>

#include "calc/Errors.h"
#include "values/Large.h"
#include "worksheet/State.h"

namespace quorbel {
namespace {

class FormatTest : public ::testing::Test {
protected:
    std::string Format(double x, std::string_view format) {
        TNumber v;
        v.SetReal(x);
        return FormatValue(v, format, ValueState().Display.Load(), {7, 3});
    }

    TErrorsScope errors;
    TValueStateScope values;
};

TEST_F(FormatTest, PatternsCodesAndLiteralText) {
    struct Case {
        const char* Format;
        double X;
        std::string Expected;
    } cases[] = {
        // The number pattern: '#.' and n "#" is fixed with n places; any other "#" keeps the
        // display's form.
        {"#.##", 3.14159, "3.14"},
        {"#.###", 3.14159, "3.142"},
        {"#.### m", 2.5, "2.500 m"},
        {"#", 3.14159, "3.14159"},
        {"x = #", 0.1, "x = 0.1"},
        // Without "#" the whole format is the prefix, codes and all.
        {"Total", 3.14159, "Total3.14159"},
        {"\\x", 3.14159, "\\x3.14159"},
        {"", 2, "2"},
        // Unit prefixes: the value is scaled and the letter follows, after the blanks that
        // stand behind the last code.
        {"U = #.##\\k V", 12345.678, "U = 12.35 kV"},
        {"#.##\\k  V", 12345.678, "12.35  kV"},
        {"#\\x", 3.14159, "3.14159"},
        {"#\\M", 2.5e6, "2.5M"},
        // "\+" and "\-" scale only above (below) the prefix's exponent, as the engineering
        // form writes it.
        {"#\\-m V", 0.0001, "0.1 mV"},
        {"#\\-m V", 0.5, "0.5 V"},
        {"#\\+k", 12345, "12345"},
        {"#\\+k", 1234567, "1234.57k"},
        // Exponent, radix and digit codes.
        {"#\\^", 12345, "12.345e3"},
        {"#\\^", 5, "5"},
        {"#\\3", 12345.678, "12.3k"},
        {"#\\$", 255, "FF"},
        {"#\\$", -1, "F-"},
        {"#\\b", 5, "101"},
        {"#\\o", 8, "10"},
        {"#\\b", -1, "BIN out of range!"},
        // Without a prefix code an exponent becomes a unit letter, or "^" and the exponent.
        {"#", 1e20, "100000000000000M"},
        {"#", 1e-20, "1^-20"},
        // Dates: days since 30 December 1899.
        {"#\\D\"dd.mm.yyyy\"", 45000, "15.03.2023"},
        {"on #\\D\"d mmm yy, hh:nn\"", 45000.75, "on 15 Mar 23, 18:00"},
        {"#\\D", 45000.5, "15/03/2023 12:00:00"},
        {"#\\D", 1e12, "?"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Format);
        EXPECT_EQ(Format(c.X, c.Format), c.Expected);
        EXPECT_FALSE(ErrorPending());
    }
}

TEST_F(FormatTest, EveryUnitPrefixScalesByItsPower) {
    struct Case {
        char Letter;
        int Power;
        std::string Shown;
    } cases[] = {
        {'Y', 24, "Y"},  {'Z', 21, "Z"},  {'E', 18, "E"},       {'P', 15, "P"},  {'T', 12, "T"},
        {'G', 9, "G"},   {'M', 6, "M"},   {'k', 3, "k"},        {'h', 2, "h"},   {'x', 0, ""},
        {'c', -2, "c"},  {'m', -3, "m"},  {'\xB5', -6, "\xB5"}, {'n', -9, "n"},  {'p', -12, "p"},
        {'f', -15, "f"}, {'a', -18, "a"}, {'z', -21, "z"},      {'y', -24, "y"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Letter);
        const std::string format = std::string("#\\") + c.Letter;
        EXPECT_EQ(Format(2.5 * std::pow(10.0, c.Power), format), "2.5" + c.Shown);
    }
    EXPECT_FALSE(ErrorPending());
}

TEST_F(FormatTest, UnknownCodesReport217AndTheRestStillApplies) {
    struct Case {
        const char* Format;
        std::string Expected;
    } cases[] = {
        {"\\q", "\\q3.14159"},
        {"#.##\\q", "3.14"},
        {"#\\d V", "3.14159 V"},
        {"#\\\\", "3.14159"},
        {"#.##\\q\\k", "0.00k"},
        // A format may end anywhere: a lone "\", "\+" or "\-" at its end is an unknown code.
        {"#.##\\", "3.14"},
        {"#\\+", "3.14159"},
        {"#\\-", "3.14159"},
        {"#\\+q", "3.14159"},
        // An open date pattern takes the rest of the format; the locale's form is used.
        {"#\\D\"dd.mm", "02/01/1900 03:23:53"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Format);
        ClearErrorAll();
        EXPECT_EQ(Format(3.14159, c.Format), c.Expected);
        const TError e = Errors().Pending();
        EXPECT_EQ(e.Code, ErrInvalidBoxOption);
        EXPECT_EQ(e.Col, 7);
        EXPECT_EQ(e.Row, 3);
    }
}

TEST_F(FormatTest, CodesChangeTheDisplaySettingsOnlyForTheValue) {
    TDisplaySettings& d = ValueState().Display;
    Format(12345.678, "#.##\\3\\^");
    EXPECT_TRUE(d.FltMode);
    EXPECT_FALSE(d.EngMode);
    EXPECT_EQ(d.Places, 6);
    EXPECT_EQ(d.FltPlaces, 6);
    EXPECT_EQ(d.FixPlaces, 2);
    // FIX 2 in force: "#" keeps it.
    d.FltMode = false;
    d.Places = 2;
    EXPECT_EQ(Format(2, "#"), "2.00");
}

// A number writer that notes the engineering setting in force while a value is formatted.
bool engModeSeen = false;
TRealText NoteEngMode(double) {
    engModeSeen = ValueState().Display.EngMode;
    return {"1", ""};
}

TEST_F(FormatTest, FormatsWithTheSettingsItIsGivenAndLeavesThoseInForceAlone) {
    // The settings given decide, not those in force (FLT 6 here).
    TDisplayMode fix2;
    fix2.FltMode = false;
    fix2.Places = fix2.FixPlaces = 2;
    TNumber v;
    v.SetReal(2);
    EXPECT_EQ(FormatValue(v, "#", fix2), "2.00");
    EXPECT_EQ(FormatValue(v, "#", ValueState().Display.Load()), "2");
    // A code that asks for the engineering form never switches it on for everyone else, not
    // even for the length of the call (the calculation thread formats display statements).
    TFormatContext context;
    context.Formatter = NoteEngMode;
    v.SetReal(12345);
    FormatValue(v, "#\\+k", ValueState().Display.Load(), context);
    EXPECT_FALSE(engModeSeen);
    EXPECT_FALSE(ValueState().Display.EngMode);
}

TEST_F(FormatTest, OtherKinds) {
    TNumber t, f, u, big, field;
    t.SetBoolean(true);
    f.SetBoolean(false);
    u.SetUndefined();
    field.SetLength(2);
    const TDisplayMode shown = ValueState().Display.Load();
    EXPECT_EQ(FormatValue(t, "#", shown), "TRUE");
    EXPECT_EQ(FormatValue(f, "is #!", shown), "is FALSE!");
    EXPECT_EQ(FormatValue(u, "#", shown), "?");
    EXPECT_EQ(FormatValue(field, "", shown), "?");
    // A high-precision number keeps its own form: the number pattern is not applied.
    ASSERT_TRUE(LargeFromReal(big, 1234.5678));
    EXPECT_EQ(FormatValue(big, "#.# V", shown), LargeShownText(big, 6).Digits + " V");
    ASSERT_TRUE(LargeFromReal(big, 1.5e-300));
    const TLargeText text = LargeShownText(big, 6);
    ASSERT_NE(text.Exponent, "0");
    EXPECT_EQ(ReplaceExponentMark(FormatValue(big, "#\\k", shown)),
              text.Digits + " 10^" + text.Exponent);
}

TEST(ResultTextTest, ExponentMarkAndResetText) {
    EXPECT_EQ(ReplaceExponentMark("1.5\\^\\12\\"), "1.5 10^12");
    EXPECT_EQ(ReplaceExponentMark("a\\^\\-3\\ V\\"), "a 10^-3 V\\");
    EXPECT_EQ(ReplaceExponentMark("12.5"), "12.5");
    EXPECT_EQ(ReplaceExponentMark("\\^\\"), " 10^");

    EXPECT_EQ(ResetTextOf("U = #.##\\k V"), "U = ");
    EXPECT_EQ(ResetTextOf("Total"), "Total");
    EXPECT_EQ(ResetTextOf("#.##"), "?");
    EXPECT_EQ(ResetTextOf(""), "?");
}

} // namespace
} // namespace quorbel
