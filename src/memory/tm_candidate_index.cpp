/*
 * Keeps an inverted index of translation-memory sources in its own tables and answers candidate
 * lookups from it, either through SQL or from an in-memory TmIndexSnapshot. Writing a batch takes
 * four steps: WordNumbering gives words batch-local numbers, addWords maps the numbers to stored
 * terms, addEntry queues postings per number, and finishBatch appends them to each (term, trigram
 * count) bucket and raises df. Lookups run one template path: _candidates resolves query words
 * through StoredIndex or SnapshotIndex, _scan tallies each entry's overlap in an OverlapTable, and
 * the best estimates become Candidates. The batch state m_nextRef, m_termOfNumber and m_postings
 * persists from addEntry until finishBatch or abandonBatch.
 */
#include "memory/tm_candidate_index.h"

#include "domain/errors.h"
#include "domain/messages.h"
#include "domain/text_normalization.h"

#include <QtEndian>
#include <SQLiteCpp/Statement.h>
#include <SQLiteCpp/Transaction.h>
#include <algorithm>
#include <cstring>

namespace lumo {

namespace {

// Postings a lookup may read in all. Rare words are read whole; what is left
// goes to the common words, around the query's length.
constexpr qint64 kPostingBudget = 60000;
// A common word never gets fewer postings than this.
constexpr qint64 kMinAllowance = 2000;
// Caps: words of an entry indexed, words of the query that count.
constexpr int kIndexedTokens = 60;
constexpr int kQueryTokens = 20;

// Size of one posting in bytes: a 4-byte little-endian ref, then a 2-byte little-endian word
// count. Every bucket blob's length must be a multiple of it.
constexpr int kPostingBytes = 6;

// Appends one posting in the fixed little-endian layout, so blobs read the same on any host; e.g.
// ref 5 with 3 words gives the bytes 05 00 00 00 03 00.
void appendPosting(QByteArray& bucket, quint32 ref, quint16 words) {
    char bytes[kPostingBytes];
    qToLittleEndian<quint32>(ref, bytes);
    qToLittleEndian<quint16>(words, bytes + 4);
    bucket.append(bytes, kPostingBytes);
}

}  // namespace

// Per entry met during a lookup: what it shares with the query. Open
// addressing over a power-of-two table kept from lookup to lookup (only the
// slots used are cleared), since a lookup touches tens of thousands of entries
// and a node-based map, or a fresh table each time, would cost more than
// reading them. A lookup that knows every ref beforehand (from a snapshot)
// uses a direct table instead: one slot per ref, no probing.
class TmCandidateIndex::OverlapTable {
public:
    // One entry's running tally in a lookup. grams and words are the entry's own counts, copied
    // from its postings. shared counts the query terms whose postings named the entry, and
    // sharedLength sums those terms' lengths.
    struct Slot {
        quint32 ref = 0;  // 0: empty (refs start at 1)
        quint16 grams = 0;
        quint16 words = 0;
        quint16 shared = 0;
        quint16 sharedLength = 0;
    };

    // Hashed: room for about expected entries, growing when they are more.
    // Direct: refs below the given count only.
    enum class Kind { hashed, direct };
    // A hashed table starts at 64 slots and doubles until it holds at least twice the expected
    // entries, e.g. 60000 gives 131072. A direct table has exactly entries slots, indexed by ref.
    OverlapTable(Kind kind, size_t entries) : m_direct(kind == Kind::direct) {
        size_t size = 64;
        while (size < entries * 2) size *= 2;
        m_slots.resize(m_direct ? entries : size);
    }
    // Zero for a hashed table. The snapshot path compares this with a snapshot's ref count to
    // decide whether its direct table must be remade.
    size_t directRefs() const { return m_direct ? m_slots.size() : 0; }

    // Resets only the slots listed in m_used, so clearing costs as much as the last lookup
    // touched, not the whole table.
    void clear() {
        for (const size_t i : m_used) m_slots[i] = Slot{};
        m_used.clear();
    }

