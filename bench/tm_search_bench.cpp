// Lookups in a memory of a million entries (made by tm_import_bench, or made
// here on first use): how often the first match is exactly as good as the best
// match anywhere in the language pair, and how long one lookup takes.
//
// The reference scores every entry of the pair with the product's own
// similarity (skipping only entries whose trigram and word counts alone rule
// out beating the best found so far, which cannot change the best score). The
// plain first-300 selection (the first 300 entries sharing a query word, in the
// token index's order) is replayed on the same queries for comparison.
//
// A small run (bench_size.h): 1,000 entries and 50 queries.

#include "bench_size.h"
#include "domain/text_normalization.h"
#include "memory/fuzzy_matcher.h"
#include "tm_corpus.h"

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>
#include <benchmark/benchmark.h>
#include <QElapsedTimer>
#include <QHash>
#include <algorithm>
#include <atomic>
#include <cmath>
#include <iostream>
#include <thread>

using namespace lumo;
using namespace lumo::bench;

namespace {

const size_t kEntries = sized<size_t>(1'000'000, 1000);
const size_t kQueries = sized<size_t>(2000, 50);
constexpr double kThreshold = 0.5;

// Every entry of the pair in a compact form: sorted trigrams and sorted word
// hashes, entry by entry.
class ReferenceScorer {
public:
    explicit ReferenceScorer(const QString& path) {
        SQLite::Database db(path.toStdString(), SQLite::OPEN_READONLY);
        SQLite::Statement all(db,
                              "SELECT source_norm FROM tm_entries WHERE source_lang = ? AND target_lang = ? "
                              "ORDER BY rowid");
        all.bind(1, kSourceLang.toStdString());
        all.bind(2, kTargetLang.toStdString());
        m_gramStart.push_back(0);
        m_wordStart.push_back(0);
        while (all.executeStep()) {
            const QString norm = QString::fromUtf8(all.getColumn(0).getText());
            const MatchFeatures f = MatchFeatures::ofNormalized(norm);
            m_grams.insert(m_grams.end(), f.trigrams.begin(), f.trigrams.end());
            for (const QString& w : f.words) m_words.push_back(hashOf(w));
            std::sort(m_words.begin() + m_wordStart.back(), m_words.end());
            m_gramStart.push_back(uint32_t(m_grams.size()));
            m_wordStart.push_back(uint32_t(m_words.size()));
            // The plain token index: entries per word in insertion order.
            for (const QString& t : indexedWords(norm)) m_byToken[t].push_back(uint32_t(m_norms.size()));
            m_norms.push_back(norm);
        }
        m_byGrams.resize(m_norms.size());
        for (uint32_t i = 0; i < m_byGrams.size(); ++i) m_byGrams[i] = i;
        std::sort(m_byGrams.begin(), m_byGrams.end(), [&](uint32_t a, uint32_t b) { return grams(a) < grams(b); });
    }

    size_t size() const { return m_norms.size(); }
    const QString& norm(size_t i) const { return m_norms[i]; }

    // The best score of any entry (at least the threshold), or -1 and the
    // entry that has it.
    std::pair<double, long> best(const MatchFeatures& q) const {
        Query query = prepare(q);
        double best = -1;
        long bestIndex = -1;
        const size_t tq = q.trigrams.size();
        const auto split = std::lower_bound(m_byGrams.begin(), m_byGrams.end(), tq,
                                            [&](uint32_t e, size_t v) { return grams(e) < v; });
        auto up = split;
        auto down = split;
        bool upLive = up != m_byGrams.end(), downLive = down != m_byGrams.begin();
        while (upLive || downLive) {
            // Walk outwards from the query's trigram count; the bound only falls.
            const bool useUp = upLive && (!downLive || grams(*up) - tq <= tq - grams(*(down - 1)));
            const uint32_t e = useUp ? *up : *(down - 1);
            const size_t tc = grams(e);
            const double dice = 2.0 * double(std::min(tq, tc)) / double(tq + tc);
            const double floor = std::max(best, kThreshold);
            if (0.7 * dice + 0.3 < floor) {  // no entry further out can do better
                (useUp ? upLive : downLive) = false;
                continue;
            }
            // Shared words are at most the smaller word count, the union at least the larger.
            const double wc = double(m_wordStart[e + 1] - m_wordStart[e]), wq = double(query.words.size());
            const double bound = (wc == 0 || wq == 0) ? dice : 0.7 * dice + 0.3 * std::min(wq, wc) / std::max(wq, wc);
            if (bound >= floor) {
                const double s = score(query, e);
                if (s > best) {
                    best = s;
                    bestIndex = e;
                }
            }
            if (useUp)
                upLive = ++up != m_byGrams.end();
            else
                downLive = --down != m_byGrams.begin();
        }
        return best >= kThreshold ? std::pair{best, bestIndex} : std::pair{-1.0, -1L};
    }

