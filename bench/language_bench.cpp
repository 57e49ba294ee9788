// Compiling a calculation's input: 1 000 worksheet formulas (a token stream as the scanner
// writes it) and a program page of about 500 lines, into fresh symbol lists, as every
// calculation does. The goal is under 2 ms for both together.
//
// Beside it, in the same run, the same source compiled by the peers installed from Debian:
// python3's compile() and lua5.4's load(), each on equivalent source (the formulas as
// assignments, the page as functions), best of many runs, through popen.

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

#include <benchmark/benchmark.h>

#include "calc/Errors.h"
#include "language/ProCalc.h"
#include "recognition/Scanner.h"
#include "values/ValueState.h"
#include "worksheet/State.h"

namespace quorbel {
namespace {

constexpr int Formulas = 1000;
// The header line plus 38 functions of 13 lines gives 1 + 38 * 13 = 495 lines.
constexpr int Functions = 38; // 13 lines each, with the header about 500 lines

// The same input in the three languages.
struct TSources {
    // Each item carries a character, flags and a source row, which PutToken fills in.
    TXString Stream; // the worksheet as the scanner writes it
    std::string Page;
    std::string Python;
    std::string Lua;
};

// Writes a ';' separator item, then one item per character with the given flags and row; SourceRow
// keeps only the low 8 bits, so row 300 is stored as 44, and an empty text writes the separator
// alone.
void PutToken(TXString& s, std::string_view text, int row, uint32_t flags = 0) {
    TXChar sep;
    sep.Ch = ';';
    s.push_back(sep);
    for (char c : text) {
        TXChar item;
        item.Ch = uint8_t(c);
        item.SetFlags(flags);
        item.SourceRow = uint8_t(row);
        s.push_back(item);
    }
}

// One formula: tokens separated by blanks, written as stream tokens after a separator.
void PutFormula(TXString& s, const std::string& tokens, int row) {
    // Each formula opens with a ':' token, the only one here flagged BlockStart.
    PutToken(s, ":", row, XF::BlockStart);
    size_t start = 0;
    // Splitting on single blanks: "v1 = ( v0 - 3 ) / 4 =" gives the ten tokens v1, =, (, v0, -, 3,
    // ), /, 4, =.
    while (start < tokens.size()) {
        size_t end = tokens.find(' ', start);
        if (end == std::string::npos) end = tokens.size();
        PutToken(s, tokens.substr(start, end - start), row);
        // When no blank is left, end equals size, so start passes it and the loop ends.
        start = end + 1;
    }
}

TSources MakeSources() {
    TSources src;
    // v0 is the base, so each later formula can refer to its predecessor.
    PutFormula(src.Stream, "v0 = 1", 0);
    src.Python += "v0 = 1\n";
    src.Lua += "v0 = 1\n";
    for (int i = 1; i < Formulas; ++i) {
        const std::string v = "v" + std::to_string(i), p = "v" + std::to_string(i - 1);
        // The four shapes cycle: i = 5 gives case 1, "v5 = ( v4 - 3 ) / 4 =" in the stream and "v5
        // = (v4 - 3) / 4" in Python.
        switch (i % 4) {
        case 0:
            PutFormula(src.Stream, v + " = " + p + " * 2 + 1", i);
            src.Python += v + " = " + p + " * 2 + 1\n";
            src.Lua += v + " = " + p + " * 2 + 1\n";
            break;
        case 1:
            PutFormula(src.Stream, v + " = ( " + p + " - 3 ) / 4 =", i);
            src.Python += v + " = (" + p + " - 3) / 4\n";
            src.Lua += v + " = (" + p + " - 3) / 4\n";
            break;
        case 2:
            PutFormula(src.Stream, v + " = sin ( " + p + " ) ^ ( 2 )", i);
            src.Python += v + " = sin(" + p + ") ** 2\n";
            // Lua needs math.sin and uses ^ for powers, while Python writes **; compile() does not
            // resolve the name sin.
            src.Lua += v + " = math.sin(" + p + ") ^ 2\n";
            break;
        default:
            PutFormula(src.Stream, v + " = [ " + p + " , 2 , 3 ] * " + p, i);
            src.Python += v + " = [" + p + ", 2, 3] * " + p + "\n";
            // Lua has no list repetition with *, so only the table constructor is kept.
            src.Lua += v + " = {" + p + ", 2, 3}\n";
            break;
        }
    }

    src.Page = "program bench\n";
    for (int k = 0; k < Functions; ++k) {
        const std::string f = "f" + std::to_string(k);
        // f0 subtracts i, and each later fk calls f(k-1), so every function but the first refers
        // to an earlier one.
        const std::string inner = k ? "f" + std::to_string(k - 1) + "(i)" : "i";
        src.Page += "function " + f +
                    "(n)\n"
                    "  define s = 0\n"
                    "  define i = 1\n"
                    "  while i <= n do\n"
                    "    if i mod 2 == 0 then\n"
                    "      let s = s + i * 2\n"
                    "    else\n"
                    "      let s = s - " +
                    inner +
                    "\n"
                    "    end\n"
                    "    let i = i + 1\n"
                    "  end\n"
                    "  result = s\n"
                    "end\n";
        src.Python += "def " + f +
                      "(n):\n"
                      "    s = 0\n"
                      "    i = 1\n"
                      "    while i <= n:\n"
                      "        if i % 2 == 0:\n"
                      "            s = s + i * 2\n"
                      "        else:\n"
                      "            s = s - " +
                      inner +
                      "\n"
                      "        i = i + 1\n"
                      "    return s\n";
        src.Lua += "function " + f +
                   "(n)\n"
                   "  local s = 0\n"
                   "  local i = 1\n"
                   "  while i <= n do\n"
                   "    if i % 2 == 0 then\n"
                   "      s = s + i * 2\n"
                   "    else\n"
                   "      s = s - " +
                   inner +
                   "\n"
                   "    end\n"
                   "    i = i + 1\n"
                   "  end\n"
                   "  return s\n"
                   "end\n";
    }
    return src;
}

// Members are constructed in declaration order, so the four state scopes exist before src and
// pages are made and are destroyed after them.
struct TBench {
    TErrorsScope errors;
    TProgramStateScope state;
    TValueStateScope values;
    TLanguageStateScope language;
    TSources src = MakeSources();
    TTextPageDirectory pages;

