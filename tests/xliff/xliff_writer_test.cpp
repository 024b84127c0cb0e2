/*
 * Checks the XLIFF writer. Exporting with a list of changed segments rewrites only those targets,
 * adding a target after source or seg-source when there is none and keeping an existing one in
 * place with its attributes. It appends marks the target lacks and writes state names and empty
 * inline tags in fixed forms. Other tests cover saving to disk in the original encoding with one
 * .bak of the previous save, building a new document from source items, and editing a segmented
 * tool file while keeping all other bytes. edit decodes placeholder text before replaceTarget, and
 * exportChanged passes the document's own changed list.
 */
#include "domain/file_io.h"
#include "domain/inline_codec.h"
#include "xliff/xliff_document.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace lumo;

namespace {

QByteArray exportChanged(XliffDocument& doc) { return XliffCodec::exportDocument(doc, doc.changedSegments()); }

// Decodes text with [[n]] and [[/n]] placeholders into runs for this segment and sets them as its
// target; a failing ASSERT_TRUE ends only this helper, not the calling test.
void edit(XliffDocument& doc, int index, const QString& text) {
    Segment& s = doc.segments()[size_t(index)];
    auto decoded = placeholderCodec(s).decode(text);
    ASSERT_TRUE(decoded.ok()) << decoded.error->toStdString();
    s.replaceTarget(*decoded.runs);
}

// The single-quoted declaration and the trailing newline let every expectation show that the
// prolog and epilogue pass through unchanged.
const char* kHeader = "<?xml version='1.0'?>\n<xliff version=\"1.2\"><file source-language=\"en\"><body>";
const char* kFooter = "</body></file></xliff>\n";

QByteArray wrap(const char* units) { return QByteArray(kHeader) + units + kFooter; }

}  // namespace

TEST(XliffWriterTest, WritesOnlyTheChangedTargetsWhereTheyCameFrom) {
    struct Case {
        const char* name;
        const char* units;
        int segment;
        QString text;
        const char* expectedUnits;
    };
    // Even an empty edit creates a target, written as an empty element with state new placed
    // before the note. Single-quoted attributes come back double-quoted, & and < in new text are
    // escaped, and text already in the target, such as the tail, is kept.
    const std::vector<Case> cases = {
        {"target created after source", "<trans-unit id=\"a\"><source>A</source><note>n</note></trans-unit>", 0, "",
         "<trans-unit id=\"a\"><source>A</source><target state=\"new\"/><note>n</note></trans-unit>"},
        {"target created after seg-source",
         "<trans-unit id=\"a\"><source>A</source><seg-source>A</seg-source></trans-unit>", 0, QStringLiteral("الف"),
         "<trans-unit id=\"a\"><source>A</source><seg-source>A</seg-source><target state=\"translated\">الف</target></trans-unit>"},
        {"existing target kept in place with its attributes",
         "<trans-unit id=\"a\"><source>A <g id='1'>b</g></source><target xml:lang='fa' state='new'><g id='1'>old</g></target></trans-unit>", 0,
         QStringLiteral("الف [[1]]ب[[/1]] & <c>"),
         "<trans-unit id=\"a\"><source>A <g id=\"1\">b</g></source><target xml:lang=\"fa\" state=\"translated\">الف <g id=\"1\">ب</g> &amp; &lt;c&gt;</target></trans-unit>"},
        {"missing mark appended at the end of the target",
         "<trans-unit id=\"a\"><source>A. B.</source><seg-source><mrk mtype=\"seg\" mid=\"1\">A.</mrk><mrk mtype=\"seg\" mid=\"2\">B.</mrk></seg-source>"
         "<target><mrk mtype=\"seg\" mid=\"1\">a</mrk> tail</target></trans-unit>", 1, QStringLiteral("ب."),
         "<trans-unit id=\"a\"><source>A. B.</source><seg-source><mrk mtype=\"seg\" mid=\"1\">A.</mrk><mrk mtype=\"seg\" mid=\"2\">B.</mrk></seg-source>"
         "<target state=\"translated\"><mrk mtype=\"seg\" mid=\"1\">a</mrk> tail<mrk mtype=\"seg\" mid=\"2\">ب.</mrk></target></trans-unit>"},
    };
    for (const auto& c : cases) {
        auto doc = XliffCodec::import(wrap(c.units), "t.xlf");
        edit(*doc, c.segment, c.text);
        EXPECT_EQ(exportChanged(*doc), wrap(c.expectedUnits)) << c.name;
    }
}

