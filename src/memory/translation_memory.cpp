#include "memory/translation_memory.h"

#include "db/sqlite_support.h"
#include "domain/errors.h"
#include "domain/messages.h"
#include "domain/text_normalization.h"
#include "memory/tm_candidate_index.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <SQLiteCpp/Statement.h>
#include <SQLiteCpp/Transaction.h>
#include <condition_variable>
#include <deque>
#include <exception>
#include <mutex>
#include <thread>

namespace lumo {

namespace {

// How many candidates a lookup scores at most, from the index and from the newest entries.
constexpr int kTokenCandidates = 300;
constexpr int kRecentCandidates = 200;

TmEntry readEntry(const SQLite::Statement& s) {
    TmEntry e;
    e.id = db::requiredText(s.getColumn("id"));
    e.sourceLang = db::requiredText(s.getColumn("source_lang"));
    e.targetLang = db::requiredText(s.getColumn("target_lang"));
    e.sourceText = db::requiredText(s.getColumn("source_text"));
    e.targetText = db::requiredText(s.getColumn("target_text"));
    e.sourceNorm = db::requiredText(s.getColumn("source_norm"));
    e.taggedSource = db::requiredText(s.getColumn("source_tagged"));
    e.taggedTarget = db::requiredText(s.getColumn("target_tagged"));
    e.codes = PairCodes::fromJson(db::requiredText(s.getColumn("inline_codes")));
    e.projectId = db::optionalText(s.getColumn("project_id"));
    e.createdAt = db::parseTimestampText(db::requiredText(s.getColumn("created_at")));
    // Not kept in the entry, but a malformed one fails the read as it would for created_at.
    if (const auto lastUsed = db::optionalText(s.getColumn("last_used_at"))) db::parseTimestampText(*lastUsed);
    e.useCount = s.getColumn("use_count").getInt64();  // NULL reads as 0
    return e;
}

void readAll(SQLite::Statement& s, std::vector<TmEntry>& into) {
    while (s.executeStep()) into.push_back(readEntry(s));
}

// Pairs of a batch are sorted and written this many at a time; the first
// chunks are smaller, so an import's writing thread starts soon.
constexpr size_t kSortedChunk = 100000;
constexpr size_t kFirstChunk = kSortedChunk / 8;

QString placeholders(size_t n) {
    QString out;
    for (size_t i = 0; i < n; ++i) out += i ? QStringLiteral(", ?") : QStringLiteral("?");
    return out;
}

}  // namespace

// The write path: the upsert of one pair with its lookup-index postings, and
// the one transaction around each batch.
//
// The token table "tm_tokens" of the memory's file format is created (so programs that expect it
// find it) but no longer filled: the lookup index replaces it, and filling it
// would cost five or more rows and index entries per pair, more than all the
// rest of an import together. Rows other programs put there are left alone.
class TmWriter {
public:
    TmWriter(db::StatementCache& cache, TmCandidateIndex& index) : m_cache(cache), m_index(index) {}

    // Runs work between "BEGIN IMMEDIATE" and "COMMIT"; on any failure
    // "ROLLBACK" and the failure is raised again.
    template <typename Work>
    void inTransaction(Work&& work) {
        SQLite::Database& db = m_cache.database();
        m_written = {};
        db.exec("BEGIN IMMEDIATE");
        try {
            work();
            _handOver();
            m_index.finishBatch();
            m_numbering.clear();
            m_chunkSize = kFirstChunk;
            db.exec("COMMIT");
        } catch (...) {
            m_queued.clear();
            m_chunkSize = kFirstChunk;
            m_numbering.clear();
            m_index.abandonBatch();
            m_cache.resetAll();
            try {
                db.exec("ROLLBACK");
            } catch (const SQLite::Exception&) {
                // SQLite rolls back by itself after some failures (a full disk);
                // the original failure is the one to report.
            }
            throw;
        }
    }

    // What the writes of the last transaction did, in SQLite's own count of
    // changed rows: pairs stored as new entries, and pairs that met the stored
    // entry of their key (in the memory before, or written earlier in the
    // same transaction) and updated it. Read it after inTransaction() returns.
    struct Written {
        qint64 added = 0;
        qint64 updated = 0;
    };
    const Written& written() const { return m_written; }

