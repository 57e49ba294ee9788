/*
 * Turns one value and a short result-format pattern into the text a box shows, and writes day
 * counts as calendar dates. FormatValue first reads the "#.##" number pattern into a copy of the
 * display settings, then ReadCodes scans the whole format for backslash codes that change that
 * copy further. The value is then written as a radix, date, truth value or decimal number, and a
 * unit prefix may divide it first. Dates pass from DateFromDays, which breaks a day count into a
 * TCivil, to AppendDate, which walks the date pattern token by token. Unknown codes are reported
 * through InvalidCode and formatting carries on.
 */
#include "boxes/ResultFormat.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdlib>

#include "calc/Errors.h"
#include "display/Format.h"
#include "display/Radix.h"
#include "values/Large.h"

namespace quorbel {

namespace {

// Succeeds only when the whole text is a decimal integer within int range; empty text gives false
// with out left at 0.
bool ReadInt(std::string_view s, int& out) {
    out = 0;
    if (s.empty()) return false;
    auto r = std::from_chars(s.data(), s.data() + s.size(), out);
    return r.ec == std::errc() && r.ptr == s.data() + s.size();
}

} // namespace

// The caller's formatter takes precedence; without one the display settings pick the number
// format.
TRealText RealText(double x, const TDisplayMode& display, TRealFormatter formatter) {
    return formatter != nullptr ? formatter(x) : FormatReal(x, NumberFormatOf(display));
}

// --- dates ---------------------------------------------------------------------------------

namespace {

// A date broken into calendar fields. HasTime is set only when the time of day rounds to at least
// one millisecond, which lets the "c" code leave the time out for whole days.
struct TCivil {
    int Year = 0, Month = 0, Day = 0, WeekDay = 0; // WeekDay 0 = Sunday
    int Hour = 0, Minute = 0, Second = 0, Milli = 0;
    bool HasTime = false;
};

// Days since 1 January 1970 to the civil date (proleptic Gregorian calendar).
void CivilFromDays(int64_t z, TCivil& c) {
    // Shifting by 719468 days moves day 0 to 1 March of the year 0, so each counted year starts in
    // March and a leap day falls at its end. era is the block of 400 years (146097 days), rounded
    // downward for negative counts; yoe (0-399) and doy (0-365, from 1 March) follow, and mp is
    // the month counted from March. Trace for z = 0: era 4, doe 135080, yoe 369, doy 306, mp 10,
    // giving day 1, month 1 and year 369 + 1600 + 1 = 1970.
    z += 719468;
    const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const int64_t doe = z - era * 146097;
    const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const int64_t mp = (5 * doy + 2) / 153;
    c.Day = int(doy - (153 * mp + 2) / 5 + 1);
    c.Month = int(mp < 10 ? mp + 3 : mp - 9);
    c.Year = int(yoe + era * 400 + (c.Month <= 2 ? 1 : 0));
}

bool DateFromDays(double days, TCivil& c) {
    // 1 January of the year 1 and 31 December 9999 as days since 30 December 1899.
    if (!std::isfinite(days) || days < -693593.0 || days >= 2958466.0) return false;
    // trunc goes toward zero and the fraction is taken as positive, so -1.25 is 29 December 1899
    // at 06:00, not a time counted back from the day before.
    const double whole = std::trunc(days);
    const double fraction = std::fabs(days - whole);
    // 25569 is the day count from 30 December 1899 to 1 January 1970, the day CivilFromDays counts
    // from.
    CivilFromDays(static_cast<int64_t>(whole) - 25569, c);
    const int64_t unixDays = static_cast<int64_t>(whole) - 25569;
    // 1 January 1970 was a Thursday, which is 4 when 0 is Sunday. Adding 7 before the last modulo
    // keeps negative remainders in range, so unixDays -1 gives (-1 + 7 + 4) % 7 = 3, a Wednesday.
    c.WeekDay = int(((unixDays % 7) + 7 + 4) % 7);
    int64_t ms = std::llround(fraction * 86400000.0);
    // A fraction just under one day rounds to 86400000; the clamp keeps it at 23:59:59.999 instead
    // of an hour of 24.
    ms = std::clamp<int64_t>(ms, 0, 86399999);
    c.HasTime = ms != 0;
    // Example: ms 45296789 gives 12 hours, 754 % 60 = 34 minutes, 45296 % 60 = 56 seconds and 789
    // ms.
    c.Hour = int(ms / 3600000);
    c.Minute = int(ms / 60000 % 60);
    c.Second = int(ms / 1000 % 60);
    c.Milli = int(ms % 1000);
    return true;
}

// Zero-fills on the left up to width; a number already wider is returned whole, so Padded(2024, 2)
// stays "2024".
std::string Padded(int n, int width) {
    std::string s = std::to_string(n);
    if (static_cast<int>(s.size()) < width) s.insert(0, size_t(width - int(s.size())), '0');
    return s;
}

// word must be lowercase, as only the text side is lowered; at must not exceed s.size(), or the
// unsigned subtraction wraps.
bool StartsWithNoCase(std::string_view s, size_t at, std::string_view word) {
    if (s.size() - at < word.size()) return false;
    for (size_t i = 0; i < word.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(s[at + i])) != word[i]) return false;
    return true;
}

// Counts the characters from at that equal s[at] ignoring case, which is at least 1; at must lie
// inside s.
size_t RunLength(std::string_view s, size_t at) {
    const char c = char(std::tolower(static_cast<unsigned char>(s[at])));
    size_t n = 0;
    while (at + n < s.size() && std::tolower(static_cast<unsigned char>(s[at + n])) == c)
        ++n;
    return n;
}

/* date pattern -> { quoted | c | d... | m... | y... | h... | n... | s... | z... | t... |
                     am/pm | a/p | ampm | / | : | other } */
void AppendDate(std::string& out, std::string_view p, const TCivil& c, const TDateLocale& loc,
                int depth) {
    // The locale patterns reached through "c", "ddddd", "dddddd" and "t" may contain such codes
    // again. Past two levels of nesting nothing more is written, which ends any loop.
    if (depth > 2) return;
    std::string lowered(p);
    for (char& ch : lowered)
        ch = char(std::tolower(static_cast<unsigned char>(ch)));
    // A marker anywhere in the pattern, even after the hours, switches every "h" of this pattern
    // to the 12-hour clock; a nested pattern decides for itself.
    const bool twelve = lowered.find("am/pm") != std::string::npos ||
                        lowered.find("a/p") != std::string::npos ||
                        lowered.find("ampm") != std::string::npos;
    // Hour 0 shows as 12 and hour 13 as 1.
    const int hour12 = c.Hour % 12 == 0 ? 12 : c.Hour % 12;
    // An "h" run sets this so that a following "m" or "mm" means minutes. Spaces, ":", "/", "z",
    // "t" and quoted text leave it as it is, so "hh:mm" and "hh mm" both give minutes; any other
    // token clears it.
    bool afterHour = false;
    size_t i = 0;
    while (i < p.size()) {
        const char ch = p[i];
        const char lower = char(std::tolower(static_cast<unsigned char>(ch)));
        // Quoted text is copied without its quotes; an unclosed quote copies the rest of the
        // pattern.
        if (ch == '"' || ch == '\'') {
            const size_t close = p.find(ch, i + 1);
            const size_t end = close == std::string_view::npos ? p.size() : close;
            out.append(p.substr(i + 1, end - i - 1));
            i = end == p.size() ? end : end + 1;
            continue;
        }
        // "am/pm" is tried before "a/p" and "ampm". The first two write lowercase and "ampm"
        // writes uppercase.
        if (StartsWithNoCase(p, i, "am/pm")) {
            out += c.Hour < 12 ? "am" : "pm";
            i += 5;
            continue;
        }
        if (StartsWithNoCase(p, i, "a/p")) {
            out += c.Hour < 12 ? "a" : "p";
            i += 3;
            continue;
        }
        if (StartsWithNoCase(p, i, "ampm")) {
            out += c.Hour < 12 ? "AM" : "PM";
            i += 4;
            continue;
        }
        // Letter codes act on the whole run of one letter, so "dddd" is one token; each case then
        // consumes at most the run length it knows.
        const size_t n = RunLength(p, i);
        switch (lower) {
        // Only the "c" itself is consumed, so "cc" writes the date twice.
        case 'c':
            AppendDate(out, loc.ShortDate, c, loc, depth + 1);
            if (c.HasTime) {
                out += ' ';
                AppendDate(out, loc.LongTime, c, loc, depth + 1);
            }
            i += 1;
            continue;
        case 'd':
            if (n == 1 || n == 2)
                out += Padded(c.Day, int(n));
            else if (n == 3)
                out += loc.ShortDays[c.WeekDay];
            else if (n == 4)
                out += loc.LongDays[c.WeekDay];
            else if (n == 5)
                AppendDate(out, loc.ShortDate, c, loc, depth + 1);
            else
                AppendDate(out, "dddd, d mmmm yyyy", c, loc, depth + 1);
            // A run longer than six is split: "ddddddd" writes the long date, then a day number
            // for the seventh "d".
            i += std::min<size_t>(n, 6);
            afterHour = false;
            continue;
        case 'm':
            // Minutes only for one or two letters; "mmm" after an hour is still a month name.
            if (afterHour && n <= 2) {
                out += Padded(c.Minute, int(n));
            } else if (n <= 2) {
                out += Padded(c.Month, int(n));
            } else {
                // Three letters give the short month name, four or more the long one, with at most
                // four consumed.
                out += n == 3 ? loc.ShortMonths[c.Month - 1] : loc.LongMonths[c.Month - 1];
            }
            i += std::min<size_t>(n, 4);
            afterHour = false;
            continue;
        case 'y':
            // Year 2024 gives "24" for "y" or "yy" and "2024" for three or more letters, the whole
            // run being consumed; year 5 gives "0005".
            out += n <= 2 ? Padded(c.Year % 100, 2) : Padded(c.Year, 4);
            i += n;
            afterHour = false;
            continue;
        case 'h':
            out += Padded(twelve ? hour12 : c.Hour, n >= 2 ? 2 : 1);
            i += std::min<size_t>(n, 2);
            afterHour = true;
            continue;
        case 'n':
            out += Padded(c.Minute, n >= 2 ? 2 : 1);
            i += std::min<size_t>(n, 2);
            afterHour = false;
            continue;
        case 's':
            out += Padded(c.Second, n >= 2 ? 2 : 1);
            i += std::min<size_t>(n, 2);
            afterHour = false;
            continue;
        case 'z':
            // Three or more letters pad to three digits, so 7 ms reads "007"; fewer letters write
            // "7".
            out += Padded(c.Milli, n >= 3 ? 3 : 1);
            i += std::min<size_t>(n, 3);
            continue;
        case 't':
            // "tt" writes the locale's long time and a single "t" hours and minutes; the ":" in
            // "hh:nn" becomes the locale separator at the next level.
            AppendDate(out, n >= 2 ? std::string_view(loc.LongTime) : "hh:nn", c, loc, depth + 1);
            i += std::min<size_t>(n, 2);
            continue;
        case '/':
            out += loc.DateSeparator;
            ++i;
            continue;
        case ':':
            out += loc.TimeSeparator;
            ++i;
            continue;
        default:
            out += ch;
            ++i;
            if (ch != ' ') afterHour = false;
            continue;
        }
    }
}

} // namespace

