/*
 * Runs a libdbus server on its own thread, where each round polls the sockets, runs queued tasks,
 * dispatches messages to the handler and then closes the connections that hangUp marked. The
 * libdbus callbacks maintain the watch and connection lists the loop works from. Once the thread
 * runs, those lists are used there without a lock, while the task list is shared and guarded by a
 * mutex. Other threads get in through runOnThread, which queues work and wakes the poll. Shutdown
 * sets the stop flag, wakes the loop and joins it, and the loop closes the connections on its way
 * out.
 */
#include "dbus_server_thread.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <future>

namespace uiprobe::testing {
namespace {

// A dispatch can be owed without any socket turning readable (libdbus parses several messages
// from one read); the wake on DATA_REMAINS covers that, this bound covers anything missed.
constexpr int MAX_POLL_WAIT_MS = 100;

// Errors and hang-ups need no request here: poll reports POLLERR and POLLHUP whatever was asked
// for.
short pollEventsOf(unsigned int flags) {
  short events = 0;
  if (flags & DBUS_WATCH_READABLE) events |= POLLIN;
  if (flags & DBUS_WATCH_WRITABLE) events |= POLLOUT;
  return events;
}

// Several bits can be passed on together: POLLIN with POLLHUP gives READABLE and HANGUP, so
// libdbus learns of the last data and the close in one call.
unsigned int watchFlagsOf(short revents) {
  unsigned int flags = 0;
  if (revents & POLLIN) flags |= DBUS_WATCH_READABLE;
  if (revents & POLLOUT) flags |= DBUS_WATCH_WRITABLE;
  if (revents & POLLERR) flags |= DBUS_WATCH_ERROR;
  if (revents & POLLHUP) flags |= DBUS_WATCH_HANGUP;
  return flags;
}

// FALSE would tell libdbus that memory ran out and make the registration fail.
dbus_bool_t addTimeout(DBusTimeout*, void*) { return TRUE; }  // no call of ours waits on libdbus
void removeTimeout(DBusTimeout*, void*) {}
void toggleWatch(DBusWatch*, void*) {}  // enabled flags are read afresh before every poll

// Compares addresses without reading what they point to, so pollOnce can use it on a watch that
// has been removed.
template <typename T>
bool contains(const std::vector<T*>& items, T* item) {
  return std::find(items.begin(), items.end(), item) != items.end();
}

}  // namespace

// A failure returns early with address_ empty and no thread started. The destructor and
// runOnThread recognise that state by thread_ not being joinable.
DbusServerThread::DbusServerThread(CallHandler onCall) : onCall_(std::move(onCall)) {
  // Needed before other libdbus use, since client and server run on different threads of one
  // process.
  dbus_threads_init_default();
  wakeFd_ = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
  if (wakeFd_ < 0) return;
  DBusError error;
  dbus_error_init(&error);
  // libdbus picks a fresh socket name under the directory, so the real address has to be read back
  // from the server below.
  server_ = dbus_server_listen("unix:tmpdir=/tmp", &error);
  dbus_error_free(&error);
  if (server_ == nullptr) return;
  dbus_server_set_new_connection_function(server_, &DbusServerThread::acceptConnection, this, nullptr);
  // Registering calls addWatch at once for the listening socket, so watches_ is filled before the
  // thread starts.
  dbus_server_set_watch_functions(server_, &DbusServerThread::addWatch, &DbusServerThread::removeWatch, toggleWatch,
                                  this, nullptr);
  dbus_server_set_timeout_functions(server_, addTimeout, removeTimeout, nullptr, nullptr, nullptr);
  char* address = dbus_server_get_address(server_);
  address_ = address != nullptr ? address : "";
  // libdbus allocated the string, so it is copied first and released with dbus_free.
  dbus_free(address);
  // Started last, because the loop uses the server and the lists without a lock.
  thread_ = std::thread([this] { serve(); });
}

DbusServerThread::~DbusServerThread() {
  // Set before the wake, so the woken loop sees it; the other way round it could go back to sleep
  // in poll.
  stopping_ = true;
  if (thread_.joinable()) {
    wake();
    thread_.join();
  } else {
    closeEverything();
  }
  // Closed after the join, because the loop polls this descriptor until it ends.
  if (wakeFd_ >= 0) close(wakeFd_);
}

// Blocks the caller, which is why the queued lambda may refer to its locals. Calling it from the
// server thread would wait forever, as that thread is the one that runs the task. Without a thread
// the task is dropped.
void DbusServerThread::runOnThread(const std::function<void()>& task) {
  if (!thread_.joinable()) return;
  std::promise<void> ran;
  std::future<void> done = ran.get_future();
  {
    std::lock_guard<std::mutex> lock(tasksMutex_);
    tasks_.push_back([&] {
      task();
      ran.set_value();
    });
  }
  wake();
  done.wait();
}

// Only marks the connection, since this is called from within its dispatch. A connection marked
// twice is listed once.
void DbusServerThread::hangUp(DBusConnection* connection) {
  if (!contains(closing_, connection)) closing_.push_back(connection);
}

// Several wakes before one read add up in the counter and cause a single wake-up. A write refused
// because the counter is full loses nothing, as the descriptor is readable then.
void DbusServerThread::wake() {
  const uint64_t one = 1;
  [[maybe_unused]] ssize_t written = write(wakeFd_, &one, sizeof one);
}

dbus_bool_t DbusServerThread::addWatch(DBusWatch* watch, void* self) {
  static_cast<DbusServerThread*>(self)->watches_.push_back(watch);
  return TRUE;
}

void DbusServerThread::removeWatch(DBusWatch* watch, void* self) {
  auto& watches = static_cast<DbusServerThread*>(self)->watches_;
  watches.erase(std::remove(watches.begin(), watches.end(), watch), watches.end());
}

void DbusServerThread::acceptConnection(DBusServer*, DBusConnection* connection, void* data) {
  auto* self = static_cast<DbusServerThread*>(data);
  // libdbus drops a new connection after this callback unless a reference is taken;
  // dropClosedConnections or closeEverything gives it back.
  dbus_connection_ref(connection);
  // Keeps libdbus from ending the whole test process when a client goes away.
  dbus_connection_set_exit_on_disconnect(connection, FALSE);
  dbus_connection_set_watch_functions(connection, &DbusServerThread::addWatch, &DbusServerThread::removeWatch,
                                      toggleWatch, self, nullptr);
  dbus_connection_set_timeout_functions(connection, addTimeout, removeTimeout, nullptr, nullptr, nullptr);
  dbus_connection_set_dispatch_status_function(connection, &DbusServerThread::dispatchPending, self, nullptr);
  dbus_connection_add_filter(connection, &DbusServerThread::filter, self, nullptr);
  self->connections_.push_back(connection);
}

void DbusServerThread::dispatchPending(DBusConnection*, DBusDispatchStatus status, void* self) {
  // Called with the connection locked: only wake the loop.
  if (status == DBUS_DISPATCH_DATA_REMAINS) static_cast<DbusServerThread*>(self)->wake();
}

DBusHandlerResult DbusServerThread::filter(DBusConnection* connection, DBusMessage* message, void* data) {
  auto* self = static_cast<DbusServerThread*>(data);
  // libdbus makes this signal itself when the socket is lost, so a client that leaves takes the
  // same path as a scripted hang-up.
  if (dbus_message_is_signal(message, DBUS_INTERFACE_LOCAL, "Disconnected")) {
    self->hangUp(connection);
    return DBUS_HANDLER_RESULT_HANDLED;
  }
  if (dbus_message_get_type(message) != DBUS_MESSAGE_TYPE_METHOD_CALL) return DBUS_HANDLER_RESULT_NOT_YET_HANDLED;
  self->onCall_(connection, message);
  // Reported as handled even if the handler sent nothing; otherwise libdbus would answer the call
  // with an unknown-method error.
  return DBUS_HANDLER_RESULT_HANDLED;
}

// Connections are dropped last, when no dispatch is using them.
void DbusServerThread::serve() {
  while (!stopping_) {
    pollOnce();
    runTasks();
    dispatchAll();
    dropClosedConnections();
  }
  closeEverything();
}

void DbusServerThread::pollOnce() {
  // Slot 0 is the wake descriptor, so polled[i] belongs to fds[i + 1].
  std::vector<pollfd> fds{{wakeFd_, POLLIN, 0}};
  // A list of its own, because handling a watch can add to watches_ or remove from it.
  std::vector<DBusWatch*> polled;
  for (DBusWatch* watch : watches_) {
    if (!dbus_watch_get_enabled(watch)) continue;
    fds.push_back({dbus_watch_get_unix_fd(watch), pollEventsOf(dbus_watch_get_flags(watch)), 0});
    polled.push_back(watch);
  }
  if (poll(fds.data(), fds.size(), MAX_POLL_WAIT_MS) < 0) return;  // EINTR: the next round polls again
  if (fds[0].revents & POLLIN) {
    uint64_t count = 0;
    // Resets the counter to zero; left unread, it would make every later poll return at once.
    [[maybe_unused]] ssize_t read_ = read(wakeFd_, &count, sizeof count);
  }
  for (std::size_t i = 0; i < polled.size(); ++i) {
    // Handling one watch may remove another (a connection that closed): skip those.
    if (fds[i + 1].revents == 0 || !contains(watches_, polled[i])) continue;
    dbus_watch_handle(polled[i], watchFlagsOf(fds[i + 1].revents));
  }
}

void DbusServerThread::runTasks() {
  std::vector<std::function<void()>> tasks;
  {
    std::lock_guard<std::mutex> lock(tasksMutex_);
    // The tasks are taken out under the lock and run without it, so a running task does not block
    // threads that queue more.
    tasks.swap(tasks_);
  }
  for (auto& task : tasks) task();
}

void DbusServerThread::dispatchAll() {
  const std::vector<DBusConnection*> connections = connections_;  // accepting may add to the list
  for (DBusConnection* connection : connections) {
    // One call dispatches at most one message, so it repeats until nothing is left; running out of
    // memory also ends the loop, and the next round tries again.
    while (dbus_connection_dispatch(connection) == DBUS_DISPATCH_DATA_REMAINS) {
    }
  }
}

void DbusServerThread::dropClosedConnections() {
  for (DBusConnection* connection : closing_) {
    if (!contains(connections_, connection)) continue;
    connections_.erase(std::remove(connections_.begin(), connections_.end(), connection), connections_.end());
    // A private connection must be closed before its last reference goes, and that reference may
    // free it, so the unref comes last.
    dbus_connection_close(connection);
    dbus_connection_unref(connection);
  }
  closing_.clear();
}

// Runs at the end of serve, or from the destructor when no thread was started, so it does not
// compete with the loop.
void DbusServerThread::closeEverything() {
  for (DBusConnection* connection : connections_) {
    dbus_connection_close(connection);
    dbus_connection_unref(connection);
  }
  connections_.clear();
  if (server_ != nullptr) {
    // libdbus requires the disconnect before the last reference to a server is dropped.
    dbus_server_disconnect(server_);
    dbus_server_unref(server_);
    server_ = nullptr;
  }
}

}  // namespace uiprobe::testing