    // The first score the plain first-300 selection gives: exact entries, then the
    // first 300 entries sharing one of the first 20 query words, words taken in
    // index (byte) order and entries in insertion order.
    double firstScoreOfFirst300(const MatchFeatures& q) const {
        Query query = prepare(q);
        std::vector<uint32_t> candidates;
        QStringList words = matchTokens(q.norm).mid(0, 20);
        std::sort(words.begin(), words.end(),
                  [](const QString& a, const QString& b) { return a.toUtf8() < b.toUtf8(); });
        words.removeDuplicates();
        QSet<uint32_t> seen;
        for (const QString& w : words) {
            for (uint32_t e : m_byToken.value(w)) {
                if (candidates.size() >= 300) break;
                if (!seen.contains(e)) {
                    seen.insert(e);
                    candidates.push_back(e);
                }
            }
        }
        double best = -1;
        for (uint32_t e : candidates) best = std::max(best, score(query, e));
        // The exact entry is always found by its own step.
        for (size_t i = 0; i < m_norms.size() && best < 1.0; ++i)
            if (grams(uint32_t(i)) == q.trigrams.size() && m_norms[i] == q.norm) best = 1.0;
        return best >= kThreshold ? best : -1;
    }

private:
    static std::vector<QString> indexedWords(const QString& norm) {
        QStringList tokens = matchTokens(norm).mid(0, 60);
        tokens.removeDuplicates();
        return {tokens.begin(), tokens.end()};
    }
    static uint64_t hashOf(const QString& w) { return qHash(w, size_t(0x5bd1e995)); }

    struct Query {
        const MatchFeatures* features;
        std::vector<uint64_t> words;
    };
    Query prepare(const MatchFeatures& q) const {
        Query query{&q, {}};
        for (const QString& w : q.words) query.words.push_back(hashOf(w));
        std::sort(query.words.begin(), query.words.end());
        return query;
    }
    size_t grams(uint32_t e) const { return m_gramStart[e + 1] - m_gramStart[e]; }

    template <typename It>
    static size_t shared(It a, It aEnd, It b, It bEnd) {
        size_t n = 0;
        while (a != aEnd && b != bEnd) {
            if (*a < *b)
                ++a;
            else if (*b < *a)
                ++b;
            else {
                ++n;
                ++a;
                ++b;
            }
        }
        return n;
    }

    // The product's similarity, over the compact form.
    double score(const Query& q, uint32_t e) const {
        const MatchFeatures& f = *q.features;
        if (m_norms[e] == f.norm) return 1.0;
        const auto g0 = m_grams.begin() + m_gramStart[e], g1 = m_grams.begin() + m_gramStart[e + 1];
        const size_t sg = shared(f.trigrams.begin(), f.trigrams.end(), g0, g1);
        const double dice = 2.0 * double(sg) / double(f.trigrams.size() + size_t(g1 - g0));
        const auto w0 = m_words.begin() + m_wordStart[e], w1 = m_words.begin() + m_wordStart[e + 1];
        if (q.words.empty() || w0 == w1) return dice;
        const size_t sw = shared(q.words.begin(), q.words.end(), w0, w1);
        const double jaccard = double(sw) / double(q.words.size() + size_t(w1 - w0) - sw);
        return std::clamp(0.7 * dice + 0.3 * jaccard, 0.0, 1.0);
    }

