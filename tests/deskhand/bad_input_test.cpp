// Hostile input: every non-blank line gets exactly one response, in order, and the daemon
// neither crashes nor stops.
#include <gtest/gtest.h>

#include <random>

#include "daemon_harness.h"

namespace deskhand {
namespace {

using platform::fake::FakePlatform;
using testing::runLines;
using namespace std::string_literals;

const std::string PONG = R"({"ok":true,"data":"pong"})";
const std::string INVALID = R"({"ok":false,"error":"invalid JSON"})";

TEST(BadInput, EveryLineIsAnsweredInOrder) {
  const std::vector<std::pair<std::string, std::string>> lines{
      {"{", INVALID},
      {"}", INVALID},
      {"{\"action\":\"ping\"", INVALID},
      {"\x00\x01\x02\xFF\xFE{\"action\":\"ping\"}"s, INVALID},
      {"{\"action\":\"ping\"}\0"s, INVALID},
      {"\0"s, INVALID},
      {"\xEF\xBB\xBF{\"action\":\"ping\"}", PONG},  // a byte order mark is skipped by the reader
      {"{\"action\":\"ping\",\"amount\":123456789012345678901234567890}", INVALID},
      {"{\"action\":\"ping\",\"x\":123456789012345678901234567890}", PONG},
      {"{\"action\":\"ping\",\"x\":-1e308,\"y\":4.9e-324}", PONG},
      {"{\"action\":\"ping\",\"x\":1e309}", INVALID},
      {std::string(100000, '['), INVALID},
      {std::string(100000, '{'), INVALID},
      {"{\"action\":\"ping\",\"a\":" + std::string(100000, '{') + "}", INVALID},
      {"\"\\uD83D\"", INVALID},
      {"{\"action\":\"ping\"}", PONG},
  };
  std::string input;
  std::vector<std::string> expected;
  for (const auto& [line, response] : lines) {
    input += line + "\n";
    expected.push_back(response);
  }
  FakePlatform platform;
  const auto run = runLines(platform, input);
  EXPECT_EQ(run.responses, expected);
  EXPECT_EQ(run.status, 0);
}

TEST(BadInput, HugeLines) {
  const std::string tenMegabytes = "{\"action\":" + std::string(10'000'000, 'z');
  const std::string bigMember = "{\"action\":\"ping\",\"extra\":\"" + std::string(1'000'000, 'z') + "\"}";
  const std::string garbage(100'000, '\x9C');
  FakePlatform platform;
  const auto run = runLines(platform, tenMegabytes + "\n" + bigMember + "\n" + garbage + "\n{\"action\":\"ping\"}\n");
  EXPECT_EQ(run.responses, (std::vector<std::string>{INVALID, PONG, INVALID, PONG}));
}

TEST(BadInput, HugeUnknownActionIsNamedBack) {
  const std::string name(1'000'000, 'q');
  FakePlatform platform;
  const auto run = runLines(platform, "{\"action\":\"" + name + "\"}\n");
  ASSERT_EQ(run.responses.size(), 1u);
  EXPECT_EQ(run.responses[0], "{\"ok\":false,\"error\":\"unknown action: " + name + "\"}");
}

TEST(BadInput, RandomBytesNeverCrashAndGetOneAnswerPerNonBlankLine) {
  std::mt19937 random(20240611);
  std::uniform_int_distribution<int> byte(0, 255), length(0, 200);
  const std::string alphabet = "{}[]\":,0123456789.eE-+ \t\\ntrufalsnul";
  std::string input;
  for (int i = 0; i < 2000; ++i) {
    const int size = length(random);
    std::string line;
    for (int j = 0; j < size; ++j) {
      // mostly JSON-ish characters, so the parser gets past the first byte
      const char c = byte(random) < 200 ? alphabet[static_cast<size_t>(byte(random)) % alphabet.size()]
                                        : static_cast<char>(byte(random));
      if (c != '\n') line.push_back(c);
    }
    input += "{\"action\":\"ping\"}\n" + line + "\n";
  }
  FakePlatform platform;
  const auto run = runLines(platform, input);
  // every ping is answered, and between two pongs there is at most one other answer
  size_t pongs = 0;
  for (size_t i = 0; i < run.responses.size(); ++i) {
    if (run.responses[i] == PONG) ++pongs;
    if (i > 0 && run.responses[i] != PONG) {
      EXPECT_EQ(run.responses[i - 1], PONG) << i;
    }
  }
  EXPECT_GE(pongs, 2000u);
}

}  // namespace
}  // namespace deskhand
