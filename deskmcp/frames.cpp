#include "deskmcp/frames.h"

#include <algorithm>
#include <cmath>

namespace deskmcp {
namespace {

int64_t tiles(int width, int height) {
  return static_cast<int64_t>((width + TILE_SIDE - 1) / TILE_SIDE) * ((height + TILE_SIDE - 1) / TILE_SIDE);
}

}  // namespace

ImageSize fitToProfile(double widthPoints, double heightPoints, const Profile& profile) {
  const double w = std::max(1.0, std::isfinite(widthPoints) ? widthPoints : 1.0);
  const double h = std::max(1.0, std::isfinite(heightPoints) ? heightPoints : 1.0);
  const bool wide = w >= h;
  const double longSide = wide ? w : h, shortSide = wide ? h : w;
  // Longest long edge first, then shorter until the tiles fit: the first that fits is the largest.
  int edge = static_cast<int>(std::min<double>(std::floor(longSide), profile.maxLongEdge));
  for (edge = std::max(edge, 1); edge > 1; --edge) {
    const int other = std::max(1, static_cast<int>(std::lround(edge * shortSide / longSide)));
    const ImageSize size = wide ? ImageSize{edge, other} : ImageSize{other, edge};
    if (tiles(size.width, size.height) <= profile.maxTiles) return size;
  }
  return ImageSize{1, 1};
}

std::optional<ScreenPoint> Frame::toScreen(double px, double py) const {
  if (!(px >= 0 && py >= 0 && px <= image.width && py <= image.height)) return std::nullopt;
  return ScreenPoint{originX + px * scaleX(), originY + py * scaleY()};
}

ScreenPoint Frame::toFrame(const ScreenPoint& point) const {
  return ScreenPoint{(point.x - originX) / scaleX(), (point.y - originY) / scaleY()};
}

const Frame& FrameStore::mint(Frame frame) {
  frame.id = "f" + std::to_string(next_++);
  frames_.push_back(std::move(frame));
  if (frames_.size() > KEPT) frames_.pop_front();
  return frames_.back();
}

const Frame* FrameStore::find(const std::string& id) const {
  for (const Frame& frame : frames_) {
    if (frame.id == id) return &frame;
  }
  return nullptr;
}

}  // namespace deskmcp
