#include "deskhand/platform/linux/wayland/screencopy.h"

#include <sys/mman.h>
#include <unistd.h>
#include <wayland-client.h>

#include <cstring>
#include <limits>
#include <vector>

#include "deskhand/image/limits.h"
#include "wlr-screencopy-unstable-v1-client-protocol.h"

namespace deskhand::platform::linuxdesk::wayland {
namespace {

constexpr uint32_t FLAG_Y_INVERT = 1;

struct FrameState {
  bool bufferOffered = false;
  bool bufferDone = false;
  uint32_t format = 0;
  uint32_t width = 0;
  uint32_t height = 0;
  uint32_t stride = 0;
  uint32_t flags = 0;
  bool ready = false;
  bool failed = false;
};

void onBuffer(void* data, zwlr_screencopy_frame_v1*, uint32_t format, uint32_t width, uint32_t height,
              uint32_t stride) {
  auto* state = static_cast<FrameState*>(data);
  if (state->bufferOffered) return;  // the first shared-memory offer is the one we take
  state->bufferOffered = true;
  state->format = format;
  state->width = width;
  state->height = height;
  state->stride = stride;
}
void onFlags(void* data, zwlr_screencopy_frame_v1*, uint32_t flags) { static_cast<FrameState*>(data)->flags = flags; }
void onReady(void* data, zwlr_screencopy_frame_v1*, uint32_t, uint32_t, uint32_t) {
  static_cast<FrameState*>(data)->ready = true;
}
void onFailed(void* data, zwlr_screencopy_frame_v1*) { static_cast<FrameState*>(data)->failed = true; }
void onDamage(void*, zwlr_screencopy_frame_v1*, uint32_t, uint32_t, uint32_t, uint32_t) {}
void onDmabuf(void*, zwlr_screencopy_frame_v1*, uint32_t, uint32_t, uint32_t) {}
void onBufferDone(void* data, zwlr_screencopy_frame_v1*) { static_cast<FrameState*>(data)->bufferDone = true; }

constexpr zwlr_screencopy_frame_v1_listener FRAME_LISTENER{onBuffer, onFlags,  onReady,     onFailed,
                                                           onDamage, onDmabuf, onBufferDone};

// Byte order in memory of the little-endian DRM formats wl_shm names.
std::optional<PixelLayout> layoutOf(uint32_t format) {
  switch (format) {
    case WL_SHM_FORMAT_ARGB8888:
    case WL_SHM_FORMAT_XRGB8888: return PixelLayout::Bgrx;
    case WL_SHM_FORMAT_ABGR8888:
    case WL_SHM_FORMAT_XBGR8888: return PixelLayout::Rgbx;
    default: return std::nullopt;
  }
}

// The frame object and the shared-memory buffer of one capture; both destroyed with it.
class Capture {
 public:
  Capture(zwlr_screencopy_frame_v1* frame) : frame_(frame) {}
  ~Capture() {
    if (buffer_) wl_buffer_destroy(buffer_);
    if (frame_) zwlr_screencopy_frame_v1_destroy(frame_);
    if (fd_ >= 0) close(fd_);
    if (mapping_) munmap(mapping_, size_);
  }
  Capture(const Capture&) = delete;
  Capture& operator=(const Capture&) = delete;

  bool makeBuffer(wl_shm* shm, const FrameState& state) {
    size_ = static_cast<size_t>(state.stride) * state.height;
    fd_ = memfd_create("deskhand-capture", MFD_CLOEXEC);
    if (fd_ < 0 || ftruncate(fd_, static_cast<off_t>(size_)) != 0) return false;
    void* mapping = mmap(nullptr, size_, PROT_READ | PROT_WRITE, MAP_SHARED, fd_, 0);
    if (mapping == MAP_FAILED) return false;
    mapping_ = mapping;
    wl_shm_pool* pool = wl_shm_create_pool(shm, fd_, static_cast<int32_t>(size_));
    buffer_ = wl_shm_pool_create_buffer(pool, 0, static_cast<int32_t>(state.width), static_cast<int32_t>(state.height),
                                        static_cast<int32_t>(state.stride), state.format);
    wl_shm_pool_destroy(pool);
    return buffer_ != nullptr;
  }
  zwlr_screencopy_frame_v1* frame() const { return frame_; }
  wl_buffer* buffer() const { return buffer_; }

  // Hands the mapping over to a picture that unmaps it when the last reference goes.
  std::shared_ptr<const uint8_t> takePixels() {
    const size_t size = size_;
    void* mapping = std::exchange(mapping_, nullptr);
    return std::shared_ptr<const uint8_t>(static_cast<const uint8_t*>(mapping), [size](const uint8_t* pixels) {
      munmap(const_cast<uint8_t*>(pixels), size);
    });
  }

 private:
  zwlr_screencopy_frame_v1* frame_;
  wl_buffer* buffer_ = nullptr;
  int fd_ = -1;
  void* mapping_ = nullptr;
  size_t size_ = 0;
};

Image flipped(const Image& image) {
  std::vector<uint8_t> rows(static_cast<size_t>(image.width * 4 * image.height));
  const auto rowBytes = static_cast<size_t>(image.width * 4);
  for (int64_t row = 0; row < image.height; ++row) {
    std::memcpy(rows.data() + static_cast<size_t>(row) * rowBytes,
                image.pixels.get() + (image.height - 1 - row) * image.stride, rowBytes);
  }
  return makeImage(image.width, image.height, image.layout, std::move(rows));
}

}  // namespace

std::optional<Image> captureOutput(WaylandSession& session, wl_output* output, Deadline deadline) {
  if (!session.healthy() || !output) return std::nullopt;
  FrameState state;
  Capture capture(zwlr_screencopy_manager_v1_capture_output(session.screencopy(), 0, output));
  zwlr_screencopy_frame_v1_add_listener(capture.frame(), &FRAME_LISTENER, &state);
  // Before version 3 the offer is complete with its one buffer event.
  const bool announcesDone = session.screencopyVersion() >= 3;
  if (!session.dispatchUntil(
          [&] { return state.failed || (state.bufferOffered && (state.bufferDone || !announcesDone)); }, deadline) ||
      state.failed) {
    return std::nullopt;
  }
  const auto layout = layoutOf(state.format);
  if (!layout || state.width == 0 || state.height == 0 || state.stride < state.width * 4 ||
      state.width > image::MAX_INPUT_SIDE || state.height > image::MAX_INPUT_SIDE ||
      static_cast<int64_t>(state.stride) * state.height > image::MAX_INPUT_BYTES) {
    return std::nullopt;
  }
  if (!capture.makeBuffer(session.shm(), state)) return std::nullopt;
  zwlr_screencopy_frame_v1_copy(capture.frame(), capture.buffer());
  if (!session.dispatchUntil([&] { return state.ready || state.failed; }, deadline) || !state.ready) {
    return std::nullopt;
  }
  Image image{state.width, state.height, state.stride, *layout, capture.takePixels()};
  if (state.flags & FLAG_Y_INVERT) return flipped(image);
  return image;
}

}  // namespace deskhand::platform::linuxdesk::wayland
