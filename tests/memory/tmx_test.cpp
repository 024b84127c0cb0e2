#include "memory/tmx.h"
#include "domain/messages.h"

#include "domain/errors.h"
#include "domain/text_encoding.h"
#include "memory/translation_memory.h"

#include <QBuffer>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace lumo;

namespace lumo {
void PrintTo(const TmxImportResult& r, std::ostream* os) {
    *os << "{imported " << r.imported << ", duplicates " << r.duplicates << ", skipped " << r.skipped << '}';
}
}  // namespace lumo

namespace {

TmEntry entry(const QString& sourceLang, const QString& targetLang, const QString& source, const QString& target) {
    TmEntry e;
    e.sourceLang = sourceLang;
    e.targetLang = targetLang;
    e.sourceText = source;
    e.targetText = target;
    return e;
}

// Each pair as "lang:source -> lang:target", a pair with tags in its tagged form.
QString describe(const std::vector<TmEntry>& entries) {
    QStringList parts;
    for (const TmEntry& e : entries)
        parts << e.sourceLang + u':' + (e.hasTags() ? e.taggedSource : e.sourceText) + QStringLiteral(" -> ") +
                     e.targetLang + u':' + (e.hasTags() ? e.taggedTarget : e.targetText);
    return parts.join(QStringLiteral(" | "));
}

// A TMX document of any size made on the fly: a header, then one segment that
// never ends, so a reader that keeps the whole segment would run out of memory.
class EndlessSegment : public QIODevice {
public:
    explicit EndlessSegment(qint64 total) : m_total(total) { open(QIODevice::ReadOnly); }
    bool isSequential() const override { return true; }
    qint64 served() const { return m_served; }

protected:
    qint64 readData(char* data, qint64 max) override {
        static const QByteArray head = "<tmx version=\"1.4\"><body><tu><tuv xml:lang=\"en\"><seg>";
        qint64 n = 0;
        while (n < max && m_served < m_total) {
            data[n++] = m_served < head.size() ? head[m_served] : 'a';
            ++m_served;
        }
        return n;
    }
    qint64 writeData(const char*, qint64) override { return -1; }

private:
    qint64 m_total;
    qint64 m_served = 0;
};

}  // namespace

TEST(BuildTmxTest, WritesOneLineWithTheRequestedPair) {
    const std::vector<TmEntry> entries{entry("en", "fa", "R&D <b>\"x\"</b>", QStringLiteral("پژوهش")),
                                       entry("en", "de", "Save", "Speichern")};
    EXPECT_EQ(buildTmx(entries, QStringLiteral("en"), QStringLiteral("fa")),
              QStringLiteral("<tmx version=\"1.4\"><header creationtool=\"Velmora\" creationtoolversion=\"0.1\" "
                             "datatype=\"plaintext\" segtype=\"sentence\" adminlang=\"en\" srclang=\"en\"/><body>"
                             "<tu><tuv xml:lang=\"en\"><seg>R&amp;D &lt;b&gt;&quot;x&quot;&lt;/b&gt;</seg></tuv>"
                             "<tuv xml:lang=\"fa\"><seg>پژوهش</seg></tuv></tu></body></tmx>")
                  .toUtf8());
    const QByteArray all = buildTmx(entries, std::nullopt, std::nullopt);
    EXPECT_FALSE(all.contains("srclang"));
    EXPECT_EQ(all.count("<tu>"), 2);
    EXPECT_TRUE(buildTmx({}, std::nullopt, std::nullopt).endsWith("<body></body></tmx>"));
}

