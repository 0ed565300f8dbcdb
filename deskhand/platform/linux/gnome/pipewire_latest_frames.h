#pragma once
// The latest frame of each followed stream node, handed from PipeWire's thread to the threads
// that ask for it. A newer frame replaces the older one (which stays valid for whoever holds
// it); a waiter for the first frame wakes on a frame, on the node's end or on the daemon's loss,
// and at its deadline otherwise.
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <map>
#include <mutex>
#include <optional>

#include "deskhand/platform/screen.h"

namespace deskhand::platform::linuxdesk::gnome {

class LatestFrames {
 public:
  using Deadline = std::chrono::steady_clock::time_point;

  // Starts keeping frames of `nodeId`; a node that had ended is followed afresh (its count goes on).
  void follow(uint32_t nodeId);
  // Replaces the node's frame; ignored for a node not followed or ended.
  void publish(uint32_t nodeId, Image frame);
  // The node's stream ended (removed, refused, failed): its frame is dropped and waiters wake.
  void end(uint32_t nodeId);
  // The daemon is gone: every waiter wakes and every later answer is absent.
  void loseDaemon();

  bool following(uint32_t nodeId);
  bool daemonLost();
  // The node's frame; waits until the deadline for the first one.
  std::optional<Image> latest(uint32_t nodeId, Deadline deadline);
  // Frames published for the node so far; 0 for a node never followed.
  uint64_t framesReceived(uint32_t nodeId);

 private:
  struct Node {
    std::optional<Image> frame;
    uint64_t frames = 0;
    bool ended = false;
  };

  std::mutex mutex_;
  std::condition_variable changed_;
  std::map<uint32_t, Node> nodes_;
  bool daemonLost_ = false;
};

}  // namespace deskhand::platform::linuxdesk::gnome
