// TMX import of a large memory: one transaction, streamed from the file.
// Reports units per second of wall time and of the process's CPU time (an
// import reads on one thread and writes on another); the imported database is
// kept for tm_search_bench.
//
//   tm_import_bench [--benchmark_filter=...]      (LUMO_BENCH_DIR keeps the files)
//
// A small run (bench_size.h) reads 1,000 units and imports 300 and 1,000.

#include "bench_size.h"
#include "memory/tm_candidate_index.h"
#include "tm_corpus.h"

#include <benchmark/benchmark.h>
#include <QElapsedTimer>
#include <ctime>

using namespace lumo;
using namespace lumo::bench;

namespace {

double processCpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

void removeDatabase(const QString& path) {
    for (const char* suffix : {"", "-wal", "-shm"}) QFile::remove(path + QLatin1String(suffix));
}

void importInto(benchmark::State& state, size_t count) {
    const QString tmx = ensureMemoryTmx(count);
    const QString target = memoryDatabasePath(count);
    const QString path = target + ".import";
    for (auto _ : state) {
        state.PauseTiming();
        removeDatabase(path);
        state.ResumeTiming();
        QElapsedTimer timer;
        timer.start();
        const double cpuStart = processCpuSeconds();
        SqliteTranslationMemory memory(path);
        QFile file(tmx);
        file.open(QIODevice::ReadOnly);
        const TmxImportResult result = memory.importTmx(file);
        if (size_t(result.imported) != count || size_t(memory.count()) != count) {
            state.SkipWithError("the import did not keep every unit of the file");
            break;
        }
        const double seconds = double(timer.nsecsElapsed()) / 1e9;
        const double cpuSeconds = processCpuSeconds() - cpuStart;
        // Every pair written counts, a duplicate that updated its entry too.
        const double units = double(result.imported + result.duplicates);
        state.counters["units"] = units;
        state.counters["units_per_s"] = units / seconds;
        state.counters["cpu_s"] = cpuSeconds;
        state.counters["units_per_cpu_s"] = units / cpuSeconds;
        state.counters["entries"] = double(memory.count());
    }
    removeDatabase(target);
    QFile::rename(path, target);
}

// The work of an import before SQLite: reading the TMX alone, and reading it
// with each source normalised and broken into its indexed words and trigrams.
void readOnly(benchmark::State& state, bool derive) {
    const QString tmx = ensureMemoryTmx(sized<size_t>(1'000'000, 1000));
    for (auto _ : state) {
        QFile file(tmx);
        file.open(QIODevice::ReadOnly);
        QStringList warnings;
        qint64 units = 0, grams = 0;
        readTmx(file, warnings, [&](TmEntry&& p) {
            ++units;
            if (derive) grams += TmCandidateIndex::IndexedSource::of(normalizeForMatch(p.sourceText)).grams;
        });
        benchmark::DoNotOptimize(grams);
        state.counters["units"] = double(units);
        state.counters["units_per_s"] =
            benchmark::Counter(double(units), benchmark::Counter::kIsIterationInvariantRate);
    }
}

void BM_TmxRead1M(benchmark::State& state) { readOnly(state, false); }
void BM_TmxReadDerive1M(benchmark::State& state) { readOnly(state, true); }

void BM_TmxImport100k(benchmark::State& state) { importInto(state, sized<size_t>(100'000, 300)); }
void BM_TmxImport1M(benchmark::State& state) { importInto(state, sized<size_t>(1'000'000, 1000)); }

}  // namespace

BENCHMARK(BM_TmxRead1M)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();
BENCHMARK(BM_TmxReadDerive1M)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();
BENCHMARK(BM_TmxImport100k)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();
BENCHMARK(BM_TmxImport1M)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();
int main(int argc, char** argv) { return runBenchmarks(argc, argv); }
