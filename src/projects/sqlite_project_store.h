#pragma once
// The project store over SQLite files: "app.db" stays open for the store's
// lifetime, each "project.db" is opened per operation and closed at its end.
// Both use write-ahead logging; batch writes hold one "BEGIN IMMEDIATE"
// transaction, so a crash at any moment leaves a batch wholly written or not
// at all. SQLite failures are raised as IoError.

#include "projects/project_store.h"

#include <memory>

namespace SQLite {
class Database;
}

namespace lumo {

class SqliteProjectStore final : public ProjectStore {
public:
    // Creates the data folder and the application database when missing and
    // brings an older application database up to the current columns.
    explicit SqliteProjectStore(const QString& dataFolder);
    ~SqliteProjectStore() override;

    PreparedProject prepare(const XliffDocument& document, const QByteArray& sourceBytes) const override;
    ProjectSession record(PreparedProject prepared, std::unique_ptr<XliffDocument> document, const QString& name,
                          const QByteArray& sourceBytes, const std::optional<QString>& sourcePath,
                          const QString& sourceFormat) override;
    ProjectSession createEmpty(const QString& name, const QString& sourceLang, const QString& targetLang) override;
    ProjectSession attachSource(std::unique_ptr<XliffDocument> document, const QString& fileName,
                                const QString& projectId, const QByteArray& sourceBytes,
                                const QString& sourceFormat) override;
    ProjectSession open(const QString& projectId) override;
    std::optional<ProjectSummary> find(const QString& projectId) override;
    std::vector<ProjectSummary> recent() override;
    std::vector<ProjectSummary> all() override;
    void saveSegments(const QString& projectId, const std::vector<const Segment*>& segments) override;
    void saveCursor(const QString& projectId, int ordinal) override;
    void saveUncommitted(const QString& projectId, const std::vector<UncommittedText>& texts) override;
    void setExportPending(const QString& projectId, bool pending) override;
    void setPropagateRepetitions(const QString& projectId, bool on) override;
    void markClosed(const QString& projectId) override;
    void deleteProject(const QString& projectId) override;
    QString projectDirectory(const QString& projectId) const override;
    ProjectSession importPackage(const QString& fileName, const PackageFiles& files, const QString& name,
                                 const QString& sourceFormat, const QString& sourceLang,
                                 const std::optional<QString>& targetLang) override;
    void linkRemote(const QString& projectId, const QString& remoteId) override;
    RemoteInfo remoteInfo(const QString& projectId) override;
    void setRemoteRevision(const QString& projectId, qint64 revision) override;
    std::vector<PendingChange> pendingSync(const QString& projectId) override;
    void markSynced(const QString& projectId, const RevisionMap& revisions) override;
    void setBaseRevisions(const QString& projectId, const RevisionMap& revisions) override;

    const QString& dataFolder() const { return m_dataFolder; }

private:
    QString _projectDbPath(const QString& projectId) const;
    std::vector<ProjectSummary> _list(int limit);
    void _insertProject(const ProjectSummary& summary, const QString& stamp);
    void _refreshProjectCounts(const QString& projectId, int total, int translated, const QString& stamp);
    void _updateRevisions(const QString& projectId, const RevisionMap& revisions, const char* sql);

    QString m_dataFolder;
    std::unique_ptr<SQLite::Database> m_appDb;
};

}  // namespace lumo
