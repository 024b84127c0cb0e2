#include "domain/errors.h"
#include "domain/text_encoding.h"
#include "terminology/glossary_csv.h"
#include "terminology/tbx.h"
#include "terminology/terminology_store.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace lumo;

namespace {

// Texts that must survive every exchange format unchanged.
const QString kTricky = QStringLiteral("R&D <b> \"quoted\", 'single' > x");
const QString kPersian = QStringLiteral("فایل\u200cهای «پشتیبان» را می\u200cتوان ذخیره کرد، لطفاً");

Term term(const QString& source, const QString& target, std::optional<QString> definition, bool forbidden,
          bool caseSensitive = false) {
    Term t;
    t.sourceLang = QStringLiteral("en");
    t.targetLang = QStringLiteral("fa");
    t.sourceTerm = source;
    t.targetTerm = target;
    t.definition = std::move(definition);
    t.forbidden = forbidden;
    t.caseSensitive = caseSensitive;
    return t;
}

struct Stored {
    QString source, target;
    std::optional<QString> definition;
    bool forbidden;
    bool operator==(const Stored&) const = default;
};
void PrintTo(const Stored& s, std::ostream* os) {
    *os << s.source.toStdString() << " | " << s.target.toStdString() << " | "
        << s.definition.value_or("<none>").toStdString() << " | " << s.forbidden;
}
std::vector<Stored> stored(TerminologyStore& store) {
    std::vector<Stored> out;
    for (const Term& t : store.list("en", "fa")) out.push_back({t.sourceTerm, t.targetTerm, t.definition, t.forbidden});
    return out;
}

}  // namespace

TEST(ParseCsvTest, ReadsTheDialect) {
    struct Case {
        const char* name;
        QString text;
        std::vector<QStringList> expected;
    } cases[] = {
        {"plain records, CRLF line ends, blank records left out", "a,b\r\n\r\n,\nc,d,e",
         {{"a", "b"}, {"c", "d", "e"}}},
        {"quotes around commas, doubled quotes and line feeds", "\"x, y\",\"say \"\"hi\"\"\",\"two\nlines\"\n",
         {{"x, y", "say \"hi\"", "two\nlines"}}},
        {"a quoted part may start inside a field", "ab\"c,d\"e,f", {{"abc,de", "f"}}},
        {"empty fields keep their places", ",x,,", {{"", "x", "", ""}}},
    };
    for (const Case& c : cases) EXPECT_EQ(parseCsv(c.text), c.expected) << c.name;
}

TEST(ParseCsvTest, UnclosedQuoteIsRefusedWithItsLine) {
    try {
        parseCsv("a,b\nc,\"d\ne,f\n");
        FAIL();
    } catch (const FormatError& e) {
        EXPECT_TRUE(e.message().contains(u" 2 ")) << e.message().toStdString();
    }
}

TEST(GlossaryCsvTest, ExportReimportsTheSameTerms) {
    QTemporaryDir dir;
    SqliteTerminologyStore first(dir.filePath("a.db"));
    first.add({kTricky, kPersian, "en", "fa", QStringLiteral("comma, \"quote\"\nand line"), true, false, std::nullopt});
    first.add({"plain", QStringLiteral("ساده"), "en", "fa", std::nullopt, false, false, std::nullopt});
    first.add({"cr", QStringLiteral("a\rb"), "en", "fa", std::nullopt, false, false, std::nullopt});
    const QByteArray csv = first.exportCsv("en", "fa");
    EXPECT_TRUE(csv.startsWith("source,target,definition,forbidden\n"));
    SqliteTerminologyStore second(dir.filePath("b.db"));
    EXPECT_EQ(second.importCsv(csv, "en", "fa"), (CsvImportResult{3, 0}));
    EXPECT_EQ(stored(second), stored(first));
}

