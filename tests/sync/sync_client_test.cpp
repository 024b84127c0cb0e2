// The sync API client over the real transport, against a TLS server on
// 127.0.0.1: the peer plays the sync server; scripted handlers give the odd
// answers a real server may give.

#include "async/await_task.h"
#include "domain/messages.h"
#include "sync/io_sync_transport.h"
#include "sync_peer.h"

#include <gtest/gtest.h>

using namespace lumo;
using namespace lumo::test;

namespace {

class SyncClientTest : public ::testing::Test {
protected:
    SyncClient& client(std::optional<SyncSession> session = std::nullopt) {
        m_client = std::make_unique<SyncClient>(m_peer.baseUrl() + "///", m_transport,
                                                [this](const std::optional<SyncSession>& s) { m_told << s; }, session);
        return *m_client;
    }
    // Every request answered with this reply.
    void script(CannedReply reply) {
        m_peer.server().setHandler([reply](const SeenRequest&) { return reply; });
    }
    // What the refusal of path with the server's detail reads as in failure().
    static QString refused(const QString& path, const QString& detail, int status) {
        return QStringLiteral("SyncStatusError: ") + messages::syncRequestRefused(path, detail) +
               QStringLiteral(" (%1)").arg(status);
    }
    // The failure raised by the task as "Type: message (status)".
    template <typename T>
    QString failure(QCoro::Task<T> task) {
        try {
            awaitTask(std::move(task));
        } catch (const SyncStatusError& e) {
            return e.toString() + QStringLiteral(" (%1)").arg(e.statusCode());
        } catch (const LumoError& e) {
            return e.toString();
        }
        return "no failure";
    }