    // Returns ref's slot, claiming it on first sight. Direct mode indexes m_slots by ref itself
    // and records the ref in m_used. Hashed mode starts at a multiplicative hash masked to the
    // power-of-two size and probes linearly; ref 0 marks an empty slot.
    Slot& at(quint32 ref) {
        if (m_direct) {
            Slot& s = m_slots[ref];
            if (s.ref == 0) {
                m_used.push_back(ref);
                s.ref = ref;
            }
            return s;
        }
        const size_t mask = m_slots.size() - 1;
        for (size_t i = (ref * 0x9E3779B1u) & mask;; i = (i + 1) & mask) {
            Slot& s = m_slots[i];
            if (s.ref == ref) return s;
            if (s.ref == 0) {
                // Keeps the load at one half or less: if claiming would exceed it, the table
                // doubles and the lookup restarts, because the probe position found here no longer
                // applies after grow.
                if ((m_used.size() + 1) * 2 > m_slots.size()) {
                    grow();
                    return at(ref);
                }
                m_used.push_back(i);
                s.ref = ref;
                return s;
            }
        }
    }

    // The number of distinct refs claimed since the last clear.
    size_t size() const { return m_used.size(); }

    template <typename Visit>
    void forEach(Visit&& visit) const {
        // Visits the claimed slots in the order they were first claimed, not in table order.
        for (const size_t i : m_used) visit(m_slots[i]);
    }

private:
    // Only the hashed path calls this. It doubles the slot vector and reinserts each occupied slot
    // through at(), which rebuilds m_used with the new positions; each copied slot keeps its
    // tallies.
    void grow() {
        std::vector<Slot> old(m_slots.size() * 2);
        old.swap(m_slots);
        m_used.clear();
        for (const Slot& s : old)
            if (s.ref != 0) at(s.ref) = s;
    }

