/*
 * Checks the exact XML that buildBilingualDocx and buildTranslatedDocx write. documentXmlOf first
 * requires exactly three parts in a fixed order, each well-formed, and then returns the main part.
 * The tests compare literal fragments: direction and alignment markup, escaping, line breaks, page
 * setup, and what escapeDocxText drops.
 */
#include "domain/messages.h"
#include "filter_test_support.h"
#include "filters/docx_writer.h"

using namespace lumo;
using namespace lumo::test;

namespace {

QString documentXmlOf(const QByteArray& docx) {
    const Entries entries = entriesOf(docx);
    std::vector<QString> names;
    for (const auto& e : entries) names.push_back(e.first);
    // The order matters: the main part is taken as the last entry below.
    EXPECT_EQ(names, (std::vector<QString>{"[Content_Types].xml", "_rels/.rels", "word/document.xml"}));
    // Every part is well-formed XML.
    for (const auto& e : entries) EXPECT_NO_THROW(parseXmlPart(e.second, e.first));
    return QString::fromUtf8(entries.back().second);
}

const QString kBody = QStringLiteral("<w:body>");

}  // namespace

TEST(DocxWriter, BilingualReviewDocumentHoldsATwoColumnRightToLeftTable) {
    // The title carries no bidi, and w:sz 28 is 14 pt in half-points. The table is laid out right
    // to left, and its header row repeats on each page and is shaded. The source text is escaped
    // with U+0001 dropped. A newline in a target becomes a w:br run between two text runs. An
    // empty target still writes an empty w:t.
    const QByteArray docx = buildBilingualDocx({{"Fish & <chips>\x01", "ماهی"}, {"Two lines", "خط یک\nخط دو"}, {"Empty", ""}},
                                               QStringLiteral("en"), messages::bilingualTitle("report.xlf"));
    const QString xml = documentXmlOf(docx);
    EXPECT_TRUE(xml.startsWith(QStringLiteral(
        R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?><w:document xmlns:w="http://schemas.openxmlformats.org/wordprocessingml/2006/main" xml:lang="en"><w:body>)")));
    // The title: bold, 14 pt, no direction.
    EXPECT_TRUE(xml.contains(QStringLiteral(
        R"(<w:body><w:p><w:pPr><w:spacing w:after="240"/></w:pPr><w:r><w:rPr><w:b/><w:sz w:val="28"/></w:rPr><w:t xml:space="preserve">بازبینی دوزبانه — report.xlf</w:t></w:r></w:p><w:tbl>)")));
    EXPECT_TRUE(xml.contains(QStringLiteral("<w:bidiVisual/>")));
    EXPECT_TRUE(xml.contains(QStringLiteral(
        R"(<w:tr><w:trPr><w:tblHeader/></w:trPr><w:tc><w:tcPr><w:shd w:val="clear" w:color="auto" w:fill="F2F2F2"/></w:tcPr><w:p><w:pPr><w:jc w:val="left"/></w:pPr><w:r><w:rPr><w:b/></w:rPr><w:t xml:space="preserve">مبدأ / Source</w:t></w:r></w:p></w:tc>)")));
    EXPECT_TRUE(xml.contains(QStringLiteral(R"(<w:t xml:space="preserve">Fish &amp; &lt;chips&gt;</w:t>)")))
        << "escaped, and U+0001 dropped";
    EXPECT_TRUE(xml.contains(QStringLiteral(
        R"(<w:p><w:pPr><w:bidi/><w:jc w:val="right"/></w:pPr><w:r><w:t xml:space="preserve">خط یک</w:t></w:r><w:r><w:br/></w:r><w:r><w:t xml:space="preserve">خط دو</w:t></w:r></w:p>)")));
    EXPECT_TRUE(xml.contains(QStringLiteral(
        R"(<w:r><w:t xml:space="preserve">Empty</w:t></w:r></w:p></w:tc><w:tc><w:tcPr><w:tcMar><w:top w:w="60" w:type="dxa"/><w:bottom w:w="60" w:type="dxa"/></w:tcMar></w:tcPr><w:p><w:pPr><w:bidi/><w:jc w:val="right"/></w:pPr><w:r><w:t xml:space="preserve"></w:t></w:r></w:p></w:tc></w:tr></w:tbl><w:sectPr>)")));
}

TEST(DocxWriter, ALanguageFromTheFileCannotBreakTheDocument) {
    // The language string goes into the xml:lang attribute escaped, so quotes and angle brackets
    // cannot close it.
    const QString xml = documentXmlOf(buildBilingualDocx({}, QStringLiteral(R"(en"><w:bad x=")"), QStringLiteral("t")));
    EXPECT_TRUE(xml.contains(QStringLiteral(R"(xml:lang="en&quot;&gt;&lt;w:bad x=&quot;")")));
}

TEST(DocxWriter, TranslatedDocumentHasABoldTitleThenOneRightToLeftParagraphPerLine) {
    // Every paragraph, the title included, is right to left and right aligned, and only the title
    // is bold. Quotes and apostrophes are escaped. The w:pgSz is A4 in twips (11906 × 16838), with
    // 1134-twip margins.
    const QString xml = documentXmlOf(buildTranslatedDocx({"یک", "It's \"two\""}, QStringLiteral("report")));
    const int body = xml.indexOf(kBody) + kBody.size();
    EXPECT_EQ(xml.mid(body),
              QStringLiteral(
                  R"(<w:p><w:pPr><w:bidi/><w:jc w:val="right"/></w:pPr><w:r><w:rPr><w:b/></w:rPr><w:t xml:space="preserve">report</w:t></w:r></w:p>)"
                  R"(<w:p><w:pPr><w:bidi/><w:jc w:val="right"/></w:pPr><w:r><w:t xml:space="preserve">یک</w:t></w:r></w:p>)"
                  R"(<w:p><w:pPr><w:bidi/><w:jc w:val="right"/></w:pPr><w:r><w:t xml:space="preserve">It&apos;s &quot;two&quot;</w:t></w:r></w:p>)"
                  R"(<w:sectPr><w:pgSz w:w="11906" w:h="16838"/><w:pgMar w:top="1134" w:right="1134" w:bottom="1134" w:left="1134" w:header="709" w:footer="709" w:gutter="0"/></w:sectPr></w:body></w:document>)"));

    // A blank title writes one empty, non-bold paragraph, and with no lines the section properties
    // follow it directly.
    const QString empty = documentXmlOf(buildTranslatedDocx({}, QStringLiteral("  ")));
    EXPECT_TRUE(empty.mid(empty.indexOf(kBody) + kBody.size())
                    .startsWith(QStringLiteral(
                        R"(<w:p><w:pPr><w:bidi/><w:jc w:val="right"/></w:pPr><w:r><w:t xml:space="preserve"></w:t></w:r></w:p><w:sectPr>)")));
}

TEST(DocxWriter, EscapingDropsWhatXmlCannotHold) {
    // NUL, backspace, the lone surrogate U+D800 and the noncharacter U+FFFE are dropped. The tab
    // and the emoji, a valid surrogate pair, are kept.
    const QString text = QStringLiteral("a") + QChar(0) + QStringLiteral("b\x08" "c\td") + QChar(0xD800) +
                         QStringLiteral("e\U0001F600f\uFFFEg");
    EXPECT_EQ(escapeDocxText(text), QStringLiteral("abc\tde\U0001F600fg"));
}
