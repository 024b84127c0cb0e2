/*
 * Checks the sentence aligner through its similarity score and through the pairs it builds. The
 * expected sums in the similarity test show the weights: half for length ratio, 0.25 for numbers,
 * 0.15 for Latin words and 0.1 for the ending. The shape of each pair (source index, target index,
 * source count, target count) is compared as a whole, so one-to-one pairs, merges and skipped
 * sentences show up in one vector. Further tests cover empty sides, rejection under a strict
 * minimum score, the positional fallback for large inputs, and input with odd characters.
 */
#include "alignment/alignment_engine.h"

#include <gtest/gtest.h>

using namespace lumo;

namespace {

// Only the position and span of a pair, so the text and score can be checked apart from the shape.
struct Shape {
    int sourceIndex, targetIndex, sourceCount, targetCount;
    bool operator==(const Shape&) const = default;
};

std::vector<Shape> shapes(const AlignmentResult& result) {
    std::vector<Shape> out;
    for (const AlignmentPair& p : result.pairs) out.push_back({p.sourceIndex, p.targetIndex, p.sourceCount, p.targetCount});
    return out;
}

// Lets gtest print a Shape as (source,target,sourceCount,targetCount) when a vector comparison
// fails, rather than as raw bytes.
void PrintTo(const Shape& s, std::ostream* os) {
    *os << '(' << s.sourceIndex << ',' << s.targetIndex << ',' << s.sourceCount << ',' << s.targetCount << ')';
}

}  // namespace

TEST(AlignmentSimilarityTest, WeightsLengthNumbersLatinWordsAndEnding) {
    // Same length, no numbers or Latin words (half of both weights), same ending.
    EXPECT_DOUBLE_EQ(sentenceSimilarity(QStringLiteral("سلام دنیا."), QStringLiteral("سلام دنیا.")), 0.8);
    EXPECT_DOUBLE_EQ(sentenceSimilarity(QStringLiteral("Open KDE 5 now."), QStringLiteral("Open KDE 5 now.")), 1.0);
    // Question marks of both scripts share a class; U+06D4 ends like "!".
    EXPECT_DOUBLE_EQ(sentenceSimilarity(QStringLiteral("ab?"), QStringLiteral("اب؟")), 0.8);
    EXPECT_DOUBLE_EQ(sentenceSimilarity(QStringLiteral("ab!"), QStringLiteral("اب۔")), 0.8);
    // With no ending on the Persian side the 0.1 ending weight is lost: 0.8 minus 0.1.
    EXPECT_DOUBLE_EQ(sentenceSimilarity(QStringLiteral("ab."), QStringLiteral("اب")), 0.7);
    // A Latin word on one side only earns nothing of the Latin weight.
    EXPECT_DOUBLE_EQ(sentenceSimilarity(QStringLiteral("abcd?"), QStringLiteral("ابجد؟")), 0.725);
    // One side with numbers, the other without: no share of the numbers weight.
    EXPECT_DOUBLE_EQ(sentenceSimilarity(QStringLiteral("ab 12"), QStringLiteral("اب ۱۲")), 1.0 - 0.15 * 0.5);
    // By those weights this is 0.4 for length (4 characters against 5, times 0.5), nothing for
    // numbers, 0.075 as half the Latin weight and 0.1 because neither side has an ending mark.
    EXPECT_DOUBLE_EQ(sentenceSimilarity(QStringLiteral("ab 1"), QStringLiteral("ابجده")), 0.5 * 4 / 5 + 0.15 * 0.5 + 0.1);
    // A side made only of punctuation scores zero outright, whatever the other side holds.
    EXPECT_DOUBLE_EQ(sentenceSimilarity(QStringLiteral("..."), QStringLiteral("abc")), 0.0);
}

TEST(AlignmentEngineTest, EmptySidesLeaveEverythingUnmatched) {
    const AlignmentEngine engine;
    // A target of only spaces and line breaks splits into no sentences, so every source sentence
    // is left unmatched and the average stays zero rather than dividing by zero.
    const AlignmentResult noTarget = engine.alignTexts(QStringLiteral("One. Two."), QStringLiteral(" \n\n "));
    EXPECT_TRUE(noTarget.pairs.empty());
    EXPECT_EQ(noTarget.unmatchedSource, (QStringList{"One.", "Two."}));
    EXPECT_TRUE(noTarget.unmatchedTarget.isEmpty());
    EXPECT_EQ(noTarget.averageScore, 0);
    EXPECT_EQ(noTarget.averagePercent(), 0);
    const AlignmentResult noSource = engine.alignTexts(QString(), QStringLiteral("یک."));
    EXPECT_EQ(noSource.unmatchedTarget, QStringList{"یک."});
}

