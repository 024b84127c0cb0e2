#include "domain/inline_codec.h"

#include <gtest/gtest.h>

using namespace lumo;

namespace {

// [bold "Save"] " the " [self-closing x] " file " [link [italic "now"]]
RunList taggedRuns() {
    return {makeInline("g", {{"id", "1"}, {"ctype", "bold"}}, {makeText("Save")}),
            makeText(" the "),
            makeInline("x", {{"id", "2"}}, {}, true),
            makeText(" file "),
            makeInline("g", {{"id", "3"}}, {makeInline("g", {{"id", "4"}}, {makeText("now")})})};
}

// A compact structural form to compare run trees: text in quotes, tags in brackets.
QString shape(const RunList& runs) {
    QString out;
    for (const auto& r : runs) {
        if (r->isText()) {
            out += u'"' + r->plainText() + u'"';
            continue;
        }
        const auto& t = static_cast<const InlineRun&>(*r);
        QString attrs;
        for (const auto& a : t.attributes()) attrs += u' ' + a.name + u'=' + a.value;
        out += u'<' + t.tag() + attrs + (t.selfClosing() ? QStringLiteral("/>") : u'>' + shape(t.children()) + u'|');
    }
    return out;
}

}  // namespace

TEST(InlineCodecTest, NumbersPreOrderAndEncodesEachTagForm) {
    const RunList runs = taggedRuns();
    const InlineCodec codec = InlineCodec::fromRuns(runs);
    EXPECT_EQ(codec.tagCount(), 4);
    EXPECT_EQ(codec.encode(runs), "[[1]]Save[[/1]] the [[2]] file [[3]][[4]]now[[/4]][[/3]]");
    // A tag the codec never numbered is written as its plain text.
    EXPECT_EQ(codec.encode({makeInline("g", {}, {makeText("other")})}), "other");
}

TEST(InlineCodecTest, EncodeThenDecodeGivesTheSameStructureWithFreshRuns) {
    const RunList runs = taggedRuns();
    const InlineCodec codec = InlineCodec::fromRuns(runs);
    const InlineDecodeResult result = codec.decode(codec.encode(runs));
    ASSERT_TRUE(result.ok()) << result.error->toStdString();
    EXPECT_EQ(shape(*result.runs), shape(runs));
    EXPECT_NE(result.runs->front().get(), runs.front().get());
}

TEST(InlineCodecTest, DecodeMergesTextAndKeepsTagAttributes) {
    const RunList runs = taggedRuns();
    const auto result = InlineCodec::fromRuns(runs).decode(
        QStringLiteral("[[3]][[4]]اکنون[[/4]][[/3]] پرونده [[2]]را [[1]]ذخیره[[/1]] کنید"));
    ASSERT_TRUE(result.ok()) << result.error->toStdString();
    EXPECT_EQ(shape(*result.runs),
              QStringLiteral("<g id=3><g id=4>\"اکنون\"||\" پرونده \"<x id=2/>\"را \"<g id=1 ctype=bold>\"ذخیره\"|\" کنید\""));
}

TEST(InlineCodecTest, DecodeFailuresCarryTheExactMessage) {
    const RunList twoWrapping = {makeInline("g", {}, {makeText("a")}), makeInline("g", {}, {makeText("b")})};
    const RunList withSelfClosing = {makeInline("g", {}, {makeText("a")}), makeInline("x", {}, {}, true)};
    struct Case {
        const RunList* runs;
        QString text;
        QString error;
    };
    const std::vector<Case> cases = {
        {&twoWrapping, "[[1]]a[[2]]b[[/1]][[/2]]",
         QStringLiteral("ترتیب تگ\u200cها به\u200cهم خورده است: انتظار [[/2]] بود، [[/1]] آمد.")},
        {&twoWrapping, "[[1]][[1]]", QStringLiteral("تگ [[1]] بیش از یک بار استفاده شده است.")},
        {&twoWrapping, "[[/1]]", QStringLiteral("تگ بسته\u200cی [[/1]] بدون تگ باز آمده است.")},
        {&twoWrapping, "[[1]]a[[2]]b[[/2]]", QStringLiteral("تگ [[1]] بسته نشده است.")},
        {&twoWrapping, "[[7]]", QStringLiteral("تگ [[7]] در این سگمنت وجود ندارد.")},
        {&twoWrapping, "[[/7]]", QStringLiteral("تگ [[7]] در این سگمنت وجود ندارد.")},
        {&twoWrapping, "", QStringLiteral("این سگمنت 2 تگ دارد که در متن نیست: [[1]] [[2]]")},
        {&twoWrapping, "[[1]]a[[/1]] [[/2]]", QStringLiteral("تگ بسته\u200cی [[/2]] بدون تگ باز آمده است.")},
        {&twoWrapping, "[[12345678901234567890]]", QStringLiteral("شماره\u200cی تگ نامعتبر است.")},
        {&withSelfClosing, "[[1]]a[[2]]b[[/2]][[/1]]",
         QStringLiteral("ترتیب تگ\u200cها به\u200cهم خورده است: انتظار [[/1]] بود، [[/2]] آمد.")},
        {&withSelfClosing, "[[1]]a[[/1]][[2]][[/2]]", QStringLiteral("تگ بسته\u200cی [[/2]] بدون تگ باز آمده است.")},
    };
    for (const auto& c : cases) {
        const auto result = InlineCodec::fromRuns(*c.runs).decode(c.text);
        ASSERT_FALSE(result.ok()) << c.text.toStdString();
        EXPECT_EQ(*result.error, c.error) << c.text.toStdString();
    }
}