    SyncPeer m_peer;
    IoSyncTransport m_transport{std::chrono::seconds(10), QSslCertificate::fromPath(testTlsIdentity().caPath)};
    std::unique_ptr<SyncClient> m_client;
    QList<std::optional<SyncSession>> m_told;
};

TEST_F(SyncClientTest, BuildsUrlsWithOneSlashAndFormEncodedQueries) {
    SyncClient& c = client(SyncSession{"tok", "r", 0, {}});
    EXPECT_EQ(c.url("/auth/login"), m_peer.baseUrl() + "/auth/login");
    EXPECT_EQ(c.url("/sync/pull", {{"project_id", "a b&c/d=é"}, {"since", "7"}}),
              m_peer.baseUrl() + "/sync/pull?project_id=a+b%26c%2Fd%3D%C3%A9&since=7");
    script({200, R"({"changes":[]})"});
    awaitTask(c.pull("my project", 7));
    ASSERT_EQ(m_peer.requests().size(), 1);
    EXPECT_EQ(m_peer.requests()[0].url.path(), "/sync/pull");
    EXPECT_EQ(m_peer.requests()[0].url.query(QUrl::FullyEncoded), "project_id=my+project&since=7");
}

TEST_F(SyncClientTest, SignInSendsCredentialsWithoutAuthorizationAndKeepsTheSession) {
    m_peer.addAccount("a@example.com", "passphrase1");
    SyncClient& c = client(SyncSession{"old-access", "old-refresh", 0, {}});
    const SyncSession session = awaitTask(c.signIn("a@example.com", "passphrase1"));
    EXPECT_EQ(session.accessToken, m_peer.accessToken());
    EXPECT_EQ(session.expiresIn, 3600);
    EXPECT_EQ(session.account, (AccountInfo{"acc-1", "a@example.com", true}));
    EXPECT_EQ(c.session(), session);
    EXPECT_EQ(m_told, (QList<std::optional<SyncSession>>{session}));
    const SeenRequest& login = m_peer.requests().last();
    EXPECT_EQ(login.url.path(), "/auth/login");
    EXPECT_FALSE(login.hasHeader("authorization"));
    EXPECT_EQ(login.header("content-type"), "application/json; charset=utf-8");
    EXPECT_EQ(login.body, R"({"email":"a@example.com","passphrase":"passphrase1"})");
}

TEST_F(SyncClientTest, ARefusedSignInChangesNothing) {
    m_peer.addAccount("a@example.com", "passphrase1");
    SyncClient& c = client();
    EXPECT_EQ(failure(c.signIn("a@example.com", "wrong-passphrase")),
              refused("/auth/login", QStringLiteral("invalid credentials"), 401));
    EXPECT_FALSE(c.session());
    EXPECT_TRUE(m_told.isEmpty());
}

TEST_F(SyncClientTest, ErrorAnswersBecomeMessagesWithTheirStatus) {
    SyncClient& c = client(SyncSession{"t", "r", 0, {}});
    const struct {
        CannedReply reply;
        QString failure;
    } cases[] = {
        {{422,
          R"({"detail":[{"loc":["body","email"],"msg":"invalid email"},{"msg":"passphrase must be at least 10 characters"},{"msg":3},"x"]})"},
         refused("/auth/register", QStringLiteral("invalid email \u00b7 passphrase must be at least 10 characters"),
                 422)},
        {{422, R"({"detail":[{"loc":[]}]})"}, refused("/auth/register", messages::syncStatusOnly(422), 422)},
        {{500, "<html><body><h1>Internal Server Error</h1></body></html>", "text/html"},
         refused("/auth/register", messages::syncStatusOnly(500), 500)},
        {{409, R"({"detail":"email already registered"})"},
         refused("/auth/register", QStringLiteral("email already registered"), 409)},
        {{302, ""}, refused("/auth/register", messages::syncStatusOnly(302), 302)},
        {{200, "<html>ok</html>", "text/html"}, "FormatError: " + messages::syncAnswerNotJson({})},
        {{200, "[1]"}, "SyncException: " + messages::syncUnexpectedAnswer("/auth/register")},
        {{200, R"({"access":"a"})"}, "SyncException: " + messages::syncSessionIncomplete()},
        {{200, R"({"access":"a","refresh":"r","expires_in":"soon"})"},
         "FormatError: " + messages::syncFieldWrongType("expires_in")},
    };
    for (const auto& c2 : cases) {
        script(c2.reply);
        EXPECT_TRUE(failure(c.registerAccount("a@example.com", "passphrase1")).startsWith(c2.failure))
            << failure(c.registerAccount("a@example.com", "passphrase1")).toStdString();
    }
}

TEST_F(SyncClientTest, EmptySuccessfulAnswersGiveEmptyResults) {
    SyncClient& c = client(SyncSession{"t", "r", 0, {}});
    script({200, ""});
    const PushResult pushed = awaitTask(c.push({{"u1", "x", "translated", 0, false}}, "p"));
    EXPECT_TRUE(pushed.outcomes.isEmpty());
    EXPECT_EQ(pushed.projectRevision, 0);
    EXPECT_TRUE(awaitTask(c.pull("p", 0)).isEmpty());
    EXPECT_EQ(awaitTask(c.requestVerification("a@example.com")), 0);
    EXPECT_FALSE(awaitTask(c.confirmVerification("1", "a@example.com")));
}

TEST_F(SyncClientTest, PushSendsChangesInOrderAndSortsTheOutcomes) {
    SyncClient& c = client(SyncSession{"tok", "r", 0, {}});
    script({200, R"({"results":[
        {"unit_id":"u1","accepted":true,"revision":8},
        {"unit_id":"u2","accepted":false,"reason":"revision conflict","server_revision":5,"server_text":"theirs"},
        {"unit_id":"u3","accepted":false,"reason":"locked"},
        {"unit_id":"u4","accepted":"yes","revision":9,"server_text":null}],
        "project_revision":9})"});
    const PushResult result = awaitTask(c.push({{"u1", "یک", "translated", 3, false}, {"u2", "دو", "draft", 0, false}}, "p 1"));
    EXPECT_EQ(m_peer.requests().last().header("authorization"), "Bearer tok");
    EXPECT_EQ(QString::fromUtf8(m_peer.requests().last().body),
              R"({"project_id":"p 1","changes":[{"unit_id":"u1","target_text":"یک","state":"translated","base_revision":3,"deleted":false},{"unit_id":"u2","target_text":"دو","state":"draft","base_revision":0,"deleted":false}]})");
    EXPECT_EQ(result.projectRevision, 9);
    ASSERT_EQ(result.outcomes.size(), 4);
    EXPECT_EQ(result.accepted().size(), 1);
    EXPECT_EQ(result.accepted()[0].revision, 8);
    ASSERT_EQ(result.conflicts().size(), 1);
    EXPECT_EQ(result.conflicts()[0].unitId, "u2");
    EXPECT_EQ(result.conflicts()[0].serverRevision, 5);
    EXPECT_EQ(result.conflicts()[0].serverText, "theirs");
    EXPECT_FALSE(result.outcomes[2].accepted || result.outcomes[2].isConflict());
    EXPECT_FALSE(result.outcomes[3].accepted);  // only the boolean true accepts
    EXPECT_FALSE(result.outcomes[3].serverText);
}

