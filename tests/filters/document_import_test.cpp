#include "domain/inline_codec.h"
#include "domain/messages.h"
#include "filter_test_support.h"
#include "filters/document_import.h"
#include "filters/docx_filter.h"
#include "filters/text_import.h"

#include <algorithm>

using namespace lumo;
using namespace lumo::test;

namespace {

std::vector<QString> unitIds(const XliffDocument& document) {
    std::vector<QString> ids;
    for (const Segment& s : document.segments()) ids.push_back(s.ref().unitId);
    return ids;
}

std::unique_ptr<XliffDocument> xliff(const QString& units) {
    return XliffCodec::import(
        (QStringLiteral(R"(<xliff version="1.2" xmlns="urn:oasis:names:tc:xliff:document:1.2"><file original="x" )"
                        R"(source-language="en" target-language="fa" datatype="plaintext"><body>)") +
         units + QStringLiteral("</body></file></xliff>"))
            .toUtf8(),
        QStringLiteral("translated.xlf"));
}

}  // namespace

TEST(TextImport, LinesAreTrimmedAndBlankOnesDropped) {
    const std::vector<std::pair<QByteArray, std::vector<QString>>> cases{
        {"one\r\ntwo\n\n  three  \n", {"one", "two", "three"}},
        {"caf\xE9 au lait\n\xFF", {"caf\uFFFD au lait", "\uFFFD"}},
        {"\xEF\xBB\xBF" "first\nsecond", {"first", "second"}},
        {"a\rb", {"a\rb"}},
    };
    for (const auto& [bytes, lines] : cases) EXPECT_EQ(plainTextLines(bytes), lines) << bytes.toStdString();
    for (const QByteArray& empty : {QByteArray(), QByteArray(" \n\r\n\t\n")}) {
        try {
            plainTextLines(empty);
            FAIL();
        } catch (const FormatError& e) {
            EXPECT_EQ(e.message(), messages::textFileEmpty());
        }
    }
}

struct ImportCase {
    QString fileName;
    QByteArray bytes;
    QString format;
    QString readAs;  // the file name the XLIFF document carries
    std::vector<QString> firstIds;
};

TEST(DocumentImport, TheFileEndingChoosesTheImporter) {
    const std::vector<ImportCase> cases{
        {"Report.DOCX", fixtureBytes("report.docx"), "docx", "Report.xlf", {"p0", "p1", "p2"}},
        {"deck.pptx", fixtureBytes("deck.pptx"), "pptx", "deck.xlf", {"s0_p0", "s0_p1"}},
        {"book.Xlsx", fixtureBytes("workbook.xlsx"), "xlsx", "book.xlf", {"x0_A1", "x0_B1"}},
        {"scan.pdf", fixtureBytes("report.pdf"), "pdf", "scan.xlf", {"l0", "l1"}},
        {"notes.TXT", "Hello\n\nWorld\n", "xliff", "notes.xlf", {"t0", "t1"}},
        {"readme.md", "# Title\nBody", "xliff", "readme.md", {"t0", "t1"}},
    };
    for (const ImportCase& c : cases) {
        SCOPED_TRACE(c.fileName.toStdString());
        const ImportedDocument imported = importDocumentBytes(c.bytes, c.fileName);
        EXPECT_EQ(formatKey(imported.format), c.format);
        EXPECT_EQ(imported.document->fileName(), c.readAs);
        const std::vector<QString> ids = unitIds(*imported.document);
        ASSERT_GE(ids.size(), c.firstIds.size());
        EXPECT_EQ(std::vector<QString>(ids.begin(), ids.begin() + qsizetype(c.firstIds.size())), c.firstIds);
        EXPECT_EQ(formatFilter(imported.format) != nullptr, c.format != u"xliff");

        // A stored project rebuilds the same units from what the import kept.
        const ImportedDocument rebuilt =
            rebuildDocument(imported.sourceBytes, imported.format, c.fileName,
                            [&ids](const QString& id) { return std::find(ids.begin(), ids.end(), id) != ids.end(); });
        EXPECT_EQ(unitIds(*rebuilt.document), ids);
        EXPECT_EQ(rebuilt.document->fileName(), c.readAs);
    }
}

