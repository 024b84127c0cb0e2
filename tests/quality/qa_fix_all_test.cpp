/*
 * Tests the fix-all path. QaEngine checks the segments, qaFixEdits turns fixable results into
 * edits, segmentEditsOf converts them, and writeEdits applies them and returns the changed
 * segments. The tests check that tags and their attributes survive, and that fixed drafts become
 * translated. Each changed segment's change count rises once. A second pass over the same report
 * changes nothing, and results whose segment is absent are skipped.
 */
#include "quality/qa_fix_all.h"

#include "domain/inline_codec.h"
#include "quality/qa_engine.h"

#include <gtest/gtest.h>

using namespace lumo;

namespace {

// Segments start as drafts, so a promotion to translated by the fix is visible.
Segment segment(const QString& unit, RunList source, RunList target, int ordinal) {
    return Segment(SegmentRef{QStringLiteral("f"), unit, std::nullopt}, ordinal, std::move(source), std::move(target),
                   SegmentState::draft);
}

// The fixes as the command line writes them into a file's segments.
int fixAll(std::vector<Segment>& segments, const QaReport& report) {
    // Runs the pipeline in its required order: edits from the report, then segment edits, then
    // writing. It returns how many segments were changed.
    return int(writeEdits(segments, segmentEditsOf(qaFixEdits(segments, report))).size());
}

}  // namespace

TEST(QaFixAllTest, FixesEditorTextKeepsTagsAndCountsChangedSegments) {
    const RunList source{makeInline("g", {{"id", "1"}}, {makeText("Books")}), makeText(" , ok?")};
    std::vector<Segment> segments{
        segment("tagged", source,
                {makeInline("g", {{"id", "1"}, {"ctype", "bold"}}, {makeText("كتابها")}), makeText(" ,خوب?")}, 0),
        segment("clean", {makeText("Fine")}, {makeText("خوب")}, 1),
        segment("line", {makeText("Error\n")}, {makeText("خطا  رخ داد\n")}, 2),
    };
    const QaReport report = QaEngine().checkAll(segments);
    // "tagged" and "line" have fixes, while "clean" has no issue.
    ASSERT_EQ(report.fixableCount(), 2);

    EXPECT_EQ(fixAll(segments, report), 2);
    EXPECT_EQ(editorText(segments[0]), QStringLiteral("[[1]]کتاب\u200cها[[/1]]، خوب؟"));
    // The first target run is still the segment's own inline run with its ctype attribute. The
    // editor text shows it only as [[1]].
    const auto& tag = static_cast<const InlineRun&>(*segments[0].target()[0]);
    EXPECT_EQ(tag.attribute("ctype"), "bold");  // the tag is the segment's own, attributes kept
    EXPECT_EQ(segments[0].state(), SegmentState::translated);
    EXPECT_EQ(segments[0].changeCount(), 1);
    EXPECT_EQ(segments[1].changeCount(), 0);
    EXPECT_EQ(segments[2].targetText(), QStringLiteral("خطا رخ داد\n"));  // the source's line break stays

    // A second pass over the same report finds nothing left to change.
    EXPECT_EQ(fixAll(segments, report), 0);
    // The change count stays 1 because the repeat pass wrote nothing.
    EXPECT_EQ(segments[0].changeCount(), 1);
}

TEST(QaFixAllTest, SkipsResultsWhoseSegmentIsGone) {
    std::vector<Segment> segments{segment("a", {makeText("Sure?")}, {makeText("مطمئنی?")}, 0)};
    const QaReport report = QaEngine().checkAll(segments);
    // The report's result refers to unit "a", and this vector holds only unit "b". No edit
    // applies, and the target is left as it was.
    std::vector<Segment> other{segment("b", {makeText("Sure?")}, {makeText("مطمئنی?")}, 0)};
    EXPECT_EQ(fixAll(other, report), 0);
    EXPECT_EQ(other[0].targetText(), QStringLiteral("مطمئنی?"));
}