TEST(ParseTmxTest, ReadsUnitsAsTheyAreWritten) {
    const QByteArray tmx = QStringLiteral(
        "<?xml version=\"1.0\"?><tmx version=\"1.4\"><header srclang=\"de\"/><body>"
        "<tu><tuv xml:lang=\"en-US\"><seg>Hello</seg></tuv><tuv xml:lang=\"fa-IR\"><seg>سلام</seg></tuv></tu>"
        "<tu><tuv xml:lang=\"en\"><seg>one</seg></tuv><tuv xml:lang=\"de\"><seg>eins</seg></tuv>"
        "<tuv xml:lang=\"fa\"><seg>یک</seg></tuv></tu>"
        "<tu><tuv lang=\"en\"><seg>old <bpt i=\"1\">&lt;b&gt;</bpt>style<ept i=\"1\">&lt;/b&gt;</ept></seg></tuv>"
        "<tuv lang=\"fa\"><seg><![CDATA[قدیمی & <کهنه>]]></seg></tuv></tu>"
        "<tu><tuv xml:lang=\"en\"><seg>alone</seg></tuv></tu>"
        "<tu><tuv xml:lang=\"en\"><seg>a</seg></tuv><tuv><seg>no language</seg></tuv></tu>"
        "<tu><tuv xml:lang=\"en\"><seg>blank</seg></tuv><tuv xml:lang=\"fa\"><seg>  </seg></tuv></tu>"
        "<tu><tuv xml:lang=\"en\"><seg>first</seg></tuv><tuv xml:lang=\"fa\"><seg>x</seg></tuv>"
        "<tuv xml:lang=\"en\"><seg>second</seg><seg>ignored</seg></tuv></tu>"
        "</body></tmx>").toUtf8();
    QStringList warnings;
    const std::vector<TmEntry> entries = parseTmx(tmx, warnings);
    EXPECT_EQ(describe(entries), QStringLiteral("en-US:Hello -> fa-IR:سلام | de:eins -> en:one | "
                                                "en:old [[1]]style[[/1]] -> fa:قدیمی & <کهنه> | en:second -> fa:x"));
    EXPECT_EQ(warnings, (QStringList{"Skipped <tu> with fewer than two <tuv> elements.",
                                     "Skipped <tu> without two usable language segments.",
                                     "Skipped <tu> with a blank segment."}));
    ASSERT_FALSE(entries.empty());
    EXPECT_EQ(entries[0].id.size(), 36);
    EXPECT_EQ(entries[0].sourceNorm, "hello");
    EXPECT_EQ(entries[0].useCount, 0);
}

TEST(ParseTmxTest, SourceLanguageIsTheUnitsOwnThenTheHeaders) {
    QStringList warnings;
    const auto entries = parseTmx(
        "<tmx version=\"1.4\"><header srclang=\"en\"/><body>"
        "<tu><tuv xml:lang=\"fa\"><seg>\xD8\xA8</seg></tuv><tuv xml:lang=\"en\"><seg>b</seg></tuv></tu>"
        "<tu srclang=\"de\"><tuv xml:lang=\"en\"><seg>one</seg></tuv><tuv xml:lang=\"de\"><seg>eins</seg></tuv></tu>"
        "<tu srclang=\"*all*\"><tuv xml:lang=\"en\"><seg>two</seg></tuv><tuv xml:lang=\"de\"><seg>zwei</seg></tuv></tu>"
        "</body></tmx>",
        warnings);
    EXPECT_EQ(describe(entries), QStringLiteral("en:b -> fa:ب | de:eins -> en:one | en:two -> de:zwei"));
}

TEST(ParseTmxTest, HeaderLanguageAppliesToUnitsThatComeBeforeIt) {
    // Out of TMX's order, but well-formed: the units wait for the header and
    // keep their place in the document.
    QStringList warnings;
    const auto entries = parseTmx(
        "<tmx version=\"1.4\">"
        "<tu><tuv xml:lang=\"fa\"><seg>\xD8\xA8</seg></tuv><tuv xml:lang=\"en\"><seg>b</seg></tuv></tu>"
        "<tu srclang=\"fa\"><tuv xml:lang=\"en\"><seg>c</seg></tuv><tuv xml:lang=\"fa\"><seg>\xD9\xBE</seg></tuv></tu>"
        "<header srclang=\"en\"/><body>"
        "<tu><tuv xml:lang=\"fa\"><seg>\xD8\xAF</seg></tuv><tuv xml:lang=\"en\"><seg>d</seg></tuv></tu>"
        "</body></tmx>",
        warnings);
    EXPECT_EQ(describe(entries), QStringLiteral("en:b -> fa:ب | fa:پ -> en:c | en:d -> fa:د"));
    EXPECT_TRUE(warnings.isEmpty());
}

TEST(ParseTmxTest, AUnitInsideASegmentEndsThatSegment) {
    // The inner unit's variant replaces the one whose segment was open; text
    // outside the new variant's own segment belongs to no variant.
    QStringList warnings;
    const auto entries = parseTmx(
        "<tmx><body><tu><tuv xml:lang='en'><seg>Hello"
        "<tu><tuv xml:lang='fa'>stray<seg>x</seg></tuv><tuv xml:lang='en'><seg>y</seg></tuv></tu>"
        " more</seg></tuv><tuv xml:lang='fa'><seg>z</seg></tuv></tu></body></tmx>",
        warnings);
    EXPECT_EQ(describe(entries), QStringLiteral("fa:x -> en:y"));
    EXPECT_EQ(warnings, QStringList{"Skipped <tu> without two usable language segments."});
}

