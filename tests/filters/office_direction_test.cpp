// Translated paragraphs and cells read right to left: the marks each format's
// merge writes, checked on small hand-made parts (what LibreOffice shows of
// them is checked by the CLI's document tests).

#include "filter_test_support.h"
#include "filters/docx_filter.h"
#include "filters/pptx_filter.h"
#include "filters/xlsx_filter.h"
#include "xliff/xml_text.h"

using namespace lumo;
using namespace lumo::test;

namespace {

// Spliced into the document element so the w: prefix of every body resolves.
const char* kWordNs = R"(xmlns:w="http://schemas.openxmlformats.org/wordprocessingml/2006/main")";

// A package holding only the main part, with the given body between the body tags; DocxFilter
// merges such a package in the tests below.
QByteArray docxWithBody(const QString& body) {
    const QString xml = QStringLiteral("<w:document %1><w:body>").arg(QLatin1String(kWordNs)) + body +
                        QStringLiteral("</w:body></w:document>");
    return makePackage({{QStringLiteral("word/document.xml"), xml.toUtf8()}});
}

// The body of a merged DOCX's main part, as printed.
QString bodyOf(const QByteArray& docx) {
    const QString xml = QString::fromUtf8(ZipPackage(docx).read(QStringLiteral("word/document.xml")));
    // 8 is the length of <w:body>; the slice runs to the last </w:body>, and the text is compared
    // as printed, so self-closing forms like <w:rPr/> matter.
    const qsizetype start = xml.indexOf(QStringLiteral("<w:body>")) + 8;
    return xml.mid(start, xml.lastIndexOf(QStringLiteral("</w:body>")) - start);
}

// A g inline whose id names a source run; in the third DOCX case r0 takes the bold run's
// properties and r1 the plain run's.
RunPtr g(const QString& id, const QString& text) {
    return makeInline(QStringLiteral("g"), {{QStringLiteral("id"), id}}, {makeText(text)});
}

// A Persian target language with a region subtag and default options, so keepDirection and
// mirrorSheets start off.
MergeRequest persian() { return MergeRequest{QStringLiteral("a"), QStringLiteral("fa-IR"), {}}; }

// One paragraph merged as unit p0: its body, the target runs, and the body expected back, as
// printed.
struct DocxCase {
    const char* name;
    QString body;
    RunList target;
    QString merged;
};

}  // namespace

TEST(RightToLeftMerge, DocxParagraphsTurnWithTheirRunsAndKeepTheirAlignmentValues) {
    // Taken together: a turned paragraph gains <w:bidi/> first in its properties, or in place of
    // <w:bidi w:val="0"/>, and keeps its jc value; a run holding Persian gains <w:rtl/> before
    // lang, and its b, i and sz gain bCs, iCs and szCs twins with the same value; a run with Latin
    // text keeps its properties.
    const std::vector<DocxCase> cases{
        {"bare paragraph", "<w:p><w:r><w:t>Hello</w:t></w:r></w:p>", {makeText("سلام")},
         "<w:p><w:pPr><w:bidi/></w:pPr><w:r><w:rPr><w:rtl/></w:rPr><w:t>سلام</w:t></w:r></w:p>"},
        {"properties written by LibreOffice: bidi off turned on in place, left kept (it reads as the start)",
         R"(<w:p><w:pPr><w:pStyle w:val="Normal"/><w:bidi w:val="0"/><w:jc w:val="left"/><w:rPr></w:rPr></w:pPr>)"
         R"(<w:r><w:rPr></w:rPr><w:t>Hello</w:t></w:r></w:p>)",
         {makeText("سلام")},
         R"(<w:p><w:pPr><w:pStyle w:val="Normal"/><w:bidi/><w:jc w:val="left"/><w:rPr/></w:pPr>)"
         R"(<w:r><w:rPr><w:rtl/></w:rPr><w:t>سلام</w:t></w:r></w:p>)"},
        {"complex-script bold and size follow the run's own; a Latin run stays as it is",
         R"(<w:p><w:pPr><w:jc w:val="right"/></w:pPr><w:r><w:rPr><w:b/><w:i w:val="1"/><w:sz w:val="28"/><w:lang w:val="en-US"/></w:rPr>)"
         R"(<w:t>Bold</w:t></w:r><w:r><w:t xml:space="preserve"> (admin)</w:t></w:r></w:p>)",
         {g("r0", "پررنگ"), g("r1", " (admin)")},
         R"(<w:p><w:pPr><w:bidi/><w:jc w:val="right"/></w:pPr><w:r><w:rPr><w:b/><w:bCs/><w:i w:val="1"/><w:iCs w:val="1"/>)"
         R"(<w:sz w:val="28"/><w:szCs w:val="28"/><w:rtl/><w:lang w:val="en-US"/></w:rPr><w:t>پررنگ</w:t></w:r>)"
         R"(<w:r><w:t xml:space="preserve"> (admin)</w:t></w:r></w:p>)"},
        {"a Latin translation in a Persian project turns the paragraph, not its run",
         "<w:p><w:r><w:t>Hello</w:t></w:r></w:p>", {makeText("OK")},
         "<w:p><w:pPr><w:bidi/></w:pPr><w:r><w:t>OK</w:t></w:r></w:p>"},
    };
    for (const DocxCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Each body holds a single paragraph, so its unit is p0.
        const QByteArray merged = DocxFilter().merge(docxWithBody(c.body), {{"p0", c.target}}, persian()).bytes;
        EXPECT_EQ(bodyOf(merged), c.merged);
    }
}

