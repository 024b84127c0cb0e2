/*
 * Tests QaEngine, which checks one segment's source against its target. It returns a
 * QaSegmentResult of issues, each with a code, a severity, a message and an optional whole-target
 * fix. codes() reduces a result to its issue codes in order, so the tests pin both which rules
 * fire and the order they run in. Glossary records and allowed words passed to the constructor
 * feed the glossary, forbidden-term and English-leftover rules. checkAll collects per-segment
 * results into a QaReport, whose counters are checked last.
 */
#include "quality/qa_engine.h"

#include "domain/messages.h"
#include "terminology/terminology_store.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace lumo;

namespace {

// Builds a translated segment with unit id "u" followed by the ordinal.
Segment segment(RunList source, RunList target, int ordinal = 0) {
    return Segment(SegmentRef{QStringLiteral("f"), QStringLiteral("u%1").arg(ordinal), std::nullopt}, ordinal,
                   std::move(source), std::move(target), SegmentState::translated);
}

// An empty target string gives a target with no runs at all, not one empty text run.
Segment segment(const QString& source, const QString& target, int ordinal = 0) {
    return segment(RunList{makeText(source)}, target.isEmpty() ? RunList{} : RunList{makeText(target)}, ordinal);
}

QStringList codes(const QaSegmentResult& result) {
    QStringList out;
    for (const QaIssue& issue : result.issues) out << issue.code;
    return out;
}

// Returns the first issue with that code, or nullptr when the rule did not fire.
const QaIssue* issue(const QaSegmentResult& result, const QString& code) {
    for (const QaIssue& i : result.issues)
        if (i.code == code) return &i;
    return nullptr;
}

}  // namespace

TEST(QaEngineTest, EmptyTargetYieldsOnlyEmptyAndBlankPairsNothing) {
    const QaEngine engine;
    const RunList taggedSource{makeInline("g", {{"id", "1"}}, {makeText("Save")})};
    // A tagged source against an empty target yields "empty" alone. The tag rule adds nothing to
    // it.
    const QaSegmentResult empty = engine.check(segment(taggedSource, {}));
    ASSERT_EQ(codes(empty), QStringList{"empty"});
    EXPECT_EQ(empty.issues[0].severity, QaSeverity::error);
    EXPECT_EQ(empty.issues[0].message, messages::qaEmpty());
    // A target of spaces and tabs counts as empty. A blank source with a no-break-space target
    // yields no issue at all.
    EXPECT_EQ(codes(engine.check(segment(QStringLiteral("Save"), QStringLiteral(" \t")))), QStringList{"empty"});
    EXPECT_TRUE(engine.check(segment(QStringLiteral(" "), QStringLiteral("\u00A0"))).issues.empty());
    // An empty source does not stop the rules that follow "empty".
    EXPECT_EQ(codes(engine.check(segment(QString(), QStringLiteral(" 1")))), (QStringList{"numbers", "spacing"}));
}

