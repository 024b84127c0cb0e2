// Every text of the message catalogue passes the product's own Persian
// checks: no Arabic letter forms, and every common word that needs a
// zero-width non-joiner has it. The texts are read from the catalogue's
// source, so a new text is checked without being listed here.

#include "quality/persian_fixes.h"

#include <QFile>
#include <QRegularExpression>
#include <gtest/gtest.h>

namespace lumo {
namespace {

// The string literals of the catalogue's source, with \uXXXX escapes decoded.
QStringList catalogueTexts() {
    QFile file(QStringLiteral(LUMO_MESSAGES_SOURCE));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << LUMO_MESSAGES_SOURCE;
    const QString source = QString::fromUtf8(file.readAll());
    static const QRegularExpression kLiteral(QStringLiteral(R"re(QStringLiteral\("((?:[^"\\]|\\.)*)"\))re"));
    static const QRegularExpression kEscape(QStringLiteral(R"(\\u([0-9a-fA-F]{4}))"));
    QStringList texts;
    for (auto it = kLiteral.globalMatch(source); it.hasNext();) {
        QString text = it.next().captured(1);
        for (auto m = kEscape.match(text); m.hasMatch(); m = kEscape.match(text))
            text.replace(m.capturedStart(), m.capturedLength(), QChar(m.captured(1).toUShort(nullptr, 16)));
        text.replace(QStringLiteral("\\n"), QStringLiteral("\n"));
        texts << text;
    }
    return texts;
}

TEST(CatalogueTest, EveryTextPassesTheNonJoinerAndArabicLetterChecks) {
    const QStringList texts = catalogueTexts();
    ASSERT_GT(texts.size(), 200);  // the reader found the catalogue
    for (const QString& text : texts) {
        SCOPED_TRACE(text.toStdString());
        EXPECT_EQ(fixArabicLetters(text), text);
        EXPECT_EQ(fixZwnjWords(text), text);
    }
}

TEST(CatalogueTest, TheChecksWouldCatchATextWithoutItsNonJoiner) {
    // A check that cannot fail proves nothing: the words this catalogue uses most.
    EXPECT_NE(fixZwnjWords(QStringLiteral("فایلها")), QStringLiteral("فایلها"));
    EXPECT_NE(fixZwnjWords(QStringLiteral("ذخیره میشود")), QStringLiteral("ذخیره میشود"));
    EXPECT_NE(fixArabicLetters(QStringLiteral("ترجمه كن")), QStringLiteral("ترجمه كن"));
}

}  // namespace
}  // namespace lumo
