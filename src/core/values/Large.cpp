// High-precision numbers: storage, the conversions to and from digits, text and reals, and
// the order. The four operations are in LargeArithmetic.cpp.

#include "values/Large.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "calc/Errors.h"
#include "values/LargeView.h"
#include "values/Simple.h"

namespace quorbel {

namespace {

constexpr uint16_t Pow10[4] = {1, 10, 100, 1000};
// Significant digits that carry information into an extended number (64-bit mantissa).
constexpr int RealDigits = 21;

int UsedTop(const TNumber& v) {
    return std::min<int>(v.HighIndex, static_cast<int>(v.Limbs.size()) - 1);
}

// The decimal digits of the used limbs, most significant first, without leading zeros;
// exponent receives the power of ten of the last digit.
std::vector<uint8_t> LargeDigits(const TNumber& v, int64_t& exponent) {
    std::vector<uint8_t> digits;
    exponent = v.Exponent;
    int top = UsedTop(v);
    digits.reserve(static_cast<size_t>(std::max(top + 1, 0)) * 4);
    for (int i = top; i >= 0; --i) {
        uint16_t limb = v.Limbs[static_cast<size_t>(i)];
        for (int k = 3; k >= 0; --k) {
            uint8_t d = static_cast<uint8_t>(limb / Pow10[k] % 10);
            if (digits.empty() && d == 0) continue;
            digits.push_back(d);
        }
    }
    return digits;
}

// The first n significant digits, the first dropped one rounding the last kept; e receives
// the power of ten of the last kept digit. Zero is the single digit 0.
std::vector<uint8_t> KeptDigits(const TNumber& v, int radix, int n, int64_t& e, bool& null) {
    std::vector<uint8_t> digits = LargeDigits(v, e);
    null = digits.empty();
    if (null) {
        digits.push_back(0);
        e = 0;
    }
    if (n < 1) n = 1;
    size_t keep = std::min(static_cast<size_t>(n), digits.size());
    if (keep == digits.size()) return digits;
    int half = radix / 2 + ((radix % 2) && (radix / 2) % 2 ? 1 : 0);
    bool roundUp = digits[keep] >= half;
    e += static_cast<int64_t>(digits.size() - keep);
    digits.resize(keep);
    for (size_t i = keep; roundUp && i-- > 0;) {
        roundUp = ++digits[i] >= radix;
        if (roundUp) digits[i] = 0;
    }
    if (roundUp) {
        // 999 became 000: a leading 1 keeps n digits and the value.
        digits.insert(digits.begin(), 1);
        digits.pop_back();
        ++e;
    }
    return digits;
}

// Decimal digits (most significant first) times 10^exponent into limbs.
void SetFromDigits(TNumber& v, const uint8_t* digits, int count, int64_t exponent, bool negative) {
    int shift = static_cast<int>(((exponent % 4) + 4) % 4);
    int total = count + shift;
    large::TSmallBuffer<uint16_t, 16> limbs((static_cast<size_t>(total) + 3) / 4);
    for (int p = shift; p < total; ++p) {
        uint8_t d = digits[count - 1 - (p - shift)];
        limbs[static_cast<size_t>(p / 4)] += static_cast<uint16_t>(d * Pow10[p % 4]);
    }
    v.SetLarge(limbs.Data(), static_cast<int>(limbs.Size()), static_cast<int32_t>(exponent - shift),
               negative);
}

} // namespace

namespace large {

const TNumber& Normalised(const TNumber& v, std::optional<TNumber>& scratch) {
    if (v.Exponent % 4 == 0) return v;
    scratch.emplace();
    scratch->Assign(v);
    Normalise(*scratch);
    return *scratch;
}

TLimbView NormalisedView(const TNumber& v, std::optional<TNumber>& scratch) {
    return ViewOf(Normalised(v, scratch));
}

int CompareMagnitude(const TLimbView& a, const TLimbView& b) {
    if (a.Zero() || b.Zero()) return a.Zero() == b.Zero() ? 0 : (a.Zero() ? -1 : 1);
    if (a.Top() != b.Top()) return a.Top() < b.Top() ? -1 : 1;
    int ia = a.N - 1, ib = b.N - 1;
    for (; ia >= 0 && ib >= 0; --ia, --ib)
        if (a.P[ia] != b.P[ib]) return a.P[ia] < b.P[ib] ? -1 : 1;
    // The lowest limbs are non-zero: the one with limbs left is the larger.
    if (ia >= 0) return 1;
    return ib >= 0 ? -1 : 0;
}

void StoreLargeZero(TNumber& v) {
    v.SetLarge(static_cast<const uint16_t*>(nullptr), 0, 0, false);
}

bool StoreLarge(TNumber& v, TInt& buffer, int64_t e, bool negative, int limit) {
    size_t n = buffer.Size();
    buffer.Resize(n + 1); // the limb above takes a carry out of the top
    uint32_t* limbs = buffer.Data();
    while (n > 0 && limbs[n - 1] == 0)
        --n;
    size_t low = 0;
    while (low < n && limbs[low] == 0)
        ++low;
    if (low == n) {
        StoreLargeZero(v);
        return true;
    }
    // Zero limbs at the end of a fraction say nothing; those of a whole number are its digits
    // (10000 keeps its limbs 0 and 1, as the literal does, and is not written 1 10^4).
    auto fractional = [&](size_t k) { return e + static_cast<int64_t>(k) < 0; };
    size_t zeros = 0;
    while (zeros < low && fractional(zeros))
        ++zeros;
    if (limit < 1) limit = 1;
    int64_t bottom = -LargeExponentLimit / 4; // lowest limb position kept
    // Limbs below the precision, or below the exponent range, are dropped; the highest of
    // them rounds.
    int64_t drop = std::max<int64_t>(
        {static_cast<int64_t>(n) - limit, bottom - e, static_cast<int64_t>(zeros)});
    if (drop > static_cast<int64_t>(n)) {
        StoreLargeZero(v);
        return true;
    }
    size_t first = static_cast<size_t>(drop);
    if (first > 0 && limbs[first - 1] >= Base / 2) {
        limbs[n] = 0;
        size_t i = first;
        for (; limbs[i] == Base - 1; ++i)
            limbs[i] = 0;
        ++limbs[i];
        if (i == n) ++n;
    }
    while (first < n && limbs[first] == 0 && fractional(first))
        ++first;
    if (first == n) {
        StoreLargeZero(v);
        return true;
    }
    e += static_cast<int64_t>(first);
    size_t count = n - first;
    if ((e + static_cast<int64_t>(count)) * 4 > LargeExponentLimit) {
        v.SetUndefined();
        return true;
    }
    if (e > 0 && static_cast<int64_t>(count) + e <= limit) {
        // A whole number within the precision has its limbs down to the point, as its literal.
        TInt whole;
        whole.Zeros(count + static_cast<size_t>(e));
        std::copy_n(limbs + first, count, whole.Data() + e);
        v.SetLarge(whole.Data(), static_cast<int>(whole.Size()), 0, negative);
        return true;
    }
    // A value that holds a high-precision number of the same everyday length already (a
    // variable a loop computes into) only has its limbs rewritten, in a loop of fixed length;
    // the rest as SetLarge writes it.
    const size_t size = std::max<size_t>(count, static_cast<size_t>(ValueState().LargeLimbs));
    if (size <= 8 && v.Kind == nkLarge && v.Limbs.size() == size && v.Items.empty() &&
        v.Chars.empty() && !(v.DebugFlags & DF::Traced)) {
        uint16_t* out = v.Limbs.data();
        const uint32_t* in = limbs + first;
        for (size_t i = 0; i < 8; ++i)
            if (i < size) out[i] = static_cast<uint16_t>(i < count ? in[i] : 0);
        v.Value = 0;
        v.IntValue = 0;
        v.Capacity = static_cast<int32_t>(size);
        v.HighIndex = static_cast<int32_t>(count) - 1;
        v.Exponent = static_cast<int32_t>(e * 4);
        v.Negative = negative;
        return true;
    }
    v.SetLarge(limbs + first, static_cast<int>(count), static_cast<int32_t>(e * 4), negative);
    return true;
}

} // namespace large

namespace {

// Keeps the first MaxLargeDigits significant digits (most significant first), rounded half up
// at the first dropped one; the exponent grows by the digits dropped. Leading zeros are no
// digits of the number: a tiny literal keeps its own.
void RoundToMaxDigits(TNumber& v, int& count) {
    if (count <= MaxLargeDigits) return;
    int zeros = 0;
    while (zeros < count && v.Chars[static_cast<size_t>(zeros)] == 0)
        ++zeros;
    if (zeros > 0) {
        v.Chars.erase(v.Chars.begin(), v.Chars.begin() + zeros);
        count -= zeros;
        v.HighIndex = count - 1;
        if (count <= MaxLargeDigits) return;
    }
    bool carry = v.Chars[static_cast<size_t>(MaxLargeDigits)] >= 5;
    v.Exponent += count - MaxLargeDigits;
    count = MaxLargeDigits;
    for (int k = count - 1; carry && k >= 0; --k) {
        uint8_t& d = v.Chars[static_cast<size_t>(k)];
        carry = ++d == 10;
        if (carry) d = 0;
    }
    // 99...9 rounded up: 100...0 with one digit fewer than it would need, one power higher.
    if (carry) {
        v.Chars[0] = 1;
        ++v.Exponent;
    }
    v.HighIndex = count - 1;
}

} // namespace

void DigitsToLimbs(TNumber& v) {
    int count = std::clamp<int>(v.HighIndex + 1, 0, static_cast<int>(v.Chars.size()));
    RoundToMaxDigits(v, count);
    int shift = ((v.Exponent % 4) + 4) % 4; // zeros appended to reach a multiple of 4
    int total = count + shift;
    int used = (total + 3) / 4;
    v.Limbs.assign(static_cast<size_t>(std::max(used, ValueState().LargeLimbs)), 0);
    for (int p = shift; p < total; ++p) {
        uint8_t d = v.Chars[static_cast<size_t>(count - 1 - (p - shift))];
        v.Limbs[static_cast<size_t>(p / 4)] += static_cast<uint16_t>(d * Pow10[p % 4]);
    }
    v.Exponent -= shift;
    v.HighIndex = used - 1;
    while (v.HighIndex > 0 && v.Limbs[static_cast<size_t>(v.HighIndex)] == 0)
        --v.HighIndex;
    if (count == 0) v.HighIndex = -1;
    v.Capacity = static_cast<int32_t>(v.Limbs.size());
    std::vector<uint8_t>().swap(v.Chars);
    v.Kind = nkLarge;
}

void LimbsToDigits(TNumber& v) {
    int top = UsedTop(v);
    std::vector<uint8_t> digits;
    digits.reserve(static_cast<size_t>(std::max(top + 1, 0)) * 4);
    for (int i = top; i >= 0; --i)
        for (int k = 3; k >= 0; --k)
            digits.push_back(static_cast<uint8_t>(v.Limbs[static_cast<size_t>(i)] / Pow10[k] % 10));
    std::vector<uint16_t>().swap(v.Limbs);
    v.Chars = std::move(digits);
    v.Capacity = static_cast<int32_t>(v.Chars.size());
    v.HighIndex = v.Capacity - 1;
    v.Kind = nkDigits;
}

void Normalise(TNumber& v) {
    int r = ((v.Exponent % 4) + 4) % 4;
    if (r == 0 || !v.Has(nkLarge)) return;
    int top = UsedTop(v);
    uint32_t carry = 0;
    for (int i = 0; i <= top; ++i) {
        uint32_t x = v.Limbs[static_cast<size_t>(i)] * uint32_t{Pow10[r]} + carry;
        v.Limbs[static_cast<size_t>(i)] = static_cast<uint16_t>(x % large::Base);
        carry = x / large::Base;
    }
    if (carry != 0) {
        if (top + 1 >= static_cast<int>(v.Limbs.size())) v.Limbs.resize(top + 2, 0);
        v.Limbs[static_cast<size_t>(top + 1)] = static_cast<uint16_t>(carry);
        v.HighIndex = top + 1;
        v.Capacity = static_cast<int32_t>(v.Limbs.size());
    }
    v.Exponent -= r;
}

void RoundAtLimb(TNumber& v, int k) {
    int top = UsedTop(v);
    if (k < 1 || k - 1 > top || v.Limbs[static_cast<size_t>(k - 1)] < large::Base / 2) return;
    int i = k;
    for (; i <= top && v.Limbs[static_cast<size_t>(i)] == large::Base - 1; ++i)
        v.Limbs[static_cast<size_t>(i)] = 0;
    if (i > top) {
        if (i >= static_cast<int>(v.Limbs.size())) v.Limbs.resize(static_cast<size_t>(i) + 1, 0);
        v.Limbs[static_cast<size_t>(i)] = 1;
        v.HighIndex = i;
        v.Capacity = static_cast<int32_t>(v.Limbs.size());
        return;
    }
    ++v.Limbs[static_cast<size_t>(i)];
}

int DigitCount(const TNumber& v) {
    if (!v.Has(nkLarge) || v.HighIndex < 0) return -1;
    int64_t exponent;
    size_t n = LargeDigits(v, exponent).size();
    return n == 0 ? 1 : static_cast<int>(n);
}

int DigitAt(const TNumber& v, int k) {
    if (!v.Has(nkLarge) || k < 1) return 0;
    int limb = (k - 1) / 4;
    if (limb > UsedTop(v)) return 0;
    return v.Limbs[static_cast<size_t>(limb)] / Pow10[(k - 1) % 4] % 10;
}

int64_t DecimalExponent(const TNumber& v) {
    int64_t e = int64_t{DigitCount(v)} + v.Exponent;
    return e <= 0 ? e + 1 : e;
}

TLargeText LargeToText(const TNumber& v, int radix, int n) {
    int64_t e;
    bool null;
    std::vector<uint8_t> digits = KeptDigits(v, radix, n, e, null);
    std::string text;
    for (uint8_t d : digits)
        text += "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ"[d % 36];
    TLargeText out;
    if (e < 0 && -e < static_cast<int64_t>(text.size()) + LargeTextZeros) {
        size_t places = static_cast<size_t>(-e);
        if (text.size() <= places) text.insert(0, places + 1 - text.size(), '0');
        text.insert(text.size() - places, ".");
        out.Exponent = "0";
    } else {
        // Written out, a tiny number would be little more than its zeros.
        out.Exponent = std::to_string(e);
    }
    size_t lead = 0;
    while (text.size() - lead >= 2 && text[lead] == '0' && text[lead + 1] != '.')
        ++lead;
    text.erase(0, lead);
    if (v.Negative && !null) text.insert(0, "-");
    out.Digits = std::move(text);
    return out;
}

TLargeText LargeShownText(const TNumber& v, int n) {
    TLargeText t = LargeToText(v, 10, n);
    if (t.Digits.find('.') != std::string::npos) {
        while (t.Digits.back() == '0')
            t.Digits.pop_back();
        if (t.Digits.back() == '.') t.Digits.pop_back();
    }
    if (t.Digits == "-0") t.Digits = "0";
    return t;
}

long double LargeToReal(const TNumber& v) {
    // The digits with their exponent, not the positional text: a tiny number would
    // otherwise be written out with all its leading zeros.
    int64_t e;
    bool null;
    std::vector<uint8_t> digits = KeptDigits(v, 10, RealDigits, e, null);
    std::string text = v.Negative && !null ? "-" : "";
    for (uint8_t d : digits)
        text += static_cast<char>('0' + d);
    text += "e" + std::to_string(e);
    long double x = 0;
    ReadRealText(text, x);
    return x;
}

bool LargeFromReal(TNumber& v, double x) {
    if (!std::isfinite(x)) return false;
    if (x == 0) {
        large::StoreLargeZero(v);
        return true;
    }
    // d.dddddddddddddde+x: the 15 significant digits the result formatter starts from.
    char buf[40];
    auto r = std::to_chars(buf, buf + sizeof buf, std::fabs(x), std::chars_format::scientific, 14);
    std::string_view s(buf, static_cast<size_t>(r.ptr - buf));
    size_t ePos = s.find('e');
    uint8_t digits[15];
    int count = 0;
    for (size_t i = 0; i < ePos && count < 15; ++i)
        if (s[i] >= '0' && s[i] <= '9') digits[count++] = static_cast<uint8_t>(s[i] - '0');
    int exponent = 0;
    std::string_view expText = s.substr(ePos + 1);
    if (!expText.empty() && expText[0] == '+') expText.remove_prefix(1);
    std::from_chars(expText.data(), expText.data() + expText.size(), exponent);
    int64_t e = int64_t{exponent} - (count - 1);
    while (count > 1 && digits[count - 1] == 0 && e < 0) {
        --count;
        ++e;
    }
    SetFromDigits(v, digits, count, e, x < 0);
    return true;
}

bool LargeToInt64(const TNumber& v, int64_t& n) {
    large::TLimbView view = large::ViewOf(v);
    uint64_t whole = 0;
    for (int i = view.N - 1; i >= 0; --i) {
        int64_t position = view.E + i;
        if (position < 0) break;
        // 10000^5, and 1845 x 10000^4, are beyond every 64-bit integer.
        if (position > 4 || (position == 4 && view.P[i] > 1844)) return false;
        uint64_t limb = view.P[i];
        for (int64_t p = 0; p < position; ++p)
            limb *= large::Base;
        if (whole > UINT64_MAX - limb) return false;
        whole += limb;
    }
    if (view.Negative ? whole > uint64_t{1} << 63 : whole >= uint64_t{1} << 63) return false;
    n = view.Negative ? static_cast<int64_t>(0 - whole) : static_cast<int64_t>(whole);
    return true;
}

namespace {

// LargeCompare beyond whole numbers of up to four limbs; apart, so that the loop conditions
// that compare counters do not set up its scratch values.
[[gnu::noinline]] int CompareViews(const TNumber& a, const TNumber& b) {
    std::optional<TNumber> scratchA, scratchB;
    large::TLimbView va = large::NormalisedView(a, scratchA);
    large::TLimbView vb = large::NormalisedView(b, scratchB);
    bool aNegative = va.Negative && !va.Zero(), bNegative = vb.Negative && !vb.Zero();
    if (aNegative != bNegative) return aNegative ? -1 : 1;
    int magnitude = large::CompareMagnitude(va, vb);
    return aNegative ? -magnitude : magnitude;
}

} // namespace

int LargeCompare(const TNumber& a, const TNumber& b) {
    if (large::SmallWholeShape(a) && large::SmallWholeShape(b)) {
        // Both whole, their top limbs used: the longer is the larger, else the first limb
        // that differs from the top tells.
        if (a.Negative != b.Negative) return a.Negative ? -1 : 1;
        int magnitude = a.HighIndex == b.HighIndex ? 0 : (a.HighIndex < b.HighIndex ? -1 : 1);
        for (int i = a.HighIndex; magnitude == 0 && i >= 0; --i) {
            const uint16_t x = a.Limbs[static_cast<size_t>(i)], y = b.Limbs[static_cast<size_t>(i)];
            if (x != y) magnitude = x < y ? -1 : 1;
        }
        return a.Negative ? -magnitude : magnitude;
    }
    return CompareViews(a, b);
}

bool LargeEqual(const TNumber& a, const TNumber& b) {
    return LargeCompare(a, b) == 0;
}

bool LargeApplyFunction(TNumber& result, const TNumber& argument, int function) {
    if (function == fnAbs) {
        result.Assign(argument);
        result.Negative = false;
        return true;
    }
    TSimple x;
    x.SetReal(static_cast<double>(LargeToReal(argument)));
    return ApplyFunction(result, x, function);
}

} // namespace quorbel
