#include "deskmcp/json_rpc.h"

namespace deskmcp {

Message parseMessage(const std::string& line) {
  Message message;
  Json json = Json::parse(line, nullptr, false);
  if (json.is_discarded()) {
    message.id = nullptr;
    message.errorCode = rpc::PARSE_ERROR;
    message.errorMessage = "Parse error: the line is not JSON";
    return message;
  }
  message.errorCode = rpc::INVALID_REQUEST;
  message.errorMessage = "Invalid request: expected a JSON-RPC 2.0 object";
  if (!json.is_object()) return message;
  const auto id = json.find("id");
  const bool hasId = id != json.end();
  if (hasId && (id->is_string() || id->is_number_integer() || id->is_number_unsigned())) message.id = *id;
  if (json.value("jsonrpc", Json()) != "2.0") return message;
  const auto method = json.find("method");
  if (method == json.end()) {
    if (json.contains("result") || json.contains("error")) message.kind = Message::Kind::Response;
    return message;
  }
  if (!method->is_string()) return message;
  if (hasId && message.id.is_null()) return message;  // ids are strings or integers, never null
  const auto params = json.find("params");
  if (params != json.end() && !params->is_object()) {
    if (!hasId) return message;
    message.errorCode = rpc::INVALID_PARAMS;
    message.errorMessage = "Invalid params: params must be an object";
    return message;
  }
  message.method = method->get<std::string>();
  message.params = params != json.end() ? *params : Json(nullptr);
  message.kind = hasId ? Message::Kind::Request : Message::Kind::Notification;
  return message;
}

Json resultResponse(const Json& id, Json result) {
  return Json{{"jsonrpc", "2.0"}, {"id", id}, {"result", std::move(result)}};
}

Json errorResponse(const Json& id, int code, const std::string& message, const Json& data) {
  Json error{{"code", code}, {"message", message}};
  if (!data.is_null()) error["data"] = data;
  return Json{{"jsonrpc", "2.0"}, {"id", id}, {"error", std::move(error)}};
}

std::string messageText(const Json& message) { return message.dump(-1, ' ', false, Json::error_handler_t::replace); }

}  // namespace deskmcp