TEST(RightToLeftMerge, ADocxTableTurnsOnlyWhenEveryCellWithTextWasTurned) {
    const QString cell = QStringLiteral("<w:tc><w:p><w:r><w:t>%1</w:t></w:r></w:p></w:tc>");
    // Two cells with text and a third with an empty paragraph, so the units are p0 for A and p1
    // for B.
    const QString table = QStringLiteral("<w:tbl><w:tblPr><w:tblW w:w=\"0\"/></w:tblPr><w:tr>") + cell.arg("A") +
                          cell.arg("B") + QStringLiteral("<w:tc><w:p/></w:tc></w:tr></w:tbl>");
    const QByteArray source = docxWithBody(table);
    const auto merged = [&](const UnitTargets& targets) { return bodyOf(DocxFilter().merge(source, targets, persian()).bytes); };
    // With A and B both turned, <w:bidiVisual/> becomes the first child of tblPr, ahead of tblW;
    // the empty cell does not hold it back.
    EXPECT_TRUE(merged(textTargets({{"p0", "الف"}, {"p1", "ب"}})).startsWith(
        QStringLiteral("<w:tbl><w:tblPr><w:bidiVisual/><w:tblW w:w=\"0\"/></w:tblPr>")));
    // One turned cell out of two with text leaves the table as it was.
    EXPECT_FALSE(merged(textTargets({{"p0", "الف"}})).contains(QStringLiteral("bidiVisual")));
}

TEST(RightToLeftMerge, NothingTurnsForALeftToRightTargetOrWhenTheTranslatorKeepsTheDirection) {
    const QByteArray source = fixtureBytes(QStringLiteral("memo.docx"));
    const UnitTargets french = textTargets({{"p0", "Avis de service"}, {"p5", "Jour"}, {"p6", "Heures"}});
    const UnitTargets persianTargets = textTargets({{"p0", "اطلاعیه"}, {"p5", "روز"}, {"p6", "ساعت"}});
    const MergeRequest toFrench{QStringLiteral("memo.docx"), QStringLiteral("fr"), {}};
    MergeRequest kept = persian();
    kept.options.keepDirection = true;
    // Neither a French target nor a Persian one with keepDirection may add a direction mark or
    // table flag, and the source's <w:bidi w:val="0"/> marks must be neither turned nor removed.
    for (const QByteArray& merged : {DocxFilter().merge(source, french, toFrench).bytes,
                                     DocxFilter().merge(source, persianTargets, kept).bytes}) {
        const QString body = bodyOf(merged);
        EXPECT_FALSE(body.contains(QStringLiteral("<w:bidi/>")) || body.contains(QStringLiteral("<w:rtl/>")) ||
                     body.contains(QStringLiteral("bidiVisual")));
        EXPECT_EQ(body.count(QStringLiteral("<w:bidi w:val=\"0\"/>")), bodyOf(source).count(QStringLiteral("<w:bidi w:val=\"0\"/>")));
    }
    // Persian text in a French project reads right to left by its own direction.
    EXPECT_TRUE(bodyOf(DocxFilter().merge(source, persianTargets, toFrench).bytes).contains(QStringLiteral("<w:bidi/>")));
}