TEST(DocumentImport, SourcesKeepTheirBytesExceptPlainTextWhichKeepsItsXliff) {
    const QByteArray docx = fixtureBytes("report.docx");
    const ImportedDocument d = importDocumentBytes(docx, "report.docx");
    EXPECT_EQ(d.sourceBytes, docx);
    EXPECT_EQ(sourceDisplay(d.document->segments().at(2)),
              QStringLiteral("Please read the [[1]]important[[/1]] notes [[2]]carefully[[/2]]."));
    EXPECT_EQ(d.document->files().at(0).sourceLanguage, QStringLiteral("en"));
    EXPECT_EQ(d.document->files().at(0).targetLanguage, QStringLiteral("fa"));
    EXPECT_EQ(d.document->files().at(0).original, QStringLiteral("report.docx"));

    const ImportedDocument t = importDocumentBytes("  Hello  \r\n", "notes.txt");
    EXPECT_TRUE(t.sourceBytes.startsWith("<xliff")) << t.sourceBytes.constData();
    EXPECT_EQ(t.document->segments().at(0).sourceText(), QStringLiteral("Hello"));

    const QByteArray own = XliffCodec::exportDocument(*t.document, {});
    EXPECT_EQ(importDocumentBytes(own, "project.xlf").sourceBytes, own) << "XLIFF is stored as it came";
    EXPECT_THROW(importDocumentBytes("not xml", "x.xliff"), XliffParseException);
    EXPECT_FALSE(formatFromKey("odt").has_value()) << "a project of an unknown format is not read by a filter";
    EXPECT_THROW(importDocumentBytes("", "empty.txt"), FormatError);
}

