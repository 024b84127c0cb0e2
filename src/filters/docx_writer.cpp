/*
 * Builds new DOCX packages with a single document part: a bilingual review table and a translated
 * document laid out right to left. Both assemble word/document.xml as a string, passing every
 * piece of text through escapeDocxText, append fixed section properties, and zip the result with
 * fixed content types and relationships through package(). paragraph() builds each paragraph, and
 * headerCell and bodyCell wrap it in table cells.
 */
#include "filters/docx_writer.h"

#include "domain/messages.h"
#include "filters/zip_package.h"
#include "filters/xml_part.h"

#include <QStringList>

namespace lumo {

namespace {

const QString kDeclaration = QStringLiteral(R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)");
const QString kWordNamespace = QStringLiteral("http://schemas.openxmlformats.org/wordprocessingml/2006/main");

// Declares defaults for the .rels and .xml entries plus the main document override, covering the
// three entries package() writes.
const QString kContentTypes =
    kDeclaration +
    QStringLiteral(R"(<Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">)"
                   R"(<Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/>)"
                   R"(<Default Extension="xml" ContentType="application/xml"/>)"
                   R"(<Override PartName="/word/document.xml" )"
                   R"(ContentType="application/vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml"/>)"
                   R"(</Types>)");

// The single package relationship, pointing at word/document.xml.
const QString kRelationships =
    kDeclaration +
    QStringLiteral(R"(<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)"
                   R"(<Relationship Id="rId1" )"
                   R"(Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument" )"
                   R"(Target="word/document.xml"/></Relationships>)");

// Fixed page size and margins, appended at the end of every body built here.
const QString kSectionProperties = QStringLiteral(
    R"(<w:sectPr><w:pgSz w:w="11906" w:h="16838"/>)"
    R"(<w:pgMar w:top="1134" w:right="1134" w:bottom="1134" w:left="1134" w:header="709" w:footer="709" w:gutter="0"/>)"
    R"(</w:sectPr>)");

// Right to left adds bidi and right alignment, otherwise left alignment. Each newline-separated
// piece gets its own run with the same properties, a run holding only a break sitting between
// pieces: "a\nb" gives run "a", a break run, run "b". Empty text still gives one empty run;
// preserve keeps leading and trailing spaces.
QString paragraph(const QString& text, bool rightToLeft, bool bold = false) {
    const QString runProperties = bold ? QStringLiteral("<w:rPr><w:b/></w:rPr>") : QString();
    QString out = QStringLiteral("<w:p><w:pPr>");
    out += rightToLeft ? QStringLiteral(R"(<w:bidi/><w:jc w:val="right"/>)") : QStringLiteral(R"(<w:jc w:val="left"/>)");
    out += QStringLiteral("</w:pPr>");
    const QStringList pieces = text.split(u'\n');
    for (qsizetype i = 0; i < pieces.size(); ++i) {
        if (i > 0) out += QStringLiteral("<w:r>") + runProperties + QStringLiteral("<w:br/></w:r>");
        out += QStringLiteral("<w:r>") + runProperties + QStringLiteral(R"(<w:t xml:space="preserve">)") +
               escapeDocxText(pieces[i]) + QStringLiteral("</w:t></w:r>");
    }
    return out + QStringLiteral("</w:p>");
}

// Header cells are shaded and their text bold.
QString headerCell(const QString& text, bool rightToLeft) {
    return QStringLiteral(R"(<w:tc><w:tcPr><w:shd w:val="clear" w:color="auto" w:fill="F2F2F2"/></w:tcPr>)") +
           paragraph(text, rightToLeft, true) + QStringLiteral("</w:tc>");
}

// Body cells add top and bottom margins and use plain runs.
QString bodyCell(const QString& text, bool rightToLeft) {
    return QStringLiteral(
               R"(<w:tc><w:tcPr><w:tcMar><w:top w:w="60" w:type="dxa"/><w:bottom w:w="60" w:type="dxa"/></w:tcMar></w:tcPr>)") +
           paragraph(text, rightToLeft) + QStringLiteral("</w:tc>");
}