    bool m_direct;
    std::vector<Slot> m_slots;
    // Slot positions claimed since the last clear, in claiming order; in direct mode these are the
    // refs themselves.
    std::vector<size_t> m_used;
};

TmCandidateIndex::~TmCandidateIndex() = default;

// Creates the three tables only if they are absent, leaving existing ones as they are.
// tm_match_buckets has no rowid because (term, grams) is its whole key.
TmCandidateIndex::TmCandidateIndex(db::StatementCache& cache)
    : m_cache(cache) {
    SQLite::Database& db = m_cache.database();
    db.exec("CREATE TABLE IF NOT EXISTS tm_match_entries (ref INTEGER PRIMARY KEY, entry_id TEXT NOT NULL, "
            "source_norm TEXT NOT NULL)");
    db.exec("CREATE TABLE IF NOT EXISTS tm_match_terms (term INTEGER PRIMARY KEY, source_lang TEXT NOT NULL, "
            "target_lang TEXT NOT NULL, token TEXT NOT NULL, df INTEGER NOT NULL, "
            "UNIQUE(source_lang, target_lang, token))");
    db.exec("CREATE TABLE IF NOT EXISTS tm_match_buckets (term INTEGER NOT NULL, grams INTEGER NOT NULL, "
            "postings BLOB NOT NULL, PRIMARY KEY (term, grams)) WITHOUT ROWID");
}

// Compares row counts only, so two tables holding different entries in equal numbers still count
// as in sync.
bool TmCandidateIndex::inSync() {
    SQLite::Database& db = m_cache.database();
    return db.execAndGet("SELECT COUNT(*) FROM tm_entries").getInt64() ==
           db.execAndGet("SELECT COUNT(*) FROM tm_match_entries").getInt64();
}

// Empties the three index tables, then feeds every tm_entries row through the same steps as an
// import: number the words, resolve new words to terms, add the entry. One WordNumbering spans the
// whole rebuild, so a single finishBatch writes every posting.
void TmCandidateIndex::rebuild() {
    SQLite::Database& db = m_cache.database();
    // The buckets are gone before finishBatch runs, so it finds no earlier buckets and writes each
    // one fresh.
    db.exec("DELETE FROM tm_match_buckets");
    db.exec("DELETE FROM tm_match_terms");
    db.exec("DELETE FROM tm_match_entries");
    SQLite::Statement all(db, "SELECT id, source_lang, target_lang, source_norm FROM tm_entries");
    WordNumbering numbering;
    while (all.executeStep()) {
        IndexedSource source = IndexedSource::of(db::requiredText(all.getColumn(3)));
        numbering.number(db::requiredText(all.getColumn(1)), db::requiredText(all.getColumn(2)), source);
        addWords(numbering.takeNew());
        addEntry(all.getColumn(0).getString(), source);
    }
    finishBatch();
}

// tokens is the first kIndexedTokens words, deduplicated, and words is their count. Past 60 words,
// words is recounted over the whole source, e.g. 70 words with 55 distinct among the first 60 and
// 62 overall give 55 tokens but words 62. grams counts the distinct trigrams of the whole norm.
TmCandidateIndex::IndexedSource TmCandidateIndex::IndexedSource::of(const QString& norm) {
    IndexedSource s;
    s.norm = norm;
    s.normUtf8 = norm.toStdString();
    const QStringList all = matchTokens(norm);
    s.tokens = all.mid(0, kIndexedTokens);
    s.tokens.removeDuplicates();
    s.words = s.tokens.size();
    if (all.size() > kIndexedTokens) {
        QStringList distinct = all;
        distinct.removeDuplicates();
        s.words = distinct.size();
    }
    s.grams = qint64(trigramSet(norm).size());
    return s;
}

// Reuses the last pair's token map while consecutive entries share a pair. Each unseen token takes
// the next number from one counter shared by all pairs, so numbers index a single flat array in
// the index; new words are queued for takeNew.
void TmCandidateIndex::WordNumbering::number(const QString& sourceLang, const QString& targetLang,
                                             IndexedSource& source) {
    if (!m_lastPair || sourceLang != m_lastSourceLang || targetLang != m_lastTargetLang) {
        // operator[] creates an empty token map for a pair on its first use; the key joins the two
        // languages with a tab.
        m_lastPair = &m_pairs[sourceLang + u'\t' + targetLang];
        m_lastSourceLang = sourceLang;
        m_lastTargetLang = targetLang;
    }
    source.numbers.clear();
    source.numbers.reserve(size_t(source.tokens.size()));
    for (const QString& token : source.tokens) {
        auto it = m_lastPair->find(token);
        if (it == m_lastPair->end()) {
            it = m_lastPair->insert(token, m_next++);
            m_new.push_back({*it, sourceLang, targetLang, token});
        }
        source.numbers.push_back(*it);
    }
}

// Hands over the queued words and leaves the queue empty, so addWords receives each word once.
std::vector<TmCandidateIndex::WordNumbering::Word> TmCandidateIndex::WordNumbering::takeNew() {
    return std::exchange(m_new, {});
}

// Numbering restarts at 0, matching finishBatch and abandonBatch dropping the number-to-term map
// that these numbers index.
void TmCandidateIndex::WordNumbering::clear() {
    m_pairs.clear();
    m_lastPair = nullptr;
    m_next = 0;
    m_new.clear();
}

// Resolves each newly numbered word to its term id: it reuses the (source_lang, target_lang,
// token) row if one exists, or inserts one with df 0. It also grows m_termOfNumber and m_postings
// so the number becomes a valid index for addEntry and finishBatch.
void TmCandidateIndex::addWords(const std::vector<WordNumbering::Word>& words) {
    for (const WordNumbering::Word& w : words) {
        auto& find = m_cache("SELECT term FROM tm_match_terms WHERE source_lang = ? AND target_lang = ? AND token = ?");
        db::bindAll(find, w.sourceLang, w.targetLang, w.token);
        qint64 term;
        if (find.executeStep()) {
            term = find.getColumn(0).getInt64();
        } else {
            auto& insert =
                m_cache("INSERT INTO tm_match_terms (source_lang, target_lang, token, df) VALUES (?, ?, ?, 0)");
            db::bindAll(insert, w.sourceLang, w.targetLang, w.token);
            insert.exec();
            term = m_cache.database().getLastInsertRowid();
        }
        // Both vectors grow together, so every number that has a term also has a postings list.
        if (m_termOfNumber.size() <= w.number) {
            m_termOfNumber.resize(w.number + 1);
            m_postings.resize(w.number + 1);
        }
        m_termOfNumber[w.number] = term;
    }
}

// Gives the entry the next ref and writes its tm_match_entries row. It then queues one posting
// under each of its word numbers; no bucket changes until finishBatch.
void TmCandidateIndex::addEntry(const std::string& entryId, const IndexedSource& source) {
    // A batch's first entry continues after the largest stored ref, e.g. stored refs up to 41 give
    // 42. abandonBatch resets the counter to 0, so the next batch reads the table again.
    if (m_nextRef == 0)
        m_nextRef = m_cache.database().execAndGet("SELECT COALESCE(MAX(ref), 0) + 1 FROM tm_match_entries").getInt64();
    const qint64 ref = m_nextRef++;
    static const std::string kInsert = "INSERT INTO tm_match_entries (ref, entry_id, source_norm) VALUES (?, ?, ?)";
    auto& insert = m_cache(kInsert);
    insert.bind(1, static_cast<int64_t>(ref));
    db::bindUtf8(insert, 2, entryId);
    db::bindUtf8(insert, 3, source.normUtf8);
    insert.exec();
    // The word count is clamped to 0xFFFF to fit the 16-bit field; a lookup treats that value as
    // inexact.
    const NewPosting posting{quint32(source.grams), quint32(ref), quint16(std::min<qint64>(source.words, 0xFFFF))};
    for (const quint32 number : source.numbers) m_postings[number].push_back(posting);
}

// For each word number with queued postings, it groups them by trigram count and appends each
// group after the stored bucket's existing bytes. It then rewrites the row and adds the postings
// to the term's df. The batch state is cleared at the end.
void TmCandidateIndex::finishBatch() {
    // Buckets get their postings once per batch, so only buckets of earlier
    // batches can exist: none at all in a memory's first batch, which then
    // need not look for them.
    const bool earlierBuckets = m_cache.database().execAndGet("SELECT EXISTS (SELECT 1 FROM tm_match_buckets)").getInt();
    QByteArray bucket;
    for (size_t number = 0; number < m_postings.size(); ++number) {
        std::vector<NewPosting>& postings = m_postings[number];
        if (postings.empty()) continue;
        const qint64 term = m_termOfNumber[number];
        // Refs rise within each trigram count, as the buckets keep them.
        std::stable_sort(postings.begin(), postings.end(),
                         [](const NewPosting& a, const NewPosting& b) { return a.grams < b.grams; });
        // Each run of equal grams, [first, last), is one bucket's new postings.
        for (auto first = postings.cbegin(); first != postings.cend();) {
            auto last = first;
            while (last != postings.cend() && last->grams == first->grams) ++last;
            bucket.clear();
            if (earlierBuckets) {
                auto& existing = m_cache("SELECT postings FROM tm_match_buckets WHERE term = ? AND grams = ?");
                db::bindAll(existing, term, qint64(first->grams));
                if (existing.executeStep()) {
                    const SQLite::Column column = existing.getColumn(0);
                    // Copies the stored blob into bucket before the reset, because the blob
                    // pointer belongs to the statement's current row.
                    bucket.append(static_cast<const char*>(column.getBlob()), column.getBytes());
                }
                existing.tryReset();
            }
            for (auto p = first; p != last; ++p) appendPosting(bucket, p->ref, p->words);  // refs above every stored one
            auto& write = m_cache("INSERT OR REPLACE INTO tm_match_buckets (term, grams, postings) VALUES (?, ?, ?)");
            db::bindAll(write, term, qint64(first->grams));
            // bindNoCopy hands over bucket's bytes without copying them, so bucket must stay
            // unchanged until exec has run.
            write.bindNoCopy(3, bucket.constData(), int(bucket.size()));
            write.exec();
            first = last;
        }
        // df rises by one per entry using the word, since each entry's tokens were deduplicated.
        auto& update = m_cache("UPDATE tm_match_terms SET df = df + ? WHERE term = ?");
        db::bindAll(update, qint64(postings.size()), term);
        update.exec();
    }
    abandonBatch();
}

// Drops the batch's ref counter, term map and queued postings; finishBatch also ends with this.
void TmCandidateIndex::abandonBatch() {
    m_nextRef = 0;
    m_termOfNumber.clear();
    m_postings.clear();
}

// The index as the database holds it, for one language pair: what a lookup
// reads of it, statement by statement.
class TmCandidateIndex::StoredIndex {
public:
    // Holds the language strings by reference, so they must outlive this object; candidates passes
    // its own parameters.
    StoredIndex(db::StatementCache& cache, const QString& sourceLang, const QString& targetLang)
        : m_cache(cache), m_sourceLang(sourceLang), m_targetLang(targetLang) {}