namespace {

// A Word package of one body paragraph and the given header and footer parts
// (a name under word/ and the text of its one paragraph).
QByteArray docxWithParts(const std::vector<std::pair<QString, QString>>& parts) {
    const auto part = [](const QString& root, const QString& text) {
        return (QStringLiteral(R"(<w:%1 xmlns:w="http://schemas.openxmlformats.org/wordprocessingml/2006/main">)")
                    .arg(root) +
                (text.isEmpty() ? QStringLiteral("<w:p/>")
                                : QStringLiteral("<w:p><w:r><w:t>%1</w:t></w:r></w:p>").arg(text)) +
                QStringLiteral("</w:%1>").arg(root))
            .toUtf8();
    };
    Entries entries{{"word/document.xml", part("document", "Body text")}};
    for (const auto& [name, text] : parts)
        entries.emplace_back("word/" + name, part(name.startsWith(u"header") ? "hdr" : "ftr", text));
    return makePackage(entries);
}

}  // namespace

// Headers and footers the settings leave out are said once, with the switch
// that brings them in, when one of them has words a reader would see in
// English: not for page numbers alone, nor for what the options keep.
TEST(DocumentImport, HeadersAndFootersWithWordsLeftOutAreSaidOnce) {
    const QByteArray report = fixtureBytes("report.docx");  // one header and one footer, both with words
    struct Case {
        const char* name;
        QByteArray docx;
        ImportOptions options;
        QStringList notices;
    } cases[] = {
        {"the defaults", report, {}, {messages::docxPartsLeftOut(true, true)}},
        {"headers kept", report, {true, false, true}, {messages::docxPartsLeftOut(false, true)}},
        {"footers kept", report, {false, true, true}, {messages::docxPartsLeftOut(true, false)}},
        {"both kept", report, {true, true, true}, {}},
        {"two footers with words, a header of page numbers",
         docxWithParts({{"header1.xml", "- 3 -"}, {"footer1.xml", "Draft"}, {"footer2.xml", "Confidential"}}),
         {},
         {messages::docxPartsLeftOut(false, true)}},
        {"an empty header and a footer of page numbers",
         docxWithParts({{"header1.xml", ""}, {"footer1.xml", "12 / 14"}}),
         {},
         {}},
        {"no header or footer", docxWithParts({}), {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ImportedDocument imported = importDocumentBytes(c.docx, "a.docx", c.options);
        EXPECT_EQ(imported.notices, c.notices);
        EXPECT_EQ(unitIds(*imported.document).front(), "p0");
    }
    // A stored project rebuilt without them says nothing: it was said when it was made.
    const auto bodyOnly = [](const QString& id) { return id.startsWith(u'p'); };
    EXPECT_EQ(rebuildDocument(report, DocumentFormat::docx, "report.docx", bodyOnly).notices, QStringList{});
    EXPECT_EQ(importDocumentBytes(fixtureBytes("deck.pptx"), "deck.pptx", {false, false, false}).notices,
              QStringList{});
}

TEST(DocumentImport, MergeMatchesUnitsAndJoinsTheSegmentsOfOne) {
    const QByteArray body = QByteArrayLiteral(
        R"(<w:document xmlns:w="http://schemas.openxmlformats.org/wordprocessingml/2006/main"><w:body>)"
        R"(<w:p><w:r><w:t>Hello world</w:t></w:r></w:p><w:p><w:r><w:t>Keep</w:t></w:r></w:p></w:body></w:document>)");
    const ImportedDocument original = importDocumentBytes(makePackage({{"word/document.xml", body}}), "a.docx");
    const auto translated = xliff(QStringLiteral(
        R"(<trans-unit id="p0"><source>Hello world</source><seg-source><mrk mtype="seg" mid="1">Hello </mrk>)"
        R"(<mrk mtype="seg" mid="2">world</mrk></seg-source><target><mrk mtype="seg" mid="1">سلام </mrk>)"
        R"(<mrk mtype="seg" mid="2">دنیا</mrk></target></trans-unit>)"
        R"(<trans-unit id="p1"><source>Keep</source><target></target></trans-unit>)"));
    const QByteArray merged = mergeTranslation(original.format, original.sourceBytes, *translated, "a.docx").bytes;
    EXPECT_EQ(partTexts(merged, "word/document.xml", "t"), (std::vector<QString>{"سلام دنیا", "Keep"}));
}

TEST(DocumentImport, APdfMergesIntoATranslatedDocxWithTheSourceWhereNoTarget) {
    const ImportedDocument original = importDocumentBytes(fixtureBytes("report.pdf"), "report.pdf");
    const auto translated = xliff(QStringLiteral(
        R"(<trans-unit id="l1"><source>Annual Results</source><target>نتایج سالانه</target></trans-unit>)"
        R"(<trans-unit id="l2"><source>x</source><target>  </target></trans-unit>)"));
    const MergedDocument merged = mergeTranslation(original.format, original.sourceBytes, *translated, "report.pdf");
    EXPECT_EQ(merged.fileName, QStringLiteral("report.docx"));
    const std::vector<QString> texts = partTexts(merged.bytes, "word/document.xml", "t");
    ASSERT_EQ(texts.size(), 11u);
    EXPECT_EQ(texts[0], QStringLiteral("report")) << "the title";
    EXPECT_EQ(texts[1], QStringLiteral("Quarterly Report Header"));
    EXPECT_EQ(texts[2], QStringLiteral("نتایج سالانه"));
    EXPECT_EQ(texts[3], QStringLiteral("Sales grew in every region this year."));
}

TEST(DocumentImport, AnXliffOriginalTakesTheTargetsAndStates) {
    const ImportedDocument original = importDocumentBytes("First\nSecond\n", "notes.txt");
    const auto translated = xliff(QStringLiteral(
        R"(<trans-unit id="t1"><source>Second</source><target state="final">دوم</target></trans-unit>)"
        R"(<trans-unit id="t9"><source>Other</source><target>دیگر</target></trans-unit>)"));
    const auto merged = XliffCodec::import(
        mergeTranslation(original.format, original.sourceBytes, *translated, "notes.txt").bytes, "merged.xlf");
    ASSERT_EQ(merged->segments().size(), 2u);
    EXPECT_EQ(merged->segments()[0].targetText(), QString());
    EXPECT_EQ(merged->segments()[1].targetText(), QStringLiteral("دوم"));
    EXPECT_EQ(merged->segments()[1].state(), SegmentState::approved);
}
