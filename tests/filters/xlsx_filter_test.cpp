/*
 * Tests the spreadsheet filter. XlsxDocument finds the worksheets through the workbook and its
 * relationships, or by file number when there is no workbook. It lists each text cell as a segment
 * with the id x<sheet index>_<cell reference> and a running position. XlsxFilter::merge writes
 * targets back as inline strings in the sheet part only and leaves the shared strings alone.
 * Packages are built with makePackage and sheet, and cellsOf flattens segments into Cell values
 * after checking the id format. Rich-text runs formatted apart are imported as g tags and written
 * back as rich inline strings.
 */
#include "domain/messages.h"
#include "filter_test_support.h"
#include "filters/xlsx_filter.h"

using namespace lumo;
using namespace lumo::test;

namespace {

// Default namespace for spreadsheet parts, spliced into the root elements built below.
const char* kMain = R"(xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main")";

// One worksheet with a single row that holds the given cell markup unchanged.
QByteArray sheet(const QString& cells) {
    return (QStringLiteral("<worksheet %1><sheetData><row>").arg(QLatin1String(kMain)) + cells +
            QStringLiteral("</row></sheetData></worksheet>"))
        .toUtf8();
}

// Flattened segment used for comparison. The defaulted operator== compares all four fields, and
// PrintTo below prints a mismatch readably.
struct Cell {
    QString id, sheetName, text;
    int position;
    bool operator==(const Cell&) const = default;
};

std::vector<Cell> cellsOf(const std::vector<XlsxSegment>& segments) {
    std::vector<Cell> out;
    for (const auto& s : segments) {
        // Each id must be x, the sheet index, an underscore and the cell reference; for example,
        // x0_A1 is cell A1 of sheet 0.
        EXPECT_EQ(s.id, QStringLiteral("x%1_%2").arg(s.sheetIndex).arg(s.cellRef));
        out.push_back({s.id, s.sheetName, s.text, s.position});
    }
    return out;
}

// gtest finds this through argument-dependent lookup because it shares Cell's namespace.
void PrintTo(const Cell& c, std::ostream* os) {
    *os << c.position << ' ' << c.id.toStdString() << " (" << c.sheetName.toStdString() << ") " << c.text.toStdString();
}

// A merge that leaves the cells' direction alone (the direction has tests of its own).
MergeRequest keepingDirection() { return MergeRequest{QStringLiteral("workbook.xlsx"), QStringLiteral("fa"), {true, false}}; }

}  // namespace

TEST(XlsxFilter, ReadsAWorkbookWrittenByLibreOffice) {
    const XlsxDocument r(fixtureBytes(QStringLiteral("workbook.xlsx")));
    // Numbers and the two formula cells (one with a cached string) give no segment.
    const std::vector<Cell> expected{
        {"x0_A1", "Prices", "Item", 0},  {"x0_B1", "Prices", "Price", 1},    {"x0_C1", "Prices", "Status", 2},
        {"x0_A2", "Prices", "Apple", 3}, {"x0_C2", "Prices", "In stock", 4}, {"x0_A3", "Prices", "Pear", 5},
        {"x0_C3", "Prices", "In stock", 6}, {"x0_A4", "Prices", "Total", 7}, {"x1_A1", "Notes", "Prices include tax", 8}};
    EXPECT_EQ(cellsOf(r.cellSegments()), expected);
}

TEST(XlsxFilter, CellsSharingAStringAreTranslatedApartAsInlineStrings) {
    const QByteArray source = fixtureBytes(QStringLiteral("workbook.xlsx"));
    const QByteArray out =
        XlsxFilter()
            .merge(source,
                   textTargets({{"x0_C2", "موجود"}, {"x0_C3", "در انبار "}, {"x0_Z9", "no cell"}, {"x5_A1", "no sheet"}, {"x0_A1", " "}}),
                   keepingDirection())
            .bytes;
    EXPECT_EQ(changedEntries(source, out), std::vector<QString>{QStringLiteral("xl/worksheets/sheet1.xml")})
        << "the shared strings, the workbook and the other sheet stay as they were";
    const QByteArray xml = ZipPackage(out).read(QStringLiteral("xl/worksheets/sheet1.xml"));
    // The cell changes from a shared-string reference to inlineStr, keeps its style s="0", and its
    // text goes into is/t with xml:space preserve.
    EXPECT_TRUE(xml.contains(
        QStringLiteral(R"(<c r="C2" s="0" t="inlineStr"><is><t xml:space="preserve">موجود</t></is></c>)").toUtf8()));

    const XlsxDocument again(out);
    // Positions 4 and 6 are C2 and C3 in the order above. Written inline, they can now hold
    // different text.
    EXPECT_EQ(again.cellSegments().at(4).text, QStringLiteral("موجود"));
    EXPECT_EQ(again.cellSegments().at(6).text, QStringLiteral("در انبار ")) << "the trailing space is kept";
    // Position 0 is A1, whose whitespace-only target was ignored, so it still reads Item.
    EXPECT_EQ(again.cellSegments().at(0).text, QStringLiteral("Item"));
}

