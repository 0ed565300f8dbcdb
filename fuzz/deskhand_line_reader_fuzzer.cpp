// The request-line framing over arbitrary input: every byte of the input is either part of a
// line, a line feed, or a carriage return right before one; over-long lines are skipped whole.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>

#include "deskhand/line_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  // The first byte picks a small limit, so the skipping of over-long lines is reached often.
  const size_t limit = data[0] % 64 + 1;
  const std::string input(reinterpret_cast<const char*>(data + 1), size - 1);
  std::istringstream in(input);
  deskhand::LineReader reader(in, limit);
  size_t accounted = 0;
  size_t lines = 0;
  while (const auto line = reader.next()) {
    ++lines;
    if (line->text.find('\n') != std::string_view::npos) std::abort();
    if (line->tooLong && !line->text.empty()) std::abort();
    if (line->text.size() > limit) std::abort();
    accounted += line->text.size();
    if (lines > input.size() + 1) std::abort();  // every line but a last one ends in a line feed
  }
  if (accounted > input.size()) std::abort();
  return 0;
}
