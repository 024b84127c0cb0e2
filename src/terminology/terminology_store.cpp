#include "terminology/terminology_store.h"

#include "db/sqlite_support.h"
#include "domain/errors.h"
#include "domain/messages.h"
#include "domain/text_encoding.h"
#include "domain/text_normalization.h"
#include "terminology/glossary_csv.h"

#include <QDir>
#include <SQLiteCpp/Statement.h>
#include <SQLiteCpp/Transaction.h>

namespace lumo {

namespace {

constexpr int kSchemaVersion = 2;

constexpr const char* kCreateTermsV2 =
    "CREATE TABLE IF NOT EXISTS terms_v2 ("
    "id TEXT PRIMARY KEY, source_lang TEXT NOT NULL, target_lang TEXT NOT NULL, "
    "source_term TEXT NOT NULL, target_term TEXT NOT NULL, source_norm TEXT NOT NULL, "
    "definition TEXT, forbidden INTEGER NOT NULL DEFAULT 0, case_sensitive INTEGER NOT NULL DEFAULT 0, "
    "project_id TEXT NOT NULL DEFAULT '', created_at TEXT NOT NULL, updated_at TEXT NOT NULL, "
    "UNIQUE(source_norm, source_lang, target_lang, project_id))";

// Columns an older glossary table must have to be carried over.
constexpr const char* kOldColumns[] = {"id",         "source_lang",    "target_lang", "source_term",
                                       "target_term", "source_norm",    "definition",  "forbidden",
                                       "case_sensitive", "project_id", "created_at",  "updated_at"};


Term readTerm(const SQLite::Statement& s) {
    Term t;
    t.id = db::requiredText(s.getColumn("id"));
    t.sourceLang = db::requiredText(s.getColumn("source_lang"));
    t.targetLang = db::requiredText(s.getColumn("target_lang"));
    t.sourceTerm = db::requiredText(s.getColumn("source_term"));
    t.targetTerm = db::requiredText(s.getColumn("target_term"));
    t.sourceNorm = db::requiredText(s.getColumn("source_norm"));
    t.definition = db::optionalText(s.getColumn("definition"));
    t.forbidden = s.getColumn("forbidden").getInt() == 1;
    t.caseSensitive = s.getColumn("case_sensitive").getInt() == 1;
    const QString project = db::requiredText(s.getColumn("project_id"));
    if (!project.isEmpty()) t.projectId = project;
    t.createdAt = db::parseTimestampText(db::requiredText(s.getColumn("created_at")));
    db::parseTimestampText(db::requiredText(s.getColumn("updated_at")));  // a malformed one fails the read too
    return t;
}

}  // namespace

SqliteTerminologyStore::SqliteTerminologyStore(const QString& path) : m_path(path) {
    m_db = db::openStoreDatabase(path);
    db::guarded(m_path, [&] {
        _migrate();
        m_db->exec("CREATE INDEX IF NOT EXISTS idx_terms_lang ON terms(source_lang, target_lang)");
        m_db->exec("CREATE INDEX IF NOT EXISTS idx_terms_norm ON terms(source_norm)");
    });
}

SqliteTerminologyStore::~SqliteTerminologyStore() = default;

// Brings an older glossary (schema 0 or 1: project ids may be NULL) to schema 2.
// Every step is repeatable from any intermediate state, and the whole upgrade
// runs in one transaction, so a failure leaves the old database as it was.
void SqliteTerminologyStore::_migrate() {
    if (m_db->execAndGet("PRAGMA user_version").getInt() >= kSchemaVersion) return;
    SQLite::Transaction transaction(*m_db, SQLite::TransactionBehavior::IMMEDIATE);
    m_db->exec(kCreateTermsV2);
    if (m_db->tableExists("terms")) {
        const QStringList present = db::columnNames(*m_db, "terms");
        for (const char* column : kOldColumns)
            if (!present.contains(QLatin1String(column)))
                throw FormatError(
                    messages::glossaryUpgradeColumnMissing(QFileInfo(m_path).fileName(), QLatin1String(column)));
        // Older global terms get the empty project id; rows that collide under
        // the new unique constraint are dropped; missing flags and update times
        // get their defaults instead of losing the row.
        m_db->exec(
            "INSERT OR IGNORE INTO terms_v2 (id, source_lang, target_lang, source_term, target_term, source_norm, "
            "definition, forbidden, case_sensitive, project_id, created_at, updated_at) "
            "SELECT id, source_lang, target_lang, source_term, target_term, source_norm, definition, "
            "COALESCE(forbidden, 0), COALESCE(case_sensitive, 0), COALESCE(project_id, ''), created_at, "
            "COALESCE(updated_at, created_at) FROM terms");
        m_db->exec("DROP TABLE terms");
    }
    m_db->exec("ALTER TABLE terms_v2 RENAME TO terms");
    m_db->exec("PRAGMA user_version = 2");
    transaction.commit();
}

Term SqliteTerminologyStore::_upsert(const TermInput& in) {
    Term t;
    t.sourceLang = in.sourceLang;
    t.targetLang = in.targetLang;
    t.sourceTerm = in.sourceTerm;
    t.targetTerm = in.targetTerm;
    t.sourceNorm = normalizeForMatch(in.sourceTerm);
    t.definition = in.definition;
    t.forbidden = in.forbidden;
    t.caseSensitive = in.caseSensitive;
    t.projectId = in.projectId;
    const QString now = db::currentTimestampText();
    const QString pid = in.projectId.value_or(QString());

    SQLite::Statement find(*m_db,
                           "SELECT * FROM terms WHERE source_norm = ? AND source_lang = ? AND target_lang = ? "
                           "AND project_id = ?");
    db::bindAll(find, t.sourceNorm, t.sourceLang, t.targetLang, pid);
    if (find.executeStep()) {
        const Term existing = readTerm(find);
        t.id = existing.id;
        t.projectId = existing.projectId;
        t.createdAt = existing.createdAt;
        SQLite::Statement update(*m_db,
                                 "UPDATE terms SET source_term = ?, target_term = ?, definition = ?, forbidden = ?, "
                                 "case_sensitive = ?, updated_at = ? WHERE id = ?");
        db::bindAll(update, t.sourceTerm, t.targetTerm, t.definition, int(t.forbidden), int(t.caseSensitive), now, t.id);
        update.exec();
        return t;
    }
    t.id = db::newEntryId();
    t.createdAt = db::parseTimestampText(now);
    SQLite::Statement insert(*m_db,
                             "INSERT INTO terms (id, source_lang, target_lang, source_term, target_term, source_norm, "
                             "definition, forbidden, case_sensitive, project_id, created_at, updated_at) "
                             "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
    db::bindAll(insert, t.id, t.sourceLang, t.targetLang, t.sourceTerm, t.targetTerm, t.sourceNorm, t.definition,
                int(t.forbidden), int(t.caseSensitive), pid, now, now);
    insert.exec();
    return t;
}

Term SqliteTerminologyStore::add(const TermInput& input) {
    return db::guarded(m_path, [&] { return _upsert(input); });
}

std::vector<Term> SqliteTerminologyStore::addMany(const std::vector<TermInput>& inputs) {
    return db::guarded(m_path, [&] {
        std::vector<Term> stored;
        stored.reserve(inputs.size());
        SQLite::Transaction transaction(*m_db, SQLite::TransactionBehavior::IMMEDIATE);
        for (const TermInput& input : inputs) stored.push_back(_upsert(input));
        transaction.commit();
        return stored;
    });
}

std::vector<Term> SqliteTerminologyStore::list(const QString& sourceLang, const QString& targetLang,
                                               const std::optional<QString>& projectId) {
    return db::guarded(m_path, [&] {
        std::string sql = "SELECT * FROM terms WHERE source_lang = ? AND target_lang = ?";
        if (projectId) sql += " AND (project_id = '' OR project_id = ?)";
        sql += " ORDER BY source_term";
        SQLite::Statement query(*m_db, sql);
        db::bindAll(query, sourceLang, targetLang);
        if (projectId) db::bindValue(query, 3, *projectId);
        std::vector<Term> terms;
        while (query.executeStep()) terms.push_back(readTerm(query));
        return terms;
    });
}

void SqliteTerminologyStore::deleteTerm(const QString& id) {
    db::guarded(m_path, [&] {
        SQLite::Statement remove(*m_db, "DELETE FROM terms WHERE id = ?");
        db::bindAll(remove, id);
        remove.exec();
    });
}

qint64 SqliteTerminologyStore::count(const std::optional<QString>& projectId) {
    return db::guarded(m_path, [&]() -> qint64 {
        SQLite::Statement query(*m_db, projectId ? "SELECT COUNT(*) AS c FROM terms WHERE project_id = '' OR project_id = ?"
                                                 : "SELECT COUNT(*) AS c FROM terms");
        if (projectId) db::bindAll(query, *projectId);
        if (!query.executeStep() || query.getColumn("c").isNull()) return 0;
        return query.getColumn("c").getInt64();
    });
}

CsvImportResult SqliteTerminologyStore::importCsv(const QByteArray& bytes, const QString& sourceLang,
                                                  const QString& targetLang, const std::optional<QString>& projectId) {
    const std::vector<QStringList> records = parseCsv(decodeTextFile(bytes));
    CsvImportResult result;
    if (records.empty()) return result;
    size_t first = 0;
    for (const QString& name : records.front()) {
        const QString key = name.trimmed().toLower();
        if (key == u"source" || key == u"source_term") first = 1;
    }
    std::vector<TermInput> inputs;
    for (size_t i = first; i < records.size(); ++i) {
        const QStringList& r = records[i];
        if (r.size() < 2 || r[0].trimmed().isEmpty() || r[1].trimmed().isEmpty()) {
            ++result.skipped;
            continue;
        }
        TermInput in{r[0].trimmed(), r[1].trimmed(), sourceLang, targetLang, std::nullopt, false, false, projectId};
        if (r.size() >= 3 && !r[2].trimmed().isEmpty()) in.definition = r[2].trimmed();
        if (r.size() >= 4) {
            const QString flag = r[3].trimmed().toLower();
            in.forbidden = flag == u"1" || flag == u"true" || flag == u"yes" || flag == QStringLiteral("بله");
        }
        inputs.push_back(std::move(in));
    }
    addMany(inputs);
    result.imported = static_cast<int>(inputs.size());
    return result;
}

QByteArray SqliteTerminologyStore::exportCsv(const QString& sourceLang, const QString& targetLang) {
    std::vector<QStringList> records{{QStringLiteral("source"), QStringLiteral("target"),
                                      QStringLiteral("definition"), QStringLiteral("forbidden")}};
    for (const Term& t : list(sourceLang, targetLang))
        records.push_back({t.sourceTerm, t.targetTerm, t.definition.value_or(QString()),
                           t.forbidden ? QStringLiteral("1") : QStringLiteral("0")});
    return buildCsv(records).toUtf8();
}

std::unique_ptr<TerminologyStore> createTerminologyStore(const QString& dataFolder) {
    return std::make_unique<SqliteTerminologyStore>(QDir(dataFolder).filePath(QStringLiteral("terms.db")));
}

}  // namespace lumo
