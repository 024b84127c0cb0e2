#pragma once
// How close a stored source text is to the text being translated: 0.7 x the
// Dice overlap of character trigrams plus 0.3 x the Jaccard overlap of words,
// both over normalised texts. Pure functions.

#include "memory/tm_entry.h"

#include <QString>
#include <QStringView>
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
// Best first: higher score, then higher use count (the order of equals is open).
void sortMatches(std::vector<TmMatch>& matches);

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
// without preparing each text: a lookup scores hundreds of them. The query's
// trigrams and words wait in hash sets beside which each text's own are
// counted once, so a text costs one probe per trigram and per word. Keeps
// working space between calls; one thread at a time.
class MatchScorer {
public:
    explicit MatchScorer(MatchFeatures query);
    const MatchFeatures& query() const { return m_query; }
    double score(const QString& norm);
    // The highest score a text with that many distinct trigrams and words can
    // get: score() of such a text is never above it, to the bit.
    double ceiling(size_t grams, size_t words) const;

private:
    // Open addressing over a power-of-two table: the query's keys stay for
    // good, a text's own are added while it is scored and removed after (all
    // of them at once, so the query's probe chains are never broken). A slot
    // counts once per text: seen holds the number of the text that met it last.
    template <typename Key>
    struct Slot {
        Key key{};
        size_t hash = 0;
        quint32 seen = 0;
        bool used = false;
        bool inQuery = false;
    };
    template <typename Key>
    class KeySet {
    public:
        // Makes room for the query's keys and extra more, keeping the query's.
        void reserve(size_t extra);
        void addQueryKey(const Key& key, size_t hash);
        // Counts the key for the text numbered text: true when the text met it
        // first now; inQuery tells whether the query has it.
        bool meet(const Key& key, size_t hash, quint32 text, bool& inQuery);
        // Forgets the text's own keys and, when text numbers start again, what
        // every slot saw.
        void endText(bool forgetSeen);

    private:
        Slot<Key>& _find(const Key& key, size_t hash, bool& found);
        std::vector<Slot<Key>> m_slots;
        std::vector<size_t> m_textSlots;  // the slots the text added
        size_t m_queryKeys = 0;
    };

    MatchFeatures m_query;
    KeySet<uint64_t> m_grams;
    KeySet<QStringView> m_words;  // views into m_query's words and the text being scored
    quint32 m_text = 0;           // the number of the text being scored
};

}  // namespace lumo