    // Returns the pair's term for token with its df. length is the token's UTF-16 length, which
    // the estimate counts as the trigrams this word shares.
    std::optional<QueryTerm> term(const QString& token) {
        auto& find = m_cache("SELECT term, df FROM tm_match_terms WHERE source_lang = ? AND target_lang = ? AND token = ?");
        db::bindAll(find, m_sourceLang, m_targetLang, token);
        if (!find.executeStep()) return std::nullopt;
        return QueryTerm{find.getColumn(0).getInt64(), find.getColumn(1).getInt64(), int(token.size())};
    }

    // A term's buckets, one at a time, in the order the statement gives them.
    class Buckets {
    public:
        // Steps to the first row on construction and resets the cached statement on destruction.
        // Two live Buckets must therefore not share the same SQL text.
        explicit Buckets(SQLite::Statement& s) : m_s(s), m_live(s.executeStep()) {}
        ~Buckets() { m_s.tryReset(); }
        bool live() const { return m_live; }
        int grams() const { return m_s.getColumn(0).getInt(); }
        // The pointer is valid only until next() or destruction.
        std::pair<const uchar*, qint64> postings() const {
            const SQLite::Column column = m_s.getColumn(1);
            const int bytes = column.getBytes();
            return {static_cast<const uchar*>(column.getBlob()), bytes};
        }
        void next() { m_live = m_s.executeStep(); }

