/*
 * Plays an AT-SPI application from a table of scripted objects, keyed by path. Each call that
 * arrives is recorded first and then answered as the script of its path says: normally, wrongly,
 * late, not at all or by closing the connection. Calls arrive on the server thread while tests
 * change scripts and read the record from their own, so one mutex guards the shared state. Calls
 * that must wait sit in two lists, one for the current batch and one for unanswered calls, with
 * references that keep them alive.
 */
#include "fake_atspi_peer.h"

#include <algorithm>
#include <thread>
#include <utility>

namespace uiprobe::testing {
namespace {

// libdbus returns null for a header field the message lacks, and a std::string must not be built
// from null.
std::string textOf(const char* text) { return text != nullptr ? text : ""; }

// An empty reply is skipped. libdbus takes its own reference to a message it sends, so `reply` may
// go right after this.
void send(DBusConnection* connection, const OwnedMessage& reply) {
  if (reply) dbus_connection_send(connection, reply.get(), nullptr);
}

}  // namespace

// The server thread starts inside this initializer and its calls use the mutex and the lists, so
// server_ must be declared after the members onCall needs.
FakeAtspiPeer::FakeAtspiPeer(std::string applicationBusName)
    : applicationBusName_(std::move(applicationBusName)),
      lastCallAt_(std::chrono::steady_clock::now()),
      server_(std::make_unique<DbusServerThread>(
          [this](DBusConnection* connection, DBusMessage* call) { onCall(connection, call); })) {}

FakeAtspiPeer::~FakeAtspiPeer() {
  server_.reset();  // no call arrives after this
  // The thread has been joined by now, so the lists can be emptied without the lock.
  releaseHeld(batch_);
  releaseHeld(held_);
}

// Replaces the whole script of the path; an answer sent later uses the new one, even for a call
// already held.
void FakeAtspiPeer::set(const std::string& path, FakeAccessible object) {
  std::lock_guard<std::mutex> lock(mutex_);
  objects_[path] = std::move(object);
}

// With 0 or 1, calls are answered as they come.
void FakeAtspiPeer::answerInReverseBatchesOf(std::size_t count) {
  std::lock_guard<std::mutex> lock(mutex_);
  batchSize_ = count;
}

void FakeAtspiPeer::answerHeldCalls() {
  server_->runOnThread([this] {
    // Locked inside the task: a caller holding the mutex while it waited could block onCall, and
    // with it the thread that has to run the task.
    std::lock_guard<std::mutex> lock(mutex_);
    // Goes past the scripted Answer::never, which would otherwise hold these calls again.
    for (const HeldCall& held : held_) answerNormally(held);
    releaseHeld(held_);
  });
}

std::vector<FakeAtspiPeer::ReceivedCall> FakeAtspiPeer::receivedCalls() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return received_;
}

int FakeAtspiPeer::callCount(std::string_view method) const {
  std::lock_guard<std::mutex> lock(mutex_);
  return int(std::count_if(received_.begin(), received_.end(),
                           [&](const ReceivedCall& call) { return call.method == method; }));
}

int FakeAtspiPeer::callCount(std::string_view path, std::string_view method) const {
  std::lock_guard<std::mutex> lock(mutex_);
  return int(std::count_if(received_.begin(), received_.end(),
                           [&](const ReceivedCall& call) { return call.path == path && call.method == method; }));
}

// Each new call moves the end of the wait: with a quiet time of 20 ms, a call at 15 ms moves it
// from 20 to 35. After about a second it stops waiting even if calls keep coming.
void FakeAtspiPeer::waitUntilQuiet(std::chrono::milliseconds quiet) const {
  const auto giveUpAt = std::chrono::steady_clock::now() + std::chrono::seconds(1);
  while (std::chrono::steady_clock::now() < giveUpAt) {
    std::chrono::steady_clock::time_point last;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      last = lastCallAt_;
    }
    const auto quietUntil = last + quiet;
    if (std::chrono::steady_clock::now() >= quietUntil) return;
    std::this_thread::sleep_until(quietUntil);
  }
}

void FakeAtspiPeer::onCall(DBusConnection* connection, DBusMessage* call) {
  std::lock_guard<std::mutex> lock(mutex_);
  // Recorded before the script is consulted, so calls that get no answer are counted too.
  received_.push_back({textOf(dbus_message_get_path(call)), textOf(dbus_message_get_member(call))});
  lastCallAt_ = std::chrono::steady_clock::now();
  switch (answerFor(call)) {
    case Answer::never: hold(held_, connection, call); return;
    case Answer::withError: send(connection, errorReply(call, DBUS_ERROR_FAILED, "scripted failure")); return;
    case Answer::withWrongSignature: send(connection, wrongSignatureReply(call)); return;
    case Answer::byHangingUp: server_->hangUp(connection); return;
    case Answer::normally: break;
  }
  if (batchSize_ < 2) {
    // Needs no extra references, as the answer is sent while libdbus still holds the call.
    answerNormally(HeldCall{connection, call});
    return;
  }
  hold(batch_, connection, call);
  // An incomplete batch stays held. With batches of 4, calls 0, 1, 2, 3 are answered 3, 2, 1, 0
  // when the fourth arrives.
  if (batch_.size() < batchSize_) return;
  std::for_each(batch_.rbegin(), batch_.rend(), [this](const HeldCall& held) { answerNormally(held); });
  releaseHeld(batch_);
}

// The most specific entry wins: the child index, then the method name, then "*". A path without a
// script counts as normal, and answerNormally then passes a null object on. The caller holds the
// mutex.
Answer FakeAtspiPeer::answerFor(DBusMessage* call) const {
  auto object = objects_.find(textOf(dbus_message_get_path(call)));
  if (object == objects_.end()) return Answer::normally;
  const FakeAccessible& script = object->second;
  const std::string method = textOf(dbus_message_get_member(call));
  if (method == "GetChildAtIndex") {
    if (std::optional<int32_t> index = childIndexOf(call)) {
      if (auto it = script.answersAtIndex.find(*index); it != script.answersAtIndex.end()) return it->second;
    }
  }
  if (auto it = script.answers.find(method); it != script.answers.end()) return it->second;
  if (auto it = script.answers.find("*"); it != script.answers.end()) return it->second;
  return Answer::normally;
}

void FakeAtspiPeer::answerNormally(const HeldCall& held) {
  auto object = objects_.find(textOf(dbus_message_get_path(held.call)));
  send(held.connection,
       normalReply(held.call, object != objects_.end() ? &object->second : nullptr, applicationBusName_));
}

void FakeAtspiPeer::hold(std::vector<HeldCall>& list, DBusConnection* connection, DBusMessage* call) {
  // libdbus releases the call once the handler returns, so both references are needed to answer it
  // later.
  list.push_back(HeldCall{dbus_connection_ref(connection), dbus_message_ref(call)});
}

// Gives back what hold took; clearing the list keeps a later call from releasing the same
// references twice.
void FakeAtspiPeer::releaseHeld(std::vector<HeldCall>& list) {
  for (const HeldCall& held : list) {
    dbus_message_unref(held.call);
    dbus_connection_unref(held.connection);
  }
  list.clear();
}

}  // namespace uiprobe::testing