TEST(QaEngineTest, EachRuleFiresForItsOwnReasonInRuleOrder) {
    const QaEngine engine;
    struct Case {
        const char* name;
        QString source, target;
        QStringList codes;
    } cases[] = {
        {"clean translation", QStringLiteral("Save the file."), QStringLiteral("پرونده را ذخیره کن."), {}},
        {"case and punctuation only", QStringLiteral("Open File!"), QStringLiteral("open, file"),
         {"untranslated", "english-leftover"}},
        {"numbers and signs only are translated by their digits", QStringLiteral("5×7"), QStringLiteral("۵×۷"), {}},
        {"decimal in other scripts", QStringLiteral("Version 3.5"), QStringLiteral("نسخه‌ی ۳٫۵"), {}},
        {"arabic letters", QStringLiteral("Manager"), QStringLiteral("مدير"), {"arabic-letters"}},
        {"joined word", QStringLiteral("It works"), QStringLiteral("کار میکند"), {"zwnj"}},
        {"latin question mark", QStringLiteral("Sure?"), QStringLiteral("مطمئنید?"), {"punctuation"}},
        {"latin punctuation in latin text is fine", QStringLiteral("a"), QStringLiteral("b, c?"), {}},
        {"leading space", QStringLiteral("Save"), QStringLiteral(" ذخیره"), {"spacing"}},
        {"double space", QStringLiteral("Save it"), QStringLiteral("ذخیره  کن"), {"spacing"}},
        {"single spaces", QStringLiteral("Save it"), QStringLiteral("ذخیره کن"), {}},
        {"space and tab", QStringLiteral("Save it"), QStringLiteral("ذخیره \tکن"), {"spacing"}},
        {"lone tab", QStringLiteral("Name\tValue"), QStringLiteral("نام\tمقدار"), {}},
        {"outer white space mirroring the source", QStringLiteral("Error\n"), QStringLiteral("خطا\n"), {}},
        {"label space mirroring the source", QStringLiteral("Name: "), QStringLiteral("نام: "), {}},
        {"english word", QStringLiteral("Open config"), QStringLiteral("باز کردن config"), {"english-leftover"}},
        {"placeholder variables are not words", QStringLiteral("%PRODUCTNAME Base"),
         QStringLiteral("پایگاه %PRODUCTNAME"), {}},
        {"markup is not words", QStringLiteral("<span weight=\"bold\">Hi</span>"),
         QStringLiteral("<span weight=\"bold\">سلام</span>"), {}},
    };
    // Each row pins the exact code list. Text that differs from the source only by case and
    // punctuation is "untranslated". Digits written in another script, such as ۵×۷ for 5×7 or ۳٫۵
    // for 3.5, count as matching numbers.
    for (const Case& c : cases) EXPECT_EQ(codes(engine.check(segment(c.source, c.target))), c.codes) << c.name;

    // One target trips five rules, and the expected list fixes their order. "numbers" fires on 2
    // against 3, "arabic-letters" on ك, "punctuation" on the Latin comma, "spacing" on the leading
    // space and "english-leftover" on "file".
    const QaSegmentResult all = engine.check(segment(QStringLiteral("Open 2 files"), QStringLiteral(" باز كن 3 ,file")));
    EXPECT_EQ(codes(all), (QStringList{"numbers", "arabic-letters", "punctuation", "spacing", "english-leftover"}));
}

TEST(QaEngineTest, MessagesListWhatWasFound) {
    const QaEngine engine;
    // A missing rule yields a "<no code>" text instead of a null pointer, so the failure shows
    // which code was absent.
    const auto message = [&](const QString& source, const QString& target, const char* code) {
        const QaSegmentResult r = engine.check(segment(source, target));
        const QaIssue* i = issue(r, QString::fromLatin1(code));
        return i ? i->message : QStringLiteral("<no %1>").arg(code);
    };
    // ۲۰ matches 20, so only 10 is reported as missing.
    EXPECT_EQ(message("10 and 20", "۲۰", "numbers"), QStringLiteral("اعداد هم\u200cخوان نیستند؛ در مقصد نیست: 10."));
    // Numbers are matched with their counts. Source 1 1 2 against target 1 3 3 pairs one 1, leaves
    // one 1 and the 2 missing, and leaves both 3s extra.
    EXPECT_EQ(message("1 1 2", "1 3 3", "numbers"),
              QStringLiteral("اعداد هم\u200cخوان نیستند؛ در مقصد نیست: 1، 2؛ در مقصد اضافه: 3، 3."));
    // Each distinct Arabic letter is listed once with its replacement, although both letters occur
    // twice.
    EXPECT_EQ(message("x", "كي ي ك", "arabic-letters"),
              QStringLiteral("حروف عربی در متن فارسی: ي\u2192ی، ك\u2192ک."));
    // The target has five joined words, and only the three verb forms are listed.
    EXPECT_EQ(message("x", "کتابها روزها میشود میکند نمیشود", "zwnj"),
              QStringLiteral("بدون نیم\u200cفاصله نوشته شده: میشود، میکند، نمیشود."));
    // PDF, XLIFF, mp3, file.docx and "ok" are not reported, while "config" and "KDE.ORG.x" are.
    EXPECT_EQ(message("x", "PDF XLIFF mp3 file.docx config ok KDE.ORG.x", "english-leftover"),
              QStringLiteral("واژه\u200cی انگلیسی ترجمه\u200cنشده: config، KDE.ORG.x."));
    // The repeated "one" is listed once, and the list stops after four words.
    EXPECT_EQ(message("x", "one two three four five one", "english-leftover"),
              QStringLiteral("واژه\u200cی انگلیسی ترجمه\u200cنشده: one، two، three، four."));
}

