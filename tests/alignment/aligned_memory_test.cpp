/*
 * Aligns four English sentences against three Persian ones, then stores the accepted pairs in a
 * SQLite translation memory in a temporary folder. The same memory is then searched to check what
 * a stored pair keeps: its text, which may be merged from several sentences, its project id, and
 * its language pair. The test also checks that an empty result adds nothing.
 */
#include "alignment/aligned_memory.h"

#include "memory/translation_memory.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace lumo;

TEST(AlignedMemoryTest, AcceptedPairsGoIntoTheMemoryWithTheirProject) {
    QTemporaryDir dir;
    SqliteTranslationMemory memory(dir.filePath("tm.db"));
    const AlignmentResult result = AlignmentEngine().align(
        {"Version 2 was released in 2019.", "Is it fast?", "Yes.", "It is very fast indeed!"},
        {"نسخهٔ ۲ در سال ۲۰۱۹ منتشر شد.", "آیا سریع است؟", "بله، واقعاً خیلی سریع است!"});
    // Three pairs come back because "Yes." and the sentence after it merge into one pair against
    // the last target.
    ASSERT_EQ(result.pairs.size(), 3u);
    // The return value counts the stored pairs, so with one pair per entry it equals the memory's
    // count on the next line.
    EXPECT_EQ(addAlignedPairs(memory, result, "en", "fa", QStringLiteral("p1")), 3);
    EXPECT_EQ(memory.count(), 3);

    // A merged pair is stored with its sentences joined by one space, so searching the joined text
    // finds it with a full score of 1.0.
    const auto merged = memory.search(QStringLiteral("Yes. It is very fast indeed!"), "en", "fa");
    ASSERT_FALSE(merged.empty());
    EXPECT_EQ(merged[0].score, 1.0);
    EXPECT_EQ(merged[0].entry.targetText, QStringLiteral("بله، واقعاً خیلی سریع است!"));
    EXPECT_EQ(merged[0].entry.projectId, QStringLiteral("p1"));
    // A search under another target language finds nothing, so entries are kept per language pair.
    EXPECT_TRUE(memory.search(QStringLiteral("Is it fast?"), "en", "de").empty());

    // With no project argument and no pairs, nothing is written and the count stays at three.
    EXPECT_EQ(addAlignedPairs(memory, AlignmentResult{}, "en", "fa"), 0);
    EXPECT_EQ(memory.count(), 3);
}
