#pragma once
// OCR of a scanned PDF: each page is rendered and recognised in turn with one
// engine started for the whole run, so memory holds one page at a time and
// the language model is loaded once. OcrRunner runs this on a worker thread.

#include "ocr/ocr_engine.h"
#include "ocr/ocr_modules.h"
#include "ocr/pdf_rasterizer.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <functional>
#include <qcoro/qcorotask.h>

namespace lumo {

struct OcrResult {
    QString text;  // the pages' trimmed texts, non-empty ones joined by "\n\n"
};

// Told after each page the run looks at (recognised or skipped): pages done
// so far and the number of pages the run will look at.
using OcrProgress = std::function<void(int done, int total)>;

class OcrPipeline {
public:
    static constexpr double kResolution = 300;
    static constexpr int kPageLimit = 50;

    // The rasterizer and engine must outlive the pipeline.
    OcrPipeline(const PdfRasterizer& rasterizer, const OcrEngine& engine, double resolution = kResolution,
                int pageLimit = kPageLimit);

    // Recognises the first pageLimit pages in order; a page that cannot be
    // opened is skipped. Blocks for the whole run: call it off the UI thread.
    // Raises OcrUnavailableException (engine not installed, no page opened,
    // language not loadable) and the rasterizer's FormatError / LumoError.
    OcrResult run(const QByteArray& pdf, const QString& language, const OcrProgress& progress = {}) const;

private:
    const PdfRasterizer& m_rasterizer;
    const OcrEngine& m_engine;
    double m_resolution;
    int m_pageLimit;
};

// The non-empty lines of recognised text, trimmed, in order.
QStringList splitOcrLines(const QString& text);

// OCR with the modules located on this machine.
class OcrRunner {
public:
    explicit OcrRunner(OcrModules modules) : m_modules(std::move(modules)) {}
    const OcrModules& modules() const { return m_modules; }

    // False when a library was not found; otherwise loads Tesseract and tells
    // whether its language data is there. Raises OcrUnavailableException with
    // the loader's message when the library exists but cannot be loaded.
    bool isAvailable() const;

    // The recognised lines of the document (splitOcrLines of the pipeline's
    // text). The work runs on a worker thread; progress is called on the
    // calling thread, whose event loop must run while the task is awaited.
    // Raises OcrUnavailableException when a library is missing, and whatever
    // the pipeline or the library loader raises. The runner must outlive the task.
    QCoro::Task<QStringList> extract(QByteArray pdf, QString language, OcrProgress progress = {}) const;

private:
    OcrModules m_modules;
};

}  // namespace lumo
