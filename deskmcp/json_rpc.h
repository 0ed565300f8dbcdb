#pragma once
// JSON-RPC 2.0 messages as they travel on stdio, one per line.

#include <optional>
#include <string>

#include <nlohmann/json.hpp>

namespace deskmcp {

using Json = nlohmann::json;

namespace rpc {
inline constexpr int PARSE_ERROR = -32700;
inline constexpr int INVALID_REQUEST = -32600;
inline constexpr int METHOD_NOT_FOUND = -32601;
inline constexpr int INVALID_PARAMS = -32602;
inline constexpr int UNSUPPORTED_PROTOCOL_VERSION = -32022;
}  // namespace rpc

// One incoming line, classified.
struct Message {
  enum class Kind { Request, Notification, Response, Invalid } kind = Kind::Invalid;
  Json id;             // requests (and invalid requests whose id could be read)
  std::string method;  // requests and notifications
  Json params;         // an object, or null when absent
  int errorCode = 0;   // Invalid: the error to answer with
  std::string errorMessage;
};

Message parseMessage(const std::string& line);

Json resultResponse(const Json& id, Json result);
Json errorResponse(const Json& id, int code, const std::string& message, const Json& data = nullptr);

// Compact UTF-8 text of a message (invalid UTF-8 in strings is replaced, never thrown).
std::string messageText(const Json& message);

}  // namespace deskmcp
