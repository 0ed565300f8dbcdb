#pragma once
// Screenshot frames and the coordinate mapping. Every screenshot and zoom mints a frame: the
// area of the screen it shows (in points) and the size of its image (in pixels). An action's
// coordinates are pixels of a frame; the screen point is the frame's origin + pixel x scale.

#include <cstdint>
#include <deque>
#include <optional>
#include <string>

namespace deskmcp {

// Image limits of a profile: the long edge and the number of 28x28 tiles the image covers.
struct Profile {
  int maxLongEdge;
  int maxTiles;
};
inline constexpr Profile STANDARD_PROFILE{1568, 1568};
inline constexpr Profile HIGH_PROFILE{2576, 4784};
inline constexpr int TILE_SIDE = 28;

struct ImageSize {
  int width = 0;
  int height = 0;
};

// The largest image size within the profile that keeps the area's aspect ratio (the short
// side rounded); never larger than the area itself (no upscaling), never below 1x1.
ImageSize fitToProfile(double widthPoints, double heightPoints, const Profile& profile);

struct ScreenPoint {
  double x = 0;
  double y = 0;
};

struct Frame {
  std::string id;
  uint32_t displayId = 0;
  double originX = 0;  // screen points of the image's top-left corner
  double originY = 0;
  double widthPoints = 0;  // the area the image shows
  double heightPoints = 0;
  ImageSize image;
  std::string displays;  // the display list when it was taken (a frame is stale once it differs)

  double scaleX() const { return widthPoints / image.width; }
  double scaleY() const { return heightPoints / image.height; }
  // The screen point of a pixel; absent when the pixel lies outside the image.
  std::optional<ScreenPoint> toScreen(double px, double py) const;
  // The pixel of a screen point (may lie outside the image).
  ScreenPoint toFrame(const ScreenPoint& point) const;
};

// The frames minted so far; the newest few are kept.
class FrameStore {
 public:
  const Frame& mint(Frame frame);
  const Frame* latest() const { return frames_.empty() ? nullptr : &frames_.back(); }
  const Frame* find(const std::string& id) const;

  static constexpr size_t KEPT = 64;

 private:
  std::deque<Frame> frames_;
  uint64_t next_ = 1;
};

}  // namespace deskmcp
