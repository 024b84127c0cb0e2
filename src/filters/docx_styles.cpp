/*
 * Reads the direct formatting of the main part's paragraphs into DocxStyledParagraph values.
 * readDocxStyledParagraphs walks each paragraph's direct "r" children, joining their text
 * elements, and readRun takes size, colour and the bold, italic and underline toggles from each
 * run's rPr. Alignment, heading level and list membership come from the paragraph's pPr.
 */
#include "filters/docx_styles.h"

#include "filters/docx_filter.h"
#include "filters/xml_part.h"
#include "xliff/xml_text.h"

#include <QRegularExpression>

namespace lumo {

namespace {

// Empty when the child is missing or has no val.
QString childVal(const pugi::xml_node& parent, const char* local) {
    const pugi::xml_node child = childNamed(parent, local);
    return child ? attributeValue(child, "val") : QString();
}

DocxAlignment readAlignment(const pugi::xml_node& properties) {
    const QString v = childVal(properties, "jc");
    if (v == u"center") return DocxAlignment::center;
    // "right" and "end" both map to end; a missing or unknown value maps to start.
    if (v == u"right" || v == u"end") return DocxAlignment::end;
    if (v == u"both" || v == u"justify" || v == u"distribute") return DocxAlignment::justify;
    return DocxAlignment::start;
}

std::optional<int> readHeadingLevel(const pugi::xml_node& properties) {
    const QString style = childVal(properties, "pStyle");
    if (style.isEmpty()) return std::nullopt;
    if (style.compare(u"title", Qt::CaseInsensitive) == 0) return 1;
    // Unanchored and reads one digit only: "Heading2" gives 2, "MyHeading3Char" gives 3, "heading
    // 10" gives 1. A style named "Title" in any letter case gives level 1.
    static const QRegularExpression heading(QStringLiteral("[Hh]eading\\s*([0-9])"));
    const QRegularExpressionMatch m = heading.match(style);
    if (!m.hasMatch()) return std::nullopt;
    return m.captured(1).toInt();
}

// A toggle such as bold: present without a value, or with any value but
// "0" and "false", means on.
bool readToggle(const pugi::xml_node& properties, const char* local) {
    const pugi::xml_node element = childNamed(properties, local);
    if (!element) return false;
    const QString v = attributeValue(element, "val");  // "val" or "w:val"
    return v != u"0" && v != u"false";
}

DocxStyleRun readRun(const pugi::xml_node& run, QString text) {
    DocxStyleRun out;
    out.text = std::move(text);
    const pugi::xml_node props = childNamed(run, "rPr");
    if (!props) return out;
    bool ok = false;
    // sz is in half points, so "24" gives 12 points; an unparsable or non-positive value leaves
    // size absent.
    const double halfPoints = childVal(props, "sz").trimmed().toDouble(&ok);
    if (ok && halfPoints > 0) out.size = halfPoints / 2;
    const QString color = childVal(props, "color");
    // The colour is kept as written, such as "FF0000"; "auto" in any letter case is dropped.
    if (!color.isEmpty() && color.compare(u"auto", Qt::CaseInsensitive) != 0) out.color = color;
    out.bold = readToggle(props, "b");
    out.italic = readToggle(props, "i");
    out.underline = readToggle(props, "u");
    return out;
}

}  // namespace

QString DocxStyledParagraph::text() const {
    QString joined;
    for (const DocxStyleRun& r : runs) joined += r.text;
    return joined;
}

std::vector<DocxStyledParagraph> readDocxStyledParagraphs(const DocxDocument& document) {
    std::vector<DocxStyledParagraph> out;
    const auto& paragraphs = document.paragraphs();
    for (size_t i = 0; i < paragraphs.size(); ++i) {
        const pugi::xml_node& p = paragraphs[i];
        DocxStyledParagraph styled;
        // Runs inside hyperlinks or other wrappers are not direct children and are not read, and a
        // run whose text is empty is skipped.
        for (pugi::xml_node r = p.first_child(); r; r = r.next_sibling()) {
            if (!xml::hasLocalName(r, "r")) continue;
            QString text;
            for (const pugi::xml_node& t : elementsNamed(r, "t")) text += textOf(t);
            if (text.isEmpty()) continue;
            styled.runs.push_back(readRun(r, std::move(text)));
        }
        if (styled.runs.empty()) continue;
        // The index is the paragraph's position among all main-part paragraphs, so it still
        // matches segment id "p" + index after skipped paragraphs.
        styled.index = int(i);
        const pugi::xml_node props = childNamed(p, "pPr");
        // Without pPr the paragraph keeps start alignment, no heading level and no list flag.
        if (props) {
            styled.alignment = readAlignment(props);
            styled.headingLevel = readHeadingLevel(props);
            styled.isList = bool(childNamed(props, "numPr"));
        }
        out.push_back(std::move(styled));
    }
    return out;
}

}  // namespace lumo
