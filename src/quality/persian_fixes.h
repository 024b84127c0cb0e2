#pragma once
// The automatic Persian corrections and their fixed chain. They work on the
// target as plain text or in placeholder form ("[[1]]…[[/1]]"): none of them
// touches brackets, slashes or ASCII digits, so placeholders pass unchanged.
// All functions are pure.

#include <QString>
#include <vector>

namespace lumo {

// One Arabic letter form and the Persian letter that replaces it.
struct ArabicLetterFix {
    QChar arabic;
    QChar persian;
};

// One common word written without its zero-width non-joiner, and the same
// word with the one U+200C standard spelling needs.
struct ZwnjWord {
    QString joined;
    QString corrected;
    QString marker;  // "می" or "ها": a text without it cannot hold the word
};

// Which of the two markers a text holds, looked up once, so the table's
// words are searched only in texts that can hold them.
class ZwnjMarkers {
public:
    explicit ZwnjMarkers(const QString& text);
    bool mayHold(const ZwnjWord& word) const;

private:
    bool m_mi;
    bool m_ha;
};

// In their fixed order; the QA rules list what they find in this order too.
const std::vector<ArabicLetterFix>& arabicLetterTable();
const std::vector<ZwnjWord>& zwnjWordTable();

// A character in U+0600..U+06FF or U+200C: a joined form next to one is part
// of a longer Persian word and is left alone.
bool isPersianContext(QChar c);

// The text contains a character in U+0600..U+06FF.
bool isPersianText(const QString& text);

// Arabic yeh, alef maksura, kaf, teh marbuta and heh with yeh above become
// their Persian forms; hamza forms and alef with madda stay.
QString fixArabicLetters(const QString& text);

// Each word of the table found as a whole word gets its non-joiner, entry by
// entry in table order.
QString fixZwnjWords(const QString& text);

// Persian text only: Latin , ; ? become ، ؛ ؟; white space before ، ؛ ؟ ! .
// is removed; one space is put after ، or ؛ when a Persian character follows.
QString fixPunctuation(const QString& text);

// Persian text that holds a Latin , ; or ?, white space right before one of
// ، ؛ ؟ ! ., or ، or ؛ right before a Persian character. fixPunctuation()
// changes only such texts.
bool hasPunctuationFault(const QString& text);

// Runs of two or more spaces and tabs become one space; both ends are
// trimmed. A lone tab and line breaks stay.
QString collapseSpaces(const QString& text);

// The text holds two or more spaces or tabs in a row.
bool hasSpaceRun(QStringView text);

struct FixResult {
    QString text;
    bool changed = false;
};

// collapseSpaces(fixPunctuation(fixZwnjWords(fixArabicLetters(text)))).
FixResult applyAllFixes(const QString& text);

// The chain as it runs on a segment's target: applyAllFixes(), except that
// white space at either end of the target that equals the source's white
// space at that end is kept. A closing line break or the space after a label
// that mirrors the source belongs to the text; trimming it would change what
// the program or document shows.
FixResult applyTargetFixes(const QString& target, const QString& source);

// The white space at each end of a target that equals the source's at that
// end (in code units); none for a target made only of white space.
struct MirroredEnds {
    qsizetype lead = 0;
    qsizetype trail = 0;
};
MirroredEnds mirroredWhiteSpace(const QString& target, const QString& source);

}  // namespace lumo
