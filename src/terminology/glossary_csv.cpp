#include "terminology/glossary_csv.h"

#include "domain/errors.h"
#include "domain/messages.h"

#include <algorithm>

namespace lumo {

std::vector<QStringList> parseCsv(const QString& text) {
    std::vector<QStringList> records;
    QStringList record;
    QString field;
    bool inQuotes = false;
    qint64 line = 1;
    qint64 quoteLine = 0;  // line on which the open quoted part started
    const auto endRecord = [&] {
        record << field;
        field.clear();
        if (std::any_of(record.cbegin(), record.cend(), [](const QString& f) { return !f.isEmpty(); }))
            records.push_back(record);
        record.clear();
    };
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c == u'\n') ++line;
        if (inQuotes) {
            if (c != u'"') {
                field += c;
            } else if (i + 1 < text.size() && text[i + 1] == u'"') {
                field += c;
                ++i;
            } else {
                inQuotes = false;
            }
            continue;
        }
        switch (c.unicode()) {
            case u'"': inQuotes = true; quoteLine = line; break;
            case u',': record << field; field.clear(); break;
            case u'\n': endRecord(); break;
            case u'\r': break;
            default: field += c;
        }
    }
    if (inQuotes) throw FormatError(messages::csvUnclosedQuote(quoteLine));
    endRecord();
    return records;
}

QString buildCsv(const std::vector<QStringList>& records) {
    QStringList lines;
    lines.reserve(static_cast<qsizetype>(records.size()));
    for (const QStringList& record : records) {
        QStringList fields;
        for (const QString& f : record) {
            const bool quote = f.contains(u',') || f.contains(u'"') || f.contains(u'\n') || f.contains(u'\r');
            fields << (quote ? u'"' + QString(f).replace(u'"', QStringLiteral("\"\"")) + u'"' : f);
        }
        lines << fields.join(u',');
    }
    return lines.join(u'\n');
}

}  // namespace lumo