TEST(QaEngineTest, TagRuleComparesSignatures) {
    const QaEngine engine;
    // Wraps a text in a g tag carrying the given id.
    const auto bold = [](const char* id, const QString& text) { return makeInline("g", {{"id", id}}, {makeText(text)}); };
    const RunList source{bold("1", "Save"), makeText(" and "), bold("2", "close")};
    const RunList sameOrder{bold("1", "ذخیره"), makeText(" و "), bold("2", "بستن")};
    const RunList swapped{bold("2", "بستن"), makeText(" و "), bold("1", "ذخیره")};
    const RunList missing{bold("1", "ذخیره"), makeText(" و بستن")};
    EXPECT_TRUE(engine.check(segment(source, sameOrder)).issues.empty());
    // The same tags in swapped order still differ, so the signature is order-sensitive.
    EXPECT_EQ(codes(engine.check(segment(source, swapped))), QStringList{"tags"});
    const QaSegmentResult r = engine.check(segment(source, missing));
    ASSERT_EQ(codes(r), QStringList{"tags"});
    // The two numbers are the lengths of the two signatures in the trailing comment, 10 and 5
    // characters.
    EXPECT_EQ(r.issues[0].message, messages::qaTagsDiffer(10, 5));  // "<g:1><g:2>" against "<g:1>"
}

