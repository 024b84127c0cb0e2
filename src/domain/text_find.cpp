#include "domain/text_find.h"

#include "domain/inline_codec.h"
#include "domain/messages.h"

namespace lumo {

namespace {

bool isPersianLetter(QChar c) { return c.unicode() >= 0x0600 && c.unicode() <= 0x06FF && c.isLetter(); }

// Marks a Persian-aware search passes over: tatweel and the Arabic
// diacritics (harakat, tanwin, shadda, sukun, superscript alef).
bool isIgnoredMark(QChar c) {
    const char16_t u = c.unicode();
    return u == 0x0640 || (u >= 0x064B && u <= 0x065F) || u == 0x0670;
}

// One letter as a Persian-aware search sees it.
QChar foldLetter(QChar c) {
    const char16_t u = c.unicode();
    if (u == 0x064A || u == 0x0649) return QChar(0x06CC);  // Arabic Yeh, Alef Maksura
    if (u == 0x0643) return QChar(0x06A9);                 // Arabic Kaf
    if (u >= 0x06F0 && u <= 0x06F9) return QChar(char16_t(u'0' + (u - 0x06F0)));
    if (u >= 0x0660 && u <= 0x0669) return QChar(char16_t(u'0' + (u - 0x0660)));
    return c;
}

// The text a pattern is matched against, and where each of its code units
// came from (one more entry for the end).
struct FoldedText {
    QString text;
    std::vector<qsizetype> origin;
};

FoldedText fold(const QString& text, bool persianAware, bool foldCase) {
    FoldedText out;
    out.text.reserve(text.size());
    out.origin.reserve(size_t(text.size()) + 1);
    const std::vector<PlaceholderSpan> spans = placeholderSpans(text);
    auto span = spans.begin();
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (span != spans.end() && i == span->start) {
            i = span->end - 1;
            ++span;
            continue;
        }
        QChar c = text[i];
        if (persianAware) {
            if (isIgnoredMark(c)) continue;
            c = foldLetter(c);
        }
        if (foldCase) c = c.toCaseFolded();
        out.text.append(c);
        out.origin.push_back(i);
    }
    out.origin.push_back(text.size());
    return out;
}

// A literal pattern as a regular expression. Persian-aware, the join between
// two Persian letters may be a blank, a non-joiner or nothing.
QString literalPattern(const QString& pattern, bool persianAware) {
    if (!persianAware) return QRegularExpression::escape(pattern);
    const QString join = QStringLiteral("[ \\x{200C}]?");
    QString out;
    QChar previous;  // the last letter written, null after anything else
    for (qsizetype i = 0; i < pattern.size(); ++i) {
        const QChar c = foldLetter(pattern[i]);
        if (isIgnoredMark(c)) continue;
        const bool joiner = c == u' ' || c == QChar(0x200C);
        if (joiner && !previous.isNull() && isPersianLetter(previous)) {
            // A blank or a non-joiner between two Persian letters is the join.
            qsizetype next = i + 1;
            while (next < pattern.size() && isIgnoredMark(pattern[next])) ++next;
            if (next < pattern.size() && isPersianLetter(pattern[next])) continue;
        }
        if (isPersianLetter(c) && !previous.isNull() && isPersianLetter(previous)) out += join;
        out += QRegularExpression::escape(QString(c));
        previous = c;
    }
    return out;
}

QString foldedPattern(const QString& pattern) {
    QString out;
    for (const QChar c : pattern) out.append(foldLetter(c));
    return out;
}

TextHit hitIn(const FoldedText& folded, qsizetype start, qsizetype length) {
    if (start < 0) return {};
    const qsizetype from = folded.origin[size_t(start)];
    if (length == 0) return {from, 0};
    const qsizetype to = folded.origin[size_t(start + length - 1)] + 1;
    return {from, to - from};
}

}  // namespace

