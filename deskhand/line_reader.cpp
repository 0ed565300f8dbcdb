#include "deskhand/line_reader.h"

namespace deskhand {

std::optional<RequestLine> LineReader::next() {
  if (line_.capacity() > IDLE_LINE_CAPACITY) std::string().swap(line_);
  line_.clear();
  bool readAnything = false;
  bool tooLong = false;
  for (;;) {
    in_.getline(chunk_, sizeof chunk_);
    auto extracted = static_cast<size_t>(in_.gcount());
    const bool endOfLine = in_.good();  // the line feed was found (and counted in gcount)
    const bool endOfInput = in_.eof();
    if (endOfLine) --extracted;
    readAnything = readAnything || endOfLine || extracted > 0;
    if (!tooLong && line_.size() + extracted > maxLineBytes_) {
      tooLong = true;
      line_.clear();
      line_.shrink_to_fit();
    }
    if (!tooLong) line_.append(chunk_, extracted);
    // Only a chunk filled before the line feed reads on; a read error ends the input.
    const bool chunkFull = !endOfLine && !endOfInput && !in_.bad() && extracted == sizeof chunk_ - 1;
    if (!chunkFull) break;
    in_.clear();
  }
  if (!readAnything) return std::nullopt;
  if (tooLong) return RequestLine{{}, true};
  std::string_view text(line_);
  if (!text.empty() && text.back() == '\r') text.remove_suffix(1);
  return RequestLine{text, false};
}

}  // namespace deskhand
