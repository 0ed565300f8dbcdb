// Painting windows over the background when a picture is composed without some of them: which
// windows are left out, what of each is read, where its shown parts land, stacking, alpha.
#include "deskhand/platform/linux/x11_compose_paint.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace deskhand::platform::linuxdesk::x11 {
namespace {

// A window's pixmap in which every pixel tells where it came from: blue is the window's tag,
// green and red its column and row inside the window (border included).
struct SceneWindow {
  uint8_t tag;
  PixelRect outer;
  std::string applicationId;
  std::optional<uint32_t> pid;
  std::vector<PixelRect> shown;  // empty: the whole window
};

struct Seen {
  uint8_t tag;  // 0: the background
  uint8_t column;
  uint8_t row;
  bool operator==(const Seen&) const = default;
};

// The window's pixels over `read`, as the backend reads them from its pixmap.
Image pixmapRead(const SceneWindow& window, const PixelRect& read) {
  std::vector<uint8_t> bytes;
  for (int64_t row = 0; row < read.height; ++row) {
    for (int64_t column = 0; column < read.width; ++column) {
      bytes.insert(bytes.end(),
                   {window.tag, static_cast<uint8_t>(read.x + column), static_cast<uint8_t>(read.y + row), 255});
    }
  }
  return makeImage(read.width, read.height, PixelLayout::Bgrx, std::move(bytes));
}

// Composes `area` from a background and the windows (bottom first) as the backend does.
Canvas compose(const PixelRect& area, const std::vector<SceneWindow>& scene, const std::set<std::string>& excluded) {
  std::vector<TopLevelWindow> windows;
  for (const SceneWindow& w : scene) {
    TopLevelWindow window;
    window.outer = w.outer;
    window.applicationId = w.applicationId;
    window.pid = w.pid;
    windows.push_back(window);
  }
  const std::vector<bool> leaveOut = windowsToLeaveOut(windows, excluded);
  Canvas canvas(area.width, area.height);  // the background: all zero
  for (size_t i = 0; i < scene.size(); ++i) {
    const PixelRect read = pixmapPartIn(scene[i].outer, area);
    if (leaveOut[i] || read.empty()) continue;
    std::vector<PixelRect> shown = scene[i].shown;
    if (shown.empty()) shown.push_back(PixelRect{0, 0, scene[i].outer.width, scene[i].outer.height});
    paintWindow(canvas, area, scene[i].outer, read, pixmapRead(scene[i], read), shown, false);
  }
  return canvas;
}

Seen at(const Canvas& canvas, int64_t x, int64_t y) {
  const uint8_t* pixel = canvas.bytes.data() + (y * canvas.width + x) * 4;
  return Seen{pixel[0], pixel[1], pixel[2]};
}

struct Probe {
  int64_t x, y;  // on the canvas
  Seen seen;
};

struct Scene {
  const char* what;
  PixelRect area;
  std::vector<SceneWindow> windows;
  std::set<std::string> excluded;
  std::vector<Probe> probes;
};

TEST(ComposePaint, PlacesAndStacksWindowsOverTheBackground) {
  constexpr Seen BACKGROUND{0, 0, 0};
  const Scene scenes[] = {
      {"the later window lies on top",
       {0, 0, 10, 10},
       {{1, {2, 2, 4, 4}, "one", 1, {}}, {2, {4, 4, 4, 4}, "two", 2, {}}, {9, {0, 0, 10, 10}, "gone", 3, {}}},
       {"gone"},
       {{3, 3, {1, 1, 1}},
        {5, 3, {1, 3, 1}},
        {4, 4, {2, 0, 0}},
        {5, 5, {2, 1, 1}},
        {7, 7, {2, 3, 3}},
        {0, 0, BACKGROUND},
        {9, 9, BACKGROUND}}},
      {"an area away from the root's corner",
       {100, 50, 10, 10},
       {{3, {95, 45, 10, 10}, "a", std::nullopt, {}}, {4, {0, 0, 20, 20}, "x", 4, {}}},
       {"x"},
       {{0, 0, {3, 5, 5}}, {4, 4, {3, 9, 9}}, {5, 5, BACKGROUND}, {0, 5, BACKGROUND}}},
      {"cut at the area's right and bottom edges",
       {0, 0, 10, 10},
       {{5, {8, 7, 5, 5}, "a", std::nullopt, {}}, {6, {0, 0, 3, 3}, "x", std::nullopt, {}}},
       {"x"},
       {{8, 7, {5, 0, 0}}, {9, 9, {5, 1, 2}}, {7, 9, BACKGROUND}, {1, 1, BACKGROUND}}},
      {"menus of a left-out process go with it",
       {0, 0, 6, 6},
       {{1, {0, 0, 6, 6}, "keep", 10, {}}, {2, {0, 0, 3, 3}, "leave", 7, {}}, {3, {3, 3, 3, 3}, "", 7, {}}},
       {"leave"},
       {{1, 1, {1, 1, 1}}, {4, 4, {1, 4, 4}}}},
      {"only the shape's parts are painted",
       {0, 0, 8, 8},
       {{7, {1, 1, 6, 6}, "shaped", std::nullopt, {{0, 0, 6, 2}, {0, 2, 2, 4}}},
        {8, {7, 7, 1, 1}, "x", std::nullopt, {}}},
       {"x"},
       {{1, 1, {7, 0, 0}}, {6, 2, {7, 5, 1}}, {2, 6, {7, 1, 5}}, {4, 4, BACKGROUND}, {6, 6, BACKGROUND}}},
  };
  for (const Scene& scene : scenes) {
    const Canvas canvas = compose(scene.area, scene.windows, scene.excluded);
    for (const Probe& probe : scene.probes) {
      const Seen seen = at(canvas, probe.x, probe.y);
      EXPECT_EQ(seen, probe.seen) << scene.what << " at " << probe.x << "," << probe.y << ": saw window "
                                  << int(seen.tag) << " at " << int(seen.column) << "," << int(seen.row);
    }
  }
}

TEST(ComposePaint, TranslucentWindowsBlendOverWhatLiesBelow) {
  // Premultiplied: half coverage of pure blue over a green background.
  Canvas canvas(2, 1);
  canvas.paint(makeImage(2, 1, PixelLayout::Bgrx, {0, 200, 0, 255, 0, 200, 0, 255}), 0, 0, false);
  const PixelRect outer{1, 0, 1, 1};
  const Image glass = makeImage(1, 1, PixelLayout::Bgrx, {100, 0, 0, 128});
  paintWindow(canvas, PixelRect{0, 0, 2, 1}, outer, pixmapPartIn(outer, PixelRect{0, 0, 2, 1}), glass,
              {PixelRect{0, 0, 1, 1}}, true);
  EXPECT_EQ(std::vector<uint8_t>(canvas.bytes.begin(), canvas.bytes.begin() + 3), (std::vector<uint8_t>{0, 200, 0}));
  EXPECT_EQ(std::vector<uint8_t>(canvas.bytes.begin() + 4, canvas.bytes.begin() + 7),
            (std::vector<uint8_t>{100, 100, 0}));
}

TEST(ComposePaint, WindowOutsideTheAreaIsNotRead) {
  EXPECT_TRUE(pixmapPartIn(PixelRect{20, 20, 5, 5}, PixelRect{0, 0, 20, 20}).empty());
  const PixelRect read = pixmapPartIn(PixelRect{-5, 18, 10, 10}, PixelRect{0, 0, 20, 20});
  EXPECT_EQ(read.x, 5);
  EXPECT_EQ(read.y, 0);
  EXPECT_EQ(read.width, 5);
  EXPECT_EQ(read.height, 2);
}

}  // namespace
}  // namespace deskhand::platform::linuxdesk::x11
