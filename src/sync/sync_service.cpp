#include "sync/sync_service.h"

#include "domain/errors.h"
#include "domain/messages.h"
#include "settings/settings_store.h"
#include "sync/io_sync_transport.h"

#include <QSet>
#include <algorithm>
#include <set>

namespace lumo {

SyncService::SyncService(ProjectStore& store, std::unique_ptr<SyncTransport> transport, QString baseUrl,
                         std::unique_ptr<SessionStore> sessions)
    : m_store(store),
      m_sessions(std::move(sessions)),
      m_transport(std::move(transport)),
      m_client(std::move(baseUrl), *m_transport,
               [store = m_sessions.get()](const std::optional<SyncSession>& session) {
                   // Keeping the session is a convenience: the run itself
                   // succeeded, so a file that cannot be written is not an error.
                   try {
                       if (session)
                           store->save(*session);
                       else
                           store->clear();
                   } catch (const LumoError&) {
                   }
               },
               m_sessions->load()) {}

QCoro::Task<SyncSession> SyncService::signIn(QString email, QString passphrase) {
    co_return co_await m_client.signIn(email, passphrase);
}

QCoro::Task<RegisterOutcome> SyncService::registerAccount(QString email, QString passphrase) {
    co_return co_await m_client.registerAccount(email, passphrase);
}

QCoro::Task<qint64> SyncService::requestVerification(QString email) {
    co_return co_await m_client.requestVerification(email);
}

QCoro::Task<bool> SyncService::confirmVerification(QString code, QString email) {
    co_return co_await m_client.confirmVerification(code, email);
}

void SyncService::signOut() { m_client.signOut(); }

QCoro::Task<QString> SyncService::_ensureRemoteProject(QString projectId, QString name, QString sourceLang,
                                                       QString targetLang) {
    const RemoteInfo info = m_store.remoteInfo(projectId);
    if (info.remoteId) co_return *info.remoteId;
    const SyncJson created = co_await m_client.createProject(name, sourceLang, targetLang);
    const auto id = created.find("id");
    if (id == created.end() || !id->is_string()) throw SyncException(messages::syncNoProjectId());
    const QString remoteId = QString::fromStdString(id->get<std::string>());
    m_store.linkRemote(projectId, remoteId);
    co_return remoteId;
}

QCoro::Task<SyncReport> SyncService::sync(QString projectId, QString name, QString sourceLang, QString targetLang) {
    if (!isSignedIn()) throw SyncException(messages::syncSignInFirst());
    const QString remoteId = co_await _ensureRemoteProject(projectId, name, sourceLang, targetLang);
    const std::vector<PendingChange> pending = m_store.pendingSync(projectId);
    QSet<QString> pendingUnits;
    for (const PendingChange& change : pending) pendingUnits.insert(change.unitId);
    // The pull starts where the last one ended, not at the revision the push
    // reaches: changes other devices made in between would be skipped for
    // good. Our own accepted changes come back too and are left out below
    // with every pending unit.
    const qint64 startRevision = m_store.remoteInfo(projectId).remoteRevision;

    SyncReport report;
    if (!pending.empty()) {
        // In chunks, so a pre-translated project of 50,000 segments meets no
        // body limit; each chunk's accepted changes are recorded before the
        // next is sent, so a failure part way loses none of them.
        std::set<QString> pushedUnits;
        for (std::size_t first = 0; first < pending.size(); first += kMaxChangesPerPush) {
            QList<SyncChange> changes;
            const std::size_t end = std::min(pending.size(), first + kMaxChangesPerPush);
            for (std::size_t i = first; i < end; ++i)
                changes << SyncChange{pending[i].unitId, pending[i].targetText, pending[i].state,
                                      pending[i].syncedRevision, false};
            const PushResult pushed = co_await m_client.push(changes, remoteId);
            report.conflicts << pushed.conflicts();
            RevisionMap revisions;
            for (const ChangeOutcome& outcome : pushed.accepted())
                if (outcome.revision) revisions[outcome.unitId] = *outcome.revision;
            if (!revisions.empty()) m_store.markSynced(projectId, revisions);
            for (const auto& [unitId, revision] : revisions) pushedUnits.insert(unitId);
        }
        report.pushed = int(pushedUnits.size());
    }

    const QList<RemoteChange> pulled = co_await m_client.pull(remoteId, startRevision);
    report.revision = startRevision;
    for (const RemoteChange& change : pulled) {
        report.revision = std::max(report.revision, change.revision);
        if (!pendingUnits.contains(change.unitId)) report.remote << change;
    }
    co_return report;
}

std::unique_ptr<SyncService> createSyncService(ProjectStore& store, const QString& dataFolder,
                                               const std::optional<QString>& serverUrl) {
    const AppSettings settings = SettingsStore(dataFolder).load();
    const QString url = serverUrl.value_or(settings.serverUrl).trimmed();
    if (url.isEmpty()) throw SyncException(messages::syncServerNotSet());
    if (!url.startsWith(QStringLiteral("https://"))) throw SyncException(messages::syncHttpsRequired());
    QList<QSslCertificate> authorities = caCertificatesFromEnvironment();
    if (!settings.syncCaFile.isEmpty()) {
        const QList<QSslCertificate> own = readPemCertificates(settings.syncCaFile);
        if (own.isEmpty()) throw IoError(messages::syncCaFileUnreadable(settings.syncCaFile));
        authorities << own;
    }
    return std::make_unique<SyncService>(
        store, std::make_unique<IoSyncTransport>(IoSyncTransport::kStepLimit, std::move(authorities)), url,
        createSessionStore(dataFolder));
}

}  // namespace lumo
