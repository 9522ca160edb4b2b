// The JSON writer against nlohmann's dump: the same bytes, indented and on
// one line, for every kind of value, empty and nested containers, texts
// that need escapes and numbers of every form; and a page's script block.
#include <gtest/gtest.h>
#include <math.h>
#include <nlohmann/json.hpp>
#include "report/json_writer.h"

namespace {

using Json = nlohmann::ordered_json;

// Writes a document value by value, as the formats do.
void Write(const Json& value, JsonWriter* writer)
{
    switch (value.type()) {
    case Json::value_t::object:
        JsonBeginObject(writer);
        for (const auto& member : value.items()) {
            JsonKey(writer, member.key());
            Write(member.value(), writer);
        }
        JsonEndObject(writer);
        break;
    case Json::value_t::array:
        JsonBeginArray(writer);
        for (const Json& item : value) Write(item, writer);
        JsonEndArray(writer);
        break;
    case Json::value_t::string: JsonString(writer, value.get<std::string>()); break;
    case Json::value_t::boolean: JsonBool(writer, value.get<bool>()); break;
    case Json::value_t::number_integer:
    case Json::value_t::number_unsigned: JsonInteger(writer, value.get<int64_t>()); break;
    case Json::value_t::number_float: JsonNumber(writer, value.get<double>()); break;
    default: JsonNull(writer);
    }
}

std::string Written(const Json& value, int indent, bool forScript = false)
{
    std::string out;
    JsonWriter writer;
    writer.out = &out;
    writer.indent = indent;
    writer.forScript = forScript;
    Write(value, &writer);
    return out;
}

TEST(JsonWriter, WritesWhatNlohmannDumps)
{
    const Json cases[] = {
        Json::object(),
        Json::array(),
        Json::parse(R"({"a": [], "b": {}, "c": [[], [{}]], "d": null, "e": true, "f": false})"),
        Json::parse(R"([1, -1, 0, 9223372036854775807, -9223372036854775808, 257, 65535])"),
        Json::array({0.0, -0.0, 1.0, -5.0, 0.1, 1.5, 1e-5, 123456789012345.0, 1234567890123456.0, 1e15, 1e16,
                     1e300, -2.5e-300, 82.42, 1748.5, 0.001, 3.0e-7, 999999999999999.0}),
        Json::array({"", "plain", "quote \" and backslash \\", "\b\f\n\r\t", std::string("\x01\x1f\x7f", 3),
                     std::string("nul \0 inside", 12), "Čeština ☺ \u2026", "<script>&'</script>"}),
        Json::parse(R"({"machines": [{"file": "lab/A.RES", "modes": [257, 259], "names": ["640x480x256"],
                        "ratio": 0.25, "none": null}], "summary": {"groups": [{"count": 2}]}})"),
    };
    for (const Json& value : cases) {
        SCOPED_TRACE(value.dump());
        EXPECT_EQ(Written(value, 2), value.dump(2));
        EXPECT_EQ(Written(value, 0), value.dump());
        EXPECT_EQ(Written(value, 4), value.dump(4));
    }
    // Not finite: null, as nlohmann writes it.
    EXPECT_EQ(Written(Json::array({NAN, INFINITY}), 0), "[null,null]");
}

// In a page's script element no '<', '>', '&' or '\'' is left, each a \u escape.
TEST(JsonWriter, ForAScriptEscapesMarkup)
{
    Json value = {{"text", "</script><!-- & 'x'"}, {"n", 1}};
    std::string expected = value.dump();
    std::string escaped;
    for (char c : expected) {
        switch (c) {
        case '<': escaped += "\\u003c"; break;
        case '>': escaped += "\\u003e"; break;
        case '&': escaped += "\\u0026"; break;
        case '\'': escaped += "\\u0027"; break;
        default: escaped += c;
        }
    }
    EXPECT_EQ(Written(value, 0, true), escaped);
    EXPECT_EQ(Json::parse(Written(value, 0, true)), value);
}

}  // namespace
