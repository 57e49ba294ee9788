// Routing and scanning a page of 1 000 formulas (one in twenty a fraction or a root), beside
// a plain copy of the two cell planes: the floor any whole-page pass stands on. The counters
// give the pass time over that floor and the allocations per pass (there should be none).
//
// The token stream holds at most 8 000 items and a formula takes about eighteen, so the scan
// of the 1 000-formula page stops at that cap (error 100) after some 450 formulas; the
// 400-formula page is scanned whole.

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <string_view>
#include <vector>

#include <benchmark/benchmark.h>

#include "calc/Errors.h"
#include "recognition/Router.h"
#include "recognition/Scanner.h"
#include "worksheet/PageText.h"
#include "worksheet/State.h"

namespace {
std::atomic<long> allocations{0};
} // namespace

// The counting operator new pairs with free(); GCC cannot see that through the replacement.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

void* operator new(std::size_t size) {
    allocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(size ? size : 1)) return p;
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

constexpr int FormulasPerBand = 20;
constexpr int SlotWidth = 12;

void Overwrite(std::string& row, size_t col, std::string_view text) {
    std::copy(text.begin(), text.end(), row.begin() + std::ptrdiff_t(col));
}

// Bands of three rows; the middle row holds twenty formulas, and one slot of each band
// is a fraction (even bands) or a bracketed root (odd bands).
std::string BenchPageText(int bands) {
    std::vector<std::string> rows(size_t(bands * 3), std::string(FormulasPerBand * SlotWidth, ' '));
    const char* plain[] = {"x=2*y+1", "3+4*5=", "a=b-c/2", "7*(1+z)=", "q=.5+1.5"};
    for (int b = 0; b < bands; ++b) {
        for (int k = 0; k < FormulasPerBand; ++k) {
            const size_t col = size_t(k * SlotWidth);
            std::string& mid = rows[size_t(b * 3 + 1)];
            if (k == 7 && b % 2 == 0) {
                Overwrite(rows[size_t(b * 3)], col + 1, "a+1");
                Overwrite(mid, col, "_____+x");
                Overwrite(rows[size_t(b * 3 + 2)], col + 2, "2");
            } else if (k == 7) {
                Overwrite(mid, col, "s=R(2)");
            } else {
                Overwrite(mid, col, plain[(b + k) % 5]);
            }
        }
    }
    std::string text;
    for (std::string row : rows) {
        // Placeholders become the bar and root characters (multi-byte in UTF-8).
        std::string out;
        for (char c : row) {
            if (c == '_')
                out.append("\xE2\x94\x80");
            else if (c == 'R')
                out.append("\xE2\x88\x9A");
            else
                out.push_back(c);
        }
        while (!out.empty() && out.back() == ' ')
            out.pop_back();
        text.append(out).push_back('\n');
    }
    return text;
}

struct TBenchPage {
    TErrorsScope errors;
    TProgramStateScope state;
    TSilentFeedback feedback;
    std::unique_ptr<TEditText> page = std::make_unique<TEditText>(feedback);
    TRouter router{*page};
    TScanner scanner{*page, router};

    explicit TBenchPage(int bands) {
        state.State().ColumnSpace = 2;
        TPageTextError error;
        if (!ReadPageText(BenchPageText(bands), *page, nullptr, &error)) std::abort();
        const bool whole = router.RouteAll() && scanner.ScanPage();
        if (router.Blocks.size() != size_t(bands * FormulasPerBand)) std::abort();
        if (!whole && errors.Get().Pending().Code != 100) std::abort();
    }
};

// A plain copy of both planes, the same size as what a whole-page pass walks.
double CopyFloorSeconds(const TEditText& page, std::vector<char>& buffer) {
    constexpr int Rounds = 200;
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < Rounds; ++i) {
        std::memcpy(buffer.data(), page.Cells.data(), sizeof page.Cells);
        std::memcpy(buffer.data() + sizeof page.Cells, page.Overlay.data(), sizeof page.Overlay);
        benchmark::ClobberMemory();
    }
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() / Rounds;
}

void BM_CopyPlanes(benchmark::State& state) {
    TBenchPage b(20);
    std::vector<char> buffer(sizeof b.page->Cells + sizeof b.page->Overlay);
    for (auto _ : state) {
        std::memcpy(buffer.data(), b.page->Cells.data(), sizeof b.page->Cells);
        std::memcpy(buffer.data() + sizeof b.page->Cells, b.page->Overlay.data(),
                    sizeof b.page->Overlay);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(buffer.size()));
}
BENCHMARK(BM_CopyPlanes);

template <typename Pass> void RunPass(benchmark::State& state, Pass pass) {
    TBenchPage b(int(state.range(0)) / FormulasPerBand);
    std::vector<char> buffer(sizeof b.page->Cells + sizeof b.page->Overlay);
    const double floor = CopyFloorSeconds(*b.page, buffer);
    const long before = allocations.load();
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state)
        pass(b);
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const double n = double(state.iterations());
    state.counters["floor_us"] = floor * 1e6;
    state.counters["x_floor"] = seconds / n / floor;
    state.counters["allocs"] = double(allocations.load() - before) / n;
    state.counters["formulas"] = double(b.router.Blocks.size());
}

void BM_RouteAll(benchmark::State& state) {
    RunPass(state, [](TBenchPage& b) { benchmark::DoNotOptimize(b.router.RouteAll()); });
}
BENCHMARK(BM_RouteAll)->Arg(1000)->Unit(benchmark::kMicrosecond);

void BM_RouteAndScan(benchmark::State& state) {
    RunPass(state, [](TBenchPage& b) {
        benchmark::DoNotOptimize(b.router.RouteAll());
        benchmark::DoNotOptimize(b.scanner.ScanPage());
    });
}
BENCHMARK(BM_RouteAndScan)->Arg(1000)->Arg(400)->Unit(benchmark::kMicrosecond);

} // namespace
} // namespace quorbel

BENCHMARK_MAIN();
