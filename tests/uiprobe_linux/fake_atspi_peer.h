#pragma once
// A scripted AT-SPI application for the libdbus reader's tests: a tree of FakeAccessible
// objects keyed by path, served on a private socket as an application's own socket is (peer to
// peer, no bus daemon). It logs every call it receives and answers each as its object's script
// says: normally, never, with an error, with a reply of the wrong signature, or by hanging up.

#include <dbus/dbus.h>

#include <chrono>
#include <cstddef>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "dbus_server_thread.h"
#include "fake_accessible.h"
#include "fake_atspi_replies.h"

namespace uiprobe::testing {

inline constexpr const char* FAKE_ROOT_PATH = "/org/a11y/atspi/accessible/root";

class FakeAtspiPeer {
 public:
  struct ReceivedCall {
    std::string path;
    std::string method;
  };

  explicit FakeAtspiPeer(std::string applicationBusName = ":1.42");
  ~FakeAtspiPeer();
  FakeAtspiPeer(const FakeAtspiPeer&) = delete;
  FakeAtspiPeer& operator=(const FakeAtspiPeer&) = delete;

  // Empty when the peer could not listen.
  const std::string& address() const { return server_->address(); }
  // The name child references carry, as an application's references name its bus name.
  const std::string& applicationBusName() const { return applicationBusName_; }

  void set(const std::string& path, FakeAccessible object);
  // From now on normal answers wait until `count` of them are owed, then go out last first.
  void answerInReverseBatchesOf(std::size_t count);
  // Gives every call held by Answer::never its normal answer; returns once they are sent.
  void answerHeldCalls();

  // Every call received so far, in order of arrival.
  std::vector<ReceivedCall> receivedCalls() const;
  int callCount(std::string_view method) const;
  int callCount(std::string_view path, std::string_view method) const;
  // Waits until no call has arrived for `quiet` (for a second at most): calls a client wrote
  // just before are then counted too.
  void waitUntilQuiet(std::chrono::milliseconds quiet = std::chrono::milliseconds(30)) const;

 private:
  struct HeldCall {
    DBusConnection* connection;  // one reference each, released by releaseHeld
    DBusMessage* call;
  };

  void onCall(DBusConnection* connection, DBusMessage* call);
  Answer answerFor(DBusMessage* call) const;
  void answerNormally(const HeldCall& held);
  void hold(std::vector<HeldCall>& list, DBusConnection* connection, DBusMessage* call);
  static void releaseHeld(std::vector<HeldCall>& list);

  std::string applicationBusName_;
  mutable std::mutex mutex_;  // everything below, between the test's thread and the server's
  std::map<std::string, FakeAccessible> objects_;
  std::vector<ReceivedCall> received_;
  std::chrono::steady_clock::time_point lastCallAt_;
  std::size_t batchSize_ = 0;
  std::vector<HeldCall> batch_;
  std::vector<HeldCall> held_;
  std::unique_ptr<DbusServerThread> server_;  // last: stopped first, while the rest still exists
};

}  // namespace uiprobe::testing
