#pragma once
// The client of the sync server's JSON API: accounts, e-mail confirmation,
// sign-in and token renewal, server projects, push and pull. It holds the
// current session in memory and tells a listener of every change of it; it
// sends nothing itself but goes through a SyncTransport.
//
// Failures: SyncStatusError for an HTTP error status (messages::syncRequestRefused
// with the path and the server's detail), SyncException for answers of the wrong shape, FormatError for a
// 2xx body that is not JSON or a field of the wrong JSON type, and whatever
// the transport raises. No token or passphrase appears in any message.

#include "net/http_client.h"
#include "domain/errors.h"
#include "sync/session_store.h"

#include <QList>
#include <QString>
#include <functional>
#include <nlohmann/json.hpp>
#include <optional>
#include <qcoro/qcorotask.h>
#include <utility>

namespace lumo {

using SyncJson = nlohmann::ordered_json;

// A SyncException that carries a status: the HTTP status of an error answer,
// or 401 when there is no session.
class SyncStatusError : public SyncException {
public:
    SyncStatusError(QString message, int statusCode) : SyncException(std::move(message)), m_status(statusCode) {}
    QString typeName() const override { return QStringLiteral("SyncStatusError"); }
    int statusCode() const { return m_status; }

private:
    int m_status;
};

struct SyncResponse {
    int statusCode = 0;
    QString body;
};

class SyncTransport {
public:
    virtual ~SyncTransport() = default;
    virtual QCoro::Task<SyncResponse> get(QString url, HttpHeaders headers) = 0;
    virtual QCoro::Task<SyncResponse> post(QString url, HttpHeaders headers, QByteArray body) = 0;
};

// The same account with its e-mail address confirmed.
AccountInfo withEmailVerified(const AccountInfo& account);

struct SyncChange {
    QString unitId;
    QString targetText;
    QString state;  // storage key of the segment state
    qint64 baseRevision = 0;
    bool deleted = false;
    // {"unit_id","target_text","state","base_revision","deleted"}
    SyncJson toJson() const;
};

struct ChangeOutcome {
    QString unitId;
    bool accepted = false;
    std::optional<qint64> revision;
    std::optional<qint64> serverRevision;
    std::optional<QString> serverText;
    std::optional<QString> reason;
    // Refused because the server holds a newer revision.
    bool isConflict() const { return !accepted && reason == QStringLiteral("revision conflict"); }
};

struct PushResult {
    QList<ChangeOutcome> outcomes;  // in the server's order
    qint64 projectRevision = 0;
    QList<ChangeOutcome> accepted() const;
    QList<ChangeOutcome> conflicts() const;
};

struct RemoteChange {
    QString unitId;
    QString targetText;
    QString state = QStringLiteral("initial");
    qint64 revision = 0;
    bool deleted = false;
};

struct RegisterOutcome {
    bool verificationRequired = false;
    QString email;
};

class SyncClient {
public:
    // Told of the new session, or of none when the session ends.
    using SessionListener = std::function<void(const std::optional<SyncSession>&)>;

    // The transport must outlive the client.
    SyncClient(QString baseUrl, SyncTransport& transport, SessionListener listener,
               std::optional<SyncSession> session = std::nullopt);

    const std::optional<SyncSession>& session() const { return m_session; }

    QCoro::Task<RegisterOutcome> registerAccount(QString email, QString passphrase);
    QCoro::Task<SyncSession> signIn(QString email, QString passphrase);
    // Seconds the new code stays valid (0 when the server does not say).
    QCoro::Task<qint64> requestVerification(QString email);
    QCoro::Task<bool> confirmVerification(QString code, QString email);
    // SyncStatusError messages::syncNotSignedIn() (401) without a session.
    QCoro::Task<SyncSession> refresh();
    // The server's answer object as it is.
    QCoro::Task<SyncJson> createProject(QString name, QString sourceLang, QString targetLang);
    QCoro::Task<PushResult> push(QList<SyncChange> changes, QString remoteProjectId);
    // Every change after the revision. A server that answers a long history
    // in pages marks each page but the last with "more": true and the
    // "next_since" to ask from; the pages are followed to the last.
    // SyncException messages::syncUnexpectedAnswer when a page does not move on.
    QCoro::Task<QList<RemoteChange>> pull(QString remoteProjectId, qint64 sinceRevision);
    // Forgets the session; the server is not told.
    void signOut();

    // The base URL without trailing slashes, the path, and the query pairs
    // form-encoded in the given order.
    QString url(const QString& path, const QList<std::pair<QString, QString>>& query = {}) const;

private:
    struct Call {
        QByteArray method;
        QString path;
        QList<std::pair<QString, QString>> query;
        QByteArray body;  // POST only
        QStringList secrets;  // texts of this call to keep out of messages
    };

    QCoro::Task<SyncResponse> _send(Call call, bool authorized);
    // Sends with the bearer token; on 401 renews once and sends again.
    QCoro::Task<SyncResponse> _authorized(Call call);
    // The answer's object; a failed answer raises the errors listed above.
    SyncJson _payload(const SyncResponse& response, const Call& call) const;
    SyncStatusError _error(const SyncResponse& response, const Call& call) const;
    QCoro::Task<SyncSession> _auth(QString email, QString passphrase);
    void _setSession(std::optional<SyncSession> session);

    QString m_baseUrl;
    SyncTransport& m_transport;
    SessionListener m_listener;
    std::optional<SyncSession> m_session;
};

}  // namespace lumo
