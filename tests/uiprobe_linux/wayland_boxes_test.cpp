#include "uiprobe/platform/linux/wayland_boxes.h"

#include <gtest/gtest.h>

#include <cstring>

namespace uiprobe::platform::linuxdesk {
namespace {

// A GET_TREE reply cut to what matters: a tiled view on the first output, a floating one with a
// border on the second, an XWayland client, and a node without a pid.
constexpr const char* TREE = R"({
  "id": 1, "type": "root", "nodes": [
    {"type": "output", "name": "HEADLESS-1", "nodes": [
      {"type": "workspace", "nodes": [
        {"type": "con", "pid": 4242, "app_id": "org.gtk.WidgetFactory", "shell": "xdg_shell",
         "focused": false, "rect": {"x": 0, "y": 0, "width": 1920, "height": 1080},
         "window_rect": {"x": 0, "y": 0, "width": 1920, "height": 1080}, "nodes": []}]}]},
    {"type": "output", "name": "HEADLESS-2", "nodes": [
      {"type": "workspace", "nodes": [], "floating_nodes": [
        {"type": "floating_con", "pid": 77, "app_id": "featherpad", "shell": "xdg_shell", "focused": true,
         "rect": {"x": 2118, "y": 148, "width": 1004, "height": 704},
         "window_rect": {"x": 2, "y": 2, "width": 1000, "height": 700}},
        {"type": "floating_con", "pid": 90, "shell": "xwayland", "focused": false,
         "rect": {"x": 1920, "y": 0, "width": 10, "height": 10}},
        {"type": "floating_con", "pid": "not a number", "rect": {"x": 1, "y": 1}}]}]}]})";

TEST(SwayIpc, ReadsViewsFromTheTree) {
  const std::vector<SwayView> views = parseSwayViews(TREE);
  ASSERT_EQ(views.size(), 3u);
  EXPECT_EQ(views[0].pid, 4242);
  EXPECT_EQ(views[0].appId, "org.gtk.WidgetFactory");
  EXPECT_EQ(views[1].pid, 77);
  EXPECT_EQ(views[1].x, 2120);  // the border is outside the window
  EXPECT_EQ(views[1].y, 150);
  EXPECT_EQ(views[1].width, 1000);
  EXPECT_TRUE(views[2].xwayland);
  EXPECT_EQ(focusedPid(views), 77);
}

TEST(SwayIpc, OddRepliesGiveNoViews) {
  for (const char* text : {"", "not json", "[]", "{\"nodes\": 5}", "{\"pid\": -3}", "{\"pid\": 99999999999}"}) {
    EXPECT_TRUE(parseSwayViews(text).empty()) << text;
  }
  // Deeper than any real tree: cut, not a crash.
  std::string deep;
  for (int i = 0; i < 5000; ++i) deep += "{\"nodes\":[";
  deep += "{\"pid\":5}";
  for (int i = 0; i < 5000; ++i) deep += "]}";
  EXPECT_TRUE(parseSwayViews(deep).empty());
  EXPECT_FALSE(focusedPid({}));
}

TEST(SwayIpc, FramesItsRequests) {
  const std::string message = swayIpcMessage(SWAY_GET_TREE, "");
  ASSERT_EQ(message.size(), 14u);
  EXPECT_EQ(message.substr(0, 6), "i3-ipc");
  uint32_t length = 1;
  uint32_t type = 0;
  std::memcpy(&length, message.data() + 6, 4);
  std::memcpy(&type, message.data() + 10, 4);
  EXPECT_EQ(length, 0u);
  EXPECT_EQ(type, 4u);
}

TEST(WaylandBoxes, ReportedVisibleCornerPerToolkit) {
  // GTK floating: the surface includes the shadow; the children begin at the visible corner.
  const ScreenBox gtkFrame{0, 0, 1467, 952};
  const std::vector<ScreenBox> gtkChildren{{26, 23, 1415, 46}, {26, 69, 1415, 854}, {0, 0, 0, 0}};
  const ScreenPoint gtk = reportedVisibleCorner(ToolkitFamily::gtk, gtkFrame, gtkChildren);
  EXPECT_EQ(gtk.x, 26);
  EXPECT_EQ(gtk.y, 23);
  // Firefox places the frame itself at the shadow's offset; its children agree.
  const ScreenPoint gecko = reportedVisibleCorner(ToolkitFamily::gecko, {26, 23, 1052, 752}, {{26, 23, 1052, 752}});
  EXPECT_EQ(gecko.x, 26);
  // Qt adds its output's origin: its frame begins there.
  const ScreenPoint qt = reportedVisibleCorner(ToolkitFamily::qt, {1920, 0, 1000, 700}, {{1925, 30, 990, 600}});
  EXPECT_EQ(qt.x, 1920);
  EXPECT_EQ(qt.y, 0);
  // No children with a box: the frame's own corner.
  const ScreenPoint lone = reportedVisibleCorner(ToolkitFamily::libreoffice, {0, 0, 640, 720}, {});
  EXPECT_EQ(lone.x, 0);
}

TEST(WaylandBoxes, OriginFromTheViewAndTheVisibleCorner) {
  const std::vector<SwayView> views = parseSwayViews(TREE);
  const auto corner = viewCorner(views, 77);
  ASSERT_TRUE(corner);
  // GTK at (2120, 150) with a 26 x 23 shadow: a child reported at (126, 73) lies at (2220, 200).
  const ScreenPoint origin = windowOriginFor(*corner, {26, 23});
  const auto box = mapToScreen(ScreenBox{126, 73, 10, 10}, ExtentsOrigin::window, origin);
  ASSERT_TRUE(box);
  EXPECT_EQ(box->x, 2220);
  EXPECT_EQ(box->y, 200);
  // Qt on the second output: reported (1920 + 100, 0 + 50) lies at (2120 + 100, 150 + 50).
  const auto qtBox =
      mapToScreen(ScreenBox{2020, 50, 10, 10}, ExtentsOrigin::window, windowOriginFor(*corner, {1920, 0}));
  ASSERT_TRUE(qtBox);
  EXPECT_EQ(qtBox->x, 2220);
  EXPECT_EQ(qtBox->y, 200);
  // No view, or views at two places: no origin, so no boxes.
  EXPECT_FALSE(viewCorner(views, 5));
  std::vector<SwayView> twoPlaces = views;
  twoPlaces.push_back(SwayView{77, false, "featherpad", false, 0, 0, 100, 100});
  EXPECT_FALSE(viewCorner(twoPlaces, 77));
  EXPECT_TRUE(isNativeWaylandClient(views, 4242));
  EXPECT_FALSE(isNativeWaylandClient(views, 90));
  EXPECT_FALSE(isNativeWaylandClient(views, 5));
}

}  // namespace
}  // namespace uiprobe::platform::linuxdesk
