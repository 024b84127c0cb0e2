/*
 * Applies the automatic Persian corrections to a segment's target and holds the tables the QA
 * checks share. fixArabicLetters, fixZwnjWords, fixPunctuation and collapseSpaces each map a
 * string to a string, and applyAllFixes runs them in that order. applyTargetFixes wraps the chain
 * so that white space at an end mirroring the source stays outside it. Both tables are function
 * statics built on first use, and their order is the order in which findings are listed.
 */
#include "quality/persian_fixes.h"

#include "domain/white_space.h"

namespace lumo {

namespace {

bool isPersianBlock(QChar c) { return c.unicode() >= 0x0600 && c.unicode() <= 0x06FF; }

// The punctuation that white space must not precede in Persian text.
bool isClosingPunctuation(QChar c) {
    switch (c.unicode()) {
        case u'\u060C': case u'\u061B': case u'\u061F': case u'!': case u'.':
            return true;
        default:
            return false;
    }
}

bool isSpaceOrTab(QChar c) { return c == u' ' || c == u'\t'; }

ZwnjWord afterPrefix(const QString& prefix, const QString& rest) {
    return {prefix + rest, prefix + QChar(0x200C) + rest, QStringLiteral("می")};
}

ZwnjWord beforeSuffix(const QString& stem, const QString& suffix) {
    return {stem + suffix, stem + QChar(0x200C) + suffix, QStringLiteral("ها")};
}

bool isPersianSeparator(QChar c) { return c.unicode() == 0x060C || c.unicode() == 0x061B; }

}  // namespace

const std::vector<ArabicLetterFix>& arabicLetterTable() {
    static const std::vector<ArabicLetterFix> table{
        {QChar(0x064A), QChar(0x06CC)},  // yeh
        {QChar(0x0649), QChar(0x06CC)},  // alef maksura
        {QChar(0x0643), QChar(0x06A9)},  // kaf
        {QChar(0x0629), QChar(0x0647)},  // teh marbuta
        {QChar(0x06C0), QChar(0x0647)},  // heh with yeh above
    };
    return table;
}

const std::vector<ZwnjWord>& zwnjWordTable() {
    // Built from the prefix or suffix so each corrected form holds exactly one
    // non-joiner at the place standard spelling puts it. The order is fixed:
    // verbs with "می", verbs with "نمی", then plurals.
    static const std::vector<ZwnjWord> table = [] {
        std::vector<ZwnjWord> words;
        // Order matters because entries edit the text one after another. "میشود" inside "نمیشود"
        // follows ن and is skipped, and the later "نمی" entry corrects the whole word.
        for (const char* rest : {"رود", "روم", "روی", "روند", "شود", "شوند", "کند", "کنند", "کنم", "کرد", "خواهد",
                                 "خواهم", "دهند", "دهد", "دهم", "آید", "آیم", "تواند", "توانم"})
            words.push_back(afterPrefix(QStringLiteral("می"), QString::fromUtf8(rest)));
        for (const char* rest : {"شود", "کند", "خواهد", "آید", "تواند"})
            words.push_back(afterPrefix(QStringLiteral("نمی"), QString::fromUtf8(rest)));
        // Both suffixes are listed: in "کتابهای" the "کتابها" match is followed by ی and skipped,
        // so only the "های" entry corrects it.
        for (const char* stem : {"کتاب", "کار", "فایل", "بخش", "صفحه"}) {
            words.push_back(beforeSuffix(QString::fromUtf8(stem), QStringLiteral("ها")));
            words.push_back(beforeSuffix(QString::fromUtf8(stem), QStringLiteral("های")));
        }
        for (const char* stem : {"روز", "هفته"})
            words.push_back(beforeSuffix(QString::fromUtf8(stem), QStringLiteral("ها")));
        return words;
    }();
    return table;
}

ZwnjMarkers::ZwnjMarkers(const QString& text)
    : m_mi(text.contains(QStringLiteral("می"))), m_ha(text.contains(QStringLiteral("ها"))) {}

bool ZwnjMarkers::mayHold(const ZwnjWord& word) const {
    return word.marker == QStringLiteral("می") ? m_mi : m_ha;
}

bool isPersianContext(QChar c) { return isPersianBlock(c) || c.unicode() == 0x200C; }

bool isPersianText(const QString& text) {
    for (QChar c : text)
        if (isPersianBlock(c)) return true;
    return false;
}

QString fixArabicLetters(const QString& text) {
    // Every letter of the table is in the BMP, so walking code units changes
    // exactly what a walk by code points would.
    QString out = text;
    for (const ArabicLetterFix& fix : arabicLetterTable()) out.replace(fix.arabic, fix.persian);
    return out;
}

QString fixZwnjWords(const QString& text) {
    QString out = text;
    // Markers are read once from the input. No correction removes "می" or "ها", so they stay valid
    // as out changes.
    const ZwnjMarkers markers(text);
    for (const ZwnjWord& word : zwnjWordTable()) {
        if (!markers.mayHold(word)) continue;
        const qsizetype length = word.joined.size();
        // Each branch moves at past the occurrence just handled, so a corrected word is never
        // searched again and the loop ends.
        for (qsizetype at = out.indexOf(word.joined); at >= 0; at = out.indexOf(word.joined, at)) {
            // A joined form touching a Persian letter or a non-joiner on either side is part of a
            // longer word. For example, "میرود" inside "نمیرود" is left alone.
            const bool inWord = (at > 0 && isPersianContext(out[at - 1])) ||
                                (at + length < out.size() && isPersianContext(out[at + length]));
            if (inWord) {
                at += length;
            } else {
                out.replace(at, length, word.corrected);
                at += word.corrected.size();
            }
        }
    }
    return out;
}

bool hasPunctuationFault(const QString& text) {
    if (!isPersianText(text)) return false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c == u',' || c == u';' || c == u'?') return true;
        if (i + 1 == text.size()) continue;
        const QChar next = text[i + 1];
        if (isWhiteSpace(c) && isClosingPunctuation(next)) return true;
        if (isPersianSeparator(c) && isPersianBlock(next)) return true;
    }
    return false;
}

