#pragma once
// Reads the repository's corpus of published English -> Persian pairs (pairs.tsv:
// origin, source, target; tab-separated, fields with line breaks or quotes
// are enclosed in double quotes with "" for a quote). Used by the QA and
// alignment benchmarks and by the tests that run the rules over real text.

#include <QFile>
#include <QString>
#include <QtGlobal>
#include <stdexcept>
#include <vector>

namespace lumo::corpus {

struct CorpusPair {
    QString origin;
    QString source;
    QString target;
};

// Splits quoted tab-separated text into rows of fields.
inline std::vector<std::vector<QString>> parseQuotedTsv(const QString& text) {
    std::vector<std::vector<QString>> rows;
    std::vector<QString> row;
    QString field;
    bool quoted = false;
    bool fieldStarted = false;
    const auto endField = [&] {
        row.push_back(field);
        field.clear();
        fieldStarted = false;
    };
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (quoted) {
            if (c == u'"' && i + 1 < text.size() && text[i + 1] == u'"') {
                field += u'"';
                ++i;
            } else if (c == u'"') {
                quoted = false;
            } else {
                field += c;
            }
        } else if (c == u'"' && !fieldStarted) {
            quoted = true;
            fieldStarted = true;
        } else if (c == u'\t') {
            endField();
        } else if (c == u'\n' || c == u'\r') {
            if (c == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n') ++i;
            endField();
            rows.push_back(std::move(row));
            row.clear();
        } else {
            field += c;
            fieldStarted = true;
        }
    }
    if (fieldStarted || !row.empty()) {
        endField();
        rows.push_back(std::move(row));
    }
    return rows;
}

// The pairs of the repository's corpus (tests/data/corpus/pairs.tsv, the
// folder the build defines as LUMO_CORPUS_DIR), header left out. Throws
// std::runtime_error when the file cannot be read: a missing corpus is a
// failure, never an empty run.
inline std::vector<CorpusPair> readCorpusPairs() {
    QFile file(QStringLiteral(LUMO_CORPUS_DIR "/pairs.tsv"));
    if (!file.open(QIODevice::ReadOnly)) throw std::runtime_error("corpus not found: " LUMO_CORPUS_DIR "/pairs.tsv");
    const auto rows = parseQuotedTsv(QString::fromUtf8(file.readAll()));
    std::vector<CorpusPair> pairs;
    for (size_t r = 1; r < rows.size(); ++r)
        if (rows[r].size() == 3) pairs.push_back({rows[r][0], rows[r][1], rows[r][2]});
    return pairs;
}

}  // namespace lumo::corpus