QString tableStart() {
    QString borders;
    for (const char* side : {"top", "left", "bottom", "right", "insideH", "insideV"})
        borders += QStringLiteral(R"(<w:%1 w:val="single" w:sz="4" w:space="0" w:color="BFBFBF"/>)").arg(QLatin1String(side));
    // Every table gets single borders on all six sides, a right-to-left layout through bidiVisual
    // and a two-column grid.
    return QStringLiteral(R"(<w:tbl><w:tblPr><w:tblStyle w:val="TableGrid"/><w:tblW w:w="0" w:type="auto"/><w:bidiVisual/>)") +
           QStringLiteral("<w:tblBorders>") + borders + QStringLiteral("</w:tblBorders></w:tblPr>") +
           QStringLiteral(R"(<w:tblGrid><w:gridCol w:w="4600"/><w:gridCol w:w="4600"/></w:tblGrid>)");
}

// The package holds exactly these three entries.
QByteArray package(const QString& documentXml) {
    return ZipPackage::create({{QStringLiteral("[Content_Types].xml"), kContentTypes.toUtf8()},
                               {QStringLiteral("_rels/.rels"), kRelationships.toUtf8()},
                               {QStringLiteral("word/document.xml"), documentXml.toUtf8()}});
}

}  // namespace

QString escapeDocxText(const QString& text) {
    // Characters XML cannot hold are removed first; "&" is replaced before the others so the
    // ampersands of new entities are not escaped again: "a<b&c" gives "a&lt;b&amp;c". Quotes are
    // escaped too, since the result also goes into an attribute value.
    QString kept = withoutInvalidXmlChars(text);
    kept.replace(u'&', QStringLiteral("&amp;"));
    kept.replace(u'<', QStringLiteral("&lt;"));
    kept.replace(u'>', QStringLiteral("&gt;"));
    kept.replace(u'"', QStringLiteral("&quot;"));
    kept.replace(u'\'', QStringLiteral("&apos;"));
    return kept;
}

QByteArray buildBilingualDocx(const std::vector<ReviewRow>& rows, const QString& language, const QString& title) {
    // The language comes from the XLIFF file; escaped like any text so an odd
    // value cannot break the document.
    QString xml = kDeclaration + QStringLiteral(R"(<w:document xmlns:w=")") + kWordNamespace +
                  QStringLiteral(R"(" xml:lang=")") + escapeDocxText(language) + QStringLiteral(R"("><w:body>)");
    // The title paragraph is bold at size 28 half points, with spacing after.
    xml += QStringLiteral(R"(<w:p><w:pPr><w:spacing w:after="240"/></w:pPr><w:r><w:rPr><w:b/><w:sz w:val="28"/></w:rPr>)"
                          R"(<w:t xml:space="preserve">)") +
           escapeDocxText(title) + QStringLiteral("</w:t></w:r></w:p>");
    xml += tableStart();
    // The header row is marked as a repeating table header. The source column stays left to right
    // and the target column is right to left, in the header and in every row.
    xml += QStringLiteral("<w:tr><w:trPr><w:tblHeader/></w:trPr>") + headerCell(messages::bilingualSourceHeader(), false) +
           headerCell(messages::bilingualTargetHeader(), true) + QStringLiteral("</w:tr>");
    // One row per ReviewRow in order; with no rows the table holds only the header.
    for (const ReviewRow& row : rows)
        xml += QStringLiteral("<w:tr>") + bodyCell(row.source, false) + bodyCell(row.target, true) + QStringLiteral("</w:tr>");
    xml += QStringLiteral("</w:tbl>") + kSectionProperties + QStringLiteral("</w:body></w:document>");
    return package(xml);
}

QByteArray buildTranslatedDocx(const std::vector<QString>& lines, const QString& title) {
    QString xml = kDeclaration + QStringLiteral(R"(<w:document xmlns:w=")") + kWordNamespace + QStringLiteral(R"("><w:body>)");
    // A blank title adds no paragraph; otherwise it comes first, bold and right to left.
    if (!isBlank(title)) xml += paragraph(title, true, true);
    // Each line is one right-to-left paragraph, its newlines becoming breaks.
    for (const QString& line : lines) xml += paragraph(line, true);
    // With no lines and no title one empty paragraph is written, so the body never lacks a
    // paragraph.
    if (lines.empty() && isBlank(title)) xml += paragraph(QString(), true);
    xml += kSectionProperties + QStringLiteral("</w:body></w:document>");
    return package(xml);
}

}  // namespace lumo
