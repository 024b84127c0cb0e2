// Pairs with tags through the memory: stored with their tags and codes, found
// by their plain text, fitted to another segment's own tags, and exchanged
// as TMX with their inline codes.

#include "domain/errors.h"
#include "domain/messages.h"
#include "memory/tm_pairs.h"
#include "memory/tmx.h"
#include "memory/translation_memory.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace lumo;

namespace {

const QString kEn = QStringLiteral("en");
const QString kFa = QStringLiteral("fa");

// "Click <b>Save</b> now<br/>." with the bold and the break as the document's own tags.
RunList clickSave(const QString& boldId, const QString& breakId) {
    return {makeText("Click "), makeInline("g", {{"id", boldId}, {"ctype", "bold"}}, {makeText("Save")}),
            makeText(" now"), makeInline("x", {{"id", breakId}}, {}, true), makeText(".")};
}

Segment segmentOf(RunList source) {
    return Segment(SegmentRef{"f", "u", std::nullopt}, 0, std::move(source), {}, SegmentState::initial, std::nullopt);
}

// The runs in the editor's placeholder form, with each tag's id.
QString withIds(const RunList& source, const RunList& runs) {
    QString ids;
    const InlineCodec codec = InlineCodec::forSegment(source, runs);
    for (const auto& [n, tag] : codec.numberedRuns()) ids += QStringLiteral(" %1=%2").arg(n).arg(tag->attribute("id"));
    return codec.encode(runs) + u' ' + u'|' + ids;
}

}  // namespace

TEST(TaggedMemoryTest, ASegmentsPairKeepsItsTagsAndFillsAnotherDocumentsTags) {
    QTemporaryDir dir;
    SqliteTranslationMemory tm(dir.filePath("tm.db"));
    const RunList source = clickSave("1", "2");
    const RunList target{makeInline("x", {{"id", "2"}}, {}, true), makeText("حالا روی "),
                         makeInline("g", {{"id", "1"}, {"ctype", "bold"}}, {makeText("ذخیره")}),
                         makeText(" کلیک کن.")};
    TmEntry pair = tmPairOfRuns(source, target);
    EXPECT_EQ(pair.sourceText, "Click Save now.");
    EXPECT_EQ(pair.targetText, QStringLiteral("حالا روی ذخیره کلیک کن."));
    EXPECT_EQ(pair.taggedSource, "Click [[1]]Save[[/1]] now[[2/]].");
    EXPECT_EQ(pair.taggedTarget, QStringLiteral("[[2/]]حالا روی [[1]]ذخیره[[/1]] کلیک کن."));
    EXPECT_EQ(pair.codes.source,
              (std::vector<InlineCode>{
                  {1, InlineCode::Element::pair, {{"<g id=\"1\" ctype=\"bold\">", false}}, {{"</g>", false}}, "bold"},
                  {2, InlineCode::Element::placeholder, {{"<x id=\"2\"/>", false}}, {}, ""}}));
    EXPECT_TRUE(pair.codes.target.empty()) << "the target's tags are the source's";
    pair.sourceLang = kEn;
    pair.targetLang = kFa;
    tm.add(pair);

    // Another document has the same sentence with tags of its own.
    const Segment repetition = segmentOf(clickSave("17", "18"));
    const std::vector<TmMatch> matches = tm.search(repetition.sourceText(), kEn, kFa);
    ASSERT_EQ(matches.size(), 1u);
    EXPECT_EQ(matches[0].entry.taggedTarget, pair.taggedTarget);
    EXPECT_EQ(matches[0].entry.codes, pair.codes);
    const FittedMatch fitted = fitMatch(matches[0], repetition);
    EXPECT_EQ(fitted.score, 1.0);
    EXPECT_TRUE(fitted.adapted.tagsMapped());
    EXPECT_EQ(withIds(repetition.source(), fitted.target),
              QStringLiteral("[[2]]حالا روی [[1]]ذخیره[[/1]] کلیک کن. | 1=17 2=18"));
}