    // One pair to write (the languages, texts, tags and project of its
    // entry), with what the store and its index derive from it, UTF-8
    // included. prepare() is pure, so it may run on any thread.
    struct Pair {
        TmEntry entry;
        TmCandidateIndex::IndexedSource source;
        std::optional<std::string> projectIdUtf8;
        std::string sourceTextUtf8, sourceLangUtf8, targetTextUtf8, targetLangUtf8;
        std::string taggedSourceUtf8, taggedTargetUtf8, codesUtf8;
    };
    static Pair prepare(TmEntry entry) {
        Pair p{{}, TmCandidateIndex::IndexedSource::of(normalizeForMatch(entry.sourceText)), {},
               entry.sourceText.toStdString(), entry.sourceLang.toStdString(), entry.targetText.toStdString(),
               entry.targetLang.toStdString(), entry.taggedSource.toStdString(), entry.taggedTarget.toStdString(),
               entry.codes.toJson().toStdString()};
        if (entry.projectId) p.projectIdUtf8 = entry.projectId->toStdString();
        p.entry = std::move(entry);
        return p;
    }

    // The same entry is the one with equal normalised source and exactly equal
    // language codes: it gets the new texts and project, keeping its id,
    // creation time and use count. Otherwise a new entry is stored.
    TmEntry upsert(Pair&& pair) {
        TmEntry& entry = pair.entry;
        m_numbering.number(entry.sourceLang, entry.targetLang, pair.source);
        m_index.addWords(m_numbering.takeNew());
        const QString id = db::newEntryId();
        const QString now = db::currentTimestampText();
        if (_store(pair, id.toStdString(), now.toStdString())) {
            entry.id = id;
            entry.sourceNorm = pair.source.norm;
            entry.createdAt = db::parseTimestampText(now);
            entry.useCount = 0;
            return std::move(entry);
        }
        auto& find = m_cache("SELECT * FROM tm_entries WHERE source_norm = ? AND source_lang = ? AND target_lang = ?");
        db::bindAll(find, pair.source.norm, entry.sourceLang, entry.targetLang);
        if (!find.executeStep())
            throw StateError(messages::internalFault(QStringLiteral("tm_entries lost a row inside a transaction")));
        TmEntry stored = readEntry(find);
        find.tryReset();
        return stored;
    }

    // upsert() later in the same transaction, when the caller does not need the
    // stored entry. Pairs with the same key keep their order, so the later one
    // still wins; pairs with different keys do not affect each other.
    void queue(Pair&& pair) {
        m_numbering.number(pair.entry.sourceLang, pair.entry.targetLang, pair.source);
        if (m_queued.empty()) m_queued.reserve(m_chunkSize);
        m_queued.push_back(std::move(pair));
        if (m_queued.size() >= m_chunkSize) _handOver();
    }

    // Runs produce, which queue()s pairs, on the calling thread while a thread
    // of its own writes the queued pairs, a sorted chunk at a time, so reading
    // and preparing the pairs costs no time beside the writing. Everything
    // queued is written before it returns. A failure on either side stops both
    // and is raised, the writing side's first. Use inside inTransaction().
    template <typename Produce>
    void queueWhileWriting(Produce&& produce) {
        _handOver();
        ChunkPipe pipe;
        std::exception_ptr writeFailure;
        std::thread writer([&] {
            try {
                while (auto chunk = pipe.pop()) {
                    _writeChunk(*chunk);
                    pipe.giveBack(std::move(*chunk));
                }
            } catch (...) {
                writeFailure = std::current_exception();
                pipe.stop();
            }
        });
        m_pipe = &pipe;
        std::exception_ptr readFailure;
        try {
            produce();
            _handOver();
            pipe.close();
        } catch (...) {
            readFailure = std::current_exception();
            pipe.stop();
        }
        writer.join();
        m_pipe = nullptr;
        if (writeFailure) std::rethrow_exception(writeFailure);
        if (readFailure) std::rethrow_exception(readFailure);
    }

private:
    // Pairs to write, with the words they numbered first.
    struct Chunk {
        std::vector<Pair> pairs;
        std::vector<TmCandidateIndex::WordNumbering::Word> words;
    };
    // Chunks on their way from the reading thread to the writing one; one
    // waits at most, so reading never runs far ahead of writing and an
    // import holds a few chunks of pairs in memory, whatever its size. Written
    // chunks come back to be freed on the reading thread, whose allocator
    // made them: freeing them on the writing one costs both threads locks.
    class ChunkPipe {
    public:
        // False when the writing side stopped; the chunk is dropped.
        bool push(Chunk&& chunk) {
            std::vector<Chunk> spent;  // freed after the lock is released
            std::unique_lock lock(m_mutex);
            spent.swap(m_spent);
            m_changed.wait(lock, [&] { return m_chunks.empty() || m_stopped; });
            if (m_stopped) return false;
            m_chunks.push_back(std::move(chunk));
            m_changed.notify_all();
            return true;
        }
        // The next chunk; none once the pipe is closed and empty, or stopped.
        std::optional<Chunk> pop() {
            std::unique_lock lock(m_mutex);
            m_changed.wait(lock, [&] { return !m_chunks.empty() || m_closed || m_stopped; });
            if (m_stopped || m_chunks.empty()) return std::nullopt;
            Chunk chunk = std::move(m_chunks.front());
            m_chunks.pop_front();
            m_changed.notify_all();
            return chunk;
        }
        void giveBack(Chunk&& chunk) {
            std::lock_guard lock(m_mutex);
            m_spent.push_back(std::move(chunk));
        }
        void close() { _set(m_closed); }
        void stop() { _set(m_stopped); }

