/*
 * Renders PDF pages through the Poppler module. open refuses empty or unopenable bytes and wraps
 * the module's Pages. renderPage turns a page's point size into pixels, refuses empty or oversized
 * bitmaps, then renders the page and stamps its resolution on the image. RasterPage converts every
 * image to RGBA8888 so its bits can go straight to the engine.
 */
#include "ocr/poppler_rasterizer.h"

#include "domain/errors.h"
#include "domain/messages.h"
#include "poppler/poppler_loader.h"

#include <cmath>

namespace lumo {

namespace {

// Larger pages are refused rather than letting the renderer try to allocate
// gigabytes (A0 at 300 dpi is about 560 MB and still fits).
constexpr qint64 kMaxBitmapBytes = qint64(1) << 30;

class PopplerDocument final : public RasterDocument {
public:
    explicit PopplerDocument(std::unique_ptr<poppler::Pages> pages) : m_pages(std::move(pages)) {}

    int pageCount() const override { return m_pages->count(); }

    std::optional<RasterPage> renderPage(int index, double dpi) const override {
        const std::optional<QSizeF> points = m_pages->size(index);
        if (!points) return std::nullopt;
        // Points are 1/72 inch, so A4 (595 × 842 pt) at 300 dpi gives ceil(2479.2) × ceil(3508.3)
        // = 2480 × 3509 pixels, about 35 MB at 4 bytes each.
        const double width = std::ceil(points->width() * dpi / 72.0);
        const double height = std::ceil(points->height() * dpi / 72.0);
        if (!(width > 0) || !(height > 0)) throw FormatError(messages::ocrPageSizeInvalid());
        // The product is computed in double, so a huge page cannot overflow before it is compared
        // with the 1 GiB limit.
        if (width * height * 4 > double(kMaxBitmapBytes)) throw LumoError(messages::ocrBitmapFailed());
        QImage image = m_pages->render(index, dpi, int(width), int(height));
        if (image.isNull()) throw LumoError(messages::ocrBitmapFailed());
        // 300 dpi divided by 0.0254 metres per inch gives 11811 dots per metre.
        const int dotsPerMeter = int(std::lround(dpi / 0.0254));
        image.setDotsPerMeterX(dotsPerMeter);
        image.setDotsPerMeterY(dotsPerMeter);
        return RasterPage(std::move(image), int(std::lround(dpi)));
    }

private:
    std::unique_ptr<poppler::Pages> m_pages;
};

}  // namespace

RasterPage::RasterPage(QImage image, int dpi) : m_image(std::move(image)), m_dpi(dpi) {
    // Same-depth conversions happen in place, so this costs no second buffer.
    if (m_image.format() != QImage::Format_RGBA8888) m_image.convertTo(QImage::Format_RGBA8888);
}

std::unique_ptr<RasterDocument> PopplerRasterizer::open(const QByteArray& pdf) const {
    if (pdf.isEmpty()) throw FormatError(messages::ocrPdfEmpty());
    std::unique_ptr<poppler::Pages> pages = poppler::module().open(pdf);
    if (!pages) throw FormatError(messages::ocrPdfNotOpened());
    return std::make_unique<PopplerDocument>(std::move(pages));
}

QString popplerLibraryPath() {
    try {
        return poppler::module().libraryPath();
    } catch (const LumoError&) {
        return {};  // reported as Poppler not found
    }
}

}  // namespace lumo
