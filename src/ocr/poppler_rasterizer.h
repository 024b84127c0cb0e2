#pragma once
// PdfRasterizer over Poppler (linked into the program).

#include "ocr/pdf_rasterizer.h"

#include <QString>

namespace lumo {

class PopplerRasterizer final : public PdfRasterizer {
public:
    std::unique_ptr<RasterDocument> open(const QByteArray& pdf) const override;
};

// The file the loader took the Poppler library from.
QString popplerLibraryPath();

}  // namespace lumo
