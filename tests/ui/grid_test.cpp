// The translation grid and the memory panel driven as a translator drives
// them: clicks, keys and chips, checked against the controller, the project
// store and what the widgets show.

#include "page_fixture.h"
#include "domain/messages.h"
#include "ui/theme/design_tokens.h"
#include "ui/shell/notice.h"
#include "ui/document/document_area.h"
#include "ui/grid/filter_bar.h"
#include "ui/grid/find_bar.h"
#include "ui/grid/row_heights.h"
#include "ui/grid/segment_grid.h"
#include "ui/grid/target_editor.h"
#include "ui/document/tm_panel.h"
#include "xliff/xliff_document.h"

#include <QComboBox>
#include <QContextMenuEvent>
#include <QLineEdit>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QScrollBar>

#include <random>

namespace lumo::test {
namespace {

// Two units with inline tags: a paired one around "Save" and a self-closing one.
const QByteArray kTagged =
    "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<xliff version=\"1.2\"><file source-language=\"en\" "
    "target-language=\"fa\" original=\"app\"><body>"
    "<trans-unit id=\"t1\"><source>Press <g id=\"1\">Save</g> now<x id=\"2\"/></source></trans-unit>"
    "<trans-unit id=\"t2\"><source>Plain</source></trans-unit>"
    "</body></file></xliff>\n";

QByteArray manyUnits(int count) {
    QByteArray xliff = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<xliff version=\"1.2\"><file source-language=\"en\" "
                       "target-language=\"fa\" original=\"many\"><body>";
    for (int i = 0; i < count; ++i)
        xliff += "<trans-unit id=\"u" + QByteArray::number(i) + "\"><source>Sentence number " + QByteArray::number(i) +
                 " of the long document</source></trans-unit>";
    return xliff + "</body></file></xliff>\n";
}

struct GridFixture : PageFixture {
    using PageFixture::PageFixture;
    SegmentGrid& grid() { return *page->grid(); }
    TargetEditor& editor() { return *grid().editor(); }
    TargetField& field() { return *editor().field(); }
    const Segment& segment(int i) { return controller().document()->segments()[size_t(i)]; }

