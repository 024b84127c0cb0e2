#pragma once
// Full and small runs of the benchmark programs.
//
// Every program and script in bench/ measures at real size by default (50,000
// segments, a million memory entries, minutes of work). With LUMO_BENCH_SMALL=1
// in the environment it does the same work, its own checks included, on a few
// hundred segments or entries and once: seconds, and figures that mean
// nothing, but proof that the benchmark still runs. ctest runs every one of
// them so (label bench-small, bench/CMakeLists.txt). A run, small or full,
// exits non-zero when its work throws or one of its checks fails.
//
// The Google Benchmark programs keep their benchmarks' names in a small run
// (BM_Pretranslate50k runs on a few hundred segments); the counters say what
// was measured.

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

namespace lumo::bench {

// True when LUMO_BENCH_SMALL is set and neither empty nor "0". Read from the
// environment directly: benchmarks are registered before main() runs.
inline bool smallRun() {
    static const bool small = [] {
        const char* value = std::getenv("LUMO_BENCH_SMALL");
        return value && *value && std::strcmp(value, "0") != 0;
    }();
    return small;
}

// `full` in a full run, `small` in a small one.
template <typename T>
T sized(T full, T small) {
    return smallRun() ? small : full;
}

// For ->Iterations(): `full` iterations, one in a small run.
inline benchmark::IterationCount fullOrOnce(benchmark::IterationCount full) { return smallRun() ? 1 : full; }

// For ->Apply(): a benchmark that finds its own number of iterations runs
// once in a small run.
inline void onceWhenSmall(benchmark::internal::Benchmark* b) {
    if (smallRun()) b->Iterations(1);
}

// For ->Apply(): MinTime(Seconds) in a full run, one iteration in a small one
// (Google Benchmark refuses a benchmark that has both).
template <int Seconds>
void minTimeOrOnce(benchmark::internal::Benchmark* b) {
    if (smallRun())
        b->Iterations(1);
    else
        b->MinTime(Seconds);
}

// Passes every report on to the display reporter the command line chose, and
// remembers the benchmarks that ended in an error (SkipWithError: a check of
// the benchmark's own, or a missing input).
class FailureWatch : public benchmark::BenchmarkReporter {
public:
    explicit FailureWatch(benchmark::BenchmarkReporter& display) : m_display(display) {}

    bool ReportContext(const Context& context) override { return m_display.ReportContext(context); }
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs)
            if (run.error_occurred) m_failed.push_back(run.benchmark_name() + ": " + run.error_message);
        m_display.ReportRuns(runs);
    }
    void Finalize() override { m_display.Finalize(); }

    const std::vector<std::string>& failed() const { return m_failed; }

private:
    benchmark::BenchmarkReporter& m_display;
    std::vector<std::string> m_failed;
};

// The main() of a Google Benchmark program: runs the benchmarks the command
// line selects; 1 when an argument is not understood, no benchmark ran or
// one ended in an error (an exception thrown by a benchmark ends the program).
inline int runBenchmarks(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    const std::unique_ptr<benchmark::BenchmarkReporter> display(benchmark::CreateDefaultDisplayReporter());
    FailureWatch watch(*display);
    const size_t ran = benchmark::RunSpecifiedBenchmarks(&watch);
    benchmark::Shutdown();
    for (const std::string& failure : watch.failed()) std::cerr << "FAILED " << failure << std::endl;
    if (ran == 0) std::cerr << "no benchmark ran" << std::endl;
    return ran == 0 || !watch.failed().empty() ? 1 : 0;
}

// The main of a program that measures outside Google Benchmark: `run`'s exit
// code, or 1 with the failure on stderr when it throws.
inline int runChecked(int (*run)(int, char**), int argc, char** argv) {
    try {
        return run(argc, argv);
    } catch (const std::exception& e) {
        std::cerr << "FAILED " << e.what() << std::endl;
        return 1;
    }
}

}  // namespace lumo::bench
