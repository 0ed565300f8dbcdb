#pragma once
// Reading rectangles of X drawables into BGRX pictures, and the pixel work around it: format
// conversion, placing a partial read on a black canvas, resampling to an exact size.

#include <xcb/xcb.h>

#include <cstdint>
#include <optional>

#include "deskhand/platform/linux/x11_capture_session.h"
#include "deskhand/platform/screen.h"

namespace deskhand::platform::linuxdesk::x11 {

// A rectangle of whole pixels; which space it is in is said wherever one is used.
struct PixelRect {
  int64_t x = 0;
  int64_t y = 0;
  int64_t width = 0;
  int64_t height = 0;
  bool empty() const { return width <= 0 || height <= 0; }
};

PixelRect intersect(const PixelRect& a, const PixelRect& b);

// Reads `rect` (in the drawable's own coordinates, wholly inside it) of a drawable whose pixels
// have `format`, as a BGRX picture. Uses shared memory when the server offers it and the drawable
// is the root or a pixmap; nothing when the server refuses (the drawable vanished, the rectangle
// is outside it, the connection broke).
std::optional<Image> readDrawable(X11CaptureSession& session, xcb_drawable_t drawable, const PixelRect& rect,
                                  const PixelFormat& format, bool allowShm);

// A BGRX picture of width x height, black where `part` does not reach; `part` lands with its
// top-left corner at (x, y) of the new picture.
Image placeOnBlack(const Image& part, int64_t x, int64_t y, int64_t width, int64_t height);

// `source` stretched or shrunk to exactly width x height pixels. Each target pixel averages the
// source pixels under it, which keeps text legible when shrinking and needs no other library.
Image resample(const Image& source, int64_t width, int64_t height);

// Mutable BGRX canvas for composing pictures window by window.
struct Canvas {
  int64_t width = 0;
  int64_t height = 0;
  std::vector<uint8_t> bytes;  // 4 * width * height, BGRX

  Canvas(int64_t w, int64_t h) : width(w), height(h), bytes(static_cast<size_t>(w * h * 4), 0) {}
  // Copies `part` with its top-left corner at (x, y), cut to the canvas. With `blendAlpha` the
  // fourth byte of each source pixel is its premultiplied coverage (an ARGB window), so it is
  // laid over what is there; otherwise it replaces it.
  void paint(const Image& part, int64_t x, int64_t y, bool blendAlpha);
  Image toImage() &&;
};

}  // namespace deskhand::platform::linuxdesk::x11
