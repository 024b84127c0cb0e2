#pragma once
// Whole-file reads and safe writes shared by every subsystem. Failures raise
// IoError whose message names the file and the reason.

#include <QByteArray>
#include <QString>

namespace lumo {

QByteArray readWholeFile(const QString& path);

// readWholeFile of a file that may hold at most maxBytes. A larger one raises
// SizeLimitError ("FILE is larger than N MiB; refused") before any of it is read.
QByteArray readWholeFileUpTo(const QString& path, qint64 maxBytes);

// Writes bytes to path (replacing it), flushed to the disk before returning.
// A failed write removes the partial file.
void writeFileFlushed(const QString& path, const QByteArray& bytes);

// Replaces path in one rename from a flushed sibling path + ".tmp", so readers
// see either the old or the new content, never a half-written file.
void writeFileAtomically(const QString& path, const QByteArray& bytes);

}  // namespace lumo
