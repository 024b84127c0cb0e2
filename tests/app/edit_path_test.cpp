// Every command that changes a target goes through one path: listeners hear
// which segments changed, the change is one step of the history, undo and
// redo walk it (showing the segment first), and confirmed translations
// reach the memory.

#include "controller_fixture.h"

#include "domain/inline_codec.h"
#include "domain/messages.h"

using namespace lumo;
using namespace lumo::test;

namespace {

// What a segment holds, to compare before and after in one line.
struct Snapshot {
    QString text;
    SegmentState state;
    bool operator==(const Snapshot&) const = default;
};
Snapshot snapshotOf(const Segment& s) { return {editorText(s), s.state()}; }

std::vector<Snapshot> snapshotAll(const EditorController& c) {
    std::vector<Snapshot> out;
    for (const Segment& s : c.document()->segments()) out.push_back(snapshotOf(s));
    return out;
}

// Undoes (or redoes) the last step whatever segment is active: a first
// press that only shows the step's segment is followed by the second.
void walk(EditorController& c, bool back) {
    EditorController::HistoryMove move = back ? c.undo() : c.redo();
    if (move == EditorController::HistoryMove::moved) move = back ? c.undo() : c.redo();
    ASSERT_EQ(move, EditorController::HistoryMove::done);
}

const QByteArray kEditXliff =
    "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<xliff version=\"1.2\"><file source-language=\"en\" "
    "target-language=\"fa\" original=\"app\"><body>"
    "<trans-unit id=\"a\"><source>Open the <g id=\"1\">file</g> now</source></trans-unit>"
    "<trans-unit id=\"b\"><source>Save your work</source><target state=\"translated\">كار را ذخيره كنيد</target></trans-unit>"
    "<trans-unit id=\"c\"><source>Close</source></trans-unit>"
    "<trans-unit id=\"d\"><source>Close</source></trans-unit>"
    "</body></file></xliff>\n";

}  // namespace

