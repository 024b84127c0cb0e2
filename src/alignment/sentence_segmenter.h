#pragma once
// Splits one side of a bilingual text pair into sentences for the aligner.
// Character rules, language-neutral, with English protections for full stops
// (decimals, initials, abbreviations) and Persian/Arabic terminators.
// Sentences never cross line breaks and are never longer than the maximum.

#include <QString>
#include <QStringList>

namespace lumo {

class SentenceSegmenter {
public:
    // A maximum below 1 is taken as 1.
    explicit SentenceSegmenter(int maxLength = 400) : m_maxLength(maxLength < 1 ? 1 : maxLength) {}

    // Sentences in text order, each trimmed and never empty; an empty or
    // blank text gives none. An overlong sentence is cut at the last space
    // within the maximum, or at the maximum itself (one unit earlier when that
    // would split a surrogate pair).
    QStringList segment(const QString& text) const;

private:
    QStringList _segmentLine(const QString& line) const;
    void _splitOverlong(const QString& sentence, QStringList& out) const;

    int m_maxLength;
};

// segment() with the maximum length of 400 code units.
QStringList splitSentences(const QString& text);

}  // namespace lumo