TEST(XliffWriterTest, UnitWithTwoMarksAndNoTargetGetsOneTargetInApplyOrder) {
    auto doc = XliffCodec::import(
        wrap("<trans-unit id=\"a\"><seg-source><mrk mtype=\"seg\" mid=\"1\">A.</mrk><mrk mtype=\"seg\" mid=\"2\">B.</mrk></seg-source></trans-unit>"),
        "t.xlf");
    // Segments are edited and passed in reverse, so the one new target holds mid 2 before mid 1:
    // marks follow the order given, not source order.
    edit(*doc, 1, QStringLiteral("ب."));
    edit(*doc, 0, QStringLiteral("الف."));
    const std::vector<const Segment*> order{&doc->segments()[1], &doc->segments()[0]};
    EXPECT_EQ(XliffCodec::exportDocument(*doc, order),
              wrap("<trans-unit id=\"a\"><seg-source><mrk mtype=\"seg\" mid=\"1\">A.</mrk><mrk mtype=\"seg\" mid=\"2\">B.</mrk></seg-source>"
                   "<target state=\"translated\"><mrk mtype=\"seg\" mid=\"2\">ب.</mrk><mrk mtype=\"seg\" mid=\"1\">الف.</mrk></target></trans-unit>"));
}

TEST(XliffWriterTest, StatesAndTagFormsAreWrittenAsTheFormatWants) {
    auto doc = XliffCodec::import(wrap("<trans-unit id=\"a\"><source>A</source></trans-unit>"), "t.xlf");
    Segment& s = doc->segments()[0];
    // initial and draft share the written value new; the reader tests show new reading back as
    // draft or initial depending on the target content.
    const std::vector<std::pair<SegmentState, const char*>> states = {
        {SegmentState::initial, "new"}, {SegmentState::draft, "new"}, {SegmentState::translated, "translated"},
        {SegmentState::reviewed, "needs-review-translation"}, {SegmentState::approved, "final"}};
    for (const auto& [state, written] : states) {
        // A self-closing x stays <x/>, an empty g that is not self-closing is written as <g></g>,
        // and an empty text run adds nothing.
        s.replaceTarget({makeInline("x", {{"id", "1"}}, {}, true), makeInline("g", {{"id", "2"}}, {}, false),
                         makeText("")},
                        state);
        // Only s is passed as changed, and contains is enough because the rest of the output is
        // not under test here.
        const QByteArray out = XliffCodec::exportDocument(*doc, {&s});
        EXPECT_TRUE(out.contains(QByteArray(QByteArray("<target state=\"") + written + "\"><x id=\"1\"/><g id=\"2\"></g></target>")))
            << out.toStdString();
    }
}

TEST(XliffWriterTest, SaveKeepsEncodingMarkAndOneBackup) {
    // The sub folder does not exist in the fresh temporary directory, so the first save has to
    // create it.
    QTemporaryDir dir;
    const QString path = dir.filePath("sub/doc.xlf");
    const QString text = QStringLiteral("<xliff version=\"1.2\"><file source-language=\"en\"><body>"
                                        "<trans-unit id=\"a\"><source>A</source><note>ی</note></trans-unit></body></file></xliff>");
    for (auto encoding : {XliffEncoding::utf8, XliffEncoding::utf16le, XliffEncoding::utf16be}) {
        for (bool bom : {false, true}) {
            // Removing both files gives each of the six encoding and mark combinations a fresh
            // start, so its first save has nothing to back up.
            QFile::remove(path);
            QFile::remove(path + ".bak");
            auto doc = XliffCodec::import(encodeXliffText(text, encoding, bom), "doc.xlf");
            edit(*doc, 0, QStringLiteral("یک"));
            EXPECT_FALSE(saveXliffToFile(*doc, path, doc->changedSegments()).has_value());
            doc->markSaved();
            const QByteArray first = readWholeFile(path);
            const DecodedXliff decoded = decodeXliffBytes(first);
            EXPECT_EQ(decoded.encoding, encoding);
            EXPECT_EQ(decoded.hasBom, bom);
            EXPECT_TRUE(decoded.text.contains(QStringLiteral("<target state=\"translated\">یک</target>")));

            edit(*doc, 0, QStringLiteral("دو"));
            // The second save returns the backup path, and the backup holds the first save's bytes
            // exactly; the final folder listing shows backups are replaced, not added.
            EXPECT_EQ(saveXliffToFile(*doc, path, doc->changedSegments()), path + ".bak");
            EXPECT_EQ(readWholeFile(path + ".bak"), first);
            EXPECT_TRUE(decodeXliffBytes(readWholeFile(path)).text.contains(QStringLiteral(">دو</target>")));
        }
    }
    // Nothing but the document and its backup is left in the folder.
    EXPECT_EQ(QDir(dir.filePath("sub")).entryList(QDir::Files), QStringList({"doc.xlf", "doc.xlf.bak"}));
}

