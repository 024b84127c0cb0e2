#pragma once
// Turning PDF pages into pixels for recognition, one page at a time, so a run
// holds one rendered page (about 35 MB for A4 at 300 dpi), never all of them.

#include <QByteArray>
#include <QImage>
#include <memory>
#include <optional>

namespace lumo {

// One rendered page: 4 bytes per pixel in R, G, B, A byte order (what
// Tesseract reads as red, green, blue), rows top to bottom without gaps.
class RasterPage {
public:
    // Takes the image in QImage::Format_RGBA8888 (any other format is
    // converted); rows of a 32-bit image are never padded. dpi is the
    // resolution it was rendered at, 0 when unknown.
    explicit RasterPage(QImage image, int dpi = 0);
    int width() const { return m_image.width(); }
    int height() const { return m_image.height(); }
    const uchar* pixels() const { return m_image.constBits(); }
    int bytesPerLine() const { return width() * 4; }
    const QImage& image() const { return m_image; }
    int dpi() const { return m_dpi; }

private:
    QImage m_image;
    int m_dpi;
};

// An opened PDF. Used from one thread at a time.
class RasterDocument {
public:
    virtual ~RasterDocument() = default;
    virtual int pageCount() const = 0;
    // Renders page index (0-based) at dpi, white background. Absent when the
    // page cannot be opened. Raises FormatError for a page whose size gives no
    // pixels and LumoError when no bitmap of that size can be made.
    virtual std::optional<RasterPage> renderPage(int index, double dpi) const = 0;
};

class PdfRasterizer {
public:
    virtual ~PdfRasterizer() = default;
    // Opens the PDF (no password). Raises FormatError for empty input or a
    // file the library cannot open.
    virtual std::unique_ptr<RasterDocument> open(const QByteArray& pdf) const = 0;
};

}  // namespace lumo
