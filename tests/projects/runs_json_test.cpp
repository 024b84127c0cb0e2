// The stored form of target runs: exact compact JSON, a lossless round trip
// of nested tags, and lenient reading of rows any earlier build wrote.

#include "projects/runs_json.h"
#include "project_test_support.h"

#include <gtest/gtest.h>

using namespace lumo;
using lumo::test::describe;

// Keys are written in the fixed order t, tag, attrs, self, children, and attributes keep their
// given order: id before ctype.
TEST(RunsJsonTest, WritesCompactJsonWithKeysInOrder) {
    const RunList runs{makeText("Click "), makeInline("g", {{"id", "1"}, {"ctype", "x-bold"}}, {makeText("Save")}),
                       makeInline("x", {{"id", "2"}}, {}, true)};
    EXPECT_EQ(
        runsToJson(runs),
        R"([{"t":"text","v":"Click "},)"
        R"({"t":"inline","tag":"g","attrs":{"id":"1","ctype":"x-bold"},"self":false,"children":[{"t":"text","v":"Save"}]},)"
        R"({"t":"inline","tag":"x","attrs":{"id":"2"},"self":true,"children":[]}])");
    // An empty run list is written as "[]".
    EXPECT_EQ(runsToJson({}), "[]");
}

TEST(RunsJsonTest, NestedTagsAndPersianTextSurviveTheRoundTrip) {
    const RunList runs{makeText(QString::fromUtf8("روی ")),
                       makeInline("g", {{"id", "1"}},
                                  {makeText(QString::fromUtf8("ذخیره\u200cی")),
                                   makeInline("g", {{"id", "2"}, {"x", "\"q\""}}, {makeText("\t")})}),
                       makeInline("ph", {}, {}, false)};
    // The round trip must keep a zero-width non-joiner, quoted attribute values, a tab and a tag
    // nested inside a tag.
    EXPECT_EQ(describe(runsFromJson(runsToJson(runs))), describe(runs));
    // An explicit self flag wins over having no children.
    EXPECT_EQ(describe(runs).right(6), "ph{}()");
}

TEST(RunsJsonTest, ReadsOddRowsLeniently) {
    const struct {
        const char* json;
        const char* expected;
    } cases[] = {
        {"", ""},
        {"not json", ""},
        {R"({"t":"text","v":"x"})", ""},
        {R"([1,"a",null,{"t":"text","v":"kept"}])", "«kept»"},
        {R"([{"t":"text"}])", "«»"},
        {R"([{"t":"text","v":7}])", "«7»"},
        {R"([{"t":"inline"}])", "g{}()/"},
        {R"([{"t":"other","tag":"bx","attrs":{"id":5,"n":true},"children":[{"t":"text","v":"a"}]}])",
         "bx{id=5,n=true}(«a»)"},
        {R"([{"tag":"x","attrs":"bad","self":"yes","children":[{"t":"text","v":"b"}]}])", "x{}(«b»)"},
    };
    // Traced cases: non-array input gives nothing, non-object items are skipped, a missing v gives
    // empty text and a number is read as its text. An inline run without a tag becomes a
    // self-closing g, and an object with a tag reads as inline whatever its t. Non-object attrs
    // and non-boolean self are ignored.
    for (const auto& c : cases) EXPECT_EQ(describe(runsFromJson(c.json)), QString::fromUtf8(c.expected)) << c.json;
}

TEST(RunsJsonTest, AbsurdNestingIsCutInsteadOfOverflowingTheStack) {
    // Children first or last: with a member after them, reading the object
    // copied the whole nest.
    for (const bool childrenFirst : {false, true}) {
        std::string json;
        // Both shapes nest 100000 levels, and the result must still be one inline run at the top.
        for (int i = 0; i < 100000; ++i)
            json += childrenFirst ? R"([{"children":)" : R"([{"t":"inline","children":)";
        json += "[]";
        for (int i = 0; i < 100000; ++i) json += childrenFirst ? R"(,"t":"inline"}])" : "}]";
        const RunList runs = runsFromJson(json);
        ASSERT_EQ(runs.size(), 1u) << childrenFirst;
        EXPECT_TRUE(runs[0]->isInline()) << childrenFirst;
    }
}