    private:
        void _set(bool& flag) {
            std::lock_guard lock(m_mutex);
            flag = true;
            m_changed.notify_all();
        }
        std::mutex m_mutex;
        std::condition_variable m_changed;
        std::deque<Chunk> m_chunks;
        std::vector<Chunk> m_spent;
        bool m_closed = false;
        bool m_stopped = false;
    };
    // Raised on the reading side when the writing side failed; its own failure is the one reported.
    struct WriterStopped {};

    // Writes the queued pairs, here or (while queueWhileWriting() runs) on
    // the writing thread.
    void _handOver() {
        if (m_queued.empty()) return;
        Chunk chunk{std::exchange(m_queued, {}), m_numbering.takeNew()};
        m_chunkSize = std::min(m_chunkSize * 2, kSortedChunk);
        if (!m_pipe) _writeChunk(chunk);
        else if (!m_pipe->push(std::move(chunk))) throw WriterStopped{};
    }

    // The order of the pairs by the unique key, equal keys in queue order.
    // The first eight code units of a key, packed, settle most comparisons
    // without touching the texts.
    static std::vector<quint32> _order(const std::vector<Pair>& pairs) {
        struct Key {
            quint64 head[2] = {0, 0};
            quint32 index;
        };
        std::vector<Key> keys(pairs.size());
        for (size_t i = 0; i < pairs.size(); ++i) {
            const QString& norm = pairs[i].source.norm;
            keys[i].index = quint32(i);
            for (qsizetype u = 0; u < std::min<qsizetype>(norm.size(), 8); ++u)
                keys[i].head[u / 4] |= quint64(norm[u].unicode()) << (16 * (3 - u % 4));
        }
        std::sort(keys.begin(), keys.end(), [&](const Key& x, const Key& y) {
            if (x.head[0] != y.head[0]) return x.head[0] < y.head[0];
            if (x.head[1] != y.head[1]) return x.head[1] < y.head[1];
            const Pair& a = pairs[x.index];
            const Pair& b = pairs[y.index];
            if (const int c = QStringView(a.source.norm).compare(b.source.norm); c != 0) return c < 0;
            if (a.entry.sourceLang != b.entry.sourceLang) return a.entry.sourceLang < b.entry.sourceLang;
            if (a.entry.targetLang != b.entry.targetLang) return a.entry.targetLang < b.entry.targetLang;
            return x.index < y.index;
        });
        std::vector<quint32> order(keys.size());
        for (size_t i = 0; i < keys.size(); ++i) order[i] = keys[i].index;
        return order;
    }

    void _writeChunk(const Chunk& chunk) {
        m_index.addWords(chunk.words);
        // Written in key order with fresh random ids handed out in their own
        // order: each id is as random as ever, and the inserts sweep the
        // indexes of "tm_entries" in order instead of jumping around a table
        // of a million rows.
        const std::vector<quint32> order = _order(chunk.pairs);
        std::vector<std::string> ids(order.size());
        for (std::string& id : ids) id = db::newEntryId().toStdString();
        std::sort(ids.begin(), ids.end());
        const std::string now = db::currentTimestampText().toStdString();
        for (size_t i = 0; i < order.size(); ++i) _store(chunk.pairs[order[i]], ids[i], now);
    }

