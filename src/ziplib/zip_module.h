#pragma once
// The boundary to the ZIP module: a small shared library, loaded the first
// time a ZIP package (DOCX, PPTX, XLSX, .lumo) is read or written, that
// holds every call into libzip. The programs do not link libzip themselves,
// so they start without loading it and OpenSSL's libcrypto, which it brings
// for encrypted archives that Lumo never reads. Both sides are built
// together, with the same compiler and Qt, so C++ types cross it; failures
// come back as libzip's own words, and the program words its errors.

#include <QByteArray>
#include <QString>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace lumo::ziplib {

// One archive read from memory. Used from one thread at a time.
class Archive {
public:
    struct Entry {
        QString name;        // decoded (UTF-8, or the archive's legacy code page)
        QByteArray rawName;  // as stored
        bool link = false;   // a symbolic link a Unix tool stored
    };
    virtual ~Archive() = default;
    // In package order.
    virtual const std::vector<Entry>& entries() const = 0;
    // The inflated size the archive's directory declares, when it gives one.
    virtual std::optional<qint64> declaredSize(size_t index) const = 0;
    // The entry inflated, stopping once it passes `limit` bytes (the caller
    // sees more than `limit` and refuses it). Absent, with *why set, when its
    // data cannot be read.
    virtual std::optional<QByteArray> read(size_t index, qint64 limit, QString* why) const = 0;
    // A new archive: entries with a replacement (non-null, by position) are
    // deflated anew with their own time, every other entry is copied in its
    // stored form. Absent, with *why set, when it cannot be written.
    virtual std::optional<QByteArray> write(const std::vector<const QByteArray*>& replacements,
                                            QString* why) const = 0;
};

struct Module {
    // The archive in `bytes`, which must outlive it; null, with *why set,
    // when they are not a readable ZIP archive.
    std::unique_ptr<Archive> (*open)(const QByteArray& bytes, QString* why);
    // A new archive of exactly these entries, in this order; absent, with
    // *why set, when it cannot be written.
    std::optional<QByteArray> (*create)(const std::vector<std::pair<QString, QByteArray>>& entries, QString* why);
};

}  // namespace lumo::ziplib

// The module's one entry point.
extern "C" const lumo::ziplib::Module* lumo_zip_module();
