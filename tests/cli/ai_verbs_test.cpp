// ai suggest against a chat-completions server on 127.0.0.1, with the
// settings, the stored key and the command-line overrides.

#include "ai/loopback_http.h"
#include "cli_serving_runner.h"

#include <QDir>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace lumo::test;

namespace {

// Each test gets its own data folder and a loopback chat-completions server. By default the server
// replies 200 with a message whose content wraps the translation in a prefix and guillemets.
class AiVerbTest : public ::testing::Test {
protected:
    // Writes settings.json straight into the data folder that the child reads through
    // VELMORA_DATA_DIR.
    void writeSettings(const QJsonObject& settings) {
        QFile file(QDir(m_data.path()).filePath("settings.json"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QJsonDocument(settings).toJson());
    }
    // The second chat message (index 1) of a recorded request, which carries the user prompt.
    QString userPrompt(int request) const {
        return QJsonDocument::fromJson(m_server.requests[request].body)["messages"][1]["content"].toString();
    }

    QTemporaryDir m_data;
    LoopbackHttpServer m_server{[](const SeenRequest&) {
        // The tests expect only the text between the guillemets back, so the CLI strips both the
        // prefix and the marks.
        return CannedReply{200, R"({"choices":[{"message":{"content":"Translation: «سلام دنیا»"}}]})"};
    }};
};

TEST_F(AiVerbTest, SuggestsThroughTheConfiguredProviderWithTheEnvironmentKey) {
    // The base URL ends in /v1/, yet the request goes to /v1/chat/completions with no doubled
    // slash.
    writeSettings(QJsonObject{{"ai_base_url", QString(m_server.baseUrl() + "/v1/")}, {"ai_model", "from-settings"}});
    const CliResult r = runCliServing({"ai", "suggest", "Hello world", "--json"}, m_data.path(),
                                      {{"VELMORA_AI_KEY", "sk-env-key"}});
    ASSERT_EQ(r.exitCode, 0) << r.errText().toStdString();
    EXPECT_EQ(QJsonDocument::fromJson(r.out).object(), QJsonObject({{"text", "سلام دنیا"}}));
    ASSERT_EQ(m_server.requests.size(), 1);
    EXPECT_EQ(m_server.requests[0].url.path(), "/v1/chat/completions");
    EXPECT_EQ(m_server.requests[0].header("authorization"), "Bearer sk-env-key");
    EXPECT_EQ(QJsonDocument::fromJson(m_server.requests[0].body)["model"].toString(), "from-settings");
    EXPECT_EQ(userPrompt(0), "Segment to translate:\nHello world");

    // Command-line --base-url and --model replace the settings. With no VELMORA_AI_KEY, no
    // authorization header is sent at all.
    const CliResult overridden = runCliServing(
        {"ai", "suggest", "Hi", "--base-url", m_server.baseUrl() + "/v2", "--model", "other"}, m_data.path());
    EXPECT_EQ(overridden.outText(), "سلام دنیا\n");
    EXPECT_EQ(m_server.requests[1].url.path(), "/v2/chat/completions");
    EXPECT_FALSE(m_server.requests[1].hasHeader("authorization"));
}

TEST_F(AiVerbTest, MemoryMatchesAndGlossaryTermsGoIntoThePrompt) {
    const QString tm = m_data.filePath("tm.db"), terms = m_data.filePath("terms.db");
    // Seeds a memory entry and a forbidden glossary term through the CLI first, then passes both
    // databases to suggest.
    ASSERT_EQ(runCli({"tm", "--db", tm, "add", "--source", "en", "--target", "fa", "Open the file", "فایل را باز کنید"}).exitCode, 0);
    ASSERT_EQ(runCli({"terms", "--db", terms, "add", "file", "پرونده", "--source", "en", "--target", "fa", "--forbidden"}).exitCode, 0);
    const CliResult r = runCliServing({"ai", "suggest", "Open the file now", "--base-url", m_server.baseUrl(), "--model",
                                       "m", "--tm-db", tm, "--terms-db", terms},
                                      m_data.path());
    ASSERT_EQ(r.exitCode, 0) << r.errText().toStdString();
    const QString prompt = userPrompt(0);
    // The glossary block comes first, marking the forbidden term. Reference translations follow:
    // the memory match plus a detail in parentheses that the test leaves unchecked. The segment
    // comes last.
    EXPECT_TRUE(prompt.startsWith("Glossary (source => required target):\n- file => پرونده  [FORBIDDEN]\n\n"
                                  "Reference translations:\n- Open the file => فایل را باز کنید  (")) << prompt.toStdString();
    EXPECT_TRUE(prompt.endsWith("\n\nSegment to translate:\nOpen the file now"));
}

TEST_F(AiVerbTest, FailuresExitWithThePersianMessageAndNeverShowTheKey) {
    // The server echoes the authorization header in its 401 body. The error must show it as Bearer
    // ***, so the key never reaches stderr.
    m_server.setHandler([](const SeenRequest& r) {
        return CannedReply{401, "bad key " + r.header("authorization"), "text/plain"};
    });
    const CliResult r = runCliServing({"ai", "suggest", "Hi", "--base-url", m_server.baseUrl(), "--model", "m"},
                                      m_data.path(), {{"VELMORA_AI_KEY", "sk-very-secret"}});
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_EQ(r.errText(), QStringLiteral("error: پاسخ ناموفق (HTTP 401): bad key Bearer ***\n"));

    // A segment of blanks only is refused with exit code 2 and the empty-segment message.
    const CliResult blank = runCliServing({"ai", "suggest", "  "}, m_data.path());
    EXPECT_EQ(blank.exitCode, 2);
    EXPECT_EQ(blank.errText(), QStringLiteral("error: سگمنت خالی است.\n"));
}

}  // namespace
