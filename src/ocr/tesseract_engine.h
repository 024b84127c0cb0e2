#pragma once
// OcrEngine over libtesseract's C API, loaded at run time from a located file
// (ocr_modules.h). The library stays loaded for the life of the process:
// Tesseract keeps threads and static state that must not be unloaded.

#include "ocr/ocr_engine.h"

#include <QString>

namespace lumo {

struct TesseractApi;

class TesseractEngine final : public OcrEngine {
public:
    // Loads the library and binds its functions. Raises
    // OcrUnavailableException with the loader's own message when the file
    // cannot be loaded or lacks a function.
    TesseractEngine(const QString& libraryPath, QString tessdataFolder);

    // The tessdata folder exists and holds a ".traineddata" entry.
    bool isAvailable() const override;
    std::unique_ptr<OcrSession> start(const QString& language) const override;

private:
    const TesseractApi* m_api;
    QString m_tessdata;
};

}  // namespace lumo