    TBench() { pages.Add("bench", TPageKind::Program, src.Page); }

    // One calculation's compile: the reset of the global list, then every step.
    bool Compile() {
        // Empties the global list, so each call starts from fresh symbols as a calculation does.
        language.State().Global.ReleaseAll();
        // A new compiler for each call walks the whole stream, handing it over as a pointer and an
        // int length, and reads the program page through pages.
        return TCompiler(language.State(), &pages)
            .ParsePages(src.Stream.data(), int(src.Stream.size()));
    }
};

void BM_CompileCalculation(benchmark::State& state) {
    TBench b;
    // One compile outside the timed loop checks the input; on failure the pending error code is
    // reported and nothing is timed.
    if (!b.Compile()) {
        state.SkipWithError(
            ("compile failed: " + std::to_string(b.errors.Get().Pending().Code)).c_str());
        return;
    }
    // The timed compiles' results are not checked again.
    for (auto _ : state)
        benchmark::DoNotOptimize(b.Compile());
    state.counters["formulas"] = Formulas;
    state.counters["page_lines"] = double(std::count(b.src.Page.begin(), b.src.Page.end(), '\n'));
}
BENCHMARK(BM_CompileCalculation)->Unit(benchmark::kMicrosecond);

// Best of many runs, in seconds.
double BestOfOwn() {
    // A TBench of its own, so this also works when PrintPeers runs after benchmark::Shutdown; the
    // minimum of 200 runs damps noise, and compile results are not checked.
    TBench b;
    double best = 1e9;
    for (int i = 0; i < 200; ++i) {
        const auto start = std::chrono::steady_clock::now();
        b.Compile();
        best = std::min(
            best, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    return best;
}

// Runs a command and reads the number it prints; a negative value when it cannot run.
double RunPeer(const std::string& command) {
    // popen runs the command through the shell, and only the first output line is read, at most
    // 127 characters.
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return -1;
    char buffer[128] = {};
    const bool read = std::fgets(buffer, sizeof buffer, pipe) != nullptr;
    const int status = pclose(pipe);
    // Returns -1 when nothing was printed or the exit status is nonzero, for example when the
    // interpreter is not installed.
    if (!read || status != 0) return -1;
    return std::atof(buffer);
}

void PrintPeers() {
    const TSources src = MakeSources();
    const auto dir = std::filesystem::temp_directory_path();
    // The process id in the stem keeps simultaneous runs from sharing files.
    const std::string stem = "quorbel_language_bench_" + std::to_string(getpid());
    const auto py = dir / (stem + ".py");
    const auto lua = dir / (stem + ".lua");
    // Each temporary stream is flushed and closed at the end of its statement, before the
    // interpreters read the files.
    std::ofstream(py) << src.Python;
    std::ofstream(lua) << src.Lua;

    const double own = BestOfOwn();
    // The script path arrives as sys.argv[1]; the best of 50 compile() calls is printed in
    // seconds, and stderr is discarded.
    const double python =
        RunPeer("python3 -c \"import sys,time\nsrc=open(sys.argv[1]).read()\nbest=1e9\n"
                "for _ in range(50):\n t=time.perf_counter(); compile(src,'bench','exec'); "
                "best=min(best,time.perf_counter()-t)\nprint(best)\" " +
                py.string() + " 2>/dev/null");
    // The path is spliced into the Lua code between single quotes; os.clock measures processor
    // time, while perf_counter and steady_clock measure elapsed time, and assert makes a load
    // failure exit nonzero.
    const double luaTime =
        RunPeer("lua5.4 -e \"local f=io.open('" + lua.string() +
                "'); local src=f:read('a'); f:close(); local best=1e9; for i=1,50 do "
                "local t=os.clock(); assert(load(src)); local d=os.clock()-t; if d<best then "
                "best=d end end; print(string.format('%.9f', best))\" 2>/dev/null");
    std::filesystem::remove(py);
    std::filesystem::remove(lua);

    std::printf("\nCompiling %d formulas and a %d-line program page (best of many runs):\n",
                Formulas, int(std::count(src.Page.begin(), src.Page.end(), '\n')));
    // own is in seconds: 0.0015 prints 1.500 ms.
    std::printf("  %-22s %9.3f ms   (goal: under 2 ms)\n", "quorbel", own * 1e3);
    auto peer = [&](const char* name, double t) {
        // A negative time is RunPeer's sign that the peer could not run.
        if (t < 0)
            std::printf("  %-22s   not available\n", name);
        else
            std::printf("  %-22s %9.3f ms   quorbel takes %.2fx its time\n", name, t * 1e3,
                        own / t);
    };
    peer("python3 compile()", python);
    peer("lua5.4 load()", luaTime);
}

} // namespace
} // namespace quorbel

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    // An unrecognized flag ends the program with status 1 before anything runs.
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // The peer comparison runs after Shutdown and regardless of --benchmark_filter.
    quorbel::PrintPeers();
    return 0;
}