    // Writes the pair as a new entry under newId, or over the stored entry of
    // the same key; true for a new entry. now is the write time as UTF-8.
    bool _store(const Pair& p, const std::string& newId, const std::string& now) {
        // OR IGNORE rather than an upsert clause: nothing can abort half-way, so
        // SQLite keeps no statement journal for the insert. Only the unique key
        // can conflict (the id is a fresh random UUID).
        static const std::string kInsert =
            "INSERT OR IGNORE INTO tm_entries (id, source_lang, target_lang, source_text, target_text, source_norm, "
            "project_id, created_at, last_used_at, use_count, source_tagged, target_tagged, inline_codes) "
            "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, 0, ?, ?, ?)";
        auto& insert = m_cache(kInsert);
        _bindAll(insert, newId, p.sourceLangUtf8, p.targetLangUtf8, p.sourceTextUtf8, p.targetTextUtf8,
                 p.source.normUtf8, p.projectIdUtf8, now, now, p.taggedSourceUtf8, p.taggedTargetUtf8, p.codesUtf8);
        if (insert.exec() == 1) {
            ++m_written.added;
            m_index.addEntry(newId, p.source);
            return true;
        }
        // Same normalised source, same words: the lookup index stays as it is.
        // The later pair wins whole: its tags too, none when it has none.
        auto& update = m_cache("UPDATE tm_entries SET source_text = ?, target_text = ?, last_used_at = ?, "
                               "project_id = ?, source_tagged = ?, target_tagged = ?, inline_codes = ? "
                               "WHERE source_norm = ? AND source_lang = ? AND target_lang = ?");
        _bindAll(update, p.sourceTextUtf8, p.targetTextUtf8, now, p.projectIdUtf8, p.taggedSourceUtf8,
                 p.taggedTargetUtf8, p.codesUtf8, p.source.normUtf8, p.sourceLangUtf8, p.targetLangUtf8);
        m_written.updated += update.exec();
        return false;
    }

    template <typename... Values>
    static void _bindAll(SQLite::Statement& s, const Values&... values) {
        int index = 0;
        (db::bindUtf8(s, ++index, values), ...);
    }

    db::StatementCache& m_cache;
    TmCandidateIndex& m_index;
    std::vector<Pair> m_queued;
    size_t m_chunkSize = kFirstChunk;  // of the next chunk
    TmCandidateIndex::WordNumbering m_numbering;  // of the pairs queued or written in this batch
    ChunkPipe* m_pipe = nullptr;  // set while queueWhileWriting() runs
    // Counted by whichever thread writes; read by the caller once the writing thread has been joined.
    Written m_written;
};

// The read path over one connection: a lookup's candidates and their
// ranking, and the entry count. Used by the memory on its own connection and
// by TmLookup on a read-only one.
class TmReader {
public:
    TmReader(db::StatementCache& cache, TmCandidateIndex& index) : m_cache(cache), m_index(index) {}

    // A lookup; its token candidates come from the snapshot when one is
    // given (of the same language pair), otherwise from the database.
    std::vector<TmMatch> search(const QString& sourceText, const QString& sourceLang, const QString& targetLang,
                                int limit, double threshold, const TmIndexSnapshot* snapshot = nullptr) {
        const QString norm = normalizeForMatch(sourceText);
        if (norm.isEmpty()) return {};
        const std::vector<TmEntry> candidates = _candidates(norm, sourceLang, targetLang, limit, threshold, snapshot);
        m_cache.resetAll();  // no statement keeps a read open between lookups
        return rankMatches(sourceText, candidates, limit, threshold);
    }

    std::vector<std::optional<TmMatch>> bestMatches(const std::vector<QString>& sourceTexts, const QString& sourceLang,
                                                    const QString& targetLang, double threshold,
                                                    const TmIndexSnapshot* snapshot);

