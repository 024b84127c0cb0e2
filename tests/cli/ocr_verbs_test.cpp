// ocr FILE.pdf on a two-page scan without a text layer, with the real
// Tesseract.

#include "cli_runner.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

const QString kScan = QStringLiteral(LUMO_TEST_DATA "/ocr/two_page_scan.pdf");

TEST(OcrVerb, PrintsTheRecognisedLinesOfEveryPage) {
    QTemporaryDir data;
    const CliResult json = runCli({"ocr", kScan, "--lang", "eng", "--json"}, data.path());
    ASSERT_EQ(json.exitCode, 0) << json.errText().toStdString();
    EXPECT_EQ(QJsonDocument::fromJson(json.out).object()["lines"].toArray(),
              QJsonArray({"Scanned page one", "Second line 42", "Page two text"}));
    EXPECT_TRUE(json.err.isEmpty());  // progress goes to a terminal only

    // Without --lang the settings' language (English by default) is used.
    const CliResult text = runCli({"ocr", kScan}, data.path());
    EXPECT_EQ(text.exitCode, 0);
    EXPECT_EQ(text.outText(), "Scanned page one\nSecond line 42\nPage two text\n");
}

TEST(OcrVerb, RefusedInputAndMissingLanguagesExitWithTheMessage) {
    QTemporaryDir data;
    QFile notPdf(data.filePath("x.pdf"));
    ASSERT_TRUE(notPdf.open(QIODevice::WriteOnly));
    notPdf.write("plain text");
    notPdf.close();
    const CliResult broken = runCli({"ocr", notPdf.fileName()}, data.path());
    EXPECT_EQ(broken.exitCode, 2);
    EXPECT_EQ(broken.errText(), QStringLiteral("error: \u200fPoppler نتوانست فایل را باز کند.\n"));

    const CliResult language = runCli({"ocr", kScan, "--lang", "zzz"}, data.path());
    EXPECT_EQ(language.exitCode, 2);
    EXPECT_TRUE(language.errText().endsWith(
        QStringLiteral("error: \u200fTesseract با زبان «\u2068zzz\u2069» راه\u200cاندازی نشد (tessdata را بررسی کنید).\n")));

    EXPECT_EQ(runCli({"ocr", data.filePath("missing.pdf")}, data.path()).exitCode, 1);
}

}  // namespace
