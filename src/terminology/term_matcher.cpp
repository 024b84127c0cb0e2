#include "terminology/term_matcher.h"

#include "domain/messages.h"
#include "domain/text_normalization.h"

#include <QChar>
#include <QSet>
#include <algorithm>

namespace lumo {

namespace {

bool _isWordChar(QChar c) { return c.isLetterOrNumber(); }

bool _hasBoundaries(const QString& text, qsizetype start, qsizetype end) {
    if (start > 0 && _isWordChar(text[start - 1])) return false;
    if (end < text.size() && _isWordChar(text[end])) return false;
    return true;
}

// Simple (one code point to one code point) lower-case mapping, so offsets in
// the folded text are offsets in the original. A mapping that would change
// the number of code units keeps the original character.
QString foldCase(const QString& text) {
    QString out = text;
    for (qsizetype i = 0; i < out.size(); ++i) {
        const char16_t u = out[i].unicode();
        if (QChar::isHighSurrogate(u) && i + 1 < out.size() && QChar::isLowSurrogate(out[i + 1].unicode())) {
            const char32_t lower = QChar::toLower(QChar::surrogateToUcs4(u, out[i + 1].unicode()));
            if (QChar::requiresSurrogates(lower)) {
                out[i] = QChar(QChar::highSurrogate(lower));
                out[i + 1] = QChar(QChar::lowSurrogate(lower));
            }
            ++i;
            continue;
        }
        const char32_t lower = QChar::toLower(char32_t(u));
        if (!QChar::requiresSurrogates(lower)) out[i] = QChar(char16_t(lower));
    }
    return out;
}

}  // namespace

std::vector<TermHit> findTermHits(const QString& text, const std::vector<Term>& terms) {
    std::vector<TermHit> hits;
    if (text.isEmpty()) return hits;
    QString folded;  // computed once, only when a term needs it
    for (const Term& term : terms) {
        if (term.sourceTerm.isEmpty()) continue;
        if (!term.caseSensitive && folded.isEmpty()) folded = foldCase(text);
        const QString& haystack = term.caseSensitive ? text : folded;
        const QString needle = term.caseSensitive ? term.sourceTerm : foldCase(term.sourceTerm);
        for (qsizetype i = haystack.indexOf(needle); i >= 0; i = haystack.indexOf(needle, i + 1)) {
            const qsizetype end = i + term.sourceTerm.size();
            if (_hasBoundaries(text, i, end)) hits.push_back({term, i, end});
        }
    }
    std::sort(hits.begin(), hits.end(), [](const TermHit& a, const TermHit& b) {
        const qsizetype la = a.end - a.start, lb = b.end - b.start;
        return la != lb ? la > lb : a.start < b.start;
    });
    std::vector<TermHit> kept;
    for (TermHit& hit : hits) {
        const bool overlaps = std::any_of(kept.begin(), kept.end(), [&](const TermHit& k) {
            return hit.start < k.end && k.start < hit.end;
        });
        if (!overlaps) kept.push_back(std::move(hit));
    }
    std::sort(kept.begin(), kept.end(), [](const TermHit& a, const TermHit& b) { return a.start < b.start; });
    return kept;
}

std::vector<TermIssue> checkTermConsistency(const QString& sourceText, const QString& targetText,
                                            const std::vector<Term>& terms) {
    std::vector<TermIssue> issues;
    const QString nt = normalizeForMatch(targetText);
    std::vector<Term> required;
    for (const Term& term : terms) {
        if (!term.forbidden) {
            required.push_back(term);
            continue;
        }
        const QString ft = normalizeForMatch(term.targetTerm);
        if (!ft.isEmpty() && nt.contains(ft)) issues.push_back({messages::forbiddenTermUsed(term.targetTerm)});
    }
    QSet<QString> handled;
    for (const TermHit& hit : findTermHits(sourceText, required)) {
        if (handled.contains(hit.term.id)) continue;
        handled.insert(hit.term.id);
        const QString rt = normalizeForMatch(hit.term.targetTerm);
        if (rt.isEmpty()) continue;
        if (!nt.contains(rt)) issues.push_back({messages::requiredTermMissing(hit.term.sourceTerm, hit.term.targetTerm)});
    }
    return issues;
}

}  // namespace lumo
