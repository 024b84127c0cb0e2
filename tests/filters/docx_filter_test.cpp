#include "filters/docx_filter.h"
#include "domain/messages.h"
#include "filter_test_support.h"

using namespace lumo;
using namespace lumo::test;

namespace {

const QString kDocumentPart = QStringLiteral("word/document.xml");

QByteArray docxWithBody(const QString& body) {
    const QString xml =
        QStringLiteral(R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)"
                       R"(<w:document xmlns:w="http://schemas.openxmlformats.org/wordprocessingml/2006/main" )"
                       R"(xmlns:m="http://schemas.openxmlformats.org/officeDocument/2006/math"><w:body>)") +
        body + QStringLiteral("</w:body></w:document>");
    return makePackage({{QStringLiteral("[Content_Types].xml"), "<Types/>"},
                        {kDocumentPart, xml.toUtf8()},
                        {QStringLiteral("word/header1.xml"), "<hdr>Header</hdr>"}});
}

QString run(const QString& text) { return QStringLiteral(R"(<w:r><w:t xml:space="preserve">%1</w:t></w:r>)").arg(text); }
QString para(const QString& runs) { return QStringLiteral("<w:p>") + runs + QStringLiteral("</w:p>"); }

// "text" for a text run, "<g r0>…</g>" for a tag, so runs compare as one string.
QString describe(const RunList& runs) {
    QString out;
    for (const RunPtr& r : runs) {
        if (r->isText()) {
            out += static_cast<const TextRun&>(*r).text();
            continue;
        }
        const auto& tag = static_cast<const InlineRun&>(*r);
        out += u'<' + tag.tag() + u' ' + tag.attribute(QStringLiteral("id")) + u'>' + describe(tag.children()) +
               QStringLiteral("</") + tag.tag() + u'>';
    }
    return out;
}

std::vector<std::pair<QString, QString>> describe(const std::vector<XliffSourceItem>& segments) {
    std::vector<std::pair<QString, QString>> out;
    for (const XliffSourceItem& s : segments) out.emplace_back(s.id, describe(s.runs));
    return out;
}

RunPtr g(const QString& id, const QString& text) {
    return makeInline(QStringLiteral("g"), {{QStringLiteral("id"), id}}, {makeText(text)});
}

}  // namespace

TEST(DocxFilter, ReadsADocumentWrittenByLibreOffice) {
    const FilterImport r = DocxFilter().import(fixtureBytes(QStringLiteral("report.docx")));
    const std::vector<std::pair<QString, QString>> expected{
        {"p0", "Annual Results"},
        {"p1", "Sales grew in every region this year."},
        {"p2", "<g r0>Please read the </g><g r1>important</g><g r2> notes </g><g r3>carefully</g><g r4>.</g>"},
        // p3 is the empty paragraph; the table's cells follow row by row
        {"p4", "Region"},
        {"p5", "Revenue"},
        {"p6", "North"},
        {"p7", "1200"},
        {"p8", "Thank you for reading."},
        // then the header and the footer
        {"h0_p0", "Quarterly Report Header"},
        {"f0_p0", "Company Confidential Footer"}};
    EXPECT_EQ(describe(r.segments), expected);
    EXPECT_EQ(r.notes, QStringList{messages::docxParagraphRunsTagged(QStringLiteral("2"), 5)});
}

TEST(DocxFilter, EveryParagraphCountsTowardsTheIndexWithOrWithoutText) {
    const QString body = para(run(QStringLiteral("   "))) + para(run(QStringLiteral("Hi"))) + QStringLiteral("<w:p/>") +
                         para(run(QString()) + run(QStringLiteral("Bye")));
    const FilterImport r = DocxFilter().import(docxWithBody(body));
    const std::vector<std::pair<QString, QString>> expected{{"p1", "Hi"}, {"p3", "<g r1>Bye</g>"}};
    EXPECT_EQ(describe(r.segments), expected) << "an empty run gives no tag, so the numbers have a gap";
}

TEST(DocxFilter, TextBoxAndMathRunsBelongToTheEnclosingParagraphToo) {
    const QString body = QStringLiteral(
        "<w:p><w:r><w:t>Outer</w:t></w:r><w:r><w:pict><w:txbxContent><w:p><w:r><w:t>Inner</w:t></w:r></w:p>"
        "</w:txbxContent></w:pict></w:r><m:oMath><m:r><m:t>x</m:t></m:r></m:oMath></w:p>");
    const FilterImport r = DocxFilter().import(docxWithBody(body));
    const std::vector<std::pair<QString, QString>> expected{{"p0", "<g r0>Outer</g><g r1>Inner</g><g r2>x</g>"},
                                                            {"p1", "Inner"}};
    EXPECT_EQ(describe(r.segments), expected);
}

