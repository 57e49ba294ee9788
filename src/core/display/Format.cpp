#include "display/Format.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "display/Radix.h"
#include "values/Large.h"

namespace quorbel {

namespace {

// From here on a number is written in positional form (it reads as 1 with 15 digits).
constexpr long double PositionalFrom = 0.9999999999999995L;

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

// Drops "0"s and then a "." from the end, at most limit characters.
void TrimZeros(std::string& r, int limit) {
    int removed = 0;
    while (removed < limit && !r.empty() && r.back() == '0') {
        r.pop_back();
        ++removed;
    }
    if (removed < limit && !r.empty() && r.back() == '.') r.pop_back();
}

// Zeros after the point, then the point; nothing when there is no point.
void TrimFraction(std::string& r) {
    if (r.find('.') == std::string::npos) return;
    while (r.back() == '0')
        r.pop_back();
    if (r.back() == '.') r.pop_back();
}

// Adds one to the last digit, carrying leftward over "9"s and the point; a carry out of the
// leading digit puts a "1" in front of it.
void RoundUp(std::string& r) {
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
bool CutToPlaces(std::string& r, const TNumberFormat& format) {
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
void PadDecimals(std::string& r, int places) {
    size_t point = r.find('.');
    if (places <= 0) {
        if (point != std::string::npos) r.erase(point);
        return;
    }
    if (point == std::string::npos) {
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

TRealText FormatReal(double x, const TNumberFormat& format) {
    if (std::isnan(x)) return {"NAN", ""};
    if (std::isinf(x)) return {x < 0 ? "-INF" : "INF", ""};
    // Step 1: sign character, one digit, ".", 14 digits and the exponent.
    char buf[40];
    auto written =
        std::to_chars(buf, buf + sizeof buf, std::fabs(x), std::chars_format::scientific, 14);
    std::string_view s(buf, static_cast<size_t>(written.ptr - buf));
    size_t ePos = s.find('e');
    std::string m = (x < 0 ? "-" : " ") + std::string(s.substr(0, ePos));
    std::string_view expText = s.substr(ePos + 1);
    if (!expText.empty() && expText[0] == '+') expText.remove_prefix(1);
    int e = 0;
    std::from_chars(expText.data(), expText.data() + expText.size(), e);
    // Step 2: D is the sign character and the 15 digits.
    std::string d = m.substr(0, 2) + m.substr(3);
    long double magnitude = fabsl(x);
    std::string r, exponent;
    if (x == 0) {
        r = " 0"; // step 5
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
        r = d;
        if (p >= 1 && p <= static_cast<int>(r.size())) r.insert(static_cast<size_t>(p - 1), ".");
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
            d.pop_back();
        r = x < 0 ? "-" : "";
        if (std::abs(e) > 14) {
            r = m;
            exponent = std::to_string(e);
        } else {
            r += "0." + std::string(static_cast<size_t>(std::abs(e) - 1), '0') + d.substr(1);
        }
    }
    // Steps 6 to 9: places, rounding on the string, trailing zeros, leading blank.
    bool roundUp = CutToPlaces(r, format);
    if (!format.Flt) PadDecimals(r, format.Places);
    if (roundUp) RoundUp(r);
    if (format.Flt) TrimFraction(r);
    if (!r.empty() && r[0] == ' ') r.erase(0, 1);
    return {r, exponent};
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
        SetResultNumber(out, t.Mantissa, t.Exponent);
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
