/*
 * Tests the slide filter. import turns each slide paragraph and speaker-notes paragraph into a
 * segment with ids such as s0_p1 or n0_p0, and merge writes translated runs back into only the
 * slides that change. Decks come from a fixture or from makePackage with small slides built by
 * slideXml and para. Runs are compared as text through describe, where a tagged run prints as <g
 * id>…</g>, so the tests show which runs import marks as formatted apart and which formatting
 * merge gives the translated words.
 */
#include "domain/messages.h"
#include "filter_test_support.h"
#include "filters/pptx_filter.h"

using namespace lumo;
using namespace lumo::test;

namespace {

// Wraps the paragraph markup in a slide with one shape and declares the a: and p: namespaces, so
// the prefixed names parse.
QByteArray slideXml(const QString& paragraphs) {
    return (QStringLiteral(R"(<p:sld xmlns:a="http://schemas.openxmlformats.org/drawingml/2006/main" )"
                           R"(xmlns:p="http://schemas.openxmlformats.org/presentationml/2006/main"><p:cSld><p:spTree>)"
                           R"(<p:sp><p:txBody>)") +
            paragraphs + QStringLiteral("</p:txBody></p:sp></p:spTree></p:cSld></p:sld>"))
        .toUtf8();
}

// One a:p with one run per string. Strings are inserted raw, so they must not contain markup
// characters.
QString para(const QStringList& runs) {
    QString out = QStringLiteral("<a:p>");
    for (const QString& r : runs) out += QStringLiteral("<a:r><a:t>%1</a:t></a:r>").arg(r);
    return out + QStringLiteral("</a:p>");
}

// Pairs each segment id with its runs flattened to plain text, which drops any tag structure.
std::vector<std::pair<QString, QString>> idsAndTexts(const std::vector<XliffSourceItem>& segments) {
    std::vector<std::pair<QString, QString>> out;
    for (const auto& s : segments) out.emplace_back(s.id, plainText(s.runs));
    return out;
}

TEST(PptxFilter, ReadsADeckWrittenByLibreOffice) {
    const FilterImport r = PptxFilter().import(fixtureBytes(QStringLiteral("deck.pptx")));
    // Slide index 0 gives the s0_ prefix and its notes n0_; p counts paragraphs inside the part,
    // starting at 0.
    const std::vector<std::pair<QString, QString>> expected{{"s0_p0", "Welcome to the launch"},
                                                            {"s0_p1", "Our new product ships today"},
                                                            {"s0_p2", "Questions are welcome"},
                                                            {"n0_p0", "Speaker note stays English"},
                                                            {"s1_p0", "Pricing and availability"}};
    EXPECT_EQ(idsAndTexts(r.segments), expected) << "a slide's speaker notes follow it";
}

TEST(PptxFilter, SlidesAreOrderedByTheirNumberAndBlankParagraphsKeepTheirIndex) {
    // slide10 is listed before slide1 and a .rels file sits under slides/. Slides are therefore
    // ordered by the number in the file name, 1, 2, 10, and the rels file is not a slide.
    const QByteArray deck = makePackage({
        {QStringLiteral("ppt/slides/slide10.xml"), slideXml(para({"ten"}))},
        {QStringLiteral("ppt/slides/_rels/slide1.xml.rels"), "<Relationships/>"},
        {QStringLiteral("ppt/slides/slide2.xml"), slideXml(para({" "}) + QStringLiteral("<a:p/>") + para({"two ", "b"}))},
        {QStringLiteral("ppt/slides/slide1.xml"), slideXml(para({"one"}))},
        {QStringLiteral("ppt/notesSlides/notesSlide1.xml"), slideXml(para({"note"}))},
    });
    const PptxDocument document(deck);
    // Slide 2's first paragraph is one space and its second is empty, so neither gives a segment,
    // yet the third keeps the id p2. Its runs "two " and "b" join into "two b". The notes part
    // adds no segment in this package.
    const std::vector<std::pair<QString, QString>> expected{{"s0_p0", "one"}, {"s1_p2", "two b"}, {"s2_p0", "ten"}};
    EXPECT_EQ(idsAndTexts(document.segments().segments), expected);
    EXPECT_EQ(document.slides().at(2).part.path, QStringLiteral("ppt/slides/slide10.xml"));
}

// "text" for a text run, "<g r0>…</g>" for a tag.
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

// The first paragraph of a slide of a merged deck, as printed.
QString firstParagraph(const QByteArray& deck) {
    const QString xml = QString::fromUtf8(ZipPackage(deck).read(QStringLiteral("ppt/slides/slide1.xml")));
    const qsizetype start = xml.indexOf(QStringLiteral("<a:p>"));
    return xml.mid(start, xml.indexOf(QStringLiteral("</a:p>")) + 6 - start);
}

MergeRequest keepingDirection() { return MergeRequest{QStringLiteral("deck.pptx"), QStringLiteral("fa"), {true, false}}; }

// A g tag with the given id that holds one text run, the shape import gives to runs formatted
// apart.
RunPtr g(const QString& id, const QString& text) {
    return makeInline(QStringLiteral("g"), {{QStringLiteral("id"), id}}, {makeText(text)});
}

// Press and now differ from Save only in language and a dirty mark, while Save is bold. Only Save
// should become a tag, r1, since runs are counted from 0.
const QString kPressSave = QStringLiteral(
    R"(<a:p><a:r><a:rPr lang="en-US" dirty="0"/><a:t>Press </a:t></a:r><a:r><a:rPr lang="en-US" b="1"/><a:t>Save</a:t></a:r>)"
    R"(<a:r><a:rPr lang="en-GB"/><a:t> now</a:t></a:r></a:p>)");

}  // namespace

