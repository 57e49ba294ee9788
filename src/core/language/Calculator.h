#pragma once
// TQBCalculator, the body of the calculation thread: it gives every formula of the worksheet its
// value, in the order of the global list. A formula that another one needs has already been
// computed by then (on first use) and is skipped.

#include "language/Evaluator.h"

namespace quorbel {

class TQBCalculator {
public:
    TQBCalculator(TLanguageState& state, ICalcServices* services);

    // The thread body. With blockListOn only the formulas of blocks registered for partial
    // recalculation are walked. Stops at the first formula that fails: false, with an error
    // pending. An exception becomes "Runtime error < ... >".
    bool Execute(bool blockListOn);

    TProCalc& Calc() { return calc_; }

private:
    TLanguageState& state_;
    TProCalc calc_;
};

} // namespace quorbel