TEST(ParseTmxTest, ReadsTheEncodingItsMarkOrZeroBytesName) {
    const QString text = QStringLiteral(
        "<?xml version=\"1.0\" encoding=\"UTF-16\"?>\r\n<tmx version=\"1.4\"><header srclang=\"en-US\"/><body>"
        "<tu><tuv xml:lang=\"en-US\"><seg>Save &amp; close</seg></tuv><tuv xml:lang=\"fa-IR\"><seg>ذخیره و بستن</seg></tuv></tu>"
        "</body></tmx>");
    const std::vector<std::pair<const char*, QByteArray>> encodings{
        {"utf-8 with mark", encodeText(text, TextEncoding::utf8, true)},
        {"utf-16le with mark", encodeText(text, TextEncoding::utf16le, true)},
        {"utf-16be with mark", encodeText(text, TextEncoding::utf16be, true)},
        {"utf-16le", encodeText(text, TextEncoding::utf16le, false)}};
    for (const auto& [name, bytes] : encodings) {
        QStringList warnings;
        EXPECT_EQ(describe(parseTmx(bytes, warnings)), QStringLiteral("en-US:Save & close -> fa-IR:ذخیره و بستن")) << name;
        QTemporaryDir dir;
        SqliteTranslationMemory tm(dir.filePath("t.db"));
        EXPECT_EQ(tm.importTmx(bytes), (TmxImportResult{1, 0, 0})) << name;
    }
}

TEST(ParseTmxTest, MalformedUtf8IsReplacedNotRefused) {
    QStringList warnings;
    const auto entries = parseTmx("<tmx><body><tu><tuv xml:lang='en'><seg>bad \xff byte</seg></tuv>"
                                  "<tuv xml:lang='fa'><seg>x</seg></tuv></tu></body></tmx>",
                                  warnings);
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].sourceText, QStringLiteral("bad \uFFFD byte"));
}

TEST(ParseTmxTest, RefusesBrokenAndOversizedInput) {
    struct Case {
        const char* name;
        QByteArray bytes;
        TmxLimits limits;
    } cases[] = {
        {"not well-formed", "<tmx><body><tu><tuv xml:lang='en'><seg>x</tuv></tu></body></tmx>", {}},
        {"ends early", "<tmx><body><tu>", {}},
        {"empty", "", {}},
        {"segment over the length limit", "<tmx><body><tu><tuv xml:lang='en'><seg>0123456789</seg></tuv></tu></body></tmx>",
         {16 * 1024 * 1024, 9}},
        {"segment over the limit in pieces", "<tmx><body><tu><tuv xml:lang='en'><seg>01234<ph/>56789</seg></tuv></tu></body></tmx>",
         {16 * 1024 * 1024, 9}},
        {"a segment of tags alone over the limit",
         "<tmx><body><tu><tuv xml:lang='en'><seg><ph/><bpt i='1'/><ept i='1'/></seg></tuv></tu></body></tmx>",
         {16 * 1024 * 1024, 20}},
        {"units waiting for the header over the length limit",
         "<tmx><tu><tuv xml:lang='en'><seg>01234</seg></tuv><tuv xml:lang='fa'><seg>5</seg></tuv></tu>"
         "<tu><tuv xml:lang='en'><seg>01234</seg></tuv><tuv xml:lang='fa'><seg>5</seg></tuv></tu><header/></tmx>",
         {16 * 1024 * 1024, 12}},
    };
    for (const Case& c : cases) {
        QStringList warnings;
        QBuffer buffer;
        buffer.setData(c.bytes);
        buffer.open(QIODevice::ReadOnly);
        EXPECT_THROW(readTmx(buffer, warnings, [](TmEntry&&) {}, c.limits), FormatError) << c.name;
    }
}

TEST(ParseTmxTest, HugeSegmentIsRefusedWithoutReadingItAll) {
    EndlessSegment device(qint64(2) * 1024 * 1024 * 1024);
    QStringList warnings;
    try {
        readTmx(device, warnings, [](TmEntry&&) {});
        FAIL() << "a 2 GB segment was accepted";
    } catch (const FormatError& e) {
        EXPECT_TRUE(e.message().contains(messages::tmxPieceTooLarge(16777216))) << e.message().toStdString();
    }
    EXPECT_LT(device.served(), qint64(20) * 1024 * 1024);
}

TEST(TmxImportTest, RoundTripKeepsTextsExactly) {
    QTemporaryDir dir;
    SqliteTranslationMemory first(dir.filePath("a.db"));
    const QString tricky = QStringLiteral("A & B <i>'q'</i> \"dq\" > c\r\nline\ttab");
    const QString persian = QStringLiteral("فایل\u200cهای «من» را می\u200cتوان ذخیره کرد؛ ۱۲۳");
    first.add(tricky, "en", persian, "fa");
    first.add(persian, "fa", tricky, "en");
    first.add("  spaced  ", "en", "x", "fa");
    SqliteTranslationMemory second(dir.filePath("b.db"));
    EXPECT_EQ(second.importTmx(first.exportTmx()), (TmxImportResult{3, 0, 0}));
    const auto en = second.search(tricky, "en", "fa");
    ASSERT_EQ(en.size(), 1u);
    EXPECT_EQ(en[0].entry.sourceText, tricky);
    EXPECT_EQ(en[0].entry.targetText, persian);
    EXPECT_EQ(second.search(persian, "fa", "en")[0].entry.targetText, tricky);
    EXPECT_EQ(second.search("spaced", "en", "fa")[0].entry.sourceText, "  spaced  ");
    EXPECT_EQ(second.exportTmx("en", "fa").count("<tu>"), 2);
}

