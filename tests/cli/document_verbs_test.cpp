// extract → fill targets (xliff apply) → merge, checked by LibreOffice reading the result.

#include "cli_runner.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QUrl>
#include <QXmlStreamReader>
#include <gtest/gtest.h>

namespace {

QString fixture(const QString& name) { return QStringLiteral(LUMO_TEST_DATA "/filters/") + name; }

QByteArray readFile(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void writeFile(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

// The paragraphs of a flat ODF file's body as LibreOffice wrote them
// (headers and footers of the page styles come first in a text document).
QStringList flatOdfParagraphs(const QString& path, bool withPageStyles) {
    QXmlStreamReader xml(readFile(path));
    QStringList paragraphs;
    QString current;
    int depth = 0;  // inside text:p or text:h
    bool inBody = false, inMasterStyles = false;
    while (!xml.atEnd()) {
        xml.readNext();
        const QStringView name = xml.qualifiedName();
        if (xml.isStartElement()) {
            if (name == u"office:body") inBody = true;
            if (name == u"office:master-styles") inMasterStyles = true;
            if (!inBody && !(withPageStyles && inMasterStyles)) continue;
            if (name == u"text:p" || name == u"text:h") ++depth;
            if (depth > 0 && name == u"text:s") current += QString(qMax(1, xml.attributes().value("text:c").toInt()), u' ');
            if (depth > 0 && name == u"text:tab") current += u'\t';
        } else if (xml.isEndElement()) {
            if (name == u"office:master-styles") inMasterStyles = false;
            if ((name == u"text:p" || name == u"text:h") && depth > 0 && --depth == 0) {
                paragraphs << current;
                current.clear();
            }
        } else if (xml.isCharacters() && depth > 0) {
            current += xml.text();
        }
    }
    EXPECT_FALSE(xml.hasError()) << xml.errorString().toStdString();
    return paragraphs;
}

class DocumentVerbs : public ::testing::Test {
protected:
    QString path(const QString& name) const { return m_dir.filePath(name); }

    // extract, xliff apply with the rows, merge; the merged file's path.
    QString translate(const QString& source, const QString& rows, const QString& out) {
        const CliResult extracted = runCli({"extract", source, "-o", path("source.xlf")});
        EXPECT_EQ(extracted.exitCode, 0) << extracted.errText().toStdString();
        writeFile(path("changes.tsv"), rows.toUtf8());
        const CliResult applied = runCli({"xliff", "apply", path("source.xlf"), path("changes.tsv"), path("translated.xlf")});
        EXPECT_EQ(applied.exitCode, 0) << applied.errText().toStdString();
        const CliResult merged = runCli({"merge", source, path("translated.xlf"), "-o", path(out)});
        EXPECT_EQ(merged.exitCode, 0) << merged.errText().toStdString();
        return path(out);
    }

    // Has LibreOffice convert files (into the test's folder, with a profile
    // of its own); false, with the test failed, when LibreOffice is missing
    // (scripts/bootstrap installs it) or the conversion fails.
    bool convert(const QStringList& files, const QString& format) {
        const QString soffice = QStandardPaths::findExecutable(QStringLiteral("soffice"));
        if (soffice.isEmpty()) {
            ADD_FAILURE() << "no LibreOffice (soffice): scripts/bootstrap installs it";
            return false;
        }
        QProcess p;
        p.start(soffice, QStringList{"-env:UserInstallation=" + QUrl::fromLocalFile(path("lo-profile")).toString(),
                                     "--headless", "--convert-to", format, "--outdir", m_dir.path()} +
                             files);
        const bool finished = p.waitForFinished(300000);
        EXPECT_TRUE(finished);
        EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
        return finished && p.exitCode() == 0;
    }

    QTemporaryDir m_dir;
};

QStringList trimmedLines(const QByteArray& text) {
    QStringList lines;
    for (const QString& line : QString::fromUtf8(text).remove(QChar(0xFEFF)).split(u'\n')) lines << line.trimmed();
    return lines;
}

}  // namespace

TEST_F(DocumentVerbs, DocxRoundTripShowsThePersianWhereTheSourceWas) {
    const QString merged = translate(fixture("report.docx"),
                                     "p0\t\tنتایج سالانه\n"
                                     "p2\t\t[[1]]لطفاً [[/1]][[2]]یادداشت‌های مهم[[/2]][[3]] را [[/3]][[4]]با دقت[[/4]][[5]] بخوانید.[[/5]]\n"
                                     "p5\t\tدرآمد\n",
                                     "report-fa.docx");
    if (!convert({merged}, "txt:Text (encoded):UTF8") || !convert({merged}, "fodt")) return;
    const QStringList text = trimmedLines(readFile(path("report-fa.txt")));
    const QStringList expected{"نتایج سالانه", "Sales grew in every region this year.",
                               "لطفاً یادداشت‌های مهم را با دقت بخوانید.", "", "Region", "درآمد", "North", "1200",
                               "Thank you for reading."};
    EXPECT_EQ(text.mid(0, expected.size()), expected);
    const QStringList pageStyles = flatOdfParagraphs(path("report-fa.fodt"), true);
    EXPECT_TRUE(pageStyles.contains("Quarterly Report Header")) << "the header part is untouched";
    EXPECT_TRUE(pageStyles.contains("Company Confidential Footer"));
}

TEST_F(DocumentVerbs, PptxRoundTripSpreadsTheTranslationAndKeepsNotes) {
    const QString merged = translate(fixture("deck.pptx"),
                                     "s0_p0\t\tبه رونمایی خوش آمدید\n"
                                     "s0_p1\t\tمحصول جدید ما امروز عرضه می‌شود\n"
                                     "s1_p0\t\tقیمت و موجودی\n",
                                     "deck-fa.pptx");
    if (!convert({merged}, "fodp")) return;
    const QStringList expected{"به رونمایی خوش آمدید", "محصول جدید ما امروز عرضه می‌شود", "Questions are welcome",
                               "Speaker note stays English", "قیمت و موجودی"};
    EXPECT_EQ(flatOdfParagraphs(path("deck-fa.fodp"), false), expected);
}

TEST_F(DocumentVerbs, XlsxRoundTripTranslatesCellsThatSharedAString) {
    const QString merged = translate(fixture("workbook.xlsx"),
                                     "x0_A1\t\tکالا\n"
                                     "x0_C2\t\tموجود\n"
                                     "x0_C3\t\tدر انبار\n"
                                     "x1_A1\t\tقیمت‌ها شامل مالیات است\n",
                                     "workbook-fa.xlsx");
    if (!convert({merged}, "fods")) return;
    const QStringList expected{"کالا",  "Price", "Status",   "Apple", "3.5",  "موجود", "Pear",
                               "4",     "در انبار", "Total", "7.5",   "High", "قیمت‌ها شامل مالیات است"};
    EXPECT_EQ(flatOdfParagraphs(path("workbook-fa.fods"), false), expected);
}

TEST_F(DocumentVerbs, APdfMergesIntoATranslatedDocxAndABilingualReviewOpens) {
    const QString merged = translate(fixture("report.pdf"), "l1\t\tنتایج سالانه\nl9\t\t۱۲۰۰\n", "report-pdf.docx");
    const CliResult review = runCli({"bilingual", path("translated.xlf"), "-o", path("review.docx")});
    ASSERT_EQ(review.exitCode, 0) << review.errText().toStdString();
    if (!convert({merged, path("review.docx")}, "txt:Text (encoded):UTF8")) return;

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
    writeFile(path("notes.txt"), "First line\r\n\r\n  Second line  \n");
    const CliResult extracted = runCli({"extract", path("notes.txt"), "-o", path("notes.xlf")});
    ASSERT_EQ(extracted.exitCode, 0) << extracted.errText().toStdString();
    const CliResult segments = runCli({"xliff", "segments", path("notes.xlf")});
    EXPECT_EQ(segments.outText(), QStringLiteral("1\tt0\t\tinitial\tFirst line\t\n2\tt1\t\tinitial\tSecond line\t\n"));
}

TEST_F(DocumentVerbs, RefusedInputEndsWithTheProductMessage) {
    writeFile(path("broken.docx"), "not a zip at all");
    writeFile(path("scan.pdf"), "%PDF-1.4\n1 0 obj\n<< /Length 9 >>\nstream\n0 0 1 rg\nendstream\nendobj\n");
    writeFile(path("empty.md"), "\n \n");
    const std::vector<std::pair<QString, QString>> cases{
        {"broken.docx", "error: Cannot read the ZIP package: Not a zip archive\n"},
        {"scan.pdf", "error: متنی در PDF استخراج نشد (احتمالاً اسکن\u200cشده است).\n"},
        {"empty.md", "error: فایل متنی خالی است.\n"},
    };
    for (const auto& [file, message] : cases) {
        const CliResult r = runCli({"extract", path(file), "-o", path("out.xlf")});
        EXPECT_EQ(r.exitCode, 2) << file.toStdString();
        EXPECT_EQ(r.errText(), message);
        EXPECT_FALSE(QFile::exists(path("out.xlf")));
    }
    EXPECT_EQ(runCli({"merge", fixture("report.docx")}).exitCode, 1);
    EXPECT_EQ(runCli({"bilingual", path("missing.xlf"), "-o", path("x.docx")}).exitCode, 1);
}
