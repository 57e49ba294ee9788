#include "values/Large.h"

#include <algorithm>

#include "calc/Errors.h"
#include "values/Simple.h"

namespace quorbel {

namespace {

constexpr uint16_t Pow10[4] = {1, 10, 100, 1000};

bool LargeIsNull(const TNumber& v) {
    if (v.HighIndex < 0 || v.Limbs.empty()) return true;
    int top = std::min<int>(v.HighIndex, static_cast<int>(v.Limbs.size()) - 1);
    for (int i = 0; i <= top; ++i)
        if (v.Limbs[static_cast<size_t>(i)] != 0) return false;
    return true;
}

// The decimal digits of the used limbs, most significant first, without leading zeros;
// exponent receives the power of ten of the last digit.
std::vector<uint8_t> LargeDigits(const TNumber& v, int32_t& exponent) {
    std::vector<uint8_t> digits;
    exponent = v.Exponent;
    int top = std::min<int>(v.HighIndex, static_cast<int>(v.Limbs.size()) - 1);
    digits.reserve(static_cast<size_t>(top + 1) * 4);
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

} // namespace

void DigitsToLimbs(TNumber& v) {
    int count = std::clamp<int>(v.HighIndex + 1, 0, static_cast<int>(v.Chars.size()));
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

int DigitCount(const TNumber& v) {
    if (!v.Has(nkLarge) || v.HighIndex < 0) return -1;
    int32_t exponent;
    size_t n = LargeDigits(v, exponent).size();
    return n == 0 ? 1 : static_cast<int>(n);
}

namespace {

// The first n significant digits, the first dropped one rounding the last kept; e receives
// the power of ten of the last kept digit. Zero is the single digit 0.
std::vector<uint8_t> KeptDigits(const TNumber& v, int radix, int n, int32_t& e, bool& null) {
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
    e += static_cast<int32_t>(digits.size() - keep);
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

} // namespace

TLargeText LargeToText(const TNumber& v, int radix, int n) {
    int32_t e;
    bool null;
    std::vector<uint8_t> digits = KeptDigits(v, radix, n, e, null);
    std::string text;
    for (uint8_t d : digits)
        text += "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ"[d % 36];
    TLargeText out;
    if (e < 0) {
        size_t places = static_cast<size_t>(-static_cast<int64_t>(e));
        if (text.size() <= places) text.insert(0, places + 1 - text.size(), '0');
        text.insert(text.size() - places, ".");
        out.Exponent = "0";
    } else {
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

long double LargeToReal(const TNumber& v) {
    // The digits with their exponent, not the positional text: a tiny number would
    // otherwise be written out with all its leading zeros.
    int32_t e;
    bool null;
    std::vector<uint8_t> digits = KeptDigits(v, 10, 8, e, null);
    std::string text = v.Negative && !null ? "-" : "";
    for (uint8_t d : digits)
        text += static_cast<char>('0' + d);
    text += "e" + std::to_string(e);
    long double x = 0;
    ReadRealText(text, x);
    return x;
}

int LargeCompare(const TNumber& a, const TNumber& b) {
    bool aNull = LargeIsNull(a), bNull = LargeIsNull(b);
    bool aNegative = a.Negative && !aNull, bNegative = b.Negative && !bNull;
    if (aNegative != bNegative) return aNegative ? -1 : 1;
    int magnitude;
    if (aNull || bNull) {
        magnitude = aNull == bNull ? 0 : (aNull ? -1 : 1);
    } else {
        int32_t ea, eb;
        std::vector<uint8_t> da = LargeDigits(a, ea), db = LargeDigits(b, eb);
        while (!da.empty() && da.back() == 0)
            da.pop_back(), ++ea;
        while (!db.empty() && db.back() == 0)
            db.pop_back(), ++eb;
        int64_t topA = static_cast<int64_t>(da.size()) + ea;
        int64_t topB = static_cast<int64_t>(db.size()) + eb;
        if (topA != topB) {
            magnitude = topA < topB ? -1 : 1;
        } else {
            auto [ia, ib] = std::mismatch(da.begin(), da.end(), db.begin(), db.end());
            if (ia == da.end() && ib == db.end())
                magnitude = 0;
            else if (ia == da.end())
                magnitude = -1;
            else if (ib == db.end())
                magnitude = 1;
            else
                magnitude = *ia < *ib ? -1 : 1;
        }
    }
    return aNegative ? -magnitude : magnitude;
}

bool LargeEqual(const TNumber& a, const TNumber& b) {
    return LargeCompare(a, b) == 0;
}

bool LargeOperate(TNumber&, const TNumber&, const TNumber&, int) {
    // High-precision add, subtract, multiply and divide come with the high-precision
    // arithmetic; the remaining codes have no meaning for these numbers.
    SetErrorKeepPosition(ErrIncompatibleOperand);
    return false;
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
