// JSON text from outside: read as nlohmann reads it, refused (never a crash or
// an exception) when it is not JSON or nests too deep.

#include "domain/json_text.h"

#include <gtest/gtest.h>

using namespace lumo;
using Json = nlohmann::ordered_json;

namespace {

std::string nested(int depth, const std::string& inner = "1") {
    return std::string(size_t(depth), '[') + inner + std::string(size_t(depth), ']');
}

}  // namespace

TEST(JsonTextTest, ReadsJsonWithinTheDepthAndRefusesTheRest) {
    const struct {
        const char* name;
        std::string text;
        std::string dump;  // empty: refused
        std::string error;
    } cases[] = {
        {"object in order", R"({"b":1,"a":[true,null,"x"]})", R"({"b":1,"a":[true,null,"x"]})", ""},
        {"at the depth", nested(kMaxJsonDepth), nested(kMaxJsonDepth), ""},
        {"one level deeper", nested(kMaxJsonDepth + 1), "", "JSON nested more than 100 levels deep"},
        // An ordered object copies its members as it grows: deep enough, the
        // copy of the value before "b" would exhaust the stack.
        {"far deeper, then a key", R"({"a":)" + nested(300000) + R"(,"b":1})", "", "JSON nested more than 100 levels deep"},
        {"not JSON", "<html>", "", "[json.exception.parse_error.101]"},
        {"number out of range", R"({"n":1e400})", "", "[json.exception.out_of_range.406]"},
        {"empty", "", "", "[json.exception.parse_error.101]"},
    };
    for (const auto& c : cases) {
        std::string error;
        const Json value = parseJsonText<Json>(c.text, &error);
        if (c.dump.empty()) {
            EXPECT_TRUE(value.is_discarded()) << c.name;
            EXPECT_EQ(error.substr(0, c.error.size()), c.error) << c.name << ": " << error;
        } else {
            EXPECT_EQ(value.dump(), c.dump) << c.name;
            EXPECT_EQ(error, "") << c.name;
        }
    }
}

TEST(JsonTextTest, CuttingLeavesOutWhatNestsTooDeep) {
    // Depth counts the levels below the top value: [1] is three below.
    EXPECT_EQ(parseJsonCut<Json>(R"({"a":[[[1]],2],"b":{"c":{}}})", 2).dump(), R"({"a":[[],2],"b":{"c":{}}})");
    EXPECT_EQ(parseJsonCut<Json>(R"({"a":)" + nested(300000) + R"(,"b":1})", 3).dump(), R"({"a":[[[]]],"b":1})");
    EXPECT_TRUE(parseJsonCut<Json>("{", 3).is_discarded());
}
