#include "alignment/sentence_segmenter.h"

#include <gtest/gtest.h>

using namespace lumo;

TEST(SentenceSegmenterTest, SplitsAtTerminatorsWithEnglishProtections) {
    struct Case {
        const char* name;
        QString text;
        QStringList sentences;
    } cases[] = {
        {"empty", QString(), {}},
        {"blank lines only", QStringLiteral(" \n\t\r\n\u00A0\r"), {}},
        {"decimal", QStringLiteral("Pi is 3.14 today. Yes."), {"Pi is 3.14 today.", "Yes."}},
        {"stop before a digit", QStringLiteral("Page 3. 4 more"), {"Page 3.", "4 more"}},
        {"titles and initials", QStringLiteral("Mr. Smith, Dr. Jones and J. Smith met. Then"),
         {"Mr. Smith, Dr. Jones and J. Smith met.", "Then"}},
        {"lower-case single letter ends", QStringLiteral("Item a. Next"), {"Item a.", "Next"}},
        {"inner dots of names", QStringLiteral("Open file.txt at kde.org now."), {"Open file.txt at kde.org now."}},
        {"e.g. and i.e.", QStringLiteral("Fruit, e.g. apples. Done."), {"Fruit, e.g. apples.", "Done."}},
        {"closers follow", QStringLiteral("He asked \"Why?\" Then (really?) Ok."),
         {"He asked \"Why?\"", "Then (really?)", "Ok."}},
        {"terminator runs stay together", QStringLiteral("Loading... Really?! Yes"),
         {"Loading...", "Really?!", "Yes"}},
        {"persian terminators", QStringLiteral("آیا آماده‌ای؟ بله۔ خوب"), {"آیا آماده‌ای؟", "بله۔", "خوب"}},
        {"guillemet closes", QStringLiteral("«گفت چرا؟» رفت."), {"«گفت چرا؟»", "رفت."}},
    };
    for (const Case& c : cases) EXPECT_EQ(splitSentences(c.text), c.sentences) << c.name;
}

TEST(SentenceSegmenterTest, LineBreaksOfEveryKindEndSentences) {
    const QStringList expected{"One", "Two three", "Four."};
    EXPECT_EQ(splitSentences(QStringLiteral("One\r\nTwo three\r\nFour.")), expected);
    EXPECT_EQ(splitSentences(QStringLiteral("One\rTwo three\rFour.")), expected);
    EXPECT_EQ(splitSentences(QStringLiteral("One\n\n  Two three  \nFour.")), expected);
}

TEST(SentenceSegmenterTest, OverlongSentencesAreCutAtSpacesOrTheLimit) {
    const QString unbroken(1000, u'x');
    const QStringList pieces = splitSentences(unbroken);
    ASSERT_EQ(pieces.size(), 3);
    EXPECT_EQ(pieces[0].size(), 400);
    EXPECT_EQ(pieces[1].size(), 400);
    EXPECT_EQ(pieces[2].size(), 200);

    EXPECT_EQ(splitSentences(QString(400, u'y')).size(), 1);

    const QString words = QString(300, u'a') + u' ' + QString(300, u'b');
    EXPECT_EQ(splitSentences(words), (QStringList{QString(300, u'a'), QString(300, u'b')}));

    // A cut never separates the halves of a surrogate pair.
    QString emoji = QString(399, u'z');
    for (int k = 0; k < 200; ++k) emoji += QStringLiteral("\U0001F600");
    const QStringList cut = splitSentences(emoji);
    ASSERT_EQ(cut.size(), 2);
    EXPECT_EQ(cut[0].size(), 399);
    EXPECT_FALSE(cut[1][0].isLowSurrogate());
}

TEST(SentenceSegmenterTest, LoneSurrogatesPassThrough) {
    const QString text = QString(QChar(0xD800)) + QStringLiteral(" half. ") + QChar(0xDC00) + QStringLiteral(" other.");
    const QStringList sentences = splitSentences(text);
    ASSERT_EQ(sentences.size(), 2);
    EXPECT_EQ(sentences[0], QString(QChar(0xD800)) + QStringLiteral(" half."));
    EXPECT_EQ(sentences[1], QString(QChar(0xDC00)) + QStringLiteral(" other."));
}
