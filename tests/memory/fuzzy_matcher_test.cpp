#include "memory/fuzzy_matcher.h"

#include "domain/text_normalization.h"

#include <gtest/gtest.h>

using namespace lumo;

TEST(SimilarityTest, ScoresTrigramAndWordOverlap) {
    struct Case {
        QString a, b;
        double expected;
    } cases[] = {
        {"abc", "abd", 0.28},                                              // trigrams 2 of 5 and 5, no shared word
        {"a b c", "a b d", 2.0 * 4 / (7 + 7)},                             // one-letter words only: dice alone
        {"", "", 0.0},
        {"", "abc", 0.0},
        {"...", "...", 0.0},                                               // normalises to nothing
        {"Save the FILE!", "save the file", 1.0},
        {QStringLiteral("كتاب ۱۲"), QStringLiteral("کتاب 12"), 1.0},      // letter forms and digits
        {QStringLiteral("می\u200cشود"), QStringLiteral("میشود"), 1.0},     // zero-width non-joiner
        {"open file", "open files", 0.7 * 2.0 * 9 / (11 + 12) + 0.3 * 1.0 / 3.0},
    };
    for (const Case& c : cases) {
        EXPECT_NEAR(similarity(c.a, c.b), c.expected, 1e-12) << c.a.toStdString() << " / " << c.b.toStdString();
        EXPECT_DOUBLE_EQ(similarity(c.a, c.b), similarity(c.b, c.a));
        EXPECT_DOUBLE_EQ(similarity(normalizeForMatch(c.a), c.b), similarity(c.a, c.b));
    }
}

// One scorer against many texts gives what similarity() gives, to the bit:
// shared and repeated trigrams and words, one-letter words, a text equal to
// the query, empty ones, surrogate pairs and a long text that outgrows the
// scorer's first table. No score is above the ceiling of the text's sizes.
TEST(MatchScorerTest, ScoresEachTextAsSimilarityDoes) {
    QStringList numbered;
    for (int i = 0; i < 80; ++i) numbered << QStringLiteral("word%1").arg(i % 50);
    const QString longText = numbered.join(u' ');
    const QStringList queries = {"open the file", "go go", "a b c", QStringLiteral("کتاب های من"), longText, ""};
    const QStringList texts = {"open the files",  "open file the", "go go go", "go",      "a b d", "b a c",
                               "the the the",     "",              "x",        longText,  "open the file",
                               QStringLiteral("کتاب𝐀 های"), QStringLiteral("𝐀𝐁 go")};
    for (const QString& query : queries) {
        MatchScorer scorer(MatchFeatures::ofNormalized(normalizeForMatch(query)));
        for (const QString& text : texts) {
            const QString norm = normalizeForMatch(text);
            const MatchFeatures features = MatchFeatures::ofNormalized(norm);
            const double expected = similarity(scorer.query(), features);
            EXPECT_EQ(scorer.score(norm), expected) << query.toStdString() << " / " << norm.toStdString();
            if (!norm.isEmpty())
                EXPECT_LE(expected, scorer.ceiling(features.trigrams.size(), features.words.size())) << norm.toStdString();
        }
    }
}

// The ceiling of a text's sizes: 1.0 for the query's own sizes, the score of
// a text that holds all of the query (or the query all of it) otherwise.
TEST(MatchScorerTest, CeilingIsTheScoreOfTheBestTextOfItsSizes) {
    MatchScorer scorer(MatchFeatures::ofNormalized("open the file"));  // 15 trigrams, 3 words
    struct Case {
        size_t grams, words;
        double expected;
    } cases[] = {
        {15, 3, 1.0},
        {20, 4, 0.7 * 2.0 * 15 / 35 + 0.3 * 3.0 / 4.0},
        {10, 2, 0.7 * 2.0 * 10 / 25 + 0.3 * 2.0 / 3.0},
        {45, 0, 2.0 * 15 / 60},  // no words: the trigrams alone
    };
    for (const Case& c : cases) EXPECT_NEAR(scorer.ceiling(c.grams, c.words), c.expected, 1e-12) << c.grams;
    // Every trigram and word of the query, and one trigram more ("e o").
    EXPECT_EQ(scorer.ceiling(16, 3),
              similarity(scorer.query(), MatchFeatures::ofNormalized("open the file open the file")));
    EXPECT_EQ(MatchScorer(MatchFeatures::ofNormalized("")).ceiling(15, 3), 0.0);
}

TEST(TmMatchTest, PercentRoundsHalfAwayFromZero) {
    TmMatch m;
    m.entry.sourceText = "abc";
    m.score = 0.28;
    EXPECT_EQ(m.percent(), 28);
    EXPECT_EQ(m.toString(), "TmMatch(28%, abc)");
    m.score = 0.875;
    EXPECT_EQ(m.percent(), 88);
}

namespace {
TmEntry entry(const QString& id, const QString& source, qint64 useCount = 0) {
    TmEntry e;
    e.id = id;
    e.sourceText = source;
    e.sourceNorm = normalizeForMatch(source);
    e.useCount = useCount;
    return e;
}
QStringList ids(const std::vector<TmMatch>& matches) {
    QStringList out;
    for (const TmMatch& m : matches) out << m.entry.id;
    return out;
}
}  // namespace

TEST(RankMatchesTest, OrdersByScoreThenUseAndCuts) {
    const std::vector<TmEntry> candidates{entry("far", "something else entirely"), entry("near", "open the file now"),
                                          entry("same1", "Open the file.", 1), entry("same2", "open the FILE", 5),
                                          entry("close", "open the files")};
    EXPECT_EQ(ids(rankMatches("open the file", candidates, 10, 0.5)), (QStringList{"same2", "same1", "near", "close"}));
    EXPECT_EQ(ids(rankMatches("open the file", candidates, 1, 0.5)), QStringList{"same2"});
    // Exact matches pass any threshold; nothing else does above 1.0.
    EXPECT_EQ(ids(rankMatches("open the file", candidates, 10, 1.5)), (QStringList{"same2", "same1"}));
    EXPECT_TRUE(rankMatches("zzz", candidates, 10, 0.5).empty());
    const auto matches = rankMatches("open the file", candidates, 10, 0.5);
    EXPECT_EQ(matches[0].score, 1.0);
    EXPECT_DOUBLE_EQ(matches[2].score, similarity("open the file", "open the file now"));
}
