#pragma once
// One synchronisation of a stored project against the server (link it to a
// server project, push its pending segments, pull what changed elsewhere),
// and the account operations, over a SyncClient whose session is kept in the
// data folder's account file.

#include "projects/project_store.h"
#include "sync/session_store.h"
#include "sync/sync_client.h"

#include <QList>
#include <QString>
#include <memory>
#include <optional>
#include <qcoro/qcorotask.h>

namespace lumo {

struct SyncReport {
    int pushed = 0;  // distinct units the server accepted with a new revision
    QList<ChangeOutcome> conflicts;  // refused for a revision conflict, server order
    QList<RemoteChange> remote;      // pulled changes of units not pending in this run
    // The revision to record as the project's remote revision once the
    // changes are applied: the highest revision pulled, or the revision the
    // pull started from when nothing came, so the next pull never asks for
    // the same changes again.
    qint64 revision = 0;
};

class SyncService {
public:
    // The most changes one push request carries.
    static constexpr std::size_t kMaxChangesPerPush = 1000;

    // The store and the transport behind the client must outlive the service.
    SyncService(ProjectStore& store, std::unique_ptr<SyncTransport> transport, QString baseUrl,
                std::unique_ptr<SessionStore> sessions);

    const std::optional<SyncSession>& session() const { return m_client.session(); }
    bool isSignedIn() const { return session().has_value(); }

    QCoro::Task<SyncSession> signIn(QString email, QString passphrase);
    QCoro::Task<RegisterOutcome> registerAccount(QString email, QString passphrase);
    QCoro::Task<qint64> requestVerification(QString email);
    QCoro::Task<bool> confirmVerification(QString code, QString email);
    void signOut();

    // One run for the local project: links it to a server project on first
    // use, pushes its pending segments in requests of at most
    // kMaxChangesPerPush (marking each request's accepted ones synced) and
    // pulls everything since the stored remote revision. Raises SyncException
    // when signed out or when the server gives no project id, and what the
    // client and the store raise. What the store recorded before a failure
    // stays recorded; the remote revision is the caller's to store, after it
    // has applied the report.
    QCoro::Task<SyncReport> sync(QString projectId, QString name, QString sourceLang, QString targetLang);

private:
    QCoro::Task<QString> _ensureRemoteProject(QString projectId, QString name, QString sourceLang,
                                              QString targetLang);

    ProjectStore& m_store;
    std::unique_ptr<SessionStore> m_sessions;
    std::unique_ptr<SyncTransport> m_transport;
    SyncClient m_client;
};

// The service of the data folder: the server address from its settings (or
// serverUrl when given), the account file's session, an IoSyncTransport that
// trusts the authorities of VELMORA_CA_CERTS and of the settings' CA file
// besides the system's. Raises SyncException (messages::syncServerNotSet)
// when no address is set, SyncException when it is not https, and IoError
// for an unreadable VELMORA_CA_CERTS file or settings' CA file
// (messages::syncCaFileUnreadable). Nothing is sent.
std::unique_ptr<SyncService> createSyncService(ProjectStore& store, const QString& dataFolder,
                                               const std::optional<QString>& serverUrl = std::nullopt);

}  // namespace lumo
