#include "deskhand/platform/linux/x11_capture_pixels.h"

#include <xcb/shm.h>

#include <algorithm>
#include <bit>
#include <cstring>
#include <vector>

namespace deskhand::platform::linuxdesk::x11 {
namespace {

constexpr uint32_t NATIVE_RED = 0xff0000;
constexpr uint32_t NATIVE_GREEN = 0x00ff00;
constexpr uint32_t NATIVE_BLUE = 0x0000ff;

// 32 bits per pixel, least significant byte first, 8 bits per channel: bytes B, G, R, X (or A)
// in memory, which is what every current X server on a little-endian machine sends.
bool isNativeBgrx(const PixelFormat& format) {
  return format.bitsPerPixel == 32 && !format.msbFirst && format.redMask == NATIVE_RED &&
         format.greenMask == NATIVE_GREEN && format.blueMask == NATIVE_BLUE;
}

int64_t rowBytes(const PixelFormat& format, int64_t width) {
  int64_t bits = width * format.bitsPerPixel;
  int64_t pad = format.scanlinePad == 0 ? 32 : format.scanlinePad;
  return (bits + pad - 1) / pad * pad / 8;
}

uint32_t readPixel(const uint8_t* p, const PixelFormat& format) {
  switch (format.bitsPerPixel) {
    case 8: return p[0];
    case 16: return format.msbFirst ? (uint32_t(p[0]) << 8 | p[1]) : (uint32_t(p[1]) << 8 | p[0]);
    case 24:
      return format.msbFirst ? (uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2])
                             : (uint32_t(p[2]) << 16 | uint32_t(p[1]) << 8 | p[0]);
    case 32:
      return format.msbFirst ? (uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3])
                             : (uint32_t(p[3]) << 24 | uint32_t(p[2]) << 16 | uint32_t(p[1]) << 8 | p[0]);
    default: return 0;
  }
}

// The channel under `mask`, scaled to 8 bits.
uint8_t channel(uint32_t pixel, uint32_t mask) {
  if (mask == 0) return 0;
  int shift = std::countr_zero(mask);
  int bits = std::popcount(mask);
  uint32_t value = (pixel & mask) >> shift;
  uint32_t maximum = (bits >= 32) ? 0xffffffffu : ((1u << bits) - 1);
  return static_cast<uint8_t>((uint64_t(value) * 255 + maximum / 2) / maximum);
}

std::vector<uint8_t> convertToBgrx(const uint8_t* source, int64_t stride, int64_t width, int64_t height,
                                   const PixelFormat& format) {
  std::vector<uint8_t> out(static_cast<size_t>(width * height * 4));
  uint32_t depthMask = format.depth >= 32 ? 0xffffffffu : ((1u << format.depth) - 1);
  uint32_t alphaMask = format.depth == 32 ? depthMask & ~(format.redMask | format.greenMask | format.blueMask) : 0;
  int bytesPerPixel = format.bitsPerPixel / 8;
  for (int64_t y = 0; y < height; ++y) {
    const uint8_t* row = source + y * stride;
    uint8_t* target = out.data() + y * width * 4;
    for (int64_t x = 0; x < width; ++x) {
      uint32_t pixel = readPixel(row + x * bytesPerPixel, format);
      target[x * 4 + 0] = channel(pixel, format.blueMask);
      target[x * 4 + 1] = channel(pixel, format.greenMask);
      target[x * 4 + 2] = channel(pixel, format.redMask);
      target[x * 4 + 3] = alphaMask != 0 ? channel(pixel, alphaMask) : 0xff;
    }
  }
  return out;
}

// Wraps raw ZPixmap bytes owned by `owner` as a BGRX image, converting only when the server's
// layout differs.
Image wrapRaw(std::shared_ptr<const void> owner, const uint8_t* bytes, const PixelRect& rect,
              const PixelFormat& format) {
  int64_t stride = rowBytes(format, rect.width);
  if (isNativeBgrx(format)) {
    return Image{rect.width, rect.height, stride, PixelLayout::Bgrx,
                 std::shared_ptr<const uint8_t>(std::move(owner), bytes)};
  }
  return makeImage(rect.width, rect.height, PixelLayout::Bgrx,
                   convertToBgrx(bytes, stride, rect.width, rect.height, format));
}

bool supported(const PixelFormat& format) {
  return format.bitsPerPixel == 8 || format.bitsPerPixel == 16 || format.bitsPerPixel == 24 ||
         format.bitsPerPixel == 32;
}

}  // namespace

PixelRect intersect(const PixelRect& a, const PixelRect& b) {
  int64_t left = std::max(a.x, b.x);
  int64_t top = std::max(a.y, b.y);
  int64_t right = std::min(a.x + a.width, b.x + b.width);
  int64_t bottom = std::min(a.y + a.height, b.y + b.height);
  return PixelRect{left, top, std::max<int64_t>(0, right - left), std::max<int64_t>(0, bottom - top)};
}

