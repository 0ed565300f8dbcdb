#pragma once
// Base64 text of binary data: the standard alphabet (A-Z a-z 0-9 + /), "=" padding to a whole
// group, no line breaks.

#include <cstdint>
#include <span>
#include <string>

namespace deskhand::image {

std::string encodeBase64(std::span<const uint8_t> bytes);

}  // namespace deskhand::image
