#include "memory/translation_memory.h"

#include "domain/errors.h"
#include "domain/text_normalization.h"
#include "memory/sqlite_support.h"
#include "memory/tm_candidate_index.h"

#include <QBuffer>
#include <QDir>
#include <SQLiteCpp/Statement.h>

namespace lumo {

namespace {

// The described caps of a lookup.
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
    e.projectId = db::optionalText(s.getColumn("project_id"));
    e.createdAt = db::parseTimestampText(db::requiredText(s.getColumn("created_at")));
    if (const auto lastUsed = db::optionalText(s.getColumn("last_used_at"))) db::parseTimestampText(*lastUsed);
    e.useCount = s.getColumn("use_count").getInt64();  // NULL reads as 0
    return e;
}

void readAll(SQLite::Statement& s, std::vector<TmEntry>& into) {
    while (s.executeStep()) into.push_back(readEntry(s));
}

// Pairs of a batch are written this many at a time, sorted by the unique key
// of "tm_entries", so the inserts sweep its indexes in order instead of
// jumping around a table of a million rows.
constexpr size_t kSortedChunk = 100000;

QString placeholders(size_t n) {
    QString out;
    for (size_t i = 0; i < n; ++i) out += i ? QStringLiteral(", ?") : QStringLiteral("?");
    return out;
}

}  // namespace

// The write path: the upsert of one pair with its lookup-index postings, and
// the one transaction around each batch.
//
// The described token table "tm_tokens" is created (so programs that expect it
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
        db.exec("BEGIN IMMEDIATE");
        try {
            work();
            _writeQueued();
            m_index.finishBatch();
            db.exec("COMMIT");
        } catch (...) {
            m_queued.clear();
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

    // One pair to write, with what the store and its index derive from the
    // source. prepare() is pure, so it may run on any thread.
    struct Pair {
        std::optional<QString> projectId;
        QString sourceText, sourceLang, targetText, targetLang;
        TmCandidateIndex::IndexedSource source;
    };
    static Pair prepare(const std::optional<QString>& projectId, const QString& sourceText, const QString& sourceLang,
                        const QString& targetText, const QString& targetLang) {
        return {projectId, sourceText, sourceLang, targetText, targetLang,
                TmCandidateIndex::IndexedSource::of(normalizeForMatch(sourceText))};
    }

    // The same entry is the one with equal normalised source and exactly equal
    // language codes: it gets the new texts and project, keeping its id,
    // creation time and use count. Otherwise a new entry is stored.
    TmEntry upsert(const Pair& pair) { return _upsert(pair, db::newEntryId()); }

    // upsert() later in the same transaction, when the caller does not need the
    // stored entry. Pairs with the same key keep their order, so the later one
    // still wins; pairs with different keys do not affect each other.
    void queue(Pair&& pair) {
        m_queued.push_back(std::move(pair));
        if (m_queued.size() >= kSortedChunk) _writeQueued();
    }

private:
    void _writeQueued() {
        // Sorted by the unique key, equal keys in queue order. The first eight
        // code units, packed, settle most comparisons without touching the texts.
        struct Key {
            quint64 head[2] = {0, 0};
            size_t index;
        };
        std::vector<Key> keys(m_queued.size());
        for (size_t i = 0; i < m_queued.size(); ++i) {
            const QString& norm = m_queued[i].source.norm;
            keys[i].index = i;
            for (qsizetype u = 0; u < std::min<qsizetype>(norm.size(), 8); ++u)
                keys[i].head[u / 4] |= quint64(norm[u].unicode()) << (16 * (3 - u % 4));
        }
        std::sort(keys.begin(), keys.end(), [&](const Key& x, const Key& y) {
            if (x.head[0] != y.head[0]) return x.head[0] < y.head[0];
            if (x.head[1] != y.head[1]) return x.head[1] < y.head[1];
            const Pair& a = m_queued[x.index];
            const Pair& b = m_queued[y.index];
            if (const int c = QStringView(a.source.norm).compare(b.source.norm); c != 0) return c < 0;
            if (a.sourceLang != b.sourceLang) return a.sourceLang < b.sourceLang;
            if (a.targetLang != b.targetLang) return a.targetLang < b.targetLang;
            return x.index < y.index;
        });
        // Fresh random ids, handed out in their own order: each is as random as
        // ever, and the primary-key index is swept in order too.
        std::vector<QString> ids(m_queued.size());
        for (QString& id : ids) id = db::newEntryId();
        std::sort(ids.begin(), ids.end());
        for (size_t i = 0; i < keys.size(); ++i) _upsert(m_queued[keys[i].index], ids[i]);
        m_queued.clear();
    }

    TmEntry _upsert(const Pair& p, const QString& newId) {
        TmEntry entry;
        entry.id = newId;
        entry.sourceLang = p.sourceLang;
        entry.targetLang = p.targetLang;
        entry.sourceText = p.sourceText;
        entry.targetText = p.targetText;
        entry.sourceNorm = p.source.norm;
        entry.projectId = p.projectId;
        const QString now = db::currentTimestampText();
        // OR IGNORE rather than an upsert clause: nothing can abort half-way, so
        // SQLite keeps no statement journal for the insert. Only the unique key
        // can conflict (the id is a fresh random UUID).
        auto& insert = m_cache(
            "INSERT OR IGNORE INTO tm_entries (id, source_lang, target_lang, source_text, target_text, source_norm, "
            "project_id, created_at, last_used_at, use_count) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, 0)");
        db::bindAll(insert, entry.id, p.sourceLang, p.targetLang, p.sourceText, p.targetText, p.source.norm, p.projectId,
                    now, now);
        if (insert.exec() == 1) {
            entry.createdAt = db::parseTimestampText(now);
            m_index.addEntry(entry.id, p.sourceLang, p.targetLang, p.source);
            return entry;
        }
        auto& find = m_cache("SELECT * FROM tm_entries WHERE source_norm = ? AND source_lang = ? AND target_lang = ?");
        db::bindAll(find, p.source.norm, p.sourceLang, p.targetLang);
        if (!find.executeStep()) throw StateError(QStringLiteral("tm_entries lost a row inside a transaction"));
        TmEntry existing = readEntry(find);
        find.tryReset();
        auto& update = m_cache("UPDATE tm_entries SET source_text = ?, target_text = ?, last_used_at = ?, "
                               "project_id = ? WHERE id = ?");
        db::bindAll(update, p.sourceText, p.targetText, now, p.projectId, existing.id);
        update.exec();
        // Same normalised source, same words: the lookup index stays as it is.
        existing.sourceText = p.sourceText;
        existing.targetText = p.targetText;
        existing.projectId = p.projectId;
        return existing;
    }

    db::StatementCache& m_cache;
    TmCandidateIndex& m_index;
    std::vector<Pair> m_queued;
};

