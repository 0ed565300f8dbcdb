#include "deskhand/platform/linux/gnome/pipewire_latest_frames.h"

#include <utility>

namespace deskhand::platform::linuxdesk::gnome {

void LatestFrames::follow(uint32_t nodeId) {
  std::lock_guard lock(mutex_);
  nodes_[nodeId].ended = false;
}

void LatestFrames::publish(uint32_t nodeId, Image frame) {
  {
    std::lock_guard lock(mutex_);
    auto found = nodes_.find(nodeId);
    if (found == nodes_.end() || found->second.ended || daemonLost_) return;
    found->second.frame = std::move(frame);
    ++found->second.frames;
  }
  changed_.notify_all();
}

void LatestFrames::end(uint32_t nodeId) {
  {
    std::lock_guard lock(mutex_);
    auto found = nodes_.find(nodeId);
    if (found == nodes_.end()) return;
    found->second.ended = true;
    found->second.frame.reset();
  }
  changed_.notify_all();
}

void LatestFrames::loseDaemon() {
  {
    std::lock_guard lock(mutex_);
    daemonLost_ = true;
    for (auto& [id, node] : nodes_) node.frame.reset();
  }
  changed_.notify_all();
}

bool LatestFrames::following(uint32_t nodeId) {
  std::lock_guard lock(mutex_);
  auto found = nodes_.find(nodeId);
  return found != nodes_.end() && !found->second.ended && !daemonLost_;
}

bool LatestFrames::daemonLost() {
  std::lock_guard lock(mutex_);
  return daemonLost_;
}

std::optional<Image> LatestFrames::latest(uint32_t nodeId, Deadline deadline) {
  std::unique_lock lock(mutex_);
  std::optional<Image> answer;
  changed_.wait_until(lock, deadline, [&] {
    auto found = nodes_.find(nodeId);
    if (daemonLost_ || found == nodes_.end() || found->second.ended) return true;
    answer = found->second.frame;
    return answer.has_value();
  });
  return answer;
}

uint64_t LatestFrames::framesReceived(uint32_t nodeId) {
  std::lock_guard lock(mutex_);
  auto found = nodes_.find(nodeId);
  return found == nodes_.end() ? 0 : found->second.frames;
}

}  // namespace deskhand::platform::linuxdesk::gnome
