#pragma once
// Drives the screen actions request by request on the fake platform, with the virtual clock
// advanced between requests, and reads their answers (JPEG payloads decoded to pixels).

#include <gtest/gtest.h>
#include <turbojpeg.h>

#include <array>
#include <nlohmann/json.hpp>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "deskhand/daemon.h"
#include "deskhand/platform/fake/fake_platform.h"

namespace deskhand::testing {

struct Reply {
  bool ok = false;
  std::optional<std::string> error;
  std::optional<std::string> data;
  std::string line;  // as written, without the line feed
};

// A JPEG payload decoded: its size and its pixels as RGB bytes.
struct Picture {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> rgb;

  // The colour at (x, y), as {r, g, b}.
  std::array<int, 3> at(int x, int y) const {
    const size_t i = (static_cast<size_t>(y) * width + x) * 3;
    return {rgb[i], rgb[i + 1], rgb[i + 2]};
  }
};

inline std::optional<std::vector<uint8_t>> decodeBase64(const std::string& text) {
  static const std::string alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  if (text.size() % 4 != 0) return std::nullopt;
  std::vector<uint8_t> bytes;
  for (size_t i = 0; i < text.size(); i += 4) {
    uint32_t bits = 0;
    int padding = 0;
    for (size_t j = 0; j < 4; ++j) {
      const char c = text[i + j];
      if (c == '=') {
        ++padding;
        bits <<= 6;
        continue;
      }
      const size_t value = alphabet.find(c);
      if (value == std::string::npos || padding) return std::nullopt;
      bits = (bits << 6) | static_cast<uint32_t>(value);
    }
    bytes.push_back(static_cast<uint8_t>(bits >> 16));
    if (padding < 2) bytes.push_back(static_cast<uint8_t>(bits >> 8));
    if (padding < 1) bytes.push_back(static_cast<uint8_t>(bits));
  }
  return bytes;
}

inline std::optional<Picture> decodeJpeg(const std::vector<uint8_t>& jpeg) {
  tjhandle decoder = tjInitDecompress();
  if (!decoder) return std::nullopt;
  Picture picture;
  int subsampling = 0;
  int colorspace = 0;
  std::optional<Picture> result;
  if (tjDecompressHeader3(decoder, jpeg.data(), jpeg.size(), &picture.width, &picture.height, &subsampling,
                          &colorspace) == 0) {
    picture.rgb.resize(static_cast<size_t>(picture.width) * picture.height * 3);
    if (tjDecompress2(decoder, jpeg.data(), jpeg.size(), picture.rgb.data(), picture.width, 0, picture.height, TJPF_RGB,
                      0) == 0) {
      result = std::move(picture);
    }
  }
  tjDestroy(decoder);
  return result;
}

inline std::optional<Picture> decodePayload(const std::optional<std::string>& data) {
  if (!data) return std::nullopt;
  const auto jpeg = decodeBase64(*data);
  return jpeg ? decodeJpeg(*jpeg) : std::nullopt;
}

inline platform::Display display(uint32_t id, int64_t width, int64_t height, double x = 0, double y = 0) {
  return platform::Display{id, width, height, {x, y, static_cast<double>(width), static_cast<double>(height)}, nullptr};
}

inline platform::RunningApplication app(std::string bundleIdentifier) {
  return platform::RunningApplication{std::move(bundleIdentifier), nullptr};
}

// One daemon after start-up, fed one request at a time.
class ScreenTest : public ::testing::Test {
 protected:
  platform::fake::FakePlatform platform;
  std::ostringstream output;
  Responder responder{output};
  Context context{platform, responder};

  platform::fake::FakeScreen& screen() { return platform.screen(); }
  platform::fake::FakeClock& clock() { return platform.clock(); }

  void startDaemon() { startUp(context); }

  Reply send(const std::string& line) {
    output.str("");
    serveLine(context, line);
    Reply reply;
    reply.line = output.str();
    if (!reply.line.empty() && reply.line.back() == '\n') reply.line.pop_back();
    EXPECT_EQ(reply.line.find('\n'), std::string::npos) << "one response line per request";
    const auto json = nlohmann::json::parse(reply.line, nullptr, false);
    if (json.is_object()) {
      reply.ok = json.value("ok", false);
      if (json.contains("error")) reply.error = json["error"].get<std::string>();
      if (json.contains("data")) reply.data = json["data"].get<std::string>();
    }
    return reply;
  }
};

}  // namespace deskhand::testing
