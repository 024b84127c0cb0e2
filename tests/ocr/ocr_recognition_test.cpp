// Real Poppler and the real Tesseract on scans made here.

#include "domain/errors.h"
#include "domain/messages.h"
#include "filters/pdf_text_layer.h"
#include "ocr/ocr_pipeline.h"
#include "ocr/poppler_rasterizer.h"
#include "scan_pdf.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include "async/await_task.h"

using namespace lumo;

namespace {

// Builds a runner from whatever modules locateOcrModules finds for an empty path. Every test here
// therefore needs Poppler, Tesseract and both the eng and fas language data on the machine that
// runs it.
OcrRunner systemRunner() { return OcrRunner(locateOcrModules(QString())); }

TEST(OcrRecognition, ReadsEnglishLinesOfAScanWithoutTextLayer) {
    const QByteArray pdf = makeScanPdf({{"Hello translation world", "Second line 42"}});
    // The page is a picture only: the PDF's own text layer is empty.
    const auto layer = popplerTextLines(pdf);
    // The assertion guards the dereference on the next line. A picture-only page gives a result
    // that is present but empty.
    ASSERT_TRUE(layer);
    EXPECT_TRUE(layer->empty());

    const OcrRunner runner = systemRunner();
    ASSERT_TRUE(runner.isAvailable());
    // Records every (done, total) pair that the progress callback reports. A one-page scan must
    // report exactly one call, (1, 1).
    QList<std::pair<int, int>> progress;
    const QStringList lines = awaitTask(
        runner.extract(pdf, "eng", [&](int done, int total) { progress.append({done, total}); }));
    // Each drawn line must come back as its own list entry, in order and with no extra whitespace,
    // for the comparison to hold.
    EXPECT_EQ(lines, QStringList({"Hello translation world", "Second line 42"}));
    EXPECT_EQ(progress, (QList<std::pair<int, int>>{{1, 1}}));
}

TEST(OcrRecognition, ReadsAPersianPage) {
    const QString text = QStringLiteral("کتاب خوب");
    const QByteArray pdf = makeScanPdf({{text}});
    // Uses the extract overload without a progress callback. The Persian text must come back
    // character for character.
    const QStringList lines = awaitTask(systemRunner().extract(pdf, "fas"));
    EXPECT_EQ(lines, QStringList({text}));
}

TEST(OcrRecognition, LocatesTheInstalledModules) {
    const OcrModules modules = locateOcrModules(QString());
    EXPECT_TRUE(modules.isComplete());
    EXPECT_TRUE(modules.rasterizerLibrary.contains("poppler")) << modules.rasterizerLibrary.toStdString();
    const QStringList languages = modules.availableLanguages();
    ASSERT_TRUE(languages.contains("eng") && languages.contains("fas"));
    // Order is checked, not just membership: eng must come before fas in availableLanguages.
    EXPECT_LT(languages.indexOf("eng"), languages.indexOf("fas"));
}

// Each broken installation fails with its own message, before anything is
// recognised.
TEST(BrokenInstallation, EachFailsWithItsOwnMessage) {
    const OcrModules system = locateOcrModules(QString());
    const QByteArray pdf = makeScanPdf({{"Hello"}});
    QTemporaryDir dir;
    // The file has a shared-library name but plain-text content, so it exists yet fails inside the
    // dynamic loader.
    const QString notALibrary = dir.filePath("libtesseract.so.5");
    QFile file(notALibrary);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("not a shared object");
    file.close();
    // Leptonica, which Tesseract itself loads, has none of Tesseract's functions.
    const QString leptonica = QFileInfo(system.tesseractLibrary).dir().filePath("liblept.so.5");
    ASSERT_TRUE(QFileInfo::exists(leptonica));

    // Messages from the dynamic loader carry system-specific text, so those cases compare only a
    // prefix or a fragment. Messages built by the app compare exactly.
    enum class Match { exactly, startsWith, contains };
    struct Case {
        const char* name;
        OcrModules modules;
        QString language;
        Match match;
        QString expected;
    } cases[] = {
        {"no Tesseract library", {system.rasterizerLibrary, "", system.tessdataFolder}, "eng", Match::exactly,
         messages::ocrIncomplete()},
        {"an empty language folder", {system.rasterizerLibrary, system.tesseractLibrary, dir.path()}, "eng",
         Match::exactly, messages::ocrEngineNotInstalled()},
        {"no language folder", {system.rasterizerLibrary, system.tesseractLibrary, ""}, "eng", Match::exactly,
         messages::ocrEngineNotInstalled()},
        {"a language not installed", system, "xyz", Match::exactly, messages::ocrLanguageInitFailed("xyz")},
        {"a path as the language", system, "../tessdata/eng", Match::exactly,
         messages::ocrLanguageInitFailed("../tessdata/eng")},
        {"no language", system, "", Match::exactly, messages::ocrLanguageInitFailed("")},
        {"a library that cannot be loaded", {system.rasterizerLibrary, notALibrary, system.tessdataFolder}, "eng",
         Match::startsWith, messages::ocrLibraryNotLoaded(notALibrary + ": ")},
        {"a library without Tesseract's functions", {system.rasterizerLibrary, leptonica, system.tessdataFolder},
         "eng", Match::contains, "undefined symbol: TessBaseAPICreate"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Stays "no failure" when extract succeeds, so a case that should throw but does not shows
        // up as a mismatch instead of passing silently.
        QString message = "no failure";
        try {
            // Only OcrUnavailableException is caught here. Any other exception escapes and fails
            // the whole test rather than a single case.
            awaitTask(OcrRunner(c.modules).extract(pdf, c.language));
        } catch (const OcrUnavailableException& e) {
            message = e.message();
        }
        switch (c.match) {
            case Match::exactly: EXPECT_EQ(message, c.expected); break;
            case Match::startsWith: EXPECT_TRUE(message.startsWith(c.expected)) << message.toStdString(); break;
            case Match::contains: EXPECT_TRUE(message.contains(c.expected)) << message.toStdString(); break;
        }
    }
    // Telling whether OCR is offered: a missing language folder says no, a
    // library that cannot be loaded says why.
    EXPECT_FALSE(OcrRunner({system.rasterizerLibrary, system.tesseractLibrary, dir.path()}).isAvailable());
    EXPECT_THROW(OcrRunner({system.rasterizerLibrary, notALibrary, system.tessdataFolder}).isAvailable(),
                 OcrUnavailableException);
}

}  // namespace
