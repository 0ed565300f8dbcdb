#include "deskhand/platform/linux/gnome/pipewire_frames.h"

#include <pipewire/pipewire.h>
#include <spa/buffer/meta.h>
#include <spa/param/param.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <map>
#include <mutex>
#include <span>
#include <string>
#include <utility>

#include "deskhand/platform/linux/gnome/pipewire_frame_copy.h"
#include "deskhand/platform/linux/gnome/pipewire_handles.h"
#include "deskhand/platform/linux/gnome/pipewire_latest_frames.h"
#include "deskhand/platform/linux/gnome/pipewire_stream_params.h"

namespace deskhand::platform::linuxdesk::gnome {

namespace {

using Deadline = PipewireFrames::Deadline;

// Only nodes that produce video are followed: mutter's screen-cast streams are output streams
// ("Stream/Output/Video"); a screen source made by a device or a filter is a "Video/Source".
bool producesVideo(const std::string& mediaClass) {
  return mediaClass == "Stream/Output/Video" || mediaClass == "Video/Source";
}

void initPipewireOnce() {
  static std::once_flag once;
  std::call_once(once, [] { pw_init(nullptr, nullptr); });
}

int64_t nanosUntil(Deadline deadline) {
  const auto left = deadline - std::chrono::steady_clock::now();
  return std::max<int64_t>(0, std::chrono::duration_cast<std::chrono::nanoseconds>(left).count());
}

// Holds the thread loop's lock: the loop's thread runs every PipeWire callback under it, so
// whoever holds it may touch the PipeWire objects and the state the callbacks write.
class LoopLock {
 public:
  explicit LoopLock(pw_thread_loop* loop) : loop_(loop) { pw_thread_loop_lock(loop_); }
  ~LoopLock() { pw_thread_loop_unlock(loop_); }
  LoopLock(const LoopLock&) = delete;
  LoopLock& operator=(const LoopLock&) = delete;

 private:
  pw_thread_loop* loop_;
};

// What the registry says about a node.
struct NodeFacts {
  std::string mediaClass;
  std::string serial;
};

class PipewireConsumer;

// The stream that follows one node. Lives in the consumer's map and is touched only on the
// loop's thread or with the loop locked.
struct FollowedStream {
  PipewireConsumer* owner = nullptr;
  uint32_t nodeId = 0;
  // Ids are reused once a node is gone; the serial tells this node from a later one.
  std::string serial;
  StreamPtr stream;
  // Declared after the stream: removed before the stream is destroyed.
  HookOwner listener;
  std::optional<StreamFormat> format;
  pw_stream_state state = PW_STREAM_STATE_UNCONNECTED;
};

class PipewireConsumer final : public PipewireFrames {
 public:
  PipewireConsumer() = default;
  PipewireConsumer(const PipewireConsumer&) = delete;
  PipewireConsumer& operator=(const PipewireConsumer&) = delete;
  ~PipewireConsumer() override;

  bool start(Deadline deadline);

  bool follow(uint32_t nodeId, Deadline deadline) override;
  std::optional<Image> latest(uint32_t nodeId, Deadline deadline) override { return frames_.latest(nodeId, deadline); }
  uint64_t framesReceived(uint32_t nodeId) override { return frames_.framesReceived(nodeId); }

 private:
  // Callbacks, on the loop's thread.
  static void onCoreDone(void* data, uint32_t id, int seq);
  static void onCoreError(void* data, uint32_t id, int seq, int res, const char* message);
  static void onGlobal(void* data, uint32_t id, uint32_t permissions, const char* type, uint32_t version,
                       const spa_dict* props);
  static void onGlobalRemove(void* data, uint32_t id);
  static void onStreamStateChanged(void* data, pw_stream_state old, pw_stream_state state, const char* error);
  static void onStreamParamChanged(void* data, uint32_t id, const spa_pod* param);
  static void onStreamProcess(void* data);

  static const pw_core_events CORE_EVENTS;
  static const pw_registry_events REGISTRY_EVENTS;
  static const pw_stream_events STREAM_EVENTS;