TEST(AlignmentEngineTest, FindsOneToOneMergesAndSkips) {
    const AlignmentEngine engine;
    const QStringList source{
        "Version 2 was released in 2019.",        // 0
        "It brought KDE support.",                // 1
        "Nobody translated this sentence at all, as you can see here.",  // 2: dropped in the target
        "Is it fast?",                            // 3
        "Yes.",                                   // 4 \ merged into one target
        "It is very fast indeed!",                // 5 /
    };
    const QStringList target{
        "نسخهٔ ۲ در سال ۲۰۱۹ منتشر شد.",
        "پشتیبانی از KDE را آورد.",
        "آیا سریع است؟",
        "بله، واقعاً خیلی سریع است!",
    };
    const AlignmentResult result = engine.align(source, target);
    // Source 2 is skipped and sources 4 and 5 form one pair with count 2 against target 3, so the
    // target indices stay consecutive while the source indices jump.
    EXPECT_EQ(shapes(result), (std::vector<Shape>{{0, 0, 1, 1}, {1, 1, 1, 1}, {3, 2, 1, 1}, {4, 3, 2, 1}}));
    EXPECT_EQ(result.pairs[3].source, QStringLiteral("Yes. It is very fast indeed!"));
    EXPECT_EQ(result.unmatchedSource, QStringList{source[2]});
    EXPECT_TRUE(result.unmatchedTarget.isEmpty());
    double sum = 0;
    for (const AlignmentPair& p : result.pairs) {
        // Each pair's score is the similarity of its joined texts, and every accepted pair is at
        // or above the default minimum of 0.45.
        EXPECT_DOUBLE_EQ(p.score, sentenceSimilarity(p.source, p.target));
        EXPECT_GE(p.score, 0.45);
        sum += p.score;
    }
    EXPECT_DOUBLE_EQ(result.averageScore, sum / 4);
}

TEST(AlignmentEngineTest, WeakPairsAreRejectedAndListedOnce) {
    AlignmentParameters strict;
    strict.minScore = 0.95;
    const AlignmentEngine engine(strict);
    // "Same." is paired twice and rejected twice; later unmatched lines of the
    // same text are not listed again.
    const AlignmentResult result =
        engine.align({"Same.", "Same.", "Other text here."}, {"یکسان.", "یکسان."});
    EXPECT_TRUE(result.pairs.empty());
    EXPECT_EQ(result.unmatchedSource, (QStringList{"Same.", "Same.", "Other text here."}));
    EXPECT_EQ(result.unmatchedTarget, (QStringList{"یکسان.", "یکسان."}));
    EXPECT_EQ(result.averagePercent(), 0);

    // The same unmatched target text appearing twice is listed once.
    const AlignmentResult dup = AlignmentEngine().align({"Hello world again.", "x"}, {"x", "x"});
    EXPECT_EQ(dup.unmatchedTarget.count("x"), 1);
}

TEST(AlignmentEngineTest, LargeInputsFallBackToPositionalPairs) {
    QStringList source, target;
    // Sizes chosen so the aligner takes its positional fallback: pair k goes to k, and the one
    // extra source sentence is left over.
    for (int k = 0; k < 2001; ++k) source << QStringLiteral("Sentence number %1 here.").arg(k);
    for (int k = 0; k < 2000; ++k) target << QStringLiteral("جملهٔ شمارهٔ %1 اینجا.").arg(k);
    const AlignmentResult result = AlignmentEngine().align(source, target);
    ASSERT_EQ(result.pairs.size(), 2000u);
    for (size_t k = 0; k < result.pairs.size(); ++k) {
        EXPECT_EQ(result.pairs[k].sourceIndex, int(k));
        EXPECT_EQ(result.pairs[k].targetIndex, int(k));
    }
    EXPECT_EQ(result.unmatchedSource, QStringList{source.last()});
}

TEST(AlignmentEngineTest, OddInputAlignsWithoutFailing) {
    const AlignmentEngine engine;
    const QString longLine(1000, u'w');
    // A lone high surrogate and a lone low surrogate around plain text, with a 1000-character line
    // of one letter before them, must split and pair without the aligner failing.
    const QString lone = QString(QChar(0xD83D)) + QStringLiteral(" broken ") + QChar(0xDE00);
    const AlignmentResult result = engine.alignTexts(longLine + u'\n' + lone, longLine + u'\n' + lone);
    // Four pairs from two lines on each side, so the splitter cuts the lone-surrogate line into
    // two sentences, and each side splits the same way.
    EXPECT_EQ(shapes(result), (std::vector<Shape>{{0, 0, 1, 1}, {1, 1, 1, 1}, {2, 2, 1, 1}, {3, 3, 1, 1}}));
    EXPECT_EQ(result.pairs[3].source, lone);
}
