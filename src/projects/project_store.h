#pragma once
// Projects: one source document under translation with everything typed into
// it. The store lists projects in the application database ("app.db") and
// keeps, per project, a folder "projects/<id>" with the source file's bytes
// as imported ("source.xlf", whatever the format) and a project database
// ("project.db") of targets, states, locks, notes and sync bookkeeping.
// Opening a project rebuilds the document from the stored source with the
// same reader that imported it and lays the stored rows over it.
//
// Every operation raises StateError for an unknown project where the
// contract says so, FormatError for bad packages, IoError for database and
// file failures; a failed operation leaves nothing half-made behind.

#include "xliff/xliff_document.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <map>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace lumo {

// One row of the project list.
struct ProjectSummary {
    QString id;
    QString name;
    QString fileName;  // empty for a project without a source
    QString sourceLang;
    std::optional<QString> targetLang;
    int segmentCount = 0;
    int translatedCount = 0;
    QDateTime createdAt;  // UTC; invalid when the stored text is not a time
    QDateTime updatedAt;
    QDateTime lastOpenedAt;
    std::optional<QString> sourcePath;
    QString sourceFormat = QStringLiteral("xliff");  // xliff, docx, pptx, xlsx, pdf or pending
    bool closedCleanly = true;
    bool operator==(const ProjectSummary&) const = default;
};

// Text typed into a segment's target and not committed yet, kept in the
// project database so that a crash or a kill loses none of it.
struct UncommittedText {
    SegmentRef segment;
    std::optional<QString> text;  // absent: the segment has none (any kept is forgotten)
    bool operator==(const UncommittedText&) const = default;
};

// A created or opened project: its row, its document, the stored source
// bytes (empty without a source), the ordinal to return to, the texts left
// uncommitted and whether edits wait to be exported.
struct ProjectSession {
    ProjectSummary summary;
    std::unique_ptr<XliffDocument> document;
    QByteArray sourceBytes;
    int cursor = 0;
    std::vector<UncommittedText> uncommitted;
    bool exportPending = false;
    bool propagateRepetitions = true;  // a confirmed segment fills its repetitions
};

// One segment changed locally and not yet pushed to the sync server.
struct PendingChange {
    QString unitId;  // the segment's sync key (projects/sync_keys.h): its unit id for most
    QString targetText;
    QString state;  // storage key
    qint64 syncedRevision = 0;
    bool operator==(const PendingChange&) const = default;
};

struct RemoteInfo {
    std::optional<QString> remoteId;  // none until linked
    qint64 remoteRevision = 0;
    bool operator==(const RemoteInfo&) const = default;
};

using RevisionMap = std::map<QString, qint64>;       // sync key (unit id) -> revision
using PackageFiles = std::map<QString, QByteArray>;  // relative path ("a/b") -> bytes

// A new project's files, written into a folder of its own before the project
// is recorded: the slow half of making a project. Until record() keeps it,
// the folder is removed when this goes away. Move-only.
class PreparedProject {
public:
    PreparedProject(QString id, QString folder) : m_id(std::move(id)), m_folder(std::move(folder)) {}
    ~PreparedProject();
    PreparedProject(PreparedProject&& other) noexcept
        : m_id(std::move(other.m_id)), m_folder(std::exchange(other.m_folder, QString())) {}
    PreparedProject& operator=(PreparedProject&& other) noexcept;
    PreparedProject(const PreparedProject&) = delete;
    PreparedProject& operator=(const PreparedProject&) = delete;

    const QString& id() const { return m_id; }
    // The folder stays: the project is recorded.
    void keep() { m_folder.clear(); }

private:
    QString m_id;
    QString m_folder;
};

class ProjectStore {
public:
    virtual ~ProjectStore() = default;

