// extract → fill targets (xliff apply) → merge, checked by LibreOffice reading the result.

#include "cli_runner.h"
#include "domain/messages.h"

#include <QDir>
#include <QHash>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QUrl>
#include <QXmlStreamReader>
#include <algorithm>
#include <gtest/gtest.h>

namespace {

// Fixture documents live under LUMO_TEST_DATA/filters.
QString fixture(const QString& name) { return QStringLiteral(LUMO_TEST_DATA "/filters/") + name; }

// An unopened file reads as empty bytes rather than failing, so callers see it as empty output.
QByteArray readFile(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Truncates, so a rewrite of source.xlf replaces it wholly. The ASSERT only returns from this void
// helper; the calling test carries on.
void writeFile(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

// Each paragraph of a flat ODF file LibreOffice wrote (body; with page styles
// the headers and footers too, notes bodies included) and whether it lays the
// paragraph out right to left: the writing mode of its own style, or of the
// table cell it sits in. A paragraph holding a note comes after the note's
// paragraphs, its text without the note.
struct OdfParagraph {
    QString text;
    bool rightToLeft = false;
    // Defaulted equality lets lists of paragraphs be compared with EXPECT_EQ.
    bool operator==(const OdfParagraph&) const = default;
};

// gtest finds this by argument-dependent lookup and prints a paragraph as its direction, then its
// text.
void PrintTo(const OdfParagraph& p, std::ostream* os) { *os << (p.rightToLeft ? "rtl " : "ltr ") << p.text.toStdString(); }

// The styles of a flat ODF file whose writing mode is right to left.
QSet<QString> rightToLeftStyles(const QByteArray& odf) {
    QSet<QString> styles;
    QXmlStreamReader xml(odf);
    QString style;
    while (!xml.atEnd()) {
        xml.readNext();
        if (!xml.isStartElement()) continue;
        // Remembers the latest style:style name. The writing-mode attribute sits on a child
        // properties element, so it is credited to that enclosing style.
        if (xml.qualifiedName() == u"style:style") style = xml.attributes().value("style:name").toString();
        // Only rl-tb counts as right to left. A writing mode seen before any named style is
        // ignored.
        if (xml.attributes().value("style:writing-mode") == u"rl-tb" && !style.isEmpty()) styles.insert(style);
    }
    return styles;
}

QList<OdfParagraph> odfParagraphs(const QString& path, bool withPageStyles) {
    const QByteArray bytes = readFile(path);
    // A separate first pass gathers the right-to-left styles, so the lookups below do not depend
    // on where the styles appear in the file.
    const QSet<QString> rightToLeft = rightToLeftStyles(bytes);
    QXmlStreamReader xml(bytes);
    QList<OdfParagraph> paragraphs;
    // A stack: a note body nested inside a paragraph closes first, which is why the holding
    // paragraph comes after the note's paragraphs.
    QList<OdfParagraph> open;        // paragraphs being read, innermost last
    // Directions of the enclosing table cells. The bottom false stands for outside any table, so
    // last() always has an element.
    QList<bool> cellRightToLeft{false};
    QStringList elements;            // the elements being read, innermost last
    // inBody stays set once the body opens. Master styles are counted only when withPageStyles is
    // true.
    bool inBody = false, inMasterStyles = false;
    while (!xml.atEnd()) {
        xml.readNext();
        const QStringView name = xml.qualifiedName();
        // Taken before this token updates the flags.
        const bool counted = inBody || (withPageStyles && inMasterStyles);
        if (xml.isStartElement()) {
            elements << name.toString();
            if (name == u"office:body") inBody = true;
            if (name == u"office:master-styles") inMasterStyles = true;
            // A cell names its style with table:style-name and a paragraph with text:style-name;
            // both land in the same variable.
            const QString style = xml.attributes().value(name == u"table:table-cell" ? "table:style-name" : "text:style-name").toString();
            // A cell is right to left by its own style, or by inheriting from an enclosing cell.
            if (name == u"table:table-cell") cellRightToLeft << (rightToLeft.contains(style) || cellRightToLeft.last());
            if (counted && (name == u"text:p" || name == u"text:h"))
                open << OdfParagraph{QString(), rightToLeft.contains(style) || cellRightToLeft.last()};
            // text:s stands for a run of spaces counted by text:c. A missing or zero count gives
            // one space, and c=3 gives three.
            if (!open.isEmpty() && name == u"text:s") open.last().text += QString(qMax(1, xml.attributes().value("text:c").toInt()), u' ');
            if (!open.isEmpty() && name == u"text:tab") open.last().text += u'\t';
            // The citation mark is skipped with its content, so the holding paragraph's text
            // leaves out the note. The element stack is popped by hand because skipCurrentElement
            // consumes the end tag.
            if (name == u"text:note-citation") {
                xml.skipCurrentElement();
                elements.removeLast();
            }
        } else if (xml.isEndElement()) {
            elements.removeLast();
            if (name == u"office:master-styles") inMasterStyles = false;
            if (name == u"table:table-cell") cellRightToLeft.removeLast();
            // A paragraph is appended when it closes, so the inner note paragraphs land before
            // their holder.
            if ((name == u"text:p" || name == u"text:h") && !open.isEmpty()) paragraphs << open.takeLast();
        } else if (xml.isCharacters() && !open.isEmpty()) {
            // Text belongs to a paragraph in the paragraph itself, its spans
            // and links; between the paragraphs of a note body it is the
            // indentation LibreOffice writes.
            const QString& parent = elements.last();
            if (parent == u"text:p" || parent == u"text:h" || parent == u"text:span" || parent == u"text:a")
                open.last().text += xml.text();
        }
    }
    // A parse error is reported, but the paragraphs read up to that point are still returned.
    EXPECT_FALSE(xml.hasError()) << xml.errorString().toStdString();
    return paragraphs;
}

// The texts of odfParagraphs.
QStringList odfParagraphTexts(const QString& path, bool withPageStyles) {
    QStringList texts;
    for (const OdfParagraph& p : odfParagraphs(path, withPageStyles)) texts << p.text;
    return texts;
}

// For each table of a flat ODF file's body, whether its style lays it out right to left.
QList<bool> odfTablesRightToLeft(const QString& path) {
    const QByteArray bytes = readFile(path);
    const QSet<QString> rightToLeft = rightToLeftStyles(bytes);
    QXmlStreamReader xml(bytes);
    QList<bool> tables;
    bool inBody = false;
    while (!xml.atEnd()) {
        xml.readNext();
        if (!xml.isStartElement()) continue;
        if (xml.qualifiedName() == u"office:body") inBody = true;
        // Only tables from the body onward are counted, each by its own style alone.
        if (inBody && xml.qualifiedName() == u"table:table")
            tables << rightToLeft.contains(xml.attributes().value("table:style-name").toString());
    }
    EXPECT_FALSE(xml.hasError()) << xml.errorString().toStdString();
    return tables;
}

// The text of the first paragraph of a flat ODF file's body that holds
// `word`, cut where its formatting changes: "b", "i", "red" (joined by a
// blank) or "" for text in none of them, as LibreOffice's automatic text
// styles say (the complex-script weight and posture count, as Persian text
// is shown with them).
std::vector<std::pair<QString, QString>> odfFormattedText(const QString& path, const QString& word) {
    const QByteArray bytes = readFile(path);
    // The first pass maps each style name to its look. A style with bold weight and colour
    // #FF0000, for example, maps to "b red".
    QHash<QString, QString> looks;  // text style -> its look
    {
        QXmlStreamReader xml(bytes);
        QString style;
        while (!xml.atEnd()) {
            xml.readNext();
            // Clearing at the end of a style keeps text properties outside any style:style from
            // being credited to the previous one.
            if (xml.isEndElement() && xml.qualifiedName() == u"style:style") style.clear();
            if (!xml.isStartElement()) continue;
            if (xml.qualifiedName() == u"style:style") style = xml.attributes().value("style:name").toString();
            if (xml.qualifiedName() != u"style:text-properties" || style.isEmpty()) continue;
            const QXmlStreamAttributes a = xml.attributes();
            QStringList look;
            if (a.value("fo:font-weight") == u"bold" || a.value("style:font-weight-complex") == u"bold") look << "b";
            if (a.value("fo:font-style") == u"italic" || a.value("style:font-style-complex") == u"italic") look << "i";
            // The colour match ignores case, so #FF0000 and #ff0000 both give red.
            if (a.value("fo:color").compare(u"#ff0000", Qt::CaseInsensitive) == 0) look << "red";
            looks.insert(style, look.join(u' '));
        }
    }
    QXmlStreamReader xml(bytes);
    bool inBody = false;
    int depth = 0;          // inside the paragraph being read: its element depth, 0 outside
    QStringList spans;      // the looks of the spans open in it, innermost last
    std::vector<std::pair<QString, QString>> runs;
    // Appends to the last run when the look matches, so neighbouring spans with the same look
    // merge into one run; empty text adds nothing.
    const auto add = [&runs](const QString& look, const QString& text) {
        if (text.isEmpty()) return;
        if (!runs.empty() && runs.back().first == look)
            runs.back().second += text;
        else
            runs.emplace_back(look, text);
    };
    while (!xml.atEnd()) {
        xml.readNext();
        const QStringView name = xml.qualifiedName();
        if (xml.isStartElement()) {
            if (name == u"office:body") inBody = true;
            // Depth counts every element inside the paragraph, so its own end tag is found even
            // through nested spans.
            if (depth > 0) ++depth;
            // Only a body paragraph outside any other starts a candidate, and the runs are reset
            // for each one.
            if (depth == 0 && inBody && name == u"text:p") {
                depth = 1;
                runs.clear();
            }
            // A span whose style has no text properties gets the empty look, since QHash::value
            // returns an empty string.
            if (depth > 0 && name == u"text:span") spans << looks.value(xml.attributes().value("text:style-name").toString());
            if (depth > 0 && name == u"text:s")
                add(spans.isEmpty() ? QString() : spans.last(), QString(qMax(1, xml.attributes().value("text:c").toInt()), u' '));
        } else if (xml.isEndElement() && depth > 0) {
            // Popping on the end tag returns any later text to the enclosing span's look, or to
            // none.
            if (name == u"text:span") spans.removeLast();
            if (--depth == 0) {
                QString text;
                for (const auto& run : runs) text += run.second;
                // Returns the runs of the first paragraph whose joined text holds word; if no
                // paragraph matches, the result is empty.
                if (text.contains(word)) return runs;
            }
        } else if (xml.isCharacters() && depth > 0) {
            add(spans.isEmpty() ? QString() : spans.last(), xml.text().toString());
        }
    }
    return {};
}

// Each test has a working folder and a separate data folder, so the settings one test writes never
// reach another.
class DocumentVerbs : public ::testing::Test {
protected:
    QString path(const QString& name) const { return m_dir.filePath(name); }
    // The CLI with a data folder of the test's own (its settings.json, when written).
    CliResult cli(const QStringList& args) const { return runCli(args, m_data.path()); }
    void writeSettings(const QByteArray& json) const { writeFile(m_data.filePath("settings.json"), json); }

    // extract, xliff apply with the rows, merge; the merged file's path.
    QString translate(const QString& source, const QString& rows, const QString& out,
                      const QStringList& mergeFlags = {}, const QString& targetLanguage = {}) {
        const CliResult extracted = cli({"extract", source, "-o", path("source.xlf")});
        EXPECT_EQ(extracted.exitCode, 0) << extracted.errText().toStdString();
        // The expectation assumes the extracted XLIFF says target-language="fa"; this rewrites it
        // so that apply and merge see the requested language.
        if (!targetLanguage.isEmpty())
            writeFile(path("source.xlf"), readFile(path("source.xlf"))
                                              .replace(QByteArray("target-language=\"fa\""),
                                                       QByteArray("target-language=\"" + targetLanguage.toUtf8() + '"')));
        // Each row is tab-separated: the unit id, an empty middle column, then the target, with
        // [[n]]...[[/n]] marking tags.
        writeFile(path("changes.tsv"), rows.toUtf8());
        const CliResult applied = cli({"xliff", "apply", path("source.xlf"), path("changes.tsv"), path("translated.xlf")});
        EXPECT_EQ(applied.exitCode, 0) << applied.errText().toStdString();
        // Extra merge flags such as --keep-direction are appended after the output path.
        const CliResult merged = cli(QStringList{"merge", source, path("translated.xlf"), "-o", path(out)} + mergeFlags);
        EXPECT_EQ(merged.exitCode, 0) << merged.errText().toStdString();
        return path(out);
    }

    // Has LibreOffice convert files (into the test's folder, with a profile
    // of its own); false, with a failure, when LibreOffice is not installed
    // (scripts/bootstrap installs it).
    bool convert(const QStringList& files, const QString& format) {
        const QString soffice = QStandardPaths::findExecutable(QStringLiteral("soffice"));
        if (soffice.isEmpty()) {
            ADD_FAILURE() << "LibreOffice (soffice) is not installed";
            return false;
        }
        QProcess p;
        // LibreOffice gets a profile inside the test folder, given as a file URL, so each test's
        // conversions use a profile of their own.
        p.start(soffice, QStringList{"-env:UserInstallation=" + QUrl::fromLocalFile(path("lo-profile")).toString(),
                                     "--headless", "--convert-to", format, "--outdir", m_dir.path()} +
                             files);
        // Waits up to five minutes. A timeout or a non-zero exit fails the test and returns false.
        const bool finished = p.waitForFinished(300000);
        EXPECT_TRUE(finished);
        EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
        return finished && p.exitCode() == 0;
    }

    QTemporaryDir m_dir;
    QTemporaryDir m_data;
};

// Drops every byte-order mark and trims each line, which also removes carriage returns, so
// converted text compares line by line.
QStringList trimmedLines(const QByteArray& text) {
    QStringList lines;
    for (const QString& line : QString::fromUtf8(text).remove(QChar(0xFEFF)).split(u'\n')) lines << line.trimmed();
    return lines;
}

}  // namespace

TEST_F(DocumentVerbs, DocxRoundTripShowsThePersianWhereTheSourceWas) {
    const QString merged = translate(fixture("report.docx"),
                                     "p0\t\tنتایج سالانه\n"
                                     "p2\t\tلطفاً یادداشت‌های [[1]]مهم[[/1]] را [[2]]با دقت[[/2]] بخوانید.\n"
                                     "p5\t\tدرآمد\n",
                                     "report-fa.docx");
    // The fodt copy is made too, so the header and footer parts can be read through the page
    // styles.
    ASSERT_TRUE(convert({merged}, "txt:Text (encoded):UTF8") && convert({merged}, "fodt"));
    const QStringList text = trimmedLines(readFile(path("report-fa.txt")));
    const QStringList expected{"نتایج سالانه", "Sales grew in every region this year.",
                               "لطفاً یادداشت‌های مهم را با دقت بخوانید.", "", "Region", "درآمد", "North", "1200",
                               "Thank you for reading."};
    // Only the opening lines are compared. Units given no row, such as the first sentence and the
    // table's other cells, stay in English.
    EXPECT_EQ(text.mid(0, expected.size()), expected);
    const QStringList pageStyles = odfParagraphTexts(path("report-fa.fodt"), true);
    EXPECT_TRUE(pageStyles.contains("Quarterly Report Header")) << "the header part is untouched";
    EXPECT_TRUE(pageStyles.contains("Company Confidential Footer"));
}

// The sentence with "Settings" italic and red and "Save" bold, in each office
// format: extracted with two tags, translated with the words inside them, the
// formatting is where LibreOffice shows it.
TEST_F(DocumentVerbs, TaggedWordsKeepTheirFormattingInEveryOfficeFormat) {
    const struct {
        const char* fixture;
        const char* unit;
        const char* converted;
    } cases[] = {{"settings.docx", "p0", "fodt"}, {"settings.pptx", "s0_p0", "fodp"}, {"settings.xlsx", "x0_A1", "fods"}};
    // The tagged words carry the looks of their source runs, italic and red for the first and bold
    // for the second; the text between them carries none.
    const std::vector<std::pair<QString, QString>> expected{{"", "پنجره‌ی "},
                                                            {"i red", "تنظیمات"},
                                                            {"", " را باز کنید و برای نگه‌داشتن تغییرات "},
                                                            {"b", "ذخیره"},
                                                            {"", " را برگزینید."}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fixture);
        const QString out = QStringLiteral("fa-") + c.fixture;
        const QString merged = translate(fixture(c.fixture),
                                         QString::fromUtf8(c.unit) +
                                             "\t\tپنجره‌ی [[1]]تنظیمات[[/1]] را باز کنید و برای نگه‌داشتن تغییرات "
                                             "[[2]]ذخیره[[/2]] را برگزینید.\n",
                                         out);
        // The extracted XLIFF keeps the formatted words as <g> tags with ids r1 and r3, which the
        // row writes as [[1]] and [[2]].
        EXPECT_TRUE(readFile(path("source.xlf")).contains("Open the <g id=\"r1\">Settings</g> dialog and choose "
                                                          "<g id=\"r3\">Save</g> to keep your changes."));
        ASSERT_TRUE(convert({merged}, c.converted));
        const QString converted = path(QStringLiteral("fa-settings.") + c.converted);
        EXPECT_EQ(odfFormattedText(converted, QStringLiteral("تنظیمات")), expected);
        // The second paragraph, holding "plain", must still read as a single run.
        EXPECT_EQ(odfFormattedText(converted, QStringLiteral("plain")).size(), 1u) << "the plain one is untouched";
    }
}

TEST_F(DocumentVerbs, PptxRoundTripKeepsNotes) {
    const QString merged = translate(fixture("deck.pptx"),
                                     "s0_p0\t\tبه رونمایی خوش آمدید\n"
                                     "s0_p1\t\tمحصول [[1]]جدید[[/1]] ما امروز عرضه می‌شود\n"
                                     "s1_p0\t\tقیمت و موجودی\n",
                                     "deck-fa.pptx");
    ASSERT_TRUE(convert({merged}, "fodp"));
    // Paragraphs given no row, the speaker note among them, come back in English, in order.
    const QStringList expected{"به رونمایی خوش آمدید", "محصول جدید ما امروز عرضه می‌شود", "Questions are welcome",
                               "Speaker note stays English", "قیمت و موجودی"};
    EXPECT_EQ(odfParagraphTexts(path("deck-fa.fodp"), false), expected);
}

TEST_F(DocumentVerbs, XlsxRoundTripTranslatesCellsThatSharedAString) {
    const QString merged = translate(fixture("workbook.xlsx"),
                                     "x0_A1\t\tکالا\n"
                                     "x0_C2\t\tموجود\n"
                                     "x0_C3\t\tدر انبار\n"
                                     "x1_A1\t\tقیمت‌ها شامل مالیات است\n",
                                     "workbook-fa.xlsx");
    ASSERT_TRUE(convert({merged}, "fods"));
    // C2 and C3 each show their own translation, so a string they shared in the source was split
    // per cell.
    const QStringList expected{"کالا",  "Price", "Status",   "Apple", "3.5",  "موجود", "Pear",
                               "4",     "در انبار", "Total", "7.5",   "High", "قیمت‌ها شامل مالیات است"};
    EXPECT_EQ(odfParagraphTexts(path("workbook-fa.fods"), false), expected);
}

TEST_F(DocumentVerbs, APdfMergesIntoATranslatedDocxAndABilingualReviewOpens) {
    // A PDF source merges into DOCX, with rows for its units l1 and l9.
    const QString merged = translate(fixture("report.pdf"), "l1\t\tنتایج سالانه\nl9\t\t۱۲۰۰\n", "report-pdf.docx");
    // bilingual writes the translated XLIFF as a review document in DOCX; both files are converted
    // together.
    const CliResult review = cli({"bilingual", path("translated.xlf"), "-o", path("review.docx")});
    ASSERT_EQ(review.exitCode, 0) << review.errText().toStdString();
    ASSERT_TRUE(convert({merged, path("review.docx")}, "txt:Text (encoded):UTF8"));

    const QStringList text = trimmedLines(readFile(path("report-pdf.txt")));
    EXPECT_EQ(text.mid(0, 4), (QStringList{"report", "Quarterly Report Header", "نتایج سالانه",
                                           "Sales grew in every region this year."}));
    EXPECT_TRUE(text.contains("۱۲۰۰"));
    const QStringList reviewText = trimmedLines(readFile(path("review.txt")));
    EXPECT_EQ(reviewText.value(0), QStringLiteral("بازبینی دوزبانه — translated.xlf"));
    for (const QString& cell : {"مبدأ / Source", "مقصد / Target", "Annual Results", "نتایج سالانه", "Revenue"})
        EXPECT_TRUE(reviewText.contains(cell)) << cell.toStdString();
}

TEST_F(DocumentVerbs, PlainTextExtractsOneSegmentPerLine) {
    // Mixed CRLF and LF breaks, a blank line and padding: the blank line gives no segment and the
    // second line is trimmed, leaving units t0 and t1.
    writeFile(path("notes.txt"), "First line\r\n\r\n  Second line  \n");
    const CliResult extracted = cli({"extract", path("notes.txt"), "-o", path("notes.xlf")});
    ASSERT_EQ(extracted.exitCode, 0) << extracted.errText().toStdString();
    const CliResult segments = cli({"xliff", "segments", path("notes.xlf")});
    // Prints one tab-separated line per unit: number, id, an empty column, state, source, then an
    // empty target.
    EXPECT_EQ(segments.outText(), QStringLiteral("1\tt0\t\tinitial\tFirst line\t\n2\tt1\t\tinitial\tSecond line\t\n"));
}

TEST_F(DocumentVerbs, RefusedInputEndsWithTheProductMessage) {
    writeFile(path("broken.docx"), "not a zip at all");
    // A PDF whose only content stream holds no text, so extraction finds nothing to translate.
    writeFile(path("scan.pdf"), "%PDF-1.4\n1 0 obj\n<< /Length 9 >>\nstream\n0 0 1 rg\nendstream\nendobj\n");
    writeFile(path("empty.md"), "\n \n");
    const std::vector<std::pair<QString, QString>> cases{
        {"broken.docx", "error: " + lumo::messages::zipNotRead("Not a zip archive") + "\n"},
        {"scan.pdf", "error: متنی در PDF استخراج نشد (احتمالاً اسکن\u200cشده است).\n"},
        {"empty.md", "error: فایل متنی خالی است.\n"},
    };
    for (const auto& [file, message] : cases) {
        const CliResult r = cli({"extract", path(file), "-o", path("out.xlf")});
        EXPECT_EQ(r.exitCode, 2) << file.toStdString();
        EXPECT_EQ(r.errText(), message);
        // Nothing is written when extraction is refused. out.xlf is shared by all cases, so a file
        // left by one case would also fail the next.
        EXPECT_FALSE(QFile::exists(path("out.xlf")));
    }
    // Missing arguments give exit code 1, apart from the 2 of refused input.
    EXPECT_EQ(cli({"merge", fixture("report.docx")}).exitCode, 1);
    EXPECT_EQ(cli({"bilingual", path("missing.xlf"), "-o", path("x.docx")}).exitCode, 1);
}

namespace {

// Rows for the memo, with header, footer and note units among them; some body paragraphs get no
// row and stay in English.
const char* kMemoRows =
    "p0\t\tاطلاعیه‌ی خدمات\n"
    "p1\t\tبا مدیر سیستم (admin) در داخلی 12 تماس بگیرید.\n"
    "p2\t\tامضا: دفتر\n"
    "p5\t\tروز\n"
    "p6\t\tساعت\n"
    "h0_p0\t\tسربرگ یادداشت\n"
    "f0_p0\t\tپانویس یادداشت\n"
    "fn_p2\t\tیک پانوشت فارسی.\n"
    "en_p2\t\tیک یادداشت پایانی فارسی.\n";

// Filter settings that keep DOCX headers and footers, which are left out when the settings say
// nothing.
const char* kWithHeadersAndFooters = R"({"filter_settings":{"docx":{"ignoreHeaders":false,"ignoreFooters":false}}})";

bool anyRightToLeft(const QList<OdfParagraph>& paragraphs) {
    return std::any_of(paragraphs.begin(), paragraphs.end(), [](const OdfParagraph& p) { return p.rightToLeft; });
}

}  // namespace

// A Persian translation of the memo: every paragraph written reads right to
// left in LibreOffice, headers, footers and notes included; the rest is as it was.
TEST_F(DocumentVerbs, APersianDocxReadsRightToLeftWhereTranslated) {
    writeSettings(kWithHeadersAndFooters);
    const QString merged = translate(fixture("memo.docx"), kMemoRows, "memo-fa.docx");
    ASSERT_TRUE(convert({merged}, "fodt"));
    // The header and footer come first, then the body. The note paragraphs come before the
    // paragraph that holds them, and that paragraph, given no row, stays left to right.
    const QList<OdfParagraph> expected{
        {"سربرگ یادداشت", true},
        {"پانویس یادداشت", true},
        {"اطلاعیه‌ی خدمات", true},
        {"با مدیر سیستم (admin) در داخلی 12 تماس بگیرید.", true},
        {"امضا: دفتر", true},
        {"Centred line", false},
        {"First point", false},
        {"روز", true},
        {"ساعت", true},
        {"یک پانوشت فارسی.", true},
        {"یک یادداشت پایانی فارسی.", true},
        {"See the note and the end.", false},
        {"Kept in English.", false}};
    EXPECT_EQ(odfParagraphs(path("memo-fa.fodt"), true), expected);
    EXPECT_EQ(odfTablesRightToLeft(path("memo-fa.fodt")), QList<bool>{true}) << "every cell was translated";
}

// The untranslated paragraph after the translated one, in the same text box,
// stays left to right.
TEST_F(DocumentVerbs, APersianDeckReadsRightToLeftWhereTranslated) {
    // Only the second paragraph of the first text box and the note unit n0_p0 get rows; the
    // paragraph before them in the same box stays left to right.
    const QString deck = translate(fixture("deck.pptx"), "s0_p1\t\tمحصول [[1]]جدید[[/1]] ما امروز عرضه می‌شود\nn0_p0\t\tیادداشت گوینده\n",
                                   "deck-fa.pptx");
    ASSERT_TRUE(convert({deck}, "fodp"));
    const QList<OdfParagraph> slides{{"Welcome to the launch", false}, {"محصول جدید ما امروز عرضه می‌شود", true},
                                     {"Questions are welcome", false}, {"یادداشت گوینده", true},
                                     {"Pricing and availability", false}};
    EXPECT_EQ(odfParagraphs(path("deck-fa.fodp"), false), slides);
}

TEST_F(DocumentVerbs, APersianWorkbookReadsRightToLeftWhereTranslated) {
    const QString workbook = translate(fixture("workbook.xlsx"), "x0_A1\t\tکالا\nx0_C2\t\tموجود\n", "workbook-fa.xlsx");
    ASSERT_TRUE(convert({workbook}, "fods"));
    const QList<OdfParagraph> cells = odfParagraphs(path("workbook-fa.fods"), false);
    ASSERT_GE(cells.size(), 6);
    EXPECT_EQ(cells[0], (OdfParagraph{"کالا", true}));
    EXPECT_EQ(cells[1], (OdfParagraph{"Price", false}));
    EXPECT_EQ(cells[5], (OdfParagraph{"موجود", true}));
    // Exactly the two translated cells turn right to left.
    EXPECT_EQ(std::count_if(cells.begin(), cells.end(), [](const OdfParagraph& p) { return p.rightToLeft; }), 2);
}

// A French translation, and a Persian one whose translator keeps the
// direction, change no paragraph's direction.
TEST_F(DocumentVerbs, LeftToRightTargetsAndKeptDirectionTurnNothing) {
    writeSettings(kWithHeadersAndFooters);
    // A French target, set through targetLanguage, must not turn anything right to left.
    const QString french = translate(fixture("memo.docx"), "p0\t\tAvis de service\np5\t\tJour\np6\t\tHeures\n",
                                     "memo-fr.docx", {}, "fr");
    // The same Persian rows as the memo test, but --keep-direction leaves every paragraph and the
    // table left to right.
    const QString kept = translate(fixture("memo.docx"), kMemoRows, "memo-kept.docx", {"--keep-direction"});
    ASSERT_TRUE(convert({french, kept}, "fodt"));
    const QList<OdfParagraph> inFrench = odfParagraphs(path("memo-fr.fodt"), true);
    EXPECT_TRUE(inFrench.contains(OdfParagraph{"Avis de service", false}));
    EXPECT_FALSE(anyRightToLeft(inFrench));
    const QList<OdfParagraph> inPersian = odfParagraphs(path("memo-kept.fodt"), true);
    EXPECT_TRUE(inPersian.contains(OdfParagraph{"اطلاعیه‌ی خدمات", false}));
    EXPECT_TRUE(inPersian.contains(OdfParagraph{"سربرگ یادداشت", false}));
    EXPECT_FALSE(anyRightToLeft(inPersian));
    for (const char* file : {"memo-fr.fodt", "memo-kept.fodt"})
        EXPECT_EQ(odfTablesRightToLeft(path(file)), QList<bool>{false}) << file;
}

// Saving in the editor (project export) and merging give the same bytes.
TEST_F(DocumentVerbs, TheEditorsSaveAndMergeWriteTheSameFile) {
    writeSettings(kWithHeadersAndFooters);
    // translate leaves changes.tsv in the test folder, and project apply reuses it below, so both
    // paths get the same rows.
    const QString merged = translate(fixture("memo.docx"), kMemoRows, "memo-merged.docx");
    const CliResult created = cli({"project", "create", fixture("memo.docx"), "--json"});
    ASSERT_EQ(created.exitCode, 0) << created.errText().toStdString();
    const QString id = QJsonDocument::fromJson(created.out).object()["id"].toString();
    const CliResult applied = cli({"project", "apply", id, path("changes.tsv")});
    ASSERT_EQ(applied.exitCode, 0) << applied.errText().toStdString();
    const CliResult exported = cli({"project", "export", id, "-o", path("memo-exported.docx")});
    ASSERT_EQ(exported.exitCode, 0) << exported.errText().toStdString();
    // The exported and merged files must be equal byte for byte.
    EXPECT_EQ(readFile(path("memo-exported.docx")), readFile(merged));
}

// A DOCX whose header and footer the settings leave out (the defaults) is
// extracted with one line saying so, ahead of the filter's notes; with both
// kept nothing is said.
TEST_F(DocumentVerbs, ExtractSaysOnceThatHeadersAndFootersWereLeftOut) {
    const QString notice = QStringLiteral("note: ") + lumo::messages::docxPartsLeftOut(true, true) + u'\n';
    // With empty settings, which mean the defaults, the notice appears exactly once; with headers
    // and footers kept, it never appears.
    const std::pair<const char*, qsizetype> cases[] = {{"{}", 1}, {kWithHeadersAndFooters, 0}};
    for (const auto& [settings, said] : cases) {
        SCOPED_TRACE(settings);
        writeSettings(settings);
        const CliResult r = cli({"extract", fixture("report.docx"), "-o", path("report.xlf")});
        ASSERT_EQ(r.exitCode, 0) << r.errText().toStdString();
        EXPECT_EQ(r.errText().count(notice), said);
        // The notice must also come before the filter's own notes on stderr.
        if (said) EXPECT_TRUE(r.errText().startsWith(notice)) << r.errText().toStdString();
    }
}
