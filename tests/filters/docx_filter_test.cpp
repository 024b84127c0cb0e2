/*
 * Exercises DocxFilter's import and merge on small packages built in memory and on one fixture
 * package. Import turns each paragraph into a segment "p<index>" whose runs are plain text or <g
 * r<n>> tags. describe flattens those runs into one string so whole segments compare at once.
 * Merge tests pass targets keyed by segment id, mostly built by typed() from a translator's
 * placeholder text. They then read the rewritten body back through bodyOf or partTexts, and
 * compare each call's notes with the messages helpers.
 */
#include "filters/docx_filter.h"
#include "domain/inline_codec.h"
#include "domain/messages.h"
#include "filter_test_support.h"

using namespace lumo;
using namespace lumo::test;

namespace {

// Path of the main part; docxWithBody writes it and bodyOf and the partTexts checks read it back.
const QString kDocumentPart = QStringLiteral("word/document.xml");

// Declares both the w and m namespaces so math runs inside the body parse. The header1.xml entry
// gives the package a part besides the main one.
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

// Always sets xml:space="preserve", so leading and trailing spaces such as "Hello " survive the
// round trip.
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
        // A run that is not text is taken to be an InlineRun; its children are described
        // recursively, so g("r1", "Save") prints as "<g r1>Save</g>" and nested tags print nested.
        const auto& tag = static_cast<const InlineRun&>(*r);
        out += u'<' + tag.tag() + u' ' + tag.attribute(QStringLiteral("id")) + u'>' + describe(tag.children()) +
               QStringLiteral("</") + tag.tag() + u'>';
    }
    return out;
}

// Keeps the segments' order, so comparing the vectors also checks that segments come out in
// document order.
std::vector<std::pair<QString, QString>> describe(const std::vector<XliffSourceItem>& segments) {
    std::vector<std::pair<QString, QString>> out;
    for (const XliffSourceItem& s : segments) out.emplace_back(s.id, describe(s.runs));
    return out;
}

// The id is the source run index the merge looks up, e.g. "r3" for the fourth run of a paragraph.
RunPtr g(const QString& id, const QString& text) {
    return makeInline(QStringLiteral("g"), {{QStringLiteral("id"), id}}, {makeText(text)});
}

// The body of a merged package's main part, as printed.
QString bodyOf(const QByteArray& docx) {
    const QString xml = QString::fromUtf8(ZipPackage(docx).read(kDocumentPart));
    // Adding 8 skips the length of "<w:body>". lastIndexOf finds the closing tag, so the result is
    // exactly the paragraphs between the two.
    const qsizetype start = xml.indexOf(QStringLiteral("<w:body>")) + 8;
    return xml.mid(start, xml.lastIndexOf(QStringLiteral("</w:body>")) - start);
}

// A merge that leaves the paragraphs' direction alone (the direction has tests of its own).
MergeRequest keepingDirection() { return MergeRequest{QStringLiteral("a.docx"), QStringLiteral("fa"), {true, false}}; }

// The sentence of five runs: "Settings" italic and red, "Save" bold, the rest plain.
const QString kItalicRed = QStringLiteral(R"(<w:rPr><w:i/><w:color w:val="FF0000"/></w:rPr>)");
const QString kBold = QStringLiteral("<w:rPr><w:b/></w:rPr>");
QString plainRun(const QString& text) { return QStringLiteral(R"(<w:r><w:t xml:space="preserve">%1</w:t></w:r>)").arg(text); }
// Unlike plainRun, this writes no xml:space attribute, and the merge expectations below reproduce
// this exact form.
QString formattedRun(const QString& properties, const QString& text) {
    return QStringLiteral("<w:r>%1<w:t>%2</w:t></w:r>").arg(properties, text);
}
// Run indices: r0 "Open the ", r1 "Settings", r2 " dialog and choose ", r3 "Save", r4 " to keep
// your changes.".
const QString kSettingsParagraph = para(plainRun("Open the ") + formattedRun(kItalicRed, "Settings") +
                                        plainRun(" dialog and choose ") + formattedRun(kBold, "Save") +
                                        plainRun(" to keep your changes."));

