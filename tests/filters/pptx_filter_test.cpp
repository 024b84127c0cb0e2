#include "filter_test_support.h"
#include "filters/pptx_filter.h"

using namespace lumo;
using namespace lumo::test;

namespace {

QByteArray slideXml(const QString& paragraphs) {
    return (QStringLiteral(R"(<p:sld xmlns:a="http://schemas.openxmlformats.org/drawingml/2006/main" )"
                           R"(xmlns:p="http://schemas.openxmlformats.org/presentationml/2006/main"><p:cSld><p:spTree>)"
                           R"(<p:sp><p:txBody>)") +
            paragraphs + QStringLiteral("</p:txBody></p:sp></p:spTree></p:cSld></p:sld>"))
        .toUtf8();
}

QString para(const QStringList& runs) {
    QString out = QStringLiteral("<a:p>");
    for (const QString& r : runs) out += QStringLiteral("<a:r><a:t>%1</a:t></a:r>").arg(r);
    return out + QStringLiteral("</a:p>");
}

std::vector<std::pair<QString, QString>> idsAndTexts(const std::vector<XliffSourceItem>& segments) {
    std::vector<std::pair<QString, QString>> out;
    for (const auto& s : segments) out.emplace_back(s.id, plainText(s.runs));
    return out;
}

}  // namespace

TEST(PptxFilter, ReadsADeckWrittenByLibreOffice) {
    const FilterImport r = PptxFilter().import(fixtureBytes(QStringLiteral("deck.pptx")));
    const std::vector<std::pair<QString, QString>> expected{{"s0_p0", "Welcome to the launch"},
                                                            {"s0_p1", "Our new product ships today"},
                                                            {"s0_p2", "Questions are welcome"},
                                                            {"n0_p0", "Speaker note stays English"},
                                                            {"s1_p0", "Pricing and availability"}};
    EXPECT_EQ(idsAndTexts(r.segments), expected) << "a slide's speaker notes follow it";
}

TEST(PptxFilter, SlidesAreOrderedByTheirNumberAndBlankParagraphsKeepTheirIndex) {
    const QByteArray deck = makePackage({
        {QStringLiteral("ppt/slides/slide10.xml"), slideXml(para({"ten"}))},
        {QStringLiteral("ppt/slides/_rels/slide1.xml.rels"), "<Relationships/>"},
        {QStringLiteral("ppt/slides/slide2.xml"), slideXml(para({" "}) + QStringLiteral("<a:p/>") + para({"two ", "b"}))},
        {QStringLiteral("ppt/slides/slide1.xml"), slideXml(para({"one"}))},
        {QStringLiteral("ppt/notesSlides/notesSlide1.xml"), slideXml(para({"note"}))},
    });
    const PptxDocument document(deck);
    const std::vector<std::pair<QString, QString>> expected{{"s0_p0", "one"}, {"s1_p2", "two b"}, {"s2_p0", "ten"}};
    EXPECT_EQ(idsAndTexts(document.segments().segments), expected);
    EXPECT_EQ(document.slides().at(2).part.path, QStringLiteral("ppt/slides/slide10.xml"));
}

struct SpreadCase {
    const char* name;
    std::vector<QString> runs;
    QString target;
    std::vector<QString> expected;  // empty: the run is emptied
};

TEST(PptxFilter, TranslationsAreSpreadOverRunsBySourceWords) {
    const std::vector<SpreadCase> cases{
        {"shares 3 and 1", {"one two three", " four"}, "a b c d", {"a b c", " d"}},
        {"fewer words than runs with words", {"a", "b", "c"}, "x y", {"x y", "", ""}},
        {"no source words", {" ", ""}, "x y", {"x y", ""}},
        {"half rounds up, capped by words left", {"a", "b"}, "x y z", {"x y", "z"}},
        {"space-only run emptied, edges kept",
         {"Our ", "new product", " ships today"},
         "محصول جدید ما امروز عرضه می‌شود",
         {"محصول ", "جدید ما", " امروز عرضه می‌شود"}},
        {"space run between words", {"Hello", " ", "world"}, "سلام دنیا", {"سلام", "", "دنیا"}},
        {"more words than shares go to the last run", {"a", "b", "c", " "}, "1 2 3 4", {"1", "2", "3", " 4"}},
        {"target trimmed for words", {"a ", "b"}, "  x   y  ", {"x ", "y"}},
    };
    for (const SpreadCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(distributeOverRuns(c.runs, c.target), c.expected);
    }
}

TEST(PptxFilter, MergeWritesTheTargetsIntoTheChangedSlidesOnly) {
    const QByteArray source = fixtureBytes(QStringLiteral("deck.pptx"));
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
    const std::vector<QString> expected{"به رونمایی خوش آمدید", "محصول ", "جدید ما", " امروز عرضه می‌شود",
                                        "Questions are welcome"};
    EXPECT_EQ(partTexts(out, QStringLiteral("ppt/slides/slide1.xml"), "t"), expected);
    const QByteArray slide = ZipPackage(out).read(QStringLiteral("ppt/slides/slide1.xml"));
    EXPECT_TRUE(slide.contains(QStringLiteral(R"(<a:t xml:space="preserve">محصول </a:t>)").toUtf8()));
}
