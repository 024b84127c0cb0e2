/*
 * Checks one segment at a time and returns its findings in a fixed rule order: empty, tags,
 * untranslated, glossary terms, numbers, Arabic letters, non-joiners, punctuation, spacing,
 * English left over. The constructor normalises the glossary once and indexes it by each term's
 * first source word, so check verifies only terms that can occur in the source. The four fixable
 * findings carry the fully corrected target from applyTargetFixes. Methods are const, and checkAll
 * calls check once per segment.
 */
#include "quality/qa_engine.h"

#include "domain/messages.h"
#include "domain/text_normalization.h"
#include "quality/persian_fixes.h"
#include "domain/white_space.h"

#include <QHash>
#include <algorithm>

namespace lumo {

namespace {

// This is an Arabic comma and a space, used to join the lists shown in messages.
const QString kListSeparator = QStringLiteral("\u060C ");

// "<tag:id>" for every inline run, depth first; text adds nothing.
void appendTagSignature(const RunList& runs, QString& out) {
    for (const RunPtr& run : runs) {
        if (!run->isInline()) continue;
        const auto& tag = static_cast<const InlineRun&>(*run);
        // A g with id 1 holding an x with id 2 gives "<g:1><x:2>"; text between them adds nothing.
        out += u'<' + tag.tag() + u':' + tag.attribute(QStringLiteral("id")) + u'>';
        appendTagSignature(tag.children(), out);
    }
}

QString _tagSignature(const RunList& runs) {
    QString out;
    appendTagSignature(runs, out);
    return out;
}

// The ASCII value of a decimal digit in ASCII, Persian or Arabic-Indic form,
// or 0 when the character is none of them.
char16_t asciiDigit(QChar c) {
    const char16_t u = c.unicode();
    if (u >= u'0' && u <= u'9') return u;
    if (u >= 0x06F0 && u <= 0x06F9) return u'0' + (u - 0x06F0);
    if (u >= 0x0660 && u <= 0x0669) return u'0' + (u - 0x0660);
    // For example, "۱2٣" maps to "123". Returning 0 lets callers use the result as a test, because
    // '0' itself is nonzero.
    return 0;
}

// Maximal runs of digits (scripts may mix within a run), in ASCII digits.
QStringList _numbers(const QString& text) {
    QStringList numbers;
    QString current;
    for (QChar c : text) {
        // Digits of any script extend the current run, and any other character closes it, so "12 و
        // ۳۴" gives "12" and "34".
        if (const char16_t d = asciiDigit(c)) {
            current += QChar(d);
        } else if (!current.isEmpty()) {
            numbers << current;
            current.clear();
        }
    }
    if (!current.isEmpty()) numbers << current;
    return numbers;
}

// The items of `from` left after removing, one for one, each item of `other`.
QStringList multisetDifference(const QStringList& from, const QStringList& other) {
    QHash<QString, int> available;
    for (const QString& item : other) ++available[item];
    QStringList left;
    for (const QString& item : from) {
        // From [1, 1, 2] minus [1], the result is [1, 2]. An absent key starts at 0, so its item
        // is kept.
        int& count = available[item];
        if (count > 0) --count;
        else left << item;
    }
    return left;
}

std::optional<QaIssue> numbersIssue(const QString& source, const QString& target) {
    const QStringList sourceNumbers = _numbers(source);
    const QStringList targetNumbers = _numbers(target);
    QStringList sortedSource = sourceNumbers;
    QStringList sortedTarget = targetNumbers;
    // Sorted copies ignore order, so 5 then 7 against 7 then 5 is no issue. The unsorted lists
    // keep the text's order in the report.
    std::sort(sortedSource.begin(), sortedSource.end());
    std::sort(sortedTarget.begin(), sortedTarget.end());
    if (sortedSource == sortedTarget) return std::nullopt;
    // missing holds source numbers absent from the target and extra holds the reverse, each
    // counted with repeats.
    const QString missing = multisetDifference(sourceNumbers, targetNumbers).join(kListSeparator);
    const QString extra = multisetDifference(targetNumbers, sourceNumbers).join(kListSeparator);
    return QaIssue{QStringLiteral("numbers"), QaSeverity::warning, messages::qaNumbersMismatch(missing, extra), {}};
}

QStringList arabicLettersFound(const QString& target) {
    QStringList pairs;
    for (const ArabicLetterFix& fix : arabicLetterTable()) {
        if (!target.contains(fix.arabic)) continue;
        const QString pair = fix.arabic + QStringLiteral("\u2192") + fix.persian;
        if (!pairs.contains(pair)) pairs << pair;
    }
    return pairs;
}

// Some occurrence of word in text has no Persian-context character right
// before or right after it.
bool _containsWord(const QString& text, const QString& word) {
    // The search restarts one past each hit, so every occurrence, overlapping ones included, gets
    // the same boundary test fixZwnjWords uses.
    for (qsizetype at = text.indexOf(word); at >= 0; at = text.indexOf(word, at + 1)) {
        const qsizetype end = at + word.size();
        if ((at == 0 || !isPersianContext(text[at - 1])) && (end == text.size() || !isPersianContext(text[end])))
            return true;
    }
    return false;
}

QStringList joinedWordsFound(const QString& target) {
    QStringList found;
    const ZwnjMarkers markers(target);
    for (const ZwnjWord& word : zwnjWordTable()) {
        if (markers.mayHold(word) && _containsWord(target, word.joined)) found << word.joined;
        // At most three words are reported, the first ones in table order.
        if (found.size() == 3) break;
    }
    return found;
}

bool hasLetter(const QString& text) {
    return std::any_of(text.begin(), text.end(), [](QChar c) { return c.isLetter(); });
}

// White space at an end counts only when the source does not have the same.
bool hasSpacingFault(const QString& target, const QString& source) {
    const MirroredEnds kept = mirroredWhiteSpace(target, source);
    // Mirrored ends are cut off first, and any white space left at an end, or a run of spaces or
    // tabs inside, is a fault. Target " X" against source "X" mirrors nothing, so its leading
    // space counts.
    const QStringView core = QStringView(target).mid(kept.lead, target.size() - kept.lead - kept.trail);
    return !leadingWhiteSpace(core).isEmpty() || !trailingWhiteSpace(core).isEmpty() || hasSpaceRun(core);
}

bool isAsciiLetter(QChar c) { return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z'); }

bool isLatinWordChar(QChar c) {
    return isAsciiLetter(c) || (c >= u'0' && c <= u'9') || c == u'.' || c == u'_' || c == u'-';
}

bool isCapitalsOnly(const QString& word) {
    return std::all_of(word.begin(), word.end(), [](QChar c) { return c >= u'A' && c <= u'Z'; });
}

bool hasAsciiDigit(const QString& word) {
    return std::any_of(word.begin(), word.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
}

bool hasThreeCapitalsInARow(const QString& word) {
    int run = 0;
    for (QChar c : word) {
        run = (c >= u'A' && c <= u'Z') ? run + 1 : 0;
        if (run == 3) return true;
    }
    return false;
}

// When a markup tag ("<b>", "</span>", "<a href=…>") starts at i, the position
// after its ">"; otherwise i.
qsizetype markupTagEnd(const QString& text, qsizetype i) {
    // Only '<' followed by a letter or '/' can open a tag, so "a < b" stays text. i must be inside
    // the text.
    if (text[i] != u'<' || i + 1 >= text.size() || !(isAsciiLetter(text[i + 1]) || text[i + 1] == u'/')) return i;
    for (qsizetype k = i + 1; k < text.size(); ++k) {
        // The tag ends at the first '>' before any further '<': "<b>x" at 0 gives 3, while "<b
        // <i>" gives back i.
        if (text[k] == u'>') return k + 1;
        if (text[k] == u'<') break;
    }
    return i;
}

QaIssue fixableIssue(const char* code, QaSeverity severity, QString message, const std::optional<QString>& fixed) {
    return {QString::fromLatin1(code), severity, std::move(message), fixed};
}

}  // namespace

std::vector<QaGlossaryRecord> glossaryRecords(const std::vector<Term>& terms) {
    std::vector<QaGlossaryRecord> records;
    records.reserve(terms.size());
    for (const Term& term : terms) records.push_back({term.forbidden, term.sourceTerm, term.targetTerm});
    return records;
}

QaEngine::QaEngine(std::vector<QaGlossaryRecord> glossary, QStringList allowedLatin) {
    m_terms.reserve(glossary.size());
    for (QaGlossaryRecord& record : glossary) {
        const QString source = normalizeForMatch(record.source);
        const QString target = normalizeForMatch(record.target);
        // The raw target, case-folded but not normalised, is what _isAllowedLatin compares a word
        // against.
        m_glossaryTargets.insert(record.target.toCaseFolded());
        // The value is the term's position in m_terms. A source that normalises to nothing is
        // never indexed, so that term is never checked.
        if (!source.isEmpty()) m_termsByFirstWord[source.section(u' ', 0, 0)].push_back(int(m_terms.size()));
        // Blank padding turns contains() into a whole-word test once the searched text is padded
        // the same way.
        m_terms.push_back({std::move(record), source.isEmpty() ? QString() : u' ' + source + u' ',
                           target.isEmpty() ? QString() : u' ' + target + u' '});
    }
    for (const QString& word : allowedLatin) m_allowedLatin.insert(word.toCaseFolded());
}

QaSegmentResult QaEngine::check(const Segment& segment) const {
    QaSegmentResult result{segment.ref(), segment.ordinal(), {}};
    const QString source = segment.sourceText();
    const QString target = segment.targetText();
    auto& issues = result.issues;
    // A blank target reports "empty" only when the source has text, and it skips every other rule.
    if (!hasNonWhiteSpace(target)) {
        if (hasNonWhiteSpace(source))
            issues.push_back({QStringLiteral("empty"), QaSeverity::error, messages::qaEmpty(), {}});
        return result;
    }

    FixResult fixes = applyTargetFixes(target, source);
    // The whole chain's result is computed once and attached to every fixable finding, so
    // accepting any one of them applies all corrections.
    const std::optional<QString> fixed = fixes.changed ? std::optional<QString>(std::move(fixes.text)) : std::nullopt;

    const QString sourceSignature = _tagSignature(segment.source());
    const QString targetSignature = _tagSignature(segment.target());
    if (sourceSignature != targetSignature)
        issues.push_back({QStringLiteral("tags"), QaSeverity::error,
                          messages::qaTagsDiffer(int(sourceSignature.size()), int(targetSignature.size())), {}});

    const QString normalizedSource = normalizeForMatch(source);
    const QString normalizedTarget = normalizeForMatch(target);
    // A source of numbers and signs only ("5×7") is translated by localising
    // its digits, which normalisation folds away: only text with letters can
    // be left untranslated.
    if (hasLetter(normalizedSource) && normalizedSource == normalizedTarget)
        issues.push_back({QStringLiteral("untranslated"), QaSeverity::warning, messages::qaUntranslated(), {}});

    _checkTerms(normalizedSource, normalizedTarget, issues);

    if (auto issue = numbersIssue(source, target)) issues.push_back(std::move(*issue));

    if (const QStringList pairs = arabicLettersFound(target); !pairs.isEmpty())
        issues.push_back(fixableIssue("arabic-letters", QaSeverity::warning,
                                      messages::qaArabicLetters(pairs.join(kListSeparator)), fixed));

    if (const QStringList words = joinedWordsFound(target); !words.isEmpty())
        issues.push_back(
            fixableIssue("zwnj", QaSeverity::warning, messages::qaZwnjMissing(words.join(kListSeparator)), fixed));

    if (hasPunctuationFault(target))
        issues.push_back(fixableIssue("punctuation", QaSeverity::info, messages::qaPunctuation(), fixed));

    if (hasSpacingFault(target, source))
        issues.push_back(fixableIssue("spacing", QaSeverity::info, messages::qaSpacing(), fixed));

    if (const QStringList words = _englishLeftovers(target); !words.isEmpty())
        issues.push_back({QStringLiteral("english-leftover"), QaSeverity::warning,
                          messages::qaEnglishLeftover(words.join(kListSeparator)), {}});
    return result;
}

QaReport QaEngine::checkAll(const std::vector<Segment>& segments) const {
    QaReport report;
    report.results.reserve(segments.size());
    // Results follow the order of the segments given.
    for (const Segment& segment : segments) report.results.push_back(check(segment));
    return report;
}

void QaEngine::_checkTerms(const QString& normalizedSource, const QString& normalizedTarget,
                           std::vector<QaIssue>& issues) const {
    if (m_terms.empty() || normalizedSource.isEmpty()) return;
    std::vector<int> candidates;
    // A term becomes a candidate only when its first source word is one of the source's
    // space-separated words. A full padded search then confirms it.
    for (const QString& word : normalizedSource.split(u' ')) {
        const auto it = m_termsByFirstWord.constFind(word);
        if (it != m_termsByFirstWord.cend()) candidates.insert(candidates.end(), it->begin(), it->end());
    }
    if (candidates.empty()) return;
    // Findings follow the glossary's order, whatever order the words came in.
    std::sort(candidates.begin(), candidates.end());
    // Sorting and then removing duplicates leaves each term once, even when its first word recurs
    // in the source.
    candidates.erase(std::unique(candidates.begin(), candidates.end()), candidates.end());
    const QString paddedSource = u' ' + normalizedSource + u' ';
    const QString paddedTarget = u' ' + normalizedTarget + u' ';
    for (const int k : candidates) {
        const PreparedTerm& term = m_terms[size_t(k)];
        // A term whose source is absent is skipped, and so is one whose target normalises to
        // nothing, since there is nothing to find or require.
        if (!paddedSource.contains(term.paddedSource) || term.paddedTarget.isEmpty()) continue;
        const bool found = paddedTarget.contains(term.paddedTarget);
        // A forbidden term present in the target is an error and a required term missing from it
        // is a warning; the other two cases report nothing.
        if (term.record.forbidden && found)
            issues.push_back({QStringLiteral("forbidden-term"), QaSeverity::error,
                              messages::qaForbiddenTerm(term.record.source), {}});
        else if (!term.record.forbidden && !found)
            issues.push_back({QStringLiteral("glossary"), QaSeverity::warning,
                              messages::qaGlossaryMissing(term.record.source, term.record.target), {}});
    }
}

bool QaEngine::_isAllowedLatin(const QString& word) const {
    const QString folded = word.toCaseFolded();
    if (m_allowedLatin.contains(folded)) return true;
    // Two to six capitals, such as "NASA" or "HTTPS", are allowed.
    if (word.size() >= 2 && word.size() <= 6 && isCapitalsOnly(word)) return true;
    // Any ASCII digit allows the word, so "mp3" passes.
    if (hasAsciiDigit(word)) return true;
    // A dot allows the word unless three capitals come in a row, so "file.txt" passes but
    // "README.md" does not.
    if (word.contains(u'.') && !hasThreeCapitalsInARow(word)) return true;
    return m_glossaryTargets.contains(folded);
}

QStringList QaEngine::_englishLeftovers(const QString& target) const {
    QStringList words;
    // Scanning stops once four distinct words are found.
    for (qsizetype i = 0; i < target.size() && words.size() < 4;) {
        if (const qsizetype tagEnd = markupTagEnd(target, i); tagEnd > i) {
            i = tagEnd;  // element names and attributes are markup, not words
            continue;
        }
        // Words start only at an ASCII letter, and digits, '.', '_' and '-' may follow, so
        // "v1.2-beta" is one word.
        if (!isAsciiLetter(target[i])) {
            ++i;
            continue;
        }
        qsizetype end = i + 1;
        while (end < target.size() && isLatinWordChar(target[end])) ++end;
        // When the word is shorter than three characters, i steps one on; the rest of that run is
        // shorter still and is skipped the same way.
        if (end - i < 3) {
            ++i;
            continue;
        }
        const QString word = target.mid(i, end - i);
        // %PRODUCTNAME, $name: placeholders the program fills in, not words.
        const bool variable = i > 0 && (target[i - 1] == u'%' || target[i - 1] == u'$');
        // A word repeated in the target is listed once.
        if (!variable && !_isAllowedLatin(word) && !words.contains(word)) words << word;
        // Jumping past the whole word keeps its tail from being read as a separate word.
        i = end;
    }
    return words;
}

}  // namespace lumo