// The target a translator types against the source's placeholders, read as the editor reads it.
RunList typed(const RunList& source, const QString& text) {
    // Placeholders are numbered in the order tags appear in the source, so in the settings
    // paragraph [[1]] maps to r1 and [[2]] to r3. On a decode failure the error text is reported
    // and an empty RunList comes back, so the test keeps going.
    const InlineDecodeResult decoded = InlineCodec::fromRuns(source).decode(text);
    EXPECT_TRUE(decoded.ok()) << decoded.error.value_or(QString()).toStdString();
    return decoded.runs.value_or(RunList{});
}

}  // namespace

// The three plain runs share the dominant formatting and become bare text. Only r1 and r3 become
// tags, keeping their source indices, hence the gap. The note names paragraph "0" with 2 runs
// formatted apart, and the all-plain paragraph gets none. Under everyRun every run is tagged and
// each paragraph gets a note with its run count, 5 and 2.
TEST(DocxFilter, ASentenceWithTwoFormattedWordsGetsTwoTagsNotFive) {
    const QByteArray source = docxWithBody(kSettingsParagraph + para(plainRun("Plain ") + plainRun("text.")));
    const FilterImport byFormatting = DocxFilter().import(source);
    const std::vector<std::pair<QString, QString>> expected{
        {"p0", "Open the <g r1>Settings</g> dialog and choose <g r3>Save</g> to keep your changes."},
        {"p1", "Plain text."}};
    EXPECT_EQ(describe(byFormatting.segments), expected) << "a paragraph of one formatting is plain";
    EXPECT_EQ(byFormatting.notes, QStringList{messages::paragraphRunsFormattedApart(QStringLiteral("0"), 2)});

    // Projects stored before keep every run tagged.
    const FilterImport everyRun = DocxFilter().import(source, InlineTagRule::everyRun);
    const std::vector<std::pair<QString, QString>> old{
        {"p0",
         "<g r0>Open the </g><g r1>Settings</g><g r2> dialog and choose </g><g r3>Save</g><g r4> to keep your changes.</g>"},
        {"p1", "<g r0>Plain </g><g r1>text.</g>"}};
    EXPECT_EQ(describe(everyRun.segments), old);
    EXPECT_EQ(everyRun.notes, (QStringList{messages::docxParagraphRunsTagged(QStringLiteral("0"), 5),
                                           messages::docxParagraphRunsTagged(QStringLiteral("1"), 2)}));
}

// noteAdded says whether the merge should report paragraphTagsLost for paragraph "0".
struct SettingsCase {
    const char* name;
    RunList target;
    QString paragraph;  // the merged paragraph as printed
    bool noteAdded;
};

// Each case merges only p0 and compares the printed paragraph. Tagged text goes into a run with
// its tag's formatting, and untagged text goes into plain runs. When the order changes, plain runs
// are copied wherever plain text comes again. A target with no tag collapses into one plain run
// and adds the note. Text under an unknown tag such as r9 joins the neighbouring plain text,
// giving "الف ب ".
TEST(DocxFilter, TaggedWordsKeepTheirFormattingAndTheRestTakesTheDominantOne) {
    const QByteArray source = docxWithBody(kSettingsParagraph);
    const RunList sourceRuns = DocxFilter().import(source).segments.at(0).runs;
    const QString inOrder = para(plainRun("پنجره‌ی ") + formattedRun(kItalicRed, "تنظیمات") +
                                 plainRun(" را باز کنید و برای نگه‌داشتن تغییرات ") + formattedRun(kBold, "ذخیره") +
                                 plainRun(" را برگزینید."));
    const std::vector<SettingsCase> cases{
        {"tags of the new rule around the translated words",
         typed(sourceRuns, "پنجره‌ی [[1]]تنظیمات[[/1]] را باز کنید و برای نگه‌داشتن تغییرات [[2]]ذخیره[[/2]] را برگزینید."),
         inOrder, false},
        {"a target of a project stored under the every-run rule",
         {g("r0", "پنجره‌ی "), g("r1", "تنظیمات"), g("r2", " را باز کنید و برای نگه‌داشتن تغییرات "), g("r3", "ذخیره"),
          g("r4", " را برگزینید.")},
         inOrder, false},
        {"tagged words in another order: the runs follow the target, copies where a formatting comes again",
         typed(sourceRuns, "[[2]]ذخیره[[/2]] را پس از باز کردن [[1]]تنظیمات[[/1]] بزنید."),
         para(formattedRun(kBold, "ذخیره") + plainRun(" را پس از باز کردن ") + formattedRun(kItalicRed, "تنظیمات") +
              plainRun(" بزنید.")),
         false},
        {"no tag left: the whole translation in the dominant formatting",
         {makeText("پنجره‌ی تنظیمات را باز کنید.")},
         para(plainRun("پنجره‌ی تنظیمات را باز کنید.")), true},
        {"a tag naming no run: its text in the dominant formatting",
         {makeText("الف "), g("r9", "ب"), makeText(" "), g("r3", "ج")},
         para(plainRun("الف ب ") + formattedRun(kBold, "ج")), false},
    };
    for (const SettingsCase& c : cases) {
        SCOPED_TRACE(c.name);
        const FilterMerge out = DocxFilter().merge(source, {{QStringLiteral("p0"), c.target}}, keepingDirection());
        EXPECT_EQ(bodyOf(out.bytes), c.paragraph);
        EXPECT_EQ(out.notes, c.noteAdded ? QStringList{messages::paragraphTagsLost(QStringLiteral("0"))} : QStringList{});
    }
}

