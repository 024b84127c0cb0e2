#include "domain/text_normalization.h"

#include <gtest/gtest.h>

using namespace lumo;

TEST(NormalizeForMatchTest, FoldsFormsDigitsMarksCaseAndSpacing) {
    struct Case {
        QString input;
        QString expected;
    };
    const std::vector<Case> cases = {
        {"", ""},
        {"  Hello,   World!  ", "hello world"},
        // Arabic yeh and kaf fold to the Persian letters.
        {QStringLiteral("\u064A\u0643"), QStringLiteral("\u06CC\u06A9")},
        {QStringLiteral("\u0629\u06C0\u0623\u0625\u0622\u0624\u0626\u0649"),
         QStringLiteral("\u0647\u0647\u0627\u0627\u0627\u0648\u06CC\u06CC")},
        // The non-joiner and other invisible marks vanish, joining the compound.
        {QStringLiteral("می\u200cشود"), QStringLiteral("میشود")},
        {QStringLiteral("a\u200Fb\u202Ac\u2066d\uFEFFe\u2060f"), "abcdef"},
        {QStringLiteral("\u06F1\u06F2\u06F3"), "123"},
        {QStringLiteral("\u0661\u0662\u0663"), "123"},
        {"...!?;", ""},
        // A short vowel (a combining mark) splits the word.
        {QStringLiteral("\u06A9\u064E\u062A"), QStringLiteral("\u06A9 \u062A")},
        {QStringLiteral("ÀÉÎ"), QStringLiteral("àéî")},
        // Letters outside the BMP stay whole; a lone surrogate becomes a blank.
        {QStringLiteral("a\U0001D400b"), QStringLiteral("a\U0001D400b")},
        {QString("x") + QChar(0xD800) + "y", "x y"},
        {"tab\tand\nnew  line", "tab and new line"},
    };
    for (const auto& c : cases) EXPECT_EQ(normalizeForMatch(c.input), c.expected) << c.input.toStdString();
}

TEST(MatchTokensTest, KeepsWordsLongerThanOneUnitWithDuplicates) {
    EXPECT_EQ(matchTokens("a bc d efg"), QStringList({"bc", "efg"}));
    EXPECT_EQ(matchTokens("to be to be"), QStringList({"to", "be", "to", "be"}));
    EXPECT_TRUE(matchTokens("").isEmpty());
}

TEST(DirectionForTest, FirstStrongCharacterDecides) {
    struct Case {
        QString text;
        TextDirection expected;
    };
    const std::vector<Case> cases = {
        {"", TextDirection::rightToLeft},
        {"123 Save", TextDirection::leftToRight},
        {QStringLiteral("\u06F1\u06F2"), TextDirection::rightToLeft},
        {QStringLiteral("(پرونده) file"), TextDirection::rightToLeft},
        {QStringLiteral("\u00D7"), TextDirection::leftToRight},
        {"12 ... !", TextDirection::rightToLeft},
        {QStringLiteral("Привет"), TextDirection::leftToRight},
    };
    for (const auto& c : cases) EXPECT_EQ(directionFor(c.text), c.expected) << c.text.toStdString();
}
