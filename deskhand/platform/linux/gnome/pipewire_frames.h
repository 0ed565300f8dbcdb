#pragma once
// The frames of mutter's screen-cast streams, read from PipeWire. One consumer for the daemon's
// life: it connects to the session's PipeWire daemon once, follows each stream node it is given
// (one per monitor) and keeps the latest frame of each. The streams are damage-driven: while
// nothing on the monitor changes no frame comes, so the last one received is the current picture.
//
// Every call is bounded by its deadline; a daemon that vanishes makes every later call fail
// (absent or false), never block.
#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>

#include "deskhand/platform/screen.h"

namespace deskhand::platform::linuxdesk::gnome {

class PipewireFrames {
 public:
  using Deadline = std::chrono::steady_clock::time_point;

  // Connects to the session's PipeWire daemon (PIPEWIRE_REMOTE, else pipewire-0 in
  // XDG_RUNTIME_DIR); null when it does not answer before the deadline.
  static std::unique_ptr<PipewireFrames> connect(Deadline deadline);

  virtual ~PipewireFrames() = default;

  // Starts following a stream node (the id mutter announces with PipeWireStreamAdded). False
  // when the node cannot be followed; following a node twice is harmless.
  virtual bool follow(uint32_t nodeId, Deadline deadline) = 0;

  // The latest complete frame of a followed node, as B, G, R, X bytes (PixelLayout::Bgrx) in
  // the stream's own size. Waits for the first frame until the deadline when none has come yet.
  // The pixels are shared and never written again: a newer frame goes to a new buffer. Absent
  // when the node is not followed, no frame came in time, or the daemon is gone.
  virtual std::optional<Image> latest(uint32_t nodeId, Deadline deadline) = 0;

  // The number of frames received on a node so far, so a caller can wait for one newer than it
  // has seen. 0 for a node not followed.
  virtual uint64_t framesReceived(uint32_t nodeId) = 0;
};

}  // namespace deskhand::platform::linuxdesk::gnome