// Indices: r0 "Check ", r1 "the", r2 bold space, r3 "list", r4 " now", r5 "!", r6 underlined
// space, r7 "ok". r0 and r1 differ only by language and revision id, so they count as plain. The
// bold space r2 shows no bold and also counts as plain. r4 and r5 spell bold two ways, so they
// join under the first id, r4. An underline is visible on a space, so r6 stays a tag.
TEST(DocxFilter, RunsThatLookAlikeCountAsOne) {
    // Split by spelling language, revision ids and a bold written two ways;
    // a lone space in bold between plain runs shows nothing of the bold.
    const QString body = para(QStringLiteral(R"(<w:r w:rsidR="001"><w:rPr><w:lang w:val="en-US"/></w:rPr><w:t xml:space="preserve">Check </w:t></w:r>)"
                                             R"(<w:r w:rsidR="002"><w:t>the</w:t></w:r>)") +
                              formattedRun(kBold, " ") + plainRun("list") +
                              formattedRun(QStringLiteral(R"(<w:rPr><w:b w:val="true"/><w:lang w:val="en-GB"/></w:rPr>)"), " now") +
                              formattedRun(QStringLiteral(R"(<w:rPr><w:b w:val="1"/></w:rPr>)"), "!") +
                              formattedRun(QStringLiteral(R"(<w:rPr><w:u w:val="single"/></w:rPr>)"), " ") + plainRun("ok"));
    const FilterImport r = DocxFilter().import(docxWithBody(body));
    ASSERT_EQ(r.segments.size(), 1u);
    EXPECT_EQ(describe(r.segments[0].runs), QStringLiteral("Check the list<g r4> now!</g><g r6> </g>ok"))
        << "adjacent bold runs are one tag; an underlined space shows its underline";

    // Text for the dominant formatting never lands in the bold space, even
    // when a target of the every-run rule names it.
    const QByteArray spaced = docxWithBody(para(plainRun("Press") + formattedRun(kBold, " ") + formattedRun(kBold, "Save")));
    EXPECT_EQ(describe(DocxFilter().import(spaced).segments.at(0).runs), QStringLiteral("Press <g r2>Save</g>"));
    const FilterMerge out =
        DocxFilter().merge(spaced, {{QStringLiteral("p0"), {g("r1", " "), g("r0", "بزنید"), g("r2", "ذخیره")}}}, keepingDirection());
    EXPECT_EQ(bodyOf(out.bytes), para(plainRun(" بزنید") + formattedRun(kBold, "ذخیره")));
}

