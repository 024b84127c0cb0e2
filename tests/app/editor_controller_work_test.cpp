// What the translator has under way and must never lose: a glossary term put
// into a half-typed tagged target, text typed and not committed when the
// program dies, edits made just before another project opens, and the
// reminder that an export is due.

#include "controller_fixture.h"
#include "domain/inline_codec.h"
#include "domain/messages.h"

using namespace lumo;
using lumo::test::ControllerFixture;
using lumo::test::kXliff;

namespace {

Term termOf(const QString& source, const QString& target) {
    Term term;
    term.sourceTerm = source;
    term.targetTerm = target;
    return term;
}

// The texts the store would give the next session of the project.
std::vector<UncommittedText> storedUncommitted(ControllerFixture& f) {
    return f.projects.open(f.controller->project()->id).uncommitted;
}

TEST(PlaceTermTest, TheTermGoesOverTheSelectionWithOneBlankEitherSide) {
    struct Case {
        const char* name;
        QString text;
        int from, to;
        QString expected;
        int caret;
    };
    const Case cases[] = {
        {"empty target", "", 0, 0, "اکنون", 5},
        {"caret at the end after a word", "باز کن", 6, 6, "باز کن اکنون", 12},
        {"caret at the start before a tag", "[[1]]پرونده[[/1]]", 0, 0, "اکنون [[1]]پرونده[[/1]]", 5},
        {"inside a word: blanks both sides", "ab", 1, 1, "a اکنون b", 7},
        {"inside an empty tag pair: none", "[[1]][[/1]]", 5, 5, "[[1]]اکنون[[/1]]", 10},
        {"at the start of a tag's text", "[[1]]فایل[[/1]]", 5, 5, "[[1]]اکنون فایل[[/1]]", 10},
        {"after a blank: no second blank", "باز ", 4, 4, "باز اکنون", 9},
        {"over a selection", "باز الان کن", 4, 8, "باز اکنون کن", 9},
        {"past the end: the end", "ab", 5, 9, "ab اکنون", 8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const TermInsertion placed = placeTerm(c.text, c.from, c.to, QStringLiteral("اکنون"));
        EXPECT_EQ(placed.text, c.expected);
        EXPECT_EQ(placed.caret, c.caret);
    }
}

TEST(EditorControllerWorkTest, ATermGoesIntoATaggedTargetAtTheCaretAndKeepsItsTags) {
    ControllerFixture f;
    awaitTask(f.controller->openPath(f.write("app.xlf", kXliff)));
    const Term now = termOf("now", QStringLiteral("اکنون"));

    // Half typed, a tag still open: refused, the segment unchanged, the text with the term handed back.
    TermInsertion refused = f.controller->insertTerm(now, QStringLiteral("[[1]]پرونده"), 0, 0);
    EXPECT_EQ(refused.refusal, messages::tagNotClosed(1));
    EXPECT_EQ(refused.text, QStringLiteral("اکنون [[1]]پرونده"));
    EXPECT_TRUE(f.segment(0).target().empty());
    EXPECT_FALSE(f.controller->exportPending());

    // The tags typed right afterwards are the segment's tags, and the term goes in beside them.
    const QString typed = QStringLiteral("[[1]]پرونده[[/1]] را باز کن");
    const TermInsertion placed = f.controller->insertTerm(now, typed, int(typed.size()), int(typed.size()));
    EXPECT_EQ(placed.refusal, std::nullopt);
    EXPECT_EQ(editorText(f.segment(0)), QStringLiteral("[[1]]پرونده[[/1]] را باز کن اکنون"));
    EXPECT_EQ(f.segment(0).state(), SegmentState::translated);

    // A second term in the middle changes nothing else.
    const TermInsertion second = f.controller->insertTerm(termOf("the", QStringLiteral("آن")), placed.text, 18, 18);
    EXPECT_EQ(second.refusal, std::nullopt);
    EXPECT_EQ(editorText(f.segment(0)), QStringLiteral("[[1]]پرونده[[/1]] آن را باز کن اکنون"));

    f.controller->setActiveSegment(nullptr);
    EXPECT_EQ(f.controller->insertTerm(now, "x", 1, 1).refusal, messages::selectSegmentFirst());
}

TEST(EditorControllerWorkTest, TextNotCommittedIsKeptTwoSecondsAfterTheLastKeyAndOfferedAfterACrash) {
    ControllerFixture f;
    awaitTask(f.controller->openPath(f.write("app.xlf", kXliff)));
    const QString id = f.controller->project()->id;

    f.controller->keepUncommitted(f.segment(1), QStringLiteral("کارتان را"));
    f.clock.advance(1500);
    f.controller->keepUncommitted(f.segment(1), QStringLiteral("کارتان را ذخ"));
    f.clock.advance(1999);
    EXPECT_TRUE(storedUncommitted(f).empty());  // debounced: still typing
    f.clock.advance(1);
    const std::vector<UncommittedText> kept = storedUncommitted(f);
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_EQ(kept[0].segment, f.segment(1).ref());
    EXPECT_EQ(kept[0].text, QStringLiteral("کارتان را ذخ"));

    // The program dies: no dispose, no flush. The next session offers the text back.
    f.kill();
    f.controller->openProject(id);
    ASSERT_TRUE(f.controller->document());
    EXPECT_EQ(f.controller->uncommittedText(f.segment(1)), QStringLiteral("کارتان را ذخ"));
    EXPECT_EQ(f.controller->uncommittedText(f.segment(0)), std::nullopt);

    // Text equal to the segment's own is none; a commit forgets what was kept.
    f.controller->keepUncommitted(f.segment(2), QString());
    EXPECT_EQ(f.controller->uncommittedText(f.segment(2)), std::nullopt);
    EXPECT_EQ(f.controller->updateTarget(f.segment(1), QStringLiteral("کارتان را ذخیره کنید")), std::nullopt);
    EXPECT_EQ(f.controller->uncommittedText(f.segment(1)), std::nullopt);
    f.clock.advance(2000);
    EXPECT_TRUE(storedUncommitted(f).empty());

    // A discarded text is forgotten at once.
    f.controller->keepUncommitted(f.segment(2), QStringLiteral("بس"));
    f.controller->discardUncommitted(f.segment(2));
    EXPECT_EQ(f.controller->uncommittedText(f.segment(2)), std::nullopt);
    EXPECT_TRUE(storedUncommitted(f).empty());
}

TEST(EditorControllerWorkTest, AnEditJustBeforeAnotherProjectOpensIsWritten) {
    ControllerFixture f;
    awaitTask(f.controller->openPath(f.write("first.xlf", kXliff)));
    const QString first = f.controller->project()->id;
    awaitTask(f.controller->openPath(f.write("second.xlf", kXliff)));
    const QString second = f.controller->project()->id;

    f.controller->openProject(first);
    EXPECT_EQ(f.controller->updateTarget(f.segment(2), QStringLiteral("بستن")), std::nullopt);
    f.controller->keepUncommitted(f.segment(1), QStringLiteral("کار"));
    f.controller->openProject(second);  // at once, well inside the autosave's 2 seconds
    f.clock.advance(5000);
    EXPECT_TRUE(f.segment(2).target().empty());  // nothing of the first project lands here

    f.controller->openProject(first);
    EXPECT_EQ(f.segment(2).targetText(), QStringLiteral("بستن"));
    EXPECT_EQ(f.controller->uncommittedText(f.segment(1)), QStringLiteral("کار"));
}

TEST(EditorControllerWorkTest, AnExportDueIsRememberedOverARestartUntilASaveWritesIt) {
    ControllerFixture f;
    const QString path = f.write("app.xlf", kXliff);
    awaitTask(f.controller->openPath(path));
    const QString id = f.controller->project()->id;
    EXPECT_EQ(f.controller->updateTarget(f.segment(2), QStringLiteral("بستن")), std::nullopt);
    ASSERT_TRUE(f.controller->exportPending());

    // The translator closed without exporting.
    f.controller->closeProject();
    f.restart();
    f.controller->openProject(id);
    EXPECT_TRUE(f.controller->exportPending());

    f.gateway->answers = {path};
    ASSERT_TRUE(f.controller->save());
    EXPECT_FALSE(f.controller->exportPending());
    f.restart();
    f.controller->openProject(id);
    EXPECT_FALSE(f.controller->exportPending());
}

}  // namespace