TEST_F(SyncClientTest, PulledChangesTakeTheirDefaults) {
    SyncClient& c = client(SyncSession{"tok", "r", 0, {}});
    script({200, R"({"changes":[{"unit_id":"u1","target_text":"x","revision":4},
        {"unit_id":"u2","state":null,"deleted":true,"target_text":null,"revision":5}]})"});
    const QList<RemoteChange> changes = awaitTask(c.pull("p", 3));
    ASSERT_EQ(changes.size(), 2);
    EXPECT_EQ(changes[0].state, "initial");
    EXPECT_FALSE(changes[0].deleted);
    EXPECT_EQ(changes[1].targetText, "");
    EXPECT_TRUE(changes[1].deleted);
    EXPECT_EQ(m_peer.requests().last().url.query(QUrl::FullyEncoded), "project_id=p&since=3");

    script({200, R"({"changes":[{"unit_id":"u1","revision":"4"}]})"});
    EXPECT_EQ(failure(c.pull("p", 3)), "FormatError: " + messages::syncFieldWrongType("revision"));
    script({200, R"({"changes":{"unit_id":"u1"}})"});
    EXPECT_EQ(failure(c.pull("p", 3)), "FormatError: " + messages::syncFieldWrongType("changes"));
}

TEST_F(SyncClientTest, PullFollowsTheServersPagesToTheLast) {
    SyncClient& c = client(SyncSession{"tok", "r", 0, {}});
    m_peer.server().setHandler([](const SeenRequest& r) -> CannedReply {
        const QString since = QUrlQuery(r.url).queryItemValue("since");
        if (since == "3") return {200, R"({"changes":[{"unit_id":"u1","revision":4},{"unit_id":"u2","revision":6}],"more":true,"next_since":6})"};
        if (since == "6") return {200, R"({"changes":[],"more":true,"next_since":8})"};
        return {200, R"({"changes":[{"unit_id":"u3","revision":9}]})"};
    });
    const QList<RemoteChange> changes = awaitTask(c.pull("p", 3));
    ASSERT_EQ(changes.size(), 3);
    EXPECT_EQ(changes[2].unitId, "u3");
    QStringList asked;
    for (const SeenRequest& r : m_peer.requests()) asked << QUrlQuery(r.url).queryItemValue("since");
    EXPECT_EQ(asked, QStringList({"3", "6", "8"}));

    // A page that does not move on is not asked for again.
    for (const char* page : {R"({"changes":[],"more":true,"next_since":3})", R"({"changes":[],"more":true})"}) {
        script({200, page});
        EXPECT_EQ(failure(c.pull("p", 3)), "SyncException: " + messages::syncUnexpectedAnswer("/sync/pull")) << page;
    }
}

