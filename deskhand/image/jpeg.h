#pragma once
// JPEG encoding of pictures already in the encoder's colour planes.

#include <cstdint>
#include <optional>
#include <vector>

#include "deskhand/image/ycbcr.h"

namespace deskhand::image {

// The compression factor used when a request names no quality.
inline constexpr double DEFAULT_COMPRESSION_FACTOR = 0.75;

// Maps a compression factor (0 = smallest file, 1 = best picture) to the encoder's 1..100
// quality scale: factor x 100 to the nearest whole number, bounded to 1..100. A factor that is
// not a number gives the default's quality.
int jpegQualityForFactor(double compressionFactor);

// Encodes `planes` as a baseline JPEG file with 4:2:0 chroma subsampling at the quality of
// `compressionFactor`. TurboJPEG takes the planes as they are, with no colour conversion or
// subsampling of its own. Absent when the encoder fails.
std::optional<std::vector<uint8_t>> encodeJpeg(const YCbCr420& planes, double compressionFactor);

}  // namespace deskhand::image
