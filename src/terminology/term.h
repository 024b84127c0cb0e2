#pragma once
// One glossary entry as stored by the terminology store.

#include <QDateTime>
#include <QString>
#include <optional>

namespace lumo {

struct Term {
    QString id;          // random version-4 UUID, canonical lower-case form
    QString sourceLang;  // compared exactly (byte-wise, case-sensitive)
    QString targetLang;
    QString sourceTerm;  // as entered
    QString targetTerm;  // the required equivalent, or for a forbidden term the banned one
    QString sourceNorm;  // normalizeForMatch(sourceTerm)
    std::optional<QString> definition;  // absent: none stored; an empty text is kept as empty
    bool forbidden = false;
    bool caseSensitive = false;
    std::optional<QString> projectId;  // absent for a global term
    QDateTime createdAt;               // UTC

    bool operator==(const Term&) const = default;
};

}  // namespace lumo
