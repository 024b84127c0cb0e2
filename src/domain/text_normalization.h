#pragma once
// Text folding shared by the memory, glossary, QA and aligner: they compare and
// index texts only in the normalised form. All functions are pure.

#include <QString>
#include <QStringList>

namespace lumo {

// Folds Arabic letter forms to Persian ones, drops invisible formatting marks
// (the zero-width non-joiner included), maps Persian and Arabic-Indic digits to
// ASCII, lower-cases, turns everything but letters, numbers and white space into
// blanks, collapses white space and trims.
QString normalizeForMatch(const QString& text);

// Pieces of a normalised text split at single blanks, keeping those longer than
// one UTF-16 code unit, in order, duplicates kept.
QStringList matchTokens(const QString& normalized);

// Calls visit with each of matchTokens(normalized), as a view into the text.
template <typename Visit>
void forEachMatchToken(const QString& normalized, Visit&& visit) {
    qsizetype start = 0;
    const qsizetype n = normalized.size();
    for (qsizetype i = 0; i <= n; ++i) {
        if (i == n || normalized[i] == u' ') {
            if (i - start > 1) visit(QStringView(normalized).mid(start, i - start));
            start = i + 1;
        }
    }
}

enum class TextDirection { rightToLeft, leftToRight };

// Direction decided by the first strong character; right to left when none.
TextDirection directionFor(const QString& text);

}  // namespace lumo
