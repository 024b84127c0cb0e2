/*
 * Exercises the XLIFF 1.2 reader through XliffCodec::import. Tolerated faults become diagnostics
 * in document order while files and segments are still built. Target state attributes and target
 * content map to SegmentState, and inline markup becomes text runs and inline runs. Elements are
 * matched by namespace or by local name, and unreadable or unsupported input throws. importText
 * and unit build small documents inline, and two tests read fixtures from LUMO_TEST_DATA. The last
 * test expects very deep inline nesting to be refused with an exception, while deep group nesting
 * still imports.
 */
#include "domain/errors.h"
#include "domain/file_io.h"
#include "domain/inline_codec.h"
#include "domain/messages.h"
#include "xliff/xliff_document.h"

#include <gtest/gtest.h>

using namespace lumo;

namespace {

// Imports a UTF-8 string under a fixed name, for cases written as text rather than fixture files.
std::unique_ptr<XliffDocument> importText(const QString& text) {
    return XliffCodec::import(text.toUtf8(), "t.xlf");
}

// Wraps trans-unit markup in a minimal version 1.2 document with one file that has a source
// language, so each case only has to state the unit.
QString unit(const QString& body) {
    return QStringLiteral("<xliff version=\"1.2\"><file source-language=\"en\"><body>") + body +
           QStringLiteral("</body></file></xliff>");
}

}  // namespace

TEST(XliffReaderTest, ToleratedFaultsBecomeDiagnosticsInOrder) {
    const auto doc = XliffCodec::import(readWholeFile(LUMO_TEST_DATA "/xliff/diagnostics.xlf"), "diagnostics.xlf");
    QStringList found;
    // Diagnostics render as [severity/code] message, with an optional unit and mid suffix, so
    // comparing strings checks code, wording and order together.
    for (const auto& d : doc->diagnostics()) found << d.toString();
    EXPECT_EQ(found, QStringList({
        "[XliffSeverity.warning/missing-source-language] <file id=\"file_0\"> has no source-language; using \"und\".",
        "[XliffSeverity.warning/skipped-bin-unit] <bin-unit> is preserved but not editable in Phase 1.",
        "[XliffSeverity.error/missing-unit-id] <trans-unit> has no id; using \"unit_1\". (unit unit_1)",
        "[XliffSeverity.error/missing-source] Unit has neither <source> nor <seg-source>. (unit nosource)",
        "[XliffSeverity.warning/empty-seg-source] <seg-source> has no <mrk mtype=\"seg\">; treating the unit as a single segment. (unit empty-seg)",
        "[XliffSeverity.warning/duplicate-file-id] Duplicate <file id=\"file_0\">; using \"file_0_1\" internally.",
        "[XliffSeverity.error/missing-mid] <mrk mtype=\"seg\"> has no mid attribute. (unit m)",
        "[XliffSeverity.warning/target-mid-mismatch] <target> has no <mrk mid=\"3\">; segment starts empty. (unit m, mid 3)",
        "[XliffSeverity.warning/unpaired-target-mrk] <target> contains <mrk mid=\"9\"> with no matching source segment. (unit m, mid 9)",
        "[XliffSeverity.warning/missing-body] <file id=\"nobody\"> has no <body>.",
    }));

    // file_0 had no source-language and was given und; the duplicate file id is listed under its
    // new name file_0_1.
    ASSERT_EQ(doc->files().size(), 3u);
    EXPECT_EQ(doc->files()[0].id, "file_0");
    EXPECT_EQ(doc->files()[0].sourceLanguage, "und");
    EXPECT_EQ(doc->files()[0].unitCount, 3);
    EXPECT_FALSE(doc->files()[0].targetLanguage.has_value());
    EXPECT_EQ(doc->files()[1].id, "file_0_1");
    EXPECT_EQ(doc->files()[1].unitCount, 1);
    EXPECT_EQ(doc->files()[2].sourceLanguage, "");

    struct Expected {
        QString fileId, unitId;
        std::optional<QString> mid;
        QString source, target;
        SegmentState state;
    };
    // The unit with neither source nor seg-source yields no segment, so file_0 gives three rows.
    // Unit m gives one segment per source mid: mid 3, which has no target mark, starts empty but
    // keeps the approved state, and mid 9, with no source mark, yields none.
    const std::vector<Expected> expected = {
        {"file_0", "a", std::nullopt, "One", "", SegmentState::initial},
        {"file_0", "unit_1", std::nullopt, "Two", QStringLiteral("دو"), SegmentState::draft},
        {"file_0", "empty-seg", std::nullopt, "Three", "", SegmentState::initial},
        {"file_0_1", "m", "1", "First.", QStringLiteral("اول."), SegmentState::approved},
        {"file_0_1", "m", "2", "Second.", " ", SegmentState::approved},
        {"file_0_1", "m", "3", "Third.", "", SegmentState::approved},
    };
    ASSERT_EQ(doc->segments().size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        const Segment& s = doc->segments()[i];
        // ordinal is the segment's position across the whole document, so it equals its index
        // here.
        EXPECT_EQ(s.ordinal(), int(i));
        EXPECT_EQ(s.ref(), (SegmentRef{expected[i].fileId, expected[i].unitId, expected[i].mid})) << i;
        EXPECT_EQ(s.sourceText(), expected[i].source) << i;
        EXPECT_EQ(s.targetText(), expected[i].target) << i;
        EXPECT_EQ(s.state(), expected[i].state) << i;
        // unitOf must return a non-negative index for the ref of every imported segment.
        EXPECT_GE(doc->unitOf(s.ref()), 0) << i;
    }
    EXPECT_EQ(doc->segments()[3].note(), "A note with markup");
    // The three approved segments of unit m count, including mid 3 with its empty target, while
    // draft and initial do not, giving progress 3 / 6 = 0.5.
    EXPECT_EQ(doc->translatedCount(), 3);
    EXPECT_DOUBLE_EQ(doc->progress(), 0.5);
}

