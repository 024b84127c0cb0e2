#pragma once
// PdfRasterizer over Poppler (through the Poppler module, loaded on first use).

#include "ocr/pdf_rasterizer.h"

#include <QString>

namespace lumo {

class PopplerRasterizer final : public PdfRasterizer {
public:
    std::unique_ptr<RasterDocument> open(const QByteArray& pdf) const override;
};

// The file the loader took the Poppler library from; empty when the module
// cannot be loaded.
QString popplerLibraryPath();

}  // namespace lumo