QString fixPunctuation(const QString& text) {
    if (!hasPunctuationFault(text)) return text;
    QString latinFree = text;
    latinFree.replace(u',', QChar(0x060C)).replace(u';', QChar(0x061B)).replace(u'?', QChar(0x061F));

    QString tight;
    tight.reserve(latinFree.size());
    // Step 2 drops all white space already appended before each closing mark, so "الف  ." becomes
    // "الف.".
    for (QChar c : latinFree) {
        if (isClosingPunctuation(c)) {
            qsizetype keep = tight.size();
            while (keep > 0 && isWhiteSpace(tight[keep - 1])) --keep;
            tight.truncate(keep);
        }
        tight += c;
    }

    QString out;
    out.reserve(tight.size() + 8);
    // Step 3 adds one space after ، or ؛ only when a Persian character follows directly, so an
    // existing space is kept and no second one is added. Trace: "الف ,ب" becomes "الف ،ب", then
    // "الف،ب", then "الف، ب".
    for (qsizetype i = 0; i < tight.size(); ++i) {
        out += tight[i];
        if (isPersianSeparator(tight[i]) && i + 1 < tight.size() && isPersianBlock(tight[i + 1])) out += u' ';
    }
    return out;
}

bool hasSpaceRun(QStringView text) {
    for (qsizetype i = 0; i + 1 < text.size(); ++i)
        if (isSpaceOrTab(text[i]) && isSpaceOrTab(text[i + 1])) return true;
    return false;
}

QString collapseSpaces(const QString& text) {
    if (!hasSpaceRun(text) && leadingWhiteSpace(text).isEmpty() && trailingWhiteSpace(text).isEmpty()) return text;
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        // At the first of two or more spaces or tabs, the index skips to the run's last character,
        // so one space replaces the run. For example, "a \t b" becomes "a b".
        if (i + 1 < text.size() && isSpaceOrTab(text[i]) && isSpaceOrTab(text[i + 1])) {
            while (i + 1 < text.size() && isSpaceOrTab(text[i + 1])) ++i;
            out += u' ';
        } else {
            out += text[i];  // a lone tab is layout (a column, an indent), not a typo
        }
    }
    return trimWhiteSpace(out);
}

FixResult applyAllFixes(const QString& text) {
    // Arabic letters are fixed first because the word table is spelled with Persian ی and ک;
    // "میکند" typed with Arabic kaf matches only after that step.
    QString fixed = collapseSpaces(fixPunctuation(fixZwnjWords(fixArabicLetters(text))));
    const bool changed = fixed != text;
    return {std::move(fixed), changed};
}

MirroredEnds mirroredWhiteSpace(const QString& target, const QString& source) {
    const QStringView lead = leadingWhiteSpace(target);
    // For a target of only white space, lead and trail would each cover all of it and the core
    // length would go negative, so it mirrors nothing.
    if (lead.size() == target.size()) return {};
    const QStringView trail = trailingWhiteSpace(target);
    // An end is kept only on an exact match. Target "  سلام\n" against source "  Hello\n" gives
    // lead 2 and trail 1, while source " Hello" gives 0 and 0.
    return {lead == leadingWhiteSpace(source) ? lead.size() : 0, trail == trailingWhiteSpace(source) ? trail.size() : 0};
}

FixResult applyTargetFixes(const QString& target, const QString& source) {
    const MirroredEnds kept = mirroredWhiteSpace(target, source);
    if (kept.lead == 0 && kept.trail == 0) return applyAllFixes(target);
    // An end that does not mirror stays in core and is trimmed by the chain, so only mirrored
    // white space survives.
    const QString core = target.mid(kept.lead, target.size() - kept.lead - kept.trail);
    QString fixed = target.left(kept.lead) + applyAllFixes(core).text + target.right(kept.trail);
    const bool changed = fixed != target;
    return {std::move(fixed), changed};
}

}  // namespace lumo
