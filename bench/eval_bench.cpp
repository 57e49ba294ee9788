// The calculation: recursive fib(27) and a while loop of 10^6 additions in a program page,
// evaluated by the calculation thread's body; a page of formulas in reverse dependency order
// (each needs the one after it) from the trigger to the results written behind every "=";
// and the cost of the break check the loops poll.
//
// Beside them, in the same run, python3 on the same work (bench/peers.py; bench/compare adds
// lua5.4 and alternates the runs), all in processor time. Goals: the loops no slower than python3
// and within 3x of lua5.4; a page of 1 000 formulas under 10 ms; the break check under 3 % of the
// loop's time.

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <sstream>
#include <string>

#include <benchmark/benchmark.h>

#include "PeerTimes.h"

#include "boxes/ObjectBoxes.h"
#include "calc/Errors.h"
#include "display/Format.h"
#include "engine/Driver.h"
#include "language/Calculator.h"
#include "values/Large.h"
#include "values/ValueState.h"
#include "worksheet/PageText.h"
#include "worksheet/State.h"

namespace quorbel {
namespace {

constexpr int FibN = 27;
constexpr int LoopN = 1000000;
// Break checks in a round of the loop: the while statement's.
constexpr int ChecksPerRound = 1;

const char* const Program = "program m\n"
                            "function fib(n)\n"
                            "  if n < 2 then\n"
                            "    result = n\n"
                            "  else\n"
                            "    result = fib(n - 1) + fib(n - 2)\n"
                            "  end\n"
                            "end\n"
                            "function loop(n)\n"
                            "  define s = 0\n"
                            "  define i = 1\n"
                            "  while i <= n do\n"
                            "    let s = s + i\n"
                            "    let i = i + 1\n"
                            "  end\n"
                            "  result = s\n"
                            "end\n"
                            "function nested(n)\n"
                            "  define s = 0\n"
                            "  define i = 1\n"
                            "  define j = 1\n"
                            "  while i <= n do\n"
                            "    let j = 1\n"
                            "    while j <= n do\n"
                            "      let s = s + 1\n"
                            "      let j = j + 1\n"
                            "    end\n"
                            "    let i = i + 1\n"
                            "  end\n"
                            "  result = s\n"
                            "end\n"
                            "function hpmul(n)\n"
                            "  define a = 1/3\n"
                            "  define b = 2/7\n"
                            "  define c = 0\n"
                            "  define i = 1\n"
                            "  while i <= n do\n"
                            "    let c = a * b\n"
                            "    let i = i + 1\n"
                            "  end\n"
                            "  result = c\n"
                            "end\n";

// A page of n formulas, five to a row: v0=v1+1=, v1=v2+1=, ... v(n-1)=0=.
std::string ChainPage(int n) {
    std::string page;
    for (int i = 0; i < n; ++i) {
        std::string f(1, 'v');
        f.append(std::to_string(i)).append(1, '=');
        if (i + 1 < n)
            f.append(1, 'v').append(std::to_string(i + 1)).append("+1");
        else
            f.append(1, '0');
        f.append(1, '=');
        f.resize(16, ' ');
        page += f + "      ";
        if (i % 5 == 4 || i + 1 == n) {
            while (!page.empty() && page.back() == ' ')
                page.pop_back();
            page += '\n';
        }
    }
    return page;
}

double CpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

double BestOf(int runs, const std::function<void()>& work) {
    double best = 1e9;
    for (int i = 0; i < runs; ++i) {
        const double start = CpuSeconds();
        work();
        best = std::min(best, CpuSeconds() - start);
    }
    return best;
}

// A worksheet with the program page, routed, scanned and compiled once; Evaluate runs the
// calculation thread's body again over it.
struct TEvalBench {
    TErrorsScope errors;
    TProgramStateScope state;
    TValueStateScope values;
    TLanguageStateScope language;
    TSilentFeedback feedback;
    std::unique_ptr<TEditText> page = std::make_unique<TEditText>(feedback);
    TRouter router{*page};
    TScanner scanner{*page, router};
    TBoxList boxes{*page};
    TTextPageDirectory pages;
    TSyncCalcHost host;
    TCalcDriver driver{*page, router, scanner, boxes, host, &pages, &language.State()};

    // large: number literals are read in high precision (the precision button on).
    explicit TEvalBench(const std::string& text, bool large = false,
                        const std::string& program = Program) {
        InstallResultFormatter(values.State());
        values.State().HighPrecisionMode = large;
        ReadPageText(text, *page, nullptr, nullptr);
        state.State().LongTerm = true;
        state.State().ColumnSpace = 2;
        pages.Add("m", TPageKind::Program, program);
    }

    bool Compile() {
        language.State().Global.ReleaseAll();
        return router.RouteAll() && scanner.ScanPage() &&
               TCompiler(language.State(), &pages)
                   .ParsePages(scanner.Items().data(), scanner.Count());
    }