std::string DateTimeText(double days, std::string_view pattern, const TDateLocale& locale) {
    TCivil c;
    // Days outside the supported range give empty text.
    if (!DateFromDays(days, c)) return {};
    std::string out;
    // An empty pattern means the locale's date and, when the day has a time, its long time.
    AppendDate(out, pattern.empty() ? std::string_view("c") : pattern, c, locale, 0);
    return out;
}

// --- the format language ---------------------------------------------------------------

namespace {

// Powers of ten of the unit prefix letters; "\xB5" is the micro sign of Windows-1252.
bool PrefixPower(uint8_t ch, int& power) {
    // Letters are case-sensitive: "M" scales by 10^6 and "m" by 10^-3. "x" has power 0, which
    // keeps the value but still takes the prefix path, so an exponent is written with "e" and no
    // letter.
    switch (ch) {
    case 'Y':
        power = 24;
        return true;
    case 'Z':
        power = 21;
        return true;
    case 'E':
        power = 18;
        return true;
    case 'P':
        power = 15;
        return true;
    case 'T':
        power = 12;
        return true;
    case 'G':
        power = 9;
        return true;
    case 'M':
        power = 6;
        return true;
    case 'k':
        power = 3;
        return true;
    case 'h':
        power = 2;
        return true;
    case 'x':
        power = 0;
        return true;
    case 'c':
        power = -2;
        return true;
    case 'm':
        power = -3;
        return true;
    case 0xB5:
        power = -6;
        return true;
    case 'n':
        power = -9;
        return true;
    case 'p':
        power = -12;
        return true;
    case 'f':
        power = -15;
        return true;
    case 'a':
        power = -18;
        return true;
    case 'z':
        power = -21;
        return true;
    case 'y':
        power = -24;
        return true;
    default:
        return false;
    }
}

// The letter for an exponent that is a multiple of 3 up to 24; false for any other.
bool UnitLetter(int exponent, std::string& letter) {
    static constexpr const char* up[] = {"k", "M", "G", "T", "P", "E", "Z", "Y"};
    static constexpr const char* down[] = {"m", "\xB5", "n", "p", "f", "a", "z", "y"};
    if (exponent == 0 || exponent % 3 != 0 || exponent > 24 || exponent < -24) return false;
    // Example: 6 gives index 1 of up, "M"; -9 gives index 2 of down, "n". 0 has no letter and
    // gives false.
    letter = exponent > 0 ? up[exponent / 3 - 1] : down[-exponent / 3 - 1];
    return true;
}

// The codes read from one format. A later code of a kind overwrites an earlier one, and a prefix
// code replaces any earlier prefix.
struct TCodes {
    bool ExpMark = false; // "\^"
    bool Hex = false, Bin = false, Oct = false, Date = false;
    // Empty means the locale's default forms.
    std::string DatePattern;
    bool HasPrefix = false;
    uint8_t Letter = 0;
    int Power = 0;
    int Condition = 0; // 0 always, 1 only above, -1 only below the prefix's exponent
    size_t End = 0;    // first index after the last code
    bool Any = false;
};

// The error goes to the variable's page cell when both coordinates are known; otherwise only the
// error code is set.
void InvalidCode(const TFormatContext& context) {
    if (context.ErrorCol >= 0 && context.ErrorRow >= 0)
        SetError(ErrInvalidBoxOption, context.ErrorCol, context.ErrorRow);
    else
        SetErrorCode(ErrInvalidBoxOption);
}

/* codes -> { "\" ( "^" | "$" | "b" | "o" | "D" [ '"' datepattern '"' ] | digit | prefix |
              ( "+" | "-" ) prefix ) } */
TCodes ReadCodes(std::string_view f, const TFormatContext& context, TDisplayMode& d) {
    // Backslashes are looked for in the whole format, text before the "#" included, and each code
    // advances past itself. The display settings d are changed in place for "^" and digit codes.
    TCodes codes;
    size_t i = 0;
    while (i < f.size()) {
        if (f[i] != '\\') {
            ++i;
            continue;
        }
        codes.Any = true;
        // A "\" with nothing after it is an unknown code, not a read beyond the text.
        if (i + 1 >= f.size()) {
            InvalidCode(context);
            codes.End = f.size();
            break;
        }
        // c is unsigned so the micro sign byte compares as the value PrefixPower expects.
        const uint8_t c = static_cast<uint8_t>(f[i + 1]);
        size_t next = i + 2;
        int power = 0;
        if (c == '^') {
            codes.ExpMark = true;
            // The exponent mark asks for the engineering form, and FormatValue then writes the
            // exponent after an "e" instead of as a unit letter.
            d.EngMode = true;
        } else if (c == '$') {
            codes.Hex = true;
        } else if (c == 'b') {
            codes.Bin = true;
        } else if (c == 'o') {
            codes.Oct = true;
        } else if (c == 'D') {
            codes.Date = true;
            // Each "\D" starts without a pattern, so a later bare "\D" falls back to the locale's.
            codes.DatePattern.clear();
            if (next < f.size() && f[next] == '"') {
                const size_t close = f.find('"', next + 1);
                if (close == std::string_view::npos) {
                    // An open quote takes the rest of the format; it is no date pattern.
                    InvalidCode(context);
                    next = f.size();
                } else {
                    codes.DatePattern = std::string(f.substr(next + 1, close - next - 1));
                    next = close + 1;
                }
            }
        } else if (c >= '0' && c <= '9') {
            // A digit also forces the engineering form. It sets FltPlaces, and it sets Places only
            // in float mode, which a "#.##" pattern has already switched off.
            d.EngMode = true;
            d.FltPlaces = c - '0';
            if (d.FltMode) d.Places = c - '0';
        } else if (c == '+' || c == '-') {
            // A sign followed by a prefix letter scales only when the engineering exponent is
            // above ("+") or below ("-") that prefix's power. A wrong letter is reported and
            // skipped together with the sign.
            if (next >= f.size()) {
                InvalidCode(context);
                next = f.size();
            } else if (PrefixPower(static_cast<uint8_t>(f[next]), power)) {
                codes.HasPrefix = true;
                codes.Letter = static_cast<uint8_t>(f[next]);
                codes.Power = power;
                codes.Condition = c == '+' ? 1 : -1;
                ++next;
            } else {
                InvalidCode(context);
                ++next;
            }
        } else if (PrefixPower(c, power)) {
            codes.HasPrefix = true;
            codes.Letter = c;
            codes.Power = power;
            codes.Condition = 0;
        } else {
            InvalidCode(context);
        }
        // After the loop, End marks where the last code ends.
        codes.End = next;
        i = next;
    }
    return codes;
}

// The exponent the engineering form gives x (0 when it writes none).
int EngineeringExponent(double x, TDisplayMode d, TRealFormatter formatter) {
    // d is a copy, so forcing the engineering form here changes nothing for the caller; an empty
    // exponent text counts as 0.
    d.EngMode = true;
    int e = 0;
    ReadInt(RealText(x, d, formatter).Exponent, e);
    return e;
}

double NumberOf(const TNumber& v) {
    // A real part takes precedence over an integer part; other kinds read as 0.
    if (v.Has(nkReal)) return v.Value;
    if (v.Has(nkInteger)) return v.IntValue;
    return 0;
}

bool IsPlainNumber(const TNumber& v) {
    // Only a real or an integer that is also none of field, text, undefined or large counts.
    return v.Has(nkReal | nkInteger) && !v.Has(nkField | nkText | nkUndefined | nkLarge);
}

} // namespace

