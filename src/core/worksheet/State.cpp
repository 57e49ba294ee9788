#include "worksheet/State.h"

namespace quorbel {

namespace {
// The state the program runs with; a scope swaps in its own and puts the previous one back.
TProgramState processState;
std::atomic<TProgramState*> currentState{&processState};
} // namespace

TProgramState& ProgramState() {
    return *currentState.load(std::memory_order_acquire);
}

TProgramStateScope::TProgramStateScope()
    : previous_(currentState.exchange(&own_, std::memory_order_acq_rel)) {}

TProgramStateScope::~TProgramStateScope() {
    currentState.store(previous_, std::memory_order_release);
}

} // namespace quorbel
