#pragma once
// Plain text and Markdown sources: one segment per non-empty line.

#include <QByteArray>
#include <QString>
#include <vector>

namespace lumo {

// The bytes decoded as UTF-8 (malformed sequences replaced by U+FFFD), split
// at line feeds (a carriage return before one goes with it), each line
// trimmed, empty lines dropped. Raises FormatError "فایل متنی خالی است." when
// no line is left.
std::vector<QString> plainTextLines(const QByteArray& bytes);

}  // namespace lumo
