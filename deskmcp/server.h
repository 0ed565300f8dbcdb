#pragma once
// The MCP server over stdio: reads JSON-RPC lines, answers the protocol requests at once, and
// runs tool calls one after another on a worker thread, so a notifications/cancelled can reach
// the call in flight (a cancelled call gets no answer). At the end of input it cancels what is
// left, closes deskhand's standard input, waits briefly for it and returns 0.

#include <condition_variable>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "deskmcp/deskhand_client.h"
#include "deskmcp/json_rpc.h"
#include "deskmcp/tools.h"

namespace deskmcp {

struct ServerConfig {
  std::string deskhandPath;
  std::string uiprobePath;
  Profile profile = STANDARD_PROFILE;
  std::vector<std::string> tools;  // the tools exposed, in table order; empty: all
  bool displayAvailable = true;
  std::string version;
  Deadlines deadlines;
};

// Where answers go: one line per message (the stdio writer adds the line feed and flushes).
class MessageSink {
 public:
  virtual ~MessageSink() = default;
  virtual void send(const std::string& line) = 0;
};

class Server {
 public:
  Server(ServerConfig config, MessageSink& out);
  ~Server();

  // Serves the lines of `inputFd` until it ends; returns the exit status (0).
  int run(int inputFd);

  // The deskhand child's pid, if one runs (tests end it by hand).
  std::optional<pid_t> deskhandPid();

 private:
  struct Call {
    Json id;
    const ToolSpec* tool;
    Json arguments;
    bool stateless;
    std::shared_ptr<CancelSignal> cancel;
  };

  void handleLine(const std::string& line);
  void handleRequest(const Message& message);
  void handleNotification(const Message& message);
  Json finish(Json result, bool stateless) const;
  void answer(const Json& message);
  void work();
  void cancel(const Json& id);
  void shutDown();

  const ServerConfig config_;
  MessageSink& out_;
  std::mutex outMutex_;
  std::vector<const ToolSpec*> tools_;

  DeskhandClient deskhand_;
  ToolEnvironment environment_;

  std::mutex callsMutex_;
  std::condition_variable callsReady_;
  std::deque<Call> queued_;
  std::optional<Call> running_;
  bool stopping_ = false;
  std::thread worker_;
};

}  // namespace deskmcp
