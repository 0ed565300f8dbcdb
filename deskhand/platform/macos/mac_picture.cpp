#include "deskhand/platform/macos/mac_picture.h"

#include <new>
#include <utility>
#include <vector>

#include "deskhand/image/limits.h"
#include "deskhand/platform/macos/cf_owned.h"

namespace deskhand::platform::mac {
namespace {

// Bytes B, G, R, X in memory: a 32-bit little-endian word with the unused byte first.
constexpr uint32_t BGRX_BITMAP_INFO =
    static_cast<uint32_t>(kCGImageAlphaNoneSkipFirst) | static_cast<uint32_t>(kCGBitmapByteOrder32Little);
constexpr int64_t BYTES_PER_PIXEL = 4;

}  // namespace

bool isDeliverableSize(int64_t width, int64_t height) {
  return width >= 1 && height >= 1 && width <= image::MAX_INPUT_SIDE && height <= image::MAX_INPUT_SIDE &&
         width * BYTES_PER_PIXEL * height <= image::MAX_INPUT_BYTES;
}

std::optional<Image> pictureOf(CGImageRef captured, int64_t width, int64_t height) {
  if (!captured || !isDeliverableSize(width, height)) return std::nullopt;
  const int64_t stride = width * BYTES_PER_PIXEL;
  try {
    std::vector<uint8_t> bytes(static_cast<size_t>(stride * height));
    // The JPEG carries no profile, and sRGB is what its readers assume.
    CFOwned<CGColorSpaceRef> space(CGColorSpaceCreateWithName(kCGColorSpaceSRGB));
    if (!space) return std::nullopt;
    CFOwned<CGContextRef> context(CGBitmapContextCreate(bytes.data(), static_cast<size_t>(width),
                                                        static_cast<size_t>(height), 8, static_cast<size_t>(stride),
                                                        space.get(), BGRX_BITMAP_INFO));
    if (!context) return std::nullopt;
    CGContextSetInterpolationQuality(context.get(), kCGInterpolationHigh);
    CGContextDrawImage(context.get(), CGRectMake(0, 0, static_cast<CGFloat>(width), static_cast<CGFloat>(height)),
                       captured);
    // The context draws into `bytes`: it goes before they are handed on.
    context.reset();
    return makeImage(width, height, PixelLayout::Bgrx, std::move(bytes));
  } catch (const std::bad_alloc&) {
    return std::nullopt;
  }
}

}  // namespace deskhand::platform::mac