TEST(XlsxFilter, SheetsAreListedByTheWorkbookThroughItsRelationships) {
    const QByteArray workbook = makePackage({
        {QStringLiteral("xl/workbook.xml"),
         QStringLiteral(
             R"(<workbook %1 xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships"><sheets>)"
             R"(<sheet name="Data" sheetId="1" r:id="rId1"/><sheet name="Chart" sheetId="2" r:id="rId2"/>)"
             R"(<sheet name="Gone" sheetId="5" r:id="rId9"/><sheet name="NoId" sheetId="6"/>)"
             R"(<sheet sheetId="3" r:id="rId3"/></sheets></workbook>)")
             .arg(QLatin1String(kMain))
             .toUtf8()},
        {QStringLiteral("xl/_rels/workbook.xml.rels"),
         R"(<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)"
         R"(<Relationship Id="rId1" Target="worksheets/sheet1.xml"/>)"
         R"(<Relationship Id="rId2" Target="/xl/chartsheets/sheet1.xml"/>)"
         R"(<Relationship Id="rId3" Target="xl/worksheets/sheet2.xml"/><Relationship Id="rId4"/></Relationships>)"},
        {QStringLiteral("xl/sharedStrings.xml"),
         QStringLiteral(R"(<sst %1><si><t>Hello</t></si><si><r><t>Rich </t></r><r><t>text</t></r></si></sst>)")
             .arg(QLatin1String(kMain))
             .toUtf8()},
        {QStringLiteral("xl/worksheets/sheet1.xml"),
         sheet(QStringLiteral(R"(<c r="A1" t="s"><v>0</v></c><c r="A2" t="s"><v>5</v></c><c r="A3" t="s"><v>x</v></c>)"
                              R"(<c r="A4" t="inlineStr"><is><t>Inline</t></is></c><c r="A5" t="str"><v>Cached</v></c>)"
                              R"(<c r="A6" t="str"><f>A5</f><v>Formula</v></c><c r="A7" t="n"><v>5</v></c>)"
                              R"(<c r="A8" t="s"><v> 1 </v></c><c r="A9" t="b"><v>1</v></c><c t="s"><v>0</v></c>)"
                              R"(<c r="A10" t="s"><v>-1</v></c><c r="A11" t="inlineStr"/>)"))},
        {QStringLiteral("xl/worksheets/sheet2.xml"), sheet(QStringLiteral(R"(<c r="B2" t="s"><v>0</v></c>)"))},
    });
    const XlsxDocument r(workbook);
    // Data resolves through rId1. Chart's absolute target keeps index 1 although the part is
    // absent. Gone's rId9 and NoId resolve to nothing and are dropped, which leaves three sheets.
    // The unnamed sheet through rId3 becomes index 2, named Sheet. In sheet 0, A2's index 5 and
    // A3's x give no string. A6 has a formula, A7 is a number and A9 a boolean. A10's -1 and the
    // empty A11 give nothing. A8's " 1 " still reads string 1, and the cell with no r is skipped.
    const std::vector<Cell> expected{{"x0_A1", "Data", "Hello", 0},
                                     {"x0_A4", "Data", "Inline", 1},
                                     {"x0_A5", "Data", "Cached", 2},
                                     {"x0_A8", "Data", "Rich text", 3},
                                     {"x2_B2", "Sheet", "Hello", 4}};
    EXPECT_EQ(cellsOf(r.cellSegments()), expected) << "the missing chart sheet keeps index 1";
    ASSERT_EQ(r.sheets().size(), 3u);
    EXPECT_EQ(r.sheets()[1].part.path, QStringLiteral("xl/chartsheets/sheet1.xml"));
    EXPECT_TRUE(r.sheets()[1].cells.isEmpty());
    // A1 to A11 all carry references, giving 11; the cell without one is not counted.
    EXPECT_EQ(r.sheets()[0].cells.size(), 11) << "every cell with a reference, text or not";
}

