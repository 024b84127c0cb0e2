// The contract every format filter keeps, checked over each registered
// filter with its own fixture: what an untranslated merge leaves alone, what
// a fully translated merge gives back, and how bad input is refused.

#include "domain/messages.h"
#include "filter_test_support.h"
#include "filters/format_filter.h"

using namespace lumo;
using namespace lumo::test;

namespace {

// One malformed input of a format: the name labels the trace, and both import and merge of bytes
// must raise a FormatError whose message starts with message.
struct BadInput {
    const char* name;
    QByteArray bytes;
    QString message;  // the start of the error's message
};

// The parameter of every contract test: fixture is read through fixtureBytes, each malformed entry
// is tried on import and on merge, and oversized must raise SizeLimitError on both.
struct FormatCase {
    DocumentFormat format;
    QString fixture;  // in tests/data/filters
    std::vector<BadInput> malformed;
    QByteArray oversized;
};

// A package whose one entry declares an inflated size of 768 MiB.
QByteArray packageWithBomb(const QString& entry, const QByteArray& content) {
    QByteArray bomb = makePackage({{entry, content}});
    // Local and central headers both claim 0x30000000 bytes (768 × 1,048,576) while the stored
    // content stays a few bytes long, so a SizeLimitError can come only from the declared size.
    declareUncompressedSize(bomb, 0x30000000);
    return bomb;
}

// A well-formed Word main part with one text run, used as the DOCX bomb's content so that the
// declared size is the only thing wrong with that package.
const QByteArray kWordBody = QByteArrayLiteral(
    R"(<w:document xmlns:w="http://schemas.openxmlformats.org/wordprocessingml/2006/main"><w:body><w:p><w:r>)"
    R"(<w:t>x</w:t></w:r></w:p></w:body></w:document>)");

// The start of the error for a part that is not XML, up to the part's name.
QString xmlErrorIn(const QString& part) {
    // Built with position 0 and an empty detail, then cut just after the part's name; the test
    // compares by startsWith, so only this prefix has to match what the real parse reports.
    const QString message = messages::xmlPartInvalid(part, 0, {});
    return message.left(message.indexOf(part) + part.size());
}

// Builds every case afresh on each call, pdfStreamBomb's deflation of 257 MiB included; the
// registry test below calls it once per registered filter.
std::vector<FormatCase> formatCases() {
    const QString docPart = QStringLiteral("word/document.xml"), slide = QStringLiteral("ppt/slides/slide1.xml"),
                  sheet = QStringLiteral("xl/worksheets/sheet1.xml");
    // Some inputs sit at an edge: the PPTX one starts with a local header signature yet is no
    // package, and the PDF one has a stream holding only a colour operator, so it parses but
    // yields no text.
    return {
        {DocumentFormat::docx,
         QStringLiteral("report.docx"),
         {{"not a zip", "not a zip", messages::zipNotRead({})},
          {"no main part", makePackage({{QStringLiteral("word/other.xml"), "<x/>"}}), messages::docxDocumentMissing()},
          {"main part not XML", makePackage({{docPart, "<w:document><w:body></w:document>"}}), xmlErrorIn(docPart)}},
         packageWithBomb(docPart, kWordBody)},
        {DocumentFormat::pptx,
         QStringLiteral("deck.pptx"),
         {{"no slide", makePackage({{QStringLiteral("ppt/presentation.xml"), "<p/>"}}), messages::pptxNoSlides()},
          {"slide not XML", makePackage({{slide, "<p:sld><a:p>"}}), xmlErrorIn(slide)},
          {"a ZIP signature and nothing more", "PK\x03\x04 but nothing more", messages::zipNotRead({})}},
         packageWithBomb(slide, "<p:sld/>")},
        {DocumentFormat::xlsx,
         QStringLiteral("workbook.xlsx"),
         {{"no worksheet", makePackage({{QStringLiteral("xl/styles.xml"), "<styleSheet/>"}}),
           messages::xlsxNoWorksheets()},
          {"sheet not XML", makePackage({{sheet, "<worksheet>"}}), xmlErrorIn(sheet)},
          {"shared strings not XML",
           makePackage({{QStringLiteral("xl/sharedStrings.xml"), "<sst><si></sst>"}, {sheet, "<worksheet/>"}}),
           xmlErrorIn(QStringLiteral("xl/sharedStrings.xml"))}},
         packageWithBomb(sheet, "<worksheet/>")},
        {DocumentFormat::pdf,
         QStringLiteral("report.pdf"),
         {{"not a PDF", "plain text", messages::pdfNotValid()},
          {"no text", "%PDF-1.4\n1 0 obj\n<< /Length 9 >>\nstream\n0 0 1 rg\nendstream\nendobj\n",
           messages::pdfNoTextExtracted()}},
         pdfStreamBomb()},
    };
}

// The message of the FormatError an action raises, or a remark that it raised none.
template <typename Action>
QString formatErrorOf(Action action) {
    // Only FormatError is caught, so a SizeLimitError or any other exception leaves the test; the
    // remark returned when nothing is thrown shows up in the failed comparison.
    try {
        action();
    } catch (const FormatError& e) {
        return e.message();
    }
    return QStringLiteral("(no format error)");
}

QStringList trimmedTexts(const std::vector<XliffSourceItem>& segments) {
    QStringList texts;
    // Trimmed so whitespace at the ends of a segment does not count as a difference.
    for (const XliffSourceItem& s : segments) texts << plainText(s.runs).trimmed();
    return texts;
}

class FormatContract : public testing::TestWithParam<FormatCase> {
protected:
    // Dereferenced without a check: every format listed in formatCases must have a registered
    // filter.
    const FormatFilter& filter() const { return *formatFilter(GetParam().format); }
    QByteArray original() const { return fixtureBytes(GetParam().fixture); }
    // A Persian merge of the fixture; with keepDirection only the targets' own parts change.
    MergeRequest request(bool keepDirection = false) const {
        return MergeRequest{GetParam().fixture, QStringLiteral("fa"), {keepDirection, false}};
    }
    // What a reader of the merged file sees, read back by the filter of its format.
    FilterImport reimport(const QByteArray& merged) const {
        // For a format that merges into another, the merged bytes are read by that other format's
        // filter, not by this one.
        return formatFilter(filter().mergedFormat())->import(merged);
    }
    // Segments of the merged file beyond the original's (a PDF's DOCX starts with a title).
    qsizetype extraLeading(const FilterImport& merged, const FilterImport& source) const {
        // Zero when the merge keeps the format; a merged file with 6 segments over a source with 5
        // gives 1, and mid(1) drops that leading segment before comparing.
        return qsizetype(merged.segments.size()) - qsizetype(source.segments.size());
    }
};

TEST_P(FormatContract, AnUntranslatedMergeKeepsTheOriginal) {
    const QByteArray bytes = original();
    const FilterImport source = filter().import(bytes);
    ASSERT_FALSE(source.segments.empty());
    UnitTargets blank;
    // Two spaces per unit: a whitespace-only target must count as untranslated, just like no
    // target at all.
    for (const XliffSourceItem& s : source.segments) blank.push_back({s.id, {makeText(QStringLiteral("  "))}});
    for (const UnitTargets& targets : {UnitTargets{}, blank}) {
        const QByteArray merged = filter().merge(bytes, targets, request()).bytes;
        // Byte-for-byte only when the format is written back; otherwise the reimported texts, past
        // any leading extra segments, must equal the source's.
        if (filter().mergedFormat() == filter().format()) {
            EXPECT_EQ(merged, bytes) << "nothing translated: the file comes back byte for byte";
        } else {
            const FilterImport back = reimport(merged);
            EXPECT_EQ(trimmedTexts(back.segments).mid(extraLeading(back, source)), trimmedTexts(source.segments))
                << "every line keeps its source";
        }
    }
}

// Formats whose merge writes the original's own format back.
std::vector<FormatCase> writtenBackCases() {
    // The test below reads the original and the merged file as ZIP packages, so it only runs for
    // formats merged back into themselves.
    std::vector<FormatCase> out;
    for (const FormatCase& c : formatCases())
        if (formatFilter(c.format)->mergedFormat() == c.format) out.push_back(c);
    return out;
}

// A fixture of its own, so it can be instantiated over writtenBackCases instead of every case.
class WrittenBackContract : public FormatContract {};

TEST_P(WrittenBackContract, ATranslatedUnitChangesOnlyItsOwnPartAndText) {
    const QByteArray bytes = original();
    const FilterImport source = filter().import(bytes);
    const QString target = QStringLiteral("ترجمه");
    // Only the first segment gets a target, so the merge may touch exactly one package entry.
    const QByteArray merged =
        filter().merge(bytes, textTargets({{source.segments.front().id, target}}), request(true)).bytes;
    // changedEntries also expects both packages to list the same entries in the same order.
    EXPECT_EQ(changedEntries(bytes, merged).size(), 1u) << "one part holds the unit; every other part is byte-identical";
    QStringList expected = trimmedTexts(source.segments);
    // Segment order must survive the merge: only the first text changes, and the rest read back as
    // their source.
    expected[0] = target;
    EXPECT_EQ(trimmedTexts(reimport(merged).segments), expected);
}

TEST_P(FormatContract, AFullyTranslatedMergeReadsBackWithEveryTarget) {
    const QByteArray bytes = original();
    const FilterImport source = filter().import(bytes);
    UnitTargets targets;
    QStringList expected;
    for (const XliffSourceItem& s : source.segments) {
        expected << QStringLiteral("ترجمه‌ی-") + s.id;
        targets.push_back({s.id, {makeText(expected.back())}});
    }
    const FilterImport back = reimport(filter().merge(bytes, targets, request()).bytes);
    EXPECT_EQ(trimmedTexts(back.segments).mid(extraLeading(back, source)), expected);
    // Ids are compared only for written-back formats, since a merged file of another format is
    // read by another filter and may have extra leading segments.
    if (filter().mergedFormat() == filter().format()) {
        ASSERT_EQ(back.segments.size(), source.segments.size());
        for (size_t i = 0; i < back.segments.size(); ++i) EXPECT_EQ(back.segments[i].id, source.segments[i].id);
    }
}

TEST_P(FormatContract, MalformedInputRaisesTheFormatError) {
    // Import's message only has to start with the expected text; merge must raise exactly the same
    // message, whatever targets and default request it is given.
    for (const BadInput& bad : GetParam().malformed) {
        SCOPED_TRACE(bad.name);
        const QString onImport = formatErrorOf([&] { filter().import(bad.bytes); });
        const QString onMerge = formatErrorOf([&] { filter().merge(bad.bytes, textTargets({{"p0", "x"}}), {}); });
        EXPECT_TRUE(onImport.startsWith(bad.message)) << onImport.toStdString();
        EXPECT_EQ(onMerge, onImport);
    }
}

TEST_P(FormatContract, OversizedInputRaisesTheSizeError) {
    const QByteArray bomb = GetParam().oversized;
    // Both import and a merge with no targets and a default request must throw SizeLimitError on
    // the oversized bytes.
    EXPECT_THROW(filter().import(bomb), SizeLimitError);
    EXPECT_THROW(filter().merge(bomb, {}, {}), SizeLimitError);
}

// Names each instance by its format key, so results read as Formats/FormatContract.<test>/docx and
// so on.
std::string caseName(const testing::TestParamInfo<FormatCase>& info) { return formatKey(info.param.format).toStdString(); }

INSTANTIATE_TEST_SUITE_P(Formats, FormatContract, testing::ValuesIn(formatCases()), caseName);
INSTANTIATE_TEST_SUITE_P(Formats, WrittenBackContract, testing::ValuesIn(writtenBackCases()), caseName);

}  // namespace

// Checks the registry both ways: each registered filter has a contract case, is what formatFilter
// returns for its format, and has a key that formatFromKey maps back to that format.
TEST(FormatRegistry, EveryFilterIsCheckedByTheContractAndEveryKeyReadsBack) {
    for (const FormatFilter* filter : formatFilters()) {
        SCOPED_TRACE(filter->key().toStdString());
        const auto cases = formatCases();
        EXPECT_TRUE(std::any_of(cases.begin(), cases.end(), [&](const FormatCase& c) { return c.format == filter->format(); }));
        EXPECT_EQ(formatFilter(filter->format()), filter);
        EXPECT_EQ(formatFromKey(filter->key()), filter->format());
    }
    // XLIFF is a document format that has no filter.
    EXPECT_EQ(formatFilter(DocumentFormat::xliff), nullptr);
    // The keys projects have always stored.
    for (const char* key : {"xliff", "docx", "pptx", "xlsx", "pdf"})
        EXPECT_EQ(formatKey(formatFromKey(QLatin1String(key)).value()), QLatin1String(key));
    // An unknown key gives an empty optional, not some default format.
    EXPECT_FALSE(formatFromKey(QStringLiteral("pending")).has_value());
}
