#include "deskhand/image/jpeg.h"

#include <turbojpeg.h>

#include <cmath>
#include <memory>

#include "deskhand/image/limits.h"

namespace deskhand::image {
namespace {

struct CompressorCloser {
  void operator()(void* handle) const { tjDestroy(handle); }
};
struct BufferFreer {
  void operator()(unsigned char* buffer) const { tjFree(buffer); }
};

int pixelFormatOf(platform::PixelLayout layout) {
  return layout == platform::PixelLayout::Bgrx ? TJPF_BGRX : TJPF_RGBX;
}

}  // namespace

int jpegQualityForFactor(double compressionFactor) {
  if (std::isnan(compressionFactor)) compressionFactor = DEFAULT_COMPRESSION_FACTOR;
  const double quality = std::round(compressionFactor * 100.0);
  if (quality < 1.0) return 1;
  if (quality > 100.0) return 100;
  return static_cast<int>(quality);
}

std::optional<std::vector<uint8_t>> encodeJpeg(const platform::Image& image, double compressionFactor) {
  // TurboJPEG's dimensions are ints and its worst-case buffer must fit an unsigned long.
  if (!isReadable(image)) return std::nullopt;
  std::unique_ptr<void, CompressorCloser> compressor(tjInitCompress());
  if (!compressor) return std::nullopt;

  unsigned char* rawOutput = nullptr;
  unsigned long outputSize = 0;
  const int status = tjCompress2(compressor.get(), image.pixels.get(), static_cast<int>(image.width),
                                 static_cast<int>(image.stride), static_cast<int>(image.height),
                                 pixelFormatOf(image.layout), &rawOutput, &outputSize, TJSAMP_420,
                                 jpegQualityForFactor(compressionFactor), 0);
  std::unique_ptr<unsigned char, BufferFreer> output(rawOutput);
  if (status != 0 || !output || outputSize == 0) return std::nullopt;
  return std::vector<uint8_t>(output.get(), output.get() + outputSize);
}

}  // namespace deskhand::image
