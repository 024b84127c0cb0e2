// XLIFF import and export of a ~50 MB file built from the corpus pairs,
// against pugixml's raw parse of the same bytes; and the import's peak memory,
// measured in a child process so earlier runs don't colour the figure.
//
//   build/bench/xliff_bench                 speed (Google Benchmark)
//   build/bench/xliff_bench --memory        peak memory of one import / file size
//
// A small run (bench_size.h) builds a file of about 100 kB (some 400 units)
// and runs each benchmark once.

#include "bench_size.h"
#include "domain/file_io.h"
#include "xliff/xliff_document.h"

#include <benchmark/benchmark.h>
#include <malloc.h>
#include <sys/wait.h>
#include <unistd.h>
#include <QFile>
#include <QStringList>
#include <cstdio>
#include <cstring>
#include <pugixml.hpp>

namespace {

using namespace lumo::bench;

// Builds one XLIFF file of about kTargetBytes in memory from the corpus pairs, then times four
// jobs against its size: a raw pugixml parse as the reference, the program's import, and export
// with no change and with every target changed. With --memory the program instead imports the file
// once in a forked child. It prints the peak memory that import added, in megabytes and as a
// multiple of the file size.
const qsizetype kTargetBytes = sized<qsizetype>(50 * 1000 * 1000, 100 * 1000);

// Cycles through the corpus rows until the size is reached, checked after each unit, so the file
// overshoots by at most one unit plus the closing tags. Rows with fewer than three tab-separated
// fields are skipped.
QByteArray buildFile() {
    const QStringList lines = QString::fromUtf8(lumo::readWholeFile(LUMO_CORPUS_DIR "/pairs.tsv")).split(u'\n');
    QByteArray out =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<xliff version=\"1.2\" xmlns=\"urn:oasis:names:tc:xliff:document:1.2\">\n"
        "<file original=\"corpus\" source-language=\"en\" target-language=\"fa\" datatype=\"plaintext\"><body>\n";
    qint64 id = 0;
    while (out.size() < kTargetBytes) {
        for (const QString& line : lines) {
            const QStringList f = line.split(u'\t');
            if (f.size() < 3) continue;
            // Decided before the id is incremented, so units u1, u8, u15 and so on get their
            // source wrapped in a <g id="1"> tag.
            const bool tagged = id % 7 == 0;
            out += "<trans-unit id=\"u" + QByteArray::number(++id) + "\" resname=\"" + f[0].toHtmlEscaped().toUtf8() +
                   "\">\n  <source>" + (tagged ? "<g id=\"1\">" : "") + f[1].toHtmlEscaped().toUtf8() +
                   (tagged ? "</g>" : "") + "</source>\n  <target state=\"translated\">" +
                   f[2].toHtmlEscaped().toUtf8() + "</target>\n  <note>" + f[0].toHtmlEscaped().toUtf8() +
                   "</note>\n</trans-unit>\n";
            if (out.size() >= kTargetBytes) break;
        }
    }
    out += "</body></file></xliff>\n";
    return out;
}

const QByteArray& file() {
    // Built on first use and kept for the process, so every benchmark and the memory run share one
    // copy, and building it falls outside each timed loop.
    static const QByteArray bytes = buildFile();
    return bytes;
}

void BM_PugixmlRawParse(benchmark::State& state) {
    const QByteArray& bytes = file();
    for (auto _ : state) {
        pugi::xml_document doc;
        auto r = doc.load_buffer(bytes.constData(), size_t(bytes.size()), pugi::parse_full | pugi::parse_ws_pcdata,
                                 pugi::encoding_utf8);
        if (!r) {
            state.SkipWithError(r.description());
            break;
        }
    }
    state.SetBytesProcessed(state.iterations() * bytes.size());
}

void BM_XliffImport(benchmark::State& state) {
    const QByteArray& bytes = file();
    size_t segments = 0;
    for (auto _ : state) {
        auto doc = lumo::XliffCodec::import(bytes, "big.xlf");
        segments = doc->segments().size();
    }
    // Every unit was written as "<trans-unit " followed by its id, so this count is the number of
    // units; segments comes from the last iteration.
    if (segments != size_t(bytes.count("<trans-unit "))) state.SkipWithError("units were lost on import");
    state.SetBytesProcessed(state.iterations() * bytes.size());
    state.counters["segments"] = double(segments);
}

void BM_XliffExportUnchanged(benchmark::State& state) {
    const QByteArray& bytes = file();
    // Imported once outside the loop, so only exportDocument is timed.
    auto doc = lumo::XliffCodec::import(bytes, "big.xlf");
    for (auto _ : state) benchmark::DoNotOptimize(lumo::XliffCodec::exportDocument(*doc, {}));
    state.SetBytesProcessed(state.iterations() * bytes.size());
}

// Every target rewritten: the worst case of a save.
void BM_XliffExportAllChanged(benchmark::State& state) {
    const QByteArray& bytes = file();
    auto doc = lumo::XliffCodec::import(bytes, "big.xlf");
    // Each target is replaced by its own text, and the change set is taken once before the loop,
    // so the loop times the export alone.
    for (auto& s : doc->segments()) s.replaceTarget(s.target());
    const auto changed = doc->changedSegments();
    for (auto _ : state) benchmark::DoNotOptimize(lumo::XliffCodec::exportDocument(*doc, changed));
    state.SetBytesProcessed(state.iterations() * bytes.size());
}

BENCHMARK(BM_PugixmlRawParse)->Unit(benchmark::kMillisecond)->Apply(minTimeOrOnce<2>);
BENCHMARK(BM_XliffImport)->Unit(benchmark::kMillisecond)->Apply(minTimeOrOnce<2>);
BENCHMARK(BM_XliffExportUnchanged)->Unit(benchmark::kMillisecond)->Apply(minTimeOrOnce<2>);
BENCHMARK(BM_XliffExportAllChanged)->Unit(benchmark::kMillisecond)->Apply(minTimeOrOnce<2>);

// Reads /proc/self/status line by line and parses the number after a line that starts with field,
// in kB; the last matching line wins, and -1 comes back when the file cannot be opened or no line
// matches.
long statusKb(const char* field) {
    FILE* f = std::fopen("/proc/self/status", "r");
    char line[256];
    long kb = -1;
    while (f && std::fgets(line, sizeof line, f))
        if (std::strncmp(line, field, std::strlen(field)) == 0) kb = std::atol(line + std::strlen(field) + 1);
    if (f) std::fclose(f);
    return kb;
}

int measureMemory() {
    const QByteArray& bytes = file();
    // The input is built before the fork, so the child's starting RSS already holds it and the
    // figure counts only what the import adds.
    const pid_t pid = fork();
    if (pid == 0) {
        // Reset the high-water mark so it counts from here.
        FILE* clear = std::fopen("/proc/self/clear_refs", "w");
        if (clear) {
            std::fputs("5", clear);
            std::fclose(clear);
        }
        const long before = statusKb("VmRSS:");
        auto doc = lumo::XliffCodec::import(bytes, "big.xlf");
        const long peak = statusKb("VmHWM:");
        const struct mallinfo2 heap = mallinfo2();
        std::printf("heap in use after import: %.1f MB (arena %.1f MB)\n", heap.uordblks / 1e6, heap.arena / 1e6);
        // VmHWM and VmRSS are in kB: with before 40,000 and peak 190,000, a 50 MB file shows 150.0
        // MB and 3.00x.
        std::printf("file %.1f MB, %zu segments; import peak above the input: %.1f MB = %.2fx the file size\n",
                    bytes.size() / 1e6, doc->segments().size(), (peak - before) / 1e3,
                    (peak - before) * 1e3 / double(bytes.size()));
        std::fflush(stdout);
        // stdout is flushed first because _exit skips stdio flushing and the child's destructors.
        _exit(0);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 1;
}

}  // namespace

int main(int argc, char** argv) {
    for (int i = 1; i < argc; ++i)
        if (std::strcmp(argv[i], "--memory") == 0) return measureMemory();
    return runBenchmarks(argc, argv);
}