namespace {

QByteArray deckWith(const QString& shapes) {
    // One slide with the DrawingML and PresentationML namespaces declared and the shapes placed
    // straight in its shape tree; the package has no other entry.
    const QString slide = QStringLiteral(R"(<p:sld xmlns:a="http://schemas.openxmlformats.org/drawingml/2006/main" )"
                                         R"(xmlns:p="http://schemas.openxmlformats.org/presentationml/2006/main">)"
                                         R"(<p:cSld><p:spTree>)") +
                          shapes + QStringLiteral("</p:spTree></p:cSld></p:sld>");
    return makePackage({{QStringLiteral("ppt/slides/slide1.xml"), slide.toUtf8()}});
}

QString textBox(const QString& paragraph, const QString& placeholder = {}) {
    // A placeholder type such as ctrTitle becomes <p:ph type="ctrTitle"/> in nvPr; without one
    // nvPr stays empty, and the paragraph markup goes into txBody as given.
    return QStringLiteral("<p:sp><p:nvSpPr><p:nvPr>%1</p:nvPr></p:nvSpPr><p:txBody>%2</p:txBody></p:sp>")
        .arg(placeholder.isEmpty() ? QString() : QStringLiteral("<p:ph type=\"%1\"/>").arg(placeholder), paragraph);
}

// The paragraphs of the merged slide, as printed.
QString slideParagraphs(const QByteArray& deck) {
    QString out;
    const QString xml = QString::fromUtf8(ZipPackage(deck).read(QStringLiteral("ppt/slides/slide1.xml")));
    // Matching <a:p> with its closing bracket skips <a:pPr>; each paragraph is cut through its
    // </a:p> (6 characters), and all text boxes are joined in slide order.
    for (qsizetype at = xml.indexOf(QStringLiteral("<a:p>")); at >= 0; at = xml.indexOf(QStringLiteral("<a:p>"), at + 1))
        out += xml.mid(at, xml.indexOf(QStringLiteral("</a:p>"), at) + 6 - at);
    return out;
}

struct SlideCase {
    const char* name;
    QString shape;
    QString merged;
};

}  // namespace

TEST(RightToLeftMerge, SlideParagraphsTurnWithLeftAndRightSwapped) {
    const QString run = QStringLiteral("<a:r><a:rPr lang=\"en-US\"/><a:t>Hello</a:t></a:r>");
    const QString turned = QStringLiteral("<a:r><a:rPr lang=\"en-US\"/><a:t>سلام</a:t></a:r>");
    // Alignment is swapped in place (l to r, r to l), centred stays, an existing rtl="0" becomes
    // "1" where it stands and a missing rtl goes last; a paragraph with no properties gets rtl="1"
    // algn="r", and a title placeholder only rtl="1", keeping the alignment it inherits.
    const std::vector<SlideCase> cases{
        {"no properties: left by default, right once turned", textBox("<a:p>" + run + "</a:p>"),
         "<a:p><a:pPr rtl=\"1\" algn=\"r\"/>" + turned + "</a:p>"},
        {"left", textBox("<a:p><a:pPr algn=\"l\" lvl=\"1\"/>" + run + "</a:p>"),
         "<a:p><a:pPr algn=\"r\" lvl=\"1\" rtl=\"1\"/>" + turned + "</a:p>"},
        {"right", textBox("<a:p><a:pPr algn=\"r\"/>" + run + "</a:p>"), "<a:p><a:pPr algn=\"l\" rtl=\"1\"/>" + turned + "</a:p>"},
        {"centred", textBox("<a:p><a:pPr algn=\"ctr\" rtl=\"0\"/>" + run + "</a:p>"),
         "<a:p><a:pPr algn=\"ctr\" rtl=\"1\"/>" + turned + "</a:p>"},
        {"a title keeps the alignment it inherits", textBox("<a:p>" + run + "</a:p>", "ctrTitle"),
         "<a:p><a:pPr rtl=\"1\"/>" + turned + "</a:p>"},
    };
    for (const SlideCase& c : cases) {
        SCOPED_TRACE(c.name);
        // s0_p0 is the first paragraph of the first slide; the run's own properties, lang
        // included, stay untouched.
        const QByteArray merged = PptxFilter().merge(deckWith(c.shape), textTargets({{"s0_p0", "سلام"}}), persian()).bytes;
        EXPECT_EQ(slideParagraphs(merged), c.merged);
    }
}

// LibreOffice carries a paragraph's direction on to the next paragraphs of
// its text body that leave theirs unstated; those after a turned one say left to right.
TEST(RightToLeftMerge, ParagraphsAfterATurnedOneInItsTextBodyStayLeftToRight) {
    // A paragraph with optional properties and one plain run, used both for the source and for the
    // expected slide.
    const auto paragraph = [](const QString& properties, const QString& text) -> QString {
        return "<a:p>" + properties + "<a:r><a:t>" + text + "</a:t></a:r></a:p>";
    };
    // Five paragraphs in the first text body and one in a second; only the second paragraph, unit
    // s0_p1, is translated.
    const QString deck = textBox(paragraph({}, "Before") + paragraph({}, "Turned") + paragraph({}, "After") +
                                 paragraph("<a:pPr algn=\"ctr\"/>", "Centred") + paragraph("<a:pPr rtl=\"1\"/>", "Stated")) +
                         textBox(paragraph({}, "Another box"));
    const QByteArray merged = PptxFilter().merge(deckWith(deck), textTargets({{"s0_p1", "سلام"}}), persian()).bytes;
    // Before stays as it is; After gains rtl="0" and Centred has it appended; Stated already says
    // rtl="1" and is left alone; the other text body is untouched, since the carrying happens only
    // within one body.
    EXPECT_EQ(slideParagraphs(merged), paragraph({}, "Before") + paragraph("<a:pPr rtl=\"1\" algn=\"r\"/>", "سلام") +
                                           paragraph("<a:pPr rtl=\"0\"/>", "After") +
                                           paragraph("<a:pPr algn=\"ctr\" rtl=\"0\"/>", "Centred") +
                                           paragraph("<a:pPr rtl=\"1\"/>", "Stated") + paragraph({}, "Another box"));
}