    private:
        SQLite::Statement& m_s;
        bool m_live;
    };
    // all yields buckets in whatever order the statement returns them. from yields rising counts
    // at or above grams, and below yields falling counts under grams, so both walk away from the
    // query.
    Buckets all(const QueryTerm& t) {
        auto& s = m_cache("SELECT grams, postings FROM tm_match_buckets WHERE term = ?");
        db::bindAll(s, t.term);
        return Buckets(s);
    }
    Buckets from(const QueryTerm& t, int grams) {
        auto& s = m_cache("SELECT grams, postings FROM tm_match_buckets WHERE term = ? AND grams >= ? ORDER BY grams");
        db::bindAll(s, t.term, qint64(grams));
        return Buckets(s);
    }
    Buckets below(const QueryTerm& t, int grams) {
        auto& s = m_cache("SELECT grams, postings FROM tm_match_buckets WHERE term = ? AND grams < ? "
                          "ORDER BY grams DESC");
        db::bindAll(s, t.term, qint64(grams));
        return Buckets(s);
    }

    std::optional<Candidate> entry(quint32 ref) {
        auto& entry = m_cache("SELECT entry_id, source_norm FROM tm_match_entries WHERE ref = ?");
        db::bindAll(entry, qint64(ref));
        if (!entry.executeStep()) return std::nullopt;
        return Candidate{db::requiredText(entry.getColumn(0)), db::requiredText(entry.getColumn(1))};
    }

private:
    db::StatementCache& m_cache;
    const QString& m_sourceLang;
    const QString& m_targetLang;
};

// A term's buckets in a snapshot, walked in either direction.
class TmIndexSnapshot::Buckets {
public:
    // Walks bucket indices from first toward end in steps of 1 or -1. end is exclusive in the
    // walking direction.
    Buckets(const TmIndexSnapshot& s, qint64 first, qint64 end, qint64 step)
        : m_s(s), m_at(first), m_end(end), m_step(step) {}
    bool live() const { return m_at != m_end; }
    int grams() const { return m_s.m_buckets[size_t(m_at)].grams; }
    std::pair<const uchar*, qint64> postings() const {
        const Bucket& b = m_s.m_buckets[size_t(m_at)];
        return {m_s.m_postings.data() + b.offset, b.bytes};
    }
    void next() { m_at += m_step; }

private:
    const TmIndexSnapshot& m_s;
    qint64 m_at, m_end, m_step;
};

// What a lookup reads of a snapshot: the same as StoredIndex, from memory.
class TmCandidateIndex::SnapshotIndex {
public:
    explicit SnapshotIndex(const TmIndexSnapshot& s) : m_s(s) {}

    // The snapshot's token map also carries the term's bucket range; a term without buckets has an
    // empty range.
    std::optional<QueryTerm> term(const QString& token) const {
        const auto found = m_s.m_terms.constFind(token);
        if (found == m_s.m_terms.cend()) return std::nullopt;
        return QueryTerm{found->term, found->df, int(token.size()), found->firstBucket, found->lastBucket};
    }

    using Buckets = TmIndexSnapshot::Buckets;
    Buckets all(const QueryTerm& t) const { return Buckets(m_s, t.firstBucket, t.lastBucket, 1); }
    Buckets from(const QueryTerm& t, int grams) const { return Buckets(m_s, _firstFrom(t, grams), t.lastBucket, 1); }
    Buckets below(const QueryTerm& t, int grams) const {
        // Starts just before the first bucket with at least grams and stops before firstBucket.
        // E.g. a term with buckets 10 to 14 and its split at 12 visits 11, then 10.
        return Buckets(m_s, _firstFrom(t, grams) - 1, qint64(t.firstBucket) - 1, -1);
    }