    // A project of a document: prepare() then record(). fileName is the last
    // component of sourcePath (empty without one). On failure nothing
    // remains: no folder, no row.
    ProjectSession create(std::unique_ptr<XliffDocument> document, const QString& name, const QByteArray& sourceBytes,
                          const std::optional<QString>& sourcePath, const QString& sourceFormat) {
        PreparedProject prepared = prepare(*document, sourceBytes);
        return record(std::move(prepared), std::move(document), name, sourceBytes, sourcePath, sourceFormat);
    }
    // Writes a project-to-be's source file and database into a new folder.
    // It touches nothing else of the store, so it may run on a worker thread
    // while the store serves this one. IoError on failure, nothing left.
    virtual PreparedProject prepare(const XliffDocument& document, const QByteArray& sourceBytes) const = 0;
    // Lists a prepared project (of this document and these bytes) and keeps
    // its folder; on failure the folder goes with `prepared`.
    virtual ProjectSession record(PreparedProject prepared, std::unique_ptr<XliffDocument> document,
                                  const QString& name, const QByteArray& sourceBytes,
                                  const std::optional<QString>& sourcePath, const QString& sourceFormat) = 0;
    // A "pending" project: languages only, no source until attachSource.
    virtual ProjectSession createEmpty(const QString& name, const QString& sourceLang, const QString& targetLang) = 0;
    // Gives a pending project its source; the project keeps the languages it
    // was made with. StateError messages::projectNotFound
    // or messages::projectHasSource. On failure the project
    // stays pending as it was.
    virtual ProjectSession attachSource(std::unique_ptr<XliffDocument> document, const QString& fileName,
                                        const QString& projectId, const QByteArray& sourceBytes,
                                        const QString& sourceFormat) = 0;
    // Rebuilds the document and lays the stored rows over it; marks the
    // project open (not closed cleanly). The summary is the row as it was
    // before opening. StateError when the project or its source is missing.
    virtual ProjectSession open(const QString& projectId) = 0;
    // The row of a project, or none; changes nothing.
    virtual std::optional<ProjectSummary> find(const QString& projectId) = 0;
    // Up to 20 projects, most recently opened first.
    virtual std::vector<ProjectSummary> recent() = 0;
    // Every project, most recently opened first.
    virtual std::vector<ProjectSummary> all() = 0;
    // Writes the segments (the autosave) in one transaction, marks them dirty
    // for sync and refreshes the project's counts. Either every segment is
    // written or none. Does nothing when the project database is gone.
    virtual void saveSegments(const QString& projectId, const std::vector<const Segment*>& segments) = 0;
    virtual void saveCursor(const QString& projectId, int ordinal) = 0;
    // Keeps each text given and forgets each absent one, in one transaction.
    // Does nothing when the project database is gone.
    virtual void saveUncommitted(const QString& projectId, const std::vector<UncommittedText>& texts) = 0;
    // Records whether the project holds edits that no export has written out,
    // so the reminder outlives a restart.
    virtual void setExportPending(const QString& projectId, bool pending) = 0;
    // Whether confirming a segment fills its repetitions in this project;
    // raises StateError for a project that is not there.
    virtual void setPropagateRepetitions(const QString& projectId, bool on) = 0;
    virtual void markClosed(const QString& projectId) = 0;
    // Removes the row and the folder with everything in it.
    virtual void deleteProject(const QString& projectId) = 0;
    // The project's folder. StateError for an id that cannot name a project
    // folder (outside input never reaches the file system unchecked).
    virtual QString projectDirectory(const QString& projectId) const = 0;
    // A new project from a package's files (relative path -> bytes). Entries
    // that could land outside the project folder are skipped. FormatError
    // "project.db در بسته پیدا نشد." when no database came with them. On any
    // failure nothing remains.
    virtual ProjectSession importPackage(const QString& fileName, const PackageFiles& files, const QString& name,
                                         const QString& sourceFormat, const QString& sourceLang,
                                         const std::optional<QString>& targetLang) = 0;

    // Sync bookkeeping; rows are addressed by sync key: the unit id, or for
    // a unit id that names several segments, the segment itself.
    virtual void linkRemote(const QString& projectId, const QString& remoteId) = 0;
    virtual RemoteInfo remoteInfo(const QString& projectId) = 0;
    virtual void setRemoteRevision(const QString& projectId, qint64 revision) = 0;
    // Dirty rows in document order; empty when the project database is gone.
    virtual std::vector<PendingChange> pendingSync(const QString& projectId) = 0;
    // Clears the dirty mark and records the synced revision, in one transaction.
    virtual void markSynced(const QString& projectId, const RevisionMap& revisions) = 0;
    // Records base revisions and marks the rows dirty, in one transaction.
    virtual void setBaseRevisions(const QString& projectId, const RevisionMap& revisions) = 0;
};

// The store of the data folder (created with its parents when missing).
std::unique_ptr<ProjectStore> createProjectStore(const QString& dataFolder);

}  // namespace lumo
