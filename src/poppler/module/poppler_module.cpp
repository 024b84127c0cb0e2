// The Poppler module: the only code that calls Poppler, built as a shared
// library of its own and loaded on first use (poppler_module.h).

#include "poppler/poppler_module.h"

#include <QFile>
#include <dlfcn.h>
#include <poppler-qt6.h>

namespace lumo::poppler {

namespace {

// The static's initialiser runs once per process, and C++ makes that one-time run thread-safe, so
// every open may call this.
void silencePoppler() {
    static const bool silenced = [] {
        // Damaged files make Poppler print its repair attempts; the program
        // reports its own outcome instead.
        Poppler::setDebugErrorFunction([](const QString&, const QVariant&) {}, QVariant());
        return true;
    }();
    (void)silenced;
}

std::unique_ptr<Poppler::Document> openDocument(const QByteArray& file) {
    silencePoppler();
    std::unique_ptr<Poppler::Document> document = Poppler::Document::loadFromData(file);
    // A locked document is treated like an unreadable one, since no password is ever supplied.
    if (!document || document->isLocked()) return nullptr;
    return document;
}

std::optional<std::vector<QString>> drawnLines(const QByteArray& file) {
    const std::unique_ptr<Poppler::Document> document = openDocument(file);
    if (!document) return std::nullopt;
    std::vector<QString> lines;
    for (int i = 0; i < document->numPages(); ++i) {
        const std::unique_ptr<Poppler::Page> page = document->page(i);
        // A page Poppler cannot open adds no lines.
        if (!page) continue;
        QString drawn;
        // Poppler chains the words of a text line through nextWord. A word with no successor
        // closes the line, and whatever is left when the page ends becomes a last line.
        for (const auto& word : page->textList()) {
            drawn += word->text();
            if (word->nextWord()) {
                if (word->hasSpaceAfter()) drawn += u' ';
                continue;
            }
            lines.push_back(drawn);
            drawn.clear();
        }
        if (!drawn.isEmpty()) lines.push_back(drawn);
    }
    return lines;
}

class PopplerPages final : public Pages {
public:
    // Poppler reads from the array without copying it, so the pages keep it.
    PopplerPages(QByteArray bytes, std::unique_ptr<Poppler::Document> document)
        : m_bytes(std::move(bytes)), m_document(std::move(document)) {}

    int count() const override { return m_document->numPages(); }

    std::optional<QSizeF> size(int index) const override {
        const std::unique_ptr<Poppler::Page> page = m_document->page(index);
        if (!page) return std::nullopt;
        return page->pageSizeF();
    }

    QImage render(int index, double dpi, int width, int height) const override {
        const std::unique_ptr<Poppler::Page> page = m_document->page(index);
        if (!page) return {};
        // Renders the width × height region from the top-left corner, so the size the caller
        // computed fixes the bitmap size.
        return page->renderToImage(dpi, dpi, 0, 0, width, height);
    }

private:
    QByteArray m_bytes;
    std::unique_ptr<Poppler::Document> m_document;
};

std::unique_ptr<Pages> open(const QByteArray& pdf) {
    std::unique_ptr<Poppler::Document> document = openDocument(pdf);
    if (!document) return nullptr;
    document->setPaperColor(Qt::white);
    return std::make_unique<PopplerPages>(pdf, std::move(document));
}

QString libraryPath() {
    Dl_info info{};
    const auto symbol = &Poppler::Document::loadFromData;
    // dladdr names the shared object that holds the address of a Poppler function, which is the
    // Poppler library this module is bound to.
    if (dladdr(reinterpret_cast<void*>(symbol), &info) == 0 || !info.dli_fname) return {};
    return QFile::decodeName(info.dli_fname);
}

// The table handed across the boundary; its members follow the order of Module's declaration.
const Module kModule{&drawnLines, &open, &libraryPath};

}  // namespace

}  // namespace lumo::poppler

// extern "C" and default visibility keep this name unmangled and exported, so the loader can look
// it up.
extern "C" __attribute__((visibility("default"))) const lumo::poppler::Module* lumo_poppler_module() {
    return &lumo::poppler::kModule;
}
