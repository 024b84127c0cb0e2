// QA over real text: checkAll of 100,000 segments made from the published
// translations of the corpus, and the fix chain alone over the same targets.
// A small run (bench_size.h): 300 segments, each benchmark once.

#include "bench_size.h"
#include "corpus_pairs.h"
#include "quality/persian_fixes.h"
#include "quality/qa_engine.h"

#include <benchmark/benchmark.h>

using namespace lumo;
using namespace lumo::bench;

namespace {

const int64_t kSegments = sized<int64_t>(100000, 300);

const std::vector<Segment>& corpusSegments(size_t count) {
    static std::vector<Segment> segments;
    if (segments.size() == count) return segments;
    const auto pairs = corpus::readCorpusPairs();
    segments.clear();
    segments.reserve(count);
    for (size_t k = 0; !pairs.empty() && k < count; ++k) {
        const auto& p = pairs[k % pairs.size()];
        segments.emplace_back(SegmentRef{QStringLiteral("f"), QString::number(k), std::nullopt}, int(k),
                              RunList{makeText(p.source)}, RunList{makeText(p.target)}, SegmentState::translated);
    }
    return segments;
}

// A glossary of the size a translator keeps for one product.
std::vector<QaGlossaryRecord> smallGlossary() {
    std::vector<QaGlossaryRecord> records;
    const char* terms[][2] = {{"file", "پرونده"},   {"folder", "پوشه"},  {"window", "پنجره"}, {"settings", "تنظیمات"},
                              {"printer", "چاپگر"}, {"document", "سند"}, {"font", "قلم"},     {"page", "صفحه"}};
    for (int round = 0; round < 25; ++round)
        for (const auto& t : terms)
            records.push_back({round % 7 == 6, QString::fromUtf8(t[0]) + (round ? QString::number(round) : QString()),
                               QString::fromUtf8(t[1])});
    return records;
}

void BM_CheckAll(benchmark::State& state) {
    const auto& segments = corpusSegments(size_t(state.range(0)));
    if (segments.empty()) {
        state.SkipWithError("corpus not found");
        return;
    }
    const QaEngine engine(state.range(1) ? smallGlossary() : std::vector<QaGlossaryRecord>{});
    int issues = 0;
    for (auto _ : state) {
        const QaReport report = engine.checkAll(segments);
        issues = report.issueCount();
        benchmark::DoNotOptimize(issues);
    }
    state.counters["issues"] = issues;
    state.counters["segments_per_s"] =
        benchmark::Counter(double(segments.size()), benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_CheckAll)
    ->Args({kSegments, 0})
    ->Args({kSegments, 1})
    ->ArgNames({"segments", "glossary"})
    ->Unit(benchmark::kMillisecond)
    ->Apply(onceWhenSmall);

void BM_FixChain(benchmark::State& state) {
    const auto& segments = corpusSegments(size_t(kSegments));
    for (auto _ : state)
        for (const Segment& s : segments) benchmark::DoNotOptimize(applyAllFixes(s.targetText()));
    state.counters["segments_per_s"] =
        benchmark::Counter(double(segments.size()), benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_FixChain)->Unit(benchmark::kMillisecond)->Apply(onceWhenSmall);

}  // namespace

int main(int argc, char** argv) { return runBenchmarks(argc, argv); }
