// The pipeline's page handling at its two seams, with a scripted document and
// engine; the real Poppler where the renderer's own behaviour matters.

#include "domain/errors.h"
#include "domain/messages.h"
#include "ocr/ocr_pipeline.h"
#include "ocr/poppler_rasterizer.h"
#include "scan_pdf.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace lumo;

namespace {

// Page i is an image i + 1 pixels wide; pages listed in `unopenable` cannot be opened.
class ScriptedDocument final : public RasterDocument {
public:
    ScriptedDocument(int pages, QList<int> unopenable) : m_pages(pages), m_unopenable(std::move(unopenable)) {}
    int pageCount() const override { return m_pages; }
    std::optional<RasterPage> renderPage(int index, double dpi) const override {
        EXPECT_EQ(dpi, 300);
        if (m_unopenable.contains(index)) return std::nullopt;
        return RasterPage(QImage(index + 1, 1, QImage::Format_RGBA8888));
    }

private:
    int m_pages;
    QList<int> m_unopenable;
};

class ScriptedRasterizer final : public PdfRasterizer {
public:
    int pages = 1;
    QList<int> unopenable;
    std::unique_ptr<RasterDocument> open(const QByteArray& pdf) const override {
        if (pdf.isEmpty()) throw FormatError(messages::ocrPdfEmpty());
        return std::make_unique<ScriptedDocument>(pages, unopenable);
    }
};

// Recognises page i (by its width) as texts[i], or "page i" past the list.
class ScriptedEngine final : public OcrEngine {
public:
    bool available = true;
    QStringList texts;
    mutable int sessions = 0;
    mutable QList<int> recognised;

