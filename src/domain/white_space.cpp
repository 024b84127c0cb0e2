#include "domain/white_space.h"

namespace lumo {

namespace {

// Unicode White_Space (QChar::isSpace covers exactly that set) plus the
// byte-order mark, which a file read as text may still carry at its start.
bool isTrimmed(QChar c) { return c.isSpace() || c.unicode() == 0xFEFF; }

}  // namespace

bool isWhiteSpace(QChar c) {
    const char16_t u = c.unicode();
    if (u == 0x85) return false;  // NEL is Unicode white space but not ECMAScript's
    return isTrimmed(c);
}

bool hasNonWhiteSpace(const QString& text) {
    for (QChar c : text)
        if (!isWhiteSpace(c)) return true;
    return false;
}

QString trimWhiteSpace(const QString& text) {
    const qsizetype start = leadingWhiteSpace(text).size();
    const qsizetype end = text.size() - (start == text.size() ? 0 : trailingWhiteSpace(text).size());
    if (start == 0 && end == text.size()) return text;
    return text.mid(start, end - start);
}

QStringView leadingWhiteSpace(QStringView text) {
    qsizetype end = 0;
    while (end < text.size() && isTrimmed(text[end])) ++end;
    return text.left(end);
}

QStringView trailingWhiteSpace(QStringView text) {
    qsizetype start = text.size();
    while (start > 0 && isTrimmed(text[start - 1])) --start;
    return text.mid(start);
}

}  // namespace lumo
