// Prompt building, answer cleaning and the tag check, through the real
// provider and a chat-completions server on 127.0.0.1.

#include "ai/ai_transport.h"
#include "ai/loopback_http.h"
#include "ai/suggestion_service.h"
#include "async/await_task.h"
#include "domain/errors.h"
#include "domain/inline_codec.h"
#include "domain/messages.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

using namespace lumo;
using namespace lumo::test;

namespace {

TEST(SuggestionPrompt, GlossaryThenAtMostThreeReferencesThenTheSegment) {
    const QList<AiReference> references{
        {0.875, "Open the file", "فایل را باز کنید"}, {1.0, "Save", "ذخیره"}, {0.5, "Close", "بستن"}, {0.99, "Fourth", "چهارم"}};
    const QList<AiGlossaryTerm> glossary{{false, "file", "فایل"}, {true, "folder", "پوشه"}};
    // References keep their given order, not sorted by score, and only the first three are used,
    // so "Fourth" at 0.99 is dropped. 0.875 is printed as 88%, and forbidden terms get a marker.
    EXPECT_EQ(buildUserPrompt(references, "Open [[1]]the[[/1]] file", glossary),
              "Glossary (source => required target):\n"
              "- file => فایل\n"
              "- folder => پوشه  [FORBIDDEN]\n"
              "\n"
              "Reference translations:\n"
              "- Open the file => فایل را باز کنید  (88%)\n"
              "- Save => ذخیره  (100%)\n"
              "- Close => بستن  (50%)\n"
              "\n"
              "Segment to translate:\n"
              "Open [[1]]the[[/1]] file");
    // With no glossary and no references only the segment heading remains, with no blank lines
    // before it.
    EXPECT_EQ(buildUserPrompt({}, "Hi", {}), "Segment to translate:\nHi");
}

TEST(SuggestionPrompt, SystemPromptIsNineLines) {
    const QStringList lines = suggestionSystemPrompt().split('\n');
    // split on a text ending in a line feed leaves one empty string after the last line, hence ten
    // parts.
    ASSERT_EQ(lines.size(), 10);  // nine lines, each ended by a line feed
    EXPECT_EQ(lines[0], "You are a professional en to fa translator inside a CAT tool.");
    EXPECT_EQ(lines[2], "");
    EXPECT_TRUE(lines[7].contains(QStringLiteral("می\u200cرود")));
    EXPECT_EQ(lines[9], "");
}

TEST(StripDecorations, RemovesFencesLabelsAndOnePairOfQuotes) {
    // Fences, a "Translation" label in several spellings and scripts, and one matching pair of
    // outer quotes are removed, then the text is trimmed. A lone quote stays, an empty quoted pair
    // becomes empty, a repeated label loses only its first copy, and a fence on the same line as
    // the text loses only its closing marks.
    const std::pair<QString, QString> cases[] = {
        {"```\nسلام دنیا\n```", "سلام دنیا"},
        {"```text\n  سلام\n```\n", "سلام"},
        {"Translation: «سلام»", "سلام"},
        {"TRANSLATION :\"سلام\"", "سلام"},
        {QStringLiteral("ترجمه： سلام"), "سلام"},
        {"\"", "\""},
        {"\"\"", ""},
        {"'a' and 'b'", "a' and 'b"},
        {"«\"نقل\"»", "\"نقل\""},  // only one pair comes off
        {"Translation: Translation: x", "Translation: x"},
        {"```one line```", "```one line"},
        {"  plain [[1]]text[[/1]]  ", "plain [[1]]text[[/1]]"},
    };
    for (const auto& [answer, cleaned] : cases) EXPECT_EQ(stripDecorations(answer), cleaned) << answer.toStdString();
}

class SuggestionServiceTest : public ::testing::Test {
protected:
    // The server answers with m_answer and records the prompts it was sent.
    Suggestion suggest(const RunList& runs, const QList<AiReference>& references = {},
                       const QList<AiGlossaryTerm>& glossary = {}) {
        SuggestionService service(m_provider);
        // The segment's plain text is built from the same runs, so prompt and tag check agree.
        return awaitTask(service.suggest(references, runs, plainText(runs), glossary));
    }
    QString userPromptSent() const {
        // messages[1] is the user message, after the system message at index 0.
        const auto body = nlohmann::json::parse(m_server.requests.last().body.toStdString());
        return QString::fromStdString(body["messages"][1]["content"].get<std::string>());
    }

