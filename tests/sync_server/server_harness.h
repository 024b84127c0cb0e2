#pragma once
// The sync server inside the test program, on a free loopback port over TLS
// with the test authority, with a clock the test moves and an outbox folder
// the test reads; and a small JSON client for it.

#include "ai/loopback_http.h"
#include "postgres_cluster.h"
#include "sync_server/account_service.h"
#include "sync_server/https_server.h"
#include "sync_server/project_service.h"
#include "sync_server/server_schema.h"
#include "sync_server/sync_api.h"

#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <httplib.h>
#include <nlohmann/json.hpp>
#include <atomic>
#include <csignal>
#include <thread>

namespace lumo::server::testing {

using Json = nlohmann::json;

// The test authority's server pair as files.
struct TlsFiles {
    std::string certificate, key;
};
inline TlsFiles writeTlsFiles(const QString& folder) {
    const auto write = [&](const char* name, const QByteArray& pem) {
        QFile file(QDir(folder).filePath(name));
        file.open(QIODevice::WriteOnly);
        file.write(pem);
        return file.fileName().toStdString();
    };
    return {write("server.pem", lumo::test::testTlsIdentity().serverCertificate.toPem()),
            write("server.key", lumo::test::testTlsIdentity().serverKey.toPem())};
}

// The newest code mailed to the address, from the outbox folder.
inline std::string mailedCode(const QString& outbox, const std::string& email) {
    QStringList files = QDir(outbox).entryList({"*.eml"}, QDir::Files, QDir::Name);
    static const QRegularExpression code("code is (\\d{6})");
    std::string found;
    for (const QString& name : files) {
        QFile file(QDir(outbox).filePath(name));
        file.open(QIODevice::ReadOnly);
        const QString text = QString::fromUtf8(file.readAll());
        if (!text.contains(QStringLiteral("To: ") + QString::fromStdString(email))) continue;
        const QRegularExpressionMatch match = code.match(text);
        if (match.hasMatch()) found = match.captured(1).toStdString();
    }
    return found;
}

struct Reply {
    int status = 0;
    Json json;
    std::string retryAfter;
};

class ApiClient {
public:
    explicit ApiClient(int port) : m_client("127.0.0.1", port) {
        // httplib's client writes with plain send and SSL_write, and only its
        // Server ignores SIGPIPE. Writing to a server program that was killed
        // would end this program instead of failing the request.
        std::signal(SIGPIPE, SIG_IGN);
        m_client.set_ca_cert_path(lumo::test::testTlsIdentity().caPath.toStdString().c_str());
        m_client.enable_server_certificate_verification(true);
        m_client.set_read_timeout(60);
    }
    // A POST of the raw body; the token, when given, as a bearer token.
    Reply postRaw(const std::string& path, const std::string& body, const std::string& token = {}) {
        return reply(m_client.Post(path.c_str(), headers(token), body, "application/json"));
    }
    Reply post(const std::string& path, const Json& body, const std::string& token = {}) {
        return postRaw(path, body.dump(), token);
    }
    Reply get(const std::string& pathAndQuery, const std::string& token = {}) {
        return reply(m_client.Get(pathAndQuery.c_str(), headers(token)));
    }
    Reply send(const std::string& method, const std::string& path, const Json& body, const std::string& token = {}) {
        return method == "GET" ? get(path, token) : post(path, body, token);
    }
    httplib::SSLClient& raw() { return m_client; }

private:
    static httplib::Headers headers(const std::string& token) {
        if (token.empty()) return {};
        return {{"Authorization", "Bearer " + token}};
    }
    static Reply reply(const httplib::Result& result) {
        if (!result) {
            ADD_FAILURE() << "no answer: " << httplib::to_string(result.error());
            return {};
        }
        return {result->status, Json::parse(result->body, nullptr, false), result->get_header_value("Retry-After")};
    }
    httplib::SSLClient m_client;
};

// Cheap hashing and a higher attempt limit, so tests may sign in often.
inline AccountPolicy testPolicy() {
    AccountPolicy policy;
    policy.passphraseCost = PassphraseCost::minimal();
    policy.authAttempts = 300;
    return policy;
}

// Log lines kept for the test to read; the sink may be called from any thread.
class LogRecorder {
public:
    LogSink sink() {
        return [this](const std::string& line) {
            std::lock_guard lock(m_mutex);
            m_text += line + '\n';
        };
    }
    std::string text() {
        std::lock_guard lock(m_mutex);
        return m_text;
    }

private:
    std::mutex m_mutex;
    std::string m_text;
};

// A server on a free loopback port with the pair in the files.
inline HttpsOptions loopbackHttps(const TlsFiles& tls) {
    HttpsOptions options;
    options.host = "127.0.0.1";
    options.port = 0;
    options.certificateFile = tls.certificate;
    options.keyFile = tls.key;
    options.threads = 8;
    return options;
}

// An HTTPS server serving on a thread of its own while it lives.
class ServingHttps {
public:
    ServingHttps(SyncApi& api, const HttpsOptions& options, LogSink log)
        : m_server(api, options, std::move(log)), port(m_server.bind()), m_thread([this] { m_server.serve(); }) {}
    ~ServingHttps() {
        m_server.stop();
        m_thread.join();
    }

private:
    HttpsServer m_server;

public:
    const int port;

private:
    std::thread m_thread;
};

class ServerUnderTest {
public:
    // Without a mailer, mail goes to the outbox folder.
    explicit ServerUnderTest(const std::string& engine, AccountPolicy policy = testPolicy(), std::size_t maxBody = 32u << 20,
                             std::unique_ptr<Mailer> otherMailer = nullptr)
        : location(freshDatabase(engine, m_dir.path())),
          pool(location, 8),
          mailer(otherMailer ? std::move(otherMailer)
                             : std::make_unique<OutboxMailer>(outbox().toStdString(), "test <sync@example.com>")),
          accounts(pool, *mailer, CodeKey::random(), policy, clock(), m_log.sink()),
          projects(pool, clock()),
          api(accounts, projects) {
        initialiseSchema(*pool.acquire());
        HttpsOptions options = loopbackHttps(writeTlsFiles(m_dir.path()));
        options.maxBodyBytes = maxBody;
        m_https = std::make_unique<ServingHttps>(api, options, m_log.sink());
        port = m_https->port;
    }

