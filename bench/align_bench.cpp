// Alignment: 2,000 × 2,000 real sentences (time and peak memory), the same
// search with a similarity that normalises per cell as a reference, and the
// accuracy of the accepted links on the gold set built from the corpus.
// A small run (bench_size.h) aligns 200 and 100 sentences and a gold set of
// 150 pairs, once each.

#include "align_gold.h"
#include "alignment/alignment_engine.h"
#include "bench_size.h"

#include <benchmark/benchmark.h>
#include <sys/resource.h>

using namespace lumo;
using namespace lumo::bench;

namespace {

const std::vector<corpus::CorpusPair>& pairs() {
    static const auto all = corpus::readCorpusPairs();
    return all;
}

// Sentences of the corpus: each pair's source and target, trimmed and on
// one line, shuffled on the target side a little by dropping every 50th.
std::pair<QStringList, QStringList> sentenceLists(int count) {
    QStringList source, target;
    for (size_t k = 0; k < pairs().size() && source.size() < count; ++k) {
        const QString s = pairs()[k].source.simplified();
        const QString t = pairs()[k].target.simplified();
        if (s.isEmpty() || t.isEmpty()) continue;
        source << s;
        if (source.size() % 50 != 0) target << t;
    }
    for (size_t k = pairs().size(); target.size() < count && k-- > 0;) target << pairs()[k].target.simplified();
    return {source, target};
}

double peakRssMb() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_maxrss) / 1024.0;  // kilobytes on Linux
}

void BM_Align(benchmark::State& state) {
    if (pairs().empty()) {
        state.SkipWithError("corpus not found");
        return;
    }
    const auto [source, target] = sentenceLists(int(state.range(0)));
    const double before = peakRssMb();
    size_t accepted = 0;
    for (auto _ : state) {
        const AlignmentResult result = AlignmentEngine().align(source, target);
        accepted = result.pairs.size();
        benchmark::DoNotOptimize(result.averageScore);
    }
    if (accepted == 0) state.SkipWithError("no pair of sentences was accepted");
    state.counters["source"] = source.size();
    state.counters["target"] = target.size();
    state.counters["accepted"] = double(accepted);
    state.counters["peak_rss_mb"] = peakRssMb();
    state.counters["rss_growth_mb"] = peakRssMb() - before;
}
BENCHMARK(BM_Align)
    ->Arg(sized(2000, 200))
    ->Arg(sized(500, 100))
    ->Unit(benchmark::kMillisecond)
    ->Iterations(fullOrOnce(3));

// What each cell would cost if every similarity normalised its two texts
// afresh: three similarities per cell, as the search computes them.
void BM_PerCellNormalisationReference(benchmark::State& state) {
    const auto [source, target] = sentenceLists(int(state.range(0)));
    for (auto _ : state) {
        double sum = 0;
        for (qsizetype i = 0; i < source.size(); ++i)
            for (qsizetype j = 0; j < target.size(); ++j) {
                sum += sentenceSimilarity(source[i], target[j]);
                if (i + 1 < source.size()) sum += sentenceSimilarity(source[i] + u' ' + source[i + 1], target[j]);
                if (j + 1 < target.size()) sum += sentenceSimilarity(source[i], target[j] + u' ' + target[j + 1]);
            }
        benchmark::DoNotOptimize(sum);
    }
}
BENCHMARK(BM_PerCellNormalisationReference)->Arg(sized(500, 100))->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_GoldSetAccuracy(benchmark::State& state) {
    if (pairs().empty()) {
        state.SkipWithError("corpus not found");
        return;
    }
    corpus::GoldOptions options;
    options.dropRate = double(state.range(0)) / 100;
    options.mergeRate = double(state.range(1)) / 100;
    options.pairCount = sized(options.pairCount, 150);
    const corpus::GoldSet gold = corpus::buildGoldSet(pairs(), options);
    corpus::AlignmentScores scores;
    for (auto _ : state)
        scores = corpus::scoreAlignment(AlignmentEngine().alignTexts(gold.sourceText, gold.targetText), gold);
    state.counters["gold_links"] = scores.gold;
    state.counters["accepted"] = scores.accepted;
    state.counters["precision"] = scores.precision();
    state.counters["recall"] = scores.recall();
    state.counters["f1"] = scores.f1();
}
BENCHMARK(BM_GoldSetAccuracy)
    ->ArgNames({"drop_pct", "merge_pct"})
    ->Args({0, 0})
    ->Args({6, 6})
    ->Args({12, 12})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

}  // namespace

int main(int argc, char** argv) { return runBenchmarks(argc, argv); }
