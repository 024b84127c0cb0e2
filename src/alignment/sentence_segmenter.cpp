#include "alignment/sentence_segmenter.h"

#include "domain/white_space.h"

#include <QSet>

namespace lumo {

namespace {

bool isTerminator(QChar c) {
    switch (c.unicode()) {
        case u'.': case u'!': case u'?': case u'\u061F': case u'\u2026': case u'\u06D4':
            return true;
        default:
            return false;
    }
}

bool isCloser(QChar c) {
    switch (c.unicode()) {
        case u'"': case u'\'': case u'\u00BB': case u'\u201C': case u'\u201D': case u')': case u']':
            return true;
        default:
            return false;
    }
}

bool isAsciiDigit(QChar c) { return c >= u'0' && c <= u'9'; }

const QSet<QString>& abbreviations() {
    static const QSet<QString> set{
        QStringLiteral("mr"),  QStringLiteral("mrs"), QStringLiteral("ms"),   QStringLiteral("dr"),
        QStringLiteral("prof"), QStringLiteral("sr"), QStringLiteral("jr"),   QStringLiteral("st"),
        QStringLiteral("vs"),  QStringLiteral("etc"), QStringLiteral("e.g"),  QStringLiteral("i.e"),
        QStringLiteral("fig"), QStringLiteral("no"),  QStringLiteral("inc"),  QStringLiteral("ltd"),
        QStringLiteral("co"),  QStringLiteral("approx"), QStringLiteral("dept"), QStringLiteral("est"),
    };
    return set;
}

// The run of letters directly before position i.
QString _tokenBefore(const QString& line, qsizetype i) {
    qsizetype start = i;
    while (start > 0 && line[start - 1].isLetter()) --start;
    return line.mid(start, i - start);
}

// The run of letters and inner full stops directly before position i, so
// that "e.g" and "i.e" can be found in the abbreviation set.
QString dottedTokenBefore(const QString& line, qsizetype i) {
    qsizetype start = i;
    while (start > 0 && (line[start - 1].isLetter() || line[start - 1] == u'.')) --start;
    while (start < i && line[start] == u'.') ++start;
    return line.mid(start, i - start);
}

bool _isProtectedDot(const QString& line, qsizetype i) {
    const bool hasBefore = i > 0;
    const bool hasAfter = i + 1 < line.size();
    if (hasBefore && hasAfter && isAsciiDigit(line[i - 1]) && isAsciiDigit(line[i + 1])) return true;
    if (hasAfter && line[i + 1].isLetter()) return true;
    const QString word = _tokenBefore(line, i);
    if (word.size() == 1 && word[0] >= u'A' && word[0] <= u'Z') return true;
    if (abbreviations().contains(word.toLower())) return true;
    // "e.g." and "i.e." hold a dot themselves, so a word of letters never
    // equals them; look at the dotted word too.
    const QString dotted = dottedTokenBefore(line, i);
    return dotted.size() > word.size() && abbreviations().contains(dotted.toLower());
}

}  // namespace

QStringList SentenceSegmenter::segment(const QString& text) const {
    QStringList sentences;
    QString normalizedBreaks = text;
    normalizedBreaks.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(u'\r', u'\n');
    for (const QString& rawLine : normalizedBreaks.split(u'\n')) {
        const QString line = trimWhiteSpace(rawLine);
        if (!line.isEmpty()) sentences += _segmentLine(line);
    }
    return sentences;
}

QStringList SentenceSegmenter::_segmentLine(const QString& line) const {
    QStringList found;
    const auto flush = [&found](const QString& buffer) {
        const QString sentence = trimWhiteSpace(buffer);
        if (!sentence.isEmpty()) found << sentence;
    };
    QString buffer;
    for (qsizetype i = 0; i < line.size(); ++i) {
        const QChar c = line[i];
        buffer += c;
        if (!isTerminator(c)) continue;
        if (c == u'.' && _isProtectedDot(line, i)) continue;
        // A run of terminators ("...", "?!") ends the sentence together, so no
        // sentence is a lone punctuation mark.
        while (i + 1 < line.size() && isTerminator(line[i + 1])) buffer += line[++i];
        while (i + 1 < line.size() && isCloser(line[i + 1])) buffer += line[++i];
        flush(buffer);
        buffer.clear();
        while (i + 1 < line.size() && isWhiteSpace(line[i + 1])) ++i;
    }
    flush(buffer);

    QStringList sentences;
    for (const QString& sentence : found) _splitOverlong(sentence, sentences);
    return sentences;
}

void SentenceSegmenter::_splitOverlong(const QString& sentence, QStringList& out) const {
    QString rest = sentence;
    while (rest.size() > m_maxLength) {
        qsizetype cut = rest.lastIndexOf(u' ', m_maxLength);
        if (cut <= 0) {
            cut = m_maxLength;
            // Never cut a surrogate pair in two: both halves would be broken text.
            if (cut > 1 && rest[cut - 1].isHighSurrogate() && rest[cut].isLowSurrogate()) --cut;
        }
        const QString head = trimWhiteSpace(rest.left(cut));
        if (!head.isEmpty()) out << head;
        rest = trimWhiteSpace(rest.mid(cut));
    }
    if (!rest.isEmpty()) out << rest;
}

QStringList splitSentences(const QString& text) { return SentenceSegmenter(400).segment(text); }

}  // namespace lumo
