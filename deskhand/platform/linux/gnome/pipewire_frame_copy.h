#pragma once
// Copying one screen-cast buffer out of PipeWire's memory: the byte orders a stream may deliver,
// and the checked copy of the buffer's visible rows (chunk offset and stride, crop region) into a
// fresh, tightly packed B, G, R, X picture. No PipeWire type here, so it is tested without one.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

#include "deskhand/platform/screen.h"

namespace deskhand::platform::linuxdesk::gnome {

// Byte order of one 4-byte pixel in a stream's memory; an alpha byte counts as padding (the
// screen is opaque), so BGRA is read as Bgrx and so on.
enum class StreamPixelOrder : uint8_t { Bgrx, Rgbx, Xrgb, Xbgr };

// Writes `pixels` pixels from `source` (in `order`) to `target` as B, G, R, X. The fourth byte
// is copied as it is for Bgrx and written as 255 otherwise. The ranges must not overlap.
void convertToBgrx(const uint8_t* source, uint8_t* target, size_t pixels, StreamPixelOrder order);

// A rectangle of pixels, top-left corner and size.
struct PixelRect {
  int64_t x = 0;
  int64_t y = 0;
  int64_t width = 0;
  int64_t height = 0;
};

// The part of a frame to deliver: the crop region clipped to the frame, or the whole frame when
// there is no crop region, it is empty or it lies wholly outside the frame.
PixelRect visibleRect(int64_t frameWidth, int64_t frameHeight, std::optional<PixelRect> crop);

// One buffer as the stream hands it over: the whole mapped memory and where the valid bytes
// lie in it. An offset is taken modulo the mapping's size; a stride of 0 means rows packed
// at 4 bytes a pixel.
struct StreamBuffer {
  std::span<const uint8_t> mapped;
  uint32_t chunkOffset = 0;
  uint32_t chunkSize = 0;
  int32_t chunkStride = 0;
};

// The frame's visible part as a new packed Bgrx image. Absent when the frame has no pixels or
// any row of the visible part would be read outside the chunk's valid bytes (an empty chunk
// or a negative or too small stride is refused that way).
std::optional<Image> copyFrame(const StreamBuffer& buffer, int64_t frameWidth, int64_t frameHeight,
                               std::optional<PixelRect> crop, StreamPixelOrder order);

}  // namespace deskhand::platform::linuxdesk::gnome