TmxImportResult TranslationMemory::importTmx(const QByteArray& bytes) {
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    return importTmx(buffer);
}

SqliteTranslationMemory::SqliteTranslationMemory(const QString& path) : m_path(path) {
    m_db = db::openStoreDatabase(path);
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
            "use_count INTEGER NOT NULL DEFAULT 0, UNIQUE(source_norm, source_lang, target_lang))");
        m_db->exec("CREATE TABLE IF NOT EXISTS tm_tokens (entry_id TEXT NOT NULL, token TEXT NOT NULL, "
                   "PRIMARY KEY (entry_id, token))");
        m_db->exec("CREATE INDEX IF NOT EXISTS idx_tm_token ON tm_tokens(token)");
        m_db->exec("CREATE INDEX IF NOT EXISTS idx_tm_norm ON tm_entries(source_norm)");
        // Not part of the described schema: lets the recency fallback read the
        // newest entries of a pair instead of sorting the whole table.
        m_db->exec("CREATE INDEX IF NOT EXISTS idx_tm_recent ON tm_entries(source_lang, target_lang, last_used_at)");
        // Written only when it differs, so opening a memory while another
        // program writes to it does not need the write lock.
        if (m_db->execAndGet("PRAGMA user_version").getInt() != 1) m_db->exec("PRAGMA user_version = 1");
        m_cache = std::make_unique<db::StatementCache>(*m_db);
        m_index = std::make_unique<TmCandidateIndex>(*m_cache);
        m_writer = std::make_unique<TmWriter>(*m_cache, *m_index);
        if (!m_index->inSync()) m_writer->inTransaction([&] { m_index->rebuild(); });
    });
}

SqliteTranslationMemory::~SqliteTranslationMemory() = default;

TmEntry SqliteTranslationMemory::add(const QString& sourceText, const QString& sourceLang, const QString& targetText,
                                     const QString& targetLang, const std::optional<QString>& projectId) {
    return db::guarded(m_path, [&] {
        TmEntry stored;
        const TmWriter::Pair pair = TmWriter::prepare(projectId, sourceText, sourceLang, targetText, targetLang);
        m_writer->inTransaction([&] { stored = m_writer->upsert(pair); });
        return stored;
    });
}

void SqliteTranslationMemory::addMany(const std::vector<TmEntry>& entries) {
    db::guarded(m_path, [&] {
        m_writer->inTransaction([&] {
            for (const TmEntry& e : entries)
                m_writer->queue(TmWriter::prepare(e.projectId, e.sourceText, e.sourceLang, e.targetText, e.targetLang));
        });
    });
}