TEST(EditPathTest, EveryCommandIsOneStepThatUndoAndRedoWalk) {
    struct Case {
        const char* name;
        std::function<void(ControllerFixture&)> command;
        std::vector<size_t> changed;
    };
    const Term term{.sourceTerm = "file", .targetTerm = QStringLiteral("پرونده")};
    const Case cases[] = {
        // c and d repeat each other: confirming one fills the other in the same step.
        {"typing", [](ControllerFixture& f) { f.controller->updateTarget(f.segment(2), QStringLiteral("بستن")); }, {2, 3}},
        {"copy source", [](ControllerFixture& f) { f.controller->copySourceToTarget(f.segment(0)); }, {0}},
        {"state", [](ControllerFixture& f) { f.controller->setSegmentState(f.segment(1), SegmentState::approved); }, {1}},
        {"memory match",
         [](ControllerFixture& f) {
             f.controller->setActiveSegment(&f.segment(2));
             TmMatch match;
             match.entry.targetText = QStringLiteral("ببند");
             match.score = 1;
             f.controller->applyTmMatch(match);
         },
         {2, 3}},
        {"glossary term",
         [term](ControllerFixture& f) {
             f.controller->setActiveSegment(&f.segment(0));
             f.controller->insertTerm(term, QStringLiteral("[[1]][[/1]]"), 5, 5);
         },
         {0}},
        {"fix all",
         [](ControllerFixture& f) {
             f.controller->runQa();
             f.controller->applyAllQaFixes();
         },
         {1}},
        {"pretranslation",
         [](ControllerFixture& f) {
             f.memory.add("Close", "en", QStringLiteral("بستن"), "fa", std::nullopt);
             QCoro::waitFor(f.controller->pretranslateFromTm());
         },
         {2, 3}},
        {"replace all",
         [](ControllerFixture& f) {
             f.controller->replaceAll(TextFinder(QStringLiteral("ذخیره"), {}), QStringLiteral("نگه"));
         },
         {1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ControllerFixture f;
        f.controller->setConfirmWritesMemory(false);
        awaitTask(f.controller->openPath(f.write("app.xlf", kEditXliff)));
        std::vector<std::vector<size_t>> heard;
        QObject::connect(f.controller.get(), &EditorController::segmentsChanged,
                         [&](const std::vector<size_t>& positions) { heard.push_back(positions); });
        const std::vector<Snapshot> before = snapshotAll(*f.controller);

        c.command(f);
        ASSERT_EQ(heard.size(), 1u) << f.controller->error().value_or("").toStdString();
        EXPECT_EQ(heard.front(), c.changed);
        EXPECT_TRUE(f.controller->exportPending());
        const std::vector<Snapshot> after = snapshotAll(*f.controller);
        EXPECT_NE(after, before);

        ASSERT_TRUE(f.controller->canUndo());
        walk(*f.controller, true);
        EXPECT_EQ(snapshotAll(*f.controller), before);
        walk(*f.controller, false);
        EXPECT_EQ(snapshotAll(*f.controller), after);
        EXPECT_FALSE(f.controller->canRedo());
    }
}

TEST(EditPathTest, UndoFirstShowsTheSegmentItIsAboutToChange) {
    ControllerFixture f;
    awaitTask(f.controller->openPath(f.write("app.xlf", kEditXliff)));
    f.controller->updateTarget(f.segment(2), QStringLiteral("بستن"));
    f.controller->setActiveSegment(&f.segment(0));

    EXPECT_EQ(f.controller->undo(), EditorController::HistoryMove::moved);
    EXPECT_EQ(f.controller->activeSegment(), &f.segment(2));
    EXPECT_EQ(f.segment(2).targetText(), QStringLiteral("بستن"));
    EXPECT_EQ(f.controller->undo(), EditorController::HistoryMove::done);
    EXPECT_TRUE(f.segment(2).target().empty());
    EXPECT_EQ(f.controller->undo(), EditorController::HistoryMove::none);

    // A new edit ends what could be redone; a locked segment is not undone.
    EXPECT_TRUE(f.controller->canRedo());
    f.controller->updateTarget(f.segment(1), QStringLiteral("ذخیره کنید"));
    EXPECT_FALSE(f.controller->canRedo());
    f.lock(1);
    EXPECT_EQ(f.controller->undo(), EditorController::HistoryMove::moved);
    EXPECT_EQ(f.controller->undo(), EditorController::HistoryMove::done);
    EXPECT_EQ(f.segment(1).targetText(), QStringLiteral("ذخیره کنید"));

    // Opening another document starts another history.
    f.controller->updateTarget(f.segment(2), QStringLiteral("ببند"));
    awaitTask(f.controller->openPath(f.write("other.xlf", kEditXliff)));
    EXPECT_FALSE(f.controller->canUndo());
}

TEST(EditPathTest, ReplaceAllIsOneStepThatSkipsLockedSegmentsAndBrokenPlaceholders) {
    ControllerFixture f;
    awaitTask(f.controller->openPath(f.write("app.xlf", kEditXliff)));
    f.controller->updateTarget(f.segment(0), QStringLiteral("[[1]]پرونده[[/1]] را باز کنید"));
    f.controller->updateTarget(f.segment(2), QStringLiteral("پرونده را ببندید"));
    f.controller->updateTarget(f.segment(3), QStringLiteral("پرونده را ببندید"));
    f.lock(3);

    // "پرونده را" spans the closing placeholder in segment 0: replacing it
    // would lose the tag.
    const ReplaceReport report =
        f.controller->replaceAll(TextFinder(QStringLiteral("پرونده را"), {}), QStringLiteral("فایل را"));
    EXPECT_EQ(report.replaced, 1);
    EXPECT_EQ(report.segments, 1);
    ASSERT_EQ(report.skipped.size(), 2u);
    EXPECT_EQ(report.skipped[0].ordinal, f.segment(0).ordinal());
    EXPECT_EQ(report.skipped[1].reason, messages::segmentLocked());
    EXPECT_EQ(f.segment(2).targetText(), QStringLiteral("فایل را ببندید"));
    EXPECT_EQ(f.segment(2).state(), SegmentState::translated);

    // Replacing one hit: only that hit, and only while it is still there.
    const TextFinder finder(QStringLiteral("پرونده"), {});
    const std::vector<SegmentHit> hits = f.controller->find(finder, SearchField::target);
    ASSERT_EQ(hits.size(), 2u);  // segment 0 and the locked segment 3
    EXPECT_EQ(f.controller->replaceHit(hits[0], finder, QStringLiteral("فایل")), std::nullopt);
    EXPECT_EQ(editorText(f.segment(0)), QStringLiteral("[[1]]فایل[[/1]] را باز کنید"));
    EXPECT_EQ(f.controller->replaceHit(hits[0], finder, QStringLiteral("فایل")), messages::findHitGone());
    EXPECT_EQ(f.controller->replaceHit(hits[1], finder, QStringLiteral("فایل")), messages::segmentLocked());
}

TEST(EditPathTest, ConfirmedTranslationsReachTheMemoryOncePerSource) {
    ControllerFixture f;
    awaitTask(f.controller->openPath(f.write("app.xlf", kEditXliff)));
    const qint64 start = f.memory.count();

    f.controller->updateTarget(f.segment(2), QStringLiteral("بستن"));  // confirmed as translated
    EXPECT_EQ(f.memory.count(), start + 1);
    f.controller->updateTarget(f.segment(3), QStringLiteral("ببندید"));  // the same source: replaces the entry
    EXPECT_EQ(f.memory.count(), start + 1);
    EXPECT_EQ(f.memory.search("Close", "en", "fa", 5, 1.0).front().entry.targetText, QStringLiteral("ببندید"));

    // A draft is not a confirmation; confirming it is.
    f.controller->setSegmentState(f.segment(0), SegmentState::draft);
    EXPECT_EQ(f.memory.count(), start + 1);
    f.controller->updateTarget(f.segment(0), QStringLiteral("[[1]]پرونده[[/1]]"));
    const qint64 withTagged = f.memory.count();
    EXPECT_EQ(withTagged, start + 2);

    // Batches and undo teach the memory nothing; the setting turns it off.
    f.controller->setConfirmWritesMemory(false);
    f.controller->updateTarget(f.segment(1), QStringLiteral("ذخیره کنید"));
    EXPECT_EQ(f.memory.count(), withTagged);
}

TEST(EditPathTest, FiltersNarrowTheRowsByStateTextRepetitionAndChange) {
    ControllerFixture f;
    awaitTask(f.controller->openPath(f.write("app.xlf", kEditXliff)));
    f.controller->updateTarget(f.segment(2), QStringLiteral("بستن"));
    struct Case {
        const char* name;
        SegmentFilter filter;
        std::vector<size_t> rows;
    };
    const Case cases[] = {
        {"nothing", {}, {0, 1, 2, 3}},
        {"not confirmed", {.state = StateFilter::notConfirmed}, {0, 3}},
        {"translated", {.state = StateFilter::translated}, {1, 2}},
        {"text in the target, Persian-aware", {.text = QStringLiteral("ذخیره"), .textIn = SearchField::target}, {1}},
        {"text in the source", {.text = QStringLiteral("close"), .textIn = SearchField::source}, {2, 3}},
        {"repetitions", {.repetitionsOnly = true}, {2, 3}},
        {"changed since opened", {.changedOnly = true}, {2, 3}},
        {"a broken pattern lets nothing through",
         {.text = QStringLiteral("("), .textOptions = {.regex = true}}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(f.controller->filterRows(c.filter), c.rows);
    }
}