/* format -> prefix [ "#" [ "." "#" { "#" } ] { blank } ] suffix, codes anywhere */
std::string FormatValue(const TNumber& value, std::string_view f, const TDisplayMode& display,
                        const TFormatContext& context) {
    // The pattern and its codes change a copy of the settings, never those in force.
    TDisplayMode d = display;

    // Only the first "#" counts. Without one the whole format is literal text and the number
    // follows it.
    const size_t hash = f.find('#');
    size_t patternEnd = hash == std::string_view::npos ? f.size() : hash + 1;
    bool dotForm = false;
    // The dot form needs "#", "." and at least one more "#". The hashes after the point fix the
    // decimals, so "#.###" sets fixed mode with 3 places. A "#." without a following "#" leaves
    // the point as suffix text.
    if (hash != std::string_view::npos && hash + 2 < f.size() && f[hash + 1] == '.' &&
        f[hash + 2] == '#') {
        size_t n = 0;
        while (hash + 2 + n < f.size() && f[hash + 2 + n] == '#')
            ++n;
        dotForm = true;
        patternEnd = hash + 2 + n;
        d.FltMode = false;
        d.FixPlaces = int(n);
        d.Places = int(n);
    }

    // Read after the dot form, so a digit code leaves Places alone once fixed mode is on.
    const TCodes codes = ReadCodes(f, context, d);
    const bool large = value.Has(nkLarge);

    std::string number;
    std::string exponent;
    bool prefixApplied = false;
    // In these forms the number text is complete, so no unit letter or exponent is added after the
    // blanks.
    bool noLetters = codes.Hex || codes.Bin || codes.Oct || codes.ExpMark || large;
    if (large) {
        const TLargeText t = LargeShownText(value, d.FltPlaces);
        number = t.Digits;
        // A non-zero exponent is embedded as "\^\<exponent>\", the shape ReplaceExponentMark turns
        // into " 10^".
        if (t.Exponent != "0") number += "\\^\\" + t.Exponent + "\\";
    } else if (value.Has(nkBoolean)) {
        number = value.Value == 0 ? "FALSE" : "TRUE";
    } else if (IsPlainNumber(value)) {
        double x = NumberOf(value);
        // Radix codes win over a date code, and hex wins over binary, which wins over octal.
        if (codes.Hex) {
            number = ToHex(x);
        } else if (codes.Bin) {
            number = ToBin(x);
        } else if (codes.Oct) {
            number = ToOct(x);
        } else if (codes.Date) {
            // A default locale supplies the forms and names when the context brings none.
            const TDateLocale fallback;
            number =
                DateTimeText(x, codes.DatePattern, context.Locale ? *context.Locale : fallback);
        } else {
            // Example for "\+k": 1500000 has engineering exponent 6, which is above 3, so it is
            // divided by 1000 and later gets "k". A value whose exponent is 3 or less stays
            // unscaled.
            if (codes.HasPrefix) {
                const int e =
                    codes.Condition == 0 ? 0 : EngineeringExponent(x, d, context.Formatter);
                prefixApplied = codes.Condition == 0 || (codes.Condition > 0 && e > codes.Power) ||
                                (codes.Condition < 0 && e < codes.Power);
                if (prefixApplied)
                    x = static_cast<double>(static_cast<long double>(x) /
                                            std::pow(10.0L, codes.Power));
            }
            const TRealText t = RealText(x, d, context.Formatter);
            number = t.Mantissa;
            exponent = t.Exponent;
            // With "\^" the exponent stays in the number text, so mantissa "1.5" and exponent "12"
            // give "1.5e12".
            if (codes.ExpMark && !exponent.empty()) number += "e" + exponent;
        }
    }

    std::string out;
    if (hash == std::string_view::npos) {
        // The whole format, codes included, comes before the number.
        out.assign(f);
        out += number;
    } else {
        // Codes in the text before "#" are copied as written.
        out.assign(f.substr(0, hash));
        out += number;
    }

    // The suffix starts after the "#" or after the last code, whichever is later, and blanks right
    // there are copied before any unit letter. Trace for 'U = #.##\k V' with 1500: "U = ", the
    // text of 1.5 with two places, the blank, "k", then "V".
    size_t pos = hash == std::string_view::npos ? f.size() : std::max(hash + 1, codes.End);
    while (hash != std::string_view::npos && pos < f.size() && f[pos] == ' ') {
        out += ' ';
        ++pos;
    }

    if (!noLetters) {
        std::string letter;
        int e = 0;
        // ReadInt needs the whole exponent text to be an integer; a zero or unreadable exponent
        // adds nothing.
        const bool hasExponent = ReadInt(exponent, e) && e != 0;
        // After scaling, any remaining exponent is written with "e", then the prefix letter unless
        // it is "x".
        if (prefixApplied) {
            if (hasExponent) out += "e" + exponent;
            if (codes.Letter != 'x') out += char(codes.Letter);
        } else if (hasExponent) {
            // Otherwise an exponent that is a multiple of 3 up to 24 becomes its letter, 6 giving
            // "M"; any other is written as "^" and the exponent.
            if (UnitLetter(e, letter))
                out += letter;
            else
                out += "^" + exponent;
        }
    }

    if (hash != std::string_view::npos) {
        // When no code follows the dot pattern, pos still points at its point. The point and its
        // hashes are skipped, so "#.## V" goes on with " V" after the letter.
        if (dotForm && pos < patternEnd) {
            // The rest of the number pattern is no literal text.
            while (pos < f.size() && f[pos] == '#')
                ++pos;
            if (pos + 1 < f.size() && f[pos + 1] == '#') ++pos;
            while (pos < f.size() && f[pos] == '#')
                ++pos;
        }
        // min covers a pos that codes left at the end of the format.
        out.append(f.substr(std::min(pos, f.size())));
    }
    // An empty result shows as "?".
    if (out.empty()) out = "?";
    return out;
}

// Only the first mark is replaced, and the search for the closing backslash starts after the
// inserted " 10^".
std::string ReplaceExponentMark(std::string_view text) {
    std::string s(text);
    const size_t mark = s.find("\\^\\");
    if (mark == std::string::npos) return s;
    s.replace(mark, 3, " 10^");
    const size_t close = s.find('\\', mark + 4);
    if (close != std::string::npos) s.erase(close, 1);
    return s;
}

std::string ResetTextOf(std::string_view format) {
    const std::string s(format.substr(0, format.find('#')));
    return s.empty() ? "?" : s;
}

} // namespace quorbel
