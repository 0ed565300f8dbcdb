#pragma once
// The steps the desktop tools share: asking deskhand, listing displays, taking a screenshot
// into a frame, and turning an action's coordinates or element into a screen point.

#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "deskmcp/arguments.h"
#include "deskmcp/tools.h"

namespace deskmcp {

inline constexpr size_t MAX_BASE64_BYTES = 900 * 1000;
inline constexpr std::string_view RESTARTED = "input daemon restarted; take a new screenshot";
inline constexpr std::string_view STALE_ELEMENT = "stale element: take a new snapshot";

// deskhand's answer, or the result to give when there is none (restart, cannot start).
std::variant<DeskhandAnswer, ToolResult> askDeskhand(ToolEnvironment& env, const Json& request,
                                                     std::chrono::milliseconds timeout, const CancelSignal& cancel);
// As askDeskhand, and a refusal of deskhand (ok false) becomes an error result too.
std::variant<DeskhandAnswer, ToolResult> askDeskhandOk(ToolEnvironment& env, const Json& request,
                                                       std::chrono::milliseconds timeout, const CancelSignal& cancel);

struct Display {
  uint32_t id = 0;
  int64_t width = 0, height = 0, originX = 0, originY = 0;
};
struct DisplayList {
  std::vector<Display> displays;
  std::string text;  // as deskhand gave it: frames remember it to notice changes
};
std::variant<DisplayList, ToolResult> listDisplays(ToolEnvironment& env, const CancelSignal& cancel);

struct Screenshot {
  Frame frame;
  std::string base64;
  int quality = 0;
};
// Captures one display (the first when absent) fitted to the profile, lowering the JPEG
// quality step by step while the base64 would pass MAX_BASE64_BYTES, and mints its frame.
std::variant<Screenshot, ToolResult> takeScreenshot(ToolEnvironment& env, std::optional<uint32_t> displayId,
                                                    const CancelSignal& cancel);
std::string describeFrame(const Frame& frame);

// A usable frame: the named one or the latest, refused when there is none or the displays
// changed since it was taken.
std::variant<const Frame*, ToolResult> currentFrame(ToolEnvironment& env, const std::optional<std::string>& frameId,
                                                    const CancelSignal& cancel);

struct Target {
  ScreenPoint point;
  std::string description;  // how the point was found, for the result text
};
// The screen point of an action: `element`, or x/y (named `xName`/`yName`) in pixels of a
// frame, or in screen points when `space` is "screen".
std::variant<Target, ToolResult> resolveTarget(ToolEnvironment& env, Arguments& args, const char* xName,
                                               const char* yName, bool allowElement, const CancelSignal& cancel);

// The element's screen point after re-reading it (role, name and box unchanged).
std::variant<Target, ToolResult> resolveElement(ToolEnvironment& env, const std::string& element,
                                                const CancelSignal& cancel);

std::string pointText(double x, double y);

}  // namespace deskmcp
