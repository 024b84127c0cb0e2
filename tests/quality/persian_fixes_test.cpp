/*
 * Tests the Persian target fixers one at a time and as chains. The fixers are zwnjWordTable,
 * fixArabicLetters, fixZwnjWords, fixPunctuation and collapseSpaces, and the chains are
 * applyAllFixes and applyTargetFixes. Every fixer is a pure function of its input text, so each
 * test feeds literals and compares the whole output. The two chains return a FixResult whose
 * changed flag must match whether the text really differs. applyTargetFixes also takes the source,
 * whose outer white space decides what the target may keep.
 */
#include "quality/persian_fixes.h"

#include <gtest/gtest.h>

using namespace lumo;

namespace {

// Copies the raw UTF-16 units from utf16() up to utf16() plus size(), with no terminator. A
// mismatch then prints as a list of numbers, not as rendered text.
std::vector<char16_t> codeUnits(const QString& text) {
    return {reinterpret_cast<const char16_t*>(text.utf16()),
            reinterpret_cast<const char16_t*>(text.utf16()) + text.size()};
}

// One row of a table-driven test. The name is streamed into the failure message so a failing row
// can be told apart from the others.
struct FixCase {
    const char* name;
    QString input;
    QString expected;
};

}  // namespace

TEST(ZwnjWordTableTest, CorrectedFormsCarryTheNonJoinerWhereSpellingNeedsIt) {
    const auto& table = zwnjWordTable();
    // The size is pinned exactly, and entries 0, 4, 23, 25, 33 and 35 are pinned by position
    // below. Adding an entry breaks this line, and reordering entries breaks the positional
    // checks.
    ASSERT_EQ(table.size(), 36u);
    // By code point, so a lost U+200C cannot hide behind identical-looking glyphs.
    EXPECT_EQ(codeUnits(table[0].corrected), (std::vector<char16_t>{0x0645, 0x06CC, 0x200C, 0x0631, 0x0648, 0x062F}));
    // Entry 4 is pinned on both sides. Its corrected form equals its joined form with one U+200C
    // inserted after the first two units.
    EXPECT_EQ(codeUnits(table[4].joined), (std::vector<char16_t>{0x0645, 0x06CC, 0x0634, 0x0648, 0x062F}));
    EXPECT_EQ(codeUnits(table[4].corrected), (std::vector<char16_t>{0x0645, 0x06CC, 0x200C, 0x0634, 0x0648, 0x062F}));
    EXPECT_EQ(codeUnits(table[23].corrected),
              (std::vector<char16_t>{0x0646, 0x0645, 0x06CC, 0x200C, 0x062A, 0x0648, 0x0627, 0x0646, 0x062F}));
    EXPECT_EQ(codeUnits(table[25].corrected),
              (std::vector<char16_t>{0x06A9, 0x062A, 0x0627, 0x0628, 0x200C, 0x0647, 0x0627, 0x06CC}));
    EXPECT_EQ(codeUnits(table[33].corrected),
              (std::vector<char16_t>{0x0635, 0x0641, 0x062D, 0x0647, 0x200C, 0x0647, 0x0627, 0x06CC}));
    EXPECT_EQ(codeUnits(table[35].corrected),
              (std::vector<char16_t>{0x0647, 0x0641, 0x062A, 0x0647, 0x200C, 0x0647, 0x0627}));

    // These are the rules every entry must keep. The joined form has no non-joiner, and the
    // corrected form has exactly one. Removing it gives the joined form back. The split point sits
    // either after one of the two prefix literals or before one of the two suffix literals.
    for (const ZwnjWord& word : table) {
        SCOPED_TRACE(word.joined.toStdString());
        EXPECT_FALSE(word.joined.contains(QChar(0x200C)));
        EXPECT_EQ(word.corrected.count(QChar(0x200C)), 1);
        // QString::remove changes the string it is called on, so it works on a copy, not on the
        // table entry.
        QString rejoined = word.corrected;
        EXPECT_EQ(rejoined.remove(QChar(0x200C)), word.joined);
        const qsizetype at = word.corrected.indexOf(QChar(0x200C));
        const QString head = word.corrected.left(at);
        const QString tail = word.corrected.mid(at + 1);
        EXPECT_TRUE(head == QStringLiteral("می") || head == QStringLiteral("نمی") || tail == QStringLiteral("ها") ||
                    tail == QStringLiteral("های"));
    }
}

TEST(PersianFixesTest, ArabicLettersBecomePersianAndHamzaFormsStay) {
    // Five input letters become five outputs. Two of them end up as U+06CC, two as U+0647 and one
    // as U+06A9.
    EXPECT_EQ(fixArabicLetters(QStringLiteral("\u064A\u0649\u0643\u0629\u06C0")),
              QStringLiteral("\u06CC\u06CC\u06A9\u0647\u0647"));
    const QString hamza = QStringLiteral("\u0623\u0625\u0622\u0624\u0626");
    // Letters carrying hamza pass through unchanged. The fixer maps specific letters and does not
    // rewrite the whole Arabic block.
    EXPECT_EQ(fixArabicLetters(hamza), hamza);
    EXPECT_EQ(fixArabicLetters(QStringLiteral("مدير شبكه")), QStringLiteral("مدیر شبکه"));
}

