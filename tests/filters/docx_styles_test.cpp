/*
 * Checks readDocxStyledParagraphs on packages holding only a main part. Heading levels come from
 * the w:pStyle value, alignment from w:jc, and the list flag from w:numPr. Each run's bold,
 * italic, underline, size and colour come from its own w:rPr. Only runs that sit directly in a
 * paragraph count, and a paragraph without them yields nothing but keeps its index.
 */
#include "filter_test_support.h"
#include "filters/docx_filter.h"
#include "filters/docx_styles.h"

using namespace lumo;
using namespace lumo::test;

namespace {

// Declares only the w namespace and packs a single part, so styles, headers and footers are
// absent.
std::vector<DocxStyledParagraph> styledFrom(const QString& body) {
    const QString xml = QStringLiteral(
                            R"(<w:document xmlns:w="http://schemas.openxmlformats.org/wordprocessingml/2006/main"><w:body>)") +
                        body + QStringLiteral("</w:body></w:document>");
    return readDocxStyledParagraphs(DocxDocument(makePackage({{QStringLiteral("word/document.xml"), xml.toUtf8()}})));
}

QString styledPara(const QString& style) {
    return QStringLiteral(R"(<w:p><w:pPr><w:pStyle w:val="%1"/></w:pPr><w:r><w:t>x</w:t></w:r></w:p>)").arg(style);
}

}  // namespace

TEST(DocxStyles, HeadingLevelsComeFromTheParagraphStyleName) {
    // "Title" in any case is level 1, and "heading 3" or "Heading2" take the ASCII digit.
    // "Heading10" comes out as level 1. A non-ASCII digit, an empty name or other text give no
    // level.
    const std::vector<std::pair<QString, std::optional<int>>> cases{
        {"Title", 1}, {"TITLE", 1}, {"heading 3", 3}, {"Heading2", 2}, {"Heading10", 1},
        {"Normal", std::nullopt}, {"", std::nullopt}, {"MyHeadingX", std::nullopt}, {"Heading۳", std::nullopt}};
    for (const auto& [style, level] : cases) {
        const auto styled = styledFrom(styledPara(style));
        ASSERT_EQ(styled.size(), 1u);
        EXPECT_EQ(styled[0].headingLevel, level) << style.toStdString();
    }
}

TEST(DocxStyles, AlignmentAndListFlagComeFromDirectParagraphProperties) {
    // left/start map to start, right/end to end, both/distribute to justify. A paragraph with no
    // w:jc, like the list item, defaults to start.
    const std::vector<std::pair<QString, DocxAlignment>> cases{
        {"left", DocxAlignment::start},   {"start", DocxAlignment::start},    {"center", DocxAlignment::center},
        {"right", DocxAlignment::end},    {"end", DocxAlignment::end},        {"both", DocxAlignment::justify},
        {"distribute", DocxAlignment::justify}};
    for (const auto& [jc, alignment] : cases) {
        const auto styled = styledFrom(
            QStringLiteral(R"(<w:p><w:pPr><w:jc w:val="%1"/></w:pPr><w:r><w:t>x</w:t></w:r></w:p>)").arg(jc));
        ASSERT_EQ(styled.size(), 1u);
        EXPECT_EQ(styled[0].alignment, alignment) << jc.toStdString();
        EXPECT_FALSE(styled[0].isList);
    }
    const auto list = styledFrom(QStringLiteral(
        R"(<w:p><w:pPr><w:numPr><w:numId w:val="1"/></w:numPr></w:pPr><w:r><w:t>item</w:t></w:r></w:p>)"));
    ASSERT_EQ(list.size(), 1u);
    EXPECT_TRUE(list[0].isList);
    EXPECT_EQ(list[0].alignment, DocxAlignment::start);
}

TEST(DocxStyles, RunsCarryTheirDirectFormatting) {
    // w:sz is in half-points, so 24 gives 12.0. A colour of "auto" gives no colour, and bold
    // "false" is not bold. The third run has empty text and is dropped, so runs[2] is "plain": its
    // size "big" does not parse, and its underline value "none" still counts as underlined.
    const auto styled = styledFrom(QStringLiteral(
        "<w:p>"
        R"(<w:r><w:rPr><w:b/><w:sz w:val="24"/><w:color w:val="FF0000"/></w:rPr><w:t>bold </w:t></w:r>)"
        R"(<w:r><w:rPr><w:b w:val="false"/><w:i w:val="1"/><w:color w:val="auto"/><w:u w:val="single"/></w:rPr><w:t>italic</w:t></w:r>)"
        R"(<w:r><w:rPr><w:i w:val="0"/><w:sz w:val="0"/><w:u w:val="none"/></w:rPr><w:t></w:t></w:r>)"
        R"(<w:r><w:rPr><w:sz w:val="big"/><w:u w:val="none"/></w:rPr><w:t>plain</w:t></w:r>)"
        "</w:p>"));
    ASSERT_EQ(styled.size(), 1u);
    const auto& runs = styled[0].runs;
    ASSERT_EQ(runs.size(), 3u) << "the run with empty text is skipped";
    EXPECT_TRUE(runs[0].bold);
    EXPECT_EQ(runs[0].size, 12.0);
    EXPECT_EQ(runs[0].color, QStringLiteral("FF0000"));
    EXPECT_FALSE(runs[1].bold);
    EXPECT_TRUE(runs[1].italic);
    EXPECT_TRUE(runs[1].underline);
    EXPECT_EQ(runs[1].color, std::nullopt);
    EXPECT_EQ(runs[2].size, std::nullopt);
    EXPECT_TRUE(runs[2].underline) << "any underline value but 0 or false underlines";
    EXPECT_EQ(styled[0].text(), QStringLiteral("bold italicplain"));
}

TEST(DocxStyles, OnlyDirectRunsCountAndIndicesKeepTheirGaps) {
    // Runs inside a w:hyperlink are not read. The first paragraph has no other run and gives
    // nothing, yet the second keeps index 1.
    const auto styled = styledFrom(QStringLiteral(
        R"(<w:p><w:hyperlink><w:r><w:t>link only</w:t></w:r></w:hyperlink></w:p>)"
        R"(<w:p><w:r><w:t>second</w:t></w:r><w:hyperlink><w:r><w:t>ignored</w:t></w:r></w:hyperlink></w:p>)"));
    ASSERT_EQ(styled.size(), 1u);
    EXPECT_EQ(styled[0].index, 1);
    EXPECT_EQ(styled[0].text(), QStringLiteral("second"));
}
