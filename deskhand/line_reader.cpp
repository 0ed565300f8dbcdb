#include "deskhand/line_reader.h"

namespace deskhand {

std::optional<std::string_view> LineReader::next() {
  if (!std::getline(in_, line_)) return std::nullopt;
  std::string_view line(line_);
  if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  return line;
}

}  // namespace deskhand