TEST(PptxFilter, RunsFormattedApartAreTaggedAndAParagraphOfOneFormattingStaysPlain) {
    // In the second paragraph the runs differ only in language, an err mark and attribute order,
    // so it stays plain. The third paragraph ends in a slide-number field.
    const QByteArray deck = makePackage({{QStringLiteral("ppt/slides/slide1.xml"),
                                          slideXml(kPressSave +
                                                   QStringLiteral(R"(<a:p><a:r><a:rPr lang="en-US" sz="2400"/><a:t>One </a:t></a:r>)"
                                                                  R"(<a:r><a:rPr sz="2400" lang="de-DE" err="1"/><a:t>look</a:t></a:r></a:p>)"
                                                                  R"(<a:p><a:r><a:rPr lang="en-US"/><a:t>Slide </a:t></a:r>)"
                                                                  R"(<a:fld id="{1}" type="slidenum"><a:rPr lang="en-US"/><a:t>3</a:t></a:fld></a:p>)"))}});
    std::vector<std::pair<QString, QString>> segments;
    for (const XliffSourceItem& s : PptxFilter().import(deck).segments) segments.emplace_back(s.id, describe(s.runs));
    const std::vector<std::pair<QString, QString>> expected{
        {"s0_p0", "Press <g r1>Save</g> now"}, {"s0_p1", "One look"}, {"s0_p2", "Slide <g r1>3</g>"}};
    EXPECT_EQ(segments, expected) << "language and proofing marks are not formatting; a field is a tag";
    // With InlineTagRule::everyRun the same deck yields no tags at all.
    std::vector<std::pair<QString, QString>> old;
    for (const XliffSourceItem& s : PptxFilter().import(deck, InlineTagRule::everyRun).segments)
        old.emplace_back(s.id, describe(s.runs));
    const std::vector<std::pair<QString, QString>> plain{{"s0_p0", "Press Save now"}, {"s0_p1", "One look"}, {"s0_p2", "Slide 3"}};
    EXPECT_EQ(old, plain) << "projects stored before keep plain paragraphs";
}

