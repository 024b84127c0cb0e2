#include "memory/tm_candidate_index.h"

#include "domain/errors.h"
#include "domain/text_normalization.h"

#include <QtEndian>
#include <SQLiteCpp/Statement.h>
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

constexpr int kPostingBytes = 6;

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
// reading them.
class TmCandidateIndex::OverlapTable {
public:
    struct Slot {
        quint32 ref = 0;  // 0: empty (refs start at 1)
        quint16 grams = 0;
        quint16 words = 0;
        quint16 shared = 0;
        quint16 sharedLength = 0;
    };

    explicit OverlapTable(size_t expected) {
        size_t size = 64;
        while (size < expected * 2) size *= 2;
        m_slots.resize(size);
    }

    void clear() {
        for (const size_t i : m_used) m_slots[i] = Slot{};
        m_used.clear();
    }

    Slot& at(quint32 ref) {
        const size_t mask = m_slots.size() - 1;
        for (size_t i = (ref * 0x9E3779B1u) & mask;; i = (i + 1) & mask) {
            Slot& s = m_slots[i];
            if (s.ref == ref) return s;
            if (s.ref == 0) {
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

    template <typename Visit>
    void forEach(Visit&& visit) const {
        for (const size_t i : m_used) visit(m_slots[i]);
    }

private:
    void grow() {
        std::vector<Slot> old(m_slots.size() * 2);
        old.swap(m_slots);
        m_used.clear();
        for (const Slot& s : old)
            if (s.ref != 0) at(s.ref) = s;
    }

    std::vector<Slot> m_slots;
    std::vector<size_t> m_used;
};

TmCandidateIndex::~TmCandidateIndex() = default;

TmCandidateIndex::TmCandidateIndex(db::StatementCache& cache)
    : m_overlaps(std::make_unique<OverlapTable>(size_t(kPostingBudget))),
      m_cache(cache) {
    SQLite::Database& db = m_cache.database();
    db.exec("CREATE TABLE IF NOT EXISTS tm_match_entries (ref INTEGER PRIMARY KEY, entry_id TEXT NOT NULL, "
            "source_norm TEXT NOT NULL)");
    db.exec("CREATE TABLE IF NOT EXISTS tm_match_terms (term INTEGER PRIMARY KEY, source_lang TEXT NOT NULL, "
            "target_lang TEXT NOT NULL, token TEXT NOT NULL, df INTEGER NOT NULL, "
            "UNIQUE(source_lang, target_lang, token))");
    db.exec("CREATE TABLE IF NOT EXISTS tm_match_buckets (term INTEGER NOT NULL, grams INTEGER NOT NULL, "
            "postings BLOB NOT NULL, PRIMARY KEY (term, grams)) WITHOUT ROWID");
}

bool TmCandidateIndex::inSync() {
    SQLite::Database& db = m_cache.database();
    return db.execAndGet("SELECT COUNT(*) FROM tm_entries").getInt64() ==
           db.execAndGet("SELECT COUNT(*) FROM tm_match_entries").getInt64();
}

void TmCandidateIndex::rebuild() {
    SQLite::Database& db = m_cache.database();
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

void TmCandidateIndex::WordNumbering::number(const QString& sourceLang, const QString& targetLang,
                                             IndexedSource& source) {
    if (!m_lastPair || sourceLang != m_lastSourceLang || targetLang != m_lastTargetLang) {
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

std::vector<TmCandidateIndex::WordNumbering::Word> TmCandidateIndex::WordNumbering::takeNew() {
    return std::exchange(m_new, {});
}

void TmCandidateIndex::WordNumbering::clear() {
    m_pairs.clear();
    m_lastPair = nullptr;
    m_next = 0;
    m_new.clear();
}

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
        if (m_termOfNumber.size() <= w.number) {
            m_termOfNumber.resize(w.number + 1);
            m_postings.resize(w.number + 1);
        }
        m_termOfNumber[w.number] = term;
    }
}

void TmCandidateIndex::addEntry(const std::string& entryId, const IndexedSource& source) {
    if (m_nextRef == 0)
        m_nextRef = m_cache.database().execAndGet("SELECT COALESCE(MAX(ref), 0) + 1 FROM tm_match_entries").getInt64();
    const qint64 ref = m_nextRef++;
    static const std::string kInsert = "INSERT INTO tm_match_entries (ref, entry_id, source_norm) VALUES (?, ?, ?)";
    auto& insert = m_cache(kInsert);
    insert.bind(1, static_cast<int64_t>(ref));
    db::bindUtf8(insert, 2, entryId);
    db::bindUtf8(insert, 3, source.normUtf8);
    insert.exec();
    const NewPosting posting{quint32(source.grams), quint32(ref), quint16(std::min<qint64>(source.words, 0xFFFF))};
    for (const quint32 number : source.numbers) m_postings[number].push_back(posting);
}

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
        for (auto first = postings.cbegin(); first != postings.cend();) {
            auto last = first;
            while (last != postings.cend() && last->grams == first->grams) ++last;
            bucket.clear();
            if (earlierBuckets) {
                auto& existing = m_cache("SELECT postings FROM tm_match_buckets WHERE term = ? AND grams = ?");
                db::bindAll(existing, term, qint64(first->grams));
                if (existing.executeStep()) {
                    const SQLite::Column column = existing.getColumn(0);
                    bucket.append(static_cast<const char*>(column.getBlob()), column.getBytes());
                }
                existing.tryReset();
            }
            for (auto p = first; p != last; ++p) appendPosting(bucket, p->ref, p->words);  // refs above every stored one
            auto& write = m_cache("INSERT OR REPLACE INTO tm_match_buckets (term, grams, postings) VALUES (?, ?, ?)");
            db::bindAll(write, term, qint64(first->grams));
            write.bindNoCopy(3, bucket.constData(), int(bucket.size()));
            write.exec();
            first = last;
        }
        auto& update = m_cache("UPDATE tm_match_terms SET df = df + ? WHERE term = ?");
        db::bindAll(update, qint64(postings.size()), term);
        update.exec();
    }
    abandonBatch();
}

void TmCandidateIndex::abandonBatch() {
    m_nextRef = 0;
    m_termOfNumber.clear();
    m_postings.clear();
}

// Reads the term's postings into overlaps: all of them when they fit the
// allowance, otherwise whole buckets nearest to the query's trigram count,
// walking outwards in both directions, until the allowance is used. Returns
// the postings read.
qint64 TmCandidateIndex::_scan(const QueryTerm& t, int queryGrams, qint64 allowance, OverlapTable& overlaps) {
    const auto take = [&](SQLite::Statement& s) -> qint64 {
        const int grams = s.getColumn(0).getInt();
        const SQLite::Column column = s.getColumn(1);
        const int bytes = column.getBytes();
        if (bytes % kPostingBytes != 0)
            throw FormatError(QStringLiteral("tm.db: damaged lookup index bucket (%1, %2)").arg(t.term).arg(grams));
        const auto* p = static_cast<const uchar*>(column.getBlob());
        for (int i = 0; i < bytes; i += kPostingBytes) {
            OverlapTable::Slot& o = overlaps.at(qFromLittleEndian<quint32>(p + i));
            o.grams = quint16(std::min(grams, 0xFFFF));
            o.words = qFromLittleEndian<quint16>(p + i + 4);
            ++o.shared;
            o.sharedLength = quint16(std::min(o.sharedLength + t.length, 0xFFFF));
        }
        return bytes / kPostingBytes;
    };
    qint64 read = 0;
    if (t.df <= allowance) {
        auto& all = m_cache("SELECT grams, postings FROM tm_match_buckets WHERE term = ?");
        db::bindAll(all, t.term);
        while (all.executeStep()) read += take(all);
        return read;
    }
    auto& up = m_cache("SELECT grams, postings FROM tm_match_buckets WHERE term = ? AND grams >= ? ORDER BY grams");
    auto& down = m_cache("SELECT grams, postings FROM tm_match_buckets WHERE term = ? AND grams < ? "
                         "ORDER BY grams DESC");
    db::bindAll(up, t.term, qint64(queryGrams));
    db::bindAll(down, t.term, qint64(queryGrams));
    bool upLive = up.executeStep(), downLive = down.executeStep();
    while (read < allowance && (upLive || downLive)) {
        const bool useUp = upLive && (!downLive || up.getColumn(0).getInt() - queryGrams <=
                                                       queryGrams - down.getColumn(0).getInt());
        SQLite::Statement& s = useUp ? up : down;
        read += take(s);
        (useUp ? upLive : downLive) = s.executeStep();
    }
    up.tryReset();
    down.tryReset();
    return read;
}

std::vector<TmCandidateIndex::Candidate> TmCandidateIndex::candidates(const QString& sourceLang, const QString& targetLang,
                                                  const MatchFeatures& query, const QSet<QString>& excluded, int cap) {
    // The query's distinct words among its first 20, with their frequencies.
    QStringList tokens = matchTokens(query.norm).mid(0, kQueryTokens);
    tokens.removeDuplicates();
    std::vector<QueryTerm> terms;
    for (const QString& token : tokens) {
        auto& find = m_cache("SELECT term, df FROM tm_match_terms WHERE source_lang = ? AND target_lang = ? AND token = ?");
        db::bindAll(find, sourceLang, targetLang, token);
        if (find.executeStep() && find.getColumn(1).getInt64() > 0)
            terms.push_back({find.getColumn(0).getInt64(), find.getColumn(1).getInt64(), int(token.size())});
    }
    if (terms.empty()) return {};
    std::sort(terms.begin(), terms.end(), [](const QueryTerm& a, const QueryTerm& b) { return a.df < b.df; });

    const int queryGrams = int(query.trigrams.size());
    OverlapTable& overlaps = *m_overlaps;
    overlaps.clear();
    qint64 budget = kPostingBudget;
    for (size_t i = 0; i < terms.size(); ++i) {
        const qint64 allowance = std::max(kMinAllowance, budget / qint64(terms.size() - i));
        budget -= _scan(terms[i], queryGrams, allowance, overlaps);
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
    overlaps.forEach([&](const OverlapTable::Slot& o) {
        const double dice = std::min(1.0, 2.0 * o.sharedLength / double(queryGrams + o.grams));
        const double jaccard = o.shared / std::max(1.0, wq + o.words - o.shared);
        ranked.push_back({0.7 * dice + 0.3 * jaccard, std::abs(int(o.grams) - queryGrams), o.ref});
    });
    const size_t wanted = std::min(ranked.size(), size_t(cap) + size_t(excluded.size()));
    std::partial_sort(ranked.begin(), ranked.begin() + qsizetype(wanted), ranked.end(),
                      [](const Ranked& a, const Ranked& b) {
                          if (a.estimate != b.estimate) return a.estimate > b.estimate;
                          return a.distance != b.distance ? a.distance < b.distance : a.ref < b.ref;
                      });

    std::vector<Candidate> found;
    for (size_t i = 0; i < wanted && found.size() < size_t(cap); ++i) {
        auto& entry = m_cache("SELECT entry_id, source_norm FROM tm_match_entries WHERE ref = ?");
        db::bindAll(entry, qint64(ranked[i].ref));
        if (!entry.executeStep()) continue;
        Candidate c{db::requiredText(entry.getColumn(0)), db::requiredText(entry.getColumn(1))};
        if (!excluded.contains(c.entryId)) found.push_back(std::move(c));
    }
    return found;
}

}  // namespace lumo
