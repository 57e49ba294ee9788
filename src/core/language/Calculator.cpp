/*
 * Walks the global symbol list once, in list order, and evaluates each formula still waiting for a
 * value. The first failure or exception makes the result false and leaves an error pending.
 */
#include "language/Calculator.h"

#include <exception>

namespace quorbel {

TQBCalculator::TQBCalculator(TLanguageState& state, ICalcServices* services)
    : state_(state), calc_(state, services) {}

bool TQBCalculator::Execute(bool blockListOn) {
    calc_.MarkStackBase();
    try {
        for (TToken* t = state_.Global.First(); t; t = t->Next) {
            if (blockListOn && !t->HasFlag(TF::BlockList)) continue;
            // A non-zero Kind skips the symbol, as does one with no compiled code or one that is a
            // function.
            if (t->Kind != 0 || t->Compiled.empty() || t->IsFunction()) continue;
            if (calc_.CheckBreak(*t)) return false;
            if (calc_.EvaluateSymbol(*t)) continue;
            // A formula that gives no value must not end as a calculation without fault.
            if (!ErrorPending()) SetError(EE::UnknownError, t->Col, t->Row);
            return false;
        }
    } catch (const std::exception& e) {
        SetRuntimeError(e);
        return false;
    }
    return !ErrorPending();
}

} // namespace quorbel
