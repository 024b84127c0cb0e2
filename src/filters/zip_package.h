#pragma once
// ZIP archives read from memory, the one reader of office packages (DOCX,
// PPTX, XLSX) and project packages: the entries in package order, read on
// demand under one size limit, with the few parts a filter rewrites replaced
// in place. Writing copies every other entry's stored
// (compressed) bytes unchanged, so an entry the filter did not touch keeps its
// name, position and content exactly.

#include "domain/errors.h"

#include <QByteArray>
#include <QString>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace lumo {

namespace ziplib {
class Archive;
}

constexpr qint64 kMaxZipEntryBytes = qint64(512) << 20;

class ZipPackage {
public:
    // Reads the archive's directory; entry contents are inflated on demand,
    // each up to maxEntryBytes. Raises FormatError when the bytes are not a
    // readable ZIP archive.
    explicit ZipPackage(QByteArray bytes, qint64 maxEntryBytes = kMaxZipEntryBytes);
    ~ZipPackage();
    ZipPackage(const ZipPackage&) = delete;
    ZipPackage& operator=(const ZipPackage&) = delete;

    // Entry names (UTF-8 decoded) in package order.
    std::vector<QString> entryNames() const;
    bool contains(const QString& name) const;
    // Per entry, in package order: false for a folder entry (its name ends
    // in a slash or backslash) and for a symbolic link a Unix tool stored.
    std::vector<bool> fileEntries() const;

    // The content of the first entry with this name: its replacement when one
    // was set, else the inflated stored bytes. Raises FormatError when there
    // is no such entry or its data is corrupt, SizeLimitError when it inflates
    // beyond the package's limit.
    QByteArray read(const QString& name) const;
    // The same for the entry at this position in package order (entries
    // sharing a name are each read this way).
    QByteArray readAt(size_t position) const;

    // Gives an existing entry new content; it keeps its name and position.
    // Raises StateError when there is no such entry.
    void replace(const QString& name, QByteArray content);

    // The whole archive with the replacements applied. Raises FormatError when
    // the archive cannot be written.
    QByteArray write() const;

    // A new archive holding exactly these entries, in this order (names in UTF-8).
    static QByteArray create(const std::vector<std::pair<QString, QByteArray>>& entries);

private:
    std::optional<size_t> find(const QString& name) const;
    QByteArray readEntry(size_t position) const;

    QByteArray m_bytes;  // the archive as read; the ZIP module reads from it in place
    qint64 m_maxEntryBytes;
    std::unique_ptr<ziplib::Archive> m_archive;
    std::vector<std::optional<QByteArray>> m_replacements;  // by position
};

}  // namespace lumo
