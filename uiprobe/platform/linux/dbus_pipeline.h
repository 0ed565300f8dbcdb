#pragma once
// Many calls in flight on one connection, matched to their replies by serial.
//
// A round trip to an application costs a few hundred microseconds, mostly waiting; keeping
// a window of calls in flight overlaps those waits. Calls leave in the order of their key (the
// reader keys them by the walk's depth-first order), at most `maxInFlight` at once. Each call
// has its own timeout, counted from when it was sent; a reply that comes after its call
// timed out is dropped by its serial.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <unordered_map>
#include <vector>

#include "uiprobe/platform/linux/dbus_connection.h"
#include "uiprobe/platform/linux/dbus_message.h"

namespace uiprobe::platform::linuxdesk::dbus {

// Lexicographic: a position in the walk (child indexes from the root) and then a rank.
using OrderKey = std::vector<uint32_t>;

class DbusPipeline {
 public:
  // Called once per call with its reply (a method return or an error), or with null when the
  // call could not be sent, timed out, or the connection closed. Completions run only inside
  // runUntil and may submit further calls.
  using Completion = std::function<void(DBusMessage* reply)>;
  // Monotonic nanoseconds.
  using Now = std::function<uint64_t()>;

  struct Limits {
    std::size_t maxInFlight = 24;
    uint64_t callTimeoutNs = 250'000'000;
    // For a connection to one application: once a call timed out, the application is taken
    // for stopped or hung, and every call fails at once instead of waiting its own timeout.
    bool giveUpAfterTimeout = false;
  };

  DbusPipeline(std::unique_ptr<DbusConnection> connection, Limits limits, Now now);

  // Queues a call. An `urgent` call is sent at once, past the window: somebody waits for it.
  void submit(OrderKey order, MessagePtr call, Completion done, bool urgent = false);
  // Sends and receives until `done()` holds or `deadlineNs` passes; returns done().
  bool runUntil(const std::function<bool()>& done, uint64_t deadlineNs);
  // Fails every queued and in-flight call now.
  void failAll();

  bool isConnected() const { return !gaveUp_ && connection_ && connection_->isConnected(); }
  bool gaveUp() const { return gaveUp_; }
  std::size_t inFlight() const { return inFlight_.size(); }

 private:
  struct Queued {
    MessagePtr call;
    Completion done;
  };
  struct Sent {
    uint64_t sentNs = 0;
    Completion done;
  };

  void send(Queued queued);
  void fillWindow();
  void expireLateCalls(uint64_t nowNs);
  void handleIncoming();
  uint64_t earliestExpiry() const;

  std::unique_ptr<DbusConnection> connection_;
  Limits limits_;
  Now now_;
  uint64_t submitted_ = 0;
  bool gaveUp_ = false;
  std::map<std::pair<OrderKey, uint64_t>, Queued> queue_;
  std::unordered_map<uint32_t, Sent> inFlight_;
  std::vector<Completion> failed_;  // completions owed a null reply, delivered in runUntil
};

}  // namespace uiprobe::platform::linuxdesk::dbus