  void wake() { pw_thread_loop_signal(loop_.get(), false); }
  // With the loop locked, from another thread: waits (releasing the lock meanwhile) until
  // `done` holds or the deadline passes; tells whether it holds.
  template <typename Done>
  bool waitLocked(Deadline deadline, Done done);
  // With the loop locked: every event the daemon sent before now has been handled.
  bool roundTrip(Deadline deadline);
  bool startStream(FollowedStream& followed, const NodeFacts& facts);
  void takeNewestBuffer(FollowedStream& followed);

  // First: the callbacks publish here until the loop stops.
  LatestFrames frames_;
  ThreadLoopPtr loop_;
  ContextPtr context_;
  CorePtr core_;
  HookOwner coreListener_;
  RegistryPtr registry_;
  HookOwner registryListener_;
  // The state below belongs to the loop's lock.
  int lastDoneSeq_ = 0;
  std::map<uint32_t, NodeFacts> nodes_;
  std::map<uint32_t, std::unique_ptr<FollowedStream>> streams_;
};

const pw_core_events PipewireConsumer::CORE_EVENTS = [] {
  pw_core_events events{};
  events.version = PW_VERSION_CORE_EVENTS;
  events.done = onCoreDone;
  events.error = onCoreError;
  return events;
}();

const pw_registry_events PipewireConsumer::REGISTRY_EVENTS = [] {
  pw_registry_events events{};
  events.version = PW_VERSION_REGISTRY_EVENTS;
  events.global = onGlobal;
  events.global_remove = onGlobalRemove;
  return events;
}();

const pw_stream_events PipewireConsumer::STREAM_EVENTS = [] {
  pw_stream_events events{};
  events.version = PW_VERSION_STREAM_EVENTS;
  events.state_changed = onStreamStateChanged;
  events.param_changed = onStreamParamChanged;
  events.process = onStreamProcess;
  return events;
}();

PipewireConsumer::~PipewireConsumer() {
  if (!loop_) return;
  // Joins the loop's thread: no callback runs from here on, so nothing below needs the lock.
  pw_thread_loop_stop(loop_.get());
  streams_.clear();
  registryListener_.reset();
  registry_.reset();
  coreListener_.reset();
  core_.reset();
  context_.reset();
  loop_.reset();
}

bool PipewireConsumer::start(Deadline deadline) {
  initPipewireOnce();
  loop_.reset(pw_thread_loop_new("deskhand-pw", nullptr));
  if (!loop_) return false;
  context_.reset(pw_context_new(pw_thread_loop_get_loop(loop_.get()), nullptr, 0));
  if (!context_ || pw_thread_loop_start(loop_.get()) < 0) return false;

  LoopLock lock(loop_.get());
  PropertiesPtr properties(pw_properties_new(PW_KEY_APP_NAME, "deskhand", nullptr));
  // The remote is the default one: PIPEWIRE_REMOTE, else pipewire-0 in the runtime folder.
  core_.reset(pw_context_connect(context_.get(), properties.release(), 0));
  if (!core_) return false;
  pw_core_add_listener(core_.get(), coreListener_.get(), &CORE_EVENTS, this);
  registry_.reset(pw_core_get_registry(core_.get(), PW_VERSION_REGISTRY, 0));
  if (!registry_) return false;
  pw_registry_add_listener(registry_.get(), registryListener_.get(), &REGISTRY_EVENTS, this);
  // A daemon that takes the connection but never answers is no daemon.
  return roundTrip(deadline);
}

template <typename Done>
bool PipewireConsumer::waitLocked(Deadline deadline, Done done) {
  while (!done()) {
    const int64_t left = nanosUntil(deadline);
    if (left == 0) return false;
    timespec until{};
    pw_thread_loop_get_time(loop_.get(), &until, left);
    pw_thread_loop_timed_wait_full(loop_.get(), &until);
  }
  return true;
}

bool PipewireConsumer::roundTrip(Deadline deadline) {
  const int seq = pw_core_sync(core_.get(), PW_ID_CORE, 0);
  if (seq < 0) return false;
  // Answers come in the order of the requests, so a later one answered covers this one.
  waitLocked(deadline, [&] { return frames_.daemonLost() || lastDoneSeq_ - seq >= 0; });
  return !frames_.daemonLost() && lastDoneSeq_ - seq >= 0;
}

bool PipewireConsumer::follow(uint32_t nodeId, Deadline deadline) {
  LoopLock lock(loop_.get());
  if (frames_.daemonLost()) return false;
  // The registry catches up first: the node may have been announced a moment ago, or its id
  // may have passed from a node that just went to a new one.
  if (!roundTrip(deadline)) return false;
  auto facts = nodes_.find(nodeId);
  if (facts == nodes_.end() || !producesVideo(facts->second.mediaClass)) return false;
  auto existing = streams_.find(nodeId);
  if (existing != streams_.end()) {
    if (existing->second->serial == facts->second.serial && frames_.following(nodeId)) return true;
    frames_.end(nodeId);
    streams_.erase(existing);
  }

  auto followed = std::make_unique<FollowedStream>();
  followed->owner = this;
  followed->nodeId = nodeId;
  followed->serial = facts->second.serial;
  FollowedStream* mine = followed.get();
  streams_[nodeId] = std::move(followed);
  frames_.follow(nodeId);
  // Another thread's follow may replace this stream while the lock is released in the wait.
  auto stillMine = [&] {
    auto found = streams_.find(nodeId);
    return found != streams_.end() && found->second.get() == mine;
  };
  const bool started = startStream(*mine, facts->second);
  if (started) {
    waitLocked(deadline, [&] {
      return !stillMine() || !frames_.following(nodeId) || mine->state == PW_STREAM_STATE_PAUSED ||
             mine->state == PW_STREAM_STATE_STREAMING;
    });
    if (!stillMine()) return frames_.following(nodeId);
  }
  const bool settled = mine->state == PW_STREAM_STATE_PAUSED || mine->state == PW_STREAM_STATE_STREAMING;
  if (started && settled && frames_.following(nodeId)) return true;
  frames_.end(nodeId);
  streams_.erase(nodeId);
  return false;
}

bool PipewireConsumer::startStream(FollowedStream& followed, const NodeFacts& facts) {
  // The node is named by its serial, which PipeWire never reuses, so a node that went away
  // cannot be mistaken for a newer one with the same id.
  PropertiesPtr properties(pw_properties_new(PW_KEY_MEDIA_TYPE, "Video", PW_KEY_MEDIA_CATEGORY, "Capture",
                                             PW_KEY_MEDIA_ROLE, "Screen", PW_KEY_TARGET_OBJECT, facts.serial.c_str(),
                                             nullptr));
  if (!properties) return false;
  followed.stream.reset(pw_stream_new(core_.get(), "deskhand-screen", properties.release()));
  if (!followed.stream) return false;
  pw_stream_add_listener(followed.stream.get(), followed.listener.get(), &STREAM_EVENTS, &followed);

  uint8_t space[1024];
  spa_pod_builder builder{};
  spa_pod_builder_init(&builder, space, sizeof(space));
  const spa_pod* params[] = {buildEnumFormat(builder)};
  // Never linked to anything but this node: no automatic fallback when it goes away.
  const auto flags = static_cast<pw_stream_flags>(PW_STREAM_FLAG_AUTOCONNECT | PW_STREAM_FLAG_MAP_BUFFERS |
                                                  PW_STREAM_FLAG_DONT_RECONNECT);
  return pw_stream_connect(followed.stream.get(), PW_DIRECTION_INPUT, PW_ID_ANY, flags, params, 1) >= 0;
}

void PipewireConsumer::onCoreDone(void* data, uint32_t id, int seq) {
  auto* self = static_cast<PipewireConsumer*>(data);
  if (id != PW_ID_CORE) return;
  self->lastDoneSeq_ = seq;
  self->wake();
}

void PipewireConsumer::onCoreError(void* data, uint32_t id, int /*seq*/, int res, const char* /*message*/) {
  auto* self = static_cast<PipewireConsumer*>(data);
  // A broken connection is reported on the core; errors of one stream reach that stream.
  if (id != PW_ID_CORE || res != -EPIPE) return;
  self->frames_.loseDaemon();
  self->wake();
}

void PipewireConsumer::onGlobal(void* data, uint32_t id, uint32_t /*permissions*/, const char* type,
                                uint32_t /*version*/, const spa_dict* props) {
  auto* self = static_cast<PipewireConsumer*>(data);
  if (type == nullptr || std::strcmp(type, PW_TYPE_INTERFACE_Node) != 0 || props == nullptr) return;
  const char* mediaClass = spa_dict_lookup(props, PW_KEY_MEDIA_CLASS);
  const char* serial = spa_dict_lookup(props, PW_KEY_OBJECT_SERIAL);
  if (mediaClass == nullptr || serial == nullptr) return;
  self->nodes_[id] = NodeFacts{mediaClass, serial};
}

void PipewireConsumer::onGlobalRemove(void* data, uint32_t id) {
  auto* self = static_cast<PipewireConsumer*>(data);
  self->nodes_.erase(id);
  // The monitor's stream stopped: its last frame is no longer the monitor's picture.
  if (self->streams_.contains(id)) {
    self->frames_.end(id);
    self->wake();
  }
}

void PipewireConsumer::onStreamStateChanged(void* data, pw_stream_state /*old*/, pw_stream_state state,
                                            const char* /*error*/) {
  auto* followed = static_cast<FollowedStream*>(data);
  followed->state = state;
  if (state == PW_STREAM_STATE_ERROR || state == PW_STREAM_STATE_UNCONNECTED) {
    followed->owner->frames_.end(followed->nodeId);
  }
  followed->owner->wake();
}

void PipewireConsumer::onStreamParamChanged(void* data, uint32_t id, const spa_pod* param) {
  auto* followed = static_cast<FollowedStream*>(data);
  if (id != SPA_PARAM_Format) return;
  followed->format = readStreamFormat(param);
  if (!followed->format) return;
  uint8_t space[1024];
  spa_pod_builder builder{};
  spa_pod_builder_init(&builder, space, sizeof(space));
  const spa_pod* params[] = {buildBuffers(builder), buildHeaderMeta(builder), buildCropMeta(builder)};
  pw_stream_update_params(followed->stream.get(), params, 3);
}

void PipewireConsumer::onStreamProcess(void* data) {
  auto* followed = static_cast<FollowedStream*>(data);
  followed->owner->takeNewestBuffer(*followed);
}

void PipewireConsumer::takeNewestBuffer(FollowedStream& followed) {
  // Only the newest buffer matters: older ones go straight back.
  pw_buffer* newest = nullptr;
  while (pw_buffer* buffer = pw_stream_dequeue_buffer(followed.stream.get())) {
    if (newest != nullptr) pw_stream_queue_buffer(followed.stream.get(), newest);
    newest = buffer;
  }
  if (newest == nullptr) return;

  std::optional<Image> frame;
  const spa_buffer* buffer = newest->buffer;
  if (followed.format && buffer != nullptr && buffer->n_datas >= 1) {
    const spa_data& plane = buffer->datas[0];
    const auto* header = static_cast<const spa_meta_header*>(
        spa_buffer_find_meta_data(buffer, SPA_META_Header, sizeof(spa_meta_header)));
    const bool mappable = (plane.type == SPA_DATA_MemFd || plane.type == SPA_DATA_MemPtr) && plane.data != nullptr;
    const bool corrupted = (header != nullptr && (header->flags & SPA_META_HEADER_FLAG_CORRUPTED) != 0) ||
                           plane.chunk == nullptr || (plane.chunk->flags & SPA_CHUNK_FLAG_CORRUPTED) != 0;
    if (mappable && !corrupted) {
      std::optional<PixelRect> crop;
      const auto* region = static_cast<const spa_meta_region*>(
          spa_buffer_find_meta_data(buffer, SPA_META_VideoCrop, sizeof(spa_meta_region)));
      if (region != nullptr && spa_meta_region_is_valid(region)) {
        crop = PixelRect{region->region.position.x, region->region.position.y, region->region.size.width,
                         region->region.size.height};
      }
      const StreamBuffer view{std::span(static_cast<const uint8_t*>(plane.data), plane.maxsize), plane.chunk->offset,
                              plane.chunk->size, plane.chunk->stride};
      frame = copyFrame(view, followed.format->width, followed.format->height, crop, followed.format->order);
    }
  }
  pw_stream_queue_buffer(followed.stream.get(), newest);
  if (frame) frames_.publish(followed.nodeId, std::move(*frame));
}

}  // namespace

std::unique_ptr<PipewireFrames> PipewireFrames::connect(Deadline deadline) {
  auto consumer = std::make_unique<PipewireConsumer>();
  if (!consumer->start(deadline)) return nullptr;
  return consumer;
}

}  // namespace deskhand::platform::linuxdesk::gnome
