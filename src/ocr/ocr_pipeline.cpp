#include "ocr/ocr_pipeline.h"

#include "async/worker_support.h"
#include "domain/errors.h"
#include "domain/messages.h"
#include "ocr/poppler_rasterizer.h"
#include "ocr/tesseract_engine.h"

#include <QObject>
#include <QRegularExpression>

#include <algorithm>

namespace lumo {

OcrPipeline::OcrPipeline(const PdfRasterizer& rasterizer, const OcrEngine& engine, double resolution, int pageLimit)
    : m_rasterizer(rasterizer), m_engine(engine), m_resolution(resolution), m_pageLimit(pageLimit) {}

OcrResult OcrPipeline::run(const QByteArray& pdf, const QString& language, const OcrProgress& progress) const {
    if (!m_engine.isAvailable()) throw OcrUnavailableException(messages::ocrEngineNotInstalled());
    const std::unique_ptr<RasterDocument> document = m_rasterizer.open(pdf);
    const int total = std::min(document->pageCount(), m_pageLimit);
    // Started at the first page that renders, so an unreadable document
    // reports its own fault before any language problem.
    std::unique_ptr<OcrSession> session;
    bool anyPage = false;
    QStringList texts;
    for (int i = 0; i < total; ++i) {
        if (std::optional<RasterPage> page = document->renderPage(i, m_resolution)) {
            anyPage = true;
            if (!session) session = m_engine.start(language);
            const QString text = session->recognize(std::move(*page)).trimmed();
            if (!text.isEmpty()) texts << text;
        }
        if (progress) progress(i + 1, total);
    }
    if (!anyPage) throw OcrUnavailableException(messages::ocrNoPageOpened());
    return {texts.join(QStringLiteral("\n\n"))};
}

QStringList splitOcrLines(const QString& text) {
    static const QRegularExpression lineBreak(QStringLiteral("\r?\n"));
    QStringList lines;
    for (const QString& line : text.split(lineBreak)) {
        const QString trimmed = line.trimmed();
        if (!trimmed.isEmpty()) lines << trimmed;
    }
    return lines;
}

bool OcrRunner::isAvailable() const {
    if (!m_modules.isComplete()) return false;
    return TesseractEngine(m_modules.tesseractLibrary, m_modules.tessdataFolder).isAvailable();
}

QCoro::Task<QStringList> OcrRunner::extract(QByteArray pdf, QString language, OcrProgress progress) const {
    if (!m_modules.isComplete()) throw OcrUnavailableException(messages::ocrIncomplete());
    // Loaded here so a loader failure is raised before any thread starts.
    auto engine = std::make_shared<const TesseractEngine>(m_modules.tesseractLibrary, m_modules.tessdataFolder);

    // Progress is posted to this object, which lives on the calling thread
    // and outlives the worker: the task awaits the worker before it ends.
    QObject receiver;
    OcrProgress relay;
    if (progress) {
        relay = [&receiver, progress](int done, int total) {
            QMetaObject::invokeMethod(&receiver, [progress, done, total] { progress(done, total); }, Qt::QueuedConnection);
        };
    }
    // Started in a statement of its own: GCC 12 destroys temporaries of a
    // co_await expression twice.
    QCoro::Task<OcrResult> work = runOnWorker([engine, pdf, language, relay] {
        const PopplerRasterizer rasterizer;
        return OcrPipeline(rasterizer, *engine).run(pdf, language, relay);
    });
    const OcrResult result = co_await std::move(work);
    co_return splitOcrLines(result.text);
}

}  // namespace lumo
