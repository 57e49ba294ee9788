// Scalar arithmetic through the value class: one operation on two reals and a call of sin,
// beside the bare extended-precision operations they wrap. The allocs/op counter must stay 0:
// a real lives in the value itself.

#include <atomic>
#include <cmath>
#include <cstdlib>
#include <new>

#include <benchmark/benchmark.h>

#include "values/Simple.h"

namespace {
std::atomic<size_t> allocations{0};
}

// Counts every allocation of the process; delete frees what this malloc gave.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void* operator new(std::size_t n) {
    allocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(n ? n : 1)) return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}

namespace quorbel {
namespace {

void CountAllocations(benchmark::State& state, size_t before) {
    state.counters["allocs/op"] = benchmark::Counter(
        static_cast<double>(allocations.load() - before), benchmark::Counter::kAvgIterations);
}

void BM_OperateAddReals(benchmark::State& state) {
    TSimple a, b, r;
    a.SetReal(1.25);
    b.SetReal(3.5);
    size_t before = allocations.load();
    for (auto _ : state) {
        Operate(r, a, b, opAdd);
        benchmark::DoNotOptimize(r.Value);
    }
    CountAllocations(state, before);
}
BENCHMARK(BM_OperateAddReals);

void BM_OperateDivideIntoOperand(benchmark::State& state) {
    TSimple a, b;
    a.SetReal(1e300);
    b.SetReal(1.0000001);
    size_t before = allocations.load();
    for (auto _ : state) {
        Operate(a, a, b, opDivide);
        benchmark::DoNotOptimize(a.Value);
    }
    CountAllocations(state, before);
}
BENCHMARK(BM_OperateDivideIntoOperand);

void BM_ApplySin(benchmark::State& state) {
    TSimple x, r;
    x.SetReal(0.7);
    size_t before = allocations.load();
    for (auto _ : state) {
        ApplyFunction(r, x, fnSin);
        benchmark::DoNotOptimize(r.Value);
    }
    CountAllocations(state, before);
}
BENCHMARK(BM_ApplySin);

// The floor the two above are measured against.
void BM_BareLongDoubleAdd(benchmark::State& state) {
    volatile double a = 1.25, b = 3.5;
    for (auto _ : state) {
        double r = static_cast<double>(static_cast<long double>(a) + b);
        benchmark::DoNotOptimize(r);
    }
}
BENCHMARK(BM_BareLongDoubleAdd);

void BM_BareSinl(benchmark::State& state) {
    volatile double x = 0.7;
    for (auto _ : state) {
        double r = static_cast<double>(sinl(x));
        benchmark::DoNotOptimize(r);
    }
}
BENCHMARK(BM_BareSinl);

} // namespace
} // namespace quorbel

BENCHMARK_MAIN();
