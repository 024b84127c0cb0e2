#include "domain/errors.h"
#include "domain/messages.h"
#include "domain/tagged_text.h"

#include <gtest/gtest.h>

using namespace lumo;

namespace {

QString describe(const std::vector<TagMark>& marks) {
    QStringList parts;
    for (const TagMark& m : marks) {
        const char* kind = m.kind == TagMark::Kind::open ? "open" : m.kind == TagMark::Kind::close ? "close" : "alone";
        parts << QStringLiteral("%1 %2@%3").arg(QLatin1String(kind)).arg(m.number).arg(m.offset);
    }
    return parts.join(QStringLiteral(", "));
}

}  // namespace

// What reads as a tag and what stays text, and how the memory's form writes
// it back: a bare "[[n]]" never closed is the editor's self-closing tag.
TEST(TaggedTextTest, ReadsPlaceholdersAndKeepsWhatCannotBeATagAsText) {
    struct Case {
        const char* name;
        QString text;
        QString plain;
        QString marks;
        QString written;
        std::optional<QString> fault;
    } cases[] = {
        {"the memory's form", "Click [[1]]Save[[/1]] now[[2/]].", "Click Save now.",
         "open 1@6, close 1@10, alone 2@14", "Click [[1]]Save[[/1]] now[[2/]].", std::nullopt},
        {"the editor's form", "Press [[1]]Save[[/1]] now[[2]]", "Press Save now", "open 1@6, close 1@10, alone 2@14",
         "Press [[1]]Save[[/1]] now[[2/]]", std::nullopt},
        {"nested and crossing tags", "[[1]]a[[2]]b[[/1]]c[[/2]]", "abc", "open 1@0, open 2@1, close 1@2, close 2@3",
         "[[1]]a[[2]]b[[/1]]c[[/2]]", std::nullopt},
        {"a closing without its opening", "x [[/3]] y", "x [[/3]] y", "", "x [[/3]] y",
         messages::closingTagWithoutOpening(3)},
        {"a number used twice", "[[1]]a[[1]]b[[/1]]", "a[[1]]b", "open 1@0, close 1@7", "[[1]]a[[1]]b[[/1]]",
         messages::tagUsedTwice(1)},
        {"a number beyond 64 bits", "a[[99999999999999999999/]]", "a[[99999999999999999999/]]", "",
         "a[[99999999999999999999/]]", messages::tagNumberInvalid()},
        {"Persian digits", QStringLiteral("[[۱]]متن"), QStringLiteral("[[۱]]متن"), "", QStringLiteral("[[۱]]متن"),
         std::nullopt},
    };
    for (const Case& c : cases) {
        std::optional<QString> fault;
        const TaggedText text = TaggedText::fromPlaceholders(c.text, &fault);
        EXPECT_EQ(text.plain, c.plain) << c.name;
        EXPECT_EQ(describe(text.marks), c.marks) << c.name;
        EXPECT_EQ(text.placeholders(), c.written) << c.name;
        EXPECT_EQ(fault, c.fault) << c.name;
    }
}

TEST(TaggedTextTest, RunsGoThroughTheSegmentsNumbersAndComeBackAsFreshCopies) {
    const RunList source{makeText("Click "), makeInline("g", {{"id", "1"}, {"ctype", "bold"}}, {makeText("Save")}),
                         makeText(" now"), makeInline("x", {{"id", "2"}}, {}, true),
                         makeInline("g", {{"id", "3"}}, {makeInline("g", {{"id", "4"}}, {makeText("!")})})};
    const InlineCodec codec = InlineCodec::fromRuns(source);
    const TaggedText text = TaggedText::fromRuns(source, codec);
    EXPECT_EQ(text.placeholders(), "Click [[1]]Save[[/1]] now[[2/]][[3]][[4]]![[/4]][[/3]]");

    const RunList again = text.toRuns(codec);
    EXPECT_EQ(codec.encode(source), InlineCodec::fromRuns(again).encode(again));
    EXPECT_NE(again[1].get(), source[1].get());
    EXPECT_EQ(static_cast<const InlineRun&>(*again[1]).attributes(), (AttributeList{{"id", "1"}, {"ctype", "bold"}}));

    // Marks that do not fit the codec's tags are a fault of the caller.
    for (const char* misfit : {"[[9/]]", "[[2]]x[[/2]]", "[[1/]]", "[[3]][[4]]x[[/3]][[/4]]"})
        EXPECT_THROW(TaggedText::fromPlaceholders(misfit).toRuns(codec), StateError) << misfit;
}

TEST(TaggedTextTest, TargetTagsMustBeTheSourcesOfTheSameKind) {
    const TaggedText source = TaggedText::fromPlaceholders("[[1]]Save[[/1]] now[[2/]]");
    const struct {
        const char* target;
        std::optional<QString> fault;
    } cases[] = {
        {"[[2/]] [[1]]ذخیره[[/1]]", std::nullopt},
        {"ذخیره", std::nullopt},
        {"[[1]]ذخیره[[/1]][[3/]]", messages::tagNotInSegment(3)},
        {"[[1/]]ذخیره", messages::tagKindDiffers(1)},
        {"[[2]]ذخیره[[/2]]", messages::tagKindDiffers(2)},
    };
    for (const auto& c : cases)
        EXPECT_EQ(targetTagFault(source, TaggedText::fromPlaceholders(QString::fromUtf8(c.target))), c.fault)
            << c.target;
}
