#include "domain/text_normalization.h"

#include <QChar>

namespace lumo {

namespace {

char32_t foldLetter(char32_t c) {
    switch (c) {
        case 0x064A: case 0x0649: case 0x0626: return 0x06CC;
        case 0x0643: return 0x06A9;
        case 0x0629: case 0x06C0: return 0x0647;
        case 0x0623: case 0x0625: case 0x0622: return 0x0627;
        case 0x0624: return 0x0648;
        default: return c;
    }
}

bool isInvisibleFormat(char32_t c) {
    return (c >= 0x200B && c <= 0x200F) || (c >= 0x202A && c <= 0x202E) || c == 0x2060 ||
           (c >= 0x2066 && c <= 0x2069) || c == 0xFEFF;
}

char32_t foldDigit(char32_t c) {
    if (c >= 0x06F0 && c <= 0x06F9) return U'0' + (c - 0x06F0);
    if (c >= 0x0660 && c <= 0x0669) return U'0' + (c - 0x0660);
    return c;
}

void appendCodePoint(QString& out, char32_t c) {
    if (QChar::requiresSurrogates(c)) {
        out += QChar(QChar::highSurrogate(c));
        out += QChar(QChar::lowSurrogate(c));
    } else {
        out += QChar(static_cast<char16_t>(c));
    }
}

// Reads one code point at i (a lone surrogate stands for itself) and advances i.
char32_t readCodePoint(const QString& s, qsizetype& i) {
    const char16_t u = s[i].unicode();
    if (QChar::isHighSurrogate(u) && i + 1 < s.size() && QChar::isLowSurrogate(s[i + 1].unicode())) {
        const char32_t c = QChar::surrogateToUcs4(u, s[i + 1].unicode());
        i += 2;
        return c;
    }
    ++i;
    return u;
}

bool isLetterOrNumber(char32_t c) {
    switch (QChar::category(c)) {
        case QChar::Letter_Uppercase: case QChar::Letter_Lowercase: case QChar::Letter_Titlecase:
        case QChar::Letter_Modifier: case QChar::Letter_Other:
        case QChar::Number_DecimalDigit: case QChar::Number_Letter: case QChar::Number_Other:
            return true;
        default:
            return false;
    }
}

}  // namespace

QString normalizeForMatch(const QString& text) {
    if (text.isEmpty()) return {};
    // Steps 2-5: letter forms, invisible marks, digits.
    QString folded;
    folded.reserve(text.size());
    bool ascii = true;
    for (qsizetype i = 0; i < text.size();) {
        char32_t c = readCodePoint(text, i);
        if (isInvisibleFormat(c)) continue;
        c = foldDigit(foldLetter(c));
        if (c >= 0x80) ascii = false;
        appendCodePoint(folded, c);
    }
    // Step 6: full Unicode lower-case mapping.
    const QString lower = folded.toLower();
    // Steps 7-9: keep letters, numbers and white space; collapse and trim.
    QString out;
    out.reserve(lower.size());
    bool pendingBlank = false;
    for (qsizetype i = 0; i < lower.size();) {
        char32_t c;
        if (ascii) {
            c = lower[i].unicode();
            ++i;
        } else {
            c = readCodePoint(lower, i);
        }
        const bool keep = (c < 0x80) ? ((c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9') ||
                                        (c >= u'A' && c <= u'Z'))
                                     : isLetterOrNumber(c);
        if (keep) {
            if (pendingBlank && !out.isEmpty()) out += u' ';
            pendingBlank = false;
            appendCodePoint(out, c);
        } else {
            pendingBlank = true;  // white space and everything replaced by a blank
        }
    }
    return out;
}

QStringList matchTokens(const QString& normalized) {
    QStringList tokens;
    forEachMatchToken(normalized, [&](QStringView token) { tokens << token.toString(); });
    return tokens;
}

TextDirection directionFor(const QString& text) {
    for (qsizetype i = 0; i < text.size();) {
        const char32_t c = readCodePoint(text, i);
        if ((c >= 0x0590 && c <= 0x05FF) || (c >= 0x0600 && c <= 0x06FF) ||
            (c >= 0x0700 && c <= 0x074F) || (c >= 0x0750 && c <= 0x077F) ||
            (c >= 0x08A0 && c <= 0x08FF) || (c >= 0xFB1D && c <= 0xFDFF) ||
            (c >= 0xFE70 && c <= 0xFEFF))
            return TextDirection::rightToLeft;
        if ((c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || (c >= 0x00C0 && c <= 0x024F) ||
            (c >= 0x0370 && c <= 0x03FF) || (c >= 0x0400 && c <= 0x04FF))
            return TextDirection::leftToRight;
    }
    return TextDirection::rightToLeft;
}

}  // namespace lumo
