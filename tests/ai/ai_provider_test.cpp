// The chat-completions provider and its transport against real servers on
// 127.0.0.1.

#include "ai/ai_transport.h"
#include "ai/loopback_http.h"
#include "async/await_task.h"
#include "domain/errors.h"
#include "domain/messages.h"

#include <gtest/gtest.h>

using namespace lumo;
using namespace lumo::test;

namespace {

// content is spliced in as raw JSON, so callers pass a quoted JSON string literal, for example
// R"("ok")".
CannedReply answer(const QByteArray& content) {
    return {200, R"({"id":"x","choices":[{"index":0,"message":{"role":"assistant","content":)" + content + "}}]}"};
}

AiSettings settingsFor(const QString& baseUrl, const QString& key = "sk-secret-123") {
    return {baseUrl, "test-model", key};
}

// Runs one completion; the failure's message, or "" on success.
QString completionFailure(const AiSettings& settings, AiTransport& transport) {
    OpenAiCompatibleProvider provider(settings, transport);
    try {
        // awaitTask blocks until the task ends, so the loopback server answers within this call.
        awaitTask(provider.complete({"system", "user"}));
    } catch (const AiException& e) {
        return e.message();
    }
    return {};
}

// For servers that answer: a loaded machine (or a sanitizer build) may take
// seconds to, and a short limit would fail the test for nothing.
IoSyncAiTransport patientTransport(QString proxy = {}) {
    return IoSyncAiTransport(HttpOptions{std::chrono::seconds(30), std::move(proxy), {}});
}
// For servers that stall or refuse: the limit is what is tested.
IoSyncAiTransport quickTransport() { return IoSyncAiTransport(HttpOptions{std::chrono::milliseconds(300), {}, {}}); }

TEST(AiProvider, SendsTheChatCompletionsRequestAndReturnsTheUntrimmedContent) {
    LoopbackHttpServer server([](const SeenRequest&) { return answer(R"(" سلام دنیا\n")"); });
    IoSyncAiTransport transport = patientTransport();
    // The trailing double slash on the base URL must still yield the path /v1/chat/completions,
    // checked below.
    OpenAiCompatibleProvider provider(settingsFor(server.baseUrl() + "/v1//"), transport);
    const AiCompletion completion = awaitTask(provider.complete({"sys\nprompt", "segment «x»"}));
    // The reply content comes back exactly as sent, with leading space and trailing newline kept.
    EXPECT_EQ(completion.text, " سلام دنیا\n");
    EXPECT_EQ(completion.model, "test-model");

    ASSERT_EQ(server.requests.size(), 1);
    const SeenRequest& seen = server.requests[0];
    EXPECT_EQ(seen.method, "POST");
    EXPECT_EQ(seen.url.path(), "/v1/chat/completions");
    EXPECT_EQ(seen.header("content-type"), "application/json; charset=utf-8");
    EXPECT_EQ(seen.header("authorization"), "Bearer sk-secret-123");
    // The body is compared as a whole string, which pins field order, the fixed temperature of 0.2
    // and the max_tokens of 1024.
    EXPECT_EQ(QString::fromUtf8(seen.body),
              R"({"model":"test-model","temperature":0.2,"max_tokens":1024,"messages":[{"role":"system","content":"sys\nprompt"},{"role":"user","content":"segment «x»"}]})");
}

TEST(AiProvider, SendsNoAuthorizationWithoutAKey) {
    LoopbackHttpServer server([](const SeenRequest&) { return answer(R"("ok")"); });
    IoSyncAiTransport transport = patientTransport();
    EXPECT_EQ(completionFailure(settingsFor(server.baseUrl(), ""), transport), "");
    ASSERT_EQ(server.requests.size(), 1);
    EXPECT_FALSE(server.requests[0].hasHeader("authorization"));
}

TEST(AiProvider, EveryKindOfBadAnswerHasItsMessage) {
    const QByteArray html = "<html><body>" + QByteArray(500, 'x') + "</body></html>";
    // The 401 case expects the body cut to its first 160 characters (12 of the opening tags and
    // 148 x's) followed by an ellipsis. The 500 case expects its whitespace runs collapsed and
    // trimmed. A 200 reply fails in stages: not JSON, a top level that is not an object, missing
    // or non-array or empty choices, then a first choice with no non-blank string content. A body
    // that is not UTF-8 counts as a connection failure.
    const struct {
        CannedReply reply;
        QString message;
    } cases[] = {
        {{401, html, "text/html"}, messages::aiUnsuccessful(401, "<html><body>" + QString(148, 'x') + QChar(0x2026))},
        {{500, "  upstream \n\t failed  ", "text/plain"}, messages::aiUnsuccessful(500, "upstream failed")},
        {{200, "<html>not json</html>", "text/html"}, messages::aiInvalidJson()},
        {{200, "[1, 2]"}, messages::aiUnknownStructure()},
        {{200, "{}"}, messages::aiNoChoices()},
        {{200, R"({"choices":[]})"}, messages::aiNoChoices()},
        {{200, R"({"choices":{"0":1}})"}, messages::aiNoChoices()},
        {{200, R"({"choices":[1]})"}, messages::aiNoText()},
        {{200, R"({"choices":[{"message":"hi"}]})"}, messages::aiNoText()},
        {{200, R"({"choices":[{"message":{"content":42}}]})"}, messages::aiNoText()},
        {{200, R"({"choices":[{"message":{"content":" \n "}}]})"}, messages::aiNoText()},
        {{200, "\xff\xfe{}", "text/plain"}, messages::aiConnectionFailed(messages::responseNotUtf8())},
    };
    LoopbackHttpServer server([](const SeenRequest&) { return CannedReply{}; });
    IoSyncAiTransport transport = patientTransport();
    for (const auto& c : cases) {
        // The handler is replaced before each request, and the captured reference to c is used
        // only while that iteration's request runs inside completionFailure.
        server.setHandler([&](const SeenRequest&) { return c.reply; });
        EXPECT_EQ(completionFailure(settingsFor(server.baseUrl()), transport), c.message) << c.reply.body.toStdString();
    }
}

TEST(AiProvider, TheKeyNeverReachesAMessage) {
    // A server that echoes the credentials it was sent.
    LoopbackHttpServer server([](const SeenRequest& seen) {
        return CannedReply{401, "invalid key: " + seen.header("authorization"), "text/plain"};
    });
    IoSyncAiTransport transport = patientTransport();
    const AiSettings settings = settingsFor(server.baseUrl());
    const QString message = completionFailure(settings, transport);
    // The server echoed the real header, yet the message shows the credential masked as "Bearer
    // ***".
    EXPECT_EQ(message, messages::aiUnsuccessful(401, "invalid key: Bearer ***"));
    // toString masks the key as *** and shows (none) when it is empty.
    EXPECT_EQ(settings.toString(), "AiSettings(" + server.baseUrl() + ", test-model, ***)");
    EXPECT_EQ(settingsFor("u", "").toString(), "AiSettings(u, test-model, (none))");
}

TEST(AiProvider, UnconfiguredSettingsSendNothing) {
    LoopbackHttpServer server([](const SeenRequest&) { return answer(R"("ok")"); });
    IoSyncAiTransport transport = patientTransport();
    // A blank model and a blank base URL both count as unconfigured after trimming, and neither
    // may reach the server.
    for (const AiSettings& settings : {AiSettings{server.baseUrl(), "  ", "k"}, AiSettings{" ", "m", "k"}}) {
        EXPECT_FALSE(settings.isConfigured());
        EXPECT_EQ(completionFailure(settings, transport), messages::aiNotConfigured());
    }
    EXPECT_TRUE(server.requests.isEmpty());
}

TEST(AiTransport, NetworkFailuresAndTimeOutsAreWrapped) {
    IoSyncAiTransport transport = quickTransport();
    EXPECT_EQ(completionFailure(settingsFor(refusingUrl()), transport),
              messages::aiConnectionFailed(messages::networkUnavailable("Connection refused")));

    // A server that never answers runs into the 300 ms limit of quickTransport.
    const StallingServer silent;
    EXPECT_EQ(completionFailure(settingsFor(silent.baseUrl()), transport),
              messages::aiConnectionFailed(messages::aiTimedOut()));
    // The head arrives but the body never ends.
    const StallingServer slowBody("HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: 100\r\n\r\n{");
    // The limit covers the whole reply: a complete head with a body that stops short of its
    // Content-Length still times out.
    EXPECT_EQ(completionFailure(settingsFor(slowBody.baseUrl()), transport),
              messages::aiConnectionFailed(messages::aiTimedOut()));
}

TEST(AiTransport, GoesThroughTheConfiguredProxy) {
    // The loopback server plays the proxy: it receives the request for the
    // unreachable host in absolute form.
    LoopbackHttpServer proxy([](const SeenRequest&) { return answer(R"("via proxy")"); });
    // A full proxy URL and a bare host:port with spaces around it are both accepted.
    for (const char* form : {"http://127.0.0.1:%1", " 127.0.0.1:%1 "}) {
        IoSyncAiTransport transport = patientTransport(QString(form).arg(proxy.port()));
        // The .invalid host cannot resolve, so success here shows the request went to the proxy.
        EXPECT_EQ(completionFailure(settingsFor("http://ai.example.invalid/v1"), transport), "");
    }
    ASSERT_EQ(proxy.requests.size(), 2);
    EXPECT_EQ(proxy.requests[0].url.host(), "ai.example.invalid");
    EXPECT_EQ(proxy.requests[0].url.path(), "/v1/chat/completions");
    // A proxy URL with no host is rejected when the transport is made, not when a request is sent.
    EXPECT_THROW(patientTransport("http://:8080"), FormatError);
}

class ExtraAuthorities : public ::testing::Test {
protected:
    // Unset after every test so a CA path set here cannot leak into later tests.
    void TearDown() override { qunsetenv("VELMORA_CA_CERTS"); }
};

TEST_F(ExtraAuthorities, AServerOfAPrivateAuthorityIsTrustedOnlyWhenNamed) {
    LoopbackHttpServer server([](const SeenRequest&) { return answer(R"("secure")"); }, true);
    const AiSettings settings = settingsFor(server.baseUrl() + "/v1");

    qunsetenv("VELMORA_CA_CERTS");
    const QString untrusted = completionFailure(settings, *createAiTransport(""));
    // Only the prefix is compared because the TLS error text after it is not fixed.
    EXPECT_TRUE(untrusted.startsWith(messages::aiConnectionFailed(messages::networkUnavailable("")))) << untrusted.toStdString();
    // The handshake fails, so no request reaches the handler.
    EXPECT_TRUE(server.requests.isEmpty());

    qputenv("VELMORA_CA_CERTS", testTlsIdentity().caPath.toUtf8());
    EXPECT_EQ(completionFailure(settings, *createAiTransport("")), "");
    EXPECT_EQ(server.requests.size(), 1);

    qputenv("VELMORA_CA_CERTS", "/nonexistent/ca.pem");
    // A CA path that cannot be read fails when the transport is made, with IoError.
    EXPECT_THROW(createAiTransport(""), IoError);
}

}  // namespace
