#pragma once
// The lookup index of the translation memory, kept in tables of its own beside
// the file format's "tm_tokens" (which stays as it is for other readers).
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
#include "db/sqlite_support.h"

#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>
#include <memory>
#include <string>
#include <vector>

namespace lumo {

class TmIndexSnapshot;

class TmCandidateIndex {
public:
    // Creates the index tables when missing. The statements live in cache.
    explicit TmCandidateIndex(db::StatementCache& cache);
    ~TmCandidateIndex();

    // True when every entry of "tm_entries" is indexed.
    bool inSync();
    // Indexes every entry again; runs inside the caller's transaction.
    void rebuild();

    // What the index keeps of a normalised source: the source as UTF-8, the
    // words it is indexed under (its first 60, each once), its distinct word
    // count and its distinct trigram count; and once a WordNumbering numbered
    // it, the numbers of those words. Pure; computed wherever convenient (an
    // import computes it on its reading thread).
    struct IndexedSource {
        QString norm;
        std::string normUtf8;
        QStringList tokens;
        std::vector<quint32> numbers;
        qint64 words = 0;
        qint64 grams = 0;
        static IndexedSource of(const QString& norm);
    };

    // Numbers the words of one batch's entries per language pair, from 0 in
    // the order met, on whichever thread prepares the entries: the index then
    // looks each word's term up once per batch and finds it by number after.
    class WordNumbering {
    public:
        struct Word {
            quint32 number;
            QString sourceLang, targetLang, token;
        };
        // Fills source.numbers, numbering the words not met before.
        void number(const QString& sourceLang, const QString& targetLang, IndexedSource& source);
        // The words numbered since the last call.
        std::vector<Word> takeNew();
        // Forgets every number (the batch ended).
        void clear();

    private:
        QHash<QString, QHash<QString, quint32>> m_pairs;  // "source\ttarget" -> token -> number
        QHash<QString, quint32>* m_lastPair = nullptr;    // the pair met last: a batch is mostly one pair
        QString m_lastSourceLang, m_lastTargetLang;
        quint32 m_next = 0;
        std::vector<Word> m_new;
    };

    // Finds or creates the terms of newly numbered words, inside the caller's
    // transaction, before the entries that use them are added.
    void addWords(const std::vector<WordNumbering::Word>& words);
    // Indexes a new entry (its id as UTF-8) whose words were numbered and
    // added, inside the caller's transaction. The postings are written by
    // finishBatch().
    void addEntry(const std::string& entryId, const IndexedSource& source);
    // Writes the batch's postings and document frequencies; call before COMMIT.
    void finishBatch();
    // Forgets what the batch cached; call after ROLLBACK.
    void abandonBatch();

    struct Candidate {
        QString entryId;
        QString sourceNorm;
        // The distinct trigrams and words of sourceNorm as the index counted
        // them; -1 when too many to be kept exactly.
        qint64 grams = -1;
        qint64 words = -1;
    };
    // At most cap entries of the language pair that share a word with the
    // query, best estimated score first, leaving out the excluded ids.
    // Raises FormatError when a stored bucket is damaged.
    std::vector<Candidate> candidates(const QString& sourceLang, const QString& targetLang, const MatchFeatures& query,
                                    const QSet<QString>& excluded, int cap);
    // The same candidates from a snapshot of the index of the snapshot's
    // language pair, without reading the database: exactly those the
    // database's index gave when the snapshot was taken. Their texts point
    // into the snapshot, so they are valid while it lives.
    std::vector<Candidate> candidates(const TmIndexSnapshot& snapshot, const MatchFeatures& query,
                                      const QSet<QString>& excluded, int cap);

private:
    struct QueryTerm {
        qint64 term = 0;  // the stored term
        qint64 df = 0;
        int length = 0;
        quint32 firstBucket = 0, lastBucket = 0;  // in a snapshot: where the term's buckets are
    };
    class OverlapTable;
    class StoredIndex;
    class SnapshotIndex;
    template <typename Index>
    std::vector<Candidate> _candidates(Index& index, OverlapTable& overlaps, const MatchFeatures& query,
                                       const QSet<QString>& excluded, int cap);
    template <typename Index>
    qint64 _scan(Index& index, const QueryTerm& t, int queryGrams, qint64 allowance, OverlapTable& overlaps);

    std::unique_ptr<OverlapTable> m_overlaps;        // reused by every lookup of the database, made by the first
    std::unique_ptr<OverlapTable> m_directOverlaps;  // and of snapshots, made for the largest met
    db::StatementCache& m_cache;
    // The running batch: the next entry key (0 until asked for), the term of
    // each word number, and the new postings per word number.
    qint64 m_nextRef = 0;
    std::vector<qint64> m_termOfNumber;
    struct NewPosting {
        quint32 grams;
        quint32 ref;
        quint16 words;
    };
    std::vector<std::vector<NewPosting>> m_postings;
};

// The lookup index of one language pair read whole into memory, for a run of
// many lookups (pre-translating a project): the candidates of each come from
// memory instead of a few hundred reads of the database. Holds every posting
// of the pair (6 bytes each) and each indexed entry's id and normalised
// source, about 30 MB for 100,000 entries. Later writes to the memory do not
// reach it. Immutable once loaded: any number of threads may read it at once.
class TmIndexSnapshot {
public:
    // Reads the pair's index through the connection, in one read of the
    // database. Raises SQLite's errors.
    TmIndexSnapshot(SQLite::Database& db, const QString& sourceLang, const QString& targetLang);

    const QString& sourceLang() const { return m_sourceLang; }
    const QString& targetLang() const { return m_targetLang; }
    // The memory the snapshot holds, in bytes, roughly.
    size_t footprint() const;

private:
    friend class TmCandidateIndex;
    class Buckets;
    struct Term {
        qint64 term = 0;
        qint64 df = 0;
        quint32 firstBucket = 0, lastBucket = 0;
    };
    struct Bucket {
        int grams = 0;
        quint32 offset = 0;  // into m_postings
        quint32 bytes = 0;
    };
    struct Entry {
        quint32 id = 0, idLength = 0;  // in m_text
        quint32 norm = 0, normLength = 0;
    };

    QString m_sourceLang, m_targetLang;
    QHash<QString, Term> m_terms;       // by token
    std::vector<Bucket> m_buckets;      // each term's together, rising trigram counts
    std::vector<uchar> m_postings;      // as the stored buckets hold them
    std::vector<qint32> m_entryOfRef;   // index into m_entries, -1 for a ref not indexed
    std::vector<Entry> m_entries;
    std::u16string m_text;              // the entries' ids and sources
};

}  // namespace lumo