// What an import reports is what the memory gained: a pair whose entry is
// already there (stored before, or earlier in the same file) is a duplicate,
// however its text differs from the stored one, and a second import of the
// same file adds nothing.
TEST(TmxImportTest, ReportsNewPairsDuplicatesAndSkippedUnitsAsTheMemoryCountsThem) {
    QTemporaryDir dir;
    SqliteTranslationMemory tm(dir.filePath("t.db"));
    tm.add("Close", "en", QStringLiteral("ببند"), "fa");
    const QByteArray tmx =
        "<tmx><body>"
        "<tu><tuv xml:lang='en'><seg>One</seg></tuv><tuv xml:lang='fa'><seg>یک</seg></tuv></tu>"
        "<tu><tuv xml:lang='en'><seg>one!</seg></tuv><tuv xml:lang='fa'><seg>۱</seg></tuv></tu>"
        "<tu><tuv xml:lang='en'><seg>close</seg></tuv><tuv xml:lang='fa'><seg>بستن</seg></tuv></tu>"
        "<tu><tuv xml:lang='en'><seg>Close</seg></tuv><tuv xml:lang='de'><seg>Schließen</seg></tuv></tu>"
        "<tu><tuv xml:lang='en'><seg>x</seg></tuv></tu>"
        "<tu><tuv xml:lang='en'><seg>blank</seg></tuv><tuv xml:lang='fa'><seg> </seg></tuv></tu>"
        "</body></tmx>";
    struct Expected {
        TmxImportResult result;
        qint64 count;
    };
    const Expected imports[] = {{{2, 2, 2}, 3}, {{0, 4, 2}, 3}};
    for (const Expected& expected : imports) {
        const qint64 before = tm.count();
        const TmxImportResult result = tm.importTmx(tmx);
        EXPECT_EQ(result, expected.result);
        EXPECT_EQ(tm.count(), expected.count);
        EXPECT_EQ(tm.count() - before, result.imported);
    }
    EXPECT_EQ(tm.search("one", "en", "fa")[0].entry.targetText, QStringLiteral("۱")) << "the later pair wins";
    EXPECT_EQ(tm.search("Close", "en", "fa")[0].entry.targetText, QStringLiteral("بستن"));
}

TEST(TmxImportTest, BrokenFileImportsNothing) {
    QTemporaryDir dir;
    SqliteTranslationMemory tm(dir.filePath("t.db"));
    tm.add("kept", "en", "x", "fa");
    QByteArray tmx = "<tmx><body>";
    for (int i = 0; i < 500; ++i)
        tmx += QStringLiteral("<tu><tuv xml:lang='en'><seg>unit %1</seg></tuv><tuv xml:lang='fa'><seg>y</seg></tuv></tu>")
                   .arg(i)
                   .toUtf8();
    tmx += "<tu><tuv>";  // the file breaks off after 500 good units
    EXPECT_THROW(tm.importTmx(tmx), FormatError);
    EXPECT_EQ(tm.count(), 1);
    EXPECT_TRUE(tm.search("unit 7", "en", "fa").empty());
}

TEST(TmxImportTest, CorpusMemoryImportsCompletely) {
    QFile file(QStringLiteral(LUMO_CORPUS_DIR "/memory-en-fa.tmx"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << "corpus not found at " LUMO_CORPUS_DIR;
    const QByteArray bytes = file.readAll();
    QStringList warnings;
    const std::vector<TmEntry> parsed = parseTmx(bytes, warnings);
    EXPECT_EQ(qsizetype(parsed.size()), bytes.count("<tu>"));
    EXPECT_TRUE(warnings.isEmpty());
    QSet<QString> distinct;
    for (const TmEntry& e : parsed) distinct.insert(e.sourceNorm);
    QTemporaryDir dir;
    SqliteTranslationMemory tm(dir.filePath("t.db"));
    EXPECT_EQ(tm.importTmx(bytes), (TmxImportResult{int(distinct.size()), int(parsed.size() - distinct.size()), 0}));
    EXPECT_EQ(tm.count(), distinct.size());
    // Every pair is found again, exactly, by its own source.
    for (size_t i = 0; i < parsed.size(); i += 97) {
        const auto matches = tm.search(parsed[i].sourceText, "en", "fa", 1);
        ASSERT_EQ(matches.size(), 1u) << parsed[i].sourceText.toStdString();
        EXPECT_EQ(matches[0].score, 1.0);
    }
}
