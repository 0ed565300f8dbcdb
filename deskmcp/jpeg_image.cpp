#include "deskmcp/jpeg_image.h"

#include <turbojpeg.h>

#include <array>
#include <memory>
#include <vector>

namespace deskmcp {
namespace {

constexpr std::string_view ALPHABET = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

struct TjDeleter {
  void operator()(void* handle) const { tjDestroy(handle); }
};
using TjHandle = std::unique_ptr<void, TjDeleter>;

struct TjBufferDeleter {
  void operator()(unsigned char* buffer) const { tjFree(buffer); }
};

}  // namespace

std::optional<std::string> decodeBase64(const std::string& text) {
  std::array<int, 256> values;
  values.fill(-1);
  for (size_t i = 0; i < ALPHABET.size(); ++i) values[static_cast<unsigned char>(ALPHABET[i])] = static_cast<int>(i);
  std::string out;
  out.reserve(text.size() / 4 * 3);
  uint32_t buffer = 0;
  int bits = 0;
  for (const char c : text) {
    if (c == '=') break;
    const int value = values[static_cast<unsigned char>(c)];
    if (value < 0) return std::nullopt;
    buffer = (buffer << 6) | static_cast<uint32_t>(value);
    bits += 6;
    if (bits >= 8) {
      bits -= 8;
      out.push_back(static_cast<char>((buffer >> bits) & 0xff));
    }
  }
  return out;
}

std::string encodeBase64(const std::string& bytes) {
  std::string out;
  out.reserve((bytes.size() + 2) / 3 * 4);
  size_t i = 0;
  for (; i + 2 < bytes.size(); i += 3) {
    const uint32_t n = (static_cast<unsigned char>(bytes[i]) << 16) | (static_cast<unsigned char>(bytes[i + 1]) << 8) |
                       static_cast<unsigned char>(bytes[i + 2]);
    for (int shift : {18, 12, 6, 0}) out.push_back(ALPHABET[(n >> shift) & 63]);
  }
  if (i < bytes.size()) {
    uint32_t n = static_cast<unsigned char>(bytes[i]) << 16;
    if (i + 1 < bytes.size()) n |= static_cast<unsigned char>(bytes[i + 1]) << 8;
    out.push_back(ALPHABET[(n >> 18) & 63]);
    out.push_back(ALPHABET[(n >> 12) & 63]);
    out.push_back(i + 1 < bytes.size() ? ALPHABET[(n >> 6) & 63] : '=');
    out.push_back('=');
  }
  return out;
}

std::optional<ImageSize> jpegSize(const std::string& base64Jpeg) {
  const auto bytes = decodeBase64(base64Jpeg);
  if (!bytes || bytes->empty()) return std::nullopt;
  TjHandle handle(tjInitDecompress());
  if (!handle) return std::nullopt;
  int width = 0, height = 0, subsampling = 0, colorspace = 0;
  if (tjDecompressHeader3(handle.get(), reinterpret_cast<const unsigned char*>(bytes->data()), bytes->size(), &width,
                          &height, &subsampling, &colorspace) != 0) {
    return std::nullopt;
  }
  return ImageSize{width, height};
}

std::optional<std::string> shrinkJpeg(const std::string& base64Jpeg, ImageSize limit, int quality) {
  const auto bytes = decodeBase64(base64Jpeg);
  if (!bytes) return std::nullopt;
  TjHandle decoder(tjInitDecompress());
  TjHandle encoder(tjInitCompress());
  if (!decoder || !encoder) return std::nullopt;
  const auto* data = reinterpret_cast<const unsigned char*>(bytes->data());
  int width = 0, height = 0, subsampling = 0, colorspace = 0;
  if (tjDecompressHeader3(decoder.get(), data, bytes->size(), &width, &height, &subsampling, &colorspace) != 0)
    return std::nullopt;
  int factorCount = 0;
  const tjscalingfactor* factors = tjGetScalingFactors(&factorCount);
  int bestWidth = 0, bestHeight = 0;
  for (int i = 0; i < factorCount; ++i) {
    const int w = TJSCALED(width, factors[i]), h = TJSCALED(height, factors[i]);
    if (w <= limit.width && h <= limit.height && w > bestWidth) {
      bestWidth = w;
      bestHeight = h;
    }
  }
  if (bestWidth == 0) return std::nullopt;
  std::vector<unsigned char> pixels(static_cast<size_t>(bestWidth) * bestHeight * 3);
  if (tjDecompress2(decoder.get(), data, bytes->size(), pixels.data(), bestWidth, 0, bestHeight, TJPF_RGB, 0) != 0) {
    return std::nullopt;
  }
  unsigned char* jpeg = nullptr;
  unsigned long jpegSizeBytes = 0;
  if (tjCompress2(encoder.get(), pixels.data(), bestWidth, 0, bestHeight, TJPF_RGB, &jpeg, &jpegSizeBytes, TJSAMP_420,
                  quality, 0) != 0) {
    tjFree(jpeg);
    return std::nullopt;
  }
  std::unique_ptr<unsigned char, TjBufferDeleter> owned(jpeg);
  return encodeBase64(std::string(reinterpret_cast<const char*>(jpeg), jpegSizeBytes));
}

}  // namespace deskmcp