TEST(GlossaryCsvTest, ImportReadsHeadersFlagsAndShortRecords) {
    QTemporaryDir dir;
    SqliteTerminologyStore store(dir.filePath("t.db"));
    const QByteArray csv = QByteArray("\xEF\xBB\xBF") + QStringLiteral(
                                                            "source_term,target_term\r\n"
                                                            "  Save  , ذخیره ,  , بله\r\n"
                                                            "Open,باز,,no,extra,fields\r\n"
                                                            "Close,بستن,def,TRUE\r\n"
                                                            "only source\r\n"
                                                            ",no source\r\n")
                                                            .toUtf8();
    EXPECT_EQ(store.importCsv(csv, "en", "fa", QStringLiteral("p")), (CsvImportResult{3, 2}));
    const std::vector<Stored> expected{{"Close", QStringLiteral("بستن"), QStringLiteral("def"), true},
                                       {"Open", QStringLiteral("باز"), std::nullopt, false},
                                       {"Save", QStringLiteral("ذخیره"), std::nullopt, true}};
    EXPECT_EQ(stored(store), expected);
    EXPECT_EQ(store.list("en", "fa")[0].projectId, QStringLiteral("p"));
    // Without a header the first record is a term.
    EXPECT_EQ(store.importCsv("Print,چاپ", "en", "fa"), (CsvImportResult{1, 0}));
}

TEST(GlossaryCsvTest, ImportReadsUtf16WithItsMark) {
    QTemporaryDir dir;
    SqliteTerminologyStore store(dir.filePath("t.db"));
    const QString text = QStringLiteral("source,target\r\nSave,ذخیره\r\n");
    EXPECT_EQ(store.importCsv(encodeText(text, TextEncoding::utf16le, true), "en", "fa"), (CsvImportResult{1, 0}));
    EXPECT_EQ(stored(store), (std::vector<Stored>{{"Save", QStringLiteral("ذخیره"), std::nullopt, false}}));
}

TEST(TbxTest, BuildsTheDocumentLineByLine) {
    const QString tbx = buildTbx({term("A&B", QStringLiteral("الف"), QStringLiteral("x < y"), true),
                                  term("plain", "ساده", QString(), false)});
    EXPECT_EQ(tbx, QStringLiteral(
                       "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                       "<tbx xmlns=\"urn:oasis:names:tc:TBX:2.0\" type=\"TBX-Basic\" style=\"arbitrary\" xml:lang=\"en\">\n"
                       "  <body>\n"
                       "    <termEntry id=\"e1\">\n"
                       "      <langSet xml:lang=\"en\"><descrip type=\"definition\">x &lt; y</descrip>"
                       "<termNote type=\"administrativeStatus\">deprecated</termNote><tig><term>A&amp;B</term></tig>"
                       "</langSet>\n"
                       "      <langSet xml:lang=\"fa\"><tig><term>الف</term></tig></langSet>\n"
                       "    </termEntry>\n"
                       "    <termEntry id=\"e2\">\n"
                       "      <langSet xml:lang=\"en\"><tig><term>plain</term></tig></langSet>\n"
                       "      <langSet xml:lang=\"fa\"><tig><term>ساده</term></tig></langSet>\n"
                       "    </termEntry>\n"
                       "  </body>\n"
                       "</tbx>\n"));
}

TEST(TbxTest, RoundTripKeepsTextsAndFlags) {
    const std::vector<Term> terms{term(kTricky, kPersian, kTricky, true, true), term("Open", "باز", std::nullopt, false)};
    const TbxImportResult r = parseTbx(buildTbx(terms).toUtf8(), "en", "fa");
    ASSERT_EQ(r.entries.size(), 2u);
    EXPECT_EQ(r.skipped, 0);
    EXPECT_EQ(r.entries[0], (TbxEntry{kTricky, kPersian, "en", "fa", kTricky, true, true}));
    EXPECT_EQ(r.entries[1], (TbxEntry{"Open", QStringLiteral("باز"), "en", "fa", std::nullopt, false, false}));
}

