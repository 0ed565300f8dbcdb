#include "uiprobe/platform/linux/sway_ipc.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <nlohmann/json.hpp>

namespace uiprobe::platform::linuxdesk {
namespace {

constexpr std::string_view MAGIC = "i3-ipc";
constexpr size_t HEADER_SIZE = 14;
// A tree of thousands of windows stays far below this; more is not sway talking.
constexpr uint32_t MAX_REPLY = 16u << 20;
constexpr int MAX_DEPTH = 64;

uint64_t nowNs() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<uint64_t>(ts.tv_sec) * 1'000'000'000u + static_cast<uint64_t>(ts.tv_nsec);
}

class Socket {
 public:
  explicit Socket(int fd) : fd_(fd) {}
  ~Socket() {
    if (fd_ >= 0) close(fd_);
  }
  Socket(const Socket&) = delete;
  Socket& operator=(const Socket&) = delete;
  int fd() const { return fd_; }

 private:
  int fd_;
};

// Waits until `fd` is ready for `events` or the deadline passes.
bool waitFor(int fd, short events, uint64_t deadlineNs) {
  for (;;) {
    const uint64_t now = nowNs();
    if (now >= deadlineNs) return false;
    pollfd p{fd, events, 0};
    const int ms = static_cast<int>(std::min<uint64_t>((deadlineNs - now) / 1'000'000 + 1, 1000));
    const int ready = poll(&p, 1, ms);
    if (ready > 0) return (p.revents & events) != 0 || (p.revents & (POLLHUP | POLLERR)) != 0;
    if (ready < 0 && errno != EINTR) return false;
  }
}

bool sendAll(int fd, std::string_view bytes, uint64_t deadlineNs) {
  while (!bytes.empty()) {
    const ssize_t n = send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
    if (n > 0) {
      bytes.remove_prefix(static_cast<size_t>(n));
    } else if (n < 0 && (errno == EAGAIN || errno == EINTR)) {
      if (!waitFor(fd, POLLOUT, deadlineNs)) return false;
    } else {
      return false;
    }
  }
  return true;
}

bool receiveAll(int fd, char* out, size_t count, uint64_t deadlineNs) {
  while (count > 0) {
    const ssize_t n = recv(fd, out, count, 0);
    if (n > 0) {
      out += n;
      count -= static_cast<size_t>(n);
    } else if (n < 0 && (errno == EAGAIN || errno == EINTR)) {
      if (!waitFor(fd, POLLIN, deadlineNs)) return false;
    } else {
      return false;  // closed or failed
    }
  }
  return true;
}

double numberOr(const nlohmann::json& object, const char* key, double fallback) {
  const auto found = object.find(key);
  if (found == object.end() || !found->is_number()) return fallback;
  const double value = found->get<double>();
  return std::isfinite(value) ? value : fallback;
}

void collect(const nlohmann::json& node, int depth, std::vector<SwayView>& views) {
  if (!node.is_object() || depth > MAX_DEPTH) return;
  const auto pid = node.find("pid");
  if (pid != node.end() && pid->is_number_integer()) {
    const auto value = pid->get<int64_t>();
    if (value > 0 && value <= INT32_MAX) {
      SwayView view;
      view.pid = static_cast<int32_t>(value);
      const auto focused = node.find("focused");
      view.focused = focused != node.end() && focused->is_boolean() && focused->get<bool>();
      const auto appId = node.find("app_id");
      if (appId != node.end() && appId->is_string()) view.appId = appId->get<std::string>();
      const auto shell = node.find("shell");
      view.xwayland = shell != node.end() && shell->is_string() && shell->get<std::string>() == "xwayland";
      const auto rect = node.find("rect");
      if (rect != node.end() && rect->is_object()) {
        view.x = numberOr(*rect, "x", 0);
        view.y = numberOr(*rect, "y", 0);
        view.width = numberOr(*rect, "width", 0);
        view.height = numberOr(*rect, "height", 0);
      }
      // The container's rect includes its borders and title bar; the window sits inside.
      const auto inner = node.find("window_rect");
      if (inner != node.end() && inner->is_object()) {
        view.x += numberOr(*inner, "x", 0);
        view.y += numberOr(*inner, "y", 0);
        view.width = numberOr(*inner, "width", view.width);
        view.height = numberOr(*inner, "height", view.height);
      }
      views.push_back(std::move(view));
    }
  }
  for (const char* children : {"nodes", "floating_nodes"}) {
    const auto list = node.find(children);
    if (list == node.end() || !list->is_array()) continue;
    for (const auto& child : *list) collect(child, depth + 1, views);
  }
}

}  // namespace

std::string swayIpcMessage(uint32_t type, std::string_view payload) {
  std::string message(MAGIC);
  const auto length = static_cast<uint32_t>(payload.size());
  message.append(reinterpret_cast<const char*>(&length), sizeof length);
  message.append(reinterpret_cast<const char*>(&type), sizeof type);
  message.append(payload);
  return message;
}

std::vector<SwayView> parseSwayViews(std::string_view treeJson) {
  const nlohmann::json tree = nlohmann::json::parse(treeJson, nullptr, false);
  std::vector<SwayView> views;
  if (tree.is_discarded()) return views;
  collect(tree, 0, views);
  return views;
}

std::optional<int32_t> focusedPid(const std::vector<SwayView>& views) {
  for (const SwayView& view : views) {
    if (view.focused) return view.pid;
  }
  return std::nullopt;
}

std::optional<std::vector<SwayView>> readSwayViews(uint64_t deadlineNs) {
  const char* path = std::getenv("SWAYSOCK");
  if (!path || !*path) return std::nullopt;
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  if (std::strlen(path) >= sizeof address.sun_path) return std::nullopt;
  std::strcpy(address.sun_path, path);
  Socket socket(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
  if (socket.fd() < 0) return std::nullopt;
  if (connect(socket.fd(), reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) return std::nullopt;
  if (!sendAll(socket.fd(), swayIpcMessage(SWAY_GET_TREE, ""), deadlineNs)) return std::nullopt;
  char header[HEADER_SIZE];
  if (!receiveAll(socket.fd(), header, sizeof header, deadlineNs)) return std::nullopt;
  if (std::string_view(header, MAGIC.size()) != MAGIC) return std::nullopt;
  uint32_t length = 0;
  std::memcpy(&length, header + MAGIC.size(), sizeof length);
  if (length > MAX_REPLY) return std::nullopt;
  std::string payload(length, '\0');
  if (!receiveAll(socket.fd(), payload.data(), payload.size(), deadlineNs)) return std::nullopt;
  return parseSwayViews(payload);
}

}  // namespace uiprobe::platform::linuxdesk
