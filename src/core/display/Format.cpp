#include "display/Format.h"

#include <algorithm>
#include <array>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "display/Radix.h"
#include "values/Large.h"

namespace quorbel {

namespace {

// From here on a number is written in positional form (it reads as 1 with 15 digits).
constexpr long double PositionalFrom = 0.9999999999999995L;

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

// The text of a real while it is being cut and rounded: on the stack, since a result is written
// for every formula of a page. Holds what FormatReal makes of any real in FLT form and in FIX
// form with up to ShortFixPlaces places; longer FIX texts take a std::string.
class TShortText {
public:
    static constexpr size_t npos = std::string::npos;
    static constexpr size_t Capacity = 64;

    TShortText() = default;
    explicit TShortText(std::string_view s) { assign(s); }

    size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }
    char& operator[](size_t i) { return buf_[i]; }
    char back() const { return buf_[size_ - 1]; }
    void pop_back() { --size_; }
    size_t find(char c) const {
        const void* hit = std::memchr(buf_, c, size_);
        return hit ? size_t(static_cast<const char*>(hit) - buf_) : npos;
    }
    void assign(std::string_view s) {
        size_ = 0;
        append(s);
    }
    void append(std::string_view s) {
        std::memcpy(buf_ + size_, s.data(), s.size());
        size_ += s.size();
    }
    void append(size_t n, char c) {
        std::memset(buf_ + size_, c, n);
        size_ += n;
    }
    void operator+=(char c) { buf_[size_++] = c; }
    void insert(size_t at, size_t n, char c) {
        std::memmove(buf_ + at + n, buf_ + at, size_ - at);
        std::memset(buf_ + at, c, n);
        size_ += n;
    }
    void erase(size_t at) { size_ = at; }
    void erase(size_t at, size_t n) {
        std::memmove(buf_ + at, buf_ + at + n, size_ - at - n);
        size_ -= n;
    }
    std::string_view view() const { return {buf_, size_}; }

private:
    char buf_[Capacity];
    size_t size_ = 0;
};

std::string_view TextOf(const TShortText& t) {
    return t.view();
}
std::string_view TextOf(const std::string& t) {
    return t;
}

// FIX places up to which the text fits TShortText (its longest FLT text is 32 characters).
constexpr int ShortFixPlaces = 24;

// Drops "0"s and then a "." from the end, at most limit characters.
template <class S> void TrimZeros(S& r, int limit) {
    int removed = 0;
    while (removed < limit && !r.empty() && r.back() == '0') {
        r.pop_back();
        ++removed;
    }
    if (removed < limit && !r.empty() && r.back() == '.') r.pop_back();
}

// Zeros after the point, then the point; nothing when there is no point.
template <class S> void TrimFraction(S& r) {
    if (r.find('.') == S::npos) return;
    while (r.back() == '0')
        r.pop_back();
    if (r.back() == '.') r.pop_back();
}

// Adds one to the last digit, carrying leftward over "9"s and the point; a carry out of the
// leading digit puts a "1" in front of it.
template <class S> void RoundUp(S& r) {
    for (size_t i = r.size(); i-- > 0;) {
        char& c = r[i];
        if (c == '.') continue;
        if (!IsDigit(c)) {
            r.insert(i + 1, 1, '1');
            return;
        }
        if (c != '9') {
            ++c;
            return;
        }
        c = '0';
    }
    r.insert(0, 1, '1');
}

// Cuts R at the digit where the places run out; true when that digit rounds up.
template <class S> bool CutToPlaces(S& r, const TNumberFormat& format) {
    int places = std::max(format.Places, 0);
    int count = 0;
    bool pointPassed = false;
    for (size_t i = 1; i < r.size(); ++i) {
        char c = r[i];
        if (c == '.') {
            pointPassed = true;
            continue;
        }
        if (!IsDigit(c)) continue;
        if (format.Flt) {
            if (count > 0 || c != '0') ++count;
        } else if (pointPassed) {
            ++count;
        }
        if (count > places && pointPassed) {
            r.erase(i);
            if (r.back() == '.') r.pop_back();
            return c > '4';
        }
    }
    return false;
}

// FIX: exactly the places as decimals; no point with 0 places.
template <class S> void PadDecimals(S& r, int places) {
    size_t point = r.find('.');
    if (places <= 0) {
        if (point != S::npos) r.erase(point);
        return;
    }
    if (point == S::npos) {
        point = r.size();
        r += '.';
    }
    size_t decimals = r.size() - point - 1;
    if (decimals < static_cast<size_t>(places))
        r.append(static_cast<size_t>(places) - decimals, '0');
}

void SetResultNumber(TResultText& out, std::string mantissa, const std::string& exponent) {
    out.Text = std::move(mantissa);
    if (exponent.empty()) return;
    out.Text += " 10";
    out.Exponent = exponent;
}

TResultText LargeResult(const TNumber& v, const TDisplaySettings& display) {
    TResultText out;
    if (display.HexMode) {
        // The hexadecimal of the value, truncated as for reals.
        int64_t n;
        out.Text = "$" + (LargeToInt64(v, n) ? ToHexInteger(n) : std::string("HEX out of range!"));
        return out;
    }
    TLargeText t = LargeShownText(v, display.FltPlaces);
    SetResultNumber(out, t.Digits, t.Exponent == "0" ? std::string() : t.Exponent);
    return out;
}

} // namespace