// An entry stored before the memory kept tags, or from plain text, still
// matches a tagged segment: its text goes in, less a point per tag, and the
// translator places the segment's tags.
TEST(TaggedMemoryTest, APlainEntryMatchesATaggedSegmentWithThePenalty) {
    QTemporaryDir dir;
    SqliteTranslationMemory tm(dir.filePath("tm.db"));
    tm.add("Click Save now.", kEn, QStringLiteral("حالا ذخیره را بزن."), kFa);
    tm.add("Click Save now or later.", kEn, QStringLiteral("حالا یا بعداً ذخیره را بزن."), kFa);
    const Segment segment = segmentOf(clickSave("1", "2"));
    const std::vector<TmMatch> found = tm.search(segment.sourceText(), kEn, kFa);
    ASSERT_EQ(found.size(), 2u);
    const std::vector<TmMatch> shown = rescoredForSegment(found, segment);
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[0].entry.sourceText, "Click Save now.");
    EXPECT_DOUBLE_EQ(shown[0].score, 0.98);
    EXPECT_DOUBLE_EQ(shown[1].score, found[1].score - 0.02);

    const FittedMatch fitted = fitMatch(found[0], segment);
    EXPECT_EQ(fitted.adapted.missingTags, (std::vector<qint64>{1, 2}));
    EXPECT_EQ(withIds(segment.source(), fitted.target), QStringLiteral("حالا ذخیره را بزن. | 1=1 2=2"));
}

TEST(TaggedMemoryTest, PairsTypedInPlaceholderFormAreCheckedAsTheEditorChecksTags) {
    const TmEntry pair = tmPairOfPlaceholders("Press [[1]]Save[[/1]] now[[2]]", QStringLiteral("[[2]]حالا [[1]]ذخیره[[/1]]"));
    EXPECT_EQ(pair.sourceText, "Press Save now");
    EXPECT_EQ(pair.taggedSource, "Press [[1]]Save[[/1]] now[[2/]]");
    EXPECT_EQ(pair.taggedTarget, QStringLiteral("[[2/]]حالا [[1]]ذخیره[[/1]]"));
    EXPECT_FALSE(tmPairOfPlaceholders("Plain", QStringLiteral("ساده")).hasTags());

    const struct {
        const char* source;
        const char* target;
        QString message;
    } refused[] = {
        {"[[/1]]Save", "ذخیره", messages::closingTagWithoutOpening(1)},
        {"[[1]]Save[[/1]]", "[[1]]ذخیره[[/1]][[1/]]", messages::tagUsedTwice(1)},
        {"[[1]]Save[[/1]]", "[[2/]]ذخیره", messages::tagNotInSegment(2)},
        {"[[1]]Save[[/1]]", "[[1/]]ذخیره", messages::tagKindDiffers(1)},
    };
    for (const auto& c : refused) {
        try {
            tmPairOfPlaceholders(QString::fromUtf8(c.source), QString::fromUtf8(c.target));
            ADD_FAILURE() << c.source << " / " << c.target << " was taken";
        } catch (const FormatError& e) {
            EXPECT_EQ(e.message(), c.message) << c.source << " / " << c.target;
        }
    }
}