TmxImportResult SqliteTranslationMemory::importTmx(QIODevice& device, const TmxLimits& limits) {
    return db::guarded(m_path, [&] {
        QStringList warnings;
        TmxImportResult result;
        // Pairs go to the store as they are read, inside the one transaction,
        // so a file of any size needs no list of its pairs in memory; a read
        // failure rolls everything back.
        m_writer->inTransaction([&] {
            readTmx(device, warnings, [&](TmxPair&& p) {
                m_writer->queue(
                    TmWriter::prepare(std::nullopt, p.sourceText, p.sourceLang, p.targetText, p.targetLang));
                ++result.imported;
            }, limits);
        });
        result.skipped = int(warnings.size());
        return result;
    });
}

// The candidates of a lookup: the exact entries, then the token candidates of
// the lookup index, and when both steps found nothing, the most recently
// written or used entries of the pair. Token candidates are scored on their
// normalised source first and read whole only when they can still be among
// the first limit matches: the ranking would drop the others anyway.
std::vector<TmEntry> SqliteTranslationMemory::_candidates(const QString& norm, const QString& sourceLang,
                                                          const QString& targetLang, int limit, double threshold) {
    std::vector<TmEntry> candidates;
    auto& exact = (*m_cache)("SELECT * FROM tm_entries WHERE source_norm = ? AND source_lang = ? AND target_lang = ?");
    db::bindAll(exact, norm, sourceLang, targetLang);
    readAll(exact, candidates);
    QSet<QString> exactIds;
    for (const TmEntry& e : candidates) exactIds.insert(e.id);

    const MatchFeatures query = MatchFeatures::ofNormalized(norm);
    const auto tokenCandidates = m_index->candidates(sourceLang, targetLang, query, exactIds, kTokenCandidates);
    std::vector<std::pair<double, QString>> passing;
    for (const auto& c : tokenCandidates) {
        const double score = similarity(query, MatchFeatures::ofNormalized(c.sourceNorm));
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
        const QString sql = QStringLiteral("SELECT * FROM tm_entries WHERE id IN (") + placeholders(ids.size()) +
                            QStringLiteral(") AND +source_lang = ? AND +target_lang = ?");
        SQLite::Statement rows(*m_db, sql.toStdString());
        int index = 0;
        for (const QString& id : ids) db::bindValue(rows, ++index, id);
        db::bindValue(rows, ++index, sourceLang);
        db::bindValue(rows, ++index, targetLang);
        readAll(rows, candidates);
    }
    if (candidates.empty() && tokenCandidates.empty()) {
        auto& recent = (*m_cache)("SELECT * FROM tm_entries WHERE source_lang = ? AND target_lang = ? "
                                  "ORDER BY last_used_at DESC LIMIT " + std::to_string(kRecentCandidates));
        db::bindAll(recent, sourceLang, targetLang);
        readAll(recent, candidates);
    }
    return candidates;
}

std::vector<TmMatch> SqliteTranslationMemory::search(const QString& sourceText, const QString& sourceLang,
                                                     const QString& targetLang, int limit, double threshold) {
    const QString norm = normalizeForMatch(sourceText);
    if (norm.isEmpty()) return {};
    return db::guarded(m_path, [&] {
        const std::vector<TmEntry> candidates = _candidates(norm, sourceLang, targetLang, limit, threshold);
        m_cache->resetAll();  // no statement keeps a read open between lookups
        return rankMatches(sourceText, candidates, limit, threshold);
    });
}

void SqliteTranslationMemory::markUsed(const QString& id) {
    db::guarded(m_path, [&] {
        auto& update = (*m_cache)("UPDATE tm_entries SET use_count = use_count + 1, last_used_at = ? WHERE id = ?");
        db::bindAll(update, db::currentTimestampText(), id);
        update.exec();
    });
}

qint64 SqliteTranslationMemory::count() {
    return db::guarded(m_path, [&]() -> qint64 {
        SQLite::Statement query(*m_db, "SELECT COUNT(*) AS c FROM tm_entries");
        if (!query.executeStep() || query.getColumn("c").isNull()) return 0;
        return query.getColumn("c").getInt64();
    });
}

QByteArray SqliteTranslationMemory::exportTmx(const std::optional<QString>& sourceLang,
                                              const std::optional<QString>& targetLang) {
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

std::unique_ptr<TranslationMemory> createTranslationMemory(const QString& dataFolder) {
    return std::make_unique<SqliteTranslationMemory>(QDir(dataFolder).filePath(QStringLiteral("tm.db")));
}

}  // namespace lumo
