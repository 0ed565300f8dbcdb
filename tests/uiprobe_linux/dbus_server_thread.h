#pragma once
// A libdbus server on a private socket, served from a thread of its own: it accepts peer-to-peer
// connections (no bus daemon) and hands every method call to one handler on that thread.
//
// libdbus has no main loop of its own; this is a small poll() loop over the watches libdbus
// asks for, plus an eventfd that wakes it for tasks, pending dispatches and the stop.

#include <dbus/dbus.h>

#include <atomic>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace uiprobe::testing {

class DbusServerThread {
 public:
  // Runs on the server thread. It answers with dbus_connection_send, now or later.
  using CallHandler = std::function<void(DBusConnection* connection, DBusMessage* call)>;

  explicit DbusServerThread(CallHandler onCall);
  // Closes every connection and stops the thread; the clients see their peer hang up.
  ~DbusServerThread();
  DbusServerThread(const DbusServerThread&) = delete;
  DbusServerThread& operator=(const DbusServerThread&) = delete;

  // The address clients connect to; empty when the server could not listen.
  const std::string& address() const { return address_; }
  // Runs `task` on the server thread and returns once it has run.
  void runOnThread(const std::function<void()>& task);
  // From the server thread only: closes `connection` once the current dispatch is over.
  void hangUp(DBusConnection* connection);

 private:
  static dbus_bool_t addWatch(DBusWatch* watch, void* self);
  static void removeWatch(DBusWatch* watch, void* self);
  static void acceptConnection(DBusServer* server, DBusConnection* connection, void* self);
  static DBusHandlerResult filter(DBusConnection* connection, DBusMessage* message, void* self);
  static void dispatchPending(DBusConnection* connection, DBusDispatchStatus status, void* self);

  void serve();
  void pollOnce();
  void runTasks();
  void dispatchAll();
  void dropClosedConnections();
  void closeEverything();
  void wake();

  CallHandler onCall_;
  DBusServer* server_ = nullptr;
  std::string address_;
  int wakeFd_ = -1;
  std::atomic<bool> stopping_{false};
  // Touched by the server thread only, once it runs.
  std::vector<DBusWatch*> watches_;
  std::vector<DBusConnection*> connections_;
  std::vector<DBusConnection*> closing_;

  std::mutex tasksMutex_;
  std::vector<std::function<void()>> tasks_;
  std::thread thread_;
};

}  // namespace uiprobe::testing