    // Refs beyond the table, or not named by any posting, give no candidate. The strings borrow
    // m_text without copying, so they are valid while the snapshot lives.
    std::optional<Candidate> entry(quint32 ref) const {
        if (ref >= m_s.m_entryOfRef.size() || m_s.m_entryOfRef[ref] < 0) return std::nullopt;
        const TmIndexSnapshot::Entry& e = m_s.m_entries[size_t(m_s.m_entryOfRef[ref])];
        const auto* text = reinterpret_cast<const QChar*>(m_s.m_text.data());
        return Candidate{QString::fromRawData(text + e.id, e.idLength),
                         QString::fromRawData(text + e.norm, e.normLength)};
    }

private:
    // The first of the term's buckets with at least grams trigrams.
    qint64 _firstFrom(const QueryTerm& t, int grams) const {
        // A binary search over the term's contiguous range, which the constructor stored in rising
        // grams.
        const auto first = m_s.m_buckets.begin() + t.firstBucket;
        const auto last = m_s.m_buckets.begin() + t.lastBucket;
        return std::lower_bound(first, last, grams,
                                [](const TmIndexSnapshot::Bucket& b, int g) { return b.grams < g; }) -
               m_s.m_buckets.begin();
    }

    const TmIndexSnapshot& m_s;
};

// Reads the term's postings into overlaps: all of them when they fit the
// allowance, otherwise whole buckets nearest to the query's trigram count,
// walking outwards in both directions, until the allowance is used. Returns
// the postings read.
template <typename Index>
qint64 TmCandidateIndex::_scan(Index& index, const QueryTerm& t, int queryGrams, qint64 allowance,
                               OverlapTable& overlaps) {
    // take tallies one bucket: each posting claims its entry's slot and records the bucket's
    // trigram count (clamped to 16 bits) and the word count. It adds one shared word plus the
    // term's length, and throws FormatError when the blob is not a whole number of postings.
    const auto take = [&](const auto& buckets) -> qint64 {
        const int grams = buckets.grams();
        const auto [p, bytes] = buckets.postings();
        if (bytes % kPostingBytes != 0) throw FormatError(messages::tmIndexDamaged(QString::number(t.term), grams));
        for (qint64 i = 0; i < bytes; i += kPostingBytes) {
            OverlapTable::Slot& o = overlaps.at(qFromLittleEndian<quint32>(p + i));
            o.grams = quint16(std::min(grams, 0xFFFF));
            o.words = qFromLittleEndian<quint16>(p + i + 4);
            ++o.shared;
            o.sharedLength = quint16(std::min(o.sharedLength + t.length, 0xFFFF));
        }
        return bytes / kPostingBytes;
    };
    qint64 read = 0;
    // A term whose df fits the allowance is read whole, in any bucket order.
    if (t.df <= allowance) {
        for (auto all = index.all(t); all.live(); all.next()) read += take(all);
        return read;
    }
    auto up = index.from(t, queryGrams);
    auto down = index.below(t, queryGrams);
    // Takes the side nearer in trigram count, preferring up on a tie; e.g. query 30, up at 33 and
    // down at 28 takes down, since 3 > 2. Whole buckets are read, so read may pass the allowance
    // by up to one bucket.
    while (read < allowance && (up.live() || down.live())) {
        const bool useUp = up.live() && (!down.live() || up.grams() - queryGrams <= queryGrams - down.grams());
        auto& buckets = useUp ? up : down;
        read += take(buckets);
        buckets.next();
    }
    return read;
}

template <typename Index>
std::vector<TmCandidateIndex::Candidate> TmCandidateIndex::_candidates(Index& index, OverlapTable& overlaps,
                                                                       const MatchFeatures& query,
                                                                       const QSet<QString>& excluded, int cap) {
    // The query's distinct words among its first 20, with their frequencies.
    QStringList tokens = matchTokens(query.norm).mid(0, kQueryTokens);
    tokens.removeDuplicates();
    std::vector<QueryTerm> terms;
    for (const QString& token : tokens) {
        const std::optional<QueryTerm> term = index.term(token);
        // Words unknown to the pair, or with no postings, do not take part.
        if (term && term->df > 0) terms.push_back(*term);
    }
    if (terms.empty()) return {};
    // The rarest terms come first, so they are read whole while the budget is still largest.
    std::sort(terms.begin(), terms.end(), [](const QueryTerm& a, const QueryTerm& b) { return a.df < b.df; });

    const int queryGrams = int(query.trigrams.size());
    overlaps.clear();
    qint64 budget = kPostingBudget;
    for (size_t i = 0; i < terms.size(); ++i) {
        // Each term gets an equal share of the budget left, never less than kMinAllowance. E.g.
        // with 3 terms the first gets 20000; if it reads only 500, each of the other two gets
        // 29750.
        const qint64 allowance = std::max(kMinAllowance, budget / qint64(terms.size() - i));
        // A scan can read more than its allowance, so the budget may go negative, and later terms
        // then get kMinAllowance.
        budget -= _scan(index, terms[i], queryGrams, allowance, overlaps);
    }

    // Estimated score: each shared word of length L shares about L trigrams
    // (its inner ones and the two at its edges); the word part is exact for
    // the words read.
    struct Ranked {
        double estimate;
        int distance;
        quint32 ref;
    };
    const double wq = double(query.words.size());
    std::vector<Ranked> ranked;
    ranked.reserve(overlaps.size());
    overlaps.forEach([&](const OverlapTable::Slot& o) {
        // Dice uses sharedLength as the estimated number of shared trigrams, capped at 1, e.g.
        // query 20 grams, entry 24, length 11 gives 0.5. Jaccard over words, e.g. 5, 6 and 3
        // shared gives 0.375, so the estimate is 0.4625.
        const double dice = std::min(1.0, 2.0 * o.sharedLength / double(queryGrams + o.grams));
        const double jaccard = o.shared / std::max(1.0, wq + o.words - o.shared);
        ranked.push_back({0.7 * dice + 0.3 * jaccard, std::abs(int(o.grams) - queryGrams), o.ref});
    });
    // The order is total (refs differ), so the first wanted and their order
    // do not depend on the order the entries were met in.
    const auto better = [](const Ranked& a, const Ranked& b) {
        if (a.estimate != b.estimate) return a.estimate > b.estimate;
        return a.distance != b.distance ? a.distance < b.distance : a.ref < b.ref;
    };
    // Reserves one extra place per excluded id, so cap results can remain after exclusions.
    // nth_element, then sort, orders only those leading places.
    const size_t wanted = std::min(ranked.size(), size_t(cap) + size_t(excluded.size()));
    std::nth_element(ranked.begin(), ranked.begin() + qsizetype(wanted), ranked.end(), better);
    std::sort(ranked.begin(), ranked.begin() + qsizetype(wanted), better);

    std::vector<Candidate> found;
    for (size_t i = 0; i < wanted && found.size() < size_t(cap); ++i) {
        std::optional<Candidate> c = index.entry(ranked[i].ref);
        if (!c || excluded.contains(c->entryId)) continue;
        // This finds the slot the scan already claimed, since every ranked ref came from the
        // table.
        const OverlapTable::Slot& o = overlaps.at(ranked[i].ref);
        // A count clamped to 0xFFFF is inexact, so the candidate keeps -1 for both.
        if (o.grams < 0xFFFF && o.words < 0xFFFF) {
            c->grams = o.grams;
            c->words = o.words;
        }
        found.push_back(std::move(*c));
    }
    return found;
}

std::vector<TmCandidateIndex::Candidate> TmCandidateIndex::candidates(const QString& sourceLang, const QString& targetLang,
                                                  const MatchFeatures& query, const QSet<QString>& excluded, int cap) {
    // Made at the first lookup: the table is large, and a memory that is
    // opened but never searched (a start, a script's single command) should
    // not pay for it.
    if (!m_overlaps) m_overlaps = std::make_unique<OverlapTable>(OverlapTable::Kind::hashed, size_t(kPostingBudget));
    // This path reads the database through cached statements, once per term's buckets and once per
    // candidate.
    StoredIndex index(m_cache, sourceLang, targetLang);
    return _candidates(index, *m_overlaps, query, excluded, cap);
}

std::vector<TmCandidateIndex::Candidate> TmCandidateIndex::candidates(const TmIndexSnapshot& snapshot,
                                                                      const MatchFeatures& query,
                                                                      const QSet<QString>& excluded, int cap) {
    const size_t refs = snapshot.m_entryOfRef.size();  // above every ref of its postings
    // A table built for a larger snapshot serves a smaller one unchanged, since all of the smaller
    // one's refs are below its size.
    if (!m_directOverlaps || m_directOverlaps->directRefs() < refs)
        m_directOverlaps = std::make_unique<OverlapTable>(OverlapTable::Kind::direct, refs);
    SnapshotIndex index(snapshot);
    return _candidates(index, *m_directOverlaps, query, excluded, cap);
}

// Loads the pair in three passes. The first reads the pair's terms by token. The second reads
// every bucket by term and grams, keeping those of the pair's terms and noting each term's bucket
// range and the refs it names. The third reads the tm_match_entries rows for those refs, packing
// their texts into m_text.
TmIndexSnapshot::TmIndexSnapshot(SQLite::Database& db, const QString& sourceLang, const QString& targetLang)
    : m_sourceLang(sourceLang), m_targetLang(targetLang) {
    SQLite::Transaction read(db);  // one read: terms, buckets and entries agree
    // The pair's terms, found again by their stored number while the buckets are read.
    QHash<qint64, QString> tokenOfTerm;
    SQLite::Statement terms(db, "SELECT term, token, df FROM tm_match_terms WHERE source_lang = ? AND target_lang = ?");
    db::bindAll(terms, sourceLang, targetLang);
    while (terms.executeStep()) {
        const qint64 term = terms.getColumn(0).getInt64();
        const QString token = db::requiredText(terms.getColumn(1));
        m_terms.insert(token, Term{term, terms.getColumn(2).getInt64()});
        tokenOfTerm.insert(term, token);
    }
    // Every bucket, the pair's kept: a term's rows come together, rising.
    std::vector<bool> indexed;  // by ref
    // This reads the buckets of every pair; rows for terms outside this pair are skipped below.
    SQLite::Statement buckets(db, "SELECT term, grams, postings FROM tm_match_buckets ORDER BY term, grams");
    Term* current = nullptr;
    qint64 currentTerm = -1;
    while (buckets.executeStep()) {
        const qint64 term = buckets.getColumn(0).getInt64();
        if (term != currentTerm) {
            currentTerm = term;
            const auto token = tokenOfTerm.constFind(term);
            // operator[] returns the Term already inserted for this token; a term of another pair
            // has no token here, so current is null.
            current = token == tokenOfTerm.cend() ? nullptr : &m_terms[*token];
            if (current) current->firstBucket = current->lastBucket = quint32(m_buckets.size());
        }
        if (!current) continue;
        const SQLite::Column postings = buckets.getColumn(2);
        const int bytes = postings.getBytes();
        const auto* p = static_cast<const uchar*>(postings.getBlob());
        m_buckets.push_back({buckets.getColumn(1).getInt(), quint32(m_postings.size()), quint32(bytes)});
        m_postings.insert(m_postings.end(), p, p + bytes);
        current->lastBucket = quint32(m_buckets.size());
        // A trailing partial posting is not read here; _scan raises FormatError for such a blob at
        // lookup.
        for (int i = 0; i + kPostingBytes <= bytes; i += kPostingBytes) {
            const quint32 ref = qFromLittleEndian<quint32>(p + i);
            // indexed grows to the largest ref seen plus one, which later sizes m_entryOfRef and
            // the direct overlap table.
            if (ref >= indexed.size()) indexed.resize(size_t(ref) + 1);
            indexed[ref] = true;
        }
    }
    // The entries the postings name, with their ids and sources.
    m_entryOfRef.assign(indexed.size(), -1);
    SQLite::Statement entries(db, "SELECT ref, entry_id, source_norm FROM tm_match_entries");
    while (entries.executeStep()) {
        const qint64 ref = entries.getColumn(0).getInt64();
        // Rows whose ref no kept posting names are skipped, so the snapshot holds only the entries
        // this pair's postings reach.
        if (ref < 0 || ref >= qint64(indexed.size()) || !indexed[size_t(ref)]) continue;
        const QString id = db::requiredText(entries.getColumn(1));
        const QString norm = db::requiredText(entries.getColumn(2));
        // Records UTF-16 offsets and lengths for the id and the source, which are stored back to
        // back in m_text.
        Entry e{quint32(m_text.size()), quint32(id.size()), quint32(m_text.size() + size_t(id.size())),
                quint32(norm.size())};
        m_text.append(reinterpret_cast<const char16_t*>(id.constData()), size_t(id.size()));
        m_text.append(reinterpret_cast<const char16_t*>(norm.constData()), size_t(norm.size()));
        m_entryOfRef[size_t(ref)] = qint32(m_entries.size());
        m_entries.push_back(e);
    }
    // Ends the read transaction; nothing was written.
    read.commit();
}

// Counts, for each term, sizeof(Term), a fixed 32 bytes and 2 bytes per key character. It then
// adds each vector's capacity times its element size, so the total is approximate.
size_t TmIndexSnapshot::footprint() const {
    size_t tokens = 0;
    for (auto t = m_terms.cbegin(); t != m_terms.cend(); ++t) tokens += sizeof(Term) + 32 + size_t(t.key().size()) * 2;
    return tokens + m_buckets.capacity() * sizeof(Bucket) + m_postings.capacity() +
           m_entryOfRef.capacity() * sizeof(qint32) + m_entries.capacity() * sizeof(Entry) + m_text.capacity() * 2;
}

}  // namespace lumo
