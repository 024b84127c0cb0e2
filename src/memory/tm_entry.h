#pragma once
// Records of the translation memory: a stored pair and a scored match.

#include <QDateTime>
#include <QString>
#include <optional>

namespace lumo {

struct TmEntry {
    QString id;          // random version-4 UUID, canonical lower-case form
    QString sourceLang;  // compared exactly (byte-wise, case-sensitive)
    QString targetLang;
    QString sourceText;  // as the caller supplied it
    QString targetText;
    QString sourceNorm;  // normalizeForMatch(sourceText)
    QDateTime createdAt;              // UTC
    std::optional<QString> projectId;  // absent for pairs written without a project
    qint64 useCount = 0;

    bool operator==(const TmEntry&) const = default;
};

struct TmMatch {
    TmEntry entry;
    double score = 0;  // 0.0 to 1.0; exactly 1.0 for an exact match

    // score x 100 rounded half away from zero.
    int percent() const;
    // "TmMatch(87%, source text)", for diagnostics.
    QString toString() const;
};

}  // namespace lumo