TEST(XliffWriterTest, BuilderWritesTheFixedShapeAndReadsBack) {
    // With no items the body self-closes, and the default languages en and fa appear with datatype
    // plaintext and the given original name.
    EXPECT_EQ(buildXliffFromSegments({}, "a.docx"),
              "<xliff version=\"1.2\" xmlns=\"urn:oasis:names:tc:xliff:document:1.2\"><file source-language=\"en\" "
              "target-language=\"fa\" datatype=\"plaintext\" original=\"a.docx\"><body/></file></xliff>");
    // Quotes stay literal in text but become &quot; inside an attribute value, & and < are escaped
    // in both, and every unit gets an empty target.
    const std::vector<XliffSourceItem> items = {
        {"p0", {makeText("Tom & \"Jerry\" <3")}},
        {"p1", {makeInline("g", {{"id", "1"}, {"x", "a\"b"}}, {makeText("Bold")}), makeText(" tail")}},
    };
    const QString text = buildXliffFromSegments(items, "a.docx", "en-US", "fa-IR");
    EXPECT_EQ(text,
              "<xliff version=\"1.2\" xmlns=\"urn:oasis:names:tc:xliff:document:1.2\"><file source-language=\"en-US\" "
              "target-language=\"fa-IR\" datatype=\"plaintext\" original=\"a.docx\"><body>"
              "<trans-unit id=\"p0\"><source>Tom &amp; \"Jerry\" &lt;3</source><target/></trans-unit>"
              "<trans-unit id=\"p1\"><source><g id=\"1\" x=\"a&quot;b\">Bold</g> tail</source><target/></trans-unit>"
              "</body></file></xliff>");
    const auto doc = XliffCodec::import(text.toUtf8(), "a.xlf");
    ASSERT_EQ(doc->segments().size(), 2u);
    EXPECT_EQ(doc->segments()[0].sourceText(), "Tom & \"Jerry\" <3");
    EXPECT_EQ(sourceDisplay(doc->segments()[1]), "[[1]]Bold[[/1]] tail");

    // An empty document has a single file, file_0, whose original and document name are both
    // pending.xlf, and no segments.
    const auto empty = emptyXliffDocument("en", "fa");
    ASSERT_EQ(empty->files().size(), 1u);
    EXPECT_EQ(empty->files()[0].id, "file_0");
    EXPECT_EQ(empty->files()[0].original, "pending.xlf");
    EXPECT_EQ(empty->fileName(), "pending.xlf");
    EXPECT_TRUE(empty->segments().empty());
}

TEST(XliffWriterTest, SegmentedToolFileKeepsEverythingButTheEditedMarks) {
    const QByteArray original = readWholeFile(LUMO_TEST_DATA "/xliff/segmented.sdlxliff");
    auto doc = XliffCodec::import(original, "manual.sdlxliff");
    ASSERT_EQ(doc->segments().size(), 3u);
    EXPECT_EQ(sourceDisplay(doc->segments()[1]), "Click [[1]]Save[[/1]].");
    EXPECT_EQ(doc->segments()[2].ref().mid, "2");
    edit(*doc, 1, QStringLiteral("روی [[1]]ذخیره[[/1]] کلیک کنید."));
    const QByteArray out = exportChanged(*doc);
    // The expected output is the original bytes with one change: the target of mid 1 gains state
    // translated, and its empty mark is filled with the new content.
    QByteArray expected = original;
    expected.replace("<target><mrk mtype=\"seg\" mid=\"1\"/>",
                     QStringLiteral("<target state=\"translated\"><mrk mtype=\"seg\" mid=\"1\">روی <g id=\"1\">ذخیره</g> کلیک کنید.</mrk>").toUtf8());
    EXPECT_EQ(out, expected);
}