TEST(TbxTest, ParseMatchesLanguagesAndSkipsIncompleteEntries) {
    const QByteArray text = QStringLiteral(
        "<martif><text><body>"
        "<termEntry><langSet xml:lang='en-US'><tig><term> Save </term></tig></langSet>"
        "<langSet lang='FA-IR'><tig><term>ذخیره</term></tig></langSet></termEntry>"
        "<termEntry><langSet xml:lang='en'><tig><term>Lonely</term></tig></langSet></termEntry>"
        "<termEntry><langSet xml:lang='en'><descrip type='definition'>old</descrip><tig><term>First</term></tig></langSet>"
        "<langSet xml:lang='en'><descrip type='status'>Deprecated</descrip><tig><term> </term></tig>"
        "<tig><term>Second</term></tig></langSet>"
        "<langSet xml:lang='fa'><tig><term>دوم</term></tig></langSet>"
        "<descrip type='caseSensitive'> YES </descrip></termEntry>"
        "<termEntry><langSet xml:lang='de'><tig><term>x</term></tig></langSet>"
        "<langSet xml:lang='fa'><tig><term>y</term></tig></langSet></termEntry>"
        "</body></text></martif>").toUtf8();
    const TbxImportResult r = parseTbx(text, "en", "fa");
    EXPECT_EQ(r.skipped, 2);
    ASSERT_EQ(r.entries.size(), 2u);
    EXPECT_EQ(r.entries[0], (TbxEntry{"Save", QStringLiteral("ذخیره"), "en-US", "FA-IR", std::nullopt, false, false}));
    // The later source-language set wins, with its own definition and flag.
    EXPECT_EQ(r.entries[1], (TbxEntry{"Second", QStringLiteral("دوم"), "en", "fa", std::nullopt, true, true}));
}

TEST(TbxTest, ReadsTermsWrittenAsTermGroupsInEveryEncoding) {
    // The ntig form of terminology-tool exports; a group without a term is passed over.
    const QString text = QStringLiteral(
        "<?xml version=\"1.0\" encoding=\"UTF-16\"?>"
        "<martif type=\"TBX\"><text><body>"
        "<termEntry id=\"c1\"><langSet xml:lang=\"en-US\"><ntig><termGrp><termNote type=\"partOfSpeech\">noun</termNote>"
        "</termGrp></ntig><ntig><termGrp><term>Invoice</term><termNote type=\"administrativeStatus\">deprecated</termNote>"
        "</termGrp></ntig></langSet>"
        "<langSet xml:lang=\"fa-IR\"><ntig><termGrp><term>صورت\u200cحساب</term></termGrp></ntig></langSet></termEntry>"
        "<termEntry id=\"c2\"><langSet xml:lang=\"en\"><tig><term>Tax</term></tig></langSet>"
        "<langSet xml:lang=\"fa\"><ntig><termGrp><term>مالیات</term></termGrp></ntig></langSet></termEntry>"
        "</body></text></martif>");
    const std::vector<TbxEntry> expected{
        {"Invoice", QStringLiteral("صورت\u200cحساب"), "en-US", "fa-IR", std::nullopt, true, false},
        {"Tax", QStringLiteral("مالیات"), "en", "fa", std::nullopt, false, false}};
    const std::vector<std::pair<const char*, QByteArray>> encodings{
        {"utf-8", text.toUtf8()},
        {"utf-8 with mark", encodeText(text, TextEncoding::utf8, true)},
        {"utf-16le with mark", encodeText(text, TextEncoding::utf16le, true)},
        {"utf-16be", encodeText(text, TextEncoding::utf16be, false)}};
    for (const auto& [name, bytes] : encodings) {
        const TbxImportResult r = parseTbx(bytes, "en", "fa");
        EXPECT_EQ(r.entries, expected) << name;
        EXPECT_EQ(r.skipped, 0) << name;
    }
}

TEST(TbxTest, MalformedXmlIsRefused) {
    EXPECT_THROW(parseTbx("<tbx><body><termEntry></body></tbx>", "en", "fa"), FormatError);
}