TEST(XliffReaderTest, StateComesFromTheTargetAttributeAndContent) {
    struct Case {
        QString target;
        SegmentState expected;
    };
    // An explicit state mostly decides the result. new, needs-translation, needs-l10n and
    // needs-adaptation give draft when the target has non-whitespace content and initial when it
    // is empty or whitespace. With no state attribute, a target holding anything, even just an
    // inline tag, reads as translated, and no target at all gives initial.
    const std::vector<Case> cases = {
        {"<target state=\"translated\"></target>", SegmentState::translated},
        {"<target state=\"needs-review-translation\">x</target>", SegmentState::reviewed},
        {"<target state=\"needs-review-signoff\">x</target>", SegmentState::reviewed},
        {"<target state=\"final\">x</target>", SegmentState::approved},
        {"<target state=\"signed-off\"/>", SegmentState::approved},
        {"<target state=\"new\">x</target>", SegmentState::draft},
        {"<target state=\"new\"> </target>", SegmentState::initial},
        {"<target>x</target>", SegmentState::translated},
        {"<target state=\"needs-adaptation\"> \n</target>", SegmentState::initial},
        // Values that say the text still needs work read as "new" does, whatever the target holds.
        {"<target state=\"needs-translation\">s</target>", SegmentState::draft},
        {"<target state=\"needs-translation\"/>", SegmentState::initial},
        {"<target state=\"needs-l10n\">x</target>", SegmentState::draft},
        {"<target state=\"needs-adaptation\">x</target>", SegmentState::draft},
        {"<target state=\"needs-review-l10n\">x</target>", SegmentState::reviewed},
        {"<target state=\"needs-review-adaptation\">x</target>", SegmentState::reviewed},
        {"<target><x id=\"1\"/></target>", SegmentState::translated},
        {"", SegmentState::initial},
    };
    for (const auto& c : cases) {
        const auto doc = importText(unit("<trans-unit id=\"u\"><source>s</source>" + c.target + "</trans-unit>"));
        ASSERT_EQ(doc->segments().size(), 1u);
        EXPECT_EQ(doc->segments()[0].state(), c.expected) << c.target.toStdString();
    }
}