    // The formulas lose their values and are computed again.
    bool Evaluate() {
        for (TToken* t = language.State().Global.First(); t; t = t->Next)
            t->Clear();
        return TQBCalculator(language.State(), nullptr).Execute(false);
    }

    double Value(const char* name) { return language.State().Global.FindMain(name)->Value; }
    // The value as a result shows it, with all its digits.
    std::string Shown(const char* name) {
        const TNumber& v = *language.State().Global.FindMain(name);
        if (!v.Has(nkLarge)) return "not high precision";
        const TLargeText t = LargeShownText(v, 1000);
        return t.Exponent == "0" ? t.Digits : t.Digits + "e" + t.Exponent;
    }

    std::string Error() {
        const TError e = errors.Get().Pending();
        return e.Code ? std::to_string(e.Code) + " " + errors.Get().ErrorText(e.Code) : "";
    }
};

// The page's formula x evaluated again and again, once it has given the expected value.
void EvaluateAgain(benchmark::State& s, const char* page, double expected) {
    TEvalBench b(page);
    if (!b.Compile() || !b.Evaluate() || b.Value("x") != expected) {
        s.SkipWithError((std::string(page) + " failed: " + b.Error()).c_str());
        return;
    }
    for (auto _ : s)
        benchmark::DoNotOptimize(b.Evaluate());
}

void BM_Fib27(benchmark::State& s) {
    EvaluateAgain(s, "x=m.fib(27)\n", 196418);
}
BENCHMARK(BM_Fib27)->Unit(benchmark::kMillisecond);

void BM_WhileLoop(benchmark::State& s) {
    EvaluateAgain(s, "x=m.loop(1000000)\n", 500000500000.0);
}
BENCHMARK(BM_WhileLoop)->Unit(benchmark::kMillisecond);

// A function of n nested if blocks, compiled and called once: the compile and the evaluator's
// fast form built for it grow linearly with the depth (they grew with its square).
void BM_NestedIfs(benchmark::State& s) {
    const int depth = int(s.range(0));
    std::string program = "program m\nfunction deep(n)\n  result = 0\n";
    for (int i = 0; i < depth; ++i)
        program += "if n > 0 then\n";
    program += "result = n\n";
    for (int i = 0; i < depth; ++i)
        program += "end\n";
    program += "end\n";
    for (auto _ : s) {
        TEvalBench b("x=m.deep(7)\n", false, program);
        if (!b.Compile() || !b.Evaluate() || b.Value("x") != 7) {
            s.SkipWithError(("nested ifs failed: " + b.Error()).c_str());
            return;
        }
    }
    s.SetComplexityN(depth);
}
BENCHMARK(BM_NestedIfs)
    ->RangeMultiplier(2)
    ->Range(12500, 50000)
    ->Complexity()
    ->Unit(benchmark::kMillisecond);

void BM_NestedLoop(benchmark::State& s) {
    EvaluateAgain(s, "x=m.nested(1000)\n", 1000000.0);
}
BENCHMARK(BM_NestedLoop)->Unit(benchmark::kMillisecond);

// The same with the precision button on: every literal, the counters included, is a
// high-precision number.
void EvaluateLargeAgain(benchmark::State& s, const char* page, const char* expected) {
    TEvalBench b(page, true);
    if (!b.Compile() || !b.Evaluate() || b.Shown("x") != expected) {
        s.SkipWithError((std::string(page) + " failed: " + b.Error() + b.Shown("x")).c_str());
        return;
    }
    for (auto _ : s)
        benchmark::DoNotOptimize(b.Evaluate());
}

void BM_WhileLoopLarge(benchmark::State& s) {
    EvaluateLargeAgain(s, "x=m.loop(1000000)\n", "500000500000");
}
BENCHMARK(BM_WhileLoopLarge)->Unit(benchmark::kMillisecond);

// 10^6 multiplications of 1/3 and 2/7 at 24 digits in a while loop.
void BM_LargeMulLoop(benchmark::State& s) {
    EvaluateLargeAgain(s, "x=m.hpmul(1000000)\n", "0.0952380952380952380952380952");
}
BENCHMARK(BM_LargeMulLoop)->Unit(benchmark::kMillisecond);

void BM_CheckBreak(benchmark::State& s) {
    TEvalBench b("");
    TProCalc calc(b.language.State());
    TToken at;
    for (auto _ : s)
        benchmark::DoNotOptimize(calc.CheckBreak(at));
}
BENCHMARK(BM_CheckBreak);

// Trigger to results written: route, scan, erase the old results, compile, evaluate, write.
void BM_ChainPage(benchmark::State& s) {
    const int n = int(s.range(0));
    TEvalBench b(ChainPage(n));
    b.driver.Calculate(true);
    if (b.driver.Outcome().Error) {
        s.SkipWithError(("the page fails: " + b.driver.Outcome().StatusText).c_str());
        return;
    }
    for (auto _ : s)
        b.driver.Calculate(true);
    s.counters["formulas"] = n;
}
BENCHMARK(BM_ChainPage)->Arg(100)->Arg(350)->Arg(1000)->Unit(benchmark::kMillisecond);

// The page in the file QUORBEL_BENCH_PAGE names (bench/compare writes it), trigger to results
// written, as BM_ChainPage, but the page alone: the peers compile only its assignments, so no
// program page is compiled with it.
void BM_PageFile(benchmark::State& s, const std::string& text) {
    TEvalBench b(text);
    b.pages = TTextPageDirectory{};
    b.driver.Calculate(true);
    if (b.driver.Outcome().Error) {
        s.SkipWithError(("the page fails: " + b.driver.Outcome().StatusText).c_str());
        return;
    }
    for (auto _ : s)
        b.driver.Calculate(true);
}

void RegisterPageFile() {
    const char* path = std::getenv("QUORBEL_BENCH_PAGE");
    if (!path) return;
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    benchmark::RegisterBenchmark("BM_PageFile", BM_PageFile, text.str())
        ->Unit(benchmark::kMillisecond);
}

void Compare(const char* title, double own, const std::string& workload, int n) {
    std::printf("\n%s:\n  %-10s %10.3f ms\n", title, "quorbel", own * 1e3);
    // Python's figure for the same work (bench/peers.py); bench/compare adds lua5.4 and
    // alternates the runs.
    const auto peers = bench::PeerTimes("peers.py", workload + " " + std::to_string(n));
    const auto it = peers.find(workload);
    if (it == peers.end()) {
        std::printf("  %-10s   not available\n", "python3");
        return;
    }
    std::printf("  %-10s %10.3f ms   quorbel takes %.2fx its time\n", "python3", it->second * 1e3,
                own / it->second);
}

void PrintComparison() {
    TEvalBench fib("x=m.fib(27)\n");
    TEvalBench loop("x=m.loop(1000000)\n");
    if (!fib.Compile() || !loop.Compile()) {
        std::printf("\nthe program does not compile: %s%s\n", fib.Error().c_str(),
                    loop.Error().c_str());
        return;
    }
    const double fibTime = BestOf(15, [&] { fib.Evaluate(); });
    const double loopTime = BestOf(15, [&] { loop.Evaluate(); });
    Compare("Recursive fib(27) (goal: no slower than python3, within 3x of lua5.4)", fibTime, "fib",
            FibN);
    Compare("A while loop of 10^6 additions (same goals)", loopTime, "loop", LoopN);

    TProCalc calc(loop.language.State());
    TToken at;
    // Eight checks a round of the measuring loop, so that its own cost hardly counts.
    constexpr int Checks = 80000000;
    const double checkTime = BestOf(5, [&] {
        for (int i = 0; i < Checks / 8; ++i) {
            bool stop = calc.CheckBreak(at) || calc.CheckBreak(at) || calc.CheckBreak(at) ||
                        calc.CheckBreak(at) || calc.CheckBreak(at) || calc.CheckBreak(at) ||
                        calc.CheckBreak(at) || calc.CheckBreak(at);
            benchmark::DoNotOptimize(stop);
        }
    });
    const double share = checkTime / Checks * ChecksPerRound * LoopN / loopTime;
    std::printf("\nThe break check: %.2f ns a call, %d a round: %.2f %% of the loop's time "
                "(goal: under 3 %%)\n",
                checkTime / Checks * 1e9, ChecksPerRound, share * 100);

    std::printf("\nA page of formulas in reverse dependency order, trigger to results written "
                "(goal: 1 000 under 10 ms):\n");
    double rate = 0; // seconds a formula on the largest page that calculated
    for (int n : {100, 200, 350, 1000}) {
        TEvalBench page(ChainPage(n));
        page.driver.Calculate(true);
        if (page.driver.Outcome().Error) {
            std::string status = page.driver.Outcome().StatusText;
            if (!status.empty() && status.back() == '\r') status.pop_back();
            std::printf("  %5d formulas   fails: %s", n, status.c_str());
            if (rate > 0) std::printf("; at the rate above: %.3f ms", rate * n * 1e3);
            std::printf("\n");
            continue;
        }
        const double t = BestOf(20, [&] { page.driver.Calculate(true); });
        rate = t / n;
        std::printf("  %5d formulas %9.3f ms   (%.2f us a formula)\n", n, t * 1e3, rate * 1e6);
    }
    const auto peers = bench::PeerTimes("peers.py", "page 1000");
    if (const auto it = peers.find("page"); it != peers.end())
        std::printf("  python3  1 000 such assignments compiled and run: %.3f ms\n",
                    it->second * 1e3);
    std::printf("\nbench/compare runs these against lua5.4 as well, alternating the runs.\n");
}

} // namespace
} // namespace quorbel

int main(int argc, char** argv) {
    quorbel::RegisterPageFile();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // bench/compare times the peers itself, alternating with these runs.
    if (!std::getenv("QUORBEL_COMPARE")) quorbel::PrintComparison();
    return 0;
}
