#pragma once
// How close a stored source text is to the text being translated: 0.7 x the
// Dice overlap of character trigrams plus 0.3 x the Jaccard overlap of words,
// both over normalised texts. Pure functions.

#include "memory/tm_entry.h"

#include <QString>
#include <cstdint>
#include <vector>

namespace lumo {

// Similarity of two texts, raw or normalised, in 0.0..1.0: 0.0 when either is
// empty after normalising, 1.0 when both normalise to the same text. Symmetric.
double similarity(const QString& a, const QString& b);

// The candidates scoring at least threshold (exact matches always, with 1.0),
// best first, higher use count first among equal scores, at most limit long.
// query is the raw source text.
std::vector<TmMatch> rankMatches(const QString& query, const std::vector<TmEntry>& candidates, int limit,
                                 double threshold);

// The parts of a normalised text that scoring compares, computed once per text
// so a lookup normalises and splits its query only once.
struct MatchFeatures {
    QString norm;
    std::vector<uint64_t> trigrams;  // distinct trigrams (three UTF-16 units packed), sorted
    std::vector<QString> words;      // distinct matchTokens, sorted

    static MatchFeatures ofNormalized(const QString& norm);
};

// The distinct trigrams of a text (three UTF-16 code units packed into an
// integer) after padding it with two spaces on each side, sorted.
std::vector<uint64_t> trigramSet(const QString& text);

// similarity() of two prepared texts.
double similarity(const MatchFeatures& a, const MatchFeatures& b);

// similarity() of one prepared query against many normalised texts, bit for
// bit the value of similarity(query, MatchFeatures::ofNormalized(norm)),
// without preparing each text: a lookup scores hundreds of them. Keeps
// working space between calls; one thread at a time.
class MatchScorer {
public:
    explicit MatchScorer(MatchFeatures query);
    const MatchFeatures& query() const { return m_query; }
    double score(const QString& norm);

private:
    MatchFeatures m_query;
    std::vector<uint64_t> m_slots;  // the text's distinct trigrams, open addressing
    std::vector<size_t> m_used;
    std::vector<QStringView> m_words;
};

}  // namespace lumo
