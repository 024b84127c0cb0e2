#pragma once
// Records of the translation memory: a stored pair and a scored match.

#include "memory/inline_codes.h"

#include <QDateTime>
#include <QString>
#include <optional>

namespace lumo {

struct TmEntry {
    QString id;          // random version-4 UUID, canonical lower-case form
    QString sourceLang;  // compared exactly (byte-wise, case-sensitive)
    QString targetLang;
    QString sourceText;  // plain, as the caller supplied it: what lookups compare
    QString targetText;  // plain
    QString sourceNorm;  // normalizeForMatch(sourceText)
    // When the pair has tags, both sides in the memory's placeholder form
    // (domain/tagged_text.h), the target's tags numbered as the source tags
    // they copy, with what the tags stand for; empty for a pair of plain
    // texts (so a plain text that looks like a placeholder stays text).
    QString taggedSource;
    QString taggedTarget;
    PairCodes codes;
    QDateTime createdAt;              // UTC
    std::optional<QString> projectId;  // absent for pairs written without a project
    qint64 useCount = 0;

    bool hasTags() const { return !taggedSource.isEmpty() || !taggedTarget.isEmpty(); }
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