// A memory written by another tool: its inline codes become tags, its pairs
// match by their plain text, and an export gives the codes back.
TEST(TaggedMemoryTest, TmxInlineCodesOfAnotherToolImportMatchAndExportAgain) {
    QFile file(QStringLiteral(LUMO_TEST_DATA "/memory/inline_codes.tmx"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray tmx = file.readAll();
    QStringList warnings;
    const std::vector<TmEntry> parsed = parseTmx(tmx, warnings);
    EXPECT_TRUE(warnings.isEmpty()) << warnings.join(u'\n').toStdString();
    QStringList pairs;
    for (const TmEntry& e : parsed)
        pairs << (e.hasTags() ? e.taggedSource + QStringLiteral(" -> ") + e.taggedTarget
                              : e.sourceText + QStringLiteral(" -> ") + e.targetText);
    EXPECT_EQ(pairs, (QStringList{
                         QStringLiteral("Click [[1]]Save[[/1]] to keep your changes.[[2/]] -> "
                                        "برای نگه داشتن تغییرات روی [[1]]ذخیره[[/1]] کلیک کنید.[[2/]]"),
                         QStringLiteral("See [[1]]the help page[[/1]] and the [[2/]] icon. -> "
                                        "[[1]]صفحه\u200cی راهنما[[/1]] و نماد [[2/]] را ببینید."),
                         QStringLiteral("[[1/]]Press the button, then wait. -> [[1/]]دکمه را فشار دهید و صبر کنید."),
                         QStringLiteral("This is [[1]]really[[/1]] important. -> این [[1]]واقعاً[[/1]] مهم است."),
                         QStringLiteral("Read the [[1/]]note below. -> [[1/]]یادداشت زیر را بخوانید."),
                         QStringLiteral("Close the window. -> پنجره را ببندید."),
                     }));
    // The translated alternative text of the image is the target's own code.
    ASSERT_GE(parsed.size(), 2u);
    EXPECT_EQ(parsed[1].codes.target,
              (std::vector<InlineCode>{{2,
                                        InlineCode::Element::placeholder,
                                        {{"<img src=\"icon.png\" alt=\"", false},
                                         {QStringLiteral("نماد تنظیمات"), true},
                                         {"\"/>", false}},
                                        {},
                                        "image"}}));

    QTemporaryDir dir;
    SqliteTranslationMemory tm(dir.filePath("tm.db"));
    EXPECT_EQ(tm.importTmx(tmx), (TmxImportResult{6, 0, 0}));

    // An XLIFF segment of the first sentence takes the match with its own tags.
    const Segment segment = segmentOf({makeText("Click "), makeInline("g", {{"id", "4"}}, {makeText("Save")}),
                                       makeText(" to keep your changes."), makeInline("x", {{"id", "5"}}, {}, true)});
    const std::vector<TmMatch> matches = tm.search(segment.sourceText(), kEn, kFa);
    ASSERT_FALSE(matches.empty());
    const FittedMatch fitted = fitMatch(matches[0], segment);
    EXPECT_EQ(fitted.score, 1.0);
    EXPECT_EQ(withIds(segment.source(), fitted.target),
              QStringLiteral("برای نگه داشتن تغییرات روی [[1]]ذخیره[[/1]] کلیک کنید.[[2]] | 1=4 2=5"));

    // The export writes every code back, and reads back as the same pairs.
    const QByteArray exported = tm.exportTmx(kEn, kFa);
    for (const char* written :
         {"Click <bpt i=\"1\" x=\"1\" type=\"bold\">&lt;b&gt;</bpt>Save<ept i=\"1\">&lt;/b&gt;</ept> to keep your "
          "changes.<ph x=\"2\" type=\"lb\">&lt;br/&gt;</ph>",
          "<ph x=\"2\" type=\"image\">&lt;img src=&quot;icon.png&quot; alt=&quot;<sub>settings icon</sub>&quot;/&gt;</ph>",
          "alt=&quot;<sub>نماد تنظیمات</sub>&quot;",
          "<it pos=\"begin\" x=\"1\" type=\"italic\">&lt;i&gt;</it>Press",
          "This is <hi x=\"1\" type=\"emphasis\">really</hi> important.",
          "Read the <it pos=\"begin\" x=\"1\">&lt;span class=&quot;note&quot;&gt;</it>note below."})
        EXPECT_TRUE(exported.contains(written)) << written;
    const std::vector<TmEntry> again = parseTmx(exported, warnings);
    ASSERT_EQ(again.size(), parsed.size());
    for (const TmEntry& e : again) {
        const auto original = std::find_if(parsed.begin(), parsed.end(),
                                           [&](const TmEntry& p) { return p.sourceText == e.sourceText; });
        ASSERT_NE(original, parsed.end()) << e.sourceText.toStdString();
        EXPECT_EQ(e.taggedSource, original->taggedSource);
        EXPECT_EQ(e.taggedTarget, original->taggedTarget);
        EXPECT_EQ(e.codes, original->codes) << e.sourceText.toStdString();
    }
}

TEST(TaggedMemoryTest, DamagedCodesFailTheReadThatMeetsThem) {
    for (const char* json : {"{", "[]", "{\"source\":[{\"n\":1}]}", "{\"source\":[{\"n\":1,\"element\":\"blink\"}]}",
                             "{\"target\":[{\"n\":1,\"element\":\"ph\",\"code\":[7]}]}"})
        EXPECT_THROW(PairCodes::fromJson(QString::fromUtf8(json)), FormatError) << json;
    const PairCodes codes{{{1, InlineCode::Element::highlight, {}, {}, "emphasis"}},
                          {{1, InlineCode::Element::isolatedEnd, {{"a", false}, {"b", true}}, {}, ""}}};
    EXPECT_EQ(PairCodes::fromJson(codes.toJson()), codes);
    EXPECT_EQ(PairCodes{}.toJson(), QString());
}