TEST_F(SyncClientTest, AnswersNestedTooDeepOrWithHugeNumbersAreFormatErrors) {
    SyncClient& c = client(SyncSession{"tok", "r", 0, {}});
    const QByteArray deep = QByteArray(200000, '[') + QByteArray(200000, ']');
    script({200, R"({"changes":[{"unit_id":"u1","extra":)" + deep + R"(,"revision":4}]})"});
    EXPECT_EQ(failure(c.pull("p", 3)),
              "FormatError: " + messages::syncAnswerNotJson("JSON nested more than 100 levels deep"));
    script({200, R"({"changes":[],"revision":1e400})"});
    EXPECT_TRUE(failure(c.pull("p", 3)).startsWith("FormatError: ")) << failure(c.pull("p", 3)).toStdString();
    script({500, R"({"detail":)" + deep + "}"});
    EXPECT_EQ(failure(c.pull("p", 3)), refused("/sync/pull", messages::syncStatusOnly(500), 500));
}

TEST_F(SyncClientTest, AnExpiredTokenIsRenewedOnceAndTheCallRepeated) {
    m_peer.addAccount("a@example.com", "passphrase1");
    SyncClient& c = client();
    awaitTask(c.signIn("a@example.com", "passphrase1"));
    const QString oldAccess = m_peer.accessToken();
    m_peer.expireAccessToken();
    const SyncJson project = awaitTask(c.createProject("Book", "en", "fa"));
    EXPECT_EQ(project["id"], "p-1");
    EXPECT_EQ(m_peer.calls(), QStringList({"POST /auth/login", "POST /projects", "POST /auth/refresh", "POST /projects"}));
    EXPECT_EQ(m_peer.requests()[1].header("authorization"), "Bearer " + oldAccess.toUtf8());
    EXPECT_EQ(m_peer.requests()[2].body, R"({"refresh":"refresh-1"})");
    EXPECT_EQ(m_peer.requests()[3].header("authorization"), "Bearer access-2");
    EXPECT_EQ(c.session()->accessToken, "access-2");
    EXPECT_EQ(m_told.size(), 2);
    EXPECT_EQ(m_told.last(), c.session());
}

TEST_F(SyncClientTest, A401AfterRenewalIsTheAnswer) {
    m_peer.addAccount("a@example.com", "passphrase1");
    SyncClient& c = client();
    awaitTask(c.signIn("a@example.com", "passphrase1"));
    LoopbackHttpServer::Handler peer = [this](const SeenRequest& r) {
        return r.url.path() == "/sync/pull" ? CannedReply{401, R"({"detail":"no access to project"})"}
                                            : CannedReply{200, R"({"access":"a2","refresh":"r2"})"};
    };
    m_peer.server().setHandler(peer);
    EXPECT_EQ(failure(c.pull("p", 0)), refused("/sync/pull", QStringLiteral("no access to project"), 401));
    EXPECT_EQ(m_peer.calls().mid(1), QStringList({"GET /sync/pull", "POST /auth/refresh", "GET /sync/pull"}));
    // The renewal stays although the repeated call failed; a renewal without
    // "account" gives an empty one.
    EXPECT_EQ(c.session(), (SyncSession{"a2", "r2", 0, {}}));
}

TEST_F(SyncClientTest, AFailedRenewalFailsTheCallAndKeepsTheSession) {
    m_peer.addAccount("a@example.com", "passphrase1");
    SyncClient& c = client();
    const SyncSession session = awaitTask(c.signIn("a@example.com", "passphrase1"));
    m_peer.revokeTokens();
    EXPECT_EQ(failure(c.pull("p", 0)), refused("/auth/refresh", QStringLiteral("invalid refresh token"), 401));
    EXPECT_EQ(c.session(), session);
    EXPECT_EQ(failure(client().refresh()), "SyncStatusError: " + messages::syncNotSignedIn() + " (401)");
}

