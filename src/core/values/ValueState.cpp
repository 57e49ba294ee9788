#include "values/ValueState.h"

#include <chrono>

namespace quorbel {

namespace {
// The state the program runs with; a scope swaps in its own and puts the previous one back.
TValueState processValueState;
std::atomic<TValueState*> currentValueState{&processValueState};
} // namespace

TValueState::TValueState() : Reciprocals(9001) {
    // Extended division, then stored as doubles, so the seeds match the reference table.
    for (int i = 1000; i <= 10000; ++i)
        Reciprocals[i - 1000] = static_cast<double>(1e6L / static_cast<long double>(i));
    Random.seed(static_cast<uint64_t>(
        std::chrono::high_resolution_clock::now().time_since_epoch().count()));
}

void TValueState::SetLargeDigits(int32_t digits) {
    if (digits < 1) digits = 1;
    LargeDigits = digits;
    LargeLimbs = digits / 4 + 1 + (digits % 4 != 0 ? 1 : 0);
}

TValueState& ValueState() {
    return *currentValueState.load(std::memory_order_acquire);
}

TValueStateScope::TValueStateScope()
    : previous_(currentValueState.exchange(&own_, std::memory_order_acq_rel)) {}

TValueStateScope::~TValueStateScope() {
    currentValueState.store(previous_, std::memory_order_release);
}

} // namespace quorbel