// The field's runs, from begin to end, form one tag r1 whose text is its result runs' texts "3"
// and "a". The instrText is not a w:t, so partTexts never lists it.
TEST(DocxFilter, AFieldsResultIsOneTagThatTakesItsTranslationOrKeepsItsText) {
    // "See page 3 of the guide." with the page number a PAGEREF field of two result runs.
    const QString field = QStringLiteral(
        R"(<w:r><w:fldChar w:fldCharType="begin"/></w:r><w:r><w:instrText xml:space="preserve"> PAGEREF x </w:instrText></w:r>)"
        R"(<w:r><w:fldChar w:fldCharType="separate"/></w:r><w:r><w:t>3</w:t></w:r><w:r><w:t>a</w:t></w:r>)"
        R"(<w:r><w:fldChar w:fldCharType="end"/></w:r>)");
    const QByteArray source = docxWithBody(para(plainRun("See page ") + field + plainRun(" of the guide.")));
    const FilterImport r = DocxFilter().import(source);
    ASSERT_EQ(r.segments.size(), 1u);
    EXPECT_EQ(describe(r.segments[0].runs), QStringLiteral("See page <g r1>3a</g> of the guide."));
    // Merges a typed target into p0 and returns the texts of the main part's "t" elements in
    // document order.
    const auto merged = [&](const QString& typedText) {
        return partTexts(DocxFilter().merge(source, {{"p0", typed(r.segments[0].runs, typedText)}}, keepingDirection()).bytes,
                         kDocumentPart, "t");
    };
    EXPECT_EQ(merged("صفحه‌ی [[1]]۳[[/1]] راهنما را ببینید."), (std::vector<QString>{"صفحه‌ی ", "۳", "", " راهنما را ببینید."}))
        << "the field's first result run takes the tag's text, its other runs are emptied";
    const FilterMerge untagged = DocxFilter().merge(source, {{"p0", {makeText("راهنما را ببینید.")}}}, keepingDirection());
    // With no tag, the target's text goes into the first plain run, and the trailing plain run
    // drops out of the listed texts.
    EXPECT_EQ(partTexts(untagged.bytes, kDocumentPart, "t"), (std::vector<QString>{"راهنما را ببینید.", "3", "a"}))
        << "a field whose tag was dropped keeps its result; its runs are never removed";
}

// The run inside w:hyperlink becomes tag r1. On merge its translated text is written inside the
// same hyperlink, keeping r:id, while the plain text fills the runs outside it.
TEST(DocxFilter, LinksAreTaggedAndTheirWordsStayInTheLink) {
    const QString body = QStringLiteral(
        R"(<w:p><w:r><w:t xml:space="preserve">Visit </w:t></w:r><w:hyperlink r:id="rId5"><w:r><w:t>our site</w:t></w:r>)"
        R"(</w:hyperlink><w:r><w:t xml:space="preserve"> for more.</w:t></w:r></w:p>)");
    const QByteArray source = docxWithBody(body);
    const FilterImport r = DocxFilter().import(source);
    ASSERT_EQ(r.segments.size(), 1u);
    EXPECT_EQ(describe(r.segments[0].runs), QStringLiteral("Visit <g r1>our site</g> for more."));
    const FilterMerge out = DocxFilter().merge(
        source, {{QStringLiteral("p0"), typed(r.segments[0].runs, "برای آگاهی بیشتر به [[1]]وبگاه ما[[/1]] بروید.")}},
        keepingDirection());
    EXPECT_EQ(bodyOf(out.bytes),
              QStringLiteral(R"(<w:p><w:r><w:t xml:space="preserve">برای آگاهی بیشتر به </w:t></w:r><w:hyperlink r:id="rId5">)"
                             R"(<w:r><w:t>وبگاه ما</w:t></w:r></w:hyperlink><w:r><w:t xml:space="preserve"> بروید.</w:t></w:r></w:p>)"));
}

