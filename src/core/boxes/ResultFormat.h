#pragma once
// The result format of result boxes: a short pattern such as 'U = #.##\k V' that turns a
// value into the text a box shows. Literal text stands before the first "#" and after the
// number pattern; codes introduced by "\" choose exponent, radix and date forms and scale the
// value by a unit prefix. Tables format their elements with the same routine.

#include <cstdint>
#include <string>
#include <string_view>

#include "values/Numbers.h"
#include "values/ValueState.h"

namespace quorbel {

constexpr uint16_t ErrNoSpaceForResult = 145;
constexpr uint16_t ErrAmbiguousReference = 203;
constexpr uint16_t ErrInvalidBoxOption = 217;

// The date and time forms "\D" writes when the format gives none, and the names it uses.
struct TDateLocale {
    std::string ShortDate = "dd/mm/yyyy";
    std::string LongTime = "hh:nn:ss";
    char DateSeparator = '/';
    char TimeSeparator = ':';
    std::string_view ShortMonths[12] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                        "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    std::string_view LongMonths[12] = {"January",   "February", "March",    "April",
                                       "May",       "June",     "July",     "August",
                                       "September", "October",  "November", "December"};
    std::string_view ShortDays[7] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
    std::string_view LongDays[7] = {"Sunday",   "Monday", "Tuesday", "Wednesday",
                                    "Thursday", "Friday", "Saturday"};
};

struct TFormatContext {
    // Where error 217 is reported: the variable's page position; -1 records the code alone.
    int ErrorCol = -1, ErrorRow = -1;
    // Null: the display's number formatter with the settings FormatValue is given; else a
    // number writer of the caller's own.
    TRealFormatter Formatter = nullptr;
    const TDateLocale* Locale = nullptr; // null: the defaults above
};

// The format applied to one value with the display settings given (the caller passes those
// in force, ValueState().Display.Load()); the codes of the format change them for this value
// alone. Unknown codes record 217 and are skipped.
std::string FormatValue(const TNumber& value, std::string_view format, const TDisplayMode& display,
                        const TFormatContext& context = {});

// The mantissa and exponent text of a real with the display settings given: the formatter
// when there is one, else the display's own.
TRealText RealText(double x, const TDisplayMode& display, TRealFormatter formatter = nullptr);

// A date (days since 30 December 1899, the fraction the time of day) in a date pattern such
// as "dd.mm.yyyy hh:nn"; an empty pattern gives the locale's date and, when there is one, time.
// Days outside the years 1-9999 give an empty text.
std::string DateTimeText(double days, std::string_view pattern, const TDateLocale& locale);

// The first "\^\" becomes " 10^" and the next "\" after it goes: '1.5\^\12\' reads '1.5 10^12'.
std::string ReplaceExponentMark(std::string_view text);

// What a result box shows after Reset: the format up to its first "#", or "?" for nothing.
std::string ResetTextOf(std::string_view format);

} // namespace quorbel
