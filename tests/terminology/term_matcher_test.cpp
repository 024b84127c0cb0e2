#include "terminology/term_matcher.h"

#include <gtest/gtest.h>

using namespace lumo;

namespace {

Term term(const QString& id, const QString& source, const QString& target, bool forbidden = false,
          bool caseSensitive = false) {
    Term t;
    t.id = id;
    t.sourceLang = QStringLiteral("en");
    t.targetLang = QStringLiteral("fa");
    t.sourceTerm = source;
    t.targetTerm = target;
    t.forbidden = forbidden;
    t.caseSensitive = caseSensitive;
    return t;
}

// "id@start-end" for each hit, so a table row states the expected hits in one string.
QString describe(const std::vector<TermHit>& hits) {
    QStringList parts;
    for (const TermHit& h : hits) parts << QStringLiteral("%1@%2-%3").arg(h.term.id).arg(h.start).arg(h.end);
    return parts.join(u' ');
}

}  // namespace

TEST(FindTermHitsTest, FindsTermsBetweenBoundaries) {
    const std::vector<Term> glossary{
        term("file", "file", "پرونده"),
        term("openfile", "Open File", "باز کردن پرونده"),
        term("OK", "OK", "تأیید", false, true),
        term("empty", "", "x"),
        term("fa", QStringLiteral("فایل"), "file"),
        term("ab", "ab", "x"),
    };
    struct Case {
        const char* name;
        QString text;
        QString expected;
    } cases[] = {
        {"empty text", "", ""},
        {"any case, offsets into the text as passed", "Save the FILE and the File", "file@9-13 file@22-26"},
        {"case-sensitive term only in its exact case", "ok, Ok, OK.", "OK@8-10"},
        {"inside a longer word or number", "files profile file2 2file", ""},
        {"the longer hit wins over a term inside it", "Please open file now", "openfile@7-16"},
        {"punctuation and line ends are boundaries", "(file)\nfile", "file@1-5 file@7-11"},
        {"a zero-width non-joiner ends a Persian term", QStringLiteral("فایل\u200cها و فایلها"), "fa@0-4"},
        {"overlapping occurrences of one term: the earliest stays", "ababab ab-ab", "ab@7-9 ab@10-12"},
    };
    for (const Case& c : cases) EXPECT_EQ(describe(findTermHits(c.text, glossary)), c.expected) << c.name;
}

TEST(FindTermHitsTest, EqualLengthOverlapKeepsTheOneStartingFirst) {
    const std::vector<Term> glossary{term("second", "b c", "x"), term("first", "a b", "y")};
    EXPECT_EQ(describe(findTermHits("a b c", glossary)), "first@0-3");
}

TEST(CheckTermConsistencyTest, ReportsForbiddenFirstThenMissingInSourceOrder) {
    const std::vector<Term> glossary{
        term("save", "save", QStringLiteral("ذخیره")),
        term("server", "server", QStringLiteral("کارساز")),
        term("ban", "anything", QStringLiteral("سرور"), true),
        term("blank", "cancel", "..."),
    };
    const auto issues = checkTermConsistency("Connect to the server, then save, save, save. Cancel.",
                                             QStringLiteral("به سرور وصل شوید و نگه دارید."), glossary);
    ASSERT_EQ(issues.size(), 3u);
    EXPECT_EQ(issues[0].message, QStringLiteral("اصطلاح ممنوع «سرور» در مقصد استفاده شده است."));
    EXPECT_EQ(issues[1].message, QStringLiteral("معادل اصطلاح «server» (کارساز) در مقصد نیست."));
    EXPECT_EQ(issues[2].message, QStringLiteral("معادل اصطلاح «save» (ذخیره) در مقصد نیست."));
}

TEST(CheckTermConsistencyTest, ComparesTargetsInNormalisedForm) {
    // Arabic kaf and yeh, a missing zero-width non-joiner and Persian digits still match.
    const std::vector<Term> glossary{term("files", "files", QStringLiteral("فایل\u200cهای ۲")),
                                     term("key", "key", QStringLiteral("کلید"))};
    EXPECT_TRUE(checkTermConsistency("2 files, key", QStringLiteral("فایلهای 2 و كليد"), glossary).empty());
}

TEST(CheckTermConsistencyTest, ForbiddenEquivalentCountsInsideLongerWords) {
    const std::vector<Term> glossary{term("ban", "x", QStringLiteral("فایل"), true)};
    EXPECT_EQ(checkTermConsistency("", QStringLiteral("پروفایلها"), glossary).size(), 1u);
}
