// The response writer: compact encoding, escapes, the encode-failure line, flushing, and a
// host that closed its end.
#include <gtest/gtest.h>

#include <sstream>
#include <streambuf>

#include "daemon_harness.h"
#include "deskhand/protocol.h"

namespace deskhand {
namespace {

std::string written(const Response& response) {
  std::ostringstream out;
  Responder responder(out);
  responder.respond(response);
  return out.str();
}

TEST(Responder, EncodesCompactlyInFieldOrder) {
  const std::vector<std::pair<Response, std::string>> cases{
      {Response{true, std::nullopt, std::nullopt}, "{\"ok\":true}\n"},
      {Response{true, std::nullopt, "pong"}, "{\"ok\":true,\"data\":\"pong\"}\n"},
      {Response{false, "click requires x, y", std::nullopt}, "{\"ok\":false,\"error\":\"click requires x, y\"}\n"},
      {Response{false, "e", "d"}, "{\"ok\":false,\"error\":\"e\",\"data\":\"d\"}\n"},
      {Response{true, std::nullopt, ""}, "{\"ok\":true,\"data\":\"\"}\n"},
      {Response{true, std::nullopt, "a/b//"}, "{\"ok\":true,\"data\":\"a\\/b\\/\\/\"}\n"},
      {Response{true, std::nullopt, "[{\"id\":1}]"}, "{\"ok\":true,\"data\":\"[{\\\"id\\\":1}]\"}\n"},
      {Response{true, std::nullopt, "\\ \n \r \t \x01 \x7F"},
       "{\"ok\":true,\"data\":\"\\\\ \\n \\r \\t \\u0001 \x7F\"}\n"},
      {Response{true, std::nullopt, std::string("nul\0!", 5)}, "{\"ok\":true,\"data\":\"nul\\u0000!\"}\n"},
      {Response{true, std::nullopt, "\xC3\xA9 \xE2\x80\xA8 \xF0\x9F\x98\x80"},
       "{\"ok\":true,\"data\":\"\xC3\xA9 \xE2\x80\xA8 \xF0\x9F\x98\x80\"}\n"},
  };
  for (const auto& [response, line] : cases) EXPECT_EQ(written(response), line);
}

TEST(Responder, TextThatIsNotUtf8GivesTheEncodeFailureLine) {
  const std::string failure = "{\"ok\":false,\"error\":\"encode failure\"}\n";
  EXPECT_EQ(failure.size(), 38u);
  EXPECT_EQ(written(Response{true, std::nullopt, "ok\xFF"}), failure);
  EXPECT_EQ(written(Response{false, "\xC0\xAF", std::nullopt}), failure);
  EXPECT_EQ(written(Response{true, std::nullopt, "\xED\xA0\x80"}), failure);  // an encoded surrogate
}

TEST(Responder, WritersSetOnlyTheirField) {
  std::ostringstream out;
  Responder responder(out);
  responder.respondOk();
  responder.respondOk("x");
  responder.respondError("no");
  EXPECT_EQ(out.str(), "{\"ok\":true}\n{\"ok\":true,\"data\":\"x\"}\n{\"ok\":false,\"error\":\"no\"}\n");
}

// Counts flushes, so a test sees each line leave before the next request is read.
class FlushCountingBuffer : public std::stringbuf {
 public:
  int flushes = 0;

 protected:
  int sync() override {
    ++flushes;
    return std::stringbuf::sync();
  }
};

TEST(Responder, FlushesEveryLine) {
  FlushCountingBuffer buffer;
  std::ostream out(&buffer);
  Responder responder(out);
  responder.respondOk();
  responder.respondError("x");
  EXPECT_EQ(buffer.flushes, 2);
}

// A pipe whose reader has gone: every write fails.
class ClosedPipeBuffer : public std::streambuf {
 protected:
  int_type overflow(int_type) override { return traits_type::eof(); }
  std::streamsize xsputn(const char*, std::streamsize) override { return 0; }
};

TEST(Responder, DaemonEndsWhenTheHostClosedItsOutput) {
  platform::fake::FakePlatform platform;
  ClosedPipeBuffer closed;
  std::ostream out(&closed);
  std::istringstream in("{\"action\":\"ping\"}\n{\"action\":\"click\",\"x\":1,\"y\":2}\n");
  EXPECT_EQ(runDaemon(in, out, platform), 0);
  // the click after the failed write was never read, let alone performed
  EXPECT_TRUE(platform.events().events().empty());
  EXPECT_EQ(platform.clock().nowMicros(), 0u);
}

}  // namespace
}  // namespace deskhand