TEST(RightToLeftMerge, TranslatedCellsGetARightToLeftTwinOfTheirOwnFormat) {
    // Xf 0 is the default format of A1, which has no s attribute; xf 1, used by B1, C1 and D1, has
    // a left alignment.
    const QByteArray workbook = makePackage({
        {QStringLiteral("xl/styles.xml"),
         R"(<styleSheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"><cellXfs count="2">)"
         R"(<xf numFmtId="0" fontId="0"/><xf numFmtId="0" fontId="1" applyFont="1"><alignment horizontal="left"/></xf>)"
         R"(</cellXfs></styleSheet>)"},
        {QStringLiteral("xl/worksheets/sheet1.xml"),
         R"(<worksheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"><sheetData><row>)"
         R"(<c r="A1" t="inlineStr"><is><t>One</t></is></c><c r="B1" s="1" t="inlineStr"><is><t>Two</t></is></c>)"
         R"(<c r="C1" s="1" t="inlineStr"><is><t>Three</t></is></c><c r="D1" s="1" t="inlineStr"><is><t>Four</t></is></c>)"
         R"(</row></sheetData></worksheet>)"},
    });
    MergeRequest request = persian();
    // With mirrorSheets the sheet itself also reads right to left, as checked further on.
    request.options.mirrorSheets = true;
    const UnitTargets targets = textTargets({{"x0_A1", "یک"}, {"x0_B1", "دو"}, {"x0_C1", "سه"}});
    const QByteArray merged = XlsxFilter().merge(workbook, targets, request).bytes;
    const QString styles = QString::fromUtf8(ZipPackage(merged).read(QStringLiteral("xl/styles.xml")));
    // Each xf used by a translated cell gets one twin appended, with applyAlignment="1" and
    // readingOrder="2" added to its alignment: xf 0 gets twin 2, xf 1 gets twin 3, and count goes
    // from 2 to 4.
    EXPECT_TRUE(styles.contains(QStringLiteral(
        R"(<cellXfs count="4"><xf numFmtId="0" fontId="0"/><xf numFmtId="0" fontId="1" applyFont="1"><alignment horizontal="left"/></xf>)"
        R"(<xf numFmtId="0" fontId="0" applyAlignment="1"><alignment readingOrder="2"/></xf>)"
        R"(<xf numFmtId="0" fontId="1" applyFont="1" applyAlignment="1"><alignment horizontal="left" readingOrder="2"/></xf></cellXfs>)")))
        << styles.toStdString();
    const QString sheet = QString::fromUtf8(ZipPackage(merged).read(QStringLiteral("xl/worksheets/sheet1.xml")));
    // The sheet view is created just before sheetData, since the sheet has none of its own.
    EXPECT_TRUE(sheet.contains(QStringLiteral(R"(<sheetViews><sheetView workbookViewId="0" rightToLeft="1"/></sheetViews><sheetData>)")));
    // A1 had no s, so s="2" is appended after its other attributes; B1 and C1 keep the attribute
    // where it was, now 3.
    EXPECT_TRUE(sheet.contains(QStringLiteral(R"(<c r="A1" t="inlineStr" s="2">)")));
    EXPECT_TRUE(sheet.contains(QStringLiteral(R"(<c r="B1" s="3" t="inlineStr">)")));
    EXPECT_TRUE(sheet.contains(QStringLiteral(R"(<c r="C1" s="3" t="inlineStr">)"))) << "one twin per format";
    EXPECT_TRUE(sheet.contains(QStringLiteral(R"(<c r="D1" s="1" t="inlineStr">)"))) << "an untranslated cell keeps its format";

    // The same targets without mirrorSheets; only the sheet is checked here, and its view must
    // gain no rightToLeft.
    request.options.mirrorSheets = false;
    EXPECT_FALSE(ZipPackage(XlsxFilter().merge(workbook, targets, request).bytes)
                     .read(QStringLiteral("xl/worksheets/sheet1.xml"))
                     .contains("rightToLeft")) << "the sheet's own direction stays without the option";
}
