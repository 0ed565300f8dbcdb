#include "deskmcp/server.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <iostream>
#include <variant>

#include "deskmcp/protocol_eras.h"

namespace deskmcp {
namespace {

// The tool list changes only with the process's own flags.
constexpr int64_t TOOLS_TTL_MS = 3'600'000;
constexpr size_t MAX_LINE_BYTES = 64 * 1024 * 1024;

const char* const INSTRUCTIONS =
    "Desktop control. Take a screenshot first: action coordinates are pixels of the latest screenshot (its frame). "
    "Or take a snapshot and act on elements by id (\"s1:0.0.2\"). Use wait with until settled after actions that "
    "animate. An input event already sent cannot be recalled by cancelling the call.";

}  // namespace

Server::Server(ServerConfig config, MessageSink& out)
    : config_(std::move(config)),
      out_(out),
      deskhand_(config_.deskhandPath, config_.deadlines.startup),
      environment_{deskhand_, config_.uiprobePath, config_.profile, config_.displayAvailable, config_.deadlines, {},
                   {}} {
  for (const ToolSpec& tool : toolTable()) {
    if (config_.tools.empty() || std::ranges::find(config_.tools, tool.name) != config_.tools.end())
      tools_.push_back(&tool);
  }
  worker_ = std::thread([this] { work(); });
}

Server::~Server() { shutDown(); }

std::optional<pid_t> Server::deskhandPid() { return deskhand_.pid(); }

int Server::run(int inputFd) {
  std::string buffer;
  char chunk[65536];
  for (;;) {
    const ssize_t n = ::read(inputFd, chunk, sizeof chunk);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    buffer.append(chunk, static_cast<size_t>(n));
    size_t start = 0;
    for (size_t end; (end = buffer.find('\n', start)) != std::string::npos; start = end + 1) {
      handleLine(buffer.substr(start, end - start));
    }
    buffer.erase(0, start);
    if (buffer.size() > MAX_LINE_BYTES) {
      answer(errorResponse(nullptr, rpc::INVALID_REQUEST, "Invalid request: line longer than 64 MB"));
      buffer.clear();
    }
  }
  if (!buffer.empty()) handleLine(buffer);
  shutDown();
  return 0;
}

void Server::handleLine(const std::string& raw) {
  std::string line = raw;
  if (!line.empty() && line.back() == '\r') line.pop_back();
  if (line.find_first_not_of(" \t") == std::string::npos) return;
  const Message message = parseMessage(line);
  switch (message.kind) {
    case Message::Kind::Request: handleRequest(message); break;
    case Message::Kind::Notification: handleNotification(message); break;
    case Message::Kind::Response: break;  // we send no requests
    case Message::Kind::Invalid: answer(errorResponse(message.id, message.errorCode, message.errorMessage)); break;
  }
}

Json Server::finish(Json result, bool stateless) const {
  if (stateless) {
    result["resultType"] = "complete";
    result["_meta"][std::string(SERVER_INFO_KEY)] = Json{{"name", "deskmcp"}, {"version", config_.version}};
  }
  return result;
}

void Server::handleRequest(const Message& message) {
  const Json& params = message.params;
  if (message.method == "initialize") {
    answer(resultResponse(
        message.id,
        Json{{"protocolVersion", handshakeVersion(params)},
             {"capabilities", {{"tools", {{"listChanged", false}}}}},
             {"serverInfo", {{"name", "deskmcp"}, {"title", "deskagent desktop tools"}, {"version", config_.version}}},
             {"instructions", INSTRUCTIONS}}));
    return;
  }
  auto era = requestEra(message.id, params);
  if (auto* refusal = std::get_if<Json>(&era)) {
    answer(*refusal);
    return;
  }
  const bool stateless = std::get<RequestEra>(era).stateless;
  if (message.method == "server/discover") {
    if (!stateless) {
      answer(errorResponse(message.id, rpc::INVALID_PARAMS,
                           "Invalid params: server/discover needs _meta with " + std::string(PROTOCOL_VERSION_KEY)));
      return;
    }
    answer(resultResponse(message.id, finish(Json{{"supportedVersions", supportedVersions()},
                                                  {"capabilities", {{"tools", {{"listChanged", false}}}}},
                                                  {"instructions", INSTRUCTIONS},
                                                  {"ttlMs", TOOLS_TTL_MS},
                                                  {"cacheScope", "public"}},
                                             true)));
    return;
  }
  if (message.method == "ping") {
    answer(resultResponse(message.id, finish(Json::object(), stateless)));
    return;
  }
  if (message.method == "tools/list") {
    Json tools = Json::array();
    for (const ToolSpec* tool : tools_) tools.push_back(toolListing(*tool));
    Json result{{"tools", tools}};
    if (stateless) {
      result["ttlMs"] = TOOLS_TTL_MS;
      result["cacheScope"] = "public";
    }
    answer(resultResponse(message.id, finish(std::move(result), stateless)));
    return;
  }
  if (message.method == "tools/call") {
    const auto name = params.is_object() ? params.find("name") : params.end();
    if (!params.is_object() || name == params.end() || !name->is_string()) {
      answer(errorResponse(message.id, rpc::INVALID_PARAMS, "Invalid params: tools/call needs a tool name"));
      return;
    }
    const ToolSpec* tool = nullptr;
    for (const ToolSpec* candidate : tools_) {
      if (candidate->name == name->get<std::string>()) tool = candidate;
    }
    if (!tool) {
      answer(errorResponse(message.id, rpc::INVALID_PARAMS, "Unknown tool: " + name->get<std::string>()));
      return;
    }
    const auto arguments = params.find("arguments");
    if (arguments != params.end() && !arguments->is_object() && !arguments->is_null()) {
      answer(errorResponse(message.id, rpc::INVALID_PARAMS, "Invalid params: arguments must be an object"));
      return;
    }
    Call call{message.id, tool, arguments != params.end() && arguments->is_object() ? *arguments : Json::object(),
              stateless, std::make_shared<CancelSignal>()};
    {
      std::lock_guard lock(callsMutex_);
      queued_.push_back(std::move(call));
    }
    callsReady_.notify_one();
    return;
  }
  answer(errorResponse(message.id, rpc::METHOD_NOT_FOUND, "Method not found: " + message.method));
}

void Server::handleNotification(const Message& message) {
  if (message.method == "notifications/cancelled" && message.params.is_object()) {
    const auto id = message.params.find("requestId");
    if (id != message.params.end()) cancel(*id);
  }
  // notifications/initialized and anything else need nothing.
}

void Server::cancel(const Json& id) {
  std::lock_guard lock(callsMutex_);
  std::erase_if(queued_, [&](const Call& call) { return call.id == id; });
  if (running_ && running_->id == id) {
    std::cerr << "deskmcp: call " << id.dump() << " cancelled\n";
    running_->cancel->raise();
  }
}

void Server::answer(const Json& message) {
  const std::string line = messageText(message);
  std::lock_guard lock(outMutex_);
  out_.send(line);
}

void Server::work() {
  for (;;) {
    Call call;
    {
      std::unique_lock lock(callsMutex_);
      callsReady_.wait(lock, [&] { return stopping_ || !queued_.empty(); });
      if (stopping_) return;
      call = std::move(queued_.front());
      queued_.pop_front();
      running_ = call;
    }
    ToolResult result = callTool(*call.tool, environment_, call.arguments, *call.cancel);
    {
      std::lock_guard lock(callsMutex_);
      running_.reset();
    }
    if (call.cancel->raised()) continue;  // a cancelled call gets no answer
    answer(resultResponse(call.id, finish(result.toJson(), call.stateless)));
  }
}

void Server::shutDown() {
  {
    std::lock_guard lock(callsMutex_);
    if (stopping_ && !worker_.joinable()) return;
    stopping_ = true;
    queued_.clear();
    if (running_) running_->cancel->raise();
  }
  callsReady_.notify_all();
  if (worker_.joinable()) worker_.join();
  deskhand_.shutDown();
}

}  // namespace deskmcp