TEST(DocxFilter, ReadsADocumentWrittenByLibreOffice) {
    // Body ids are p<index>, header ids h0_p<index> and footer ids f0_p<index>. Table cells are
    // numbered as paragraphs, in row order.
    const FilterImport r = DocxFilter().import(fixtureBytes(QStringLiteral("report.docx")));
    const std::vector<std::pair<QString, QString>> expected{
        {"p0", "Annual Results"},
        {"p1", "Sales grew in every region this year."},
        {"p2", "Please read the <g r1>important</g> notes <g r3>carefully</g>."},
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
    EXPECT_EQ(r.notes, QStringList{messages::paragraphRunsFormattedApart(QStringLiteral("2"), 2)});
    EXPECT_EQ(describe(DocxFilter().import(fixtureBytes(QStringLiteral("report.docx")), InlineTagRule::everyRun).segments[2].runs),
              QStringLiteral("<g r0>Please read the </g><g r1>important</g><g r2> notes </g><g r3>carefully</g><g r4>.</g>"));
}

TEST(DocxFilter, EveryParagraphCountsTowardsTheIndexWithOrWithoutText) {
    // The blank first paragraph, the self-closed <w:p/> and the empty run give no text, but each
    // paragraph still takes an index. So "Hi" is p1 and "Bye" is p3.
    const QString body = para(run(QStringLiteral("   "))) + para(run(QStringLiteral("Hi"))) + QStringLiteral("<w:p/>") +
                         para(run(QString()) + run(QStringLiteral("Bye")));
    const FilterImport r = DocxFilter().import(docxWithBody(body));
    const std::vector<std::pair<QString, QString>> expected{{"p1", "Hi"}, {"p3", "Bye"}};
    EXPECT_EQ(describe(r.segments), expected);
    const std::vector<std::pair<QString, QString>> everyRun{{"p1", "Hi"}, {"p3", "<g r1>Bye</g>"}};
    EXPECT_EQ(describe(DocxFilter().import(docxWithBody(body), InlineTagRule::everyRun).segments), everyRun)
        << "an empty run gives no tag, so the numbers have a gap";
}

// The text box's paragraph appears twice. Inside the outer paragraph it is tag r1, beside the
// formula's run r2, and it is also its own segment, p1, after the outer one.
TEST(DocxFilter, TextBoxAndMathRunsBelongToTheEnclosingParagraphToo) {
    const QString body = QStringLiteral(
        "<w:p><w:r><w:t>Outer</w:t></w:r><w:r><w:pict><w:txbxContent><w:p><w:r><w:t>Inner</w:t></w:r></w:p>"
        "</w:txbxContent></w:pict></w:r><m:oMath><m:r><m:t>x</m:t></m:r></m:oMath></w:p>");
    const FilterImport r = DocxFilter().import(docxWithBody(body));
    const std::vector<std::pair<QString, QString>> expected{{"p0", "Outer<g r1>Inner</g><g r2>x</g>"}, {"p1", "Inner"}};
    EXPECT_EQ(describe(r.segments), expected) << "the text box and the formula are formatted apart from the paragraph";

    // The outer paragraph's target leaves the text box and the formula where
    // they were when it drops their tags; the text box's own target fills it.
    const QByteArray merged =
        DocxFilter()
            .merge(docxWithBody(body), {{"p0", {makeText("بیرون")}}, {"p1", {makeText("درون")}}}, keepingDirection())
            .bytes;
    // The "t" match catches both w:t and m:t, which is why the formula's "x" is listed.
    EXPECT_EQ(partTexts(merged, kDocumentPart, "t"), (std::vector<QString>{"بیرون", "درون", "x"}));
}

TEST(DocxFilter, MalformedUtf8IsReplacedNotRefused) {
    // Byte E9 cannot begin a valid UTF-8 sequence here. Import substitutes U+FFFD instead of
    // failing the whole package.
    QByteArray xml = QByteArrayLiteral(
        "<w:document xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\"><w:body><w:p><w:r>"
        "<w:t>caf\xE9</w:t></w:r></w:p></w:body></w:document>");
    const FilterImport r = DocxFilter().import(makePackage({{kDocumentPart, xml}}));
    ASSERT_EQ(r.segments.size(), 1u);
    EXPECT_EQ(describe(r.segments[0].runs), QStringLiteral("caf\uFFFD"));
}

// A greeting in two runs ("Hello " plain, "world" bold) receiving different targets.
struct GreetingCase {
    const char* name;
    RunList target;
    std::vector<QString> runTexts;  // the texts of the paragraph's runs after the merge, in order
    bool noteAdded;
};

TEST(DocxFilter, TargetsAreWrittenIntoTheRunsOfTheirTagsInTheTargetsOrder) {
    // With r0 repeated, the first r0 text "a" and the unknown r9 text "b" share run 0 as "ab". The
    // second r0 text "d" gets its own run after "c". An id-less tag is read through to its
    // children.
    const std::vector<GreetingCase> cases{
        {"both tags", {g("r0", "سلام "), g("r1", "دنیا")}, {"سلام ", "دنیا"}, false},
        {"tags moved: the words follow the target", {g("r1", "دنیا"), g("r0", " سلام")}, {"دنیا", " سلام"}, false},
        {"no tag left", {makeText("سلام دنیا")}, {"سلام دنیا"}, true},
        {"text outside the tags", {makeText("«"), g("r0", "سلام "), g("r1", "دنیا»")}, {"«سلام ", "دنیا»"}, false},
        {"tag twice, unknown tag", {g("r0", "a"), g("r9", "b"), g("r1", "c"), g("r0", "d")}, {"ab", "c", "d"}, false},
        {"tag inside an anonymous tag", {makeInline("x", {}, {g("r1", "b"), makeText("c")})}, {"b", "c"}, false},
    };
    const QByteArray source = docxWithBody(para(run(QStringLiteral("Hello ")) + formattedRun(kBold, "world")));
    for (const GreetingCase& c : cases) {
        SCOPED_TRACE(c.name);
        // An empty MergeRequest is passed here, unlike keepingDirection().
        const FilterMerge out = DocxFilter().merge(source, {{QStringLiteral("p0"), c.target}}, {});
        EXPECT_EQ(partTexts(out.bytes, kDocumentPart, "t"), c.runTexts);
        EXPECT_EQ(out.notes, c.noteAdded ? QStringList{messages::paragraphTagsLost(QStringLiteral("0"))} : QStringList{});
    }
}

TEST(DocxFilter, WrittenTextsKeepTheirSpacesAndTheXmlReadable) {
    const QByteArray out = DocxFilter()
                               .merge(docxWithBody(QStringLiteral("<w:p><w:r><w:t>Hello</w:t></w:r></w:p>")),
                                      {{QStringLiteral("p0"), {makeText("سلام\x01 \r")}}}, {})
                               .bytes;
    const QByteArray xml = ZipPackage(out).read(kDocumentPart);
    // U+0001 cannot appear in XML 1.0 and is dropped. The carriage return is written as &#13;
    // because a literal CR would be normalised to a line feed when the XML is parsed.
    EXPECT_TRUE(xml.contains(QStringLiteral(R"(<w:t xml:space="preserve">سلام &#13;</w:t>)").toUtf8())) << xml.constData();
    // Read back, the carriage return is still there and the control character is gone.
    ASSERT_EQ(DocxFilter().import(out).segments.size(), 1u);
    EXPECT_EQ(describe(DocxFilter().import(out).segments[0].runs), QStringLiteral("سلام \r"));
}

TEST(DocxFilter, TargetsThatNameNoParagraphOrAreBlankChangeNothing) {
    const QByteArray source = docxWithBody(para(run(QStringLiteral("Hello"))));
    // Ignored targets: a blank text, an empty run list, a paragraph past the end, a wrong prefix,
    // a negative index, a missing number and a doubled prefix.
    const UnitTargets targets{{"p0", {makeText("   ")}}, {"p0", {}},  {"p7", {makeText("x")}}, {"x0", {makeText("x")}},
                              {"p-1", {makeText("x")}},  {"p", {makeText("x")}}, {"pp0", {makeText("x")}}};
    // Equal bytes show the input is handed back unchanged, not re-zipped.
    EXPECT_EQ(DocxFilter().merge(source, targets, {}).bytes, source) << "the package is not rewritten when nothing changed";
}

TEST(DocxFilter, MergeRewritesOnlyTheMainPartAndAlwaysStartsFromTheOriginal) {
    const QByteArray source = fixtureBytes(QStringLiteral("report.docx"));
    const DocxFilter filter;
    // changedEntries shows that only word/document.xml differs from the source.
    const QByteArray first = filter.merge(source, {{"p1", {makeText("اول")}}, {"p4", {makeText("منطقه")}}}, {}).bytes;
    EXPECT_EQ(changedEntries(source, first), std::vector<QString>{kDocumentPart});

    // Merging twice gives what merging once with the second targets gives:
    // p4, translated only the first time, has its source again.
    const UnitTargets second{{"p1", {makeText("فروش در همه‌ی مناطق رشد کرد.")}}};
    // The merge starts from source again, not from first, so p4's earlier translation must not
    // carry over.
    const QByteArray again = filter.merge(source, second, {}).bytes;
    EXPECT_EQ(partTexts(again, kDocumentPart, "t").at(1), QStringLiteral("فروش در همه‌ی مناطق رشد کرد."));
    // Positions 1 and 7 of the main part's texts are p1's and p4's in this fixture.
    EXPECT_EQ(partTexts(again, kDocumentPart, "t").at(7), QStringLiteral("Region"));
    EXPECT_EQ(filter.merge(source, second, {}).bytes, again) << "the same targets give the same bytes";
}
