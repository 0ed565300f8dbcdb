// The strict request decoder: types, ranges, absent values, and what is not JSON.
#include <gtest/gtest.h>

#include <functional>

#include "deskhand/protocol.h"
#include "deskhand/whole_number.h"

namespace deskhand {
namespace {

struct DecodeCase {
  const char* line;
  // Checks the decoded command; null when the line must fail to decode.
  std::function<bool(const Command&)> check;
};

template <typename T>
bool is(const std::optional<T>& field, const T& value) {
  return field.has_value() && *field == value;
}

TEST(DecodeCommand, Table) {
  const DecodeCase cases[] = {
      // the object and its action
      {R"({"action":"ping"})", [](const Command& c) { return c.action == "ping" && !c.x && !c.keys; }},
      {R"({"action":""})", [](const Command& c) { return c.action.empty(); }},
      {R"( { "action" : "ping" , "extra" : [1, {"a": [null]}] } )",
       [](const Command& c) { return c.action == "ping"; }},
      {R"({"x":1,"y":2})", nullptr},
      {R"({"action":null})", nullptr},
      {R"({"action":5})", nullptr},
      {R"({"action":["ping"]})", nullptr},
      {R"({"Action":"ping"})", nullptr},
      {R"([{"action":"ping"}])", nullptr},
      {R"("ping")", nullptr},
      {"42", nullptr},
      {"null", nullptr},
      {"{}", nullptr},
      // keys match exactly: capitals and lower case are other members
      {R"({"action":"click","X":1,"clicktype":"double","x":2})",
       [](const Command& c) { return is(c.x, 2.0) && !c.clickType; }},
      // floating-point fields take any number, nothing else
      {R"({"action":"a","x":-0.5,"y":1e3,"toX":3,"toY":-7E-1})",
       [](const Command& c) { return is(c.x, -0.5) && is(c.y, 1000.0) && is(c.toX, 3.0) && is(c.toY, -0.7); }},
      {R"({"action":"a","regionX":1,"regionY":2.5,"regionW":18446744073709551615,"regionH":-9223372036854775808})",
       [](const Command& c) {
         return is(c.regionX, 1.0) && is(c.regionY, 2.5) && is(c.regionW, 18446744073709551615.0) &&
                is(c.regionH, -9223372036854775808.0);
       }},
      {R"({"action":"a","x":123456789012345678901234567890})",
       [](const Command& c) { return is(c.x, 1.2345678901234568e29); }},
      {R"({"action":"a","x":"10"})", nullptr},
      {R"({"action":"a","x":true})", nullptr},
      {R"({"action":"a","x":[1]})", nullptr},
      {R"({"action":"a","x":{}})", nullptr},
      {R"({"action":"a","x":null,"y":5})", [](const Command& c) { return !c.x && is(c.y, 5.0); }},
      // whole-number fields
      {R"({"action":"a","amount":3,"durationMs":3.0,"quality":3e0,"width":30e-1,"height":0.3e1,"excludeWindowId":-0})",
       [](const Command& c) {
         return is(c.amount, int64_t{3}) && is(c.durationMs, int64_t{3}) && is(c.quality, int64_t{3}) &&
                is(c.width, int64_t{3}) && is(c.height, int64_t{3}) && is(c.excludeWindowId, int64_t{0});
       }},
      {R"({"action":"a","amount":2.0})", [](const Command& c) { return is(c.amount, int64_t{2}); }},
      {R"({"action":"a","amount":2.5})", nullptr},
      {R"({"action":"a","amount":"2"})", nullptr},
      {R"({"action":"a","amount":false})", nullptr},
      {R"({"action":"a","amount":9223372036854775807})", [](const Command& c) { return is(c.amount, INT64_MAX); }},
      {R"({"action":"a","amount":-9223372036854775808})", [](const Command& c) { return is(c.amount, INT64_MIN); }},
      {R"({"action":"a","amount":9223372036854775807.0})", [](const Command& c) { return is(c.amount, INT64_MAX); }},
      {R"({"action":"a","amount":9223372036854775808})", nullptr},
      {R"({"action":"a","amount":-9223372036854775809})", nullptr},
      {R"({"action":"a","amount":-9223372036854775809.0})", nullptr},
      {R"({"action":"a","amount":18446744073709551615})", nullptr},
      {R"({"action":"a","amount":1e300})", nullptr},
      {R"({"action":"a","amount":1e-300})", nullptr},
      {R"({"action":"a","amount":1e18})", [](const Command& c) { return is(c.amount, int64_t{1000000000000000000}); }},
      {R"({"action":"a","amount":0e999999999999999999999})", [](const Command& c) { return is(c.amount, int64_t{0}); }},
      {R"({"action":"a","amount":1.0000000000000000000001})", nullptr},
      // displayId: 0 to 4294967295
      {R"({"action":"a","displayId":0})", [](const Command& c) { return is(c.displayId, uint32_t{0}); }},
      {R"({"action":"a","displayId":4294967295})",
       [](const Command& c) { return is(c.displayId, uint32_t{4294967295}); }},
      {R"({"action":"a","displayId":4294967296})", nullptr},
      {R"({"action":"a","displayId":-1})", nullptr},
      {R"({"action":"a","displayId":1.5})", nullptr},
      {R"({"action":"a","displayId":69733378.0})",
       [](const Command& c) { return is(c.displayId, uint32_t{69733378}); }},
      // text fields take strings only
      {R"({"action":"a","text":"x\u00e9\ud83d\ude00","clickType":"double","direction":"up","excludeBundleId":"com.a"})",
       [](const Command& c) {
         return is(c.text, std::string("x\xC3\xA9\xF0\x9F\x98\x80")) && is(c.clickType, std::string("double")) &&
                is(c.direction, std::string("up")) && is(c.excludeBundleId, std::string("com.a"));
       }},
      {R"({"action":"a","text":5})", nullptr},
      {R"({"action":"a","direction":["up"]})", nullptr},
      {R"({"action":"a","text":"\ud800"})", nullptr},  // a lone surrogate is no text
      // keys: an array of strings
      {R"({"action":"a","keys":["cmd","c"]})",
       [](const Command& c) {
         return is(c.keys, std::vector<std::string>{"cmd", "c"});
       }},
      {R"({"action":"a","keys":[]})", [](const Command& c) { return is(c.keys, std::vector<std::string>{}); }},
      {R"({"action":"a","keys":null})", [](const Command& c) { return !c.keys; }},
      {R"({"action":"a","keys":"cmd"})", nullptr},
      {R"({"action":"a","keys":["cmd",1]})", nullptr},
      {R"({"action":"a","keys":["cmd",null]})", nullptr},
      {R"({"action":"a","keys":[["cmd"]]})", nullptr},
      {R"({"action":"a","keys":[{}]})", nullptr},
      // a repeated key: the last value wins, whatever the earlier one held
      {R"({"action":5,"action":"ping"})", [](const Command& c) { return c.action == "ping"; }},
      {R"({"action":"ping","action":null})", nullptr},
      {R"({"action":"a","keys":[1],"keys":["b"],"x":"s","x":2})",
       [](const Command& c) { return is(c.keys, std::vector<std::string>{"b"}) && is(c.x, 2.0); }},
      {R"({"action":"a","x":1,"x":null})", [](const Command& c) { return !c.x; }},
      // not JSON, or more than one value
      {R"({"action":"ping"}x)", nullptr},
      {R"({"action":"ping"}{})", nullptr},
      {R"({"action":"ping",})", nullptr},
      {R"({'action':'ping'})", nullptr},
      {R"({"action":"ping"} // note)", nullptr},
      {R"({"action":"ping")", nullptr},
      {R"({"action":"ping","x":01})", nullptr},
      {R"({"action":"ping","x":NaN})", nullptr},
      {R"({"action":"ping","x":.5})", nullptr},
      {R"({"action":"ping","x":1e400})", nullptr},  // beyond the double range
      {"{\"action\":\"a\tb\"}", nullptr},           // raw control character in a string
      {"", nullptr},
  };
  for (const DecodeCase& c : cases) {
    SCOPED_TRACE(c.line);
    const auto command = decodeCommand(c.line);
    if (!c.check) {
      EXPECT_FALSE(command.has_value()) << c.line;
    } else {
      ASSERT_TRUE(command.has_value()) << c.line;
      EXPECT_TRUE(c.check(*command)) << c.line;
    }
  }
}

TEST(DecodeCommand, RawNulIsNotTheEndOfTheText) {
  using namespace std::string_literals;
  EXPECT_FALSE(decodeCommand("{\"action\":\"ping\"}\0"s).has_value());
  EXPECT_FALSE(decodeCommand("{\"action\":\"ping\"}\0{}"s).has_value());
  EXPECT_FALSE(decodeCommand("{\"action\":\"pi\0ng\"}"s).has_value());
  ASSERT_TRUE(decodeCommand(R"({"action":"pi\u0000ng"})").has_value());
  EXPECT_EQ(decodeCommand(R"({"action":"pi\u0000ng"})")->action, "pi\0ng"s);
}

TEST(DecodeCommand, DeepNestingNeitherOverflowsNorFailsValidJson) {
  EXPECT_FALSE(decodeCommand(std::string(1'000'000, '[')).has_value());
  // deep enough to overflow the stack of any parser that recursed per level
  const std::string open(200'000, '['), close(200'000, ']');
  EXPECT_FALSE(decodeCommand("{\"action\":\"ping\",\"x\":" + open + close + "}").has_value());
  // well-formed nesting in an ignored member is ignored like any other value
  const auto nested = decodeCommand("{\"action\":\"ping\",\"extra\":" + open + close + "}");
  ASSERT_TRUE(nested.has_value());
  EXPECT_EQ(nested->action, "ping");
}

TEST(WholeNumberFromLiteral, ExactDecimalReading) {
  const std::vector<std::pair<std::string, std::optional<int64_t>>> cases{
      {"0", 0},
      {"-0", 0},
      {"-0.0e5", 0},
      {"7", 7},
      {"12.50e1", 125},
      {"1250e-1", 125},
      {"125e-3", std::nullopt},
      {"100000000000000000000e-2", 1000000000000000000},
      {"9.223372036854775807e18", INT64_MAX},
      {"-9.223372036854775808e18", INT64_MIN},
      {"9.223372036854775808e18", std::nullopt},
      {"1e19", std::nullopt},
      {"1e99999999999999999999999", std::nullopt},
      {"5e-99999999999999999999999", std::nullopt},
      {"", std::nullopt},
      {"-", std::nullopt},
      {"1.", std::nullopt},
      {"1e", std::nullopt},
      {"1x", std::nullopt},
  };
  for (const auto& [literal, expected] : cases) EXPECT_EQ(wholeNumberFromLiteral(literal), expected) << literal;
}

}  // namespace
}  // namespace deskhand
