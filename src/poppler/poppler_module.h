#pragma once
// The boundary to the Poppler module: a small shared library, loaded the
// first time a PDF is read, that holds every call into Poppler. The programs
// do not link Poppler themselves, so they start without loading it and the
// sixteen libraries it brings (NSS, OpenJPEG, LCMS, TIFF and more), which
// cost every start of velmora and velmora-cli about 10 ms. Both sides are
// built together, with the same compiler and Qt, so C++ types cross it.

#include <QByteArray>
#include <QImage>
#include <QSizeF>
#include <QString>
#include <memory>
#include <optional>
#include <vector>

namespace lumo::poppler {

// One opened document, for rendering. Used from one thread at a time.
class Pages {
public:
    virtual ~Pages() = default;
    virtual int count() const = 0;
    // The page's size in points; absent when the page cannot be opened.
    virtual std::optional<QSizeF> size(int index) const = 0;
    // The page at dpi on white, cut to width × height pixels; a null image
    // when it cannot be made.
    virtual QImage render(int index, double dpi, int width, int height) const = 0;
};

struct Module {
    // The text of every page in the order it is drawn: one string per text
    // line, its words as Poppler places them, a space where Poppler sees
    // one. Absent when the file cannot be opened (damaged beyond repair, or
    // locked).
    std::optional<std::vector<QString>> (*drawnLines)(const QByteArray& file);
    // The document for rendering (it keeps its own copy of the bytes), or
    // null when it cannot be opened or is locked.
    std::unique_ptr<Pages> (*open)(const QByteArray& pdf);
    // The file the loader took the Poppler library from.
    QString (*libraryPath)();
};

}  // namespace lumo::poppler

// The module's one entry point.
extern "C" const lumo::poppler::Module* lumo_poppler_module();
