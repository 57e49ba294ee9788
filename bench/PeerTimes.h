#pragma once
// What the benchmark programs share when they are run alone and print a quick look at a peer
// beside their own figures (bench/compare is the figure of record): the processor time of
// every run they made, and the "name value" lines a peer script prints.

#include <cstdio>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

namespace quorbel::bench {

// Remembers the CPU time per iteration of every run (in its own unit) beside the console
// output: the processor time, so that other work on the machine does not count.
class TRecordingReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs)
            Times[run.benchmark_name()] = run.GetAdjustedCPUTime();
        ConsoleReporter::ReportRuns(runs);
    }
    std::map<std::string, double> Times;
};

// Runs python3 on a script of bench/ with the arguments and reads its "name value" lines;
// empty when the peer is not there.
inline std::map<std::string, double> PeerTimes(const char* script, const std::string& args) {
    const std::filesystem::path path = std::filesystem::path(__FILE__).parent_path() / script;
    const std::string command = "python3 '" + path.string() + "' " + args + " 2>/dev/null";
    std::map<std::string, double> times;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return times;
    char name[64];
    double value = 0;
    while (std::fscanf(pipe, "%63s %lf", name, &value) == 2)
        times[name] = value;
    pclose(pipe);
    return times;
}

} // namespace quorbel::bench
