#include "memory/fuzzy_matcher.h"

#include "domain/text_normalization.h"

#include <algorithm>
#include <cmath>

namespace lumo {

namespace {

template <typename T>
size_t sharedCount(const std::vector<T>& a, const std::vector<T>& b) {
    size_t shared = 0;
    for (auto i = a.begin(), j = b.begin(); i != a.end() && j != b.end();) {
        if (*i < *j) ++i;
        else if (*j < *i) ++j;
        else { ++shared; ++i; ++j; }
    }
    return shared;
}

}  // namespace

std::vector<uint64_t> trigramSet(const QString& text) {
    const qsizetype n = text.size() + 4;
    const auto unit = [&](qsizetype i) -> uint64_t {
        return (i < 2 || i >= n - 2) ? uint64_t(u' ') : text[i - 2].unicode();
    };
    std::vector<uint64_t> grams;
    grams.reserve(static_cast<size_t>(n - 2));
    for (qsizetype i = 0; i + 2 < n; ++i) grams.push_back(unit(i) << 32 | unit(i + 1) << 16 | unit(i + 2));
    std::sort(grams.begin(), grams.end());
    grams.erase(std::unique(grams.begin(), grams.end()), grams.end());
    return grams;
}

int TmMatch::percent() const { return static_cast<int>(std::lround(score * 100)); }

QString TmMatch::toString() const {
    return QStringLiteral("TmMatch(%1%, %2)").arg(percent()).arg(entry.sourceText);
}

MatchFeatures MatchFeatures::ofNormalized(const QString& norm) {
    MatchFeatures f;
    f.norm = norm;
    if (norm.isEmpty()) return f;
    f.trigrams = trigramSet(norm);
    const QStringList tokens = matchTokens(norm);
    f.words.assign(tokens.begin(), tokens.end());
    std::sort(f.words.begin(), f.words.end());
    f.words.erase(std::unique(f.words.begin(), f.words.end()), f.words.end());
    return f;
}

double similarity(const MatchFeatures& a, const MatchFeatures& b) {
    if (a.norm.isEmpty() || b.norm.isEmpty()) return 0.0;
    if (a.norm == b.norm) return 1.0;
    const double dice = 2.0 * double(sharedCount(a.trigrams, b.trigrams)) / double(a.trigrams.size() + b.trigrams.size());
    if (a.words.empty() || b.words.empty()) return dice;
    const size_t shared = sharedCount(a.words, b.words);
    const double jaccard = double(shared) / double(a.words.size() + b.words.size() - shared);
    return std::clamp(0.7 * dice + 0.3 * jaccard, 0.0, 1.0);
}

double similarity(const QString& a, const QString& b) {
    return similarity(MatchFeatures::ofNormalized(normalizeForMatch(a)),
                      MatchFeatures::ofNormalized(normalizeForMatch(b)));
}

std::vector<TmMatch> rankMatches(const QString& query, const std::vector<TmEntry>& candidates, int limit,
                                 double threshold) {
    const MatchFeatures q = MatchFeatures::ofNormalized(normalizeForMatch(query));
    std::vector<TmMatch> matches;
    for (const TmEntry& candidate : candidates) {
        if (candidate.sourceNorm == q.norm) {
            matches.push_back({candidate, 1.0});
            continue;
        }
        // The stored form is normalised already; normalising again changes nothing.
        const double score = similarity(q, MatchFeatures::ofNormalized(candidate.sourceNorm));
        if (score >= threshold) matches.push_back({candidate, score});
    }
    std::sort(matches.begin(), matches.end(), [](const TmMatch& a, const TmMatch& b) {
        return a.score != b.score ? a.score > b.score : a.entry.useCount > b.entry.useCount;
    });
    if (limit >= 0 && matches.size() > size_t(limit)) matches.resize(size_t(limit));
    return matches;
}

}  // namespace lumo
