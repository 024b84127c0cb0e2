// The QA dialog and the document previews: what they show of the
// controller's report and of the open DOCX, and what their buttons do.

#include "page_fixture.h"
#include "domain/messages.h"
#include "ui/document/document_preview.h"
#include "ui/shell/notice.h"
#include "ui/document/quality_views.h"
#include "ui/grid/segment_grid.h"

#include <QCheckBox>
#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <memory>

namespace lumo::test {
namespace {

DocxStyleRun run(const QString& text, std::optional<QString> color = std::nullopt, std::optional<double> size = {}) {
    DocxStyleRun r;
    r.text = text;
    r.color = std::move(color);
    r.size = size;
    return r;
}

Segment segmentWithTarget(const QString& target) {
    return Segment(SegmentRef{QStringLiteral("f"), QStringLiteral("p0"), std::nullopt}, 0, {makeText("Source")},
                   target.isEmpty() ? RunList{} : RunList{makeText(target)}, SegmentState::translated);
}

TEST(DocxPreviewTest, HeadingsTakeTheirSizeByLevel) {
    struct Case {
        std::optional<int> level;
        double size;
        bool heading;
    };
    const Case cases[] = {{1, 26, true}, {2, 24, true}, {3, 22, true}, {6, 16, true},
                          {7, 15, true}, {9, 15, true}, {std::nullopt, 13, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.level.value_or(0));
        DocxStyledParagraph paragraph;
        paragraph.runs = {run(QStringLiteral("Title"))};
        paragraph.headingLevel = c.level;
        const PreviewParagraph shown = previewParagraph(paragraph, nullptr, QStringLiteral("fa"));
        EXPECT_EQ(shown.fontSize, c.size);
        EXPECT_EQ(shown.heading, c.heading);
    }
}

TEST(DocxPreviewTest, TranslatedParagraphsShowTheTargetInTheFirstRunsStyle) {
    DocxStyledParagraph paragraph;
    DocxStyleRun first = run(QStringLiteral("Hello "), QStringLiteral("1F4E79"), 14);
    first.bold = true;
    DocxStyleRun second = run(QStringLiteral("world"));
    second.italic = true;
    paragraph.runs = {first, second};

    const Segment translated = segmentWithTarget(QStringLiteral("سلام دنیا"));
    const PreviewParagraph shown = previewParagraph(paragraph, &translated, QStringLiteral("fa"));
    ASSERT_EQ(shown.spans.size(), 1u);
    EXPECT_TRUE(shown.translated);
    EXPECT_EQ(shown.spans[0].text, QStringLiteral("سلام دنیا"));
    EXPECT_TRUE(shown.spans[0].bold);
    EXPECT_EQ(shown.spans[0].size, 14);
    EXPECT_EQ(shown.spans[0].color, QColor(0x1F, 0x4E, 0x79));

    // White space only counts as untranslated: every run with its own style.
    const Segment blank = segmentWithTarget(QStringLiteral("   "));
    const PreviewParagraph source = previewParagraph(paragraph, &blank, QStringLiteral("fa"));
    ASSERT_EQ(source.spans.size(), 2u);
    EXPECT_FALSE(source.translated);
    EXPECT_TRUE(source.spans[1].italic);
    EXPECT_FALSE(source.spans[1].bold);
}

TEST(DocxPreviewTest, DirectionFollowsTheTargetLanguageAndEndIsTheDirectionsEnd) {
    struct Case {
        const char* name;
        QString text;
        QString language;
        DocxAlignment alignment;
        bool rightToLeft;
        Qt::Alignment expected;
    };
    // Left and right hold in a right-to-left window too.
    const Qt::Alignment kLeft = Qt::AlignLeft | Qt::AlignAbsolute;
    const Qt::Alignment kRight = Qt::AlignRight | Qt::AlignAbsolute;
    const Case cases[] = {
        {"English under a Persian target", "Open it", "fa", DocxAlignment::start, true, kRight},
        {"English under an English target", "Open it", "en", DocxAlignment::start, false, kLeft},
        {"Persian text under an English target", "باز کن", "EN", DocxAlignment::start, true, kRight},
        {"end, left to right", "Open it", "de", DocxAlignment::end, false, kRight},
        {"end, right to left", "Open it", "ar", DocxAlignment::end, true, kLeft},
        {"centred", "Open it", "he", DocxAlignment::center, true, Qt::AlignHCenter},
        {"justified", "Open it", "ur", DocxAlignment::justify, true, Qt::AlignJustify},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DocxStyledParagraph paragraph;
        paragraph.runs = {run(c.text)};
        paragraph.alignment = c.alignment;
        const PreviewParagraph shown = previewParagraph(paragraph, nullptr, c.language);
        EXPECT_EQ(shown.rightToLeft, c.rightToLeft);
        EXPECT_EQ(shown.alignment & Qt::AlignHorizontal_Mask, c.expected);
    }
}

TEST(DocxPreviewTest, OnlySixHexDigitColoursAreUsed) {
    struct Case {
        std::optional<QString> written;
        std::optional<QColor> used;
    };
    const Case cases[] = {
        {QStringLiteral("FF0000"), QColor(255, 0, 0)}, {QStringLiteral("00aa11"), QColor(0, 0xAA, 0x11)},
        {QStringLiteral("#FF0000"), std::nullopt},     {QStringLiteral("FF0000AA"), std::nullopt},
        {QStringLiteral("red"), std::nullopt},         {QStringLiteral("FFF"), std::nullopt},
        {std::nullopt, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.written.value_or(QStringLiteral("none")).toStdString());
        EXPECT_EQ(runColor(c.written), c.used);
    }
}

TEST(QaDialogTest, FixAllFollowsTheFixableCountAndTheGridShowsTheFixedTexts) {
    PageFixture f;
    f.openDocument();
    {
        std::unique_ptr<QDialog> dialog(f.page->dialogs().create(QStringLiteral("qa")));
        auto* qa = qobject_cast<QaDialog*>(dialog.get());
        ASSERT_NE(qa, nullptr);
        // Three untranslated segments: three errors, none of them fixable.
        EXPECT_FALSE(qa->fixAllButton()->isEnabled());
        EXPECT_EQ(qa->fixAllButton()->text(), messages::qaFixAll(0));
        EXPECT_EQ(qa->summaryTexts(), (QStringList{messages::qaErrorChip(3), messages::qaWarningChip(0),
                                                   messages::qaInfoChip(0), messages::qaFixableChip(0)}));
    }
    // Arabic kaf and yeh in two targets: both fixable.
    f.editTarget(0, QStringLiteral("فايل را باز كن"));
    f.editTarget(1, QStringLiteral("كار را ذخيره كن"));
    f.controller().setActiveSegment(&f.controller().document()->segments()[0]);
    std::unique_ptr<QDialog> dialog(f.page->dialogs().create(QStringLiteral("qa")));
    auto* qa = qobject_cast<QaDialog*>(dialog.get());
    EXPECT_TRUE(qa->fixAllButton()->isEnabled());
    EXPECT_EQ(qa->fixAllButton()->text(), QStringLiteral("اصلاح خودکار (2)"));
    // First what will change; cancelled, nothing does.
    QStringList listed;
    answerNextDialog([&](QDialog& preview) {
        for (QLabel* line : preview.findChildren<QLabel*>(QStringLiteral("qaFixLine"))) listed << line->text();
        preview.reject();
    });
    qa->fixAllButton()->click();
    EXPECT_EQ(listed, (QStringList{messages::qaFixPreviewLine(1, QStringLiteral("فايل را باز كن"),
                                                              QStringLiteral("فایل را باز کن")),
                                   messages::qaFixPreviewLine(2, QStringLiteral("كار را ذخيره كن"),
                                                              QStringLiteral("کار را ذخیره کن"))}));
    EXPECT_EQ(f.controller().document()->segments()[0].targetText(), QStringLiteral("فايل را باز كن"));
    answerNextDialog([](QDialog& preview) { preview.findChild<QPushButton*>(QStringLiteral("qaFixApply"))->click(); });
    qa->fixAllButton()->click();
    EXPECT_EQ(f.page->notices().current(), QStringLiteral("2 سگمنت اصلاح شد."));
    EXPECT_EQ(f.controller().document()->segments()[0].targetText(), QStringLiteral("فایل را باز کن"));
    EXPECT_EQ(f.page->grid()->editor()->field()->text(), QStringLiteral("فایل را باز کن"));
    EXPECT_FALSE(qa->fixAllButton()->isEnabled());

    // The report: a cancelled save says so; a chosen path writes it.
    qa->reportButton()->click();
    EXPECT_EQ(f.page->notices().current(), messages::qaReportNotSaved());
    f.gateway->answers.push_back(f.dir.filePath("report.md"));
    qa->reportButton()->click();
    EXPECT_EQ(f.page->notices().current(), messages::qaReportSaved());
}

TEST(QaDialogTest, AFindingTakesTheTranslatorToItsSegmentAndClosesOrStaysAsChosen) {
    PageFixture f;
    f.openDocument();
    f.controller().runQa();
    for (const bool closeOnGo : {true, false}) {
        SCOPED_TRACE(closeOnGo);
        f.controller().setActiveSegment(&f.controller().document()->segments()[0]);
        std::unique_ptr<QDialog> dialog(f.page->dialogs().create(QStringLiteral("qa")));
        auto* qa = qobject_cast<QaDialog*>(dialog.get());
        qa->closeOnGo()->setChecked(closeOnGo);
        qa->show();
        const QList<QFrame*> tiles = qa->findChildren<QFrame*>(QStringLiteral("qaTile"));
        ASSERT_EQ(tiles.size(), 3);
        // Enter on the third finding, then a click on the second.
        tiles[2]->setFocus();
        QTest::keyClick(tiles[2], Qt::Key_Return);
        EXPECT_EQ(f.controller().activeSegment(), &f.controller().document()->segments()[2]);
        EXPECT_EQ(qa->isVisible(), !closeOnGo);
        if (closeOnGo) continue;
        QTest::mouseClick(qa->findChildren<QFrame*>(QStringLiteral("qaTile"))[1], Qt::LeftButton);
        EXPECT_EQ(f.controller().activeSegment(), &f.controller().document()->segments()[1]);
        EXPECT_EQ(f.page->view(), DocumentView::editor);
    }
}

}  // namespace
}  // namespace lumo::test
