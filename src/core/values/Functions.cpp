// The scalar built-in functions, the random generator and the date-time serial numbers.

#include <chrono>
#include <cmath>
#include <ctime>
#include <unordered_set>

#include "calc/Errors.h"
#include "values/Fields.h"
#include "values/Large.h"
#include "values/Simple.h"

namespace quorbel {

namespace {

// These are pi/180 and 180/pi to long double precision.
constexpr long double DegToRad = 0.017453292519943295769L;
constexpr long double RadToDeg = 57.295779513082320877L;
// The base of exp, as the power routine has always been given it.
constexpr long double EulerE = 2.718281828459045L;

// Days from 1 January 1970 to 30 December 1899, day 0 of the date-time serial numbers.
constexpr int64_t SerialEpoch = -25569;
// 24 × 60 × 60 × 1000 milliseconds.
constexpr int64_t MillisecondsPerDay = 86400000;

bool Fail(uint16_t code) {
    SetErrorKeepPosition(code);
    return false;
}

// The long double working value is narrowed to double here. The function always returns true, so
// switch cases can return it directly.
bool SetRealResult(TNumber& result, long double x) {
    result.SetReal(static_cast<double>(x));
    return true;
}

// The angle mode is read from the shared value state on every call. AngleIn turns a degree
// argument into radians for the trigonometric library, and AngleOut turns a result back into
// degrees.
bool Radians() {
    return ValueState().AngleRadians.load(std::memory_order_relaxed);
}
long double AngleIn(long double x) {
    return Radians() ? x : x * DegToRad;
}
long double AngleOut(long double x) {
    return Radians() ? x : x * RadToDeg;
}

// Civil date <-> days since 1 January 1970, proleptic Gregorian.
int64_t DaysFromCivil(int64_t y, int64_t m, int64_t d) {
    // Years start in March so that the leap day comes last; an era is a 400-year cycle of 146097
    // days. Trace for 1 January 1970: y becomes 1969, era 4, yoe 369, doy 306, doe 135080, and
    // 4·146097 + 135080 − 719468 = 0.
    y -= m <= 2;
    int64_t era = (y >= 0 ? y : y - 399) / 400;
    int64_t yoe = y - era * 400;
    int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468;
}

// Inverse of DaysFromCivil, with the same March-based years and 400-year eras.
void CivilFromDays(int64_t z, int64_t& y, int64_t& m, int64_t& d) {
    z += 719468;
    int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    int64_t doe = z - era * 146097;
    int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    int64_t mp = (5 * doy + 2) / 153;
    d = doy - (153 * mp + 2) / 5 + 1;
    m = mp < 10 ? mp + 3 : mp - 9;
    y = yoe + era * 400 + (m <= 2);
}

int64_t DaysInMonth(int64_t y, int64_t m) {
    // m must be 1 to 12, because it indexes days[m - 1].
    static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
    return m == 2 && leap ? 29 : days[m - 1];
}

// Date part and time part combine away from zero, so that a time before 30 December 1899
// still counts forward from the start of its day.
long double Serial(int64_t days, long double dayFraction) {
    // Example: days −2 with fraction 0.25 gives −2.25.
    return days < 0 ? days - dayFraction : days + dayFraction;
}

bool DateTimeSerial(TNumber& result, const TNumber& field) {
    int64_t part[6];
    bool readable = true;
    // Reading stops at the first element that is missing, nested or unreadable.
    for (int i = 0; readable && i < 6; ++i) {
        const TNumber* item = field.Element(i);
        long double x = 0;
        readable = item && !item->Has(nkField) && item->ReadDouble(x);
        part[i] = TruncToInt64(x);
    }
    auto [y, mo, d, h, mi, s] = part;
    // A failure stores 0 in result before raising the error.
    if (!readable || y < 1 || y > 9999 || mo < 1 || mo > 12 || d < 1 || d > DaysInMonth(y, mo) ||
        h < 0 || h > 23 || mi < 0 || mi > 59 || s < 0 || s > 59) {
        result.SetReal(0);
        return Fail(ErrInvalidArgument);
    }
    // Example: 1 January 1970 gives 0 − (−25569) = 25569, and 12:00:00 adds 0.5, giving 25569.5.
    int64_t days = DaysFromCivil(y, mo, d) - SerialEpoch;
    return SetRealResult(result, Serial(days, (h * 3600 + mi * 60 + s) / 86400.0L));
}

bool CurrentSerial(TNumber& result) {
    using namespace std::chrono;
    auto now = system_clock::now();
    std::time_t t = system_clock::to_time_t(now);
    std::tm local{};
    // The date and the time of day come from the local calendar; the milliseconds come from the
    // system clock's count since the epoch.
    localtime_r(&t, &local);
    auto ms = duration_cast<milliseconds>(now.time_since_epoch()).count() % 1000;
    int64_t days =
        DaysFromCivil(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday) - SerialEpoch;
    long double seconds = local.tm_hour * 3600 + local.tm_min * 60 + local.tm_sec + ms / 1000.0L;
    return SetRealResult(result, Serial(days, seconds / 86400));
}

bool SerialToFields(TNumber& result, long double x) {
    // 1 January 0001 and 31 December 9999 bound the calendar of the serial numbers.
    if (!std::isfinite(x) || x < -693594 || x >= 2958466) return Fail(ErrInvalidArgument);
    int64_t day = static_cast<int64_t>(truncl(x));
    // The time of day is counted forward from the start of the day by the magnitude of the
    // fraction, matching Serial. For example, −2.25 gives day −2 and 21600000 ms, which is 06:00.
    int64_t ms = llroundl(fabsl(x - day) * MillisecondsPerDay);
    // Rounding to whole milliseconds can reach a full day; it then carries into the next day.
    if (ms >= MillisecondsPerDay) {
        ms -= MillisecondsPerDay;
        ++day;
    }
    int64_t y, mo, d;
    CivilFromDays(day + SerialEpoch, y, mo, d);
    // The hour, minute and second come from the milliseconds, and any remainder below a second is
    // dropped.
    int64_t parts[6] = {y, mo, d, ms / 3600000, ms / 60000 % 60, ms / 1000 % 60};
    result.SetLength(6);
    for (int i = 0; i < 6; ++i)
        result.Items[static_cast<size_t>(i)]->SetInt(parts[i]);
    return true;
}

int64_t RandomUpTo(int64_t n) {
    // The range is inclusive and runs between 0 and n in either order, so a negative n draws from
    // n up to 0. The shared generator in the value state is used.
    std::uniform_int_distribution<int64_t> draw(std::min<int64_t>(0, n), std::max<int64_t>(0, n));
    return draw(ValueState().Random);
}

/* urnd(F) -> n distinct integers from 0 to max(largest element, n - 1) */
bool DistinctRandoms(TNumber& result, const TNumber& field) {
    // Missing elements are skipped when finding the largest. limit is at least n − 1, so there are
    // always n distinct values to draw. Example: {3, 10, 2} draws 3 distinct values from 0..10;
    // {1, 1, 1} gives a permutation of 0, 1 and 2.
    if (field.Depth() > 1) return Fail(ErrRndMultidimensional);
    int n = field.Count();
    const TNumber* largest = nullptr;
    for (int i = 0; i < n; ++i) {
        const TNumber* item = field.Element(i);
        if (!item) continue;
        if (!largest || Compare(*item, *largest) > 0) largest = item;
        if (ErrorPending()) return false;
    }
    int64_t limit = std::max<int64_t>(largest ? largest->AsInteger() : 0, n - 1);
    std::unordered_set<int64_t> drawn;
    result.SetLength(n);
    for (int i = 0; i < n; ++i) {
        int64_t r;
        // A value already drawn is redrawn until insert accepts a new one.
        do
            r = RandomUpTo(limit);
        while (!drawn.insert(r).second);
        result.Items[static_cast<size_t>(i)]->SetInt(r);
    }
    return true;
}

// Codes that are in neither this list nor the field functions end in ErrIncompatibleOperand inside
// ApplyFunction.
bool IsScalarFunction(int function) {
    switch (function) {
    case fnSin:
    case fnCos:
    case fnTan:
    case fnCot:
    case fnArcsin:
    case fnArccos:
    case fnArctan:
    case fnRad:
    case fnDeg:
    case fnLog:
    case fnLog10:
    case fnLg:
    case fnLog2:
    case fnLd:
    case fnLog8:
    case fnLog16:
    case fnLn:
    case fnExp:
    case fnSqr:
    case fnSqrt:
    case fnRoot:
    case fnAbs:
    case fnTrunc:
    case fnInt:
    case fnRound:
    case fnFrac:
    case fnNot:
    case fnRnd:
    case fnUrnd:
    case fnDtimef:
        return true;
    default:
        return false;
    }
}

// A logarithm whose argument within the near-zero tolerance of 0 has no result.
template <class F> bool Logarithm(TNumber& result, long double x, F log) {
    // An argument within the tolerance of zero, positive or negative, gives undefined; the guard
    // is applied before the log function is called.
    if (fabsl(x) < NearZeroTolerance) {
        result.SetUndefined();
        return true;
    }
    return SetRealResult(result, log(x));
}

bool RealFunction(TNumber& result, long double x, int function) {
    switch (function) {
    case fnSin:
        return SetRealResult(result, sinl(AngleIn(x)));
    case fnCos:
        return SetRealResult(result, cosl(AngleIn(x)));
    case fnTan:
        return SetRealResult(result, tanl(AngleIn(x)));
    case fnCot:
        // The near-zero test is made on x in the user's angle unit, before conversion.
        if (fabsl(x) < NearZeroTolerance) {
            result.SetUndefined();
            return true;
        }
        return SetRealResult(result, 1 / tanl(AngleIn(x)));
    case fnArcsin:
    case fnArccos:
        if (x > 1 || x < -1) return Fail(ErrValueOutOfRange);
        return SetRealResult(result, AngleOut(function == fnArcsin ? asinl(x) : acosl(x)));
    case fnArctan:
        // atan2l(x, 1) equals atan(x).
        return SetRealResult(result, AngleOut(atan2l(x, 1)));
    case fnRad:
        return SetRealResult(result, x * DegToRad);
    case fnDeg:
        return SetRealResult(result, x * RadToDeg);
    case fnLog:
    case fnLog10:
        return Logarithm(result, x, [](long double v) { return log10l(v); });
    case fnLg:
        return SetRealResult(result, log10l(x));
    case fnLog2:
    case fnLd:
        return Logarithm(result, x, [](long double v) { return log2l(v); });
    case fnLog8:
        // log8 is log2 / 3 because 8 = 2³; likewise log16 is log2 / 4.
        return Logarithm(result, x, [](long double v) { return log2l(v) / 3; });
    case fnLog16:
        return Logarithm(result, x, [](long double v) { return log2l(v) / 4; });
    case fnLn:
        return Logarithm(result, x, [](long double v) { return logl(v); });
    case fnExp:
        // exp is computed as powl with the EulerE base.
        return SetRealResult(result, powl(EulerE, x));
    case fnSqr:
        return SetRealResult(result, x * x);
    case fnSqrt:
        return SetRealResult(result, sqrtl(x));
    case fnRoot:
        return SetRealResult(result, powl(x, 0.5L));
    case fnAbs:
        return SetRealResult(result, fabsl(x));
    case fnTrunc:
        // trunc goes through a 64-bit integer, while int keeps the truncated real.
        return SetRealResult(result, TruncToInt64(x));
    case fnInt:
        return SetRealResult(result, truncl(x));
    case fnRound:
        return SetRealResult(result, RoundToInt64(x));
    case fnFrac:
        return SetRealResult(result, x - truncl(x));
    case fnNot:
        // Gives the bitwise complement of the truncated integer; for example, 5 gives −6.
        return SetRealResult(result, ~TruncToInt64(x));
    case fnDtimef:
        return SerialToFields(result, x);
    default:
        return Fail(ErrIncompatibleOperand);
    }
}

bool ScalarFunction(TNumber& result, const TNumber& argument, int function) {
    // The order matters: text is read as a number and retried, undefined passes through, large
    // numbers get their own handler, and rnd and urnd draw before the real functions are tried.
    if (ErrorPending()) return false;
    if (argument.Has(nkText)) {
        long double x;
        if (!argument.ReadDouble(x)) return false;
        TSimple number;
        number.SetReal(static_cast<double>(x));
        return ScalarFunction(result, number, function);
    }
    // A function of a value that has no finite result has none either.
    if (argument.Has(nkUndefined)) {
        result.SetUndefined();
        return true;
    }
    if (argument.Has(nkLarge)) return LargeApplyFunction(result, argument, function);
    // urnd arrives here only with a non-field argument and then behaves like rnd.
    if (function == fnRnd || function == fnUrnd) {
        int64_t r = RandomUpTo(argument.AsInteger());
        if (ErrorPending()) return false;
        result.SetInt(r);
        return true;
    }
    return RealFunction(result, argument.AsReal(), function);
}

bool TextOf(TNumber& result, const TNumber& argument, int) {
    TSimple nothing;
    // The text of the argument is built by joining it with an empty simple value.
    return JoinText(result, argument, nothing);
}

// These functions look at the shape of the argument or read it whole, rather than working element
// by element.
bool FieldArgumentFunction(TNumber& result, const TNumber& argument, int function) {
    switch (function) {
    case fnDim:
        result.SetInt(argument.Depth());
        return true;
    case fnRows:
        result.SetInt(argument.Count());
        return true;
    case fnCols: {
        const TNumber* first = argument.Element(0);
        // A value with no first element gives 0 together with ErrArrayOutOfRange.
        if (!first) {
            result.SetInt(0);
            return Fail(ErrArrayOutOfRange);
        }
        result.SetInt(first->Count());
        return true;
    }
    case fnIndex:
        if (!argument.Has(nkField)) return Fail(ErrIndexNotField);
        if (!argument.Has(nkIndex)) return Fail(ErrUndefinedIndex);
        // The stored index is zero-based and shown one-based; it is widened to 64 bits before the
        // +1.
        result.SetInt(int64_t{argument.IntValue} + 1);
        return true;
    case fnUrnd:
        return DistinctRandoms(result, argument);
    case fnDtime:
        // A six-element field is read as year through second, a non-field real 0 asks for the
        // current time, and anything else gives 0 with ErrInvalidArgument.
        if (argument.Has(nkField) && argument.Count() == 6) return DateTimeSerial(result, argument);
        if (!argument.Has(nkField) && argument.Has(nkReal) && argument.Value == 0)
            return CurrentSerial(result);
        result.SetReal(0);
        return Fail(ErrInvalidArgument);
    default:
        return Fail(ErrIncompatibleOperand);
    }
}

} // namespace

bool ApplyFunction(TNumber& result, const TNumber& argument, int function) {
    // Dispatch order: shape functions, urnd on a field, str, field functions, the scalar gate, and
    // then spreading over a field or a direct scalar call. Any std::exception thrown is turned
    // into a runtime error.
    if (ErrorPending()) return false;
    try {
        switch (function) {
        case fnDim:
        case fnRows:
        case fnCols:
        case fnIndex:
        case fnDtime:
            return FieldArgumentFunction(result, argument, function);
        case fnUrnd:
            // urnd without a field falls through to the scalar path.
            if (argument.Has(nkField)) return FieldArgumentFunction(result, argument, function);
            break;
        case fnStr:
            if (argument.Has(nkField)) return SpreadFunction(result, argument, function, TextOf);
            return TextOf(result, argument, function);
        default:
            break;
        }
        if (IsFieldFunction(function)) return ApplyFieldFunction(result, argument, function);
        if (!IsScalarFunction(function)) return Fail(ErrIncompatibleOperand);
        if (argument.Has(nkField))
            return SpreadFunction(result, argument, function, ScalarFunction);
        return ScalarFunction(result, argument, function);
    } catch (const std::exception& e) {
        SetRuntimeError(e);
        return false;
    }
}

} // namespace quorbel
