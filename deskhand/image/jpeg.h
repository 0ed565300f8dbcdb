#pragma once
// JPEG encoding of captured pictures.

#include <cstdint>
#include <optional>
#include <vector>

#include "deskhand/platform/screen.h"

namespace deskhand::image {

// The compression factor used when a request names no quality.
inline constexpr double DEFAULT_COMPRESSION_FACTOR = 0.75;

// Maps a compression factor (0 = smallest file, 1 = best picture) to the encoder's 1..100
// quality scale: factor x 100 to the nearest whole number, bounded to 1..100. A factor that is
// not a number gives the default's quality.
int jpegQualityForFactor(double compressionFactor);

// Encodes `image` as a baseline JPEG file with 4:2:0 chroma subsampling at the quality of
// `compressionFactor`. Absent when the image is not readable or the encoder fails.
std::optional<std::vector<uint8_t>> encodeJpeg(const platform::Image& image, double compressionFactor);

}  // namespace deskhand::image
