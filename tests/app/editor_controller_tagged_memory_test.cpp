// Tagged segments and the translation memory in the editor: a translation
// added with its tags comes back into other documents with their own tags,
// by hand and by pre-translation.

#include "controller_fixture.h"
#include "domain/inline_codec.h"
#include "domain/messages.h"

using namespace lumo;
using lumo::test::ControllerFixture;

namespace {

QByteArray xliffOf(const QStringList& sources) {
    QByteArray xliff = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<xliff version=\"1.2\"><file source-language=\"en\" "
                       "target-language=\"fa\" original=\"app\"><body>";
    for (qsizetype i = 0; i < sources.size(); ++i)
        xliff += QStringLiteral("<trans-unit id=\"u%1\"><source>%2</source></trans-unit>").arg(i).arg(sources[i]).toUtf8();
    return xliff + "</body></file></xliff>\n";
}

// Makes the segment active and lets the debounced lookup run.
const std::vector<TmMatch>& lookUp(ControllerFixture& f, int segment) {
    f.controller->setActiveSegment(&f.segment(segment));
    f.clock.advance(180);
    return f.controller->tmMatches();
}

}  // namespace

TEST(EditorControllerTaggedMemoryTest, ATaggedTranslationFillsItsRepetitionWithTheOtherDocumentsTags) {
    ControllerFixture f;
    f.memory.add("Press Open now.", "en", QStringLiteral("حالا باز کن را بزن."), "fa", std::nullopt);
    awaitTask(f.controller->openPath(
        f.write("first.xlf", xliffOf({"Click <g id=\"1\" ctype=\"bold\">Save</g> now<x id=\"2\"/>."}))));
    f.controller->setActiveSegment(&f.segment(0));
    ASSERT_EQ(f.controller->updateTarget(f.segment(0), QStringLiteral("[[2]]حالا روی [[1]]ذخیره[[/1]] کلیک کن.")),
              std::nullopt);
    ASSERT_EQ(f.controller->addActiveToTm(), std::nullopt);

    const QString second = f.write(
        "second.xlf", xliffOf({"Click <g id=\"b7\" ctype=\"italic\">Save</g> now<x id=\"b8\"/>.",
                               "Click <g id=\"b9\">Save</g> now.", "Press <g id=\"c1\">Open</g> now<x id=\"c2\"/>."}));
    awaitTask(f.controller->openPath(second));

    // The repetition: an exact match, with this document's tags in place.
    std::vector<TmMatch> matches = lookUp(f, 0);
    ASSERT_FALSE(matches.empty());
    EXPECT_EQ(matches[0].score, 1.0);
    EXPECT_EQ(f.controller->applyTmMatch(matches[0]), std::nullopt);
    EXPECT_EQ(editorText(f.segment(0)), QStringLiteral("[[2]]حالا روی [[1]]ذخیره[[/1]] کلیک کن."));
    EXPECT_EQ(f.segment(0).state(), SegmentState::translated);

    // One tag fewer in the segment: the match costs a point, and what maps goes in.
    matches = lookUp(f, 1);
    ASSERT_FALSE(matches.empty());
    EXPECT_DOUBLE_EQ(matches[0].score, 0.99);
    EXPECT_EQ(f.controller->applyTmMatch(matches[0]), std::nullopt);
    EXPECT_EQ(editorText(f.segment(1)), QStringLiteral("حالا روی [[1]]ذخیره[[/1]] کلیک کن."));

    // A plain entry for a tagged segment: its text goes in as a draft, and the
    // translator is told which tags to place.
    matches = lookUp(f, 2);
    ASSERT_FALSE(matches.empty());
    EXPECT_DOUBLE_EQ(matches[0].score, 0.98);
    EXPECT_EQ(f.controller->applyTmMatch(matches[0]), messages::matchTagsToPlace("[[1]] [[2]]"));
    EXPECT_EQ(f.segment(2).targetText(), QStringLiteral("حالا باز کن را بزن."));
    EXPECT_EQ(f.segment(2).state(), SegmentState::draft);

    f.gateway->answers = {second};
    ASSERT_TRUE(f.controller->save()) << f.controller->error().value_or("").toStdString();
    const QString saved = QString::fromUtf8(readWholeFile(second));
    EXPECT_TRUE(saved.contains(QStringLiteral("<x id=\"b8\"/>حالا روی <g id=\"b7\" ctype=\"italic\">ذخیره</g> کلیک کن.")))
        << saved.toStdString();
    EXPECT_TRUE(saved.contains(QStringLiteral("حالا روی <g id=\"b9\">ذخیره</g> کلیک کن.")));
}

// A memory made of a document's own translations, tags and all, fills every
// segment of the document when it comes again.
TEST(EditorControllerTaggedMemoryTest, PretranslatingATaggedDocumentFromItsOwnTranslationsFillsEverySegment) {
    ControllerFixture f;
    const QByteArray docx = readWholeFile(LUMO_TEST_DATA "/filters/report.docx");
    ASSERT_TRUE(awaitTask(f.controller->importPickedSource({"report.docx", docx, "/tmp/report.docx"})));
    const size_t count = f.controller->document()->segments().size();
    std::vector<QString> translated;
    int tagged = 0;
    for (size_t i = 0; i < count; ++i) {
        const Segment& s = f.segment(int(i));
        tagged += hasTopLevelTag(s.source());
        const QString text = QStringLiteral("ترجمه\u200cی ") + sourceDisplay(s);
        ASSERT_EQ(f.controller->updateTarget(s, text), std::nullopt) << text.toStdString();
        f.controller->setActiveSegment(&s);
        ASSERT_EQ(f.controller->addActiveToTm(), std::nullopt);
        translated.push_back(editorText(s));
    }
    ASSERT_GE(tagged, 1);

    ASSERT_TRUE(awaitTask(f.controller->importPickedSource({"report.docx", docx, "/tmp/report.docx"})));
    ASSERT_TRUE(f.segment(0).target().empty());
    const PretranslateReport report = awaitTask(f.controller->pretranslateFromTm());
    EXPECT_EQ(report, (PretranslateReport{.filled = int(count), .tagged = tagged, .averageScore = 1.0}));
    for (size_t i = 0; i < count; ++i) {
        EXPECT_EQ(editorText(f.segment(int(i))), translated[i]) << i;
        EXPECT_EQ(f.segment(int(i)).state(), SegmentState::draft) << i;
    }
}
