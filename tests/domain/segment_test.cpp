#include "domain/segment.h"

#include <gtest/gtest.h>

using namespace lumo;

namespace {
Segment seg(RunList source = {makeText("Save")}) {
    return Segment({"f", "u1", std::nullopt}, 0, std::move(source), {}, SegmentState::initial);
}
}  // namespace

TEST(SegmentTest, ReplaceTargetDerivesStateFromTextAndCountsEveryChange) {
    struct Case {
        RunList runs;
        std::optional<SegmentState> explicitState;
        SegmentState expected;
    };
    const std::vector<Case> cases = {
        {{makeText(QStringLiteral("ذخیره"))}, std::nullopt, SegmentState::translated},
        {{makeText(QStringLiteral(" \t "))}, std::nullopt, SegmentState::initial},
        {{}, std::nullopt, SegmentState::initial},
        {{}, SegmentState::translated, SegmentState::translated},
        {{makeText(QStringLiteral("x"))}, SegmentState::draft, SegmentState::draft},
        // A tag alone has no text, so without a state the segment reads as empty.
        {{makeInline("x", {}, {}, true)}, std::nullopt, SegmentState::initial},
    };
    for (const auto& c : cases) {
        Segment s = seg();
        s.replaceTarget(c.runs, c.explicitState);
        EXPECT_EQ(s.state(), c.expected);
        EXPECT_EQ(s.changeCount(), 1);
        EXPECT_TRUE(s.isChanged());
    }
}

TEST(SegmentTest, RefEqualityDistinguishesAbsentAndEmptyMid) {
    const SegmentRef absent{"f", "u", std::nullopt};
    const SegmentRef empty{"f", "u", QString()};
    EXPECT_NE(absent, empty);
    EXPECT_EQ(absent, (SegmentRef{"f", "u", std::nullopt}));
    EXPECT_EQ(empty, (SegmentRef{"f", "u", QString()}));
    QHash<SegmentRef, int> map{{absent, 1}, {empty, 2}};
    EXPECT_EQ(map.value(absent), 1);
    EXPECT_EQ(map.value(empty), 2);
    EXPECT_EQ(absent.toString(), "SegmentRef(f/u)");
    EXPECT_EQ((SegmentRef{"f", "u", "3"}).toString(), "SegmentRef(f/u/3)");
}

TEST(SegmentTest, StorageKeysReadBackExactlyAndAnythingElseIsInitial) {
    for (int i = 0; i < 5; ++i) EXPECT_EQ(stateFromStorageKey(storageKey(SegmentState(i))), SegmentState(i));
    EXPECT_EQ(stateFromStorageKey("Draft"), SegmentState::initial);
    EXPECT_EQ(stateFromStorageKey(""), SegmentState::initial);
    EXPECT_EQ(toString(SegmentState::reviewed), "SegmentState.reviewed");
    EXPECT_EQ(displayName(SegmentState::draft), QStringLiteral("پیش\u200cنویس"));
}

TEST(SegmentTest, PlainTextFlattensNestedTagsAndSelfClosingTagsAddNothing) {
    const RunPtr inner = makeInline("g", {{"id", "2"}}, {makeText("bold")});
    const RunPtr outer = makeInline("g", {{"id", "1"}}, {inner});
    EXPECT_EQ(outer->plainText(), "bold");
    EXPECT_EQ(makeInline("x", {{"id", "3"}}, {}, true)->plainText(), "");
    Segment s = seg({makeText("a "), outer, makeInline("x", {}, {}, true), makeText(" c")});
    EXPECT_EQ(s.sourceText(), "a bold c");
    EXPECT_EQ(s.toString(), "Segment(u1, SegmentState.initial)");
    EXPECT_EQ(outer->toString(), "InlineRun(g, 1 attrs)");
    EXPECT_EQ(makeText("abc")->toString(), "TextRun(3 chars)");
}