TNumberFormat NumberFormatOf(const TDisplayMode& display) {
    return {display.FltMode, display.Places, display.EngMode};
}

TNumberFormat CurrentNumberFormat() {
    return NumberFormatOf(ValueState().Display.Load());
}

namespace {

// 10^0 ... 10^22, the multipliers of ShortScientific.
constexpr int MaxShortPower = 22;
constexpr std::array<unsigned __int128, MaxShortPower + 1> MakePowersOfTen() {
    std::array<unsigned __int128, MaxShortPower + 1> p{};
    p[0] = 1;
    for (int k = 1; k <= MaxShortPower; ++k)
        p[size_t(k)] = p[size_t(k) - 1] * 10;
    return p;
}
constexpr std::array<unsigned __int128, MaxShortPower + 1> PowersOfTen = MakePowersOfTen();

// "00" ... "99": the digits are written two at a time.
constexpr std::array<char, 200> MakeDigitPairs() {
    std::array<char, 200> t{};
    for (int i = 0; i < 100; ++i) {
        t[size_t(2 * i)] = char('0' + i / 10);
        t[size_t(2 * i + 1)] = char('0' + i % 10);
    }
    return t;
}
constexpr std::array<char, 200> DigitPairs = MakeDigitPairs();

// ScientificText for the reals a page mostly shows, 10^-8 <= x < 10^15: x = m / 2^s exactly,
// and its 15 digits are m * 10^(14 - e) / 2^s rounded to the nearest integer, which 128 bits
// hold (m < 2^53, 10^22 < 2^74). Null where the answer lies elsewhere or the quotient is a tie
// (std::to_chars decides those).
char* ShortScientific(double x, char* out) {
    if (!(x >= 1e-8 && x < 1e15)) return nullptr;
    const uint64_t bits = std::bit_cast<uint64_t>(x);
    const uint64_t m = (bits & ((uint64_t(1) << 52) - 1)) | uint64_t(1) << 52;
    const int s = 1075 - int(bits >> 52); // 3 ... 79 in this range
    // floor(log10(2^b)) for x in [2^b, 2^(b+1)): the exponent or one less.
    int e = ((int(bits >> 52) - 1023) * 1233) >> 12;
    unsigned __int128 q = 0, rem = 0;
    const unsigned __int128 low = PowersOfTen[14], high = PowersOfTen[14] * 10;
    for (int tries = 0;; ++tries) {
        const int k = 14 - e;
        if (tries == 2 || k < 0 || k > MaxShortPower) return nullptr;
        const unsigned __int128 p = m * PowersOfTen[size_t(k)];
        q = p >> s;
        rem = p - (q << s);
        if (q < low)
            --e;
        else if (q >= high)
            ++e; // the guess was one too low
        else
            break;
    }
    const unsigned __int128 half = static_cast<unsigned __int128>(1) << (s - 1);
    if (rem == half) return nullptr;
    uint64_t n = uint64_t(q) + (rem > half ? 1 : 0);
    if (n == uint64_t(high)) {
        n = uint64_t(low);
        ++e;
    }
    char digits[16];
    for (int i = 14; i > 0; i -= 2) {
        std::memcpy(digits + i - 1, &DigitPairs[size_t(n % 100) * 2], 2);
        n /= 100;
    }
    digits[0] = char('0' + n);
    char* o = out;
    *o++ = digits[0];
    *o++ = '.';
    std::memcpy(o, digits + 1, 14);
    o += 14;
    *o++ = 'e';
    *o++ = e < 0 ? '-' : '+';
    const int ae = e < 0 ? -e : e;
    *o++ = char('0' + ae / 10);
    *o++ = char('0' + ae % 10);
    return o;
}

} // namespace

char* ScientificText(double x, char* first, char* last) {
    if (char* end = ShortScientific(x, first)) return end;
    return std::to_chars(first, last, x, std::chars_format::scientific, 14).ptr;
}

