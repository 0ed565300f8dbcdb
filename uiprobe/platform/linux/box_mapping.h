#pragma once
// From the extents a toolkit reports to a box on the screen, the one space boxes are printed
// in. Toolkits are asked for screen coordinates, but some answer relative to their window's
// top-left corner (GTK 4 always; on Wayland most toolkits, which cannot know where their
// window is): those boxes are moved by the window's origin, taken from the window system.
// Where that origin cannot be known the box is left out rather than printed wrong.
//
// The origin comes from a WindowOriginSource: X11 reads it from the server; other sessions
// (a compositor's IPC) plug in their own.

#include <cstdint>
#include <optional>
#include <string>

#include "uiprobe/platform/linux/role_map.h"
#include "uiprobe/platform/linux/toolkit.h"

namespace uiprobe::platform::linuxdesk {

// What a toolkit's extents, asked for in screen coordinates, are measured from.
enum class ExtentsOrigin { screen, window };

ExtentsOrigin extentsOriginOf(const ToolkitFacts& toolkit);

struct ScreenPoint {
  double x = 0;
  double y = 0;
};

// The box on the screen: `reported` as it is for screen extents, moved by `windowOrigin` for
// window extents, and nothing for window extents whose window origin is unknown.
std::optional<ScreenBox> mapToScreen(const ScreenBox& reported, ExtentsOrigin origin,
                                     const std::optional<ScreenPoint>& windowOrigin);

// Which window of the application a top-level accessible element stands for.
struct WindowIdentity {
  int32_t pid = 0;
  std::optional<std::string> title;  // the accessible name of the top-level element
  // The top-level element's own extents as reported (window-relative toolkits give its size).
  std::optional<ScreenBox> reported;
};

// Where the window system puts a window's top-left corner, in screen coordinates.
class WindowOriginSource {
 public:
  virtual ~WindowOriginSource() = default;
  // Nothing when no window matches, or more than one does and they are not at one place.
  virtual std::optional<ScreenPoint> originOf(const WindowIdentity& window) = 0;
  // Whether the window system behind this source shows any window of `pid`.
  virtual bool showsWindowOf(int32_t pid) = 0;
};

}  // namespace uiprobe::platform::linuxdesk
