// Real Poppler and the real Tesseract on scans made here.

#include "domain/errors.h"
#include "domain/messages.h"
#include "ocr/ocr_pipeline.h"
#include "ocr/poppler_rasterizer.h"
#include "scan_pdf.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <poppler-qt6.h>
#include "cli/await_task.h"

using namespace lumo;

namespace {

OcrRunner systemRunner() { return OcrRunner(locateOcrModules(QString())); }

TEST(OcrRecognition, ReadsEnglishLinesOfAScanWithoutTextLayer) {
    const QByteArray pdf = makeScanPdf({{"Hello translation world", "Second line 42"}});
    // The page is a picture only: the PDF's own text layer is empty.
    const auto document = Poppler::Document::loadFromData(pdf);
    ASSERT_TRUE(document);
    EXPECT_TRUE(document->page(0)->text(QRectF()).trimmed().isEmpty());

    const OcrRunner runner = systemRunner();
    ASSERT_TRUE(runner.isAvailable());
    QList<std::pair<int, int>> progress;
    const QStringList lines = awaitTask(
        runner.extract(pdf, "eng", [&](int done, int total) { progress.append({done, total}); }));
    EXPECT_EQ(lines, QStringList({"Hello translation world", "Second line 42"}));
    EXPECT_EQ(progress, (QList<std::pair<int, int>>{{1, 1}}));
}

TEST(OcrRecognition, ReadsAPersianPage) {
    const QString text = QStringLiteral("کتاب خوب");
    const QByteArray pdf = makeScanPdf({{text}});
    const QStringList lines = awaitTask(systemRunner().extract(pdf, "fas"));
    EXPECT_EQ(lines, QStringList({text}));
}

TEST(OcrRecognition, LocatesTheInstalledModules) {
    const OcrModules modules = locateOcrModules(QString());
    EXPECT_TRUE(modules.isComplete());
    EXPECT_TRUE(modules.rasterizerLibrary.contains("poppler")) << modules.rasterizerLibrary.toStdString();
    const QStringList languages = modules.availableLanguages();
    ASSERT_TRUE(languages.contains("eng") && languages.contains("fas"));
    EXPECT_LT(languages.indexOf("eng"), languages.indexOf("fas"));
}

// Each broken installation fails with its own message.
class BrokenInstallation : public ::testing::Test {
protected:
    QString extractFailure(const OcrModules& modules, const QString& language = "eng") {
        try {
            awaitTask(OcrRunner(modules).extract(m_pdf, language));
        } catch (const OcrUnavailableException& e) {
            return e.message();
        }
        return "no failure";
    }
    const OcrModules m_system = locateOcrModules(QString());
    const QByteArray m_pdf = makeScanPdf({{"Hello"}});
    QTemporaryDir m_dir;
};

TEST_F(BrokenInstallation, NoTesseractLibrary) {
    EXPECT_EQ(extractFailure({m_system.rasterizerLibrary, "", m_system.tessdataFolder}), messages::ocrIncomplete());
}

TEST_F(BrokenInstallation, NoLanguageData) {
    EXPECT_EQ(extractFailure({m_system.rasterizerLibrary, m_system.tesseractLibrary, m_dir.path()}),
              messages::ocrEngineNotInstalled());
    EXPECT_EQ(extractFailure({m_system.rasterizerLibrary, m_system.tesseractLibrary, ""}),
              messages::ocrEngineNotInstalled());
    EXPECT_FALSE(OcrRunner({m_system.rasterizerLibrary, m_system.tesseractLibrary, m_dir.path()}).isAvailable());
}

TEST_F(BrokenInstallation, LanguageNotInstalledOrNotACode) {
    for (const QString language : {"xyz", "../tessdata/eng", ""})
        EXPECT_EQ(extractFailure(m_system, language), messages::ocrLanguageInitFailed(language)) << language.toStdString();
}

TEST_F(BrokenInstallation, LibraryThatCannotBeLoadedGivesTheLoadersMessage) {
    const QString fake = m_dir.filePath("libtesseract.so.5");
    QFile file(fake);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("not a shared object");
    file.close();
    const OcrModules modules{m_system.rasterizerLibrary, fake, m_system.tessdataFolder};
    EXPECT_TRUE(extractFailure(modules).startsWith(fake + ": ")) << extractFailure(modules).toStdString();
    EXPECT_THROW(OcrRunner(modules).isAvailable(), OcrUnavailableException);
}

TEST_F(BrokenInstallation, LibraryWithoutTheTesseractFunctions) {
    // Leptonica, which Tesseract itself loads, has none of Tesseract's functions.
    const QString leptonica = QFileInfo(m_system.tesseractLibrary).dir().filePath("liblept.so.5");
    ASSERT_TRUE(QFileInfo::exists(leptonica));
    const QString message = extractFailure({m_system.rasterizerLibrary, leptonica, m_system.tessdataFolder});
    EXPECT_TRUE(message.contains("undefined symbol: TessBaseAPICreate")) << message.toStdString();
}

}  // namespace