    qint64 count() {
        SQLite::Statement query(m_cache.database(), "SELECT COUNT(*) AS c FROM tm_entries");
        if (!query.executeStep() || query.getColumn("c").isNull()) return 0;
        return query.getColumn("c").getInt64();
    }

private:
    QHash<QString, TmEntry> _exactEntries(const std::vector<QString>& norms, const QString& sourceLang,
                                          const QString& targetLang);
    std::vector<TmEntry> _candidates(const QString& norm, const QString& sourceLang, const QString& targetLang,
                                     int limit, double threshold, const TmIndexSnapshot* snapshot);

    db::StatementCache& m_cache;
    TmCandidateIndex& m_index;
};

// The candidates of a lookup: the exact entries, then the token candidates of
// the lookup index, and when both steps found nothing, the most recently
// written or used entries of the pair. Token candidates are scored on their
// normalised source first and read whole only when they can still be among
// the first limit matches: the ranking would drop the others anyway.
std::vector<TmEntry> TmReader::_candidates(const QString& norm, const QString& sourceLang, const QString& targetLang,
                                           int limit, double threshold, const TmIndexSnapshot* snapshot) {
    std::vector<TmEntry> candidates;
    auto& exact = m_cache("SELECT * FROM tm_entries WHERE source_norm = ? AND source_lang = ? AND target_lang = ?");
    db::bindAll(exact, norm, sourceLang, targetLang);
    readAll(exact, candidates);
    QSet<QString> exactIds;
    for (const TmEntry& e : candidates) exactIds.insert(e.id);

    MatchScorer scorer(MatchFeatures::ofNormalized(norm));
    const auto tokenCandidates =
        snapshot ? m_index.candidates(*snapshot, scorer.query(), exactIds, kTokenCandidates)
                 : m_index.candidates(sourceLang, targetLang, scorer.query(), exactIds, kTokenCandidates);
    std::vector<std::pair<double, QString>> passing;
    for (const auto& c : tokenCandidates) {
        // A text whose sizes alone keep it below the threshold is not scored.
        if (c.grams >= 0 && scorer.ceiling(size_t(c.grams), size_t(c.words)) < threshold) continue;
        const double score = scorer.score(c.sourceNorm);
        if (score >= threshold) passing.emplace_back(score, c.entryId);
    }
    const qsizetype room = limit - qsizetype(candidates.size());
    if (limit >= 0 && qsizetype(passing.size()) > room) {
        // Scores below the room-th best cannot reach the result; equal ones
        // stay, since the use count decides between them.
        std::vector<double> scores;
        for (const auto& [score, id] : passing) scores.push_back(score);
        std::nth_element(scores.begin(), scores.begin() + std::max<qsizetype>(room - 1, 0), scores.end(),
                         std::greater<>());
        const double cut = room > 0 ? scores[size_t(room - 1)] : 2.0;
        std::erase_if(passing, [&](const auto& p) { return p.first < cut; });
    }
    std::vector<QString> ids;
    for (auto& [score, id] : passing) ids.push_back(std::move(id));
    if (!ids.empty()) {
        // The unary "+" keeps the planner on the primary key: without it the
        // language pair's index looks as selective and walks the whole pair.
        // Kept per count of ids: a lookup passes a few hundred at most.
        const QString sql = QStringLiteral("SELECT * FROM tm_entries WHERE id IN (") + placeholders(ids.size()) +
                            QStringLiteral(") AND +source_lang = ? AND +target_lang = ?");
        auto& rows = m_cache(sql.toStdString());
        int index = 0;
        for (const QString& id : ids) db::bindValue(rows, ++index, id);
        db::bindValue(rows, ++index, sourceLang);
        db::bindValue(rows, ++index, targetLang);
        readAll(rows, candidates);
    }
    if (candidates.empty() && tokenCandidates.empty()) {
        auto& recent = m_cache("SELECT * FROM tm_entries WHERE source_lang = ? AND target_lang = ? "
                                  "ORDER BY last_used_at DESC LIMIT " + std::to_string(kRecentCandidates));
        db::bindAll(recent, sourceLang, targetLang);
        readAll(recent, candidates);
    }
    return candidates;
}

// A search for one match that finds the exact entry leaves no room for token
// candidates (_candidates() drops them all, even one that scores 1.0 too and
// is used more), so its one match is the exact entry: a text with one needs
// no fuzzy lookup.
std::vector<std::optional<TmMatch>> TmReader::bestMatches(const std::vector<QString>& sourceTexts,
                                                          const QString& sourceLang, const QString& targetLang,
                                                          double threshold, const TmIndexSnapshot* snapshot) {
    if (snapshot && (snapshot->sourceLang() != sourceLang || snapshot->targetLang() != targetLang))
        throw StateError(messages::internalFault(QStringLiteral("a lookup index snapshot of another language pair")));
    // One read of the database throughout: the texts all meet the memory as
    // it was when the call began, and the statements share one lock.
    SQLite::Transaction read(m_cache.database());
    std::vector<QString> norms;
    norms.reserve(sourceTexts.size());
    for (const QString& text : sourceTexts) norms.push_back(normalizeForMatch(text));
    const QHash<QString, TmEntry> exact = _exactEntries(norms, sourceLang, targetLang);
    std::vector<std::optional<TmMatch>> best(sourceTexts.size());
    for (size_t i = 0; i < sourceTexts.size(); ++i) {
        if (norms[i].isEmpty()) continue;
        if (const auto found = exact.constFind(norms[i]); found != exact.cend()) {
            best[i] = TmMatch{*found, 1.0};
            continue;
        }
        std::vector<TmMatch> matches = search(sourceTexts[i], sourceLang, targetLang, 1, threshold, snapshot);
        if (!matches.empty()) best[i] = std::move(matches.front());
    }
    m_cache.resetAll();
    read.commit();
    return best;
}

// The entries of the language pair whose normalised source is one of norms,
// by that source, read a few hundred sources per statement.
QHash<QString, TmEntry> TmReader::_exactEntries(const std::vector<QString>& norms, const QString& sourceLang,
                                                const QString& targetLang) {
    constexpr size_t kPerStatement = 500;
    QStringList distinct;
    QSet<QString> seen;
    for (const QString& norm : norms)
        if (!norm.isEmpty() && !seen.contains(norm)) {
            seen.insert(norm);
            distinct << norm;
        }
    // One statement for every batch: the places a last batch leaves unbound are NULL and match nothing.
    const std::string sql = "SELECT * FROM tm_entries WHERE source_lang = ? AND target_lang = ? AND source_norm IN (" +
                            placeholders(kPerStatement).toStdString() + ")";
    QHash<QString, TmEntry> found;
    for (qsizetype first = 0; first < distinct.size(); first += qsizetype(kPerStatement)) {
        const qsizetype n = std::min(distinct.size() - first, qsizetype(kPerStatement));
        auto& rows = m_cache(sql);
        db::bindValue(rows, 1, sourceLang);
        db::bindValue(rows, 2, targetLang);
        for (qsizetype i = 0; i < n; ++i) db::bindValue(rows, int(i) + 3, distinct[first + i]);
        while (rows.executeStep()) {
            TmEntry entry = readEntry(rows);
            const QString norm = entry.sourceNorm;
            found.insert(norm, std::move(entry));
        }
    }
    return found;
}

TmxImportResult TranslationMemory::importTmx(const QByteArray& bytes) {
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    return importTmx(buffer);
}

SqliteTranslationMemory::SqliteTranslationMemory(const QString& path) : m_path(path) {
    // One call at a time uses the connection (m_use; an import hands it to its
    // writing thread and back), so SQLite's own locking is not needed.
    m_db = db::openStoreDatabase(path, SQLite::OPEN_NOMUTEX);
    db::guarded(m_path, [&] {
        // Room for a large import's changed pages before they spill into the
        // log, bounded so an import of any size keeps the same footprint.
        m_db->exec("PRAGMA cache_size = -262144");
        // Lookups read a few hundred scattered rows each; mapped pages spare a
        // system call per page.
        m_db->exec("PRAGMA mmap_size = 4294967296");
        m_db->exec(
            "CREATE TABLE IF NOT EXISTS tm_entries (id TEXT PRIMARY KEY, source_lang TEXT NOT NULL, "
            "target_lang TEXT NOT NULL, source_text TEXT NOT NULL, target_text TEXT NOT NULL, "
            "source_norm TEXT NOT NULL, project_id TEXT, created_at TEXT NOT NULL, last_used_at TEXT, "
            "use_count INTEGER NOT NULL DEFAULT 0, source_tagged TEXT NOT NULL DEFAULT '', "
            "target_tagged TEXT NOT NULL DEFAULT '', inline_codes TEXT NOT NULL DEFAULT '', "
            "UNIQUE(source_norm, source_lang, target_lang))");
        // Columns of our own after the file format's: a pair's tagged texts
        // and codes. A memory made before them gets them empty, so its
        // entries stay plain pairs; programs that know only the file
        // format's columns read and write it as before.
        const QStringList columns = db::columnNames(*m_db, "tm_entries");
        for (const char* column : {"source_tagged", "target_tagged", "inline_codes"})
            if (!columns.contains(QLatin1String(column)))
                m_db->exec(std::string("ALTER TABLE tm_entries ADD COLUMN ") + column + " TEXT NOT NULL DEFAULT ''");
        m_db->exec("CREATE TABLE IF NOT EXISTS tm_tokens (entry_id TEXT NOT NULL, token TEXT NOT NULL, "
                   "PRIMARY KEY (entry_id, token))");
        m_db->exec("CREATE INDEX IF NOT EXISTS idx_tm_token ON tm_tokens(token)");
        m_db->exec("CREATE INDEX IF NOT EXISTS idx_tm_norm ON tm_entries(source_norm)");
        // An index of our own beside the file format's: lets the recency fallback read the
        // newest entries of a pair instead of sorting the whole table.
        m_db->exec("CREATE INDEX IF NOT EXISTS idx_tm_recent ON tm_entries(source_lang, target_lang, last_used_at)");
        // Written only when it differs, so opening a memory while another
        // program writes to it does not need the write lock.
        if (m_db->execAndGet("PRAGMA user_version").getInt() != 1) m_db->exec("PRAGMA user_version = 1");
        m_cache = std::make_unique<db::StatementCache>(*m_db);
        m_index = std::make_unique<TmCandidateIndex>(*m_cache);
        m_reader = std::make_unique<TmReader>(*m_cache, *m_index);
        m_writer = std::make_unique<TmWriter>(*m_cache, *m_index);
        if (!m_index->inSync()) m_writer->inTransaction([&] { m_index->rebuild(); });
    });
}

SqliteTranslationMemory::~SqliteTranslationMemory() = default;

TmEntry TranslationMemory::add(const QString& sourceText, const QString& sourceLang, const QString& targetText,
                               const QString& targetLang, const std::optional<QString>& projectId) {
    TmEntry pair;
    pair.sourceText = sourceText;
    pair.sourceLang = sourceLang;
    pair.targetText = targetText;
    pair.targetLang = targetLang;
    pair.projectId = projectId;
    return add(pair);
}

TmEntry SqliteTranslationMemory::add(const TmEntry& entry) {
    const auto use = m_use.claim();
    return db::guarded(m_path, [&] {
        TmEntry stored;
        TmWriter::Pair pair = TmWriter::prepare(entry);
        m_writer->inTransaction([&] { stored = m_writer->upsert(std::move(pair)); });
        return stored;
    });
}

void SqliteTranslationMemory::addMany(const std::vector<TmEntry>& entries) {
    const auto use = m_use.claim();
    db::guarded(m_path, [&] {
        m_writer->inTransaction([&] {
            for (const TmEntry& e : entries) m_writer->queue(TmWriter::prepare(e));
        });
    });
}

TmxImportResult SqliteTranslationMemory::importTmx(QIODevice& device, const TmxLimits& limits) {
    const auto use = m_use.claim();
    return db::guarded(m_path, [&] {
        QStringList warnings;
        // Pairs go to the store as they are read, inside the one transaction,
        // so a file of any size needs no list of its pairs in memory; a read
        // failure rolls everything back. The file is read on this thread while
        // the store is written on another.
        m_writer->inTransaction([&] {
            m_writer->queueWhileWriting([&] {
                readTmx(
                    device, warnings,
                    [&](TmEntry&& pair) { m_writer->queue(TmWriter::prepare(std::move(pair))); },
                    limits);
            });
        });
        // New and already there as SQLite counted the rows it changed, not as
        // the pairs read: a pair whose key the memory (or the file, earlier)
        // already holds updates that entry and adds nothing.
        TmxImportResult result;
        result.imported = int(m_writer->written().added);
        result.duplicates = int(m_writer->written().updated);
        result.skipped = int(warnings.size());
        return result;
    });
}

std::vector<TmMatch> SqliteTranslationMemory::search(const QString& sourceText, const QString& sourceLang,
                                                     const QString& targetLang, int limit, double threshold) {
    const auto use = m_use.claim();
    return db::guarded(m_path, [&] { return m_reader->search(sourceText, sourceLang, targetLang, limit, threshold); });
}

void SqliteTranslationMemory::markUsed(const QString& id) {
    const auto use = m_use.claim();
    db::guarded(m_path, [&] {
        auto& update = (*m_cache)("UPDATE tm_entries SET use_count = use_count + 1, last_used_at = ? WHERE id = ?");
        db::bindAll(update, db::currentTimestampText(), id);
        update.exec();
    });
}

qint64 SqliteTranslationMemory::count() {
    const auto use = m_use.claim();
    return db::guarded(m_path, [&] { return m_reader->count(); });
}

QByteArray SqliteTranslationMemory::exportTmx(const std::optional<QString>& sourceLang,
                                              const std::optional<QString>& targetLang) {
    const auto use = m_use.claim();
    return db::guarded(m_path, [&] {
        QStringList conditions;
        if (sourceLang) conditions << QStringLiteral("source_lang = ?");
        if (targetLang) conditions << QStringLiteral("target_lang = ?");
        QString sql = QStringLiteral("SELECT * FROM tm_entries ");
        if (!conditions.isEmpty()) sql += QStringLiteral("WHERE ") + conditions.join(QStringLiteral(" AND "));
        SQLite::Statement query(*m_db, sql.toStdString());
        int index = 0;
        if (sourceLang) db::bindValue(query, ++index, *sourceLang);
        if (targetLang) db::bindValue(query, ++index, *targetLang);
        // The query already keeps only the requested languages; rows go to the
        // document one by one.
        TmxWriter writer(sourceLang);
        while (query.executeStep()) writer.add(readEntry(query));
        return writer.finish();
    });
}

std::unique_ptr<TmLookup> SqliteTranslationMemory::openLookup() {
    const auto use = m_use.claim();
    return std::make_unique<TmLookup>(m_path);
}

TmLookup::TmLookup(const QString& path) : m_path(path) {
    db::guarded(m_path, [&] {
        // Its own connection, used by one call at a time (m_use).
        m_db = std::make_unique<SQLite::Database>(QFile::encodeName(path).toStdString(),
                                                  SQLite::OPEN_READONLY | SQLite::OPEN_NOMUTEX);
        m_db->exec("PRAGMA mmap_size = 4294967296");  // as the memory's own connection
        m_cache = std::make_unique<db::StatementCache>(*m_db);
        m_index = std::make_unique<TmCandidateIndex>(*m_cache);
        m_reader = std::make_unique<TmReader>(*m_cache, *m_index);
    });
}

TmLookup::~TmLookup() = default;

std::vector<TmMatch> TmLookup::search(const QString& sourceText, const QString& sourceLang, const QString& targetLang,
                                      int limit, double threshold) {
    const auto use = m_use.claim();
    return db::guarded(m_path, [&] { return m_reader->search(sourceText, sourceLang, targetLang, limit, threshold); });
}

std::vector<std::optional<TmMatch>> TmLookup::bestMatches(const std::vector<QString>& sourceTexts,
                                                          const QString& sourceLang, const QString& targetLang,
                                                          double threshold, const TmIndexSnapshot* index) {
    const auto use = m_use.claim();
    return db::guarded(m_path,
                       [&] { return m_reader->bestMatches(sourceTexts, sourceLang, targetLang, threshold, index); });
}

std::shared_ptr<const TmIndexSnapshot> TmLookup::indexSnapshot(const QString& sourceLang, const QString& targetLang) {
    const auto use = m_use.claim();
    return db::guarded(m_path, [&] { return std::make_shared<const TmIndexSnapshot>(*m_db, sourceLang, targetLang); });
}

qint64 TmLookup::count() {
    const auto use = m_use.claim();
    return db::guarded(m_path, [&] { return m_reader->count(); });
}

std::unique_ptr<TranslationMemory> createTranslationMemory(const QString& dataFolder) {
    return std::make_unique<SqliteTranslationMemory>(QDir(dataFolder).filePath(QStringLiteral("tm.db")));
}

}  // namespace lumo