TEST(XliffReaderTest, InlineContentBecomesRuns) {
    // Text, CDATA and the text around the dropped comment merge into one text run, so the source
    // yields five runs: that text and four inline elements.
    const auto doc = importText(unit(
        "<trans-unit id=\"u\"><source>Open <![CDATA[the <file>]]> now<!-- c --> please "
        "<g id=\"1\" ctype=\"bold\">bold</g><g id=\"2\"></g><g id=\"3\"/><x:ph xmlns:x=\"urn:x\" id=\"4\">{0}</x:ph>"
        "</source></trans-unit>"));
    const Segment& s = doc->segments()[0];
    ASSERT_EQ(s.source().size(), 5u);
    EXPECT_EQ(s.source()[0]->plainText(), "Open the <file> now please ");
    const auto& bold = static_cast<const InlineRun&>(*s.source()[1]);
    EXPECT_EQ(bold.tag(), "g");
    EXPECT_EQ(bold.attributes(), (AttributeList{{"id", "1"}, {"ctype", "bold"}}));
    EXPECT_FALSE(bold.selfClosing());
    // An empty <g></g> reads as self-closing just like <g/>, so the two forms are not told apart
    // after reading.
    EXPECT_TRUE(static_cast<const InlineRun&>(*s.source()[2]).selfClosing());
    EXPECT_TRUE(static_cast<const InlineRun&>(*s.source()[3]).selfClosing());
    const auto& ph = static_cast<const InlineRun&>(*s.source()[4]);
    // The namespace prefix is dropped from the tag, and its xmlns declaration is kept as an
    // ordinary attribute.
    EXPECT_EQ(ph.tag(), "ph");
    EXPECT_EQ(ph.attribute("xmlns:x"), "urn:x");
    // Inline runs show as [[id]], followed by content and [[/id]] only when the run has content,
    // so g 2 and g 3 show a single marker each.
    EXPECT_EQ(sourceDisplay(s), "Open the <file> now please [[1]]bold[[/1]][[2]][[3]][[4]]{0}[[/4]]");
}

TEST(XliffReaderTest, ElementsInTheXliffNamespaceOrInNoneAreReadWhateverTheirPrefix) {
    struct Case {
        const char* name;
        QString text;
        QStringList segments;  // source texts; none when the file is not read as one
    };
    const QString ns = QStringLiteral("urn:oasis:names:tc:xliff:document:1.2");
    const QString segmented = "<x:trans-unit id=\"a\"><x:seg-source><x:mrk mtype=\"seg\" mid=\"1\">A.</x:mrk>"
                              "<x:mrk mtype=\"seg\" mid=\"2\">B.</x:mrk></x:seg-source></x:trans-unit>";
    // Segments are found under a prefix only when it is bound to the XLIFF namespace. An mrk in
    // another namespace stays inline, so the unit reads as one segment, A.B. A file element in
    // another namespace yields no file and a missing-file diagnostic.
    const std::vector<Case> cases = {
        {"prefix bound on the root",
         "<x:xliff xmlns:x=\"" + ns + "\" version=\"1.2\"><x:file source-language=\"en\"><x:body>" + segmented +
             "</x:body></x:file></x:xliff>",
         {"A.", "B."}},
        {"prefix bound on the file, body in the default namespace",
         "<xliff version=\"1.2\" xmlns=\"" + ns + "\"><x:file xmlns:x=\"" + ns +
             "\" source-language=\"en\"><body><group>" + segmented + "</group></body></x:file></xliff>",
         {"A.", "B."}},
        {"prefix bound on the unit itself",
         "<xliff version=\"1.2\"><file source-language=\"en\"><body>" +
             QString(segmented).replace("<x:trans-unit ", "<x:trans-unit xmlns:x=\"" + ns + "\" ") + "</body></file></xliff>",
         {"A.", "B."}},
        {"marks of another namespace are not segments",
         "<x:xliff xmlns:x=\"" + ns + "\" xmlns:o=\"urn:other\" version=\"1.2\"><x:file source-language=\"en\"><x:body>" +
             QString(segmented).replace("x:mrk", "o:mrk") + "</x:body></x:file></x:xliff>",
         {"A.B."}},
        {"a file of another namespace is not a file",
         "<xliff version=\"1.2\"><o:file xmlns:o=\"urn:other\" source-language=\"en\"><body>"
         "<trans-unit id=\"a\"><source>A</source></trans-unit></body></o:file></xliff>",
         {}},
        {"an unprefixed file under another default namespace is not a file",
         "<xliff version=\"1.2\"><file xmlns=\"urn:other\" source-language=\"en\"><body>"
         "<trans-unit id=\"a\"><source>A</source></trans-unit></body></file></xliff>",
         {}},
    };
    for (const Case& c : cases) {
        const auto doc = importText(c.text);
        QStringList sources;
        for (const Segment& s : doc->segments()) sources << s.sourceText();
        EXPECT_EQ(sources, c.segments) << c.name;
        // For cases that read no file, the first diagnostic recorded must be missing-file.
        if (c.segments.isEmpty()) EXPECT_EQ(doc->diagnostics().front().code, "missing-file") << c.name;
    }

    // trans-unit and its parts match by local name in any namespace.
    const auto prefixedUnits = importText(unit("<x:trans-unit xmlns:x=\"urn:x\" id=\"a\"><x:source>A</x:source></x:trans-unit>"));
    ASSERT_EQ(prefixedUnits->segments().size(), 1u);
    EXPECT_EQ(prefixedUnits->segments()[0].sourceText(), "A");
}

