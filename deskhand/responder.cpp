#include <optional>
#include <string>
#include <string_view>

#include "deskhand/protocol.h"
#include "deskhand/unicode_text.h"

namespace deskhand {
namespace {

// The JSON escape of one byte, or nothing when the byte stands for itself. The short forms for
// the quotation mark, the backslash and the five named controls, six-character escapes with
// lower-case hex for the other controls, and a forward slash as backslash-slash, which the
// host's reader expects. Bytes of multi-byte characters (never below 0x80) pass unchanged.
std::string_view escapeOf(unsigned char byte, char (&scratch)[6]) {
  switch (byte) {
    case '"': return "\\\"";
    case '\\': return "\\\\";
    case '/': return "\\/";
    case '\b': return "\\b";
    case '\f': return "\\f";
    case '\n': return "\\n";
    case '\r': return "\\r";
    case '\t': return "\\t";
    default: break;
  }
  if (byte >= 0x20) return {};
  constexpr char HEX[] = "0123456789abcdef";
  scratch[0] = '\\', scratch[1] = 'u', scratch[2] = '0', scratch[3] = '0';
  scratch[4] = HEX[byte >> 4], scratch[5] = HEX[byte & 0xF];
  return {scratch, 6};
}

size_t quotedSize(std::string_view text) {
  size_t size = 2;
  char scratch[6];
  for (const char c : text) {
    const std::string_view escape = escapeOf(static_cast<unsigned char>(c), scratch);
    size += escape.empty() ? 1 : escape.size();
  }
  return size;
}

void appendQuoted(std::string& line, std::string_view text) {
  char scratch[6];
  line.push_back('"');
  size_t plainFrom = 0;  // runs of bytes that stand for themselves are copied whole
  for (size_t i = 0; i < text.size(); ++i) {
    const std::string_view escape = escapeOf(static_cast<unsigned char>(text[i]), scratch);
    if (escape.empty()) continue;
    line.append(text.substr(plainFrom, i - plainFrom));
    line.append(escape);
    plainFrom = i + 1;
  }
  line.append(text.substr(plainFrom));
  line.push_back('"');
}

// The compact object with its members in the order ok, error, data (absent members are left
// out, never written as null), and its line feed. Written in one pass into a line of exactly
// its size, so a large text (an image, an echoed action name) costs its own size once more and
// no intermediate copies. Absent when a text is not valid UTF-8.
std::optional<std::string> encodeLine(const Response& response) {
  constexpr std::string_view OK_TRUE = R"({"ok":true)", OK_FALSE = R"({"ok":false)";
  constexpr std::string_view ERROR_KEY = R"(,"error":)", DATA_KEY = R"(,"data":)";
  if (response.error && !isValidUtf8(*response.error)) return std::nullopt;
  if (response.data && !isValidUtf8(*response.data)) return std::nullopt;
  size_t size = (response.ok ? OK_TRUE : OK_FALSE).size() + 2;  // and the closing brace and line feed
  if (response.error) size += ERROR_KEY.size() + quotedSize(*response.error);
  if (response.data) size += DATA_KEY.size() + quotedSize(*response.data);
  std::string line;
  line.reserve(size);
  line.append(response.ok ? OK_TRUE : OK_FALSE);
  if (response.error) {
    line.append(ERROR_KEY);
    appendQuoted(line, *response.error);
  }
  if (response.data) {
    line.append(DATA_KEY);
    appendQuoted(line, *response.data);
  }
  line.append("}\n");
  return line;
}

}  // namespace

void Responder::respond(const Response& response) {
  std::optional<std::string> line;
  try {
    line = encodeLine(response);
  } catch (const std::exception&) {  // no memory for it
    line.reset();
  }
  writeLine(line ? std::move(*line) : std::string(ENCODE_FAILURE_LINE) + '\n');
}

void Responder::respondOk(std::optional<std::string> data) { respond(Response{true, std::nullopt, std::move(data)}); }

void Responder::respondError(std::string message) { respond(Response{false, std::move(message), std::nullopt}); }

bool Responder::closed() const { return closed_; }

void Responder::writeLine(std::string line) {
  if (closed_) return;
  out_.write(line.data(), static_cast<std::streamsize>(line.size()));
  out_.flush();
  if (!out_) closed_ = true;
}

}  // namespace deskhand
