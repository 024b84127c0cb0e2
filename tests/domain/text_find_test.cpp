#include "domain/text_find.h"

#include "../test_printers.h"

#include <gtest/gtest.h>

using namespace lumo;

namespace {

// The texts of the hits, to compare in one line.
QStringList hitTexts(const TextFinder& finder, const QString& text) {
    QStringList out;
    for (const TextHit& hit : finder.find(text)) out << text.mid(hit.start, hit.length);
    return out;
}

}  // namespace

TEST(TextFinderTest, PersianAwareFindingTakesEverySpellingOfAWord) {
    struct Case {
        const char* name;
        QString pattern;
        QString text;
        QStringList hits;
    };
    const Case cases[] = {
        {"Arabic Yeh in the text", QStringLiteral("ایران"), QStringLiteral("در ايران"), {QStringLiteral("ايران")}},
        {"Arabic Kaf in the pattern", QStringLiteral("كتاب"), QStringLiteral("این کتاب"), {QStringLiteral("کتاب")}},
        {"non-joiner in the text", QStringLiteral("میشود"), QStringLiteral("باز می\u200cشود"),
         {QStringLiteral("می\u200cشود")}},
        {"blank in the text", QStringLiteral("می\u200cشود"), QStringLiteral("باز می شود"), {QStringLiteral("می شود")}},
        {"joined in the text", QStringLiteral("می شود"), QStringLiteral("باز میشود"), {QStringLiteral("میشود")}},
        {"Persian digits in the text", QStringLiteral("123"), QStringLiteral("صفحه ۱۲۳"), {QStringLiteral("۱۲۳")}},
        {"Arabic-Indic digits in the pattern", QStringLiteral("٤٥"), QStringLiteral("page 45"), {QStringLiteral("45")}},
        {"diacritics and tatweel", QStringLiteral("کتاب"), QStringLiteral("کِتـاب"), {QStringLiteral("کِتـاب")}},
        {"letter case", QStringLiteral("save"), QStringLiteral("Save and SAVE"), {QStringLiteral("Save"), QStringLiteral("SAVE")}},
        {"English blanks still count", QStringLiteral("the cat"), QStringLiteral("thecat"), {}},
        {"a placeholder is not text", QStringLiteral("1"), QStringLiteral("[[1]]Save[[/1]] 1"), {QStringLiteral("1")}},
        {"a hit may span a placeholder", QStringLiteral("choose Save"), QStringLiteral("choose [[2]]Save[[/2]]"),
         {QStringLiteral("choose [[2]]Save")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(hitTexts(TextFinder(c.pattern, {}), c.text), c.hits);
    }
}

TEST(TextFinderTest, OptionsNarrowWhatMatches) {
    struct Case {
        const char* name;
        QString pattern;
        FindOptions options;
        QString text;
        QStringList hits;
    };
    const Case cases[] = {
        {"exact: Arabic Yeh differs", QStringLiteral("ایران"), {.persianAware = false}, QStringLiteral("ايران ایران"),
         {QStringLiteral("ایران")}},
        {"match case", QStringLiteral("Save"), {.matchCase = true}, QStringLiteral("save Save"), {QStringLiteral("Save")}},
        {"whole word", QStringLiteral("file"), {.wholeWord = true}, QStringLiteral("files file profile"),
         {QStringLiteral("file")}},
        {"whole Persian word stops at a non-joiner", QStringLiteral("کتاب"), {.wholeWord = true},
         QStringLiteral("کتاب\u200cها و کتاب"), {QStringLiteral("کتاب")}},
        {"regular expression", QStringLiteral("v\\d+"), {.regex = true}, QStringLiteral("v1 and V22"),
         {QStringLiteral("v1"), QStringLiteral("V22")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(hitTexts(TextFinder(c.pattern, c.options), c.text), c.hits);
    }
    const TextFinder broken(QStringLiteral("(unclosed"), {.regex = true});
    EXPECT_FALSE(broken.finds());
    ASSERT_TRUE(broken.error());
    EXPECT_TRUE(hitTexts(TextFinder(QString(), {}), QStringLiteral("anything")).isEmpty());
}

TEST(TextFinderTest, ReplacementTakesGroupsFromTheTextAsWritten) {
    int replaced = 0;
    const TextFinder version(QStringLiteral("نسخه (\\d+)"), {.regex = true});
    EXPECT_EQ(version.replaceAll(QStringLiteral("نسخه ۱۲ و نسخه 3"), QStringLiteral("ویرایش $1"), replaced),
              QStringLiteral("ویرایش ۱۲ و ویرایش 3"));
    EXPECT_EQ(replaced, 2);
    EXPECT_EQ(TextFinder(QStringLiteral("(a)(b)"), {.regex = true}).replaceAll(QStringLiteral("ab"), QStringLiteral("\\2$1$$"), replaced),
              QStringLiteral("ba$"));
    // A literal replacement is taken as it is.
    EXPECT_EQ(TextFinder(QStringLiteral("ي"), {}).replaceAll(QStringLiteral("علي"), QStringLiteral("$1ی"), replaced),
              QStringLiteral("عل$1ی"));
}