    std::vector<QString> m_norms;
    std::vector<uint64_t> m_grams;
    std::vector<uint32_t> m_gramStart;
    std::vector<uint64_t> m_words;
    std::vector<uint32_t> m_wordStart;
    std::vector<uint32_t> m_byGrams;
    QHash<QString, std::vector<uint32_t>> m_byToken;
};

QString ensureDatabase() {
    const QString path = memoryDatabasePath(kEntries);
    if (!QFile::exists(path)) {
        SqliteTranslationMemory memory(path);
        QFile file(ensureMemoryTmx(kEntries));
        file.open(QIODevice::ReadOnly);
        memory.importTmx(file);
    }
    return path;
}

double percentile(std::vector<double> values, double p) {
    std::sort(values.begin(), values.end());
    return values[std::min(values.size() - 1, size_t(std::ceil(p * double(values.size()))) - 1)];
}

// Times every lookup; returns the first match's score of each (-1 for none).
std::vector<double> timedLookups(const QString& path, const QStringList& queries, std::vector<double>& millis) {
    SqliteTranslationMemory memory(path);
    std::vector<double> firstScores;
    for (const QString& q : queries) {
        QElapsedTimer timer;
        timer.start();
        const std::vector<TmMatch> matches = memory.search(q, kSourceLang, kTargetLang, 10, kThreshold);
        millis.push_back(double(timer.nsecsElapsed()) / 1e6);
        firstScores.push_back(matches.empty() ? -1 : matches.front().score);
    }
    return firstScores;
}

void reportLatency(benchmark::State& state, const std::vector<double>& millis) {
    state.counters["median_ms"] = percentile(millis, 0.5);
    state.counters["p95_ms"] = percentile(millis, 0.95);
    state.counters["max_ms"] = percentile(millis, 1.0);
}

// Latency alone (quick to run while tuning).
void BM_TmSearchLatency(benchmark::State& state) {
    const QString path = ensureDatabase();
    const QStringList queries = generateQueries(loadBasePairs(), kQueries, 2);
    for (auto _ : state) {
        std::vector<double> millis;
        timedLookups(path, queries, millis);
        reportLatency(state, millis);
    }
}

void BM_TmSearchRecall(benchmark::State& state) {
    const QString path = ensureDatabase();
    const QStringList queries = generateQueries(loadBasePairs(), kQueries, 2);
    for (auto _ : state) {
        // The lookups first, alone on the machine's time.
        std::vector<double> millis;
        const std::vector<double> firstScores = timedLookups(path, queries, millis);
        // Then the reference, on both cores.
        const ReferenceScorer reference(path);
        std::vector<double> expected(size_t(queries.size())), first300(size_t(queries.size()));
        std::atomic<int> next{0};
        const auto work = [&] {
            for (int i; (i = next++) < queries.size();) {
                const MatchFeatures f = MatchFeatures::ofNormalized(normalizeForMatch(queries[i]));
                const auto [best, index] = reference.best(f);
                // The best score as the product's own similarity gives it.
                expected[size_t(i)] = index >= 0 ? similarity(queries[i], reference.norm(size_t(index))) : -1;
                first300[size_t(i)] = reference.firstScoreOfFirst300(f);
                if (i % 200 == 0) std::cerr << "reference " << i << "\n";
            }
        };
        std::thread helper(work);
        work();
        helper.join();

        int agree = 0, shortAgree = 0, shortCount = 0, first300Agree = 0;
        for (qsizetype i = 0; i < queries.size(); ++i) {
            const bool same = std::abs(firstScores[size_t(i)] - expected[size_t(i)]) < 1e-9;
            agree += same;
            first300Agree += std::abs(first300[size_t(i)] - expected[size_t(i)]) < 1e-9;
            const bool isShort = matchTokens(normalizeForMatch(queries[i])).size() <= 3;
            shortCount += isShort;
            shortAgree += isShort && same;
            if (!same)
                std::cerr << "miss: \"" << queries[i].toStdString() << "\" got " << firstScores[size_t(i)] << " best "
                          << expected[size_t(i)] << "\n";
        }
        state.counters["queries"] = double(queries.size());
        state.counters["entries"] = double(reference.size());
        state.counters["recall_pct"] = 100.0 * agree / double(queries.size());
        state.counters["short_queries"] = shortCount;
        state.counters["short_recall_pct"] = 100.0 * shortAgree / std::max(1, shortCount);
        state.counters["first300_recall_pct"] = 100.0 * first300Agree / double(queries.size());
        reportLatency(state, millis);
    }
}

}  // namespace

BENCHMARK(BM_TmSearchLatency)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();
BENCHMARK(BM_TmSearchRecall)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();
int main(int argc, char** argv) { return runBenchmarks(argc, argv); }
