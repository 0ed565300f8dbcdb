#pragma once
// What sway tells about its windows over its IPC socket (SWAYSOCK): the views with their
// process ids, which one has the focus, and where each lies in the output layout. A tiny client:
// one GET_TREE request per run, bounded by a deadline, so a stopped compositor costs the run no
// more than that.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace uiprobe::platform::linuxdesk {

struct SwayView {
  int32_t pid = 0;
  bool focused = false;
  std::string appId;
  bool xwayland = false;  // an X client through XWayland, which knows its place
  // The window's visible geometry in layout coordinates (client-side shadows excluded).
  double x = 0;
  double y = 0;
  double width = 0;
  double height = 0;
};

// The request bytes of one IPC message: "i3-ipc", payload length and type (native byte order),
// payload.
std::string swayIpcMessage(uint32_t type, std::string_view payload);
inline constexpr uint32_t SWAY_GET_TREE = 4;

// The views (nodes with a pid) of a GET_TREE reply, tiled and floating, in tree order. Nothing
// for text that is not such a tree; a hostile or odd tree never makes it fail otherwise.
std::vector<SwayView> parseSwayViews(std::string_view treeJson);

// The pid of the focused view; nothing when no view has the focus.
std::optional<int32_t> focusedPid(const std::vector<SwayView>& views);

// The views of sway at $SWAYSOCK, asked once; nothing when SWAYSOCK is unset or sway does not
// answer by `deadlineNs` (CLOCK_MONOTONIC nanoseconds).
std::optional<std::vector<SwayView>> readSwayViews(uint64_t deadlineNs);

}  // namespace uiprobe::platform::linuxdesk
