#pragma once
// Results written into the page behind their "=": numbers in the display form with raised
// exponent cells, truth values, texts, the infinity sign. Every written cell carries the
// Result flag, so the next calculation overwrites it and the formula reader skips it. The
// pass that drives it after a calculation is TBoxList::AfterCalculation (ObjectBoxes.h).

#include <cstdint>

#include "display/Format.h"
#include "values/Numbers.h"
#include "worksheet/Edit.h"

namespace quorbel {

// The text a value shows in the page; the display's ResultText unless a caller brings its own.
using TResultFormatter = TResultText (*)(const TNumber& value);

// Writes one value at the page cursor; the cursor ends behind the last cell written. A cell
// in the way that holds something other than an old result stops the value there with error
// 145 at that cell (false). A field writes nothing: it is shown in a table box instead.
bool WriteValueAtCursor(TEditText& page, const TNumber& value,
                        TResultFormatter formatter = nullptr);
// The same for a text already formatted: its characters, then the exponent as raised cells.
bool WriteResultText(TEditText& page, const TResultText& text);

// The page's result-writing mode (program state 6) for the lifetime of the scope: the page
// lock does not block the writing. The previous state comes back however the scope ends.
class TResultsModeScope {
public:
    TResultsModeScope();
    ~TResultsModeScope();
    TResultsModeScope(const TResultsModeScope&) = delete;
    TResultsModeScope& operator=(const TResultsModeScope&) = delete;

private:
    uint8_t previous_;
};

} // namespace quorbel
