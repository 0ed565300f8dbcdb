#include "deskhand/platform/linux/gnome/pipewire_frame_copy.h"

#include <algorithm>
#include <cstring>
#include <memory>

namespace deskhand::platform::linuxdesk::gnome {

namespace {

constexpr int64_t BYTES_PER_PIXEL = 4;

// Where blue, green and red sit in a source pixel of each order.
struct ChannelPlaces {
  uint8_t blue;
  uint8_t green;
  uint8_t red;
};

ChannelPlaces channelPlaces(StreamPixelOrder order) {
  switch (order) {
    case StreamPixelOrder::Bgrx: return {0, 1, 2};
    case StreamPixelOrder::Rgbx: return {2, 1, 0};
    case StreamPixelOrder::Xrgb: return {3, 2, 1};
    case StreamPixelOrder::Xbgr: return {1, 2, 3};
  }
  return {0, 1, 2};
}

}  // namespace

void convertToBgrx(const uint8_t* source, uint8_t* target, size_t pixels, StreamPixelOrder order) {
  if (order == StreamPixelOrder::Bgrx) {
    std::memcpy(target, source, pixels * BYTES_PER_PIXEL);
    return;
  }
  const ChannelPlaces places = channelPlaces(order);
  for (size_t i = 0; i < pixels; ++i) {
    const uint8_t* in = source + i * BYTES_PER_PIXEL;
    uint8_t* out = target + i * BYTES_PER_PIXEL;
    out[0] = in[places.blue];
    out[1] = in[places.green];
    out[2] = in[places.red];
    out[3] = 255;
  }
}

PixelRect visibleRect(int64_t frameWidth, int64_t frameHeight, std::optional<PixelRect> crop) {
  const PixelRect whole{0, 0, frameWidth, frameHeight};
  if (!crop || crop->width <= 0 || crop->height <= 0) return whole;
  const int64_t left = std::max<int64_t>(crop->x, 0);
  const int64_t top = std::max<int64_t>(crop->y, 0);
  const int64_t right = std::min(crop->x + crop->width, frameWidth);
  const int64_t bottom = std::min(crop->y + crop->height, frameHeight);
  if (right <= left || bottom <= top) return whole;
  return {left, top, right - left, bottom - top};
}

std::optional<Image> copyFrame(const StreamBuffer& buffer, int64_t frameWidth, int64_t frameHeight,
                               std::optional<PixelRect> crop, StreamPixelOrder order) {
  if (frameWidth <= 0 || frameHeight <= 0 || buffer.mapped.empty() || buffer.chunkSize == 0) return std::nullopt;
  const int64_t mappedSize = static_cast<int64_t>(buffer.mapped.size());
  const int64_t offset = static_cast<int64_t>(buffer.chunkOffset) % mappedSize;
  // The valid bytes never wrap around the end of the mapping for a picture.
  const int64_t validEnd = offset + static_cast<int64_t>(buffer.chunkSize);
  if (validEnd > mappedSize) return std::nullopt;
  const int64_t stride = buffer.chunkStride == 0 ? frameWidth * BYTES_PER_PIXEL : buffer.chunkStride;
  if (stride < frameWidth * BYTES_PER_PIXEL) return std::nullopt;

  const PixelRect visible = visibleRect(frameWidth, frameHeight, crop);
  const int64_t first = offset + visible.y * stride + visible.x * BYTES_PER_PIXEL;
  const int64_t end = first + (visible.height - 1) * stride + visible.width * BYTES_PER_PIXEL;
  if (end > validEnd) return std::nullopt;

  const int64_t rowBytes = visible.width * BYTES_PER_PIXEL;
  // Every byte is written below: no zero-filling pass over a picture of several megabytes.
  auto pixels = std::make_shared_for_overwrite<uint8_t[]>(static_cast<size_t>(rowBytes * visible.height));
  for (int64_t row = 0; row < visible.height; ++row) {
    convertToBgrx(buffer.mapped.data() + first + row * stride, pixels.get() + row * rowBytes,
                  static_cast<size_t>(visible.width), order);
  }
  return Image{visible.width, visible.height, rowBytes, PixelLayout::Bgrx,
               std::shared_ptr<const uint8_t>(pixels, pixels.get())};
}

}  // namespace deskhand::platform::linuxdesk::gnome
