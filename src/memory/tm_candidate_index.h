#pragma once
// The lookup index of the translation memory, kept in tables of its own beside
// the described "tm_tokens" (which stays as it is for other readers).
//
// Why: "tm_tokens" can only say which entries share some query word, and a
// word like "the" is shared by a large part of any real memory, so a capped
// sample of those entries rarely holds the best match. This index keeps, per
// language pair and word, how many entries use the word and its postings
// ordered by the entry's trigram count, with the entry's word count. A lookup
// reads the rarest query words' postings whole and the common words' postings
// only around the query's own length (where a high trigram score is possible
// at all), estimates each entry's score from the words it shares, and hands
// the best-estimated entries on for exact scoring.
//
// Tables:
//   tm_match_entries(ref INTEGER PRIMARY KEY, entry_id TEXT, source_norm TEXT)
//     a compact key per entry, with the normalised source so candidates can
//     be scored without reading their whole rows
//   tm_match_terms(term INTEGER PRIMARY KEY, source_lang, target_lang, token, df)
//   tm_match_buckets(term, grams, postings BLOB) WITHOUT ROWID, key (term, grams):
//     the postings of one word among entries of one trigram count, 6 bytes
//     each (ref as 32-bit, word count as 16-bit, little-endian), refs rising.
// Postings are stored a bucket per row so a lookup reads thousands of them
// with a handful of steps, and a batch appends to each bucket once.
// The index is rebuilt from "tm_entries" when it is missing or its entry
// count differs (a database written by a program that does not know it).

#include "memory/fuzzy_matcher.h"
#include "memory/sqlite_support.h"

#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>
#include <memory>
#include <vector>

namespace lumo {

class TmCandidateIndex {
public:
    // Creates the index tables when missing. The statements live in cache.
    explicit TmCandidateIndex(db::StatementCache& cache);
    ~TmCandidateIndex();

    // True when every entry of "tm_entries" is indexed.
    bool inSync();
    // Indexes every entry again; runs inside the caller's transaction.
    void rebuild();

    // What the index keeps of a normalised source: the words it is indexed
    // under (its first 60, each once), its distinct word count and its
    // distinct trigram count. Pure; computed wherever convenient.
    struct IndexedSource {
        QString norm;
        QStringList tokens;
        qint64 words = 0;
        qint64 grams = 0;
        static IndexedSource of(const QString& norm);
    };
    // Indexes a new entry, inside the caller's transaction. Rows are written
    // by finishBatch().
    void addEntry(const QString& entryId, const QString& sourceLang, const QString& targetLang,
                  const IndexedSource& source);
    // Writes the batch's rows and document frequencies; call before COMMIT.
    void finishBatch();
    // Forgets what the batch cached; call after ROLLBACK.
    void abandonBatch();

    struct Candidate {
        QString entryId;
        QString sourceNorm;
    };
    // At most cap entries of the language pair that share a word with the
    // query, best estimated score first, leaving out the excluded ids.
    // Raises FormatError when a stored bucket is damaged.
    std::vector<Candidate> candidates(const QString& sourceLang, const QString& targetLang, const MatchFeatures& query,
                                    const QSet<QString>& excluded, int cap);

private:
    struct QueryTerm {
        qint64 term = 0;
        qint64 df = 0;
        int length = 0;
    };
    class OverlapTable;
    qint64 _termId(QHash<QString, qint64>& pairTerms, const QString& sourceLang, const QString& targetLang,
                   const QString& token);
    qint64 _scan(const QueryTerm& t, int queryGrams, qint64 allowance, OverlapTable& overlaps);

    std::unique_ptr<OverlapTable> m_overlaps;  // reused by every lookup
    db::StatementCache& m_cache;
    db::BatchInsert m_entries;
    qint64 m_nextRef = 0;                 // 0 until the running batch asked for it
    // The running batch: term ids met so far per language pair ("source\ttarget")
    // and token, entries added per term, and the new postings.
    QHash<QString, QHash<QString, qint64>> m_batchTerms;
    QHash<qint64, qint64> m_batchDf;
    struct NewPosting {
        qint64 term;
        qint64 grams;
        qint64 ref;
        qint64 words;
        auto operator<=>(const NewPosting&) const = default;
    };
    std::vector<NewPosting> m_batchPostings;
};

}  // namespace lumo
