#include "uiprobe/platform/linux/dbus_pipeline.h"

#include <algorithm>
#include <limits>
#include <utility>

namespace uiprobe::platform::linuxdesk::dbus {

DbusPipeline::DbusPipeline(std::unique_ptr<DbusConnection> connection, Limits limits, Now now)
    : connection_(std::move(connection)), limits_(limits), now_(std::move(now)) {}

void DbusPipeline::submit(OrderKey order, MessagePtr call, Completion done, bool urgent) {
  Queued queued{std::move(call), std::move(done)};
  if (urgent) {
    send(std::move(queued));
    return;
  }
  queue_.emplace(std::make_pair(std::move(order), submitted_++), std::move(queued));
}

void DbusPipeline::send(Queued queued) {
  std::optional<uint32_t> serial;
  if (isConnected() && queued.call) serial = connection_->send(queued.call.get());
  if (!serial) {
    failed_.push_back(std::move(queued.done));
    return;
  }
  inFlight_[*serial] = Sent{now_(), std::move(queued.done)};
}

void DbusPipeline::fillWindow() {
  while (!queue_.empty() && inFlight_.size() < limits_.maxInFlight) {
    auto first = queue_.begin();
    Queued queued = std::move(first->second);
    queue_.erase(first);
    send(std::move(queued));
  }
}

void DbusPipeline::expireLateCalls(uint64_t nowNs) {
  bool expired = false;
  for (auto it = inFlight_.begin(); it != inFlight_.end();) {
    if (nowNs >= it->second.sentNs && nowNs - it->second.sentNs >= limits_.callTimeoutNs) {
      failed_.push_back(std::move(it->second.done));
      it = inFlight_.erase(it);
      expired = true;
    } else {
      ++it;
    }
  }
  if (expired && limits_.giveUpAfterTimeout) {
    gaveUp_ = true;
    failAll();
  }
}

void DbusPipeline::handleIncoming() {
  while (MessagePtr message = connection_->pop()) {
    const int type = dbus_message_get_type(message.get());
    if (type != DBUS_MESSAGE_TYPE_METHOD_RETURN && type != DBUS_MESSAGE_TYPE_ERROR) continue;  // signals
    auto it = inFlight_.find(dbus_message_get_reply_serial(message.get()));
    if (it == inFlight_.end()) continue;  // the reply of a call that already timed out
    Completion done = std::move(it->second.done);
    inFlight_.erase(it);
    done(message.get());
  }
}

uint64_t DbusPipeline::earliestExpiry() const {
  uint64_t earliest = std::numeric_limits<uint64_t>::max();
  for (const auto& [serial, sent] : inFlight_) earliest = std::min(earliest, sent.sentNs + limits_.callTimeoutNs);
  return earliest;
}

void DbusPipeline::failAll() {
  for (auto& [key, queued] : queue_) failed_.push_back(std::move(queued.done));
  queue_.clear();
  for (auto& [serial, sent] : inFlight_) failed_.push_back(std::move(sent.done));
  inFlight_.clear();
}

bool DbusPipeline::runUntil(const std::function<bool()>& done, uint64_t deadlineNs) {
  while (true) {
    // Failures first: their completions may be what `done` waits for.
    while (!failed_.empty()) {
      Completion completion = std::move(failed_.back());
      failed_.pop_back();
      if (completion) completion(nullptr);
    }
    if (done()) return true;
    const uint64_t nowNs = now_();
    if (nowNs >= deadlineNs) return false;
    if (!isConnected()) {
      failAll();
      if (failed_.empty()) return done();
      continue;
    }
    fillWindow();
    expireLateCalls(nowNs);
    if (!failed_.empty()) continue;
    if (inFlight_.empty()) return done();  // nothing left that could change the answer

    const uint64_t wakeNs = std::min(deadlineNs, earliestExpiry());
    const uint64_t waitNs = wakeNs > nowNs ? wakeNs - nowNs : 0;
    const int waitMs = int(std::min<uint64_t>((waitNs + 999'999) / 1'000'000, 1000));
    if (!connection_->readWrite(waitMs)) {
      handleIncoming();
      failAll();
      continue;
    }
    handleIncoming();
  }
}

}  // namespace uiprobe::platform::linuxdesk::dbus
