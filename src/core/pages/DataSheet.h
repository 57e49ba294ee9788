#pragma once
// A data sheet: plain text holding numbers, read whole as a field when a formula or a program
// names the page (and by the script call for the answers of PHP pages).
//
//   sheet  -> { row ( LF | ";" ) }       a row that holds no number is no row
//   row    -> { number | separator }     separators: blank, tab, CR, ","
//   number -> digit { digit | "." | "E" | "e" }   one trailing "E" or "e" is dropped
//
// While every row holds one number the field is one-dimensional; the first row with a second
// number makes every row a field of columns. Rows shorter than the longest one keep fresh,
// empty elements at their end.

#include <cstdint>
#include <string_view>

#include "values/Fields.h"
#include "values/Numbers.h"

namespace quorbel {

// "Invalid sumbol in text file": a character that is neither a separator nor part of a
// number (a minus sign included), or a run such as "1.2.3" that is no number.
constexpr uint16_t ErrDataSheetSymbol = 479;
// "Out of memory": the sheet would make more elements than MaxDataSheetElements.
constexpr uint16_t ErrDataSheetSize = 401;
// Rows times columns a data sheet may make.
constexpr int64_t MaxDataSheetElements = MaxGeneratedElements;

// Reads text (Windows-1252) into value, which becomes a field of at least one element.
// Reading goes on past a bad character, so the field holds every number there is; the
// result is then false with 479 recorded (the first error wins). A sheet too large for
// MaxDataSheetElements stops with 401.
bool ReadDataSheet(std::string_view text, TNumber& value);

} // namespace quorbel