TEST(PptxFilter, BoldLandsOnTheTaggedWordsAndTheRestTakesTheDominantFormatting) {
    const QByteArray deck = makePackage({{QStringLiteral("ppt/slides/slide1.xml"), slideXml(kPressSave)}});
    // Tagged text goes into a run with Save's bold properties, and the untagged rest takes the
    // trailing run's properties. A plain target goes whole into the first run's properties and
    // adds the tags-lost note. xml:space="preserve" appears only on text with a leading or
    // trailing space.
    const struct {
        const char* name;
        RunList target;
        QString paragraph;
        bool noteAdded;
    } cases[]{
        {"the tag around the translated word",
         {g("r1", "ذخیره"), makeText(" را اکنون بزنید.")},
         R"(<a:p><a:r><a:rPr lang="en-US" b="1"/><a:t>ذخیره</a:t></a:r><a:r><a:rPr lang="en-GB"/>)"
         R"(<a:t xml:space="preserve"> را اکنون بزنید.</a:t></a:r></a:p>)",
         false},
        {"a plain target (a project stored before): all in the dominant formatting",
         {makeText("اکنون ذخیره را بزنید.")},
         R"(<a:p><a:r><a:rPr lang="en-US" dirty="0"/><a:t>اکنون ذخیره را بزنید.</a:t></a:r></a:p>)", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Only s0_p0 is targeted, so the other paragraphs keep their source text.
        const FilterMerge out = PptxFilter().merge(deck, {{QStringLiteral("s0_p0"), c.target}}, keepingDirection());
        EXPECT_EQ(firstParagraph(out.bytes), c.paragraph);
        EXPECT_EQ(out.notes, c.noteAdded ? QStringList{messages::paragraphTagsLost(QStringLiteral("s0_p0"))} : QStringList{});
    }
}

TEST(PptxFilter, MergeWritesTheTargetsIntoTheChangedSlidesOnly) {
    const QByteArray source = fixtureBytes(QStringLiteral("deck.pptx"));
    // The whitespace-only s0_p2, the unknown paragraph p9, the unknown slide s7 and the malformed
    // id s0_p0x are all ignored. Only p0 and p1 change, so slide1.xml is the only entry that
    // differs.
    const QByteArray out = PptxFilter()
                               .merge(source,
                                      textTargets({{"s0_p1", "محصول جدید ما امروز عرضه می‌شود"},
                                                   {"s0_p2", "   "},
                                                   {"s0_p9", "no such paragraph"},
                                                   {"s7_p0", "no such slide"},
                                                   {"s0_p0x", "bad id"},
                                                   {"s0_p0", "به رونمایی خوش آمدید"}}),
                                      {})
                               .bytes;
    EXPECT_EQ(changedEntries(source, out), std::vector<QString>{QStringLiteral("ppt/slides/slide1.xml")});
    const std::vector<QString> expected{"به رونمایی خوش آمدید", "محصول جدید ما امروز عرضه می‌شود", "Questions are welcome"};
    EXPECT_EQ(partTexts(out, QStringLiteral("ppt/slides/slide1.xml"), "t"), expected)
        << "a plain target of a paragraph with a bold run is written in its dominant formatting";

    // The paragraph's bold run, tagged, takes the words its tag holds.
    const QByteArray tagged = PptxFilter()
                                  .merge(source,
                                         {{QStringLiteral("s0_p1"), {makeText("محصول "), g("r1", "جدید"),
                                                                    makeText(" ما امروز عرضه می‌شود")}}},
                                         {})
                                  .bytes;
    const QString slide = QStringLiteral("ppt/slides/slide1.xml");
    EXPECT_TRUE(ZipPackage(tagged).read(slide).contains(QStringLiteral(R"(<a:t xml:space="preserve">محصول </a:t>)").toUtf8()));
    // Each run's bold value with its text.
    std::vector<std::pair<QString, QString>> runs;
    // Reads back every a:r with its b attribute. The fixture writes b="0" on its plain runs, so
    // each run lists 0 or 1.
    const auto xml = parseXmlPart(ZipPackage(tagged).read(slide), slide);
    for (const pugi::xml_node& r : elementsNamed(*xml, "r"))
        runs.emplace_back(attributeValue(childNamed(r, "rPr"), "b"), textOf(childNamed(r, "t")));
    const std::vector<std::pair<QString, QString>> expected2{
        {"0", "Welcome to the launch"}, {"0", "محصول "}, {"1", "جدید"}, {"0", " ما امروز عرضه می‌شود"}, {"0", "Questions are welcome"}};
    // The source's bold run is split around the tagged word: the text before and after it keeps
    // b=0 and only the tag's word is bold.
    EXPECT_EQ(runs, expected2);
}
