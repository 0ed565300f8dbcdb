// The read loop and dispatch: framing, blank lines, ordering, and the loop's own answers.
#include <gtest/gtest.h>

#include <algorithm>
#include <streambuf>

#include "daemon_harness.h"
#include "deskhand/line_reader.h"

namespace deskhand {
namespace {

using platform::fake::FakePlatform;
using testing::runLines;

TEST(DaemonLoop, EmptyInputWritesNothingAndExitsZero) {
  FakePlatform platform;
  const auto run = runLines(platform, "");
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.output, "");
}

TEST(DaemonLoop, BlankLinesGetNoResponse) {
  FakePlatform platform;
  const auto run = runLines(platform, "\n   \t \r\n\xC2\xA0\xE3\x80\x80\n\x0B\x0C\n");
  EXPECT_EQ(run.output, "");
}

TEST(DaemonLoop, PingWithSurroundingSpaceAndCrLfIsAnswered) {
  FakePlatform platform;
  const auto run = runLines(platform, "  {\"action\":\"ping\"}  \r\n");
  EXPECT_EQ(run.output, "{\"ok\":true,\"data\":\"pong\"}\n");
}

TEST(DaemonLoop, TrimsUnicodeWhiteSpaceButNotOtherFormatCharacters) {
  FakePlatform platform;
  // next line, no-break space, ideographic space, line and paragraph separators: trimmed
  const auto trimmed =
      runLines(platform, "\xC2\x85\xC2\xA0\xE3\x80\x80{\"action\":\"ping\"}\xE2\x80\xA8\xE2\x80\xA9\n");
  EXPECT_EQ(trimmed.output, "{\"ok\":true,\"data\":\"pong\"}\n");
  // a zero-width space is no white space: the line is not JSON
  const auto zeroWidth = runLines(platform, "\xE2\x80\x8B{\"action\":\"ping\"}\n");
  EXPECT_EQ(zeroWidth.output, "{\"ok\":false,\"error\":\"invalid JSON\"}\n");
}

TEST(DaemonLoop, LastLineWithoutLineFeedIsAnswered) {
  FakePlatform platform;
  const auto run = runLines(platform, "{\"action\":\"ping\"}\n{\"action\":\"ping\"}");
  EXPECT_EQ(run.responses.size(), 2u);
  EXPECT_EQ(run.status, 0);
}

TEST(DaemonLoop, BurstIsAnsweredInOrderWithBlankLinesSkipped) {
  FakePlatform platform;
  const auto run =
      runLines(platform, "{\"action\":\"ping\"}\n\n{\"action\":\"Nope\"}\n   \n[1]\n{\"action\":\"ping\",\"x\":1}\n");
  const std::vector<std::string> expected{
      R"({"ok":true,"data":"pong"})",
      R"({"ok":false,"error":"unknown action: Nope"})",
      R"({"ok":false,"error":"invalid JSON"})",
      R"({"ok":true,"data":"pong"})",
  };
  EXPECT_EQ(run.responses, expected);
  EXPECT_TRUE(platform.events().events().empty());
}

TEST(DaemonLoop, UnknownActionsAreNamedBackExactly) {
  const std::vector<std::pair<std::string, std::string>> cases{
      {R"({"action":"PING"})", R"({"ok":false,"error":"unknown action: PING"})"},
      {R"({"action":" ping"})", R"({"ok":false,"error":"unknown action:  ping"})"},
      {R"({"action":"Ping"})", R"({"ok":false,"error":"unknown action: Ping"})"},
      {R"({"action":""})", R"({"ok":false,"error":"unknown action: "})"},
      {R"({"action":"a/b"})", R"({"ok":false,"error":"unknown action: a\/b"})"},
      {R"({"action":"screenshot_regionx"})", R"({"ok":false,"error":"unknown action: screenshot_regionx"})"},
      {R"({"action":"\u00e9\"\u0001"})", "{\"ok\":false,\"error\":\"unknown action: \xC3\xA9\\\"\\u0001\"}"},
  };
  for (const auto& [request, expected] : cases) {
    FakePlatform platform;
    EXPECT_EQ(testing::respondTo(platform, request), expected) << request;
  }
}

