#include "data/Json.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

namespace DemoLogic {
namespace {

TEST(JsonTest, IntegerMembersReadWithTheRecordRules) {
    const auto doc = Json::Parse(
        R"({"int":42,"neg":-7,"whole":3.0,"exp":1e3,"frac":2.5,"big":9999999999,"small":-9999999999,)"
        R"("huge":1e300,"text":"5","flag":true,"none":null,"obj":{}})");
    ASSERT_TRUE(doc);
    // A number counts as an integer when its value is whole, so 3.0 and 1e3 are taken but 2.5
    // gives 0 instead of being cut to 2. Whole values outside the range clamp: 9999999999 becomes
    // INT_MAX.
    const struct {
        const char* key;
        int32_t expected;
    } kCases[] = {
        {"int", 42},      {"neg", -7},        {"whole", 3},      {"exp", 1000}, {"frac", 0},
        {"big", INT_MAX}, {"small", INT_MIN}, {"huge", INT_MAX}, {"text", 0},   {"flag", 0},
        {"none", 0},      {"obj", 0},         {"missing", 0},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.key);
        EXPECT_EQ(Json::ReadInt(*doc, c.key), c.expected);
    }
    // The array does have an element at index 0, but the key must name an object member, so this
    // reads as missing.
    EXPECT_EQ(Json::ReadInt(nlohmann::json::array({1}), "0"), 0);
}

TEST(JsonTest, FloatAndStringMembers) {
    const auto doc = Json::Parse(R"({"f":90.5,"i":120,"s":"x","n":7,"big":1e300})");
    ASSERT_TRUE(doc);
    EXPECT_FLOAT_EQ(Json::ReadFloat(*doc, "f"), 90.5f);
    EXPECT_FLOAT_EQ(Json::ReadFloat(*doc, "i"), 120.0f);
    EXPECT_FLOAT_EQ(Json::ReadFloat(*doc, "s"), 0.0f);
    // 1e300 fits a double but not a float, and turns into infinity, not 0.
    EXPECT_EQ(Json::ReadFloat(*doc, "big"), std::numeric_limits<float>::infinity());
    EXPECT_EQ(Json::ReadString(*doc, "s"), "x");
    EXPECT_EQ(Json::ReadString(*doc, "n"), "");
    EXPECT_EQ(Json::ReadString(*doc, "missing"), "");
}

TEST(JsonTest, ParseSkipsTheMarkAndReportsMalformedText) {
    EXPECT_TRUE(Json::Parse("\xEF\xBB\xBF[1]"));
    std::string error;
    EXPECT_FALSE(Json::Parse("[1,", &error));
    EXPECT_FALSE(error.empty());
    // Once the mark is skipped no text is left, and empty text is not a JSON value.
    EXPECT_FALSE(Json::Parse("\xEF\xBB\xBF"));
    EXPECT_FALSE(Json::Parse("[1] [2]"));
}

TEST(JsonTest, KeysWrittenTwiceKeepTheirFirstValueAndAreNamed) {
    struct Case {
        const char* text;
        const char* kept;
        std::vector<std::string> named;
    };
    const Case kCases[] = {
        {R"({"a":1,"b":2})", R"({"a":1,"b":2})", {}},
        // Keys after a left-out object or list are still seen at their own level.
        {R"({"a":{"x":1},"a":{"y":{"z":[2]}},"b":[1,{"c":1,"c":2}],"a":[3],"d":4})",
         R"({"a":{"x":1},"b":[1,{"c":1}],"d":4})",
         {"a", "b[1].c", "a"}},
        {"\xEF\xBB\xBF" R"([{"k":1},[0,{"k":2,"k":3}]])", R"([{"k":1},[0,{"k":2}]])", {"[1][1].k"}},
        // A repeat inside a value that is itself left out is named too.
        {R"({"a":1,"a":{"c":1,"c":2}})", R"({"a":1})", {"a", "a.c"}},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.text);
        std::vector<std::string> named;
        std::string error;
        const auto doc = Json::ParseKeepingFirst(c.text, &error, named);
        ASSERT_TRUE(doc) << error;
        EXPECT_EQ(*doc, Json::Value::parse(c.kept));
        EXPECT_EQ(named, c.named);
    }
    std::vector<std::string> named;
    std::string error;
    EXPECT_FALSE(Json::ParseKeepingFirst(R"({"a":1,"a":)", &error, named));
    EXPECT_FALSE(error.empty());
}

