// The aligner against a gold set built from published translations.

#include "../bench/align_gold.h"

#include <gtest/gtest.h>

using namespace lumo;

TEST(AlignmentGoldTest, RecoversTheTrueLinksOfRealParallelText) {
    const auto pairs = corpus::readCorpusPairs();
    const corpus::GoldSet gold = corpus::buildGoldSet(pairs);
    // The texts split back into exactly the sentences the links count.
    ASSERT_EQ(splitSentences(gold.sourceText), gold.sourceSentences);
    ASSERT_EQ(splitSentences(gold.targetText), gold.targetSentences);
    ASSERT_GT(gold.links.size(), 300u);

    const AlignmentResult result = AlignmentEngine().alignTexts(gold.sourceText, gold.targetText);
    const corpus::AlignmentScores scores = corpus::scoreAlignment(result, gold);
    RecordProperty("precision", std::to_string(scores.precision()));
    RecordProperty("recall", std::to_string(scores.recall()));
    std::cout << "gold links " << scores.gold << ", accepted " << scores.accepted << ", correct " << scores.correct
              << ", precision " << scores.precision() << ", recall " << scores.recall() << ", F1 " << scores.f1()
              << '\n';
    EXPECT_GT(scores.precision(), 0.5);
    EXPECT_GT(scores.recall(), 0.5);
}