    void open(const QByteArray& xliff) {
        awaitTask(page->importPath(write("doc.xlf", xliff)));
        ASSERT_NE(controller().document(), nullptr);
    }
    void clickRow(int row) {
        const QRect rect = grid().rowRect(row);
        // The row's number cell: no live widget lies over it.
        const QPoint at = grid().layoutDirection() == Qt::RightToLeft ? QPoint(rect.right() - 10, rect.top() + 12)
                                                                       : QPoint(rect.left() + 10, rect.top() + 12);
        QTest::mouseClick(grid().viewport(), Qt::LeftButton, {}, at);
    }
    // Key by key, each carrying its character as a Persian keyboard sends it
    // (QTest's own typing takes Latin-1 keys only).
    void type(const QString& text) {
        for (const QChar c : text) QTest::sendKeyEvent(QTest::Click, &field(), Qt::Key_unknown, QString(c), {});
    }
    // The target as the store holds it after a fresh open.
    QString storedTarget(int index) {
        ProjectSession session = projects->open(controller().project()->id);
        return session.document->segments()[size_t(index)].targetText();
    }
};

TEST(RowHeightsTest, TopsAndRowsAtOffsetsFollowEveryChangeOfAHeight) {
    // Against plain running sums, through many changes (zero heights included),
    // at sizes around the tree's powers of two.
    std::mt19937 random(7);
    for (const int count : {1, 2, 7, 8, 9, 64, 1000}) {
        SCOPED_TRACE(count);
        std::vector<int> heights(static_cast<size_t>(count));
        for (int& h : heights) h = int(random() % 40);
        RowHeights rows;
        rows.reset(heights);
        for (int change = 0; change < 200; ++change) {
            const int row = int(random() % size_t(count));
            heights[size_t(row)] = int(random() % 40);
            rows.setHeight(row, heights[size_t(row)]);
            std::int64_t top = 0;
            for (int r = 0; r < count; ++r) {
                ASSERT_EQ(rows.top(r), top);
                ASSERT_EQ(rows.height(r), heights[size_t(r)]);
                if (heights[size_t(r)] > 0) {
                    ASSERT_EQ(rows.rowAt(top), r);
                    ASSERT_EQ(rows.rowAt(top + heights[size_t(r)] - 1), r);
                }
                top += heights[size_t(r)];
            }
            ASSERT_EQ(rows.total(), top);
            EXPECT_EQ(rows.rowAt(-5), 0);
            EXPECT_EQ(rows.rowAt(top + 100), count - 1);
        }
    }
    EXPECT_EQ(RowHeights().rowAt(0), -1);
}

TEST(SegmentRowPainterTest, AKeptRowIsNeverTakenForAnotherSegmentOrAnOlderText) {
    const auto unit = [](const char* source, const char* target) {
        return XliffCodec::import(QByteArray("<?xml version=\"1.0\"?><xliff version=\"1.2\"><file source-language=\"en\" "
                                             "target-language=\"fa\" original=\"x\"><body><trans-unit id=\"u\"><source>") +
                                      source + "</source><target>" + target + "</target></trans-unit></body></file></xliff>",
                                  "x.xlf");
    };
    const auto painterFor = [] {
        auto painter = std::make_unique<SegmentRowPainter>(
            [](int, const Segment& s) { return RowTarget{editorText(s), {}}; },
            [](const QString&) { return std::vector<TermHit>{}; });
        painter->setMetrics({600, false, QApplication::font(), QApplication::font()});
        return painter;
    };
    const auto paintRow = [](SegmentRowPainter& painter, const Segment& s) {
        QImage image(600, 120, QImage::Format_ARGB32);
        image.fill(Qt::white);
        QPainter p(&image);
        painter.paint(p, QRect(0, 0, 600, painter.measure(0, s)), Qt::RightToLeft, 0, s, {}, false);
        return image;
    };
    const auto first = unit("Open the file", "پرونده را باز کن");
    const auto other = unit("Close the window", "پنجره را ببند");
    auto saved = unit("Save", "ذخیره");

    // Row 0 of another document, at the same change count.
    auto kept = painterFor();
    paintRow(*kept, first->segments()[0]);
    EXPECT_EQ(paintRow(*kept, other->segments()[0]), paintRow(*painterFor(), other->segments()[0]));

    // The same row edited, then saved: its change count is back where it was laid out.
    Segment& row = saved->segments()[0];
    paintRow(*kept, row);
    row.replaceTarget({makeText(QStringLiteral("ذخیره کن و ببند"))});
    saved->markSaved();
    EXPECT_EQ(paintRow(*kept, row), paintRow(*painterFor(), row));
}

TEST(TagInsertionTest, ChipsGoAroundTheSelectionOrAtTheCaret) {
    struct Case {
        const char* name;
        QString text;  // placeholder form
        int anchor, position;  // the selection, in field positions (a chip is one)
        bool selfClosing;
        QString expected;
        int caret;  // in the placeholder form
    };
    const Case cases[] = {
        {"selection wrapped, caret after the closing tag", "Save", 0, 4, false, "[[1]]Save[[/1]]", 15},
        {"selection inside the text", "ab Save cd", 3, 7, false, "ab [[1]]Save[[/1]] cd", 18},
        {"selection made backwards", "Save", 4, 0, false, "[[1]]Save[[/1]]", 15},
        {"no selection: an empty pair at the caret", "abc", 1, 1, false, "a[[1]][[/1]]bc", 6},
        {"self-closing at the caret", "abc", 3, 3, true, "abc[[1]]", 8},
        {"self-closing replaces the selection", "abc", 0, 2, true, "[[1]]c", 5},
        {"chips already there are one character each", "[[2]]ab[[/2]]", 1, 3, false,
         "[[2]][[1]]ab[[/1]][[/2]]", 18},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TargetField field;
        field.setText(c.text);
        QTextCursor cursor = field.textCursor();
        cursor.setPosition(c.anchor);
        cursor.setPosition(c.position, QTextCursor::KeepAnchor);
        insertTagChips(cursor, 1, c.selfClosing, field.chipTags());
        EXPECT_EQ(field.text(), c.expected);
        EXPECT_EQ(textOffsetOf(*field.document(), cursor.position()), c.caret);
        // One undo takes the insertion back.
        field.undo();
        EXPECT_EQ(field.text(), c.text);
    }
}

// Keys typed around chips, and copy and paste, never leave part of a
// placeholder: whatever is left is text and whole placeholders.
TEST(TagInsertionTest, KeysAroundChipsNeverLeaveABrokenPlaceholder) {
    struct Key {
        int key;
        Qt::KeyboardModifiers modifiers = Qt::NoModifier;
    };
    struct Case {
        const char* name;
        int caret;  // field position before the keys
        std::vector<Key> keys;
        QString expected;
    };
    const QString start = QStringLiteral("[[1]]ab[[/1]]c[[2]]");
    const Case cases[] = {
        {"backspace after a closing chip removes it whole", 4, {{Qt::Key_Backspace}}, "[[1]]abc[[2]]"},
        {"delete before an opening chip removes it whole", 0, {{Qt::Key_Delete}}, "ab[[/1]]c[[2]]"},
        {"backspace through a self-closing chip at the end", 6, {{Qt::Key_Backspace}, {Qt::Key_Backspace}}, "[[1]]ab[[/1]]"},
        {"a selection across chips goes whole",
         0,
         {{Qt::Key_Right, Qt::ShiftModifier}, {Qt::Key_Right, Qt::ShiftModifier}, {Qt::Key_Delete}},
         "b[[/1]]c[[2]]"},
        {"typing brackets next to a chip stays text", 3, {{Qt::Key_BracketLeft}}, "[[1]]ab[[[/1]]c[[2]]"},
        {"select all and type replaces everything", 2, {{Qt::Key_A, Qt::ControlModifier}, {Qt::Key_X}}, "x"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TargetField field;
        field.setText(start);
        QTextCursor cursor = field.textCursor();
        cursor.setPosition(c.caret);
        field.setTextCursor(cursor);
        for (const Key& key : c.keys) QTest::keyClick(&field, Qt::Key(key.key), key.modifiers);
        EXPECT_EQ(field.text(), c.expected);
    }

    // Copy gives the placeholder form; pasting it makes chips again.
    TargetField from;
    from.setText(start);
    from.selectAll();
    from.copy();
    TargetField to;
    to.paste();
    EXPECT_EQ(to.text(), start);
    EXPECT_EQ(to.document()->characterCount() - 1, 6) << "three chips and three letters";
}

TEST(GridTest, ClickingAnotherRowCommitsTheTypedTargetAndAutosaveWritesIt) {
    GridFixture f;
    f.openDocument();
    f.clickRow(0);
    ASSERT_EQ(f.controller().activeSegment(), &f.segment(0));
    EXPECT_TRUE(f.field().hasFocus());
    f.type(QStringLiteral("فایل را باز کن"));
    f.clickRow(1);
    EXPECT_EQ(f.segment(0).targetText(), QStringLiteral("فایل را باز کن"));
    EXPECT_EQ(f.segment(0).state(), SegmentState::translated);
    EXPECT_EQ(f.controller().activeSegment(), &f.segment(1));
    EXPECT_TRUE(f.field().hasFocus());
    EXPECT_EQ(f.storedTarget(0), QString());
    f.clock.advance(2000);
    EXPECT_EQ(f.storedTarget(0), QStringLiteral("فایل را باز کن"));
}

TEST(GridTest, TheActiveRowShowsItsSourceBesideItsEditorInsideTheRow) {
    GridFixture f;
    f.openDocument();
    f.clickRow(1);
    const QRect row = f.grid().rowRect(1);
    const QRect source = f.grid().sourceCell()->geometry();
    const QRect editor = f.editor().geometry();
    EXPECT_EQ(chipText(*f.grid().sourceCell()->document()), sourceDisplay(f.segment(1)));
    EXPECT_GT(source.height(), 0);
    EXPECT_GE(editor.height(), f.field().height());
    EXPECT_GT(f.field().height(), 0);
    // Right to left: the source cell on the right, the editor on the left, both within the row.
    EXPECT_LT(editor.right(), source.left());
    EXPECT_TRUE(row.contains(source)) << source.x() << "," << source.y();
    EXPECT_TRUE(row.contains(editor)) << editor.x() << "," << editor.y();
}

TEST(GridTest, TextThatDoesNotDecodeStaysWithItsErrorAndAnEmptiedFieldCommitsNothing) {
    GridFixture f;
    f.open(kTagged);
    f.clickRow(0);
    f.type(QStringLiteral("[[1]]ذخیره"));
    QTest::keyClick(&f.field(), Qt::Key_Return);
    EXPECT_FALSE(f.editor().error().isEmpty());
    EXPECT_EQ(f.field().text(), QStringLiteral("[[1]]ذخیره"));
    EXPECT_EQ(f.segment(0).targetText(), QString());
    auto* errorLine = f.editor().findChild<QLabel*>(QStringLiteral("errorLine"));
    ASSERT_NE(errorLine, nullptr);
    EXPECT_TRUE(errorLine->isVisible());
    // Tag 2 is still missing: the line offers the key that puts it in.
    EXPECT_EQ(errorLine->text(), f.editor().error() + u' ' + messages::missingTagsKeys());

    // Leaving the row keeps the text and its error with it; coming back shows them again.
    const QString error = f.editor().error();
    f.clickRow(1);
    ASSERT_TRUE(f.grid().draftOf(0).has_value());
    EXPECT_EQ(f.grid().draftOf(0)->text, QStringLiteral("[[1]]ذخیره"));
    f.clickRow(0);
    EXPECT_EQ(f.field().text(), QStringLiteral("[[1]]ذخیره"));
    EXPECT_EQ(f.editor().error(), error);

    // Emptied with the error shown: leaving commits nothing, the error stays.
    f.field().selectAll();
    QTest::keyClick(&f.field(), Qt::Key_Delete);
    const int changes = f.segment(0).changeCount();
    f.clickRow(1);
    EXPECT_EQ(f.segment(0).changeCount(), changes);
    EXPECT_EQ(f.segment(0).state(), SegmentState::initial);
}

TEST(GridTest, TagChipsWrapTheSelectionOrInsertAtTheCaretAndCommit) {
    GridFixture f;
    f.open(kTagged);
    f.clickRow(0);
    const QList<QPushButton*> chips = f.editor().findChildren<QPushButton*>(QStringLiteral("tagChip"));
    ASSERT_EQ(chips.size(), 2);
    f.field().setText(QStringLiteral("Save"));
    f.field().selectAll();
    chips[0]->click();
    EXPECT_EQ(f.field().text(), QStringLiteral("[[1]]Save[[/1]]"));
    EXPECT_EQ(f.field().textCursor().position(), 6) << "after the closing chip";
    // Committed at once, and refused while the self-closing tag is still missing.
    EXPECT_TRUE(f.editor().error().contains(QStringLiteral("[[2]]"))) << f.editor().error().toStdString();
    EXPECT_EQ(f.segment(0).targetText(), QString());

    QTextCursor end = f.field().textCursor();
    end.movePosition(QTextCursor::End);
    f.field().setTextCursor(end);
    f.editor().findChildren<QPushButton*>(QStringLiteral("tagChip"))[1]->click();
    EXPECT_EQ(f.field().text(), QStringLiteral("[[1]]Save[[/1]][[2]]"));
    EXPECT_EQ(f.field().textCursor().position(), f.field().document()->characterCount() - 1);
    EXPECT_TRUE(f.editor().error().isEmpty()) << f.editor().error().toStdString();
    EXPECT_EQ(editorText(f.segment(0)), QStringLiteral("[[1]]Save[[/1]][[2]]"));
}

TEST(GridTest, F8PutsTheNextMissingTagAtTheCaretAndCtrlF8AllOfThemAtTheEnd) {
    GridFixture f;
    f.open(kTagged);
    f.clickRow(0);
    f.type(QStringLiteral("ذخیره"));
    // F8 wraps the selection in the first tag the text lacks; nothing is committed.
    f.field().selectAll();
    QTest::keyClick(&f.field(), Qt::Key_F8);
    EXPECT_EQ(f.field().text(), QStringLiteral("[[1]]ذخیره[[/1]]"));
    EXPECT_TRUE(f.segment(0).target().empty());
    // The next F8 puts the self-closing tag at the caret; then nothing is left to put.
    QTest::keyClick(&f.field(), Qt::Key_F8);
    EXPECT_EQ(f.field().text(), QStringLiteral("[[1]]ذخیره[[/1]][[2]]"));
    QTest::keyClick(&f.field(), Qt::Key_F8);
    EXPECT_EQ(f.field().text(), QStringLiteral("[[1]]ذخیره[[/1]][[2]]"));
    QTest::keyClick(&f.field(), Qt::Key_Return);
    EXPECT_EQ(editorText(f.segment(0)), QStringLiteral("[[1]]ذخیره[[/1]][[2]]"));

    // Ctrl+F8 on an empty text: every tag in source order at the end.
    f.field().selectAll();
    QTest::keyClick(&f.field(), Qt::Key_Delete);
    QTest::keyClick(&f.field(), Qt::Key_F8, Qt::ControlModifier);
    EXPECT_EQ(f.field().text(), QStringLiteral("[[1]][[/1]][[2]]"));
}

TEST(GridTest, AGlossaryChipAfterATagChipPutsTheTermAtTheCaretAndLosesNothing) {
    GridFixture f;
    f.open(kTagged);
    ASSERT_EQ(f.controller().addTerm({}, QStringLiteral("now"), QStringLiteral("اکنون")), std::nullopt);
    f.clickRow(0);
    f.editor().findChildren<QPushButton*>(QStringLiteral("tagChip"))[0]->click();
    ASSERT_EQ(f.field().text(), QStringLiteral("[[1]][[/1]]"));
    ASSERT_FALSE(f.editor().error().isEmpty());  // tag 2 is still missing

    // The first press of the term chip works: the term between the tags, where the caret is.
    const QList<QPushButton*> terms = f.editor().findChildren<QPushButton*>(QStringLiteral("termChip"));
    ASSERT_EQ(terms.size(), 1);
    terms[0]->click();
    EXPECT_EQ(f.field().text(), QStringLiteral("[[1]]اکنون[[/1]]"));
    EXPECT_TRUE(f.editor().error().contains(QStringLiteral("[[2]]"))) << f.editor().error().toStdString();
    EXPECT_TRUE(f.segment(0).target().empty());
    EXPECT_EQ(f.segment(0).state(), SegmentState::initial);

    // The missing tag typed afterwards is accepted.
    f.field().moveCursor(QTextCursor::End);
    f.type(QStringLiteral("[[2]]"));
    QTest::keyClick(&f.field(), Qt::Key_Return);
    EXPECT_TRUE(f.editor().error().isEmpty()) << f.editor().error().toStdString();
    EXPECT_EQ(editorText(f.segment(0)), QStringLiteral("[[1]]اکنون[[/1]][[2]]"));
}

TEST(GridTest, TabAndShiftTabGoToTheNextAndPreviousTargetWithTheTypingKept) {
    GridFixture f;
    f.openDocument();
    f.clickRow(0);
    f.type(QStringLiteral("باز"));
    QTest::keyClick(&f.field(), Qt::Key_Tab);
    EXPECT_EQ(f.segment(0).targetText(), QStringLiteral("باز"));
    EXPECT_EQ(f.controller().activeSegment(), &f.segment(1));
    ASSERT_TRUE(f.field().hasFocus());
    f.type(QStringLiteral("ذخیره"));  // keys after Tab land in the next target
    QTest::keyClick(&f.field(), Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_EQ(f.segment(1).targetText(), QStringLiteral("ذخیره"));
    EXPECT_EQ(f.controller().activeSegment(), &f.segment(0));
    EXPECT_TRUE(f.field().hasFocus());
}

TEST(GridTest, TypingLeftUncommittedIsOfferedBackWhenTheSegmentIsOpenedAgain) {
    GridFixture f;
    f.openDocument();
    const QString first = f.controller().project()->id;
    f.clickRow(1);
    f.type(QStringLiteral("کارتان"));
    f.clock.advance(2000);
    // Another project replaces this one without the typing being committed, as a crash would leave it.
    awaitTask(f.page->importPath(f.write("other.xlf", kThreeUnits)));
    f.controller().openProject(first);
    f.clickRow(1);
    EXPECT_EQ(f.field().text(), QString());
    ASSERT_TRUE(f.editor().offersUncommitted());
    EXPECT_TRUE(f.editor().findChild<QFrame*>(QStringLiteral("uncommittedOffer"))->isVisible());
    f.type(QStringLiteral("x"));  // typing meanwhile does not replace the kept text
    EXPECT_EQ(f.controller().uncommittedText(f.segment(1)), QStringLiteral("کارتان"));

    f.editor().findChild<QPushButton*>(QStringLiteral("uncommittedRestore"))->click();
    EXPECT_FALSE(f.editor().offersUncommitted());
    EXPECT_EQ(f.field().text(), QStringLiteral("کارتان"));
    EXPECT_EQ(f.segment(1).targetText(), QStringLiteral("کارتان"));
    EXPECT_EQ(f.controller().uncommittedText(f.segment(1)), std::nullopt);
}

TEST(GridTest, RowsStackByTheWindowsWidthNotTheGrids) {
    for (const auto& [width, stacked] : {std::pair{1440, false}, {1250, false}, {1100, false}, {760, false},
                                         {759, true}, {560, true}}) {
        SCOPED_TRACE(width);
        GridFixture f(width);
        f.openDocument();
        QApplication::processEvents();
        EXPECT_EQ(f.grid().stacked(), stacked);
        EXPECT_EQ(f.grid().findChild<QWidget*>(QStringLiteral("gridHeader"))->isVisible(), !stacked);
    }
}

TEST(GridTest, AnIdleGridWithADocumentPaintsNothing) {
    GridFixture f;
    f.open(manyUnits(300));
    f.clickRow(2);
    f.type(QStringLiteral("جمله"));
    struct PaintCounter : QObject {
        int paints = 0;
        bool eventFilter(QObject*, QEvent* event) override {
            if (event->type() == QEvent::Paint) ++paints;
            return false;
        }
    } counter;
    const QList<QWidget*> watched = {f.grid().viewport(), f.grid().sourceCell(), f.grid().sourceCell()->viewport(),
                                     &f.field(), f.field().viewport()};
    for (QWidget* w : watched) w->installEventFilter(&counter);
    const auto settle = [] {
        for (int i = 0; i < 50; ++i) QApplication::processEvents();
    };
    settle();
    // The counter sees paints at all: a change is painted once, then the grid rests.
    f.grid().viewport()->update();
    settle();
    EXPECT_GT(counter.paints, 0);
    counter.paints = 0;
    settle();
    EXPECT_EQ(counter.paints, 0);
}

TEST(GridTest, ShortcutsInTheTargetCopyTheSourceAndSetTheState) {
    GridFixture f;
    f.open(kTagged);
    f.clickRow(0);
    const auto press = [&](Qt::Key key, Qt::KeyboardModifiers modifiers) { QTest::keyClick(&f.field(), key, modifiers); };
    press(Qt::Key_C, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(f.field().text(), QStringLiteral("Press [[1]]Save[[/1]] now[[2]]"));
    EXPECT_EQ(f.segment(0).state(), SegmentState::translated);
    EXPECT_TRUE(f.field().hasFocus());
    press(Qt::Key_3, Qt::ControlModifier | Qt::AltModifier);
    EXPECT_EQ(f.segment(0).state(), SegmentState::reviewed);
    EXPECT_TRUE(f.field().hasFocus());

    // An empty target cannot be confirmed: the page says why and nothing changes.
    f.clickRow(1);
    press(Qt::Key_2, Qt::ControlModifier | Qt::AltModifier);
    EXPECT_EQ(f.page->notices().current(), messages::targetEmptyTranslateFirst());
    EXPECT_EQ(f.segment(1).state(), SegmentState::initial);
}

TEST(GridTest, TheStateCellsMenuSetsTheRowsState) {
    GridFixture f;
    f.openDocument();
    f.editTarget(2, QStringLiteral("ببند"));
    const QRect rect = f.grid().rowRect(2);
    // The badge sits next to the number cell, at the row's start (the right, in right to left).
    const QPoint badge(rect.right() - 44 - 30, rect.top() + 14);
    QContextMenuEvent open(QContextMenuEvent::Mouse, badge, f.grid().viewport()->mapToGlobal(badge));
    QApplication::sendEvent(f.grid().viewport(), &open);
    QMenu* menu = f.grid().findChild<QMenu*>();
    ASSERT_NE(menu, nullptr);
    // Four states, then undo and redo after a separator.
    ASSERT_EQ(menu->actions().size(), 7);
    EXPECT_TRUE(menu->actions()[1]->isChecked());  // translated
    menu->actions()[2]->trigger();
    EXPECT_EQ(f.segment(2).state(), SegmentState::reviewed);
    menu->close();

    // The menu walks the document's history too: the state goes back.
    QApplication::sendEvent(f.grid().viewport(), &open);
    menu = f.grid().findChildren<QMenu*>().last();
    QAction* undo = menu->actions()[5];
    EXPECT_EQ(undo->text(), messages::commandUndo());
    ASSERT_TRUE(undo->isEnabled());
    undo->trigger();
    if (f.segment(2).state() == SegmentState::reviewed) undo->trigger();  // the first press showed the segment
    EXPECT_EQ(f.segment(2).state(), SegmentState::translated);
    menu->close();
}

TEST(GridTest, TheShowTagsSettingHidesTheTagChips) {
    GridFixture f;
    f.open(kTagged);
    f.clickRow(0);
    for (const bool show : {false, true}) {
        f.grid().setShowTags(show);
        EXPECT_EQ(f.editor().findChildren<QPushButton*>(QStringLiteral("tagChip")).size(), show ? 2 : 0);
    }
}

TEST(GridTest, TheFieldRunsInTheDirectionOfItsFirstStrongLetterAsYouType) {
    GridFixture f;
    f.openDocument();
    f.clickRow(0);
    struct Step {
        QString typed;
        Qt::LayoutDirection direction;
    };
    const Step steps[] = {
        {QString(), Qt::RightToLeft},
        {QStringLiteral("Hello"), Qt::LeftToRight},
        {QStringLiteral("سلام"), Qt::RightToLeft},
        {QStringLiteral("123 Open"), Qt::LeftToRight},
        {QStringLiteral("۱۲ باز"), Qt::RightToLeft},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.typed.toStdString());
        f.field().clear();
        f.type(step.typed);
        EXPECT_EQ(f.editor().direction(), step.direction);
        EXPECT_EQ(f.field().document()->defaultTextOption().textDirection(), step.direction);
    }
}

TEST(GridTest, ScrollingFarAwayKeepsTheTypingAndCtrlEnterMovesTheCaretToTheNextTarget) {
    GridFixture f;
    f.open(manyUnits(1500));
    f.clickRow(0);
    f.type(QStringLiteral("جمله"));
    f.grid().verticalScrollBar()->setValue(f.grid().verticalScrollBar()->maximum());
    QApplication::processEvents();
    f.grid().verticalScrollBar()->setValue(0);
    QApplication::processEvents();
    EXPECT_EQ(f.field().text(), QStringLiteral("جمله"));

    // Deep in the document: Ctrl+Enter commits, and the next row is in view with the caret in it.
    f.grid().verticalScrollBar()->setValue(0);
    f.controller().setActiveSegment(&f.segment(1200));
    f.field().setFocus();
    f.type(QStringLiteral("یک"));
    QTest::keyClick(&f.field(), Qt::Key_Return, Qt::ControlModifier);
    EXPECT_EQ(f.segment(1200).targetText(), QStringLiteral("یک"));
    EXPECT_EQ(f.controller().activeSegment(), &f.segment(1201));
    EXPECT_EQ(f.editor().segment(), &f.segment(1201));
    EXPECT_TRUE(f.field().hasFocus());
    const QRect row = f.grid().rowRect(1201);
    EXPECT_TRUE(f.grid().viewport()->rect().contains(row.topLeft()));
    EXPECT_TRUE(f.grid().viewport()->rect().intersects(f.editor().geometry()));
    // Ctrl+Up from the field goes back the same way.
    QTest::keyClick(&f.field(), Qt::Key_Up, Qt::ControlModifier);
    EXPECT_EQ(f.controller().activeSegment(), &f.segment(1200));
    EXPECT_TRUE(f.field().hasFocus());
}

TEST(GridTest, LockedSegmentsAreReadOnly) {
    GridFixture f;
    f.openDocument();
    // As a file that marks the unit untranslatable would lock it.
    auto& locked = const_cast<Segment&>(f.segment(1));
    locked.setLocked(true);
    EXPECT_EQ(f.controller().updateTarget(locked, QStringLiteral("x")), messages::segmentLocked());
    f.clickRow(1);
    EXPECT_TRUE(f.field().isReadOnly());
    f.clickRow(0);
    EXPECT_FALSE(f.field().isReadOnly());
    EXPECT_EQ(locked.targetText(), QString());
}

TEST(TmPanelTest, BadgeTextAndColourFollowTheRoundedBand) {
    struct Case {
        double score;
        QString text;
        MatchBand band;
    };
    const Case cases[] = {
        {1.0, messages::tmExact(), MatchBand::exact},   {0.9996, messages::tmExact(), MatchBand::exact},
        {0.994, QStringLiteral("۹۹٪"), MatchBand::high}, {0.746, QStringLiteral("۷۵٪"), MatchBand::high},
        {0.744, QStringLiteral("۷۴٪"), MatchBand::low},  {0.3, QStringLiteral("۳۰٪"), MatchBand::low},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.score);
        const MatchBadge badge = matchBadge(c.score);
        EXPECT_EQ(badge.text, c.text);
        EXPECT_EQ(badge.foreground, matchBadgeColors(c.band).foreground);
        EXPECT_EQ(badge.background, matchBadgeColors(c.band).background);
    }
    EXPECT_EQ(matchBadgeColors(MatchBand::exact).foreground, QColor(0x2E, 0x7D, 0x32));
    EXPECT_EQ(matchBadgeColors(MatchBand::high).foreground, QColor(0x0F, 0x6B, 0x63));
    EXPECT_EQ(matchBadgeColors(MatchBand::low).foreground, QColor(0xB3, 0x75, 0x00));
}

TEST(TmPanelTest, InsertingAMatchReplacesUncommittedTyping) {
    GridFixture f;
    f.memory->add(QStringLiteral("Save your work"), QStringLiteral("en"), QStringLiteral("کارت را ذخیره کن"),
                  QStringLiteral("fa"));
    f.openDocument();
    auto* panel = f.page->findChild<TmPanel*>();
    ASSERT_NE(panel, nullptr);
    EXPECT_TRUE(f.page->tmPanelShown());
    f.clickRow(1);
    f.type(QStringLiteral("چیزی"));
    f.clock.advance(200);
    ASSERT_EQ(panel->cards().size(), 1);
    EXPECT_EQ(panel->cards()[0]->findChild<QLabel*>(QStringLiteral("matchBadge"))->text(), messages::tmExact());
    panel->cards()[0]->findChild<QPushButton*>(QStringLiteral("matchInsert"))->click();
    EXPECT_EQ(f.segment(1).targetText(), QStringLiteral("کارت را ذخیره کن"));
    EXPECT_EQ(f.field().text(), QStringLiteral("کارت را ذخیره کن"));
}

// A plain match for a tagged segment goes in with its text, and the notice
// names the tags the translator still places.
TEST(TmPanelTest, CtrlDigitInsertsFromTheFieldAndATaggedSegmentNamesTheTagsToPlace) {
    GridFixture f;
    f.memory->add(QStringLiteral("Plain"), QStringLiteral("en"), QStringLiteral("ساده"), QStringLiteral("fa"));
    f.memory->add(QStringLiteral("Press Save now"), QStringLiteral("en"), QStringLiteral("حالا ذخیره را بزن"),
                  QStringLiteral("fa"));
    f.open(kTagged);
    f.clickRow(1);
    f.clock.advance(200);
    ASSERT_FALSE(f.controller().tmMatches().empty());
    QTest::keyClick(&f.field(), Qt::Key_1, Qt::ControlModifier);
    EXPECT_EQ(f.segment(1).targetText(), QStringLiteral("ساده"));
    EXPECT_TRUE(f.field().hasFocus());

    f.clickRow(0);
    f.clock.advance(200);
    ASSERT_FALSE(f.controller().tmMatches().empty());
    QTest::keyClick(&f.field(), Qt::Key_1, Qt::ControlModifier);
    EXPECT_EQ(f.segment(0).targetText(), QStringLiteral("حالا ذخیره را بزن"));
    EXPECT_EQ(f.page->notices().current(), messages::matchTagsToPlace(QStringLiteral("[[1]] [[2]]")));
}

// The notice of a TMX import counts what the memory gained: the same file
// imported again brings only duplicates.
TEST(TmPanelTest, ATmxImportedAgainIsReportedAsDuplicates) {
    GridFixture f;
    f.openDocument();
    auto* panel = f.page->findChild<TmPanel*>();
    ASSERT_NE(panel, nullptr);
    const QString tmx =
        f.write("memory.tmx",
                "<tmx version=\"1.4\"><header srclang=\"en\"/><body>"
                "<tu><tuv xml:lang=\"en\"><seg>Open</seg></tuv><tuv xml:lang=\"fa\"><seg>باز کن</seg></tuv></tu>"
                "<tu><tuv xml:lang=\"en\"><seg>Save</seg></tuv><tuv xml:lang=\"fa\"><seg>ذخیره</seg></tuv></tu>"
                "<tu><tuv xml:lang=\"en\"><seg>lonely</seg></tuv></tu>"
                "</body></tmx>");
    for (const QString& expected : {messages::tmxImportedCounts(2, 0, 1), messages::tmxImportedCounts(0, 2, 1)}) {
        f.gateway->answers.push_back(tmx);
        awaitTask(panel->importTmx());
        EXPECT_EQ(f.page->notices().current(), expected);
        EXPECT_EQ(f.controller().tmEntryCount(), 2);
    }
}

TEST(TmPanelTest, TheReportWithoutAPretranslationOrWithACancelledSaveAsksForOne) {
    GridFixture f;
    f.openDocument();
    f.clickRow(0);
    auto* panel = f.page->findChild<TmPanel*>();
    panel->saveReport();
    EXPECT_EQ(f.page->notices().current(), messages::runPretranslateFirst());
    awaitTask(panel->pretranslate());
    panel->saveReport();
    EXPECT_EQ(f.page->notices().current(), messages::runPretranslateFirst());
}

TEST(GridTest, CtrlZUndoesTheTypingWordByWordThenTheDocumentsEdits) {
    GridFixture f;
    f.openDocument();
    f.clickRow(0);
    f.type(QStringLiteral("اول"));
    QTest::keyClick(&f.field(), Qt::Key_Return);
    ASSERT_EQ(f.segment(0).targetText(), QStringLiteral("اول"));
    f.clickRow(1);
    f.type(QStringLiteral("کار را ذخیره"));

    const auto press = [&](Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::ControlModifier) {
        QTest::keyClick(&f.field(), key, modifiers);
    };
    press(Qt::Key_Z);
    EXPECT_EQ(f.field().text(), QStringLiteral("کار را"));
    press(Qt::Key_Z);
    EXPECT_EQ(f.field().text(), QStringLiteral("کار"));
    press(Qt::Key_Y);
    EXPECT_EQ(f.field().text(), QStringLiteral("کار را"));
    press(Qt::Key_Z);
    press(Qt::Key_Z);
    EXPECT_EQ(f.field().text(), QString());

    // Nothing of the typing is left: the document's last edit is next. Its
    // segment is shown first, then the edit is undone.
    press(Qt::Key_Z);
    EXPECT_EQ(f.controller().activeSegment(), &f.segment(0));
    EXPECT_EQ(f.segment(0).targetText(), QStringLiteral("اول"));
    press(Qt::Key_Z);
    EXPECT_TRUE(f.segment(0).target().empty());
    EXPECT_TRUE(f.field().text().isEmpty());
    press(Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(f.segment(0).targetText(), QStringLiteral("اول"));
    EXPECT_EQ(f.field().text(), QStringLiteral("اول"));
}

TEST(GridTest, FindMarksHitsGoesToThemAndReplaceAllIsOneUndoStep) {
    GridFixture f;
    f.openDocument();
    f.editTarget(0, QStringLiteral("پرونده را باز کنيد"));  // Arabic Yeh
    f.editTarget(2, QStringLiteral("ببندید"));
    f.clickRow(2);
    QTest::keyClick(&f.field(), Qt::Key_F, Qt::ControlModifier);
    FindBar& bar = f.page->findChild<DocumentArea*>()->findBar();
    ASSERT_TRUE(bar.isVisible());
    ASSERT_TRUE(bar.patternField()->hasFocus());
    QTest::keyClicks(bar.patternField(), "file");
    bar.patternField()->setText(QStringLiteral("کنید"));  // Persian-aware: finds the Arabic Yeh
    ASSERT_EQ(bar.hits().size(), 1u);

    QTest::keyClick(bar.patternField(), Qt::Key_F3);
    EXPECT_EQ(f.controller().activeSegment(), &f.segment(0));
    EXPECT_EQ(f.field().textCursor().selectedText(), QStringLiteral("کنيد"));

    QTest::keyClick(bar.patternField(), Qt::Key_H, Qt::ControlModifier);
    bar.patternField()->setText(QStringLiteral("را"));
    bar.replacementField()->setText(QStringLiteral("رو"));
    bar.replaceAll();
    EXPECT_EQ(f.segment(0).targetText(), QStringLiteral("پرونده رو باز کنيد"));
    EXPECT_TRUE(bar.hits().empty());
    f.page->undo();
    EXPECT_EQ(f.segment(0).targetText(), QStringLiteral("پرونده را باز کنيد"));
}

TEST(GridTest, AFilterNarrowsTheRowsAndNavigationStaysWithinThem) {
    GridFixture f;
    f.open(manyUnits(40));
    for (int i = 0; i < 40; i += 2) f.editTarget(i, QStringLiteral("جمله"));
    f.clickRow(3);
    FilterBar& bar = f.page->findChild<DocumentArea*>()->filterBar();
    bar.stateBox()->setCurrentIndex(bar.stateBox()->findData(int(StateFilter::notConfirmed)));
    EXPECT_EQ(f.grid().rowCount(), 20);
    EXPECT_EQ(bar.countLabel()->text(), messages::nOfM(20, 40));
    // The active segment 3 is the second row of the odd ones; Ctrl+Down goes to segment 5.
    EXPECT_EQ(f.grid().activeRow(), 1);
    QTest::keyClick(&f.field(), Qt::Key_Down, Qt::ControlModifier);
    EXPECT_EQ(f.controller().activeSegment(), &f.segment(5));

    // A text filter (Persian-aware) over what the state lets through.
    bar.setFilter({.text = QStringLiteral("number 3"), .textIn = SearchField::source});
    EXPECT_EQ(f.grid().rowCount(), 11);  // 3 and 30 to 39
    bar.clear();
    EXPECT_EQ(f.grid().rowCount(), 40);
    EXPECT_EQ(f.controller().activeSegment(), &f.segment(5));
    EXPECT_EQ(f.grid().activeRow(), 5);
    EXPECT_TRUE(f.grid().viewport()->rect().intersects(f.grid().rowRect(5)));
}

}  // namespace
}  // namespace lumo::test