    QString outbox() const { return QDir(m_dir.path()).filePath("outbox"); }
    ServerClock clock() {
        return [this] { return now.load(); };
    }
    void advance(std::int64_t seconds) { now += seconds; }
    ApiClient client() const { return ApiClient(port); }

    struct Signed {
        std::string accountId, access, refresh;
    };
    // Registers, confirms through the outbox and signs in.
    Signed signedIn(const std::string& email, const std::string& passphrase = "passphrase1") {
        ApiClient c = client();
        EXPECT_EQ(c.post("/auth/register", {{"email", email}, {"passphrase", passphrase}}).status, 200);
        EXPECT_EQ(c.post("/auth/verify/confirm", {{"email", email}, {"code", mailedCode(outbox(), email)}}).json["verified"],
                  true);
        const Reply session = c.post("/auth/login", {{"email", email}, {"passphrase", passphrase}});
        EXPECT_EQ(session.status, 200) << session.json.dump();
        return {session.json["account"]["id"], session.json["access"], session.json["refresh"]};
    }
    // A new project of the account; its id.
    std::string project(const Signed& owner, const std::string& name = "Book") {
        const Reply created =
            client().post("/projects", {{"name", name}, {"source_lang", "en"}, {"target_lang", "fa"}}, owner.access);
        EXPECT_EQ(created.status, 201) << created.json.dump();
        return created.json.value("id", "");
    }

    std::atomic<std::int64_t> now{1'800'000'000};
    std::string log() { return m_log.text(); }

private:
    QTemporaryDir m_dir;
    LogRecorder m_log;

public:
    DatabaseLocation location;
    ConnectionPool pool;
    std::unique_ptr<Mailer> mailer;
    AccountService accounts;
    ProjectService projects;
    SyncApi api;
    int port = 0;

private:
    std::unique_ptr<ServingHttps> m_https;
};

// A change as the client sends it.
inline Json change(const std::string& unitId, const std::string& text, std::int64_t base, const std::string& state = "translated") {
    return {{"unit_id", unitId}, {"target_text", text}, {"state", state}, {"base_revision", base}, {"deleted", false}};
}

}  // namespace lumo::server::testing