TEST(QaEngineTest, GlossaryRulesMatchWholeNormalisedWords) {
    // There are four records: a required term, a forbidden term with the same source word in
    // lowercase, a word fragment and a term with no letters. The last two never fire in this test.
    const QaEngine engine({{false, QStringLiteral("File"), QStringLiteral("پرونده")},
                           {true, QStringLiteral("file"), QStringLiteral("فایل")},
                           {false, QStringLiteral("ile"), QStringLiteral("x")},
                           {false, QStringLiteral("!!"), QStringLiteral("y")}});
    const QaSegmentResult wrong = engine.check(segment(QStringLiteral("Open the file."), QStringLiteral("فايل را باز کن.")));
    // The target writes the forbidden term with an Arabic letter and it is still found, so
    // matching works on normalised text. "File" and "file" both match the source, so case is
    // ignored. The required term is absent.
    EXPECT_EQ(codes(wrong), (QStringList{"glossary", "forbidden-term", "arabic-letters"}));
    EXPECT_EQ(wrong.issues[0].message, QStringLiteral("معادل اصطلاح «File» («پرونده») در مقصد نیست."));
    EXPECT_EQ(wrong.issues[1].message, QStringLiteral("اصطلاح ممنوع «file» در مقصد آمده است."));
    // With the required term present, nothing fires. "ile" inside "file" does not match, because
    // terms match whole words only.
    EXPECT_TRUE(engine.check(segment(QStringLiteral("Open the file."), QStringLiteral("پرونده را باز کن."))).issues.empty());
    // Findings follow the glossary's order, not the source's word order;
    // terms of several words match as a whole.
    const QaEngine ordered({{false, QStringLiteral("save"), QStringLiteral("ذخیره")},
                            {false, QStringLiteral("File Manager"), QStringLiteral("مدیر پرونده")},
                            {false, QStringLiteral("open"), QStringLiteral("باز")}});
    const QaSegmentResult both = ordered.check(segment(QStringLiteral("Open the file manager and save"), QStringLiteral("؟")));
    ASSERT_EQ(both.issues.size(), 3u);
    EXPECT_TRUE(both.issues[0].message.contains(QStringLiteral("«save»")));
    EXPECT_TRUE(both.issues[1].message.contains(QStringLiteral("«File Manager»")));
    EXPECT_TRUE(both.issues[2].message.contains(QStringLiteral("«open»")));
    // "saves" is not "save", and "file" alone does not match "File Manager". "open" is absent, so
    // none of the three terms is in the source.
    EXPECT_EQ(ordered.check(segment(QStringLiteral("the file saves"), QStringLiteral("؟"))).issues.size(), 0u);

    // A glossary target written in Latin letters is not English left over.
    const QaEngine latin({{false, QStringLiteral("Wallet"), QStringLiteral("KWallet")}});
    // "kwallet" matches the glossary target "KWallet" case-insensitively, so it is not reported as
    // English.
    EXPECT_TRUE(latin.check(segment(QStringLiteral("Wallet"), QStringLiteral("kwallet باز"))).issues.empty());
    // The second constructor argument is a list of allowed words, and they are matched without
    // regard to case.
    const QaEngine allowed({}, {QStringLiteral("Konqueror")});
    EXPECT_TRUE(allowed.check(segment(QStringLiteral("x"), QStringLiteral("مرورگر konqueror"))).issues.empty());
}

TEST(QaEngineTest, FixableIssuesCarryTheWholeCorrectedTarget) {
    const QaEngine engine;
    const QaSegmentResult r = engine.check(segment(QStringLiteral("Are you sure?"), QStringLiteral("مطمئنيد?")));
    // Both fixable issues carry the same fully corrected target, not a fix for their own part
    // only.
    ASSERT_EQ(codes(r), (QStringList{"arabic-letters", "punctuation"}));
    EXPECT_EQ(r.issues[0].fix, QStringLiteral("مطمئنید؟"));
    EXPECT_EQ(r.issues[1].fix, QStringLiteral("مطمئنید؟"));
    EXPECT_TRUE(r.isFixable());

    // The chain puts a space after a separator that a Persian sign follows;
    // the rule still sees that space, but a fix that changes nothing is absent.
    const QaSegmentResult once = engine.check(segment(QStringLiteral("a"), QStringLiteral("الف ،؟")));
    ASSERT_EQ(codes(once), QStringList{"punctuation"});
    EXPECT_EQ(once.issues[0].fix, QStringLiteral("الف، ؟"));
    const QaSegmentResult repaired = engine.check(segment(QStringLiteral("a"), QStringLiteral("الف، ؟")));
    ASSERT_EQ(codes(repaired), QStringList{"punctuation"});
    // The rule still fires on the repaired text, but since the chain would change nothing, the
    // issue has no fix and the result is not fixable.
    EXPECT_FALSE(repaired.isFixable());
}

