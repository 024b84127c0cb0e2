#include "ocr/tesseract_engine.h"

#include "domain/errors.h"
#include "domain/messages.h"
#include "ocr/ocr_modules.h"

#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QRegularExpression>
#include <dlfcn.h>

#include <map>

namespace lumo {

// The C functions of libtesseract this engine calls. Declared here because
// the library is loaded at run time, not linked.
struct TesseractApi {
    using Handle = void*;
    Handle (*create)();
    int (*init3)(Handle, const char* datapath, const char* language);
    void (*setImage)(Handle, const unsigned char* pixels, int width, int height, int bytesPerPixel, int bytesPerLine);
    void (*setSourceResolution)(Handle, int ppi);  // optional
    char* (*getUtf8Text)(Handle);
    void (*clear)(Handle);  // optional
    void (*deleteText)(const char*);
    void (*end)(Handle);
    void (*destroy)(Handle);
};

namespace {

template <typename Fn>
void bind(void* library, const char* name, Fn& target, bool required = true) {
    dlerror();
    void* symbol = dlsym(library, name);
    if (!symbol && required)
        throw OcrUnavailableException(messages::ocrLibraryNotLoaded(QString::fromLocal8Bit(dlerror())));
    target = reinterpret_cast<Fn>(symbol);
}

// One bound table per library file, kept for the life of the process like
// the library itself, so repeated runs do not load and bind again.
const TesseractApi* loadTesseract(const QString& path) {
    static QMutex mutex;
    static std::map<QString, std::unique_ptr<TesseractApi>> loaded;
    const QString absolute = QFileInfo(path).absoluteFilePath();
    QMutexLocker lock(&mutex);
    if (auto it = loaded.find(absolute); it != loaded.end()) return it->second.get();

    void* library = dlopen(QFile::encodeName(absolute).constData(), RTLD_NOW | RTLD_LOCAL);
    if (!library) throw OcrUnavailableException(messages::ocrLibraryNotLoaded(QString::fromLocal8Bit(dlerror())));
    auto api = std::make_unique<TesseractApi>();
    bind(library, "TessBaseAPICreate", api->create);
    bind(library, "TessBaseAPIInit3", api->init3);
    bind(library, "TessBaseAPISetImage", api->setImage);
    bind(library, "TessBaseAPISetSourceResolution", api->setSourceResolution, false);
    bind(library, "TessBaseAPIGetUTF8Text", api->getUtf8Text);
    bind(library, "TessDeleteText", api->deleteText);
    bind(library, "TessBaseAPIClear", api->clear, false);
    bind(library, "TessBaseAPIEnd", api->end);
    bind(library, "TessBaseAPIDelete", api->destroy);
    return loaded.emplace(absolute, std::move(api)).first->second.get();
}

class TesseractSession final : public OcrSession {
public:
    TesseractSession(const TesseractApi& api, TesseractApi::Handle handle) : m_api(api), m_handle(handle) {}
    ~TesseractSession() override {
        m_api.end(m_handle);
        m_api.destroy(m_handle);
    }
    TesseractSession(const TesseractSession&) = delete;
    TesseractSession& operator=(const TesseractSession&) = delete;

    QString recognize(RasterPage page) override {
        {
            // Tesseract copies the pixels; ours go before it starts working.
            const RasterPage pixels = std::move(page);
            m_api.setImage(m_handle, pixels.pixels(), pixels.width(), pixels.height(), 4, pixels.bytesPerLine());
            // Tesseract would otherwise guess the resolution from the text size.
            if (m_api.setSourceResolution && pixels.dpi() > 0) m_api.setSourceResolution(m_handle, pixels.dpi());
        }
        char* text = m_api.getUtf8Text(m_handle);
        QString result = text ? QString::fromUtf8(text) : QString();
        if (text) m_api.deleteText(text);
        // The page's images and results are not kept until the next page is
        // rendered: only the language model stays between pages.
        if (m_api.clear) m_api.clear(m_handle);
        return result;
    }

private:
    const TesseractApi& m_api;
    TesseractApi::Handle m_handle;
};

// Codes such as "eng", "fas", "chi_sim" or "eng+fas". Tesseract builds a file
// path from the code, so nothing that could leave the tessdata folder passes.
bool isLanguageCode(const QString& language) {
    static const QRegularExpression pattern(QStringLiteral("^[A-Za-z0-9_-]+(\\+[A-Za-z0-9_-]+)*$"));
    return pattern.match(language).hasMatch();
}

}  // namespace

TesseractEngine::TesseractEngine(const QString& libraryPath, QString tessdataFolder)
    : m_api(loadTesseract(libraryPath)), m_tessdata(std::move(tessdataFolder)) {}

bool TesseractEngine::isAvailable() const { return QFileInfo(m_tessdata).isDir() && hasLanguageData(m_tessdata); }

std::unique_ptr<OcrSession> TesseractEngine::start(const QString& language) const {
    if (!isAvailable()) throw OcrUnavailableException(messages::ocrLanguageDataMissing());
    if (!isLanguageCode(language)) throw OcrUnavailableException(messages::ocrLanguageInitFailed(language));
    TesseractApi::Handle handle = m_api->create();
    if (!handle) throw OcrUnavailableException(messages::ocrEngineCreateFailed());
    // The session owns the handle from here on, so a failed start ends it too.
    auto session = std::make_unique<TesseractSession>(*m_api, handle);
    if (m_api->init3(handle, QFile::encodeName(m_tessdata).constData(), language.toUtf8().constData()) != 0)
        throw OcrUnavailableException(messages::ocrLanguageInitFailed(language));
    return session;
}

}  // namespace lumo