    bool isAvailable() const override { return available; }
    std::unique_ptr<OcrSession> start(const QString& language) const override {
        EXPECT_EQ(language, "eng");
        ++sessions;
        return std::make_unique<Session>(*this);
    }

private:
    struct Session final : OcrSession {
        explicit Session(const ScriptedEngine& engine) : m_engine(engine) {}
        QString recognize(RasterPage page) override {
            const int index = page.width() - 1;
            m_engine.recognised << index;
            return index < m_engine.texts.size() ? m_engine.texts[index] : QStringLiteral("page %1").arg(index);
        }
        const ScriptedEngine& m_engine;
    };
};

struct PipelineRun {
    OcrResult result;
    QList<std::pair<int, int>> progress;
};

PipelineRun runPipeline(const ScriptedRasterizer& rasterizer, const ScriptedEngine& engine) {
    PipelineRun run;
    run.result = OcrPipeline(rasterizer, engine).run("%PDF", "eng", [&](int done, int total) {
        run.progress.append({done, total});
    });
    return run;
}

TEST(OcrPipeline, ReadsTheFirstFiftyPagesWithOneEngine) {
    ScriptedRasterizer rasterizer;
    rasterizer.pages = 60;
    ScriptedEngine engine;
    const PipelineRun run = runPipeline(rasterizer, engine);
    QStringList expected;
    for (int i = 0; i < 50; ++i) expected << QStringLiteral("page %1").arg(i);
    EXPECT_EQ(run.result.text, expected.join("\n\n"));
    EXPECT_EQ(engine.sessions, 1);
    ASSERT_EQ(run.progress.size(), 50);
    EXPECT_EQ(run.progress.front(), std::make_pair(1, 50));
    EXPECT_EQ(run.progress.back(), std::make_pair(50, 50));
}

TEST(OcrPipeline, SkipsPagesThatDoNotOpenAndPagesWithoutText) {
    ScriptedRasterizer rasterizer;
    rasterizer.pages = 5;
    rasterizer.unopenable = {1};
    ScriptedEngine engine;
    engine.texts = {"  first\n", "never read", " \n\t ", "fourth  line", "\nlast"};
    const PipelineRun run = runPipeline(rasterizer, engine);
    EXPECT_EQ(run.result.text, "first\n\nfourth  line\n\nlast");
    EXPECT_EQ(engine.recognised, QList<int>({0, 2, 3, 4}));
    EXPECT_EQ(run.progress.size(), 5);  // the skipped page is reported too
}

TEST(OcrPipeline, FailsWhenNoPageOpensWithoutStartingTheEngine) {
    ScriptedRasterizer rasterizer;
    rasterizer.pages = 2;
    rasterizer.unopenable = {0, 1};
    ScriptedEngine engine;
    try {
        runPipeline(rasterizer, engine);
        FAIL() << "no page opened";
    } catch (const OcrUnavailableException& e) {
        EXPECT_EQ(e.message(), messages::ocrNoPageOpened());
    }
    EXPECT_EQ(engine.sessions, 0);
}

TEST(OcrPipeline, AMissingEngineIsReportedBeforeTheDocumentIsRead) {
    const ScriptedRasterizer rasterizer;
    ScriptedEngine engine;
    engine.available = false;
    try {
        OcrPipeline(rasterizer, engine).run(QByteArray(), "eng");  // empty input would fail too
        FAIL() << "engine missing";
    } catch (const OcrUnavailableException& e) {
        EXPECT_EQ(e.message(), messages::ocrEngineNotInstalled());
    }
}

TEST(OcrPipeline, SplitsRecognisedTextIntoTrimmedLines) {
    EXPECT_EQ(splitOcrLines("  one \r\ntwo\n\n\n three\r\n \t\n"), QStringList({"one", "two", "three"}));
    EXPECT_TRUE(splitOcrLines("").isEmpty());
}

TEST(PopplerRasterizer, RefusesEmptyAndUnreadableInput) {
    const PopplerRasterizer rasterizer;
    const std::pair<QByteArray, QString> cases[] = {
        {QByteArray(), messages::ocrPdfEmpty()},
        {QByteArray("%PDF-1.7 this is not a PDF"), messages::ocrPdfNotOpened()},
    };
    for (const auto& [bytes, message] : cases) {
        try {
            rasterizer.open(bytes);
            ADD_FAILURE() << bytes.toStdString();
        } catch (const FormatError& e) {
            EXPECT_EQ(e.message(), message);
        }
    }
}

TEST(PopplerRasterizer, RendersAPageAtTheRequestedResolutionInRgbaOrder) {
    // A pure red scan 2 x 1 inches.
    QByteArray bytes;
    {
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        QPdfWriter writer(&buffer);
        writer.setResolution(300);
        writer.setPageSize(QPageSize(QSizeF(2, 1), QPageSize::Inch));
        writer.setPageMargins(QMarginsF());
        QImage red(600, 300, QImage::Format_RGB32);
        red.fill(QColor(255, 0, 0));
        QPainter painter(&writer);
        painter.drawImage(QRect(0, 0, 600, 300), red);
    }
    const auto document = PopplerRasterizer().open(bytes);
    ASSERT_EQ(document->pageCount(), 1);
    const std::optional<RasterPage> page = document->renderPage(0, 300);
    ASSERT_TRUE(page);
    EXPECT_EQ(page->width(), 600);
    EXPECT_EQ(page->height(), 300);
    EXPECT_EQ(page->bytesPerLine(), page->image().bytesPerLine());
    EXPECT_EQ(page->dpi(), 300);
    const uchar* middle = page->pixels() + 150 * page->bytesPerLine() + 300 * 4;
    // Red first: Tesseract reads the first byte as red.
    EXPECT_GT(middle[0], 250);
    EXPECT_LT(middle[1], 5);
    EXPECT_LT(middle[2], 5);
    EXPECT_EQ(middle[3], 255);
    EXPECT_FALSE(document->renderPage(1, 300));  // past the end: the page does not open
}

class OcrModuleSearch : public ::testing::Test {
protected:
    QString touch(const QString& relative) {
        const QString path = m_dir.filePath(relative);
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        return path;
    }
    QString folder(const QString& relative) {
        QDir().mkpath(m_dir.filePath(relative));
        return m_dir.filePath(relative);
    }
    QTemporaryDir m_dir;
};

TEST_F(OcrModuleSearch, TakesTheFirstCandidateThatExists) {
    const QString library = touch("b/libtesseract.so.5");
    folder("notafile.so");
    const QString tessdata = folder("data2");
    touch("data2/eng.traineddata");
    touch("data2/fas.traineddata");
    touch("data2/aaa.txt");
    touch("data2/deu.traineddata.bak");
    folder("data2/ara.traineddata");  // a folder, not a language file
    touch("data2/sub/ita.traineddata");
    touch("data3/spa.traineddata");
    const OcrModules modules = locateOcrModules(
        {{m_dir.filePath("a/libtesseract.so.5"), m_dir.filePath("notafile.so"), library, touch("c/libtesseract.so.5")},
         {m_dir.filePath("data1"), touch("file-not-folder"), tessdata, m_dir.filePath("data3")}});
    EXPECT_EQ(modules.tesseractLibrary, library);
    EXPECT_EQ(modules.tessdataFolder, tessdata);
    EXPECT_TRUE(modules.isComplete());
    EXPECT_EQ(modules.availableLanguages(), QStringList({"eng", "fas"}));
}

TEST_F(OcrModuleSearch, NothingFoundLeavesThePathsEmpty) {
    const OcrModules modules = locateOcrModules({{m_dir.filePath("libtesseract.so.5")}, {m_dir.filePath("tessdata")}});
    EXPECT_TRUE(modules.tesseractLibrary.isEmpty());
    EXPECT_TRUE(modules.tessdataFolder.isEmpty());
    EXPECT_FALSE(modules.isComplete());
    EXPECT_TRUE(modules.availableLanguages().isEmpty());
    EXPECT_FALSE(OcrRunner(modules).isAvailable());
}

TEST_F(OcrModuleSearch, PlatformPlacesPutTheEnvironmentAndDataFolderFirst) {
    qputenv("TESSDATA_PREFIX", m_dir.filePath("prefix").toUtf8());
    const OcrSearchPaths paths = platformOcrSearchPaths(m_dir.filePath("velmora"));
    qunsetenv("TESSDATA_PREFIX");
    ASSERT_GE(paths.tessdataFolders.size(), 4);
    EXPECT_EQ(paths.tessdataFolders.mid(0, 2),
              QStringList({m_dir.filePath("prefix"), m_dir.filePath("velmora/tessdata")}));
    EXPECT_TRUE(paths.tessdataFolders.contains("/usr/share/tesseract-ocr/5/tessdata"));
    EXPECT_EQ(paths.tesseractLibraries.first(), QCoreApplication::applicationDirPath() + "/libtesseract.so.5");
    EXPECT_EQ(platformOcrSearchPaths(QString()).tessdataFolders.first(), "/usr/share/tesseract-ocr/5/tessdata");
}

}  // namespace