TEST(QaEngineTest, ReportCountsBySeverityAndFixableSegments) {
    const QaEngine engine;
    const std::vector<Segment> segments{
        segment(QStringLiteral("Save"), QString(), 0),                       // empty: error
        segment(QStringLiteral("Sure?"), QStringLiteral(" مطمئنی?"), 1),      // punctuation + spacing: info, info
        segment(QStringLiteral("OK"), QStringLiteral("تأیید"), 2),            // clean
        segment(QStringLiteral("Open it"), QStringLiteral("باز كن"), 3),      // arabic-letters: warning
    };
    const QaReport report = engine.checkAll(segments);
    ASSERT_EQ(report.results.size(), 4u);
    // Each result keeps the index of its segment in the input vector.
    EXPECT_EQ(report.results[3].index, 3);
    EXPECT_EQ(report.errorCount(), 1);
    EXPECT_EQ(report.warningCount(), 1);
    EXPECT_EQ(report.infoCount(), 2);
    EXPECT_EQ(report.issueCount(), 4);
    EXPECT_FALSE(report.isClean());
    EXPECT_EQ(report.withIssues().size(), 3u);
    // Counts segments, not issues. Segment 1 has two fixable issues and segment 3 has one, which
    // gives 2. The empty segment 0 offers no fix.
    EXPECT_EQ(report.fixableCount(), 2);
    EXPECT_EQ(report.results[0].worst(), QaSeverity::error);
    EXPECT_EQ(report.results[1].worst(), QaSeverity::info);
    // A result with no issues reports info as its worst severity.
    EXPECT_EQ(report.results[2].worst(), QaSeverity::info);
    EXPECT_TRUE(engine.checkAll({}).isClean());

    QaSegmentResult mixed;
    // worst() returns the highest severity among the issues, whatever their order.
    mixed.issues = {{"a", QaSeverity::info, "m", {}}, {"b", QaSeverity::warning, "m", {}}};
    EXPECT_EQ(mixed.worst(), QaSeverity::warning);
    EXPECT_EQ(mixed.issues[0].toString(), QStringLiteral("[a] m"));
}

TEST(QaEngineTest, GlossaryFromTheTermStoreFeedsTheRules) {
    QTemporaryDir dir;
    SqliteTerminologyStore store(dir.filePath("terms.db"));
    // Only the en→fa rows are listed below. The German row is filtered out by the language pair,
    // and "folder" is stored as forbidden.
    store.add({QStringLiteral("file"), QStringLiteral("پرونده"), "en", "fa", std::nullopt, false, false, std::nullopt});
    store.add({QStringLiteral("folder"), QStringLiteral("فولدر"), "en", "fa", std::nullopt, true, false, std::nullopt});
    store.add({QStringLiteral("file"), QStringLiteral("Datei"), "en", "de", std::nullopt, false, false, std::nullopt});
    const std::vector<QaGlossaryRecord> records = glossaryRecords(store.list("en", "fa"));
    ASSERT_EQ(records.size(), 2u);
    EXPECT_FALSE(records[0].forbidden);
    EXPECT_EQ(records[0].source, "file");
    EXPECT_EQ(records[0].target, QStringLiteral("پرونده"));
    EXPECT_TRUE(records[1].forbidden);

    const QaEngine engine(records);
    // The target uses another word for "file", so the required term is missing. It also contains
    // the forbidden target for "folder".
    EXPECT_EQ(codes(engine.check(segment(QStringLiteral("Move the file to the folder"),
                                         QStringLiteral("فایل را به فولدر ببر")))),
              (QStringList{"glossary", "forbidden-term"}));
}

TEST(QaEngineTest, OddTextIsCheckedLikeAnyOther) {
    const QaEngine engine;
    // Lone surrogates are kept as they are; the letters around them are fixed.
    const QString lone = QString(QChar(0xD800)) + QStringLiteral(" كتاب ") + QChar(0xDC00);
    const QaSegmentResult r = engine.check(segment(QStringLiteral("Book"), lone));
    ASSERT_EQ(codes(r), QStringList{"arabic-letters"});
    EXPECT_EQ(r.issues[0].fix, QString(QChar(0xD800)) + QStringLiteral(" کتاب ") + QChar(0xDC00));

    const QString unbroken(1000, u'x');
    // A single 1000-character word raises no special case. It is reported like any other
    // untranslated English text.
    const QaSegmentResult longWord = engine.check(segment(unbroken, unbroken));
    EXPECT_EQ(codes(longWord), (QStringList{"untranslated", "english-leftover"}));
}
