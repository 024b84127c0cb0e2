#pragma once
// Finding glossary terms in a source text and checking a translation against
// the glossary. Pure functions over a list of terms; no database.

#include "terminology/term.h"

#include <QString>
#include <vector>

namespace lumo {

// One occurrence of a term in a text. Offsets are UTF-16 code units of the
// text as passed in; end = start + sourceTerm.size().
struct TermHit {
    Term term;
    qsizetype start = 0;
    qsizetype end = 0;

    bool operator==(const TermHit&) const = default;
};

// One finding of the consistency check: a Persian sentence ready to show.
struct TermIssue {
    QString message;

    bool operator==(const TermIssue&) const = default;
};

// Every occurrence of every term's source text in text that stands between
// non-word characters (anything but a Unicode letter or number, so a zero-width
// non-joiner or punctuation ends a term and a longer word does not match).
// Terms that are not case-sensitive match in any letter case. Overlapping hits
// keep the longest (then the earliest); the result is ordered by start and has
// no two overlapping hits. Terms with an empty source text are never found.
std::vector<TermHit> findTermHits(const QString& text, const std::vector<Term>& terms);

// Forbidden equivalents used anywhere in the target (in list order), then the
// required equivalents missing from the target for terms found in the source
// (each term once, in order of first occurrence). Targets are compared in
// their normalised form (case, punctuation, digit script, letter forms and
// zero-width marks do not matter).
std::vector<TermIssue> checkTermConsistency(const QString& sourceText, const QString& targetText,
                                            const std::vector<Term>& terms);

}  // namespace lumo
