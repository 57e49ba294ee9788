/*
 * Implements the scalar operations on values: arithmetic, relations, logical and/or, text joining,
 * reading and printing numbers, and the function-name table. The public entry points (Operate,
 * Relate, LogicalAnd, LogicalOr) hand fields to SpreadPair together with a per-element scalar
 * function, and call that function directly for scalars. Each scalar function first checks
 * ErrorPending, so once an error is recorded, later elements do nothing. OperateScalar branches on
 * PairClass. Plain reals go to RealArithmetic in long double, high-precision pairs go to
 * LargeOperate, and text operands are read as numbers into temporary TSimple values before the
 * call repeats. Failures are recorded in the shared error state, and the functions then give
 * false.
 */
#include "values/Simple.h"

#include <charconv>
#include <cmath>
#include <cstring>

#include "calc/Errors.h"
#include "values/Fields.h"
#include "values/Large.h"

namespace quorbel {

namespace {

// Records the error without moving the error position and gives false, so callers can return it
// directly.
bool Incompatible() {
    SetErrorKeepPosition(ErrIncompatibleOperand);
    return false;
}

// A value that takes part in real arithmetic: a real, a truth value or an integer.
bool IsPlainNumber(const TNumber& v) {
    // A truth value qualifies, because it always carries nkReal as well.
    return v.Has(nkReal | nkInteger) && !v.Has(nkField | nkLarge | nkText | nkUndefined);
}

// The stored Value is a double, so extended precision lasts only for the span of one operation.
bool SetRealResult(TNumber& result, long double x) {
    result.SetReal(static_cast<double>(x));
    return true;
}

/* power -> a ^ b, b whole or a >= 0 */
bool RealPower(TNumber& result, long double a, long double b) {
    // Refuses a negative base with a fractional exponent, such as (-8)^0.5, which has no real
    // result; (-8)^3 passes because 3 is whole and gives -512.
    if (!(b == truncl(b) || a >= 0)) {
        SetErrorKeepPosition(ErrFractionalExponent);
        return false;
    }
    return SetRealResult(result, powl(a, b));
}

// The five floating operations use the long double operands directly. Every other code is an
// integer operation on operands truncated to 64 bits. Division, integer division or modulo by zero
// gives undefined, not an error, and an unknown code records incompatible.
bool RealArithmetic(TNumber& result, long double a, long double b, int code) {
    switch (code) {
    case opAdd:
        return SetRealResult(result, a + b);
    case opSubtract:
        return SetRealResult(result, a - b);
    case opMultiply:
        return SetRealResult(result, a * b);
    case opDivide:
        if (b == 0) {
            result.SetUndefined();
            return true;
        }
        return SetRealResult(result, a / b);
    case opPower:
        return RealPower(result, a, b);
    default:
        break;
    }
    // Truncation follows TruncToInt64: 7.9 gives 7 and -7.9 gives -7, while NaN or an out-of-range
    // value gives the most negative 64-bit value.
    int64_t x = TruncToInt64(a), y = TruncToInt64(b);
    // Shifts work on the unsigned form, so shifting a negative value is defined; the result is
    // reinterpreted as signed.
    uint64_t ux = static_cast<uint64_t>(x);
    switch (code) {
    case opIntDiv:
    case opIntMod:
        if (y == 0) {
            result.SetUndefined();
            return true;
        }
        // The quotient of -2^63 by -1 is 2^63, which no 64-bit integer holds (and the
        // division instruction traps on it); the double does.
        if (y == -1)
            return SetRealResult(result, code == opIntDiv ? -static_cast<long double>(x) : 0);
        // x / y truncates toward zero and x % y takes the sign of x: -7 div 2 is -3 and -7 mod 2
        // is -1.
        return SetRealResult(result, code == opIntDiv ? x / y : x % y);
    case opShiftLeft:
        // A count outside 0-63 gives 0, so no shift by 64 or more is executed; 1 shl 3 is 8. Shift
        // right is logical: -1 shr 60 gives 15.
        return SetRealResult(result, y < 0 || y >= 64 ? 0 : static_cast<int64_t>(ux << y));
    case opShiftRight:
        return SetRealResult(result, y < 0 || y >= 64 ? 0 : static_cast<int64_t>(ux >> y));
    case opBitAnd:
        return SetRealResult(result, x & y);
    case opBitOr:
        return SetRealResult(result, x | y);
    case opBitXor:
        return SetRealResult(result, x ^ y);
    case opBitIncl:
    case opBitExcl: {
        // Bits count from 1; a bit number outside 1-64 names no bit and changes nothing.
        if (y < 1 || y > 64) return SetRealResult(result, x);
        // Bit number y selects the mask 1 << (y-1), so 4 incl 1 gives 5 and 5 excl 3 gives 1.
        uint64_t bit = uint64_t{1} << (y - 1);
        return SetRealResult(result,
                             static_cast<int64_t>(code == opBitIncl ? ux | bit : ux & ~bit));
    }
    default:
        return Incompatible();
    }
}

// A text operand read as a number, any other operand copied.
bool NumberOperand(const TNumber& v, TSimple& out) {
    // A non-text operand is copied with its kinds, so the repeated OperateScalar sees it
    // unchanged.
    if (!v.Has(nkText)) {
        out.Assign(v);
        return true;
    }
    long double x;
    // ReadDouble records 902 for a text that does not read, and leaves the const operand as it is.
    if (!v.ReadDouble(x)) return false;
    out.SetReal(static_cast<double>(x));
    return true;
}

// After text operands are replaced by reals, neither copy holds text, so the recursion at the end
// goes at most one level deep. Undefined on either side wins over every kind except text.
bool OperateScalar(TNumber& result, const TNumber& left, const TNumber& right, int code) {
    int pairClass = PairClass(left, right);
    if (pairClass == pcReals) return RealArithmetic(result, left.Value, right.Value, code);
    if (!left.Has(nkText) && !right.Has(nkText)) {
        if (left.Has(nkUndefined) || right.Has(nkUndefined)) {
            result.SetUndefined();
            return true;
        }
        // Any pair with a high-precision side, including one mixed with a real, is handled by
        // LargeOperate.
        if (pairClass == pcLarges || pairClass == pcLargeReal || pairClass == pcRealLarge)
            return LargeOperate(result, left, right, code);
        // Two truth values, or integers: numbers all the same.
        if (IsPlainNumber(left) && IsPlainNumber(right))
            return RealArithmetic(result, left.AsReal(), right.AsReal(), code);
        return Incompatible();
    }
    TSimple a, b;
    if (!NumberOperand(left, a) || !NumberOperand(right, b)) return false;
    return OperateScalar(result, a, b, code);
}

bool OperateElements(TNumber& result, const TNumber& left, const TNumber& right, int code) {
    // Any std::exception thrown below is turned into a runtime error text, so it does not pass out
    // through SpreadPair.
    if (ErrorPending()) return false;
    try {
        return OperateScalar(result, left, right, code);
    } catch (const std::exception& e) {
        SetRuntimeError(e);
        return false;
    }
}

bool BothConvert(const TNumber& a, const TNumber& b, long double& x, long double& y) {
    // Takes the numeric comparison only when at least one side carries nkReal, so two texts or two
    // high-precision numbers fall through to their own comparison. The evaluation short-circuits:
    // y is read only once x has been read.
    return (a.Has(nkReal) || b.Has(nkReal)) && a.ReadDouble(x) && b.ReadDouble(y);
}

// Compares byte-wise and then by length, so a common prefix orders the shorter text first ("ab"
// before "abc"). memcmp is skipped when either text is empty.
int CompareTexts(const TNumber& a, const TNumber& b) {
    size_t n = std::min(a.Chars.size(), b.Chars.size());
    int c = n ? std::memcmp(a.Chars.data(), b.Chars.data(), n) : 0;
    if (c != 0) return c < 0 ? -1 : 1;
    if (a.Chars.size() == b.Chars.size()) return 0;
    return a.Chars.size() < b.Chars.size() ? -1 : 1;
}

bool RelationScalar(TNumber& result, const TNumber& a, const TNumber& b, int relation) {
    if (ErrorPending()) return false;
    // An undefined value is no number: beside one it must not read as 0 (two undefined
    // values, or one beside a text, stay pairs that do not compare).
    auto number = [](const TNumber& v) { return v.Has(nkReal | nkLarge | nkInteger); };
    // For example, undefined = 3 is false, undefined <> 3 is true, and undefined < 3 is false.
    if ((a.Has(nkUndefined) && number(b)) || (b.Has(nkUndefined) && number(a))) {
        result.SetBoolean(relation == relNotEqual);
        return true;
    }
    long double x, y;
    bool truth;
    if (BothConvert(a, b, x, y)) {
        truth = RealRelation(x, y, relation);
    } else if (ErrorPending()) {
        return false;
    } else if (relation == relEqual || relation == relNotEqual) {
        bool equal;
        // Any other mix without a real, such as a text beside a high-precision number, cannot be
        // tested for equality.
        if (a.Has(nkLarge) && b.Has(nkLarge))
            equal = LargeEqual(a, b);
        else if (a.Has(nkText) && b.Has(nkText))
            equal = CompareTexts(a, b) == 0;
        else
            return Incompatible();
        truth = relation == relEqual ? equal : !equal;
    } else {
        // Compare gives 0 when it records an error, so the pending error must be checked before c
        // is trusted.
        int c = Compare(a, b);
        if (ErrorPending()) return false;
        switch (relation) {
        case relGreater:
            truth = c > 0;
            break;
        case relLess:
            truth = c < 0;
            break;
        default:
            // Covers relGreaterEqual; every other code is treated as less-or-equal.
            truth = relation == relGreaterEqual ? c >= 0 : c <= 0;
            break;
        }
    }
    result.SetBoolean(truth);
    return true;
}

enum TLogical : int { logAnd, logOr };

bool LogicalScalar(TNumber& result, const TNumber& a, const TNumber& b, int which) {
    if (ErrorPending()) return false;
    // Both operands must be truth values, and the error code names the operator that refused them.
    if (PairClass(a, b) != pcBooleans) {
        SetErrorKeepPosition(which == logAnd ? ErrAndOperand : ErrOrOperand);
        return false;
    }
    // Truth values hold 1 or 0 in Value, so comparing with 1 reads them.
    bool x = a.Value == 1, y = b.Value == 1;
    result.SetBoolean(which == logAnd ? x && y : x || y);
    return true;
}

bool Logical(TNumber& result, const TNumber& a, const TNumber& b, int which) {
    if (a.Has(nkField) || b.Has(nkField)) return SpreadPair(result, a, b, which, LogicalScalar);
    return LogicalScalar(result, a, b, which);
}

// The text a value contributes to a join. A high-precision number is written with the FLT
// places as on the page: with high precision on, every literal is one.
std::string JoinPart(const TNumber& v) {
    // A value of none of the handled kinds, such as an undefined one, contributes an empty string.
    if (v.Has(nkText)) return v.GetText();
    if (v.Has(nkLarge)) {
        TLargeText t = LargeShownText(v, ValueState().Display.FltPlaces.load());
        // A zero exponent is left out: digits "1.5" with exponent "0" give "1.5"; otherwise the
        // exponent text follows the digits directly.
        return t.Exponent == "0" ? t.Digits : t.Digits + t.Exponent;
    }
    if (v.Has(nkReal)) return NumberText(v.Value);
    return {};
}

// Gives up to 15 significant digits in general form. A trailing exponent is split off and
// renormalised through stoi, so -3.5e-07 yields mantissa "-3.5" and exponent "-7".
TRealText PlainFormat(double x) {
    TRealText out;
    if (std::isnan(x)) {
        out.Mantissa = "NAN";
        return out;
    }
    if (std::isinf(x)) {
        out.Mantissa = x < 0 ? "-INF" : "INF";
        return out;
    }
    char buf[64];
    auto r = std::to_chars(buf, buf + sizeof buf, x, std::chars_format::general, 15);
    std::string s(buf, r.ptr);
    size_t e = s.find('e');
    if (e == std::string::npos) {
        out.Mantissa = s;
        return out;
    }
    out.Mantissa = s.substr(0, e);
    int exponent = std::stoi(s.substr(e + 1));
    out.Exponent = std::to_string(exponent);
    return out;
}

struct TFunctionName {
    const char* Name;
    int Code;
};
// FunctionCode and FunctionName search this table linearly. The names must be lower case, because
// FunctionCode lowers only the name it is given.
constexpr TFunctionName FunctionNames[] = {
    {"cols", fnCols},     {"det", fnDet},       {"invx", fnInvx},     {"rows", fnRows},
    {"abs", fnAbs},       {"addin", fnAddin},   {"addto", fnAddto},   {"addon", fnAddon},
    {"arccos", fnArccos}, {"arcsin", fnArcsin}, {"arctan", fnArctan}, {"aver", fnAver},
    {"append", fnAppend}, {"cos", fnCos},       {"cot", fnCot},       {"count", fnCount},
    {"cusum", fnCusum},   {"deg", fnDeg},       {"diff", fnDiff},     {"dim", fnDim},
    {"dsort", fnDsort},   {"dtime", fnDtime},   {"dtimef", fnDtimef}, {"exp", fnExp},
    {"fill", fnFill},     {"frac", fnFrac},     {"int", fnInt},       {"index", fnIndex},
    {"ld", fnLd},         {"lg", fnLg},         {"ln", fnLn},         {"log", fnLog},
    {"log2", fnLog2},     {"log8", fnLog8},     {"log10", fnLog10},   {"log16", fnLog16},
    {"mean", fnMean},     {"median", fnMedian}, {"mulin", fnMulin},   {"multo", fnMulto},
    {"mulad", fnMulad},   {"not", fnNot},       {"patt", fnPatt},     {"prod", fnProd},
    {"lquart", fnLquart}, {"uquart", fnUquart}, {"qran", fnQran},     {"rad", fnRad},
    {"rnd", fnRnd},       {"round", fnRound},   {"sin", fnSin},       {"min", fnMin},
    {"max", fnMax},       {"sort", fnSort},     {"sqr", fnSqr},       {"sstdev", fnSstdev},
    {"stdev", fnStdev},   {"sum", fnSum},       {"str", fnStr},       {"sqrt", fnSqrt},
    {"svari", fnSvari},   {"tan", fnTan},       {"trans", fnTrans},   {"trunc", fnTrunc},
    {"urnd", fnUrnd},     {"vari", fnVari},
};

} // namespace

// Clear drops any earlier contents first. A negative n gives an empty field that is still marked
// nkField. Each element is a TSimple, so nested fields made through it keep this class.
void TSimple::SetLength(int n) {
    Clear();
    if (n < 0) n = 0;
    Items.reserve(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i)
        Items.push_back(std::make_unique<TSimple>());
    Kind = nkField;
}

// Matching ignores case for ASCII letters only, so "SIN" and "Sin" both give fnSin. Entries of
// another length are skipped before any character is compared, and 0 means no function.
int FunctionCode(std::string_view name) {
    for (const auto& f : FunctionNames) {
        std::string_view candidate = f.Name;
        if (candidate.size() != name.size()) continue;
        bool same = true;
        for (size_t i = 0; same && i < name.size(); ++i) {
            char c = name[i];
            if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
            same = c == candidate[i];
        }
        if (same) return f.Code;
    }
    return 0;
}

std::string_view FunctionName(int code) {
    // root has a code but no table entry, so FunctionCode never maps a name to it. An unknown code
    // gives an empty view.
    if (code == fnRoot) return "root";
    for (const auto& f : FunctionNames)
        if (f.Code == code) return f.Name;
    return {};
}

void SetRuntimeError(const std::exception& e) {
    SetErrorTextKeep("Runtime error < " + std::string(e.what()) + " >");
}

bool Operate(TNumber& result, const TNumber& left, const TNumber& right, int code) {
    // A field on either side is spread element-wise with OperateElements.
    if (left.Has(nkField) || right.Has(nkField))
        return SpreadPair(result, left, right, code, OperateElements);
    return OperateElements(result, left, right, code);
}

bool OperateReals(TNumber& result, long double a, long double b, int code) {
    return RealArithmetic(result, a, b, code);
}

bool SubtractReal(TNumber& result, const TNumber& v, double x) {
    // Wraps x in a temporary value so that the subtraction takes the same path as any operation,
    // fields included.
    TSimple w;
    w.SetReal(x);
    return Operate(result, v, w, opSubtract);
}

// Gives -1, 0 or 1, and reals within NearZeroTolerance compare equal: 1 and 1+1e-15 give 0. On
// error it also gives 0 with the error recorded, so callers must check ErrorPending.
int Compare(const TNumber& a, const TNumber& b) {
    if (a.Has(nkField) || b.Has(nkField)) {
        Incompatible();
        return 0;
    }
    long double x, y;
    if (BothConvert(a, b, x, y)) {
        if (fabsl(x - y) <= NearZeroTolerance) return 0;
        return x > y ? 1 : -1;
    }
    if (ErrorPending()) return 0;
    if (a.Has(nkLarge) && b.Has(nkLarge)) return LargeCompare(a, b);
    if (a.Has(nkText) && b.Has(nkText)) return CompareTexts(a, b);
    Incompatible();
    return 0;
}

bool Relate(TNumber& result, const TNumber& a, const TNumber& b, int relation) {
    if (a.Has(nkField) || b.Has(nkField)) return SpreadPair(result, a, b, relation, RelationScalar);
    return RelationScalar(result, a, b, relation);
}

bool Equal(TNumber& r, const TNumber& a, const TNumber& b) {
    return Relate(r, a, b, relEqual);
}
bool NotEqual(TNumber& r, const TNumber& a, const TNumber& b) {
    return Relate(r, a, b, relNotEqual);
}
bool Greater(TNumber& r, const TNumber& a, const TNumber& b) {
    return Relate(r, a, b, relGreater);
}
bool Less(TNumber& r, const TNumber& a, const TNumber& b) {
    return Relate(r, a, b, relLess);
}
bool GreaterEqual(TNumber& r, const TNumber& a, const TNumber& b) {
    return Relate(r, a, b, relGreaterEqual);
}
bool LessEqual(TNumber& r, const TNumber& a, const TNumber& b) {
    return Relate(r, a, b, relLessEqual);
}

bool LogicalAnd(TNumber& r, const TNumber& a, const TNumber& b) {
    return Logical(r, a, b, logAnd);
}
bool LogicalOr(TNumber& r, const TNumber& a, const TNumber& b) {
    return Logical(r, a, b, logOr);
}

bool JoinText(TNumber& result, const TNumber& a, const TNumber& b) {
    if (a.Has(nkField) || b.Has(nkField)) {
        SetErrorKeepPosition(a.Has(nkText) || b.Has(nkText) ? ErrFieldToText : ErrFieldOperator);
        return false;
    }
    if (ErrorPending()) return false;
    try {
        std::string text = JoinPart(a) + JoinPart(b);
        result.SetText(text);
        return true;
    } catch (const std::exception& e) {
        SetRuntimeError(e);
        return false;
    }
}

bool ReadNumber(TNumber& result, std::string_view text) {
    // In high-precision mode every literal becomes a high-precision number through ParseDigits in
    // radix 10. Otherwise it is read in long double and stored as a double.
    if (ValueState().HighPrecisionMode.load(std::memory_order_relaxed))
        return result.ParseDigits(text, 10);
    long double x;
    if (!ReadRealText(text, x)) {
        SetErrorKeepPosition(ErrInvalidNumberChar);
        return false;
    }
    result.SetReal(static_cast<double>(x));
    return true;
}

std::string NumberText(double x) {
    // A formatter installed in ValueState takes the place of PlainFormat; it is copied before it
    // is called.
    TRealFormatter format = ValueState().RealFormatter;
    TRealText t = format ? format(x) : PlainFormat(x);
    return t.Mantissa + t.Exponent;
}

} // namespace quorbel
