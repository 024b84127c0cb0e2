#pragma once
// Where a package entry may be written. Entry names come from files of
// unknown origin, so a name is accepted only when it stays inside the target
// folder on every platform, and writing never goes through a link.

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <optional>

namespace lumo {

// The folder names and file name of an entry below the target folder, or
// none when it must be skipped: names holding ".." anywhere, absolute names
// ("/x", "\x"), drive letters or other colons ("C:x"), and names that are
// empty once empty and "." parts are dropped. A backslash separates folders
// like a slash.
std::optional<QStringList> safeEntryParts(const QString& entryName);

// Writes bytes to root/parts (folders made as needed), opening every folder
// and the file without following a link. Returns false, writing nothing,
// when a link or a non-folder stands in the way. Raises IoError when the
// file cannot be written.
bool writeFileBelow(const QString& root, const QStringList& parts, const QByteArray& bytes);

}  // namespace lumo
