#pragma once
// Frames request lines on the daemon's input.

#include <istream>
#include <optional>
#include <string>
#include <string_view>

namespace deskhand {

class LineReader {
 public:
  explicit LineReader(std::istream& in) : in_(in) {}
  // The next line without its line feed and without a carriage return right before it; a
  // last line without a line feed counts. Absent once the input has ended. The view stays
  // valid until the next call.
  std::optional<std::string_view> next();

 private:
  std::istream& in_;
  std::string line_;  // reused, so steady traffic allocates nothing
};

}  // namespace deskhand
