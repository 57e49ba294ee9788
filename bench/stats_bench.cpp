// Statistics and sorting on 10^5 reals, with Python's sorted and statistics timed on the same
// values in the same run (goal: no slower than them). Beside these inner calls, whole pages
// calculated in process from the trigger to the results written, as quorbel-calc does it:
// bench/compare writes them and names them in QUORBEL_BENCH_STATS_PAGE (a program page that
// builds a field of 10^5 reals and takes sort, median, mean, vari and stdev of it) and
// QUORBEL_BENCH_SUM_PAGE (sum([1 .. 1000000])).

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>

#include <benchmark/benchmark.h>

#include "PeerTimes.h"

#include "calc/Errors.h"
#include "display/Format.h"
#include "engine/CalcHost.h"
#include "session/Session.h"
#include "values/Fields.h"
#include "values/Simple.h"
#include "values/ValueState.h"
#include "worksheet/Feedback.h"
#include "worksheet/State.h"

namespace quorbel {
namespace {

constexpr int Count = 100000;

// The same pseudo-random reals in [0, 1) as compare_decimal.py makes.
std::unique_ptr<TSimple> Data() {
    auto field = std::make_unique<TSimple>();
    field->SetLength(Count);
    uint64_t x = 12345;
    for (int i = 0; i < Count; ++i) {
        x = 6364136223846793005ULL * x + 1442695040888963407ULL;
        field->Items[static_cast<size_t>(i)]->SetReal(static_cast<double>(x >> 11) /
                                                      9007199254740992.0);
    }
    return field;
}

void RunFunction(benchmark::State& state, int function) {
    std::unique_ptr<TSimple> data = Data();
    // One result value computed into again and again, as a variable of a program loop is.
    TSimple r;
    for (auto _ : state) {
        ApplyFunction(r, *data, function);
        benchmark::DoNotOptimize(r.Kind);
    }
    if (ErrorPending()) state.SkipWithError("error pending");
}

void BM_Sort(benchmark::State& state) {
    RunFunction(state, fnSort);
}
void BM_Median(benchmark::State& state) {
    RunFunction(state, fnMedian);
}
void BM_Mean(benchmark::State& state) {
    RunFunction(state, fnMean);
}
void BM_Vari(benchmark::State& state) {
    RunFunction(state, fnVari);
}
void BM_Stdev(benchmark::State& state) {
    RunFunction(state, fnStdev);
}
BENCHMARK(BM_Sort)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Median)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Mean)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Vari)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Stdev)->Unit(benchmark::kMillisecond);

// A rows x cols field of rows with the same pseudo-random reals.
std::unique_ptr<TSimple> Matrix(int rows, int cols, uint64_t seed) {
    auto field = std::make_unique<TSimple>();
    field->SetLength(rows);
    uint64_t x = seed;
    for (int r = 0; r < rows; ++r) {
        TNumber& row = *field->Items[static_cast<size_t>(r)];
        row.SetLength(cols);
        for (int c = 0; c < cols; ++c) {
            x = 6364136223846793005ULL * x + 1442695040888963407ULL;
            row.Items[static_cast<size_t>(c)]->SetReal(static_cast<double>(x >> 11) /
                                                       9007199254740992.0);
        }
    }
    return field;
}

// mulx of two 100 x 100 fields.
void BM_Mulx(benchmark::State& state) {
    std::unique_ptr<TSimple> a = Matrix(100, 100, 1), b = Matrix(100, 100, 2);
    TSimple r;
    for (auto _ : state) {
        FieldOperate(r, *a, *b, fnMulx);
        benchmark::DoNotOptimize(r.Kind);
    }
    if (ErrorPending() || r.Count() != 100) state.SkipWithError("mulx failed");
}
BENCHMARK(BM_Mulx)->Unit(benchmark::kMillisecond);

// 10^5 inverses of a 3 x 3 field, one result variable computed into again and again.
void BM_Invx(benchmark::State& state) {
    std::unique_ptr<TSimple> a = Matrix(3, 3, 3);
    TSimple r;
    for (auto _ : state) {
        for (int i = 0; i < 100000; ++i)
            ApplyFunction(r, *a, fnInvx);
        benchmark::DoNotOptimize(r.Kind);
    }
    if (ErrorPending() || r.Count() != 3) state.SkipWithError("invx failed");
}
BENCHMARK(BM_Invx)->Unit(benchmark::kMillisecond);

// A page opened in a worksheet session of its own, in fresh process-wide states.
struct TPageRun {
    TErrorsScope errors;
    TProgramStateScope state;
    TValueStateScope values;
    TLanguageStateScope language;
    TSilentFeedback feedback;
    TSyncCalcHost host;
    std::unique_ptr<TWorksheetSession> session;
    bool opened = false;

    explicit TPageRun(const std::string& text) {
        InstallResultFormatter(values.State());
        session = std::make_unique<TWorksheetSession>(feedback, host);
        TPageTextError error;
        opened = session->OpenPageText(text, "page.txt", error);
    }
};

// The whole calculation of the page, again and again once it has calculated without error;
// the counter x is the value of its formula x, for bench/compare to check against the peers.
void BM_PageWhole(benchmark::State& s, const std::string& text) {
    TPageRun run(text);
    if (!run.opened) {
        s.SkipWithError("the page does not open");
        return;
    }
    run.session->Calculate(true);
    if (run.session->Outcome().Error) {
        s.SkipWithError(("the page fails: " + run.session->Outcome().StatusText).c_str());
        return;
    }
    for (auto _ : s)
        run.session->Calculate(true);
    if (const TToken* x = run.session->Language().Global.FindMain("x")) s.counters["x"] = x->Value;
}

void RegisterPage(const char* variable, const char* name) {
    const char* path = std::getenv(variable);
    if (!path) return;
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    // The session calculates on this thread (TSyncCalcHost): its processor time is the page's.
    benchmark::RegisterBenchmark(name, BM_PageWhole, text.str())->Unit(benchmark::kMillisecond);
}

} // namespace
} // namespace quorbel

int main(int argc, char** argv) {
    using namespace quorbel;
    RegisterPage("QUORBEL_BENCH_STATS_PAGE", "BM_StatisticsPage");
    RegisterPage("QUORBEL_BENCH_SUM_PAGE", "BM_SumPage");
    benchmark::Initialize(&argc, argv);
    bench::TRecordingReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    // bench/compare times the peers itself, alternating with these runs.
    if (std::getenv("QUORBEL_COMPARE")) return 0;
    std::map<std::string, double> peer = bench::PeerTimes("compare_decimal.py", "stats");
    std::printf("\nPython on the same 10^5 values (ms), sorted and statistics against these:\n");
    for (auto [name, ours] : {std::pair{"sort", "BM_Sort"}, std::pair{"median", "BM_Median"},
                              std::pair{"mean", "BM_Mean"}, std::pair{"vari", "BM_Vari"},
                              std::pair{"stdev", "BM_Stdev"}}) {
        if (!peer.count(name) || !reporter.Times.count(ours)) continue;
        double mine = reporter.Times[ours];
        std::printf("  %-7s quorbel %8.3f  python %8.3f  python/quorbel %6.2f\n", name, mine,
                    peer[name], peer[name] / mine);
    }
    benchmark::Shutdown();
    return 0;
}
