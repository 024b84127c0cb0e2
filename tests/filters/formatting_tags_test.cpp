// One sentence in each office format, as LibreOffice writes it
// (tests/data/filters/settings.*): "Open the Settings dialog and choose Save
// to keep your changes.", "Settings" italic and red, "Save" bold. Tagged by
// formatting it has two tags where the every-run rule gave five, and a
// Persian target puts the italic red and the bold on exactly the words its
// tags hold, the rest in the sentence's own formatting. The paragraph or cell
// after it has one formatting and no tag.

#include "domain/inline_codec.h"
#include "filter_test_support.h"
#include "filters/format_filter.h"

#include <QRegularExpression>

using namespace lumo;
using namespace lumo::test;

namespace {

struct FormatCase {
    DocumentFormat format;
    QString fixture;
    QString sentence;    // the unit id of the sentence
    QString plain;       // the unit id of the paragraph or cell of one formatting
    QString part;        // where the sentence is written
    const char* holder;  // the local name of the sentence's element in that part (a paragraph, a cell)
    int everyRunTags;    // the tags the every-run rule gave the sentence
};

std::vector<FormatCase> cases() {
    return {{DocumentFormat::docx, "settings.docx", "p0", "p1", "word/document.xml", "p", 5},
            {DocumentFormat::pptx, "settings.pptx", "s0_p0", "s0_p1", "ppt/slides/slide1.xml", "p", 0},
            {DocumentFormat::xlsx, "settings.xlsx", "x0_A1", "x0_B1", "xl/worksheets/sheet1.xml", "c", 0}};
}

int tagCount(const RunList& runs) { return InlineCodec::fromRuns(runs).tagCount(); }

const RunList& runsOf(const FilterImport& read, const QString& unitId) {
    for (const XliffSourceItem& s : read.segments)
        if (s.id == unitId) return s.runs;
    ADD_FAILURE() << "no unit " << unitId.toStdString();
    static const RunList none;
    return none;
}

bool isOn(const pugi::xml_node& properties, const char* local) {
    const pugi::xml_node toggle = childNamed(properties, local);  // Word and workbook runs: an element
    if (toggle) {
        const QString val = attributeValue(toggle, "val");
        return val != u"0" && val != u"false";
    }
    return attributeValue(properties, local) == u"1";  // DrawingML: an attribute
}

bool isRed(const pugi::xml_node& properties) {
    static const QRegularExpression red(QStringLiteral("\\A(FF)?FF0000\\z"), QRegularExpression::CaseInsensitiveOption);
    for (const pugi::xml_node& c : elementsNamed(properties, "color"))
        if (red.match(attributeValue(c, "val")).hasMatch() || red.match(attributeValue(c, "rgb")).hasMatch())
            return true;
    for (const pugi::xml_node& c : elementsNamed(properties, "srgbClr"))
        if (red.match(attributeValue(c, "val")).hasMatch()) return true;
    return false;
}

// The runs of the first element named `holder` holding `word`: "b", "i red"
// or "" (the sentence's own formatting) and the text, neighbours of one
// formatting joined.
std::vector<std::pair<QString, QString>> formattedRuns(const QByteArray& package, const QString& part,
                                                       const char* holder, const QString& word) {
    const auto xml = parseXmlPart(ZipPackage(package).read(part), part);
    std::vector<std::pair<QString, QString>> runs;
    for (const pugi::xml_node& element : elementsNamed(*xml, holder)) {
        if (!textOf(element).contains(word)) continue;
        for (const pugi::xml_node& r : elementsNamed(element, "r")) {
            const pugi::xml_node properties = childNamed(r, "rPr");
            QStringList looks;
            if (isOn(properties, "b")) looks << QStringLiteral("b");
            if (isOn(properties, "i")) looks << QStringLiteral("i");
            if (isRed(properties)) looks << QStringLiteral("red");
            const QString look = looks.join(u' '), text = textOf(childNamed(r, "t"));
            if (text.isEmpty()) continue;
            if (!runs.empty() && runs.back().first == look)
                runs.back().second += text;
            else
                runs.emplace_back(look, text);
        }
        break;
    }
    return runs;
}

class FormattingTags : public testing::TestWithParam<FormatCase> {};

TEST_P(FormattingTags, TheSentenceHasTwoTagsAndThePlainOneNone) {
    const FormatCase& c = GetParam();
    const FormatFilter& filter = *formatFilter(c.format);
    const FilterImport read = filter.import(fixtureBytes(c.fixture));
    EXPECT_EQ(InlineCodec::fromRuns(runsOf(read, c.sentence)).encode(runsOf(read, c.sentence)),
              QStringLiteral("Open the [[1]]Settings[[/1]] dialog and choose [[2]]Save[[/2]] to keep your changes."));
    EXPECT_EQ(tagCount(runsOf(read, c.plain)), 0);
    EXPECT_EQ(tagCount(runsOf(filter.import(fixtureBytes(c.fixture), InlineTagRule::everyRun), c.sentence)),
              c.everyRunTags);
}

TEST_P(FormattingTags, APersianTargetPutsEachFormattingOnTheWordsItsTagHolds) {
    const FormatCase& c = GetParam();
    const FormatFilter& filter = *formatFilter(c.format);
    const QByteArray original = fixtureBytes(c.fixture);
    const RunList source = runsOf(filter.import(original), c.sentence);
    const InlineDecodeResult target = InlineCodec::fromRuns(source).decode(
        QStringLiteral("پنجره‌ی [[1]]تنظیمات[[/1]] را باز کنید و برای نگه‌داشتن تغییرات [[2]]ذخیره[[/2]] را "
                       "برگزینید."));
    ASSERT_TRUE(target.ok());
    const FilterMerge merged =
        filter.merge(original, {{c.sentence, *target.runs}}, MergeRequest{c.fixture, QStringLiteral("fa"), {}});
    const std::vector<std::pair<QString, QString>> expected{
        {"", "پنجره‌ی "},
        {"i red", "تنظیمات"},
        {"", " را باز کنید و برای نگه‌داشتن تغییرات "},
        {"b", "ذخیره"},
        {"", " را برگزینید."}};
    EXPECT_EQ(formattedRuns(merged.bytes, c.part, c.holder, QStringLiteral("تنظیمات")), expected);
    EXPECT_TRUE(merged.notes.isEmpty());
    // Read back, the translation keeps its two tags.
    EXPECT_EQ(tagCount(runsOf(filter.import(merged.bytes), c.sentence)), 2);
}

std::string caseName(const testing::TestParamInfo<FormatCase>& info) {
    return formatKey(info.param.format).toStdString();
}

INSTANTIATE_TEST_SUITE_P(Formats, FormattingTags, testing::ValuesIn(cases()), caseName);

}  // namespace
