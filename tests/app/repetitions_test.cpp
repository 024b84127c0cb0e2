// Repetitions: a sentence confirmed once fills the other segments with the
// same source, each with its own tags, in the same step of the history, and
// never over a translator's own text.

#include "controller_fixture.h"

#include "domain/inline_codec.h"

using namespace lumo;
using namespace lumo::test;

namespace {

// a and b repeat each other with tags of different ids; c to g all say "Close".
const QByteArray kRepeatedXliff =
    "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<xliff version=\"1.2\"><file source-language=\"en\" "
    "target-language=\"fa\" original=\"app\"><body>"
    "<trans-unit id=\"a\"><source>Open the <g id=\"1\">file</g> now</source></trans-unit>"
    "<trans-unit id=\"b\"><source>Open the <g id=\"7\">file</g> now</source></trans-unit>"
    "<trans-unit id=\"c\"><source>Close</source></trans-unit>"
    "<trans-unit id=\"d\"><source>Close</source><target state=\"translated\">ببند</target></trans-unit>"
    "<trans-unit id=\"e\"><source>Close</source></trans-unit>"
    "<trans-unit id=\"f\"><source>Close</source></trans-unit>"
    "<trans-unit id=\"g\"><source>Close</source></trans-unit>"
    "<trans-unit id=\"h\"><source>Open the file now</source></trans-unit>"
    "</body></file></xliff>\n";

}  // namespace

TEST(RepetitionsTest, IndexGroupsSourcesByTextAndTagPositionNotTagIds) {
    ControllerFixture f;
    awaitTask(f.controller->openPath(f.write("app.xlf", kRepeatedXliff)));
    const RepetitionIndex& index = f.controller->repetitions();
    EXPECT_EQ(index.othersOf(0), (std::vector<size_t>{1}));
    EXPECT_EQ(index.othersOf(2), (std::vector<size_t>{3, 4, 5, 6}));
    // The same words without the tag are another sentence.
    EXPECT_FALSE(index.isRepeated(7));
    EXPECT_TRUE(index.othersOf(7).empty());
}

TEST(RepetitionsTest, ConfirmingFillsTaggedRepetitionWithItsOwnTagsInOneUndoStep) {
    ControllerFixture f;
    f.controller->setConfirmWritesMemory(false);
    awaitTask(f.controller->openPath(f.write("app.xlf", kRepeatedXliff)));
    std::vector<std::vector<size_t>> heard;
    QObject::connect(f.controller.get(), &EditorController::segmentsChanged,
                     [&](const std::vector<size_t>& positions) { heard.push_back(positions); });

    const QString typed = QStringLiteral("[[1]]پرونده[[/1]] را اکنون باز کن");
    ASSERT_EQ(f.controller->updateTarget(f.segment(0), typed), std::nullopt);
    ASSERT_EQ(heard.size(), 1u);
    EXPECT_EQ(heard.front(), (std::vector<size_t>{0, 1}));
    EXPECT_EQ(editorText(f.segment(1)), typed);
    EXPECT_EQ(f.segment(1).state(), SegmentState::draft);
    EXPECT_TRUE(f.controller->isPropagated(1));
    EXPECT_FALSE(f.controller->isPropagated(0));
    // b's tag is its own (id 7), not a copy of a's.
    ASSERT_FALSE(f.segment(1).target().empty());
    ASSERT_TRUE(f.segment(1).target().front()->isInline());
    EXPECT_EQ(static_cast<const InlineRun&>(*f.segment(1).target().front()).attribute("id"), "7");

    f.controller->setActiveSegment(&f.segment(0));
    ASSERT_EQ(f.controller->undo(), EditorController::HistoryMove::done);
    EXPECT_TRUE(f.segment(0).target().empty());
    EXPECT_TRUE(f.segment(1).target().empty());
    EXPECT_FALSE(f.controller->isPropagated(1));
    ASSERT_EQ(f.controller->redo(), EditorController::HistoryMove::done);
    EXPECT_EQ(editorText(f.segment(1)), typed);
    EXPECT_TRUE(f.controller->isPropagated(1));
}

TEST(RepetitionsTest, FillsOnlyEmptyOrAutomaticallyFilledTargets) {
    ControllerFixture f;
    awaitTask(f.controller->openPath(f.write("app.xlf", kRepeatedXliff)));
    f.memory.add("Close", "en", QStringLiteral("بستن"), "fa", std::nullopt);
    f.controller->setConfirmWritesMemory(false);
    f.lock(4);
    // f: pre-translated, so a draft nobody confirmed; g: the translator is typing in it.
    QCoro::waitFor(f.controller->pretranslateFromTm());
    ASSERT_EQ(f.segment(5).state(), SegmentState::draft);
    f.controller->keepUncommitted(f.segment(6), QStringLiteral("بسته"));

    ASSERT_EQ(f.controller->updateTarget(f.segment(2), QStringLiteral("ببندید")), std::nullopt);
    EXPECT_EQ(f.segment(3).targetText(), QStringLiteral("ببند")) << "a confirmed translation stays";
    EXPECT_TRUE(f.segment(4).target().empty()) << "a locked segment stays";
    EXPECT_EQ(f.segment(5).targetText(), QStringLiteral("ببندید")) << "a pre-translated draft takes the confirmation";
    EXPECT_NE(f.segment(6).targetText(), QStringLiteral("ببندید")) << "typing in progress stays";

    // A propagated draft confirmed by hand is the translator's own from then on.
    ASSERT_EQ(f.controller->updateTarget(f.segment(5), QStringLiteral("ببندید")), std::nullopt);
    EXPECT_FALSE(f.controller->isPropagated(5));
    ASSERT_EQ(f.controller->updateTarget(f.segment(2), QStringLiteral("بستن")), std::nullopt);
    EXPECT_EQ(f.segment(5).targetText(), QStringLiteral("ببندید"));
}

TEST(RepetitionsTest, TheProjectSwitchTurnsPropagationOffAndIsKept) {
    ControllerFixture f;
    awaitTask(f.controller->openPath(f.write("app.xlf", kRepeatedXliff)));
    ASSERT_TRUE(f.controller->propagatesRepetitions());
    f.controller->setPropagatesRepetitions(false);
    ASSERT_EQ(f.controller->updateTarget(f.segment(2), QStringLiteral("ببندید")), std::nullopt);
    EXPECT_TRUE(f.segment(5).target().empty());

    const QString id = f.controller->project()->id;
    f.controller->closeProject();
    f.restart();
    f.controller->openProject(id);
    EXPECT_FALSE(f.controller->propagatesRepetitions());
}