TEST(XliffReaderTest, MessagesAwaitingTranslationAreNotCountedAsTranslated) {
    // Framework message files mark an English copy in the target as still to translate.
    const auto doc = XliffCodec::import(readWholeFile(LUMO_TEST_DATA "/xliff/framework-messages.fa.xlf"), "m.xlf");
    ASSERT_EQ(doc->segments().size(), 20u);
    std::vector<SegmentState> last;
    // The three drafts and the initial segment are the four not counted, so the reviewed segment
    // counts toward the 16 of 20.
    for (size_t i = 15; i < 20; ++i) last.push_back(doc->segments()[i].state());
    EXPECT_EQ(last, (std::vector<SegmentState>{SegmentState::draft, SegmentState::draft, SegmentState::draft,
                                               SegmentState::reviewed, SegmentState::initial}));
    EXPECT_EQ(doc->translatedCount(), 16);
}

TEST(XliffReaderTest, RefusesWhatItCannotRead) {
    struct Case {
        QByteArray bytes;
        QString message;
        bool unsupported;
    };
    // Unsupported covers a wrong root or any version other than 1.2, including none. Parse errors
    // cover a lone mark, an unclosed element and bytes that are not UTF-8.
    const std::vector<Case> cases = {
        {"<xliff version=\"2.0\"><file/></xliff>", messages::xliffVersionUnsupported("2.0"), true},
        {"<xliff><file/></xliff>", messages::xliffVersionUnsupported(""), true},
        {"<tmx version=\"1.4\"/>", messages::xliffRootNotXliff("tmx"), true},
        {"<a:xliff2 xmlns:a=\"u\"/>", messages::xliffRootNotXliff("xliff2"), true},
        {"\xEF\xBB\xBF", "", false},
        {"<xliff version=\"1.2\"><file>", "", false},
        {"\x01\x02garbage\xFF", messages::xliffNotUtf8(), false},
    };
    for (const auto& c : cases) {
        try {
            XliffCodec::import(c.bytes, "x.xlf");
            ADD_FAILURE() << c.bytes.toStdString() << " imported";
        } catch (const XliffUnsupportedException& e) {
            EXPECT_TRUE(c.unsupported);
            EXPECT_EQ(e.message(), c.message);
        } catch (const XliffParseException& e) {
            EXPECT_FALSE(c.unsupported);
            if (c.message.isEmpty())
                EXPECT_TRUE(e.message().startsWith(messages::xliffInvalidXml({}))) << e.message().toStdString();
            else EXPECT_EQ(e.message(), c.message);
        }
    }
}

TEST(XliffReaderTest, DeeplyNestedInlineTagsAreRefusedNotFatal) {
    // Five thousand nested g elements inside a source must end in a parse exception rather than
    // bringing the reader down.
    QString deep;
    for (int i = 0; i < 5000; ++i) deep += "<g>";
    deep += "x";
    for (int i = 0; i < 5000; ++i) deep += "</g>";
    EXPECT_THROW(importText(unit("<trans-unit id=\"u\"><source>" + deep + "</source></trans-unit>")),
                 XliffParseException);
    // Twenty thousand nested groups around one unit are accepted and still yield exactly that one
    // segment.
    QString groups;
    for (int i = 0; i < 20000; ++i) groups += "<group>";
    groups += "<trans-unit id=\"u\"><source>x</source></trans-unit>";
    for (int i = 0; i < 20000; ++i) groups += "</group>";
    EXPECT_EQ(importText(unit(groups))->segments().size(), 1u);
}