// The handed-off list reaches the caller element by element and as the document
// would have held it; only the root object's own first list of that name does.
TEST(JsonTest, ARootListCanBeHandedOffElementByElement) {
    struct Case {
        const char* text;
        const char* kept;
        const char* handed;  ///< the elements that reached the caller, as a list
        std::vector<std::string> named;
    };
    const Case kCases[] = {
        {R"({"a":1,"L":[{"x":1,"x":2},7,[{"y":1}],{}],"b":2})", R"({"a":1,"L":[],"b":2})",
         R"([{"x":1},7,[{"y":1}],{}])", {"L[0].x"}},
        // A repeat of the list is left out as any repeat is, not handed off.
        {R"({"L":[1],"L":[2]})", R"({"L":[]})", "[1]", {"L"}},
        {R"({"L":5,"L":[2]})", R"({"L":5})", "[]", {"L"}},
        // Lists of that name deeper down, or a root that is a list, stay.
        {R"({"o":{"L":[1]},"p":[{"L":[2]}]})", R"({"o":{"L":[1]},"p":[{"L":[2]}]})", "[]", {}},
        {R"([{"L":[1]}])", R"([{"L":[1]}])", "[]", {}},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.text);
        std::vector<std::string> named;
        std::string error;
        Json::Value handed = Json::Value::array();
        const auto doc = Json::ParseKeepingFirst(
            c.text, &error, named, "L", [&handed](size_t index, const Json::Value& element) {
                EXPECT_EQ(index, handed.size());
                handed.push_back(element);
            });
        ASSERT_TRUE(doc) << error;
        EXPECT_EQ(*doc, Json::Value::parse(c.kept));
        EXPECT_EQ(handed, Json::Value::parse(c.handed));
        EXPECT_EQ(named, c.named);
    }
}

// Entry by entry, a catalogue must read as the whole document would: each entry
// holds its own named members only, whatever the entry before it held.
TEST(JsonTest, CatalogueEntriesReadAsTheDocumentHasThem) {
    const std::string text =
        R"([{"id":1,"name":"a","extra":[1,{"id":9}]},{"name":"b"},7,[{"id":3}],)"
        R"({"id":4,"id":5,"name":{"id":6}},{"id":{"deep":[{"id":8}]}}])";
    const auto whole = Json::Parse(text);
    ASSERT_TRUE(whole);
    std::vector<Json::Value> read;
    ASSERT_TRUE(Json::ForEachCatalogueEntry(
        text, {"id", "name"}, [&](size_t i, const Json::Value& e) {
            EXPECT_EQ(i, read.size());
            read.push_back(e);
        },
        "fail", "prefix "));
    ASSERT_EQ(read.size(), whole->size());
    for (size_t i = 0; i < read.size(); ++i) {
        SCOPED_TRACE(i);
        const Json::Value& e = (*whole)[i];
        EXPECT_EQ(read[i].type(), e.type());
        for (const char* key : {"id", "name"}) {
            if (!e.is_object() || !e.contains(key)) {
                EXPECT_FALSE(read[i].is_object() && read[i].contains(key));
                continue;
            }
            const Json::Value& v = e[key];
            ASSERT_TRUE(read[i].contains(key));
            EXPECT_EQ(read[i][key], v.is_structured() ? Json::Value(v.type()) : v);
        }
    }
}

TEST(JsonTest, CatalogueThatIsNotAListIsRefused) {
    for (const char* text : {"", "{\"id\":1}", "[{\"id\":1},{\"id\":", "[1] 2", "\"text\""}) {
        SCOPED_TRACE(text);
        EXPECT_FALSE(Json::ForEachCatalogueEntry(
            text, {"id"}, [](size_t, const Json::Value&) {}, "fail", "prefix "));
    }
}

TEST(JsonTest, FloatsAreWrittenInTheirShortestForm) {
    Json::Writer w = Json::Writer::object();
    // Widened to a double, 0.1f would print as 0.10000000149011612. NaN has no JSON form, so it is
    // written as 0.
    w["a"] = Json::FloatValue(0.1f);
    w["b"] = Json::FloatValue(90.5f);
    w["c"] = Json::FloatValue(std::numeric_limits<float>::quiet_NaN());
    EXPECT_EQ(Json::Dump(w), R"({"a":0.1,"b":90.5,"c":0})");
}

}  // namespace
}  // namespace DemoLogic
