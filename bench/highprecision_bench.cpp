// High-precision arithmetic at the default precision (24 digits, 7 limbs), with the same
// operations of Python's decimal module timed in the same run for comparison. Goals: a
// multiplication faster than decimal's, a division at most 10 multiplications.

#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>

#include <benchmark/benchmark.h>

#include "PeerTimes.h"

#include "calc/Errors.h"
#include "values/Large.h"
#include "values/Simple.h"
#include "values/ValueState.h"

namespace quorbel {
namespace {

// Two operands with all 7 limbs in use: 1/3 and 2/7.
struct TOperands {
    TSimple A, B;
    TOperands() {
        TSimple one, two, three, seven;
        one.ParseDigits("1", 10);
        two.ParseDigits("2", 10);
        three.ParseDigits("3", 10);
        seven.ParseDigits("7", 10);
        // Division, not parsing, fills the operands, so A and B take the high-precision form at
        // whatever precision is in force when a TOperands is built.
        Divide(A, one, three);
        Divide(B, two, seven);
    }
};

// The shared loop of the three default-precision benchmarks: code selects the operation, and the
// same result r is written again on each iteration.
void RunOperation(benchmark::State& state, int code) {
    TOperands x;
    TSimple r;
    for (auto _ : state) {
        Operate(r, x.A, x.B, code);
        // Passing the limb buffer to DoNotOptimize keeps the compiler from dropping an Operate
        // call whose result is otherwise unused.
        benchmark::DoNotOptimize(r.Limbs.data());
    }
    // The check runs once, after the timed loop, so a run whose last result carries an error or is
    // not a high-precision value is marked as skipped instead of being reported as a valid time.
    if (ErrorPending() || !r.Has(nkLarge)) state.SkipWithError("no high-precision result");
}

void BM_LargeMultiply(benchmark::State& state) {
    RunOperation(state, opMultiply);
}
void BM_LargeDivide(benchmark::State& state) {
    RunOperation(state, opDivide);
}
void BM_LargeAdd(benchmark::State& state) {
    RunOperation(state, opAdd);
}
// A division at 28, 250 and 2 000 digits: 1/3 by 2/7 at that precision.
void BM_LargeDivideDigits(benchmark::State& state) {
    // SetLargeDigits works on this scope's value state, and TOperands is built only afterwards, so
    // its operands already have state.range(0) digits.
    TValueStateScope values;
    values.State().SetLargeDigits(static_cast<int32_t>(state.range(0)));
    TOperands x;
    TSimple r;
    for (auto _ : state) {
        Operate(r, x.A, x.B, opDivide);
        benchmark::DoNotOptimize(r.Limbs.data());
    }
    if (ErrorPending() || !r.Has(nkLarge)) state.SkipWithError("no high-precision result");
}
BENCHMARK(BM_LargeDivideDigits)->Arg(28)->Arg(250)->Arg(2000)->Unit(benchmark::kNanosecond);

// The fixed iteration count becomes part of the reported run name, "/iterations:1000000", which is
// exactly the key main looks up in reporter.Times.
BENCHMARK(BM_LargeMultiply)->Iterations(1000000)->Unit(benchmark::kNanosecond);
BENCHMARK(BM_LargeDivide)->Iterations(1000000)->Unit(benchmark::kNanosecond);
BENCHMARK(BM_LargeAdd)->Iterations(1000000)->Unit(benchmark::kNanosecond);

} // namespace
} // namespace quorbel

int main(int argc, char** argv) {
    using namespace quorbel;
    benchmark::Initialize(&argc, argv);
    bench::TRecordingReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    // bench/compare times the peers itself, alternating with these runs.
    if (std::getenv("QUORBEL_COMPARE")) return 0;
    std::map<std::string, double> peer = bench::PeerTimes("compare_decimal.py", "decimal");
    std::printf("\nPython decimal at 24 digits (ns per operation) against these:\n");
    // Each pair maps a peer operation name to the run name of the matching benchmark here.
    for (auto [name, ours] : {std::pair{"multiply", "BM_LargeMultiply/iterations:1000000"},
                              std::pair{"divide", "BM_LargeDivide/iterations:1000000"},
                              std::pair{"add", "BM_LargeAdd/iterations:1000000"}}) {
        // A row is left out when either side has no time, for example when --benchmark_filter
        // skipped that benchmark.
        if (!peer.count(name) || !reporter.Times.count(ours)) continue;
        double mine = reporter.Times[ours];
        // A ratio above 1 means decimal is slower: 300 ns against 150 ns prints 2.00.
        std::printf("  %-9s quorbel %8.1f  decimal %8.1f  decimal/quorbel %5.2f\n", name, mine,
                    peer[name], peer[name] / mine);
    }
    auto& t = reporter.Times;
    // Both division and multiplication times are needed for the ratio: 900 ns against 100 ns
    // prints 9.0, within the goal of at most 10.
    if (t.count("BM_LargeDivide/iterations:1000000") &&
        t.count("BM_LargeMultiply/iterations:1000000"))
        std::printf("  a division costs %.1f multiplications\n",
                    t["BM_LargeDivide/iterations:1000000"] /
                        t["BM_LargeMultiply/iterations:1000000"]);
    benchmark::Shutdown();
    return 0;
}