TEST_F(SyncClientTest, TokensAndPassphrasesNeverReachAMessage) {
    SyncClient& c = client(SyncSession{"secret-access", "secret-refresh", 0, {}});
    m_peer.server().setHandler([](const SeenRequest& r) {
        return CannedReply{400, R"({"detail":"bad request: )" + r.header("authorization") + " " + r.body.toBase64() + " " +
                                    QByteArray(r.body).replace('"', ' ') + "\"}"};
    });
    const QString refreshFailure = failure(c.refresh());
    EXPECT_FALSE(refreshFailure.contains("secret")) << refreshFailure.toStdString();
    const QString pushFailure = failure(c.createProject("n", "en", "fa"));
    EXPECT_FALSE(pushFailure.contains("secret")) << pushFailure.toStdString();
    const QString loginFailure = failure(c.signIn("a@example.com", "my-passphrase-9"));
    EXPECT_FALSE(loginFailure.contains("my-passphrase-9")) << loginFailure.toStdString();
}

TEST_F(SyncClientTest, RegistrationAndConfirmation) {
    m_peer.requireVerification = true;
    SyncClient& c = client();
    const RegisterOutcome outcome = awaitTask(c.registerAccount("new@example.com", "passphrase1"));
    EXPECT_TRUE(outcome.verificationRequired);
    EXPECT_EQ(outcome.email, "new@example.com");
    EXPECT_FALSE(c.session());
    EXPECT_TRUE(m_told.isEmpty());
    EXPECT_EQ(awaitTask(c.requestVerification("new@example.com")), 900);
    EXPECT_FALSE(awaitTask(c.confirmVerification("000000", "new@example.com")));
    EXPECT_EQ(m_peer.requests().last().body, R"({"email":"new@example.com","code":"000000"})");
    EXPECT_TRUE(awaitTask(c.confirmVerification("123456", "new@example.com")));
    EXPECT_TRUE(m_told.isEmpty());  // no session to update

    // Confirmed while signed in: the session's account becomes verified.
    SyncClient& signedIn = client(SyncSession{"a", "r", 60, {"id", "new@example.com", false}});
    EXPECT_TRUE(awaitTask(signedIn.confirmVerification("123456", "new@example.com")));
    EXPECT_EQ(signedIn.session(), (SyncSession{"a", "r", 60, {"id", "new@example.com", true}}));
    EXPECT_EQ(m_told.size(), 1);

    m_peer.requireVerification = false;
    const RegisterOutcome direct = awaitTask(client().registerAccount("b@example.com", "passphrase2"));
    EXPECT_FALSE(direct.verificationRequired);
    EXPECT_EQ(m_client->session()->account.email, "b@example.com");
}

TEST(SyncTransport, NetworkFailuresTimeOutsAndUntrustedServers) {
    const auto failureOf = [](SyncTransport& transport, const QString& url) -> QString {
        try {
            awaitTask(transport.get(url, {}));
        } catch (const SyncException& e) {
            return e.message();
        }
        return "no failure";
    };
    // A short limit where the limit is what is tested; a long one where the
    // server answers, so a loaded machine cannot turn an answer into a time-out.
    IoSyncTransport quick(std::chrono::milliseconds(300));
    EXPECT_EQ(failureOf(quick, refusingUrl() + "/sync/pull"), messages::networkUnavailable("Connection refused"));
    const StallingServer silent;
    EXPECT_EQ(failureOf(quick, silent.baseUrl() + "/sync/pull"), messages::syncTimedOut());

    // A server of the test authority is refused unless the authority is given.
    LoopbackHttpServer tls([](const SeenRequest&) { return CannedReply{200, "{}"}; }, true);
    IoSyncTransport untrusting(std::chrono::seconds(30));
    EXPECT_TRUE(failureOf(untrusting, tls.baseUrl() + "/x").startsWith(messages::networkUnavailable("")));
    EXPECT_TRUE(tls.requests.isEmpty());
    IoSyncTransport trusting(std::chrono::seconds(30), QSslCertificate::fromPath(testTlsIdentity().caPath));
    EXPECT_EQ(failureOf(trusting, tls.baseUrl() + "/x"), "no failure");
}

}  // namespace