    QByteArray m_answer;
    // Declared after m_answer and before m_provider: the handler reads m_answer when each request
    // arrives, and the provider needs the server's base URL at construction.
    LoopbackHttpServer m_server{[this](const SeenRequest&) {
        const nlohmann::json reply = {{"choices", {{{"message", {{"content", m_answer.toStdString()}}}}}}};
        return CannedReply{200, QByteArray::fromStdString(reply.dump())};
    }};
    IoSyncAiTransport m_transport{HttpOptions{std::chrono::seconds(10), {}, {}}};
    // The key is empty, so no authorization header is sent.
    OpenAiCompatibleProvider m_provider{AiSettings{m_server.baseUrl() + "/v1", "m", ""}, m_transport};
};

TEST_F(SuggestionServiceTest, ATaggedSegmentComesBackWithItsOwnTags) {
    const RunPtr bold = makeInline("g", {{"id", "1"}}, {makeText("file")});
    const RunList source{makeText("Open the "), bold, makeText(".")};
    // The label and the guillemets must come off before the tags are checked.
    m_answer = "Translation: «[[1]]فایل[[/1]] را باز کنید.»";
    const Suggestion suggestion = suggest(source, {{0.9, "Open", "باز"}}, {{false, "file", "فایل"}});
    EXPECT_EQ(suggestion.text, "[[1]]فایل[[/1]] را باز کنید.");
    // Two runs: the rebuilt inline tag holding the Persian word, then the remaining text.
    ASSERT_EQ(suggestion.runs.size(), 2u);
    ASSERT_TRUE(suggestion.runs[0]->isInline());
    const auto& tag = static_cast<const InlineRun&>(*suggestion.runs[0]);
    EXPECT_EQ(tag.attribute("id"), "1");
    EXPECT_EQ(tag.plainText(), "فایل");
    // The inline element with id 1 reaches the prompt as [[1]]file[[/1]].
    EXPECT_EQ(userPromptSent(), buildUserPrompt({{0.9, "Open", "باز"}}, "Open the [[1]]file[[/1]].", {{false, "file", "فایل"}}));
}

TEST_F(SuggestionServiceTest, AnAnswerThatBreaksTheTagsIsRejected) {
    const RunList source{makeText("Open the "), makeInline("g", {{"id", "1"}}, {makeText("file")})};
    const InlineCodec codec = InlineCodec::fromRuns(source);
    // One answer drops the tags and the other repeats tag 1. Both must be refused.
    for (const char* answer : {"فایل را باز کنید", "[[1]]فایل[[/1]] [[1]]را[[/1]]"}) {
        m_answer = answer;
        try {
            suggest(source);
            ADD_FAILURE() << answer;
        } catch (const AiException& e) {
            // The expected message comes from the codec's own decode error for the same answer.
            EXPECT_EQ(e.message(), messages::aiTagsBroken(*codec.decode(QString::fromUtf8(answer)).error));
        }
    }
}

TEST_F(SuggestionServiceTest, ABlankSegmentIsRefusedWithoutARequest) {
    SuggestionService service(m_provider);
    try {
        // Runs of only spaces and a plain text of a space and a tab count as blank, so the refusal
        // comes before any request.
        awaitTask(service.suggest({}, {makeText("  ")}, " \t", {}));
        FAIL();
    } catch (const AiException& e) {
        EXPECT_EQ(e.message(), messages::aiSegmentEmpty());
    }
    EXPECT_TRUE(m_server.requests.isEmpty());
}

}  // namespace
