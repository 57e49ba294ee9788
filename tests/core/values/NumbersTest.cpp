/*
 * Unit tests for the number value type: the kind and contents each setter leaves, deep copying and
 * moving, counting and nesting depth, digit parsing at several radixes, null tests, pair classes,
 * conversions to reals and 64-bit integers, literal reading, the per-scope value state, change
 * tracing and the dump format. Values are built from short literals by Val and checked through
 * their Dump text, so every expectation is a dump string. Each test runs inside fresh error,
 * program and value-state scopes held by the fixture.
 */
#include "values/Numbers.h"

#include <cmath>
#include <functional>
#include <stdexcept>

#include <gtest/gtest.h>

#include "ValueBuilder.h"
#include "calc/Errors.h"
#include "values/Large.h"
#include "values/Simple.h"
#include "worksheet/State.h"

namespace quorbel {
namespace {

using test::Dump;
using test::Val;

// The three scopes give every test its own error record, program state and value state, so a
// setting changed in one test, such as the large-digit count, does not reach the next.
class NumbersTest : public ::testing::Test {
protected:
    TErrorsScope errors;
    TProgramStateScope program;
    TValueStateScope values;
    uint16_t Code() { return errors.Get().Pending().Code; }
};

// Each case builds its start value, applies one setter and compares the dump; start values differ
// in kind from the result so leftover contents would show. In a dump the kinds come first, joined
// by "|", so "real|integer 4 7" is the real 4 followed by the integer 7.
TEST_F(NumbersTest, EachSetterLeavesItsKindAndContents) {
    struct Case {
        const char* Name;
        const char* Start;
        std::function<void(TNumber&)> Set;
        const char* Expected;
    };
    const Case cases[] = {
        {"SetReal", "[1]", [](TNumber& v) { v.SetReal(1.5); }, "real 1.5"},
        {"SetInt is a real", "\"x\"", [](TNumber& v) { v.SetInt(3); }, "real 3"},
        {"SetBoolean", "7", [](TNumber& v) { v.SetBoolean(true); }, "real|boolean TRUE"},
        {"SetUndefined", "7", [](TNumber& v) { v.SetUndefined(); }, "undefined"},
        {"SetInvalid", "[1, 2]", [](TNumber& v) { v.SetInvalid(); }, "invalid"},
        {"SetInteger keeps the rest", "2.5", [](TNumber& v) { v.SetInteger(7); }, "integer 7"},
        {"SetRealBits adds", "2.5", [](TNumber& v) { v.SetInteger(7), v.SetRealBits(4); },
         "real|integer 4 7"},
        {"SetIndex adds", "[1]", [](TNumber& v) { v.SetIndex(2); }, "field|index 2 [1]\n  real 1"},
        {"MarkBoolean", "0", [](TNumber& v) { v.MarkBoolean(); }, "real|boolean FALSE"},
        {"MarkField", "1", [](TNumber& v) { v.MarkField(); }, "real|field 1 [0]"},
        {"ClearKind", "1", [](TNumber& v) { v.ClearKind(); }, "empty"},
        {"SetText", "[1]", [](TNumber& v) { v.SetText("a\"b\x01"); }, "text \"a\\\"b\\x01\""},
        {"AppendText", "\"ab\"", [](TNumber& v) { v.AppendText("cd"); }, "text \"abcd\""},
        {"AppendValueText of itself", "\"ab\"", [](TNumber& v) { v.AppendValueText(v); },
         "text \"abab\""},
        {"AppendValueText of a number", "\"ab\"", [](TNumber& v) { v.AppendValueText(*Val("5")); },
         "text \"ab\""},
        {"SetLength on TSimple clears", "\"ab\"", [](TNumber& v) { v.SetLength(2); },
         "field [2]\n  empty\n  empty"},
        {"Clear", "[[1], \"x\"]", [](TNumber& v) { v.Clear(); }, "empty"},
    };
    for (const auto& c : cases) {
        auto v = Val(c.Start);
        c.Set(*v);
        EXPECT_EQ(Dump(*v), c.Expected) << c.Name;
    }
    // SetLength fills new elements with the dynamic type of the value it is called on: TNumber
    // elements for a plain TNumber, TSimple elements for a TSimple.
    TNumber plain;
    plain.SetLength(1);
    EXPECT_EQ(typeid(*plain.Items[0]), typeid(TNumber));
    TSimple simple;
    simple.SetLength(1);
    EXPECT_EQ(typeid(*simple.Items[0]), typeid(TSimple));
    EXPECT_FALSE(ErrorPending());
}

TEST_F(NumbersTest, AssignCopiesDeeplyAndIndependently) {
    auto source = Val("[[1, 2], [\"x\", L-12.5]]");
    const std::string before = Dump(*source);
    TSimple copy;
    copy.SetText("old");
    copy.Assign(*source);
    EXPECT_EQ(Dump(copy), before);
    // Changing a real, a text and a limb in the copy must leave the source's dump unchanged, so no
    // element or limb storage may be shared.
    copy.Items[0]->Items[1]->SetReal(99);
    copy.Items[1]->Items[0]->AppendText("yz");
    // Limbs[0] is the lowest limb: -12.5 is held as -12 and 5000 at exponent -4, so setting the
    // low limb to 1 makes the copy -12.0001.
    copy.Items[1]->Items[1]->Limbs[0] = 1;
    EXPECT_EQ(Dump(*source), before);
    EXPECT_EQ(Dump(*copy.Items[0]), "field [2]\n  real 1\n  real 99");

    // Copying an element over its own field must not read released memory.
    copy.Assign(*copy.Items[1]);
    EXPECT_EQ(Dump(copy), "field [2]\n  text \"xyz\"\n  large -12.0001 [-12 1 exp -4]");
    copy.Assign(copy);
    EXPECT_EQ(copy.Count(), 2);
}

TEST_F(NumbersTest, AssignFollowsTheLimbRules) {
    auto large = Val("L123456789.5");
    // 123456789.5 takes four limbs of four decimal digits (1, 2345, 6789, 5000), so the highest
    // used index is 3.
    ASSERT_EQ(large->HighIndex, 3);
    TSimple dest;
    dest.Assign(*large);
    // LargeLimbs is 7 by default, more than the four used limbs, so the copy is padded to 7.
    EXPECT_EQ(dest.Limbs.size(), 7u) << "at least LargeLimbs limbs";
    EXPECT_EQ(dest.Capacity, 7);
    EXPECT_EQ(Dump(dest), Dump(*large));

    // Eight digits give LargeLimbs 3, fewer than the four used limbs, so the copy keeps all four.
    values.State().SetLargeDigits(8);
    dest.Assign(*large);
    EXPECT_EQ(dest.Limbs.size(), 4u) << "the used limbs when there are more";

    // Assigning a plain real resets every large-number field: no limbs, capacity 0, HighIndex -1
    // and exponent 0.
    dest.Assign(*Val("2"));
    EXPECT_TRUE(dest.Limbs.empty());
    EXPECT_EQ(dest.Capacity, 0);
    EXPECT_EQ(dest.HighIndex, -1);
    EXPECT_EQ(dest.Exponent, 0);
    EXPECT_EQ(Dump(dest), "real 2");

    // A half-read digit string keeps its digits in a copy.
    TSimple digits, digitsCopy;
    // Radix 16 leaves the parse in the digits form rather than the limbed large form.
    EXPECT_TRUE(digits.ParseDigits("-0.5", 16));
    digitsCopy.Assign(digits);
    EXPECT_EQ(Dump(digitsCopy), "digits -05 exp -1");
}

TEST_F(NumbersTest, MoveFromTakesOverAndEmptiesTheSource) {
    auto field = Val("[1, [2, 3]]");
    TSimple target;
    target.MoveFrom(*field);
    EXPECT_EQ(Dump(target), "field [2]\n  real 1\n  field [2]\n    real 2\n    real 3");
    EXPECT_EQ(Dump(*field), "empty");
    // Moving from one of the target's own elements must take its contents before the target's old
    // elements are released.
    target.MoveFrom(*target.Items[1]);
    EXPECT_EQ(Dump(target), "field [2]\n  real 2\n  real 3");
}

TEST_F(NumbersTest, CountDepthAndRelease) {
    struct Case {
        const char* Value;
        int Count, Depth;
    } cases[] = {
        {"5", 0, 0}, {"[]", 0, 0}, {"[1, 2]", 2, 1}, {"[[1], [2]]", 2, 2}, {"[[[1]]]", 1, 3}};
    // Count is the number of top-level elements, 0 for a scalar; Depth is the nesting level, 0 for
    // a scalar and for an empty field, 3 for [[[1]]].
    for (const auto& c : cases) {
        auto v = Val(c.Value);
        EXPECT_EQ(v->Count(), c.Count) << c.Value;
        EXPECT_EQ(v->Depth(), c.Depth) << c.Value;
    }

    std::unique_ptr<TNumber> owned = Val("[[1, 2], 3]");
    // Release frees the whole tree and nulls the pointer; a null pointer is accepted.
    Release(owned);
    EXPECT_EQ(owned, nullptr);
    std::unique_ptr<TNumber> none;
    Release(none);

    // Nesting far deeper than any stack would take recursively.
    auto deep = std::make_unique<TSimple>();
    TNumber* tip = deep.get();
    for (int i = 0; i < 200000; ++i) {
        tip->SetLength(1);
        tip = tip->Items[0].get();
    }
    tip->SetReal(1);
    EXPECT_EQ(deep->Depth(), 200000);
    TSimple copy;
    copy.Assign(*deep);
    EXPECT_EQ(copy.Depth(), 200000);
    // Destroying the chain must also get through all 200000 levels.
    deep.reset();
}

TEST_F(NumbersTest, ParseDigitsReadsSignsPointsAndRadixes) {
    struct Case {
        const char* Text;
        int Radix;
        bool Ok;
        uint16_t Error;
        const char* Expected;
    } cases[] = {
        {"-0.5", 10, true, 0, "large -0.5000 [-5000 exp -4]"},
        {"-0.5", 16, true, 0, "digits -05 exp -1"},
        {"007.50", 10, true, 0, "large 7.5000 [7 5000 exp -4]"},
        {"123456789", 10, true, 0, "large 123456789 [1 2345 6789 exp 0]"},
        {"  --7", 10, true, 0, "large -7 [-7 exp 0]"},
        {"$ff", 10, true, 0, "digits FF exp 0"},
        {"zZ", 36, true, 0, "digits ZZ exp 0"},
        {"101", 1, true, 0, "large 101 [101 exp 0]"},
        {"1.2.3", 10, false, ErrWrongDot, "digits 12 exp -1"},
        {"12a", 10, false, ErrInvalidNumberChar, "digits 12 exp 0"},
        {"12 ", 10, false, ErrInvalidNumberChar, "digits 12 exp 0"},
        {"19", 8, false, ErrInvalidNumberChar, "digits 1 exp 0"},
        {"1+2", 10, false, ErrInvalidNumberChar, "digits 1 exp 0"},
        {"12", 37, false, ErrRadixRange, "digits 12 exp 0"},
        {"", 10, true, 0, "large 0 [ exp 0]"},
    };
    // A fresh error scope and a target holding old text show, on failure, the digits read before
    // the bad character and the error raised. Radix-10 reads and the radix-1 case end in the
    // limbed large form, other radixes in the digits form; a "$" prefix reads hex even at radix
    // 10, and radix 37 raises ErrRadixRange.
    for (const auto& c : cases) {
        TErrorsScope scope;
        TSimple v;
        v.SetText("old");
        EXPECT_EQ(v.ParseDigits(c.Text, c.Radix), c.Ok) << c.Text;
        EXPECT_EQ(scope.Get().Pending().Code, c.Error) << c.Text;
        EXPECT_EQ(Dump(v), c.Expected) << c.Text << " radix " << c.Radix;
    }

    // Reading is not limited by the precision.
    std::string pi = "3.";
    for (int i = 0; i < 100; ++i)
        pi += char('0' + i % 10);
    TSimple v;
    ASSERT_TRUE(v.ParseDigits(pi, 10));
    // 101 digits: the leading 3 and all 100 fraction digits, though the default is 24 large
    // digits.
    EXPECT_EQ(DigitCount(v), 101);
    EXPECT_EQ(LargeToText(v, 10, 1000).Digits, pi);
}

TEST_F(NumbersTest, IsNullByKind) {
    struct Case {
        const char* Value;
        bool Null;
    } cases[] = {
        {"4.9e-16", true}, {"-4.9e-16", true}, {"1e-15", false},  {"0", true},
        {"nan", false},    {"FALSE", true},    {"TRUE", false},   {"undefined", false},
        {"L0.000", true},  {"L-0", true},      {"L0.001", false}, {"L", true},
    };
    // Among these, 0 and magnitude 4.9e-16 are null but 1e-15 is not, NaN is not null, FALSE is
    // and TRUE is not, and large zero in every form, even with no digits, is null.
    for (const auto& c : cases)
        EXPECT_EQ(Val(c.Value)->IsNull(), c.Null) << c.Value;
    TSimple integer;
    integer.SetInteger(0);
    EXPECT_TRUE(integer.IsNull());
    integer.SetInteger(-3);
    EXPECT_TRUE(integer.IsNotNull());

    // Text, fields, empty and invalid values have no null test and throw; SetRuntimeError turns
    // the exception into a pending ErrFreeText whose text wraps the message.
    for (const char* value : {"\"0\"", "[0]", "empty", "invalid"}) {
        try {
            Val(value)->IsNull();
            ADD_FAILURE() << value << " has no null test";
        } catch (const std::exception& e) {
            EXPECT_STREQ(e.what(), "Undefined type in Null Test");
            SetRuntimeError(e);
        }
    }
    EXPECT_EQ(Code(), ErrFreeText);
    EXPECT_EQ(errors.Get().ErrorText(ErrFreeText), "Runtime error < Undefined type in Null Test >");
}

// A boolean with a real counts as two reals; a large number beside a real or boolean gives
// pcLargeReal or pcRealLarge by side; fields, text against a number, undefined and empty fall to
// pcOther.
TEST_F(NumbersTest, PairClasses) {
    struct Case {
        const char* Left;
        const char* Right;
        int Class;
    } cases[] = {
        {"TRUE", "FALSE", pcBooleans}, {"TRUE", "2", pcReals},      {"1", "2", pcReals},
        {"L1", "L2", pcLarges},        {"\"a\"", "\"b\"", pcTexts}, {"L1", "3", pcLargeReal},
        {"3", "L1", pcRealLarge},      {"L1", "TRUE", pcLargeReal}, {"[1]", "[2]", pcOther},
        {"\"a\"", "1", pcOther},       {"undefined", "1", pcOther}, {"empty", "1", pcOther},
    };
    for (const auto& c : cases)
        EXPECT_EQ(PairClass(*Val(c.Left), *Val(c.Right)), c.Class) << c.Left << " " << c.Right;
}

TEST_F(NumbersTest, ReadingAsNumbers) {
    // AsInteger truncates toward zero, for large numbers too: -2.9 gives -2.
    EXPECT_EQ(Val("-2.9")->AsInteger(), -2);
    EXPECT_EQ(Val("2.9")->AsInteger(), 2);
    EXPECT_EQ(Val("nan")->AsInteger(), 0) << "low half of the 64-bit indefinite";
    // Every digit an extended number holds, and the fraction cut off as for reals.
    EXPECT_DOUBLE_EQ(static_cast<double>(Val("L1.23456789")->AsReal()), 1.23456789);
    EXPECT_EQ(Val("L-99999999.9")->AsInteger(), -99999999);
    EXPECT_EQ(Val("\"7\"")->AsReal(), 0);
    EXPECT_EQ(Val("\"7\"")->GetText(), "7");
    EXPECT_EQ(Val("7")->GetText(), "");
    TSimple index;
    index.SetLength(3);
    index.SetIndex(1);
    EXPECT_EQ(index.AsReal(), 1) << "an addressed field reads as its index";
    EXPECT_FALSE(ErrorPending());

    // A high-precision number far below the double range reads as 0 without writing out
    // its zeros.
    TSimple tiny;
    // A large number built by hand with one limb at exponent -400000000 reads as 0, and its dump
    // shows only limbs and exponent.
    tiny.Limbs = {5000};
    tiny.HighIndex = 0;
    tiny.Exponent = -400000000;
    tiny.Kind = nkLarge;
    EXPECT_EQ(tiny.AsReal(), 0);
    EXPECT_EQ(Dump(tiny), "large [5000 exp -400000000]");
    tiny.Exponent = 400000000;
    EXPECT_EQ(tiny.AsReal(), HUGE_VALL);

    // A field has no single real: AsReal and AsInteger give 0 and raise ErrFieldNotApplicable;
    // clearing between the calls shows the second raising it again.
    EXPECT_EQ(Val("[1]")->AsReal(), 0);
    EXPECT_EQ(Code(), ErrFieldNotApplicable);
    errors.Get().ClearError();
    EXPECT_EQ(Val("[1]")->AsInteger(), 0);
    EXPECT_EQ(Code(), ErrFieldNotApplicable);
}

TEST_F(NumbersTest, ToDoubleGivesADefinedNumberForEveryKind) {
    struct Case {
        const char* Value;
        bool Ok;
        long double Expected;
    } cases[] = {
        {"2.5", true, 2.5L},    {"TRUE", true, 1},        {"L-0.25", true, -0.25L},
        {"\"12\"", true, 12},   {"\" 1e3\"", true, 1000}, {"[5]", true, 0},
        {"undefined", true, 0}, {"empty", true, 0},       {"invalid", true, 0},
    };
    for (const auto& c : cases) {
        long double out = 12345;
        EXPECT_EQ(Val(c.Value)->ToDouble(out), c.Ok) << c.Value;
        EXPECT_EQ(out, c.Expected) << c.Value;
    }
    TSimple text;
    text.SetText("12\t\r\n ");
    long double out = 0;
    EXPECT_TRUE(text.ToDouble(out)) << "trailing control characters are cut";
    EXPECT_EQ(out, 12);
    TSimple integer;
    integer.SetInteger(-4);
    EXPECT_TRUE(integer.ToDouble(out));
    EXPECT_EQ(out, -4);
    EXPECT_FALSE(ErrorPending());

    text.SetText("12a");
    EXPECT_FALSE(text.ReadDouble(out));
    EXPECT_EQ(Dump(text), "text \"12a\"") << "ReadDouble leaves the operand alone";
    EXPECT_FALSE(text.ToDouble(out));
    EXPECT_EQ(Dump(text), "empty");
    EXPECT_EQ(Code(), ErrInvalidNumberChar);
}

TEST_F(NumbersTest, SixtyFourBitConversions) {
    const long double nan = std::nanl("");
    struct Case {
        long double X;
        int64_t Trunc, Round;
    } cases[] = {
        {-2.7L, -2, -3},
        {2.5L, 2, 2},
        {3.5L, 3, 4},
        {-2.5L, -2, -2},
        {-3.5L, -3, -4},
        {0.49999999999999994L, 0, 0},
        {9223372036854775807.0L, INT64_MAX, INT64_MAX},
        {-9223372036854775808.0L, INT64_MIN, INT64_MIN},
        {9223372036854775808.0L, INT64_MIN, INT64_MIN},
        {-9223372036854775809.0L, INT64_MIN, INT64_MIN},
        {1e19L, INT64_MIN, INT64_MIN},
        {HUGE_VALL, INT64_MIN, INT64_MIN},
        {-HUGE_VALL, INT64_MIN, INT64_MIN},
        {nan, INT64_MIN, INT64_MIN},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(TruncToInt64(c.X), c.Trunc) << static_cast<double>(c.X);
        EXPECT_EQ(RoundToInt64(c.X), c.Round) << static_cast<double>(c.X);
    }
}

// Only a full decimal literal passes: trailing spaces, commas, "inf", hex prefixes and missing
// mantissa or exponent digits fail. Exponent overflow gives signed HUGE_VALL and underflow gives
// 0, both counted as success.
TEST_F(NumbersTest, ReadRealTextAcceptsLiteralsOnly) {
    struct Case {
        const char* Text;
        bool Ok;
        long double Expected;
    } cases[] = {
        {"1.5e3", true, 1500},
        {".5", true, 0.5L},
        {"5.", true, 5},
        {"  7", true, 7},
        {"+3", true, 3},
        {"-2E-2", true, -0.02L},
        {"0.1", true, 0.1L},
        {"1e5000", true, HUGE_VALL},
        {"-1e5000", true, -HUGE_VALL},
        {"1e-5000", true, 0},
        {"", false, 0},
        {"-", false, 0},
        {".", false, 0},
        {"1e", false, 0},
        {"e5", false, 0},
        {"1.2.3", false, 0},
        {"12 ", false, 0},
        {"1,5", false, 0},
        {"inf", false, 0},
        {"0x10", false, 0},
    };
    for (const auto& c : cases) {
        long double out = 0;
        EXPECT_EQ(ReadRealText(c.Text, out), c.Ok) << c.Text;
        if (c.Ok) {
            EXPECT_EQ(out, c.Expected) << c.Text;
        }
    }
}

TEST_F(NumbersTest, ValueStateStartsFreshInEveryScope) {
    TValueState& state = values.State();
    EXPECT_EQ(&ValueState(), &state);
    EXPECT_EQ(state.LargeDigits, 24);
    EXPECT_EQ(state.LargeLimbs, 7);
    EXPECT_TRUE(state.AngleRadians);
    EXPECT_FALSE(state.HighPrecisionMode);
    // Entry i is 1e6 / (1000 + i): 1000 at 0, 1e6/1003 at 3, 100 at 9000.
    ASSERT_EQ(state.Reciprocals.size(), 9001u);
    EXPECT_EQ(state.Reciprocals[0], 1000.0);
    EXPECT_EQ(state.Reciprocals[9000], 100.0);
    EXPECT_EQ(state.Reciprocals[3], static_cast<double>(1e6L / 1003));
    struct Case {
        int Digits, Limbs;
    } cases[] = {{24, 7}, {25, 8}, {27, 8}, {28, 8}, {29, 9}, {4, 2}, {1, 2}};
    // LargeLimbs is the digit count divided by 4, rounded up, plus one: 24 gives 6 + 1 = 7, 29
    // gives 8 + 1 = 9, and 1 or 4 give 1 + 1 = 2.
    for (const auto& c : cases) {
        state.SetLargeDigits(c.Digits);
        EXPECT_EQ(state.LargeLimbs, c.Limbs) << c.Digits;
    }

    // An inner scope starts from defaults with radians on; closing it brings back the outer state
    // with its changed setting.
    state.AngleRadians = false;
    {
        TValueStateScope inner;
        EXPECT_TRUE(ValueState().AngleRadians);
    }
    EXPECT_FALSE(ValueState().AngleRadians);
}

// Only values flagged DF::Traced report to the installed trace; SetReal, SetInt and Assign each
// report the new contents, and the unflagged value stays silent.
TEST_F(NumbersTest, TracedValuesReportTheirChanges) {
    struct Recorder : IValueTrace {
        void ValueChanged(const TNumber& v) override { seen.push_back(Dump(v)); }
        std::vector<std::string> seen;
    } recorder;
    values.State().Trace = &recorder;
    TSimple traced, quiet;
    traced.DebugFlags |= DF::Traced;
    traced.SetReal(1);
    traced.SetInt(2);
    traced.Assign(*Val("\"t\""));
    quiet.SetReal(3);
    EXPECT_EQ(recorder.seen, (std::vector<std::string>{"real 1", "real 2", "text \"t\""}));
}

// DumpValue indents each nesting level by two spaces and ends every line, the last included, with
// a newline; a field shows its element count in brackets, an indexed field its index before that.
TEST_F(NumbersTest, DumpShowsEveryKindNested) {
    auto v = Val("[1.5, [TRUE, \"a\\b\"], undefined, L-0.05, [], nan, -inf]");
    v->Items[1]->SetIndex(0);
    const char* expected = "field [7]\n"
                           "  real 1.5\n"
                           "  field|index 0 [2]\n"
                           "    real|boolean TRUE\n"
                           "    text \"a\\\\b\"\n"
                           "  undefined\n"
                           "  large -0.0500 [-500 exp -4]\n"
                           "  field [0]\n"
                           "  real nan\n"
                           "  real -inf\n";
    EXPECT_EQ(DumpValue(*v), expected);
}

} // namespace
} // namespace quorbel