namespace {

// Steps 1 to 9 of FormatReal for a finite x, building the mantissa in an S.
template <class S> TRealText FormatFinite(double x, const TNumberFormat& format) {
    // Step 1: sign character, one digit, ".", 14 digits and the exponent.
    char buf[40];
    char* const digits = buf + 1;
    buf[0] = x < 0 ? '-' : ' ';
    const char* written = ScientificText(std::fabs(x), digits, buf + sizeof buf);
    const std::string_view s(digits, static_cast<size_t>(written - digits));
    const size_t ePos = s.find('e');
    const std::string_view m(buf, std::min(ePos, s.size()) + 1);
    std::string_view expText = s.substr(ePos + 1);
    if (!expText.empty() && expText[0] == '+') expText.remove_prefix(1);
    int e = 0;
    std::from_chars(expText.data(), expText.data() + expText.size(), e);
    // Step 2: D is the sign character and the 15 digits.
    char dBuf[40];
    const size_t dSize = std::min<size_t>(m.size(), 2) + (m.size() > 3 ? m.size() - 3 : 0);
    std::memcpy(dBuf, m.data(), std::min<size_t>(m.size(), 2));
    if (m.size() > 3) std::memcpy(dBuf + 2, m.data() + 3, m.size() - 3);
    std::string_view d(dBuf, dSize);
    long double magnitude = fabsl(x);
    S r;
    std::string exponent;
    if (x == 0) {
        r.assign(" 0"); // step 5
    } else if (format.Engineering || magnitude >= PositionalFrom) {
        // Step 3: the point goes before position p of D.
        int p;
        if (!format.Engineering) {
            p = e + 3;
        } else if (magnitude >= PositionalFrom) {
            int rest = e % 3;
            p = 3 + rest;
            e -= rest;
        } else {
            int rest = (e + 1) % 3; // 0, -1 or -2
            p = 5 + rest;
            e = e - rest - 2;
        }
        r.assign(d);
        if (p >= 1 && p <= static_cast<int>(r.size())) r.insert(static_cast<size_t>(p - 1), 1, '.');
        TrimZeros(r, 17 - p);
        if (static_cast<int>(r.size()) < p) {
            size_t lead = 0;
            while (lead + 1 < r.size() && (r[lead] == ' ' || r[lead] == '0'))
                ++lead;
            r.erase(0, lead);
        }
        if (format.Engineering)
            exponent = e != 0 ? std::to_string(e) : "";
        else if (e > 14)
            exponent = std::to_string(e - 14);
    } else {
        // Step 4: 0. and the digits, or the scientific form for tiny numbers.
        while (d.size() > 1 && d.back() == '0')
            d.remove_suffix(1);
        if (std::abs(e) > 14) {
            r.assign(m);
            exponent = std::to_string(e);
        } else {
            r.assign(x < 0 ? "-" : "");
            r.append("0.");
            r.append(static_cast<size_t>(std::abs(e) - 1), '0');
            r.append(d.substr(1));
        }
    }
    // Steps 6 to 9: places, rounding on the string, trailing zeros, leading blank.
    bool roundUp = CutToPlaces(r, format);
    if (!format.Flt) PadDecimals(r, format.Places);
    if (roundUp) RoundUp(r);
    if (format.Flt) TrimFraction(r);
    if (!r.empty() && r[0] == ' ') r.erase(0, 1);
    return {std::string(TextOf(r)), std::move(exponent)};
}

} // namespace

TRealText FormatReal(double x, const TNumberFormat& format) {
    if (std::isnan(x)) return {"NAN", ""};
    if (std::isinf(x)) return {x < 0 ? "-INF" : "INF", ""};
    if (format.Flt || format.Places <= ShortFixPlaces) return FormatFinite<TShortText>(x, format);
    return FormatFinite<std::string>(x, format);
}

TRealText FormatReal(double x) {
    return FormatReal(x, CurrentNumberFormat());
}

TResultText ResultText(const TNumber& value) {
    const TDisplaySettings& display = ValueState().Display;
    TResultText out;
    if (value.Has(nkLarge)) return LargeResult(value, display);
    if (value.Has(nkBoolean)) {
        out.Text = value.IsNull() ? "FALSE" : "TRUE";
        return out;
    }
    if (value.Has(nkReal | nkInteger)) {
        double x = value.Has(nkReal) ? value.Value : value.IntValue;
        if (display.HexMode) {
            out.Text = "$" + ToHex(x);
            return out;
        }
        TRealText t = FormatReal(x);
        SetResultNumber(out, std::move(t.Mantissa), t.Exponent);
        return out;
    }
    if (value.Has(nkText)) {
        out.Text = value.GetText();
        return out;
    }
    if (value.Has(nkField)) {
        out.Table = true;
        return out;
    }
    if (value.Has(nkUndefined)) {
        out.Text = std::string(1, SymbolInfinity);
        out.SymbolFont = true;
    }
    return out;
}

void SetDisplayMode(bool fix, bool engineering, bool hex) {
    TDisplaySettings& d = ValueState().Display;
    d.FltMode = !fix;
    d.Places = fix ? d.FixPlaces.load() : d.FltPlaces.load();
    d.EngMode = engineering;
    d.HexMode = hex;
}

void SetPlaces(int n) {
    TDisplaySettings& d = ValueState().Display;
    n = std::clamp(n, 0, d.MaxPlaces.load());
    d.Places = n;
    (d.FltMode ? d.FltPlaces : d.FixPlaces) = n;
}

void SetHighPrecisionPlaces(bool on) {
    TDisplaySettings& d = ValueState().Display;
    d.MaxPlaces = on ? 255 : 15;
    for (auto* places : {&d.Places, &d.FltPlaces, &d.FixPlaces})
        *places = std::min(places->load(), d.MaxPlaces.load());
}

void InstallResultFormatter(TValueState& state) {
    state.RealFormatter = [](double x) { return FormatReal(x); };
}

} // namespace quorbel