TEST(DaemonLoop, InvalidUtf8BecomesReplacementCharacter) {
  FakePlatform platform;
  // The bad byte sits inside the action text: it is named back as U+FFFD.
  const auto run = runLines(platform, "{\"action\":\"a\xFF\"}\n");
  EXPECT_EQ(run.output, "{\"ok\":false,\"error\":\"unknown action: a\xEF\xBF\xBD\"}\n");
}

}  // namespace
}  // namespace deskhand

namespace deskhand {
namespace {

std::vector<std::string> readAll(const std::string& input, size_t maxLineBytes) {
  std::istringstream in(input);
  LineReader reader(in, maxLineBytes);
  std::vector<std::string> lines;
  while (const auto line = reader.next()) lines.push_back(line->tooLong ? "<too long>" : std::string(line->text));
  return lines;
}

TEST(LineReader, FramesLinesAcrossChunksAndSkipsOverlongOnes) {
  using Lines = std::vector<std::string>;
  const std::string chunkSized(64 * 1024 - 1, 'c'), overChunk(200'000, 'd');
  EXPECT_EQ(readAll("", 100), Lines{});
  EXPECT_EQ(readAll("\n", 100), Lines{""});
  EXPECT_EQ(readAll("a\r\nb\n\r\nc", 100), (Lines{"a", "b", "", "c"}));
  EXPECT_EQ(readAll("a\r\r\n", 100), (Lines{"a\r"}));
  EXPECT_EQ(readAll(std::string("x\0y\n", 4), 100), (Lines{std::string("x\0y", 3)}));
  EXPECT_EQ(readAll(chunkSized + "\n" + chunkSized + "c\nz", 1 << 20), (Lines{chunkSized, chunkSized + "c", "z"}));
  EXPECT_EQ(readAll(overChunk + "\n" + overChunk, 1 << 20), (Lines{overChunk, overChunk}));
  // the limit counts the line without its line feed
  EXPECT_EQ(readAll("12345\n123456\nok\n" + overChunk + "\nok", 5),
            (Lines{"12345", "<too long>", "ok", "<too long>", "ok"}));
}

TEST(LineReader, GivesBackTheRoomOfALongLineBeforeReadingTheNext) {
  const std::string longLine(8 << 20, 'x');
  std::istringstream in(longLine + "\nshort\n");
  LineReader reader(in);
  ASSERT_EQ(reader.next()->text.size(), longLine.size());
  EXPECT_GE(reader.bufferCapacity(), longLine.size());
  EXPECT_EQ(reader.next()->text, "short");
  EXPECT_LE(reader.bufferCapacity(), IDLE_LINE_CAPACITY);
}

// Serves `count` spaces and then a tail, without holding the spaces in memory.
class SpacesThenText : public std::streambuf {
 public:
  SpacesThenText(size_t count, std::string tail) : spacesLeft_(count), tail_(std::move(tail)) {
    std::fill(std::begin(spaces_), std::end(spaces_), ' ');
  }

 protected:
  int_type underflow() override {
    if (spacesLeft_ > 0) {
      const size_t n = std::min(spacesLeft_, sizeof spaces_);
      spacesLeft_ -= n;
      setg(spaces_, spaces_, spaces_ + n);
    } else if (!tailServed_) {
      tailServed_ = true;
      setg(tail_.data(), tail_.data(), tail_.data() + tail_.size());
    } else {
      return traits_type::eof();
    }
    return traits_type::to_int_type(*gptr());
  }

 private:
  size_t spacesLeft_;
  std::string tail_;
  bool tailServed_ = false;
  char spaces_[1 << 16];
};

TEST(DaemonLoop, OverlongLineIsAnsweredAsInvalidJsonAndTheLoopGoesOn) {
  platform::fake::FakePlatform platform;
  SpacesThenText source(MAX_REQUEST_LINE_BYTES + 1, "\n{\"action\":\"ping\"}\n");
  std::istream in(&source);
  std::ostringstream out;
  EXPECT_EQ(runDaemon(in, out, platform), 0);
  EXPECT_EQ(out.str(), "{\"ok\":false,\"error\":\"invalid JSON\"}\n{\"ok\":true,\"data\":\"pong\"}\n");
}

}  // namespace
}  // namespace deskhand
