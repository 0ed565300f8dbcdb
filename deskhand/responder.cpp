#include <nlohmann/json.hpp>

#include <algorithm>

#include "deskhand/protocol.h"

namespace deskhand {
namespace {

// A JSON string literal for the text: escapes as the JSON writer does, and then a forward
// slash as backslash-slash, which the host's reader expects. Rewriting '/' afterwards is
// safe: in UTF-8 the byte 0x2F is never part of a longer sequence. Throws when the text is
// not valid UTF-8.
std::string quoted(const std::string& text) {
  // Most answers ("pong", coordinates, base64 images) are printable ASCII without quotes or
  // backslashes: they are their own JSON text and skip the general writer and its copies.
  const bool plain = std::all_of(text.begin(), text.end(), [](char c) {
    const auto byte = static_cast<unsigned char>(c);
    return byte >= 0x20 && byte < 0x80 && c != '"' && c != '\\';
  });
  const std::string escaped =
      plain ? '"' + text + '"'
            : nlohmann::json(text).dump(-1, ' ', /*ensure_ascii=*/false, nlohmann::json::error_handler_t::strict);
  std::string withSlashes;
  withSlashes.reserve(escaped.size() + 8);
  for (const char c : escaped) {
    if (c == '/') withSlashes.push_back('\\');
    withSlashes.push_back(c);
  }
  return withSlashes;
}

// The compact object with its members in the order ok, error, data; absent members are left
// out, never written as null.
std::string encode(const Response& response) {
  std::string line = response.ok ? R"({"ok":true)" : R"({"ok":false)";
  if (response.error) line += R"(,"error":)" + quoted(*response.error);
  if (response.data) line += R"(,"data":)" + quoted(*response.data);
  line += '}';
  return line;
}

}  // namespace

void Responder::respond(const Response& response) {
  std::string line;
  try {
    line = encode(response);
  } catch (const std::exception&) {  // invalid UTF-8 in a text, or no memory for it
    line = ENCODE_FAILURE_LINE;
  }
  writeLine(std::move(line));
}

void Responder::respondOk(std::optional<std::string> data) { respond(Response{true, std::nullopt, std::move(data)}); }

void Responder::respondError(std::string message) { respond(Response{false, std::move(message), std::nullopt}); }

bool Responder::closed() const { return closed_; }

void Responder::writeLine(std::string line) {
  if (closed_) return;
  line += '\n';
  out_.write(line.data(), static_cast<std::streamsize>(line.size()));
  out_.flush();
  if (!out_) closed_ = true;
}

}  // namespace deskhand