TEST(PersianFixesTest, ZwnjWordsAreFixedOnlyAsWholeWords) {
    // A match needs a whole word. A letter directly before or after the word blocks the fix, as
    // the "inside a longer word" row shows. Placeholders, spaces and a Latin letter count as
    // boundaries. Input that is already correct comes back identical.
    const FixCase cases[] = {
        {"joined word", QStringLiteral("این کار میشود"), QStringLiteral("این کار می\u200cشود")},
        {"already correct", QStringLiteral("می\u200cشود"), QStringLiteral("می\u200cشود")},
        {"negative form keeps its own prefix", QStringLiteral("نمیشود"), QStringLiteral("نمی\u200cشود")},
        {"plural with ye", QStringLiteral("کتابهای من"), QStringLiteral("کتاب\u200cهای من")},
        {"inside a longer word", QStringLiteral("بکتابها کتابهاش"), QStringLiteral("بکتابها کتابهاش")},
        {"every occurrence", QStringLiteral("روزها و روزها"), QStringLiteral("روز\u200cها و روز\u200cها")},
        {"next to placeholders and Latin", QStringLiteral("[[1]]فایلها[[/1]] aمیکند"),
         QStringLiteral("[[1]]فایل\u200cها[[/1]] aمی\u200cکند")},
    };
    for (const FixCase& c : cases) EXPECT_EQ(fixZwnjWords(c.input), c.expected) << c.name;
}

TEST(PersianFixesTest, PunctuationIsPersianisedInPersianTextOnly) {
    // Conversion happens only in Persian text, so the all-Latin row stays unchanged. A comma gets
    // a following space except between ASCII digits, where "1,2" becomes "1،2". Space before a
    // stop is removed. A full stop or exclamation mark gets no space added after it.
    const FixCase cases[] = {
        {"Latin text unchanged", QStringLiteral("a, b; c? d ."), QStringLiteral("a, b; c? d .")},
        {"question mark", QStringLiteral("آیا مطمئنید?"), QStringLiteral("آیا مطمئنید؟")},
        {"comma gets its space", QStringLiteral("سیب,موز"), QStringLiteral("سیب، موز")},
        {"ASCII digits get no space", QStringLiteral("عدد 1,2"), QStringLiteral("عدد 1،2")},
        {"Persian digits get a space", QStringLiteral("عدد ۱,۲"), QStringLiteral("عدد ۱، ۲")},
        {"space before stops removed, none added after", QStringLiteral("تمام .بعد !"),
         QStringLiteral("تمام.بعد!")},
        {"white space run before semicolon", QStringLiteral("الف \t;ب"), QStringLiteral("الف؛ ب")},
        {"separator before another separator", QStringLiteral("الف ،؟"), QStringLiteral("الف، ؟")},
    };
    for (const FixCase& c : cases) EXPECT_EQ(fixPunctuation(c.input), c.expected) << c.name;
}

TEST(PersianFixesTest, CollapseSpacesKeepsLineBreaksAndLoneTabs) {
    // Trace of the first case: the leading spaces go, " \t " becomes one space, the line break
    // stays, the two spaces after it become one, and the trailing no-break space is dropped. The
    // second case keeps its lone tabs. The third case strips a leading U+FEFF.
    EXPECT_EQ(collapseSpaces(QStringLiteral("  a \t b\n  c\u00A0")), QStringLiteral("a b\n c"));
    EXPECT_EQ(collapseSpaces(QStringLiteral("a\tb\n\tc")), QStringLiteral("a\tb\n\tc"));
    EXPECT_EQ(collapseSpaces(QStringLiteral("\uFEFFa")), QStringLiteral("a"));
}

TEST(PersianFixesTest, ChainReportsChangeOnlyWhenTextChanges) {
    const QString clean = QStringLiteral("[[1]]فایل\u200cها[[/1]] ذخیره شد.");
    // The fully correct text goes through every fix unchanged, and changed stays false.
    const FixResult none = applyAllFixes(clean);
    EXPECT_FALSE(none.changed);
    EXPECT_EQ(none.text, clean);

    const FixResult trailing = applyAllFixes(QStringLiteral("ذخیره "));
    EXPECT_TRUE(trailing.changed);
    EXPECT_EQ(trailing.text, QStringLiteral("ذخیره"));

    // Arabic kaf first, so the joined word it belongs to is found next.
    const FixResult all = applyAllFixes(QStringLiteral(" [[1]]ميكند[[/1]] ,  [[2]]?"));
    // Trace: the outer leading space is trimmed, and the Arabic letters are replaced inside the
    // tag pair. The now-found joined word gets its non-joiner. " ,  " turns into "، " with the
    // space before it removed. The Latin question mark after [[2]] becomes the Persian one.
    EXPECT_EQ(all.text, QStringLiteral("[[1]]می\u200cکند[[/1]]، [[2]]؟"));
}

TEST(PersianFixesTest, TargetFixesKeepOuterWhiteSpaceTheSourceHas) {
    // Outer white space of the target survives only when the source ends with exactly the same
    // white space. A trailing " \n" is trimmed completely because the source ends in "\n" alone.
    struct Case {
        const char* name;
        QString target, source, expected;
    } cases[] = {
        {"closing line break mirrors source", QStringLiteral("خطا ,  رخ داد\n"), QStringLiteral("Error, happened\n"),
         QStringLiteral("خطا، رخ داد\n")},
        {"label space mirrors source", QStringLiteral("مکان: "), QStringLiteral("Location: "),
         QStringLiteral("مکان: ")},
        {"space the source lacks is trimmed", QStringLiteral(" مکان "), QStringLiteral("Location"),
         QStringLiteral("مکان")},
        {"different white space is trimmed", QStringLiteral("مکان \n"), QStringLiteral("Location\n"),
         QStringLiteral("مکان")},
    };
    for (const Case& c : cases) {
        const FixResult r = applyTargetFixes(c.target, c.source);
        EXPECT_EQ(r.text, c.expected) << c.name;
        // The changed flag must be true exactly when the output differs from the input, for every
        // row.
        EXPECT_EQ(r.changed, c.expected != c.target) << c.name;
    }
}
