#pragma once
// Frames request lines on the daemon's input.

#include <cstddef>
#include <istream>
#include <optional>
#include <string>
#include <string_view>

namespace deskhand {

// No request needs more: the largest meaningful one is a text to type, and 64 MiB of text
// would take days at one character per 8 ms. Longer lines are skipped unread, so a runaway
// host cannot make the daemon hold unbounded memory.
inline constexpr size_t MAX_REQUEST_LINE_BYTES = size_t{64} << 20;

// The line buffer keeps at most this much room between requests. A longer line's room is given
// back before the next read, so one huge request does not hold its memory while the daemon waits.
inline constexpr size_t IDLE_LINE_CAPACITY = size_t{1} << 20;

struct RequestLine {
  // The line without its line feed and without a carriage return right before it; empty
  // when `tooLong`. Valid until the next read.
  std::string_view text;
  // The line was longer than the limit; its bytes were skipped.
  bool tooLong = false;
};

class LineReader {
 public:
  explicit LineReader(std::istream& in, size_t maxLineBytes = MAX_REQUEST_LINE_BYTES)
      : in_(in), maxLineBytes_(maxLineBytes) {}
  // The next line; a last line without a line feed counts. Absent once the input has ended.
  // Reads no further than the line's own line feed, so a host waiting for this line's answer
  // is never waited on.
  std::optional<RequestLine> next();
  // Room the line buffer holds now (what it costs while the daemon waits for the next line).
  size_t bufferCapacity() const { return line_.capacity(); }

 private:
  std::istream& in_;
  size_t maxLineBytes_;
  std::string line_;  // reused, so steady traffic allocates nothing; see IDLE_LINE_CAPACITY
  char chunk_[64 * 1024];
};

}  // namespace deskhand
