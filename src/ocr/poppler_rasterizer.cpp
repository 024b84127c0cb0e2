#include "ocr/poppler_rasterizer.h"

#include "domain/errors.h"
#include "domain/messages.h"

#include <QFile>
#include <dlfcn.h>
#include <poppler-qt6.h>

#include <cmath>

namespace lumo {

namespace {

// Larger pages are refused rather than letting the renderer try to allocate
// gigabytes (A0 at 300 dpi is about 560 MB and still fits).
constexpr qint64 kMaxBitmapBytes = qint64(1) << 30;

class PopplerDocument final : public RasterDocument {
public:
    // Poppler reads from the array without copying it, so the document keeps it.
    PopplerDocument(QByteArray bytes, std::unique_ptr<Poppler::Document> document)
        : m_bytes(std::move(bytes)), m_document(std::move(document)) {}

    int pageCount() const override { return m_document->numPages(); }

    std::optional<RasterPage> renderPage(int index, double dpi) const override {
        const std::unique_ptr<Poppler::Page> page = m_document->page(index);
        if (!page) return std::nullopt;
        const QSizeF points = page->pageSizeF();
        const double width = std::ceil(points.width() * dpi / 72.0);
        const double height = std::ceil(points.height() * dpi / 72.0);
        if (!(width > 0) || !(height > 0)) throw FormatError(messages::ocrPageSizeInvalid());
        if (width * height * 4 > double(kMaxBitmapBytes)) throw LumoError(messages::ocrBitmapFailed());
        QImage image = page->renderToImage(dpi, dpi, 0, 0, int(width), int(height));
        if (image.isNull()) throw LumoError(messages::ocrBitmapFailed());
        const int dotsPerMeter = int(std::lround(dpi / 0.0254));
        image.setDotsPerMeterX(dotsPerMeter);
        image.setDotsPerMeterY(dotsPerMeter);
        return RasterPage(std::move(image), int(std::lround(dpi)));
    }

private:
    QByteArray m_bytes;
    std::unique_ptr<Poppler::Document> m_document;
};

}  // namespace

RasterPage::RasterPage(QImage image, int dpi) : m_image(std::move(image)), m_dpi(dpi) {
    // Same-depth conversions happen in place, so this costs no second buffer.
    if (m_image.format() != QImage::Format_RGBA8888) m_image.convertTo(QImage::Format_RGBA8888);
}

std::unique_ptr<RasterDocument> PopplerRasterizer::open(const QByteArray& pdf) const {
    // Poppler prints its parser's complaints by default; the user gets our
    // one message instead.
    static const bool quiet = (Poppler::setDebugErrorFunction([](const QString&, const QVariant&) {}, QVariant()), true);
    Q_UNUSED(quiet);
    if (pdf.isEmpty()) throw FormatError(messages::ocrPdfEmpty());
    std::unique_ptr<Poppler::Document> document = Poppler::Document::loadFromData(pdf);
    if (!document || document->isLocked()) throw FormatError(messages::ocrPdfNotOpened());
    document->setPaperColor(Qt::white);
    return std::make_unique<PopplerDocument>(pdf, std::move(document));
}

QString popplerLibraryPath() {
    Dl_info info{};
    const auto symbol = &Poppler::Document::loadFromData;
    if (dladdr(reinterpret_cast<void*>(symbol), &info) == 0 || !info.dli_fname) return {};
    return QFile::decodeName(info.dli_fname);
}

}  // namespace lumo
