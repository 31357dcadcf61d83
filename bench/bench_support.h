// What the benchmark programs share: their reporters, a scratch folder, a
// stop on a failed set-up step and the resident memory of the process.
#pragma once

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

namespace almanor::bench {

// The console report, keeping the fastest repetition of each benchmark in
// seconds for the summary.
class FastestTimes : public benchmark::ConsoleReporter {
  public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            if (run.run_type == Run::RT_Iteration && !run.error_occurred) {
                const double seconds =
                    run.GetAdjustedRealTime() / benchmark::GetTimeUnitMultiplier(run.time_unit);
                const auto [it, added] = times.try_emplace(run.run_name.function_name, seconds);
                if (!added && seconds < it->second) {
                    it->second = seconds;
                }
            }
        }
    }
    // The fastest time of the benchmark, 0 when it did not run.
    double time(const std::string& name) const {
        const auto it = times.find(name);
        return it == times.end() ? 0.0 : it->second;
    }
    std::map<std::string, double> times;
};

// The console report, keeping each benchmark's time in its own unit; with
// repetitions the median stands for the benchmark.
class MedianTimes : public benchmark::ConsoleReporter {
  public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const auto& run : runs) {
            if (run.run_type == Run::RT_Iteration || run.aggregate_name == "median") {
                times[run.run_name.function_name] = run.GetAdjustedRealTime();
            }
        }
        ConsoleReporter::ReportRuns(runs);
    }
    std::map<std::string, double> times;
};

// An empty folder "<stem>-<process id>" in the temporary directory; what an
// earlier run left there is removed.
inline std::filesystem::path freshTempDirectory(const std::string& stem) {
    auto path = std::filesystem::temp_directory_path() / (stem + "-" + std::to_string(::getpid()));
    std::filesystem::remove_all(path);
    std::filesystem::create_directories(path);
    return path;
}

// Stops the program when a set-up step failed: "<what>: <the error>".
template <typename Outcome>
void check(const Outcome& outcome, const char* what) {
    if (!outcome) {
        std::fprintf(stderr, "%s: %s\n", what, outcome.error().describe().c_str());
        std::exit(1);
    }
}

// The resident memory of the process in KiB.
inline long residentKiB() {
    std::ifstream statm("/proc/self/statm");
    long pages = 0;
    long resident = 0;
    statm >> pages >> resident;
    return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

}  // namespace almanor::bench
