#pragma once
// The wire format: one JSON request per line in, one JSON response per line out.

#include <cstdint>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

namespace deskhand {

// One decoded request. Every field but `action` is absent when its key is missing or null.
struct Command {
  std::string action;
  std::optional<double> x;
  std::optional<double> y;
  std::optional<double> toX;
  std::optional<double> toY;
  std::optional<std::string> text;
  std::optional<std::vector<std::string>> keys;
  std::optional<std::string> clickType;
  std::optional<std::string> direction;
  std::optional<int64_t> amount;
  std::optional<int64_t> durationMs;
  std::optional<int64_t> excludeWindowId;
  std::optional<uint32_t> displayId;
  std::optional<std::string> excludeBundleId;
  std::optional<int64_t> width;
  std::optional<int64_t> height;
  std::optional<int64_t> quality;
  std::optional<double> regionX;
  std::optional<double> regionY;
  std::optional<double> regionW;
  std::optional<double> regionH;
  // Modifier names held down around a click, scroll or drag (additive; absent holds none).
  std::optional<std::vector<std::string>> modifiers;
};

// Decodes the trimmed text of one request line; absent on any decode failure.
std::optional<Command> decodeCommand(std::string_view line);

struct Response {
  bool ok = false;
  std::optional<std::string> error;
  std::optional<std::string> data;
};

// Writes responses as single flushed lines to one stream. Never fails towards its caller:
// a response that cannot be encoded as valid UTF-8 JSON becomes the fixed encode-failure line.
class Responder {
 public:
  explicit Responder(std::ostream& out) : out_(out) {}
  void respond(const Response& response);
  void respondOk(std::optional<std::string> data = std::nullopt);
  void respondError(std::string message);
  // True once a write failed (the host closed our end of the pipe).
  bool closed() const;

 private:
  void writeLine(std::string line);

  std::ostream& out_;
  bool closed_ = false;
};

// The line written instead of a response that cannot be encoded.
inline constexpr std::string_view ENCODE_FAILURE_LINE = R"({"ok":false,"error":"encode failure"})";

}  // namespace deskhand
