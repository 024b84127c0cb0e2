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

// 0.7 x Dice of the trigram sets + 0.3 x Jaccard of the word sets, from the
// sets' sizes and what they share; the Dice part alone when either text has
// no words.
double combine(size_t sharedGrams, size_t gramsA, size_t gramsB, size_t sharedWords, size_t wordsA, size_t wordsB) {
    const double dice = 2.0 * double(sharedGrams) / double(gramsA + gramsB);
    if (wordsA == 0 || wordsB == 0) return dice;
    const double jaccard = double(sharedWords) / double(wordsA + wordsB - sharedWords);
    return std::clamp(0.7 * dice + 0.3 * jaccard, 0.0, 1.0);
}

// The trigram of text (padded with two spaces on each side) starting at padded position i.
uint64_t trigramAt(const QString& text, qsizetype i) {
    const qsizetype n = text.size() + 4;
    const auto unit = [&](qsizetype k) -> uint64_t {
        return (k < 2 || k >= n - 2) ? uint64_t(u' ') : text[k - 2].unicode();
    };
    return unit(i) << 32 | unit(i + 1) << 16 | unit(i + 2);
}

}  // namespace

std::vector<uint64_t> trigramSet(const QString& text) {
    const qsizetype n = text.size() + 4;
    std::vector<uint64_t> grams;
    grams.reserve(static_cast<size_t>(n - 2));
    for (qsizetype i = 0; i + 2 < n; ++i) grams.push_back(trigramAt(text, i));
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
    return combine(sharedCount(a.trigrams, b.trigrams), a.trigrams.size(), b.trigrams.size(),
                   sharedCount(a.words, b.words), a.words.size(), b.words.size());
}

MatchScorer::MatchScorer(MatchFeatures query) : m_query(std::move(query)) {}

double MatchScorer::score(const QString& norm) {
    if (m_query.norm.isEmpty() || norm.isEmpty()) return 0.0;
    if (m_query.norm == norm) return 1.0;
    // The text's distinct trigrams, counted through a table twice their number
    // at least; the query's are sorted, so each is looked up there once.
    constexpr uint64_t kEmpty = ~uint64_t(0);  // above every packed trigram
    const auto trigrams = size_t(norm.size() + 2);
    size_t size = 64;
    while (size < 2 * trigrams) size *= 2;
    if (m_slots.size() < size) m_slots.assign(size, kEmpty);
    const size_t mask = size - 1;
    size_t grams = 0, sharedGrams = 0;
    for (qsizetype i = 0; i < qsizetype(trigrams); ++i) {
        const uint64_t gram = trigramAt(norm, i);
        size_t slot = size_t((gram * 0x9E3779B97F4A7C15ull) >> 32) & mask;
        while (m_slots[slot] != kEmpty && m_slots[slot] != gram) slot = (slot + 1) & mask;
        if (m_slots[slot] == gram) continue;
        m_slots[slot] = gram;
        m_used.push_back(slot);
        ++grams;
        if (std::binary_search(m_query.trigrams.begin(), m_query.trigrams.end(), gram)) ++sharedGrams;
    }
    for (const size_t slot : m_used) m_slots[slot] = kEmpty;
    m_used.clear();

    m_words.clear();
    forEachMatchToken(norm, [&](QStringView word) { m_words.push_back(word); });
    std::sort(m_words.begin(), m_words.end());
    m_words.erase(std::unique(m_words.begin(), m_words.end()), m_words.end());
    size_t sharedWords = 0;
    for (const QStringView word : m_words)
        if (std::binary_search(m_query.words.begin(), m_query.words.end(), word,
                               [](const auto& x, const auto& y) { return QStringView(x) < QStringView(y); }))
            ++sharedWords;
    return combine(sharedGrams, m_query.trigrams.size(), grams, sharedWords, m_query.words.size(), m_words.size());
}

double similarity(const QString& a, const QString& b) {
    return similarity(MatchFeatures::ofNormalized(normalizeForMatch(a)),
                      MatchFeatures::ofNormalized(normalizeForMatch(b)));
}

std::vector<TmMatch> rankMatches(const QString& query, const std::vector<TmEntry>& candidates, int limit,
                                 double threshold) {
    MatchScorer scorer(MatchFeatures::ofNormalized(normalizeForMatch(query)));
    std::vector<TmMatch> matches;
    for (const TmEntry& candidate : candidates) {
        if (candidate.sourceNorm == scorer.query().norm) {
            matches.push_back({candidate, 1.0});
            continue;
        }
        // The stored form is normalised already; normalising again changes nothing.
        const double score = scorer.score(candidate.sourceNorm);
        if (score >= threshold) matches.push_back({candidate, score});
    }
    std::sort(matches.begin(), matches.end(), [](const TmMatch& a, const TmMatch& b) {
        return a.score != b.score ? a.score > b.score : a.entry.useCount > b.entry.useCount;
    });
    if (limit >= 0 && matches.size() > size_t(limit)) matches.resize(size_t(limit));
    return matches;
}

}  // namespace lumo