TEST(InlineCodecTest, CodecWithoutTagsTakesAnyTextThatHoldsNoPlaceholder) {
    const InlineCodec codec = InlineCodec::fromRuns({makeText("plain")});
    for (const QString& text : {QStringLiteral("[[a]] [x] ]] [[ [[/]] [[۱]]"), QStringLiteral("[[[ 1]]")}) {
        const auto result = codec.decode(text);
        ASSERT_TRUE(result.ok());
        ASSERT_EQ(result.runs->size(), 1u);
        EXPECT_EQ(result.runs->front()->plainText(), text);
    }
    EXPECT_TRUE(codec.decode("").runs->empty());
    EXPECT_EQ(*codec.decode("see [[[1]]").error, QStringLiteral("تگ [[1]] در این سگمنت وجود ندارد."));
}

TEST(InlineCodecTest, EditorNumbersEveryTargetByItsSource) {
    Segment s({"f", "u", std::nullopt}, 0, taggedRuns(), {}, SegmentState::initial);
    EXPECT_EQ(editorText(s), "");
    EXPECT_EQ(sourceDisplay(s), "[[1]]Save[[/1]] the [[2]] file [[3]][[4]]now[[/4]][[/3]]");
    // While the target is empty, the placeholders typed are those of the source.
    auto partial = placeholderCodec(s).decode("[[1]]ذخیره[[/1]]");
    EXPECT_EQ(*partial.error, QStringLiteral("این سگمنت 3 تگ دارد که در متن نیست: [[2]] [[3]] [[4]]"));
    auto ok = placeholderCodec(s).decode("[[2]][[1]]ذخیره[[/1]] [[3]][[4]]اکنون[[/4]][[/3]]");
    ASSERT_TRUE(ok.ok());
    s.replaceTarget(*ok.runs);
    // Once filled, the target keeps the source's numbers in whatever order it holds them.
    EXPECT_EQ(editorText(s), "[[2]][[1]]ذخیره[[/1]] [[3]][[4]]اکنون[[/4]][[/3]]");
    EXPECT_EQ(shape(placeholderCodec(s).decode(editorText(s)).runs.value()), shape(s.target()));
}

TEST(InlineCodecTest, ATargetThatLostItsTagsStillTakesTheSourcesTags) {
    struct Case {
        const char* name;
        RunList target;
        QString shown;     // editorText
        QString typed;     // what the translator types next
        QString expected;  // the decoded shape, or the error
    };
    const Case cases[] = {
        {"plain text where the source has tags", {makeText("ذخیره")}, "ذخیره",
         "[[1]]ذخیره[[/1]] [[2]] [[3]][[4]]اکنون[[/4]][[/3]]",
         "<g id=1 ctype=bold>\"ذخیره\"|\" \"<x id=2/>\" \"<g id=3><g id=4>\"اکنون\"||"},
        {"plain text, tags still missing", {makeText("ذخیره")}, "ذخیره", "[[1]]ذخیره[[/1]]",
         "این سگمنت 3 تگ دارد که در متن نیست: [[2]] [[3]] [[4]]"},
        {"a tag of the target's own follows the source's numbers",
         {makeInline("ph", {{"id", "9"}}, {}, true), makeText("ذخیره")}, "[[5]]ذخیره",
         "[[1]]ذخیره[[/1]][[2]][[3]][[4]]x[[/4]][[/3]][[5]]",
         "<g id=1 ctype=bold>\"ذخیره\"|<x id=2/><g id=3><g id=4>\"x\"||<ph id=9/>"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Segment s({"f", "u", std::nullopt}, 0, taggedRuns(), c.target, SegmentState::translated);
        EXPECT_EQ(editorText(s), c.shown);
        const InlineDecodeResult decoded = placeholderCodec(s).decode(c.typed);
        EXPECT_EQ(decoded.ok() ? shape(*decoded.runs) : *decoded.error, c.expected);
    }
}
