#include "projects/sqlite_project_store.h"

#include "db/sqlite_support.h"
#include "domain/errors.h"
#include "domain/file_io.h"
#include "domain/messages.h"
#include "filters/document_import.h"
#include "projects/package_paths.h"
#include "projects/runs_json.h"
#include "projects/stored_time.h"
#include "projects/sync_keys.h"

#include <SQLiteCpp/SQLiteCpp.h>
#include <sqlite3.h>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSet>
#include <QUuid>

namespace lumo {

namespace {

using Db = SQLite::Database;

const QString kSourceFile = QStringLiteral("source.xlf");
const QString kProjectDb = QStringLiteral("project.db");
const QString kPending = QStringLiteral("pending");
constexpr int kBusyTimeoutMs = 5000;
constexpr int kRecentLimit = 20;

// ---- plumbing -----------------------------------------------------------------

std::string utf8(const QString& text) { return text.toStdString(); }
using db::optionalText;
QString text(const SQLite::Column& column) { return db::requiredText(column); }
void bindOptional(SQLite::Statement& st, int index, const std::optional<QString>& value) { db::bindValue(st, index, value); }

const QString kAppDb = QStringLiteral("app.db");

// Runs f, turning SQLite's own exceptions into the product's IoError named
// after the database file that was being used (a busy or locked file gets the
// Persian explanation the other stores give).
template <class F>
auto guarded(const QString& databaseName, F&& f) -> decltype(f()) {
    return db::guarded(databaseName, std::forward<F>(f));
}

// Project ids are UUIDs the store made; anything else (say "../x" typed on a
// command line) must never become a path.
bool isSafeProjectId(const QString& id) {
    if (id.isEmpty() || id.size() > 64) return false;
    for (const QChar c : id)
        if (!(c.isLetterOrNumber() && c.unicode() < 128) && c != u'-' && c != u'_') return false;
    return true;
}

QString newProjectId() { return QUuid::createUuid().toString(QUuid::WithoutBraces); }

// A project folder made for a new project. Unless kept, it is removed with
// everything in it when the creation fails, so a failed import leaves no
// unlisted folder behind.
class NewProjectFolder {
public:
    explicit NewProjectFolder(QString path) : m_path(std::move(path)) {
        if (!QDir().mkpath(m_path)) throw IoError(messages::folderNotCreated(QDir::toNativeSeparators(m_path)));
    }
    ~NewProjectFolder() {
        if (!m_kept) QDir(m_path).removeRecursively();
    }
    NewProjectFolder(const NewProjectFolder&) = delete;
    NewProjectFolder& operator=(const NewProjectFolder&) = delete;
    QString filePath(const QString& name) const { return QDir(m_path).filePath(name); }
    void keep() { m_kept = true; }

private:
    QString m_path;
    bool m_kept = false;
};

// ---- project databases --------------------------------------------------------

std::unique_ptr<Db> openProjectDb(const QString& path, bool create) {
    const int flags = SQLite::OPEN_READWRITE | (create ? SQLite::OPEN_CREATE : 0);
    auto db = std::make_unique<Db>(QFile::encodeName(path).toStdString(), flags, kBusyTimeoutMs);
    // A project database may come from a package made elsewhere: its schema
    // is not trusted to run functions, and it cannot be made to corrupt itself.
    sqlite3_db_config(db->getHandle(), SQLITE_DBCONFIG_DEFENSIVE, 1, nullptr);
    db->exec("PRAGMA trusted_schema = OFF");
    // A commit is atomic either way; it reaches the disk at the latest when
    // the connection closes (the last one checkpoints and syncs the file),
    // which every operation does before it returns.
    db->exec("PRAGMA synchronous = NORMAL");
    return db;
}

// Databases made before sync existed lack the sync columns.
void ensureSegmentColumns(Db& db) {
    const QStringList names = db::columnNames(db, "segments");
    if (!names.contains(QLatin1String("synced_revision")))
        db.exec("ALTER TABLE segments ADD COLUMN synced_revision INTEGER NOT NULL DEFAULT 0");
    if (!names.contains(QLatin1String("dirty")))
        db.exec("ALTER TABLE segments ADD COLUMN dirty INTEGER NOT NULL DEFAULT 0");
}

// Counting translated rows after every autosave reads this index instead of
// every row; databases made before it get it on their next open.
void ensureStateIndex(Db& db) { db.exec("CREATE INDEX IF NOT EXISTS idx_segments_state ON segments(state)"); }

// Typed text not committed yet, one row per segment; databases made before it get it when first used.
void ensureUncommittedTable(Db& db) {
    db.exec(
        "CREATE TABLE IF NOT EXISTS uncommitted (id TEXT PRIMARY KEY, file_id TEXT NOT NULL, unit_id TEXT NOT NULL, "
        "mid TEXT, text TEXT NOT NULL, updated_at TEXT NOT NULL)");
}

void createProjectSchema(Db& db) {
    db.exec("PRAGMA journal_mode=WAL");
    db.exec(
        "CREATE TABLE IF NOT EXISTS files (id TEXT PRIMARY KEY, name TEXT, source_lang TEXT, target_lang TEXT, "
        "encoding TEXT, has_bom INTEGER, unit_count INTEGER)");
    db.exec(
        "CREATE TABLE IF NOT EXISTS segments (id TEXT PRIMARY KEY, file_id TEXT NOT NULL, unit_id TEXT NOT NULL, "
        "mid TEXT, ordinal INTEGER NOT NULL, source_text TEXT NOT NULL, target_text TEXT NOT NULL, "
        "target_runs TEXT NOT NULL, state TEXT NOT NULL, locked INTEGER NOT NULL DEFAULT 0, note TEXT, "
        "revision INTEGER NOT NULL DEFAULT 0, synced_revision INTEGER NOT NULL DEFAULT 0, "
        "dirty INTEGER NOT NULL DEFAULT 0, updated_at TEXT NOT NULL)");
    db.exec("CREATE INDEX IF NOT EXISTS idx_segments_ordinal ON segments(ordinal)");
    ensureStateIndex(db);
    ensureSegmentColumns(db);
    db.exec("CREATE TABLE IF NOT EXISTS meta (key TEXT PRIMARY KEY, value TEXT)");
    ensureUncommittedTable(db);
    db.exec("PRAGMA user_version = 1");
}

QString segmentRowId(const SegmentRef& ref) {
    return ref.fileId + QChar(1) + ref.unitId + QChar(1) + ref.mid.value_or(QString());
}

// Binds the columns id .. note (1-11), revision (12) and updated_at (13).
void bindSegmentRow(SQLite::Statement& st, const Segment& s, int revision, const std::string& stamp) {
    st.bind(1, utf8(segmentRowId(s.ref())));
    st.bind(2, utf8(s.ref().fileId));
    st.bind(3, utf8(s.ref().unitId));
    bindOptional(st, 4, s.ref().mid);
    st.bind(5, s.ordinal());
    st.bind(6, utf8(s.sourceText()));
    st.bind(7, utf8(s.targetText()));
    st.bind(8, runsToJson(s.target()));
    st.bind(9, utf8(storageKey(s.state())));
    st.bind(10, s.locked() ? 1 : 0);
    bindOptional(st, 11, s.note());
    st.bind(12, revision);
    st.bind(13, stamp);
}

void writeDocumentToDb(Db& db, const XliffDocument& document) {
    SQLite::Statement file(db,
                           "INSERT OR REPLACE INTO files (id, name, source_lang, target_lang, encoding, has_bom, "
                           "unit_count) VALUES (?, ?, ?, ?, ?, ?, ?)");
    for (const XliffFileInfo& f : document.files()) {
        file.bind(1, utf8(f.id));
        bindOptional(file, 2, f.original);
        file.bind(3, utf8(f.sourceLanguage));
        bindOptional(file, 4, f.targetLanguage);
        file.bind(5, utf8(encodingName(document.encoding())));
        file.bind(6, document.hasBom() ? 1 : 0);
        file.bind(7, f.unitCount);
        file.exec();
        file.reset();
    }
    const std::string stamp = utf8(db::currentTimestampText());
    SQLite::Statement insert(db,
                             "INSERT INTO segments (id, file_id, unit_id, mid, ordinal, source_text, target_text, "
                             "target_runs, state, locked, note, revision, updated_at) "
                             "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
    for (const Segment& s : document.segments()) {
        bindSegmentRow(insert, s, 0, stamp);
        insert.exec();
        insert.reset();
    }
}

void setMeta(Db& db, const char* key, const std::string& value) {
    SQLite::Statement st(db,
                         "INSERT INTO meta (key, value) VALUES (?, ?) "
                         "ON CONFLICT(key) DO UPDATE SET value = excluded.value");
    st.bind(1, key);
    st.bind(2, value);
    st.exec();
}

// The stored number, or 0 when the key is missing or holds no number.
int readMetaNumber(Db& db, const char* key) {
    SQLite::Statement st(db, "SELECT value FROM meta WHERE key = ?");
    st.bind(1, key);
    if (!st.executeStep()) return 0;
    bool ok = false;
    const int value = text(st.getColumn(0)).toInt(&ok);
    return ok ? value : 0;
}

constexpr const char* kCursorKey = "cursor_ordinal";
constexpr const char* kExportPendingKey = "export_pending";
// 1 when the translator switched off filling repetitions; absent or 0: on.
constexpr const char* kRepetitionsOffKey = "repetitions_off";
// The rule the project's inline tags were made by. Projects made since the
// rule by formatting came record "formatting"; a database without the key
// (every project made before, and packages of those projects) is rebuilt
// under the every-run rule its stored targets were tagged by.
constexpr const char* kInlineTagsKey = "inline_tags";
constexpr const char* kTagsByFormatting = "formatting";

void recordInlineTagRule(Db& db) { setMeta(db, kInlineTagsKey, kTagsByFormatting); }

InlineTagRule readInlineTagRule(Db& db) {
    SQLite::Statement st(db, "SELECT value FROM meta WHERE key = ?");
    st.bind(1, kInlineTagsKey);
    const bool byFormatting = st.executeStep() && !st.getColumn(0).isNull() && st.getColumn(0).getString() == kTagsByFormatting;
    return byFormatting ? InlineTagRule::byFormatting : InlineTagRule::everyRun;
}

void setCursor(Db& db, int ordinal) { setMeta(db, kCursorKey, std::to_string(ordinal)); }

std::vector<UncommittedText> readUncommitted(Db& db) {
    std::vector<UncommittedText> texts;
    SQLite::Statement st(db, "SELECT file_id, unit_id, mid, text FROM uncommitted");
    while (st.executeStep()) {
        SegmentRef ref{text(st.getColumn(0)), text(st.getColumn(1)),
                       st.getColumn(2).isNull() ? std::nullopt : std::optional<QString>(text(st.getColumn(2)))};
        texts.push_back({std::move(ref), text(st.getColumn(3))});
    }
    return texts;
}

// A project database's schema, document and cursor 0, all or nothing.
void writeNewProjectDb(const QString& path, const XliffDocument& document) {
    const auto db = openProjectDb(path, true);
    createProjectSchema(*db);
    SQLite::Transaction tx(*db, SQLite::TransactionBehavior::IMMEDIATE);
    writeDocumentToDb(*db, document);
    setCursor(*db, 0);
    recordInlineTagRule(*db);
    tx.commit();
}

struct SegmentCounts {
    int total = 0;
    int translated = 0;
};

SegmentCounts countSegments(Db& db, const char* translatedCondition) {
    // Two counts, not one pass with a CASE: each is answered from an index
    // without reading a row.
    const auto count = [&db](const std::string& sql) {
        SQLite::Statement st(db, sql);
        st.executeStep();
        return st.getColumn(0).getInt();
    };
    return {count("SELECT COUNT(*) FROM segments"),
            count(std::string("SELECT COUNT(*) FROM segments WHERE ") + translatedCondition)};
}
constexpr const char* kTranslatedState = "state IN ('translated', 'reviewed', 'approved')";
constexpr const char* kNonEmptyTarget = "target_text <> ''";

// The stored part of a segment that is laid over a rebuilt document.
struct StoredRow {
    std::string targetRuns;  // UTF-8 JSON
    QString state;
    std::optional<QString> note;
    bool locked = false;
};

QHash<QString, StoredRow> readStoredRows(Db& db) {
    QHash<QString, StoredRow> rows;
    SQLite::Statement st(db, "SELECT id, target_runs, state, note, locked FROM segments");
    while (st.executeStep())
        rows.insert(text(st.getColumn(0)), StoredRow{st.getColumn(1).getString(), text(st.getColumn(2)),
                                                     optionalText(st.getColumn(3)), st.getColumn(4).getInt() == 1});
    return rows;
}

// A row whose target or state differs from the rebuilt document's is an edit
// kept only in the database: it counts as one change, so that saving into the
// source's own format (which writes changed segments only) carries it.
void layStoredRows(XliffDocument& document, const QHash<QString, StoredRow>& rows) {
    for (Segment& s : document.segments()) {
        const auto it = rows.constFind(segmentRowId(s.ref()));
        if (it == rows.constEnd()) continue;
        const SegmentState state = stateFromStorageKey(it->state);
        const bool edited = state != s.state() || runsToJson(s.target()) != it->targetRuns;
        s.setTarget(runsFromJson(it->targetRuns));
        s.setState(state);
        s.setNote(it->note);
        s.setLocked(it->locked);
        s.setChangeCount(edited ? 1 : 0);
    }
}

// The document of a stored source, read by the reader that imported it. A
// format this build does not know is read as XLIFF, the form every import
// of an unknown kind took. Optional content (headers, footers, speaker
// notes) is kept where the project has rows for it, so a project keeps the
// units it was made with, and a filtered format is built between the
// project's languages with the inline tags of the rule it was made by.
std::unique_ptr<XliffDocument> rebuildStoredDocument(const QByteArray& bytes, const ProjectSummary& summary,
                                                     const QHash<QString, StoredRow>& rows, InlineTagRule tags) {
    QSet<QString> units;
    for (auto it = rows.constBegin(); it != rows.constEnd(); ++it) units.insert(it.key().section(QChar(1), 1, 1));
    LanguagePair languages;
    languages.source = summary.sourceLang;
    if (summary.targetLang) languages.target = *summary.targetLang;
    return rebuildDocument(bytes, formatFromKey(summary.sourceFormat).value_or(DocumentFormat::xliff),
                           summary.fileName, [&units](const QString& unitId) { return units.contains(unitId); },
                           languages, tags)
        .document;
}

// ---- application database ------------------------------------------------------

ProjectSummary summaryFromRow(const SQLite::Statement& row) {
    const auto column = [&row](const char* name) { return row.getColumn(name); };
    ProjectSummary s;
    s.id = text(column("id"));
    s.name = text(column("name"));
    s.fileName = text(column("file_name"));
    s.sourceLang = text(column("source_lang"));
    s.targetLang = optionalText(column("target_lang"));
    s.segmentCount = column("segment_count").getInt();
    s.translatedCount = column("translated_count").getInt();
    s.createdAt = parseTimestamp(text(column("created_at")));
    s.updatedAt = parseTimestamp(text(column("updated_at")));
    s.lastOpenedAt = parseTimestamp(text(column("last_opened_at")));
    s.sourcePath = optionalText(column("source_path"));
    const SQLite::Column format = column("source_format");
    s.sourceFormat = format.isNull() ? formatKey(DocumentFormat::xliff) : text(format);
    const SQLite::Column closed = column("closed_cleanly");
    s.closedCleanly = closed.isNull() || closed.getInt() == 1;
    return s;
}

// The last component of a path written with either separator.
QString lastComponent(const QString& path) {
    const qsizetype cut = std::max(path.lastIndexOf(u'/'), path.lastIndexOf(u'\\'));
    return path.mid(cut + 1);
}

}  // namespace

// ---- the store --------------------------------------------------------------------

SqliteProjectStore::SqliteProjectStore(const QString& dataFolder) : m_dataFolder(QDir(dataFolder).absolutePath()) {
    guarded(kAppDb, [&] {
        if (!QDir().mkpath(m_dataFolder))
            throw IoError(messages::folderNotCreated(QDir::toNativeSeparators(m_dataFolder)));
        m_appDb =
            std::make_unique<Db>(QFile::encodeName(QDir(m_dataFolder).filePath(kAppDb)).toStdString(),
                                 SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE, kBusyTimeoutMs);
        m_appDb->exec("PRAGMA journal_mode=WAL");
        m_appDb->exec(
            "CREATE TABLE IF NOT EXISTS projects (id TEXT PRIMARY KEY, name TEXT NOT NULL, file_name TEXT NOT NULL, "
            "source_path TEXT, source_lang TEXT NOT NULL, target_lang TEXT, "
            "segment_count INTEGER NOT NULL DEFAULT 0, translated_count INTEGER NOT NULL DEFAULT 0, "
            "created_at TEXT NOT NULL, updated_at TEXT NOT NULL, last_opened_at TEXT NOT NULL, "
            "closed_cleanly INTEGER NOT NULL DEFAULT 1, source_format TEXT NOT NULL DEFAULT 'xliff', "
            "remote_id TEXT, remote_revision INTEGER NOT NULL DEFAULT 0)");
        const QStringList names = db::columnNames(*m_appDb, "projects");
        if (!names.contains(QLatin1String("source_format")))
            m_appDb->exec("ALTER TABLE projects ADD COLUMN source_format TEXT NOT NULL DEFAULT 'xliff'");
        if (!names.contains(QLatin1String("remote_id")))
            m_appDb->exec("ALTER TABLE projects ADD COLUMN remote_id TEXT");
        if (!names.contains(QLatin1String("remote_revision")))
            m_appDb->exec("ALTER TABLE projects ADD COLUMN remote_revision INTEGER NOT NULL DEFAULT 0");
    });
}

SqliteProjectStore::~SqliteProjectStore() = default;

QString SqliteProjectStore::projectDirectory(const QString& projectId) const {
    if (!isSafeProjectId(projectId)) throw StateError(messages::projectNotFound(projectId));
    return QDir(m_dataFolder).filePath(QStringLiteral("projects/") + projectId);
}

QString SqliteProjectStore::_projectDbPath(const QString& projectId) const {
    return QDir(projectDirectory(projectId)).filePath(kProjectDb);
}

void SqliteProjectStore::_insertProject(const ProjectSummary& s, const QString& stamp) {
    SQLite::Statement st(*m_appDb,
                         "INSERT INTO projects (id, name, file_name, source_path, source_lang, target_lang, "
                         "segment_count, translated_count, created_at, updated_at, last_opened_at, source_format) "
                         "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
    st.bind(1, utf8(s.id));
    st.bind(2, utf8(s.name));
    st.bind(3, utf8(s.fileName));
    bindOptional(st, 4, s.sourcePath);
    st.bind(5, utf8(s.sourceLang));
    bindOptional(st, 6, s.targetLang);
    st.bind(7, s.segmentCount);
    st.bind(8, s.translatedCount);
    for (int i = 9; i <= 11; ++i) st.bind(i, utf8(stamp));
    st.bind(12, utf8(s.sourceFormat));
    st.exec();
}

namespace {
// A summary of a project made now: all three times are the stamp.
ProjectSummary newSummary(const QString& id, const QString& name, const QString& stamp) {
    ProjectSummary s;
    s.id = id;
    s.name = name;
    s.createdAt = s.updatedAt = s.lastOpenedAt = parseTimestamp(stamp);
    return s;
}
}  // namespace

PreparedProject::~PreparedProject() {
    if (!m_folder.isEmpty()) QDir(m_folder).removeRecursively();
}

PreparedProject& PreparedProject::operator=(PreparedProject&& other) noexcept {
    if (this != &other) {
        if (!m_folder.isEmpty()) QDir(m_folder).removeRecursively();
        m_id = std::move(other.m_id);
        m_folder = std::exchange(other.m_folder, QString());
    }
    return *this;
}

PreparedProject SqliteProjectStore::prepare(const XliffDocument& document, const QByteArray& sourceBytes) const {
    return guarded(kProjectDb, [&] {
        const QString id = newProjectId();
        NewProjectFolder folder(projectDirectory(id));
        writeFileFlushed(folder.filePath(kSourceFile), sourceBytes);
        writeNewProjectDb(folder.filePath(kProjectDb), document);
        folder.keep();  // from here the prepared project owns the folder
        return PreparedProject(id, projectDirectory(id));
    });
}

ProjectSession SqliteProjectStore::record(PreparedProject prepared, std::unique_ptr<XliffDocument> document,
                                          const QString& name, const QByteArray& sourceBytes,
                                          const std::optional<QString>& sourcePath, const QString& sourceFormat) {
    return guarded(kAppDb, [&] {
        const QString stamp = db::currentTimestampText();
        ProjectSummary s = newSummary(prepared.id(), name, stamp);
        s.fileName = sourcePath ? lastComponent(*sourcePath) : QString();
        const auto& files = document->files();
        s.sourceLang = files.empty() ? QStringLiteral("und") : files.front().sourceLanguage;
        s.targetLang = files.empty() ? std::nullopt : files.front().targetLanguage;
        s.segmentCount = int(document->segments().size());
        s.translatedCount = document->translatedCount();
        s.sourcePath = sourcePath;
        s.sourceFormat = sourceFormat;
        _insertProject(s, stamp);
        prepared.keep();
        return ProjectSession{std::move(s), std::move(document), sourceBytes, 0};
    });
}

ProjectSession SqliteProjectStore::createEmpty(const QString& name, const QString& sourceLang,
                                               const QString& targetLang) {
    return guarded(kAppDb, [&] {
        const QString id = newProjectId();
        NewProjectFolder folder(projectDirectory(id));
        auto document = emptyXliffDocument(sourceLang, targetLang);
        writeNewProjectDb(folder.filePath(kProjectDb), *document);

        const QString stamp = db::currentTimestampText();
        ProjectSummary s = newSummary(id, name, stamp);
        s.sourceLang = sourceLang;
        s.targetLang = targetLang;
        s.sourceFormat = kPending;
        _insertProject(s, stamp);
        folder.keep();
        return ProjectSession{std::move(s), std::move(document), QByteArray(), 0};
    });
}

ProjectSession SqliteProjectStore::attachSource(std::unique_ptr<XliffDocument> document, const QString& fileName,
                                                const QString& projectId, const QByteArray& sourceBytes,
                                                const QString& sourceFormat) {
    return guarded(kAppDb, [&] {
        std::optional<ProjectSummary> found = find(projectId);
        if (!found) throw StateError(messages::projectNotFound(projectId));
        if (found->sourceFormat != kPending) throw StateError(messages::projectHasSource(projectId));
        const QDir dir(projectDirectory(projectId));
        if (!QDir().mkpath(dir.path())) throw IoError(messages::folderNotCreated(QDir::toNativeSeparators(dir.path())));
        const QString sourcePath = dir.filePath(kSourceFile);
        writeFileFlushed(sourcePath, sourceBytes);
        try {
            // Both databases commit only after both writes succeeded, the
            // project database first, so a failure anywhere leaves the project
            // pending as it was. Rows left by an attempt that failed between
            // the two commits are replaced.
            const auto db = openProjectDb(dir.filePath(kProjectDb), true);
            createProjectSchema(*db);
            SQLite::Transaction tx(*db, SQLite::TransactionBehavior::IMMEDIATE);
            db->exec("DELETE FROM segments");
            writeDocumentToDb(*db, *document);
            recordInlineTagRule(*db);
            SQLite::Transaction appTx(*m_appDb, SQLite::TransactionBehavior::IMMEDIATE);

            const QString stamp = db::currentTimestampText();
            ProjectSummary& s = *found;
            s.fileName = fileName;
            s.sourcePath = fileName;
            s.segmentCount = int(document->segments().size());
            s.translatedCount = document->translatedCount();
            s.updatedAt = s.lastOpenedAt = parseTimestamp(stamp);
            s.sourceFormat = sourceFormat;
            SQLite::Statement st(*m_appDb,
                                 "UPDATE projects SET file_name = ?, source_path = ?, segment_count = ?, "
                                 "translated_count = ?, updated_at = ?, last_opened_at = ?, source_format = ? "
                                 "WHERE id = ?");
            st.bind(1, utf8(fileName));
            st.bind(2, utf8(fileName));
            st.bind(3, s.segmentCount);
            st.bind(4, s.translatedCount);
            st.bind(5, utf8(stamp));
            st.bind(6, utf8(stamp));
            st.bind(7, utf8(sourceFormat));
            st.bind(8, utf8(projectId));
            st.exec();
            tx.commit();
            appTx.commit();
        } catch (...) {
            QFile::remove(sourcePath);
            throw;
        }
        return ProjectSession{std::move(*found), std::move(document), sourceBytes, 0};
    });
}

std::optional<ProjectSummary> SqliteProjectStore::find(const QString& projectId) {
    return guarded(kAppDb, [&]() -> std::optional<ProjectSummary> {
        SQLite::Statement st(*m_appDb, "SELECT * FROM projects WHERE id = ?");
        st.bind(1, utf8(projectId));
        if (!st.executeStep()) return std::nullopt;
        return summaryFromRow(st);
    });
}

ProjectSession SqliteProjectStore::open(const QString& projectId) {
    return guarded(kProjectDb, [&] {
        std::optional<ProjectSummary> summary = find(projectId);
        if (!summary) throw StateError(messages::projectNotFound(projectId));
        if (summary->sourceFormat == kPending) {
            auto document = emptyXliffDocument(summary->sourceLang, summary->targetLang.value_or("fa"));
            return ProjectSession{std::move(*summary), std::move(document), QByteArray(), 0};
        }
        const QDir dir(projectDirectory(projectId));
        const QString sourcePath = dir.filePath(kSourceFile);
        if (!QFileInfo(sourcePath).isFile()) throw StateError(messages::projectSourceMissing(projectId));
        QByteArray bytes = readWholeFile(sourcePath);
        std::unique_ptr<XliffDocument> document;
        int cursor = 0;
        std::vector<UncommittedText> uncommitted;
        bool exportPending = false;
        bool propagateRepetitions = true;
        {
            const auto db = openProjectDb(dir.filePath(kProjectDb), false);
            ensureSegmentColumns(*db);
            ensureStateIndex(*db);
            ensureUncommittedTable(*db);
            const QHash<QString, StoredRow> rows = readStoredRows(*db);
            document = rebuildStoredDocument(bytes, *summary, rows, readInlineTagRule(*db));
            layStoredRows(*document, rows);
            cursor = readMetaNumber(*db, kCursorKey);
            exportPending = readMetaNumber(*db, kExportPendingKey) != 0;
            propagateRepetitions = readMetaNumber(*db, kRepetitionsOffKey) == 0;
            uncommitted = readUncommitted(*db);
        }
        SQLite::Statement st(*m_appDb, "UPDATE projects SET closed_cleanly = 0, last_opened_at = ? WHERE id = ?");
        st.bind(1, utf8(db::currentTimestampText()));
        st.bind(2, utf8(projectId));
        st.exec();
        return ProjectSession{std::move(*summary), std::move(document), std::move(bytes), cursor,
                              std::move(uncommitted), exportPending, propagateRepetitions};
    });
}

std::vector<ProjectSummary> SqliteProjectStore::_list(int limit) {
    return guarded(kAppDb, [&] {
        SQLite::Statement st(*m_appDb, "SELECT * FROM projects ORDER BY last_opened_at DESC LIMIT ?");
        st.bind(1, limit);
        std::vector<ProjectSummary> out;
        while (st.executeStep()) out.push_back(summaryFromRow(st));
        return out;
    });
}

std::vector<ProjectSummary> SqliteProjectStore::recent() { return _list(kRecentLimit); }
std::vector<ProjectSummary> SqliteProjectStore::all() { return _list(-1); }

void SqliteProjectStore::saveSegments(const QString& projectId, const std::vector<const Segment*>& segments) {
    guarded(kProjectDb, [&] {
        const QString path = _projectDbPath(projectId);
        if (!QFileInfo::exists(path)) return;
        const QString stamp = db::currentTimestampText();
        SegmentCounts counts;
        {
            const auto db = openProjectDb(path, false);
            SQLite::Transaction tx(*db, SQLite::TransactionBehavior::IMMEDIATE);
            SQLite::Statement upsert(
                *db,
                "INSERT INTO segments (id, file_id, unit_id, mid, ordinal, source_text, target_text, target_runs, "
                "state, locked, note, revision, updated_at, synced_revision, dirty) "
                "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 0, 1) "
                "ON CONFLICT(id) DO UPDATE SET source_text = excluded.source_text, "
                "target_text = excluded.target_text, target_runs = excluded.target_runs, state = excluded.state, "
                "locked = excluded.locked, note = excluded.note, revision = excluded.revision, dirty = 1, "
                "updated_at = excluded.updated_at");
            const std::string at = utf8(stamp);
            for (const Segment* s : segments) {
                bindSegmentRow(upsert, *s, s->changeCount(), at);
                upsert.exec();
                upsert.reset();
            }
            tx.commit();
            counts = countSegments(*db, kTranslatedState);
        }
        _refreshProjectCounts(projectId, counts.total, counts.translated, stamp);
    });
}

void SqliteProjectStore::_refreshProjectCounts(const QString& projectId, int total, int translated,
                                               const QString& stamp) {
    SQLite::Statement st(*m_appDb,
                         "UPDATE projects SET segment_count = ?, translated_count = ?, updated_at = ?, "
                         "last_opened_at = ? WHERE id = ?");
    st.bind(1, total);
    st.bind(2, translated);
    st.bind(3, utf8(stamp));
    st.bind(4, utf8(stamp));
    st.bind(5, utf8(projectId));
    st.exec();
}

void SqliteProjectStore::saveCursor(const QString& projectId, int ordinal) {
    guarded(kProjectDb, [&] {
        const QString path = _projectDbPath(projectId);
        if (!QFileInfo::exists(path)) return;
        setCursor(*openProjectDb(path, false), ordinal);
    });
}

void SqliteProjectStore::saveUncommitted(const QString& projectId, const std::vector<UncommittedText>& texts) {
    if (texts.empty()) return;
    guarded(kProjectDb, [&] {
        const QString path = _projectDbPath(projectId);
        if (!QFileInfo::exists(path)) return;
        const auto db = openProjectDb(path, false);
        ensureUncommittedTable(*db);
        SQLite::Transaction tx(*db, SQLite::TransactionBehavior::IMMEDIATE);
        SQLite::Statement keep(*db,
                               "INSERT INTO uncommitted (id, file_id, unit_id, mid, text, updated_at) "
                               "VALUES (?, ?, ?, ?, ?, ?) ON CONFLICT(id) DO UPDATE SET text = excluded.text, "
                               "updated_at = excluded.updated_at");
        SQLite::Statement forget(*db, "DELETE FROM uncommitted WHERE id = ?");
        const std::string stamp = utf8(db::currentTimestampText());
        for (const UncommittedText& t : texts) {
            const std::string id = utf8(segmentRowId(t.segment));
            if (!t.text) {
                forget.bind(1, id);
                forget.exec();
                forget.reset();
                continue;
            }
            keep.bind(1, id);
            keep.bind(2, utf8(t.segment.fileId));
            keep.bind(3, utf8(t.segment.unitId));
            bindOptional(keep, 4, t.segment.mid);
            keep.bind(5, utf8(*t.text));
            keep.bind(6, stamp);
            keep.exec();
            keep.reset();
        }
        tx.commit();
    });
}

void SqliteProjectStore::setExportPending(const QString& projectId, bool pending) {
    guarded(kProjectDb, [&] {
        const QString path = _projectDbPath(projectId);
        if (!QFileInfo::exists(path)) return;
        setMeta(*openProjectDb(path, false), kExportPendingKey, pending ? "1" : "0");
    });
}

void SqliteProjectStore::setPropagateRepetitions(const QString& projectId, bool on) {
    guarded(kProjectDb, [&] {
        const QString path = _projectDbPath(projectId);
        if (!QFileInfo::exists(path)) throw StateError(messages::projectNotFound(projectId));
        setMeta(*openProjectDb(path, false), kRepetitionsOffKey, on ? "0" : "1");
    });
}

void SqliteProjectStore::markClosed(const QString& projectId) {
    guarded(kAppDb, [&] {
        SQLite::Statement st(*m_appDb, "UPDATE projects SET closed_cleanly = ?, last_opened_at = ? WHERE id = ?");
        st.bind(1, 1);
        st.bind(2, utf8(db::currentTimestampText()));
        st.bind(3, utf8(projectId));
        st.exec();
    });
}

void SqliteProjectStore::deleteProject(const QString& projectId) {
    guarded(kAppDb, [&] {
        SQLite::Statement st(*m_appDb, "DELETE FROM projects WHERE id = ?");
        st.bind(1, utf8(projectId));
        st.exec();
        if (!isSafeProjectId(projectId)) return;
        QDir dir(projectDirectory(projectId));
        if (dir.exists() && !dir.removeRecursively())
            throw IoError(messages::folderNotDeleted(QDir::toNativeSeparators(dir.path())));
    });
}

ProjectSession SqliteProjectStore::importPackage(const QString& fileName, const PackageFiles& files,
                                                 const QString& name, const QString& sourceFormat,
                                                 const QString& sourceLang, const std::optional<QString>& targetLang) {
    return guarded(kAppDb, [&] {
        const QString id = newProjectId();
        const QString root = projectDirectory(id);
        {
            NewProjectFolder folder(root);
            for (const auto& [path, bytes] : files)
                if (const auto parts = safeEntryParts(path)) writeFileBelow(root, *parts, bytes);
            const QString dbPath = folder.filePath(kProjectDb);
            if (!QFileInfo(dbPath).isFile()) throw FormatError(messages::packageDatabaseMissing());
            SegmentCounts counts;
            {
                const auto db = openProjectDb(dbPath, false);
                db->exec("PRAGMA journal_mode=WAL");
                ensureSegmentColumns(*db);
                counts = countSegments(*db, kNonEmptyTarget);
            }
            const QString stamp = db::currentTimestampText();
            ProjectSummary s = newSummary(id, name, stamp);
            s.fileName = fileName;
            s.sourcePath = fileName;
            s.sourceLang = sourceLang;
            s.targetLang = targetLang;
            s.segmentCount = counts.total;
            s.translatedCount = counts.translated;
            s.sourceFormat = sourceFormat;
            _insertProject(s, stamp);
            folder.keep();
        }
        // A package whose project cannot be opened (its source is missing or
        // unreadable) is not kept as a broken entry of the list.
        try {
            return open(id);
        } catch (...) {
            deleteProject(id);
            throw;
        }
    });
}

void SqliteProjectStore::linkRemote(const QString& projectId, const QString& remoteId) {
    guarded(kAppDb, [&] {
        SQLite::Statement st(*m_appDb, "UPDATE projects SET remote_id = ?, remote_revision = 0 WHERE id = ?");
        st.bind(1, utf8(remoteId));
        st.bind(2, utf8(projectId));
        st.exec();
    });
}

RemoteInfo SqliteProjectStore::remoteInfo(const QString& projectId) {
    return guarded(kAppDb, [&] {
        SQLite::Statement st(*m_appDb, "SELECT remote_id, remote_revision FROM projects WHERE id = ?");
        st.bind(1, utf8(projectId));
        if (!st.executeStep()) return RemoteInfo{};
        return RemoteInfo{optionalText(st.getColumn(0)), st.getColumn(1).getInt64()};
    });
}

void SqliteProjectStore::setRemoteRevision(const QString& projectId, qint64 revision) {
    guarded(kAppDb, [&] {
        SQLite::Statement st(*m_appDb, "UPDATE projects SET remote_revision = ? WHERE id = ?");
        st.bind(1, static_cast<int64_t>(revision));
        st.bind(2, utf8(projectId));
        st.exec();
    });
}

std::vector<PendingChange> SqliteProjectStore::pendingSync(const QString& projectId) {
    return guarded(kProjectDb, [&] {
        std::vector<PendingChange> out;
        const QString path = _projectDbPath(projectId);
        if (!QFileInfo::exists(path)) return out;
        const auto db = openProjectDb(path, false);
        ensureSegmentColumns(*db);
        SQLite::Statement st(*db,
                             "WITH shared AS (SELECT unit_id FROM segments GROUP BY unit_id HAVING COUNT(*) > 1) "
                             "SELECT s.unit_id, s.target_text, s.state, s.synced_revision, s.file_id, s.mid, "
                             "s.unit_id IN (SELECT unit_id FROM shared) FROM segments s WHERE s.dirty = 1 "
                             "ORDER BY s.ordinal");
        while (st.executeStep()) {
            const SQLite::Column state = st.getColumn(2);
            const SQLite::Column mid = st.getColumn(5);
            const SegmentRef ref{text(st.getColumn(4)), text(st.getColumn(0)),
                                 mid.isNull() ? std::nullopt : std::optional<QString>(text(mid))};
            out.push_back({syncKeyOf(ref, st.getColumn(6).getInt() != 0), text(st.getColumn(1)),
                           state.isNull() ? QStringLiteral("translated") : text(state), st.getColumn(3).getInt64()});
        }
        return out;
    });
}

void SqliteProjectStore::_updateRevisions(const QString& projectId, const RevisionMap& revisions, const char* sql) {
    guarded(kProjectDb, [&] {
        const QString path = _projectDbPath(projectId);
        if (revisions.empty() || !QFileInfo::exists(path)) return;
        const auto db = openProjectDb(path, false);
        SQLite::Transaction tx(*db, SQLite::TransactionBehavior::IMMEDIATE);
        // A plain key is a unit id; a composite one names the segment itself.
        SQLite::Statement byUnit(*db, std::string(sql) + " WHERE unit_id = ?");
        SQLite::Statement bySegment(*db, std::string(sql) + " WHERE unit_id = ? AND file_id = ? AND coalesce(mid, '') = ?");
        for (const auto& [key, revision] : revisions) {
            const std::optional<SegmentRef> segment = segmentOfSyncKey(key);
            SQLite::Statement& st = segment ? bySegment : byUnit;
            st.bind(1, static_cast<int64_t>(revision));
            st.bind(2, utf8(segment ? segment->unitId : key));
            if (segment) {
                st.bind(3, utf8(segment->fileId));
                st.bind(4, utf8(segment->mid.value_or(QString())));
            }
            st.exec();
            st.reset();
        }
        tx.commit();
    });
}

void SqliteProjectStore::markSynced(const QString& projectId, const RevisionMap& revisions) {
    _updateRevisions(projectId, revisions, "UPDATE segments SET dirty = 0, synced_revision = ?");
}

void SqliteProjectStore::setBaseRevisions(const QString& projectId, const RevisionMap& revisions) {
    _updateRevisions(projectId, revisions, "UPDATE segments SET synced_revision = ?, dirty = 1");
}

std::unique_ptr<ProjectStore> createProjectStore(const QString& dataFolder) {
    return std::make_unique<SqliteProjectStore>(dataFolder);
}

}  // namespace lumo
