#include "memory/fuzzy_matcher.h"

#include "domain/text_normalization.h"

#include <algorithm>
#include <cmath>
#include <limits>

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

// Calls visit with each trigram of the text padded with two spaces on each
// side (three UTF-16 units packed, the first highest), in order, rolled along
// the text a unit at a time.
template <typename Visit>
void forEachTrigram(const QString& text, Visit&& visit) {
    const auto n = size_t(text.size());
    uint64_t gram = uint64_t(u' ') << 16 | uint64_t(u' ');
    for (size_t i = 0; i < n + 2; ++i) {
        const uint64_t unit = i < n ? text[qsizetype(i)].unicode() : u' ';
        gram = (gram << 16 | unit) & 0xFFFFFFFFFFFFull;
        visit(gram);
    }
}

}  // namespace

std::vector<uint64_t> trigramSet(const QString& text) {
    std::vector<uint64_t> grams;
    grams.reserve(size_t(text.size() + 2));
    forEachTrigram(text, [&](uint64_t gram) { grams.push_back(gram); });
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

namespace {

size_t hashGram(uint64_t gram) { return size_t((gram * 0x9E3779B97F4A7C15ull) >> 32); }

size_t hashWord(QStringView word) {
    uint64_t h = 0xCBF29CE484222325ull;
    for (const QChar c : word) h = (h ^ c.unicode()) * 0x100000001B3ull;
    return size_t(h ^ (h >> 29));
}

}  // namespace

template <typename Key>
void MatchScorer::KeySet<Key>::reserve(size_t extra) {
    size_t size = 64;
    while (size < 2 * (m_queryKeys + extra)) size *= 2;
    if (m_slots.size() >= size) return;
    std::vector<Slot<Key>> old(size);
    old.swap(m_slots);
    for (const Slot<Key>& s : old)
        if (s.used) {
            bool found;
            _find(s.key, s.hash, found) = s;
        }
}

template <typename Key>
MatchScorer::Slot<Key>& MatchScorer::KeySet<Key>::_find(const Key& key, size_t hash, bool& found) {
    const size_t mask = m_slots.size() - 1;
    for (size_t i = hash & mask;; i = (i + 1) & mask) {
        Slot<Key>& s = m_slots[i];
        if (!s.used || (s.hash == hash && s.key == key)) {
            found = s.used;
            return s;
        }
    }
}

template <typename Key>
void MatchScorer::KeySet<Key>::addQueryKey(const Key& key, size_t hash) {
    reserve(1);
    bool found;
    Slot<Key>& s = _find(key, hash, found);
    if (found) return;
    s = Slot<Key>{key, hash, 0, true, true};
    ++m_queryKeys;
}

template <typename Key>
bool MatchScorer::KeySet<Key>::meet(const Key& key, size_t hash, quint32 text, bool& inQuery) {
    bool found;
    Slot<Key>& s = _find(key, hash, found);
    if (!found) {
        s = Slot<Key>{key, hash, text, true, false};
        m_textSlots.push_back(size_t(&s - m_slots.data()));
        inQuery = false;
        return true;
    }
    inQuery = s.inQuery;
    if (s.seen == text) return false;
    s.seen = text;
    return true;
}

template <typename Key>
void MatchScorer::KeySet<Key>::endText(bool forgetSeen) {
    for (const size_t i : m_textSlots) m_slots[i] = Slot<Key>{};
    m_textSlots.clear();
    if (forgetSeen)
        for (Slot<Key>& s : m_slots) s.seen = 0;
}

MatchScorer::MatchScorer(MatchFeatures query) : m_query(std::move(query)) {
    m_grams.reserve(m_query.trigrams.size());
    for (const uint64_t gram : m_query.trigrams) m_grams.addQueryKey(gram, hashGram(gram));
    m_words.reserve(m_query.words.size());
    for (const QString& word : m_query.words) m_words.addQueryKey(QStringView(word), hashWord(word));
}

double MatchScorer::score(const QString& norm) {
    if (m_query.norm.isEmpty() || norm.isEmpty()) return 0.0;
    if (m_query.norm == norm) return 1.0;
    const quint32 text = ++m_text;

    m_grams.reserve(size_t(norm.size() + 2));
    size_t grams = 0, sharedGrams = 0;
    bool inQuery;
    forEachTrigram(norm, [&](uint64_t gram) {
        if (m_grams.meet(gram, hashGram(gram), text, inQuery)) {
            ++grams;
            sharedGrams += inQuery;
        }
    });

    size_t words = 0, sharedWords = 0;
    m_words.reserve(size_t(norm.size()) / 2 + 1);  // words are two units long at least, a blank between them
    forEachMatchToken(norm, [&](QStringView word) {
        if (m_words.meet(word, hashWord(word), text, inQuery)) {
            ++words;
            sharedWords += inQuery;
        }
    });
    // Before the text numbers wrap around, every slot forgets what it saw.
    const bool restart = m_text == std::numeric_limits<quint32>::max();
    m_grams.endText(restart);
    m_words.endText(restart);
    if (restart) m_text = 0;
    return combine(sharedGrams, m_query.trigrams.size(), grams, sharedWords, m_query.words.size(), words);
}

double MatchScorer::ceiling(size_t grams, size_t words) const {
    const size_t queryGrams = m_query.trigrams.size(), queryWords = m_query.words.size();
    if (m_query.norm.isEmpty()) return 0.0;
    if (grams == queryGrams && words == queryWords) return 1.0;  // perhaps the query itself
    // At best the smaller set lies wholly in the larger; the score rises with
    // what is shared, and so does its rounding.
    return combine(std::min(grams, queryGrams), queryGrams, grams, std::min(words, queryWords), queryWords, words);
}

double similarity(const QString& a, const QString& b) {
    return similarity(MatchFeatures::ofNormalized(normalizeForMatch(a)),
                      MatchFeatures::ofNormalized(normalizeForMatch(b)));
}

void sortMatches(std::vector<TmMatch>& matches) {
    std::sort(matches.begin(), matches.end(), [](const TmMatch& a, const TmMatch& b) {
        return a.score != b.score ? a.score > b.score : a.entry.useCount > b.entry.useCount;
    });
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
    sortMatches(matches);
    if (limit >= 0 && matches.size() > size_t(limit)) matches.resize(size_t(limit));
    return matches;
}

}  // namespace lumo
