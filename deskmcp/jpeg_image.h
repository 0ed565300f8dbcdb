#pragma once
// The JPEG payloads of the input daemon: base64 text of one JPEG file.

#include <optional>
#include <string>

#include "deskmcp/frames.h"

namespace deskmcp {

std::optional<std::string> decodeBase64(const std::string& text);
std::string encodeBase64(const std::string& bytes);

// The pixel size of a base64 JPEG; absent when it is not one.
std::optional<ImageSize> jpegSize(const std::string& base64Jpeg);

// The JPEG made smaller by the largest decoder scaling that fits within `limit` (each side at
// most the limit's), re-encoded at `quality`; absent when it cannot be decoded.
std::optional<std::string> shrinkJpeg(const std::string& base64Jpeg, ImageSize limit, int quality);

}  // namespace deskmcp
