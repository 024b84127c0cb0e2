#pragma once
// A sync server for the tests, over TLS on 127.0.0.1 with the test authority:
// accounts with e-mail confirmation, bearer tokens that can be expired,
// server projects whose units carry revisions, push with revision conflicts
// and pull since a revision, answering the way the real server does.

#include "ai/loopback_http.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QUrlQuery>
#include <map>

namespace lumo::test {

class SyncPeer {
public:
    struct Unit {
        QString text;
        QString state;
        qint64 revision = 0;
    };
    struct Project {
        QString name;
        qint64 revision = 0;
        std::map<QString, Unit> units;
    };

    bool requireVerification = false;  // new accounts must confirm their address
    QString verificationCode = QStringLiteral("123456");
    std::map<QString, Project> projects;  // by server id

    SyncPeer() : m_server([this](const SeenRequest& request) { return handle(request); }, true) {}

    QString baseUrl() const { return m_server.baseUrl(); }
    LoopbackHttpServer& server() { return m_server; }
    const QList<SeenRequest>& requests() const { return m_server.requests; }
    // Paths of the requests so far, "GET /sync/pull" style.
    QStringList calls() const {
        QStringList out;
        for (const SeenRequest& r : m_server.requests) out << QString::fromLatin1(r.method) + u' ' + r.url.path();
        return out;
    }

    void addAccount(const QString& email, const QString& passphrase, bool verified = true) {
        m_accounts[email] = {passphrase, verified, QStringLiteral("acc-%1").arg(m_accounts.size() + 1)};
    }
    // The access token in use stops working; the refresh token still does.
    void expireAccessToken() { m_access.clear(); }
    // Neither token works any more.
    void revokeTokens() {
        m_access.clear();
        m_refresh.clear();
    }
    const QString& accessToken() const { return m_access; }
    const QString& refreshToken() const { return m_refresh; }

    // A change made on another device.
    qint64 commit(const QString& projectId, const QString& unitId, const QString& text, const QString& state = "translated") {
        Project& project = projects[projectId];
        project.units[unitId] = {text, state, ++project.revision};
        return project.revision;
    }

private:
    struct Account {
        QString passphrase;
        bool verified;
        QString id;
    };

    static CannedReply json(const QJsonObject& object, int status = 200) {
        return {status, QJsonDocument(object).toJson(QJsonDocument::Compact)};
    }
    static CannedReply detail(int status, const QString& text) { return json({{"detail", text}}, status); }

    CannedReply session(const QString& email) {
        ++m_issued;
        m_access = QStringLiteral("access-%1").arg(m_issued);
        m_refresh = QStringLiteral("refresh-%1").arg(m_issued);
        m_signedIn = email;
        const Account& account = m_accounts[email];
        return json({{"access", m_access},
                     {"refresh", m_refresh},
                     {"expires_in", 3600},
                     {"account", QJsonObject{{"id", account.id}, {"email", email}, {"email_verified", account.verified}}}});
    }

    CannedReply handle(const SeenRequest& request) {
        const QJsonObject body = QJsonDocument::fromJson(request.body).object();
        const QString path = request.url.path();
        const QString email = body["email"].toString();
        if (path == "/auth/register") {
            if (m_accounts.count(email)) return detail(409, "email already registered");
            addAccount(email, body["passphrase"].toString(), !requireVerification);
            if (requireVerification) return json({{"verification_required", true}, {"email", email}});
            return session(email);
        }
        if (path == "/auth/login") {
            const auto account = m_accounts.find(email);
            if (account == m_accounts.end() || account->second.passphrase != body["passphrase"].toString())
                return detail(401, "invalid credentials");
            if (!account->second.verified) return detail(403, "email_not_verified");
            return session(email);
        }
        if (path == "/auth/verify/request") return json({{"expires_in", 900}});
        if (path == "/auth/verify/confirm") {
            const bool ok = body["code"].toString() == verificationCode && m_accounts.count(email);
            if (ok) m_accounts[email].verified = true;
            return json({{"verified", ok}});
        }
        if (path == "/auth/refresh") {
            if (m_refresh.isEmpty() || body["refresh"].toString() != m_refresh) return detail(401, "invalid refresh token");
            return session(m_signedIn);
        }
        if (m_access.isEmpty() || request.header("authorization") != "Bearer " + m_access.toUtf8())
            return detail(401, "token expired");
        if (path == "/projects") {
            const QString id = QStringLiteral("p-%1").arg(projects.size() + 1);
            projects[id].name = body["name"].toString();
            return json({{"id", id}, {"name", body["name"]}}, 201);
        }
        if (path == "/sync/push") return push(body);
        if (path == "/sync/pull") return pull(QUrlQuery(request.url));
        return detail(404, "Not Found");
    }

    CannedReply push(const QJsonObject& body) {
        Project& project = projects[body["project_id"].toString()];
        QJsonArray results;
        for (const QJsonValue& value : body["changes"].toArray()) {
            const QJsonObject change = value.toObject();
            const QString unitId = change["unit_id"].toString();
            Unit& unit = project.units[unitId];
            if (change["base_revision"].toInteger() != unit.revision) {
                results.append(QJsonObject{{"unit_id", unitId},
                                           {"accepted", false},
                                           {"reason", "revision conflict"},
                                           {"server_revision", unit.revision},
                                           {"server_text", unit.text}});
                continue;
            }
            unit = {change["target_text"].toString(), change["state"].toString(), ++project.revision};
            results.append(QJsonObject{{"unit_id", unitId}, {"accepted", true}, {"revision", unit.revision}});
        }
        return json({{"results", results}, {"project_revision", project.revision}});
    }

    CannedReply pull(const QUrlQuery& query) {
        const Project& project = projects[query.queryItemValue("project_id", QUrl::FullyDecoded)];
        const qint64 since = query.queryItemValue("since").toLongLong();
        std::map<qint64, QJsonObject> byRevision;
        for (const auto& [unitId, unit] : project.units)
            if (unit.revision > since)
                byRevision[unit.revision] = QJsonObject{
                    {"unit_id", unitId}, {"target_text", unit.text}, {"state", unit.state}, {"revision", unit.revision}};
        QJsonArray changes;
        for (const auto& [revision, change] : byRevision) changes.append(change);
        return json({{"changes", changes}});
    }

    std::map<QString, Account> m_accounts;
    QString m_access, m_refresh, m_signedIn;
    int m_issued = 0;
    LoopbackHttpServer m_server;
};

}  // namespace lumo::test
