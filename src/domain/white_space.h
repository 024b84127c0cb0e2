#pragma once
// The two white-space sets the QA rules, the fixes and the sentence splitter
// agree on. Rules and fixes that look for "white space" use the ECMAScript
// set; trimming removes the Unicode White_Space characters and U+FEFF.

#include <QChar>
#include <QString>

namespace lumo {

// ECMAScript \s: tab, line tabulation, form feed, U+FEFF, every space
// separator (no-break space included) and the line terminators LF, CR,
// U+2028, U+2029.
bool isWhiteSpace(QChar c);

// True when the text holds a character that is not white space.
bool hasNonWhiteSpace(const QString& text);

// Removes Unicode White_Space characters and U+FEFF from both ends.
QString trimWhiteSpace(const QString& text);

// The characters trimWhiteSpace() would remove at the start, or at the end.
QStringView leadingWhiteSpace(QStringView text);
QStringView trailingWhiteSpace(QStringView text);

}  // namespace lumo
