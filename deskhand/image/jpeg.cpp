#include "deskhand/image/jpeg.h"

#include <turbojpeg.h>

#include <cmath>
#include <memory>

namespace deskhand::image {
namespace {

struct CompressorCloser {
  void operator()(void* handle) const { tjDestroy(handle); }
};
struct BufferFreer {
  void operator()(unsigned char* buffer) const { tjFree(buffer); }
};

}  // namespace

int jpegQualityForFactor(double compressionFactor) {
  if (std::isnan(compressionFactor)) compressionFactor = DEFAULT_COMPRESSION_FACTOR;
  const double quality = std::round(compressionFactor * 100.0);
  if (quality < 1.0) return 1;
  if (quality > 100.0) return 100;
  return static_cast<int>(quality);
}

std::optional<std::vector<uint8_t>> encodeJpeg(const YCbCr420& planes, double compressionFactor) {
  std::unique_ptr<void, CompressorCloser> compressor(tjInitCompress());
  if (!compressor) return std::nullopt;

  const unsigned char* sources[] = {planes.luma(), planes.blueDifference(), planes.redDifference()};
  const int strides[] = {planes.lumaStride(), planes.chromaWidth(), planes.chromaWidth()};
  unsigned char* rawOutput = nullptr;
  unsigned long outputSize = 0;
  const int status =
      tjCompressFromYUVPlanes(compressor.get(), sources, planes.width(), strides, planes.height(), TJSAMP_420,
                              &rawOutput, &outputSize, jpegQualityForFactor(compressionFactor), 0);
  std::unique_ptr<unsigned char, BufferFreer> output(rawOutput);
  if (status != 0 || !output || outputSize == 0) return std::nullopt;
  return std::vector<uint8_t>(output.get(), output.get() + outputSize);
}

}  // namespace deskhand::image
