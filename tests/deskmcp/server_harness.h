#pragma once
// Runs deskmcp's server in process on a pipe, with the fake deskhand and uiprobe, and collects
// the lines it answers.

#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "deskmcp/server.h"

namespace deskmcp::testing {

class CollectingSink final : public MessageSink {
 public:
  void send(const std::string& line) override {
    std::lock_guard lock(mutex_);
    lines_.push_back(line);
    changed_.notify_all();
  }
  // The answer with this id, waiting up to `timeout`; null when none came.
  Json answerTo(const Json& id, std::chrono::milliseconds timeout = std::chrono::seconds(20)) {
    std::unique_lock lock(mutex_);
    Json found;
    changed_.wait_for(lock, timeout, [&] {
      for (const std::string& line : lines_) {
        Json message = Json::parse(line, nullptr, false);
        if (message.is_object() && message.value("id", Json()) == id) {
          found = message;
          return true;
        }
      }
      return false;
    });
    return found;
  }
  std::vector<std::string> lines() {
    std::lock_guard lock(mutex_);
    return lines_;
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<std::string> lines_;
};

// A temporary folder for the fakes' logs and canned outputs.
struct ScratchDir {
  ScratchDir() {
    char pattern[] = "/tmp/deskmcp-test-XXXXXX";
    path = ::mkdtemp(pattern);
  }
  ~ScratchDir() { std::filesystem::remove_all(path); }
  std::string file(const std::string& name, const std::string& contents = "") const {
    const std::string full = path + "/" + name;
    std::ofstream(full) << contents;
    return full;
  }
  std::string read(const std::string& name) const {
    std::ifstream in(path + "/" + name);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  std::string path;
};

class RunningServer {
 public:
  explicit RunningServer(ServerConfig config) : server_(std::move(config), sink) {
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0) std::abort();  // children must not hold our input open
    readEnd_ = fds[0];
    writeEnd_ = fds[1];
    thread_ = std::thread([this] { status_ = server_.run(readEnd_); });
  }
  ~RunningServer() {
    closeInput();
    if (thread_.joinable()) thread_.join();
    ::close(readEnd_);
  }
  void send(const Json& message) {
    const std::string line = message.dump() + "\n";
    [[maybe_unused]] const auto written = ::write(writeEnd_, line.data(), line.size());
  }
  void sendRaw(const std::string& line) {
    [[maybe_unused]] const auto written = ::write(writeEnd_, line.data(), line.size());
  }
  void closeInput() {
    if (writeEnd_ >= 0) ::close(writeEnd_);
    writeEnd_ = -1;
  }
  // Closes input and waits for run() to return; its status.
  int finish() {
    closeInput();
    if (thread_.joinable()) thread_.join();
    return status_;
  }
  Json request(const Json& id, const std::string& method, const Json& params = Json::object()) {
    send(Json{{"jsonrpc", "2.0"}, {"id", id}, {"method", method}, {"params", params}});
    return sink.answerTo(id);
  }
  // The result of a tools/call (null when the call got no answer in time).
  Json call(const std::string& tool, const Json& arguments = Json::object()) {
    const Json id = nextId_++;
    const Json answer = request(id, "tools/call", Json{{"name", tool}, {"arguments", arguments}});
    return answer.is_object() && answer.contains("result") ? answer["result"] : answer;
  }
  Server& server() { return server_; }

  CollectingSink sink;

 private:
  Server server_;
  int readEnd_ = -1;
  int writeEnd_ = -1;
  int status_ = -1;
  int nextId_ = 1000;
  std::thread thread_;
};

// The text of a tool result's first text item.
inline std::string resultText(const Json& result) {
  if (!result.is_object() || !result.contains("content")) return "<no result: " + result.dump() + ">";
  for (const Json& item : result["content"]) {
    if (item.value("type", "") == "text") return item.value("text", "");
  }
  return "";
}

inline bool isError(const Json& result) { return result.is_object() && result.value("isError", false); }

inline ServerConfig fakeConfig() {
  ServerConfig config;
  config.deskhandPath = FAKE_DESKHAND_PATH;
  config.uiprobePath = FAKE_UIPROBE_PATH;
  config.version = "0.1.0-test";
  config.deadlines.startup = std::chrono::milliseconds(2000);
  return config;
}

}  // namespace deskmcp::testing
