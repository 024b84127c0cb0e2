#include "filters/text_import.h"

#include "domain/errors.h"
#include "domain/messages.h"

#include <QList>

namespace lumo {

std::vector<QString> plainTextLines(const QByteArray& bytes) {
    QString text = QString::fromUtf8(bytes);
    // A byte-order mark (as Windows editors write) is not part of the first line.
    if (text.startsWith(QChar(0xFEFF))) text.remove(0, 1);
    std::vector<QString> lines;
    for (const QStringView line : QStringView(text).split(u'\n')) {
        const QStringView trimmed = line.trimmed();  // also drops the carriage return of CRLF
        if (!trimmed.isEmpty()) lines.push_back(trimmed.toString());
    }
    if (lines.empty()) throw FormatError(messages::textFileEmpty());
    return lines;
}

}  // namespace lumo