TextFinder::TextFinder(const QString& pattern, FindOptions options) : m_options(options) {
    m_empty = pattern.isEmpty();
    QString expression = options.regex ? (options.persianAware ? foldedPattern(pattern) : pattern)
                                       : literalPattern(options.matchCase ? pattern : pattern.toCaseFolded(),
                                                        options.persianAware);
    if (options.wholeWord) {
        const QString word = QStringLiteral("[\\p{L}\\p{N}\\p{M}_\\x{200C}]");
        expression = QStringLiteral("(?<!") + word + QStringLiteral(")(?:") + expression + QStringLiteral(")(?!") +
                     word + u')';
    }
    QRegularExpression::PatternOptions flags = QRegularExpression::UseUnicodePropertiesOption;
    // A literal pattern meets a text already folded to one case.
    if (options.regex && !options.matchCase) flags |= QRegularExpression::CaseInsensitiveOption;
    m_regex = QRegularExpression(expression, flags);
    if (!m_regex.isValid()) m_error = messages::findPatternInvalid(m_regex.errorString());
    else m_regex.optimize();
}

std::vector<TextFinder::Match> TextFinder::matchesIn(const QString& text) const {
    std::vector<Match> out;
    if (!finds() || text.isEmpty()) return out;
    const FoldedText folded = fold(text, m_options.persianAware, !m_options.regex && !m_options.matchCase);
    QRegularExpressionMatchIterator it = m_regex.globalMatch(folded.text);
    while (it.hasNext()) {
        const QRegularExpressionMatch m = it.next();
        if (m.capturedLength() == 0) continue;  // an empty match replaces nothing a translator sees
        Match match{hitIn(folded, m.capturedStart(), m.capturedLength()), {}};
        for (int g = 0; g <= m_regex.captureCount(); ++g)
            match.groups.push_back(hitIn(folded, m.capturedStart(g), m.capturedLength(g)));
        out.push_back(std::move(match));
    }
    return out;
}

std::vector<TextHit> TextFinder::find(const QString& text) const {
    std::vector<TextHit> hits;
    for (const Match& match : matchesIn(text)) hits.push_back(match.hit);
    return hits;
}

QString TextFinder::expand(const QString& text, const Match& match, const QString& replacement) const {
    if (!m_options.regex) return replacement;
    QString out;
    for (qsizetype i = 0; i < replacement.size(); ++i) {
        const QChar c = replacement[i];
        if ((c == u'$' || c == u'\\') && i + 1 < replacement.size()) {
            if (c == u'$' && replacement[i + 1] == u'$') {
                out += u'$';
                ++i;
                continue;
            }
            qsizetype end = i + 1;
            int group = 0;
            while (end < replacement.size() && end < i + 3 && replacement[end].isDigit() &&
                   replacement[end].unicode() < 128) {
                group = group * 10 + (replacement[end].unicode() - u'0');
                ++end;
            }
            if (end > i + 1) {
                if (size_t(group) < match.groups.size())
                    out += text.mid(match.groups[size_t(group)].start, match.groups[size_t(group)].length);
                i = end - 1;
                continue;
            }
        }
        out += c;
    }
    return out;
}

QString TextFinder::replaceAll(const QString& text, const QString& replacement, int& replaced) const {
    replaced = 0;
    const std::vector<Match> matches = matchesIn(text);
    if (matches.empty()) return text;
    QString out;
    qsizetype at = 0;
    for (const Match& match : matches) {
        out += QStringView(text).mid(at, match.hit.start - at);
        out += expand(text, match, replacement);
        at = match.hit.start + match.hit.length;
        ++replaced;
    }
    out += QStringView(text).mid(at);
    return out;
}

QString TextFinder::replacementFor(const QString& text, const TextHit& hit, const QString& replacement) const {
    for (const Match& match : matchesIn(text))
        if (match.hit == hit) return expand(text, match, replacement);
    return replacement;
}

}  // namespace lumo
