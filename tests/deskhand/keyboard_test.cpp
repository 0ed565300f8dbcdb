// The keyboard actions: events, texts, flags, waits, and one event source per request.
#include <gtest/gtest.h>

#include "daemon_harness.h"
#include "event_text.h"

namespace deskhand {
namespace {

using platform::fake::FakePlatform;
using testing::eventTexts;
using testing::OK;
using testing::respondTo;
using Lines = std::vector<std::string>;

class KeyboardActions : public ::testing::Test {
 protected:
  std::string send(const std::string& request) { return respondTo(platform, request); }
  Lines events() { return eventTexts(platform.events()); }
  uint64_t now() { return platform.clock().nowMicros(); }

  FakePlatform platform;
};

// Each user-perceived character goes out as one down/up pair carrying all its UTF-16 units.
TEST_F(KeyboardActions, TypeSendsOneCharacterPerEventPair) {
  struct Case {
    const char* name;
    const char* json;
    Lines units;  // the text of each character's events
  };
  const Case cases[] = {
      {"ascii", "ab", {"0061", "0062"}},
      {"combining accent", "e\\u0301!", {"0065,0301", "0021"}},
      {"outside the BMP", "\\ud83d\\ude00", {"D83D,DE00"}},
      {"ZWJ family",
       "\xF0\x9F\x91\xA8\xE2\x80\x8D\xF0\x9F\x91\xA9\xE2\x80\x8D\xF0\x9F\x91\xA7",
       {"D83D,DC68,200D,D83D,DC69,200D,D83D,DC67"}},
      {"two flags",
       "\xF0\x9F\x87\xAB\xF0\x9F\x87\xB7\xF0\x9F\x87\xA9\xF0\x9F\x87\xAA",
       {"D83C,DDEB,D83C,DDF7", "D83C,DDE9,D83C,DDEA"}},
      {"CR LF pair", "a\\r\\nb", {"0061", "000D,000A", "0062"}},
      {"CJK", "\xE4\xB8\xAD\xE6\x96\x87", {"4E2D", "6587"}},
      {"NUL", "\\u0000", {"0000"}},
  };
  for (const Case& c : cases) {
    FakePlatform fresh;
    EXPECT_EQ(respondTo(fresh, std::string(R"({"action":"type","text":")") + c.json + "\"}"), OK) << c.name;
    Lines expected;
    uint64_t at = 0;
    for (const auto& units : c.units) {
      expected.push_back("@" + std::to_string(at) + " KeyDown 0 text=" + units + " src=1");
      expected.push_back("@" + std::to_string(at + 4000) + " KeyUp 0 text=" + units + " src=1");
      at += 8000;
    }
    EXPECT_EQ(eventTexts(fresh.events()), expected) << c.name;
    EXPECT_EQ(fresh.clock().nowMicros(), at) << c.name;
    EXPECT_EQ(fresh.events().sourcesOpened(), 1) << c.name;
    EXPECT_EQ(fresh.events().sourcesOpen(), 0) << c.name;
  }
}

// The backend learns the whole text before the first key (to change its keyboard once).
TEST_F(KeyboardActions, TypePreparesItsSourceForTheWholeTextFirst) {
  EXPECT_EQ(send(R"({"action":"type","text":"h\u00e9 \ud83d\ude00\r\n"})"), OK);
  const auto& prepared = platform.events().preparedTexts();
  ASSERT_EQ(prepared.size(), 1u);
  EXPECT_EQ(prepared[0].text, u"h\u00e9 \U0001F600\r\n");
  EXPECT_EQ(prepared[0].eventsBefore, 0u);
  EXPECT_EQ(prepared[0].sourceId, 1);
  EXPECT_EQ(events().size(), 10u);
  EXPECT_EQ(send(R"({"action":"key_press","keys":["a"]})"), OK);
  EXPECT_EQ(platform.events().preparedTexts().size(), 1u);  // only text is announced
}

TEST_F(KeyboardActions, TypeEmptyTextPostsNothing) {
  EXPECT_EQ(send(R"({"action":"type","text":""})"), OK);
  EXPECT_TRUE(events().empty());
  EXPECT_EQ(now(), 0u);
}

TEST_F(KeyboardActions, RefusalsPostNothingAndOpenNoSource) {
  const std::vector<std::pair<std::string, std::string>> cases{
      {R"({"action":"type"})", R"({"ok":false,"error":"type requires text"})"},
      {R"({"action":"type","text":null})", R"({"ok":false,"error":"type requires text"})"},
      {R"({"action":"key_press"})", R"({"ok":false,"error":"key_press requires keys array"})"},
      {R"({"action":"key_press","keys":[]})", R"({"ok":false,"error":"key_press requires keys array"})"},
      {R"({"action":"key_press","keys":["shift"]})",
       R"({"ok":false,"error":"key_press requires at least one non-modifier key"})"},
      {R"({"action":"key_press","keys":["ctrl","ALT"]})",
       R"({"ok":false,"error":"key_press requires at least one non-modifier key"})"},
      {R"({"action":"hold_key","keys":[]})", R"({"ok":false,"error":"hold_key requires keys array"})"},
      {R"({"action":"hold_key","durationMs":10})", R"({"ok":false,"error":"hold_key requires keys array"})"},
  };
  for (const auto& [request, expected] : cases) EXPECT_EQ(send(request), expected) << request;
  EXPECT_TRUE(events().empty());
  EXPECT_EQ(platform.events().sourcesOpen(), 0);
  EXPECT_EQ(now(), 0u);
}

TEST_F(KeyboardActions, KeyPressChords) {
  struct Case {
    const char* keys;
    const char* down;
    const char* up;
  };
  const Case cases[] = {
      {R"(["cmd","c"])", "KeyDown 0 text=0063 flags=100000", "KeyUp 0 flags=100000"},
      {R"(["Shift","TAB"])", "KeyDown 48 flags=20000", "KeyUp 48 flags=20000"},
      {R"(["a","b"])", "KeyDown 0 text=0062", "KeyUp 0"},
      {R"(["capslock"])", "KeyDown 0", "KeyUp 0"},
      {R"(["Enter"])", "KeyDown 36", "KeyUp 36"},
      {R"(["meta","control","option","shift","F12"])", "KeyDown 111 flags=1E0000", "KeyUp 111 flags=1E0000"},
      {R"(["A"])", "KeyDown 0 text=0061", "KeyUp 0"},
      {R"(["\u00c9"])", "KeyDown 0 text=00E9", "KeyUp 0"},             // É lower-cased
      {R"(["\u0130"])", "KeyDown 0 text=0069,0307", "KeyUp 0"},        // İ: one character, two units
      {R"(["\u03a3"])", "KeyDown 0 text=03C3", "KeyUp 0"},             // a lone capital sigma
      {R"(["E\u0301"])", "KeyDown 0 text=0065,0301", "KeyUp 0"},       // one character with its accent
      {R"(["\ud83d\ude00"])", "KeyDown 0 text=D83D,DE00", "KeyUp 0"},  // emoji
      {R"(["ab"])", "KeyDown 0", "KeyUp 0"},                           // unknown name: code 0 alone
      {R"([""])", "KeyDown 0", "KeyUp 0"},
      {R"(["PAGEDOWN"])", "KeyDown 121", "KeyUp 121"},
  };
  for (const Case& c : cases) {
    FakePlatform fresh;
    EXPECT_EQ(respondTo(fresh, std::string(R"({"action":"key_press","keys":)") + c.keys + "}"), OK) << c.keys;
    EXPECT_EQ(eventTexts(fresh.events()),
              (Lines{std::string("@0 ") + c.down + " src=1", std::string("@50000 ") + c.up + " src=1"}))
        << c.keys;
    EXPECT_EQ(fresh.clock().nowMicros(), 50000u);
    EXPECT_EQ(fresh.events().sourcesOpen(), 0);
  }
}

TEST_F(KeyboardActions, EveryKeyNameHasItsCode) {
  const std::vector<std::pair<std::string, int>> table{
      {"enter", 36},     {"return", 36},  {"tab", 48},       {"space", 49}, {"escape", 53}, {"delete", 51},
      {"backspace", 51}, {"up", 126},     {"down", 125},     {"left", 123}, {"right", 124}, {"home", 115},
      {"end", 119},      {"pageup", 116}, {"pagedown", 121}, {"f1", 122},   {"f2", 120},    {"f3", 99},
      {"f4", 118},       {"f5", 96},      {"f6", 97},        {"f7", 98},    {"f8", 100},    {"f9", 101},
      {"f10", 109},      {"f11", 103},    {"f12", 111},
  };
  for (const auto& [name, code] : table) {
    FakePlatform fresh;
    EXPECT_EQ(respondTo(fresh, R"({"action":"key_press","keys":[")" + name + "\"]}"), OK);
    EXPECT_EQ(eventTexts(fresh.events()).front(), "@0 KeyDown " + std::to_string(code) + " src=1") << name;
  }
}

TEST_F(KeyboardActions, HoldKeyPressesNamedKeysAndReleasesInReverse) {
  struct Case {
    const char* fields;
    Lines events;
    uint64_t micros;
  };
  const Case cases[] = {
      {R"("keys":["shift","down"])", {"@0 KeyDown 125 src=1", "@500000 KeyUp 125 src=1"}, 500000},
      {R"("keys":["up","left"],"durationMs":-5)",
       {"@0 KeyDown 126 src=1", "@0 KeyDown 123 src=1", "@0 KeyUp 123 src=1", "@0 KeyUp 126 src=1"},
       0},
      {R"("keys":["x"])", {}, 500000},
      {R"("keys":["Tab","tab"],"durationMs":20)",
       {"@0 KeyDown 48 src=1", "@0 KeyDown 48 src=1", "@20000 KeyUp 48 src=1", "@20000 KeyUp 48 src=1"},
       20000},
      {R"("keys":["f1"],"durationMs":0)", {"@0 KeyDown 122 src=1", "@0 KeyUp 122 src=1"}, 0},
      // the longest wait a 32-bit microsecond count holds, and no more
      {R"("keys":["f1"],"durationMs":4294967)", {"@0 KeyDown 122 src=1", "@4294967000 KeyUp 122 src=1"}, 4294967000},
      {R"("keys":["f1"],"durationMs":4294968)", {"@0 KeyDown 122 src=1", "@4294967295 KeyUp 122 src=1"}, 4294967295},
      {R"("keys":["f1"],"durationMs":9223372036854775807)",
       {"@0 KeyDown 122 src=1", "@4294967295 KeyUp 122 src=1"},
       4294967295},
  };
  for (const Case& c : cases) {
    FakePlatform fresh;
    EXPECT_EQ(respondTo(fresh, std::string(R"({"action":"hold_key",)") + c.fields + "}"), OK) << c.fields;
    EXPECT_EQ(eventTexts(fresh.events()), c.events) << c.fields;
    EXPECT_EQ(fresh.clock().nowMicros(), c.micros) << c.fields;
    EXPECT_EQ(fresh.events().sourcesOpened(), 1);
    EXPECT_EQ(fresh.events().sourcesOpen(), 0);
  }
}

TEST_F(KeyboardActions, EachRequestHasItsOwnSource) {
  EXPECT_EQ(send(R"({"action":"type","text":"a"})"), OK);
  EXPECT_EQ(send(R"({"action":"key_press","keys":["a"]})"), OK);
  EXPECT_EQ(send(R"({"action":"hold_key","keys":["up"],"durationMs":1})"), OK);
  const auto& recorded = platform.events().events();
  ASSERT_EQ(recorded.size(), 6u);
  EXPECT_EQ(recorded[0].sourceId, 1);
  EXPECT_EQ(recorded[2].sourceId, 2);
  EXPECT_EQ(recorded[4].sourceId, 3);
  EXPECT_EQ(platform.events().sourcesOpen(), 0);
}

TEST_F(KeyboardActions, DroppedEventsStillWaitAndAnswerOk) {
  platform.events().setDropEvents(true);
  EXPECT_EQ(send(R"({"action":"type","text":"abc"})"), OK);
  EXPECT_EQ(send(R"({"action":"key_press","keys":["cmd","v"]})"), OK);
  EXPECT_EQ(send(R"({"action":"hold_key","keys":["up"]})"), OK);
  EXPECT_TRUE(events().empty());
  EXPECT_EQ(now(), 3 * 8000u + 50000u + 500000u);
}

}  // namespace
}  // namespace deskhand