TEST(XlsxFilter, WithoutAWorkbookTheWorksheetsAreTakenByNumber) {
    // With no workbook, sheets follow the number in their file names, 1, 2, 10, and are named
    // Sheet plus that number. The rels file under worksheets/ is not a sheet.
    const QByteArray workbook = makePackage({
        {QStringLiteral("xl/worksheets/sheet10.xml"), sheet(QStringLiteral(R"(<c r="A1" t="inlineStr"><is><t>ten</t></is></c>)"))},
        {QStringLiteral("xl/worksheets/sheet1.xml"), sheet(QStringLiteral(R"(<c r="A1" t="inlineStr"><is><t>one</t></is></c>)"))},
        {QStringLiteral("xl/worksheets/sheet2.xml"), sheet(QStringLiteral(R"(<c r="A1" t="inlineStr"><is><t>two</t></is></c>)"))},
        {QStringLiteral("xl/worksheets/_rels/sheet1.xml.rels"), "<Relationships/>"},
    });
    const std::vector<Cell> expected{
        {"x0_A1", "Sheet1", "one", 0}, {"x1_A1", "Sheet2", "two", 1}, {"x2_A1", "Sheet10", "ten", 2}};
    EXPECT_EQ(cellsOf(XlsxDocument(workbook).cellSegments()), expected);
}

TEST(XlsxFilter, ASheetWithPrefixedElementsGetsPrefixedInlineStrings) {
    const QByteArray workbook = makePackage({{QStringLiteral("xl/worksheets/sheet1.xml"),
                                              R"(<x:worksheet xmlns:x="http://schemas.openxmlformats.org/spreadsheetml/2006/main">)"
                                              R"(<x:sheetData><x:row><x:c r="A1" t="inlineStr"><x:is><x:t>Hi</x:t></x:is></x:c>)"
                                              R"(</x:row></x:sheetData></x:worksheet>)"}});
    // The new inline string reuses the x: prefix that the sheet already uses. The target's leading
    // space survives through xml:space preserve.
    const QByteArray out = XlsxFilter().merge(workbook, textTargets({{"x0_A1", " سلام"}}), {}).bytes;
    EXPECT_TRUE(ZipPackage(out).read(QStringLiteral("xl/worksheets/sheet1.xml"))
                    .contains(QStringLiteral(R"(<x:c r="A1" t="inlineStr"><x:is><x:t xml:space="preserve"> سلام</x:t></x:is></x:c>)")
                                  .toUtf8()));
    EXPECT_EQ(XlsxDocument(out).cellSegments().at(0).text, QStringLiteral(" سلام"));
}

namespace {

// A g tag with the given id that holds one text run, matching the tags that import produces.
RunPtr g(const QString& id, const QString& text) {
    return makeInline(QStringLiteral("g"), {{QStringLiteral("id"), id}}, {makeText(text)});
}

// "text" for a text run, "<g r0>…</g>" for a tag (tags hold text only here).
QString describe(const RunList& runs) {
    QString out;
    for (const RunPtr& r : runs)
        out += r->isText() ? r->plainText()
                           : QStringLiteral("<g %1>%2</g>")
                                 .arg(static_cast<const InlineRun&>(*r).attribute(QStringLiteral("id")), r->plainText());
    return out;
}

// A sheet of three text cells: A1 a rich string with "due" bold, A2 a rich
// string of one look (its runs split by nothing visible), A3 a rich inline string.
QByteArray richWorkbook() {
    // In A2 the two runs list sz and i in different orders and one writes val="true", yet the
    // filter treats them as one look.
    return makePackage({
        {QStringLiteral("xl/sharedStrings.xml"),
         QStringLiteral(R"(<sst %1><si><r><t xml:space="preserve">Total </t></r><r><rPr><b/><sz val="11"/></rPr><t>due</t></r>)"
                        R"(<r><t xml:space="preserve"> today</t></r></si><si><r><rPr><sz val="11"/><i val="true"/></rPr>)"
                        R"(<t xml:space="preserve">Same </t></r><r><rPr><i/><sz val="11"/></rPr><t>look</t></r></si></sst>)")
             .arg(QLatin1String(kMain))
             .toUtf8()},
        {QStringLiteral("xl/worksheets/sheet1.xml"),
         sheet(QStringLiteral(R"(<c r="A1" t="s"><v>0</v></c><c r="A2" t="s"><v>1</v></c><c r="A3" t="inlineStr"><is>)"
                              R"(<r><rPr><u/></rPr><t>Read</t></r><r><t xml:space="preserve"> the notes first</t></r></is></c>)"))},
    });
}

}  // namespace