std::optional<Image> readDrawable(X11CaptureSession& session, xcb_drawable_t drawable, const PixelRect& rect,
                                  const PixelFormat& format, bool allowShm) {
  if (rect.empty() || !supported(format) || rect.x < INT16_MIN || rect.y < INT16_MIN || rect.x > INT16_MAX ||
      rect.y > INT16_MAX || rect.width > UINT16_MAX || rect.height > UINT16_MAX) {
    return std::nullopt;
  }
  xcb_connection_t* connection = session.connection();
  auto x = static_cast<int16_t>(rect.x);
  auto y = static_cast<int16_t>(rect.y);
  auto width = static_cast<uint16_t>(rect.width);
  auto height = static_cast<uint16_t>(rect.height);
  size_t bytes = static_cast<size_t>(rowBytes(format, rect.width) * rect.height);

  if (allowShm) {
    if (auto target = session.freeShmSegment(bytes)) {
      auto cookie = xcb_shm_get_image(connection, drawable, x, y, width, height, ~0u, XCB_IMAGE_FORMAT_Z_PIXMAP,
                                      target->segment, 0);
      XcbReply<xcb_shm_get_image_reply_t> reply(xcb_shm_get_image_reply(connection, cookie, nullptr));
      if (!reply) return std::nullopt;
      return wrapRaw(target->memory, target->memory->data(), rect, format);
    }
  }
  auto cookie = xcb_get_image(connection, XCB_IMAGE_FORMAT_Z_PIXMAP, drawable, x, y, width, height, ~0u);
  std::shared_ptr<xcb_get_image_reply_t> reply(xcb_get_image_reply(connection, cookie, nullptr), FreeDeleter{});
  if (!reply || static_cast<size_t>(xcb_get_image_data_length(reply.get())) < bytes) return std::nullopt;
  const uint8_t* data = xcb_get_image_data(reply.get());
  return wrapRaw(std::move(reply), data, rect, format);
}

Image placeOnBlack(const Image& part, int64_t x, int64_t y, int64_t width, int64_t height) {
  Canvas canvas(width, height);
  canvas.paint(part, x, y, false);
  return std::move(canvas).toImage();
}

void Canvas::paint(const Image& part, int64_t x, int64_t y, bool blendAlpha) {
  PixelRect visible = intersect(PixelRect{x, y, part.width, part.height}, PixelRect{0, 0, width, height});
  if (visible.empty() || !part.pixels) return;
  for (int64_t row = 0; row < visible.height; ++row) {
    const uint8_t* source = part.pixels.get() + (visible.y - y + row) * part.stride + (visible.x - x) * 4;
    uint8_t* target = bytes.data() + ((visible.y + row) * width + visible.x) * 4;
    if (!blendAlpha) {
      std::memcpy(target, source, static_cast<size_t>(visible.width * 4));
      continue;
    }
    for (int64_t i = 0; i < visible.width; ++i) {
      uint32_t alpha = source[i * 4 + 3];
      for (int c = 0; c < 3; ++c) {
        uint32_t under = target[i * 4 + c];
        target[i * 4 + c] =
            static_cast<uint8_t>(std::min<uint32_t>(255, source[i * 4 + c] + (under * (255 - alpha) + 127) / 255));
      }
    }
  }
}

Image Canvas::toImage() && { return makeImage(width, height, PixelLayout::Bgrx, std::move(bytes)); }

Image resample(const Image& source, int64_t width, int64_t height) {
  std::vector<uint8_t> out(static_cast<size_t>(width * height * 4));
  if (source.width <= 0 || source.height <= 0 || !source.pixels) {
    return makeImage(width, height, PixelLayout::Bgrx, std::move(out));
  }
  // Source span [first, last) of each target column and row: at least one source pixel, so a
  // stretch repeats pixels and a shrink averages them.
  auto spans = [](int64_t from, int64_t to) {
    std::vector<std::pair<int64_t, int64_t>> result(static_cast<size_t>(to));
    for (int64_t i = 0; i < to; ++i) {
      int64_t first = i * from / to;
      int64_t last = std::max(first + 1, (i + 1) * from / to);
      result[static_cast<size_t>(i)] = {first, std::min(last, from)};
    }
    return result;
  };
  auto columns = spans(source.width, width);
  auto rows = spans(source.height, height);
  const uint8_t* pixels = source.pixels.get();
  for (int64_t y = 0; y < height; ++y) {
    auto [top, bottom] = rows[static_cast<size_t>(y)];
    for (int64_t x = 0; x < width; ++x) {
      auto [left, right] = columns[static_cast<size_t>(x)];
      uint64_t sum[3] = {0, 0, 0};
      for (int64_t sy = top; sy < bottom; ++sy) {
        const uint8_t* row = pixels + sy * source.stride;
        for (int64_t sx = left; sx < right; ++sx) {
          for (int c = 0; c < 3; ++c) sum[c] += row[sx * 4 + c];
        }
      }
      uint64_t count = static_cast<uint64_t>((bottom - top) * (right - left));
      uint8_t* target = out.data() + (y * width + x) * 4;
      for (int c = 0; c < 3; ++c) target[c] = static_cast<uint8_t>((sum[c] + count / 2) / count);
      target[3] = 0xff;
    }
  }
  // The source may be RGBX: averaging keeps each byte in its place, so the layout carries over.
  return makeImage(width, height, source.layout, std::move(out));
}

}  // namespace deskhand::platform::linuxdesk::x11
