#pragma once
// Text recognition of rendered pages. An engine is started once per run for a
// language (loading that language's model once) and then recognises any
// number of pages in turn.

#include "ocr/pdf_rasterizer.h"

#include <QString>
#include <memory>

namespace lumo {

// A started engine. Used from one thread at a time; ending it releases the
// native engine.
class OcrSession {
public:
    virtual ~OcrSession() = default;
    // The page's recognised text, untrimmed ("" when there is none). Takes
    // the page so its pixels can go as soon as the engine has its own copy.
    virtual QString recognize(RasterPage page) = 0;
};

class OcrEngine {
public:
    virtual ~OcrEngine() = default;
    // The engine's language data is installed.
    virtual bool isAvailable() const = 0;
    // Raises OcrUnavailableException when there is no language data, the
    // native engine cannot be made or the language cannot be loaded.
    virtual std::unique_ptr<OcrSession> start(const QString& language) const = 0;
};

}  // namespace lumo