TEST(XlsxFilter, RichTextRunsFormattedApartAreTaggedAndWrittenBackAsRichInlineStrings) {
    const QByteArray workbook = richWorkbook();
    std::vector<std::pair<QString, QString>> segments, old;
    for (const XliffSourceItem& s : XlsxFilter().import(workbook).segments) segments.emplace_back(s.id, describe(s.runs));
    for (const XliffSourceItem& s : XlsxFilter().import(workbook, InlineTagRule::everyRun).segments)
        old.emplace_back(s.id, describe(s.runs));
    // A1 tags its bold middle run r1, the second of three runs. A2 stays plain. A3 tags its
    // underlined first run r0, the only run there with properties.
    const std::vector<std::pair<QString, QString>> expected{
        {"x0_A1", "Total <g r1>due</g> today"}, {"x0_A2", "Same look"}, {"x0_A3", "<g r0>Read</g> the notes first"}};
    EXPECT_EQ(segments, expected);
    const std::vector<std::pair<QString, QString>> plain{
        {"x0_A1", "Total due today"}, {"x0_A2", "Same look"}, {"x0_A3", "Read the notes first"}};
    EXPECT_EQ(old, plain) << "projects stored before keep plain cells";

    const FilterMerge out = XlsxFilter().merge(workbook,
                                               {{"x0_A1", {makeText("جمع "), g("r1", "سررسید"), makeText(" امروز")}},
                                                {"x0_A2", {makeText("همان ظاهر")}},
                                                {"x0_A3", {makeText("نخست "), g("r0", "یادداشت‌ها"), makeText(" را بخوانید")}}},
                                               keepingDirection());
    const QString xml = QString::fromUtf8(ZipPackage(out.bytes).read(QStringLiteral("xl/worksheets/sheet1.xml")));
    // A1's plain runs get no rPr and the tagged word takes the bold run's rPr as written. Every t
    // gets xml:space preserve, even without edge spaces.
    EXPECT_TRUE(xml.contains(QStringLiteral(
        R"(<c r="A1" t="inlineStr"><is><r><t xml:space="preserve">جمع </t></r><r><rPr><b/><sz val="11"/></rPr>)"
        R"(<t xml:space="preserve">سررسید</t></r><r><t xml:space="preserve"> امروز</t></r></is></c>)")))
        << xml.toStdString();
    EXPECT_TRUE(xml.contains(QStringLiteral(R"(<c r="A2" t="inlineStr"><is><r><rPr><sz val="11"/><i val="true"/></rPr>)"
                                            R"(<t xml:space="preserve">همان ظاهر</t></r></is></c>)")))
        << "one look keeps its font";
    // In A3 the tag now sits in the middle: runs follow the target's order, not the source's.
    EXPECT_TRUE(xml.contains(QStringLiteral(R"(<c r="A3" t="inlineStr"><is><r><t xml:space="preserve">نخست </t></r>)"
                                            R"(<r><rPr><u/></rPr><t xml:space="preserve">یادداشت‌ها</t></r>)"
                                            R"(<r><t xml:space="preserve"> را بخوانید</t></r></is></c>)")))
        << "an inline string's own runs give their formatting";
    EXPECT_TRUE(out.notes.isEmpty());

    // A plain target (a project stored before) goes into the dominant formatting, with a note.
    const FilterMerge plainMerge = XlsxFilter().merge(workbook, textTargets({{"x0_A1", "جمع سررسید امروز"}}), keepingDirection());
    EXPECT_TRUE(QString::fromUtf8(ZipPackage(plainMerge.bytes).read(QStringLiteral("xl/worksheets/sheet1.xml")))
                    .contains(QStringLiteral(R"(<c r="A1" t="inlineStr"><is><r><t xml:space="preserve">جمع سررسید امروز</t></r></is></c>)")));
    // The note names the cell whose tags were lost, and the merge still writes its plain text.
    EXPECT_EQ(plainMerge.notes, QStringList{messages::paragraphTagsLost(QStringLiteral("x0_A1"))});
    // Reading the merged workbook again gives the plain target back as A1's text.
    EXPECT_EQ(XlsxDocument(plainMerge.bytes).cellSegments().at(0).text, QStringLiteral("جمع سررسید امروز"));
}