TEST(DocxFilter, MalformedUtf8IsReplacedNotRefused) {
    QByteArray xml = QByteArrayLiteral(
        "<w:document xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\"><w:body><w:p><w:r>"
        "<w:t>caf\xE9</w:t></w:r></w:p></w:body></w:document>");
    const FilterImport r = DocxFilter().import(makePackage({{kDocumentPart, xml}}));
    ASSERT_EQ(r.segments.size(), 1u);
    EXPECT_EQ(describe(r.segments[0].runs), QStringLiteral("caf\uFFFD"));
}

// A greeting in two runs ("Hello " and "world") receiving different targets.
struct GreetingCase {
    const char* name;
    RunList target;
    std::vector<QString> runTexts;
    bool noteAdded;
};

TEST(DocxFilter, TargetsAreWrittenIntoTheRunsByTagId) {
    const std::vector<GreetingCase> cases{
        {"both tags", {g("r0", "سلام "), g("r1", "دنیا")}, {"سلام ", "دنیا"}, false},
        {"tags moved", {g("r1", "دنیا"), g("r0", "سلام ")}, {"سلام ", "دنیا"}, false},
        {"no tag left", {makeText("سلام دنیا")}, {"سلام دنیا", ""}, true},
        {"text outside the tags", {makeText("«"), g("r0", "سلام "), g("r1", "دنیا»")}, {"«سلام ", "دنیا»"}, false},
        {"tag twice, unknown tag", {g("r0", "a"), g("r9", "lost"), g("r0", "b")}, {"ab", ""}, false},
        {"tag inside an anonymous tag",
         {makeInline("x", {}, {g("r1", "b"), makeText("c")})},
         {"c", "b"},
         false},
    };
    const QByteArray source = docxWithBody(para(run(QStringLiteral("Hello ")) + run(QStringLiteral("world"))));
    for (const GreetingCase& c : cases) {
        SCOPED_TRACE(c.name);
        const FilterMerge out = DocxFilter().merge(source, {{QStringLiteral("p0"), c.target}}, {});
        EXPECT_EQ(partTexts(out.bytes, kDocumentPart, "t"), c.runTexts);
        const QStringList& notes = out.notes;
        EXPECT_EQ(notes.size(), c.noteAdded ? 1 : 0);
        if (c.noteAdded) {
            EXPECT_EQ(notes.value(0), messages::docxParagraphTagsLost(QStringLiteral("0")));
        }
    }
}

TEST(DocxFilter, WrittenTextsKeepTheirSpacesAndTheXmlReadable) {
    const QByteArray out = DocxFilter()
                               .merge(docxWithBody(QStringLiteral("<w:p><w:r><w:t>Hello</w:t></w:r></w:p>")),
                                      {{QStringLiteral("p0"), {makeText("سلام\x01 \r")}}}, {})
                               .bytes;
    const QByteArray xml = ZipPackage(out).read(kDocumentPart);
    EXPECT_TRUE(xml.contains(QStringLiteral(R"(<w:t xml:space="preserve">سلام &#13;</w:t>)").toUtf8())) << xml.constData();
    // Read back, the carriage return is still there and the control character is gone.
    ASSERT_EQ(DocxFilter().import(out).segments.size(), 1u);
    EXPECT_EQ(describe(DocxFilter().import(out).segments[0].runs), QStringLiteral("سلام \r"));
}

TEST(DocxFilter, TargetsThatNameNoParagraphOrAreBlankChangeNothing) {
    const QByteArray source = docxWithBody(para(run(QStringLiteral("Hello"))));
    const UnitTargets targets{{"p0", {makeText("   ")}}, {"p0", {}},  {"p7", {makeText("x")}}, {"x0", {makeText("x")}},
                              {"p-1", {makeText("x")}},  {"p", {makeText("x")}}, {"pp0", {makeText("x")}}};
    EXPECT_EQ(DocxFilter().merge(source, targets, {}).bytes, source) << "the package is not rewritten when nothing changed";
}

TEST(DocxFilter, MergeRewritesOnlyTheMainPartAndAlwaysStartsFromTheOriginal) {
    const QByteArray source = fixtureBytes(QStringLiteral("report.docx"));
    const DocxFilter filter;
    const QByteArray first = filter.merge(source, {{"p1", {makeText("اول")}}, {"p4", {makeText("منطقه")}}}, {}).bytes;
    EXPECT_EQ(changedEntries(source, first), std::vector<QString>{kDocumentPart});

    // Merging twice gives what merging once with the second targets gives:
    // p4, translated only the first time, has its source again.
    const UnitTargets second{{"p1", {makeText("فروش در همه‌ی مناطق رشد کرد.")}}};
    const QByteArray again = filter.merge(source, second, {}).bytes;
    EXPECT_EQ(partTexts(again, kDocumentPart, "t").at(1), QStringLiteral("فروش در همه‌ی مناطق رشد کرد."));
    EXPECT_EQ(partTexts(again, kDocumentPart, "t").at(7), QStringLiteral("Region"));
    EXPECT_EQ(filter.merge(source, second, {}).bytes, again) << "the same targets give the same bytes";
}
