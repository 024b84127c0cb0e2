#include "domain/match_adaptation.h"

#include <gtest/gtest.h>

using namespace lumo;

// Every case reads the three texts in the memory's placeholder form; the
// segment's numbers are the ones that come out.
TEST(AdaptMatchTest, MapsTagsInSourceOrderAndCostsAPointPerDifferingTag) {
    const struct Case {
        const char* name;
        const char* matchSource;
        const char* matchTarget;
        const char* segmentSource;
        const char* target;
        std::vector<qint64> missing;
        int differing;
    } cases[] = {
        {"the same tags, moved in the target", "Press [[1]]Save[[/1]] now[[2/]]", "[[2/]]حالا [[1]]ذخیره[[/1]] را بزن",
         "Press [[1]]Save[[/1]] later[[2/]]", "[[2/]]حالا [[1]]ذخیره[[/1]] را بزن", {}, 0},
        {"plain texts", "Save the file", "پرونده را ذخیره کن", "Save the files", "پرونده را ذخیره کن", {}, 0},
        {"a plain match for a tagged segment", "Press Save now", "حالا ذخیره را بزن", "Press [[1]]Save[[/1]] now[[2/]]",
         "حالا ذخیره را بزن", {1, 2}, 2},
        {"a tagged match for a plain segment", "Press [[1]]Save[[/1]] now[[2/]]", "حالا [[1]]ذخیره[[/1]] را بزن[[2/]]",
         "Press Save now", "حالا ذخیره را بزن", {}, 2},
        {"the segment has one more tag: the shared one takes the segment's number", "Click [[1]]Save[[/1]]",
         "روی [[1]]ذخیره[[/1]] کلیک کن", "[[1/]]Click [[2]]Save[[/2]]", "روی [[2]]ذخیره[[/2]] کلیک کن", {1}, 1},
        {"the match has one more tag", "[[1/]]Click [[2]]Save[[/2]] [[3]]now[[/3]]",
         "[[1/]]روی [[2]]ذخیره[[/2]] [[3]]حالا[[/3]] کلیک کن", "Click [[1]]Save[[/1]] [[2]]now[[/2]]",
         "روی [[1]]ذخیره[[/1]] [[2]]حالا[[/2]] کلیک کن", {}, 1},
        {"a tag of another kind", "[[1/]]Save", "[[1/]]ذخیره", "[[1]]Save[[/1]]", "ذخیره", {1}, 1},
        {"the match's target lost a tag", "[[1]]Save[[/1]] now", "ذخیره کن", "[[1]]Save[[/1]] now", "ذخیره کن", {1}, 1},
        {"crossing tags in the target: one of them goes", "[[1]]a[[/1]] [[2]]b[[/2]]", "[[1]]x[[2]]y[[/1]]z[[/2]]",
         "[[1]]a[[/1]] [[2]]b[[/2]]", "x[[2]]yz[[/2]]", {1}, 1},
        {"a target tag the match's source has not", "[[1]]Save[[/1]]", "[[1]]ذخیره[[/1]][[2/]]", "[[1]]Save[[/1]]",
         "[[1]]ذخیره[[/1]]", {}, 0},
    };
    for (const Case& c : cases) {
        const AdaptedMatch adapted = adaptMatch(TaggedText::fromPlaceholders(QString::fromUtf8(c.matchSource)),
                                                TaggedText::fromPlaceholders(QString::fromUtf8(c.matchTarget)),
                                                TaggedText::fromPlaceholders(QString::fromUtf8(c.segmentSource)));
        EXPECT_EQ(adapted.target.placeholders(), QString::fromUtf8(c.target)) << c.name;
        EXPECT_EQ(adapted.missingTags, c.missing) << c.name;
        EXPECT_EQ(adapted.differingTags, c.differing) << c.name;
        EXPECT_EQ(adapted.tagsMapped(), c.missing.empty() && c.differing == 0) << c.name;
        EXPECT_DOUBLE_EQ(adapted.score(0.9), 0.9 - 0.01 * c.differing) << c.name;
    }
}

TEST(AdaptMatchTest, AnExactTextMatchWhoseTagsMapStaysExactAndNoScoreGoesBelowZero) {
    const TaggedText tagged = TaggedText::fromPlaceholders("Press [[1]]Save[[/1]] now[[2/]]");
    const AdaptedMatch same = adaptMatch(tagged, tagged, tagged);
    EXPECT_EQ(same.score(1.0), 1.0);
    EXPECT_TRUE(same.tagsMapped());
    const AdaptedMatch plain = adaptMatch(TaggedText::plainText("Press Save now"),
                                          TaggedText::plainText("Press Save now"), tagged);
    EXPECT_DOUBLE_EQ(plain.score(1.0), 0.98);
    EXPECT_EQ(plain.score(0.015), 0.0);
}

// Many tags on both sides take the greedy mapping: still every shared tag of
// the same kind in order, and nothing quadratic in memory.
TEST(AdaptMatchTest, SegmentsWithThousandsOfTagsStillMap) {
    QString source, target, segmentText = QStringLiteral("[[1]]x[[/1]]");
    for (int i = 1; i <= 2500; ++i) {
        source += QStringLiteral("w[[%1/]]").arg(i);
        target += QStringLiteral("v[[%1/]]").arg(i);
        segmentText += QStringLiteral("w[[%1/]]").arg(i + 1);
    }
    const TaggedText segment = TaggedText::fromPlaceholders(segmentText);
    const AdaptedMatch adapted =
        adaptMatch(TaggedText::fromPlaceholders(source), TaggedText::fromPlaceholders(target), segment);
    EXPECT_EQ(adapted.missingTags, std::vector<qint64>{1});
    EXPECT_EQ(adapted.differingTags, 1);
    EXPECT_EQ(adapted.target.marks.size(), 2500u);
    EXPECT_EQ(adapted.target.marks.front().number, 2);
}
