// screenshot, zoom, wait, cursor_position, list_displays.
#include <algorithm>
#include <cmath>
#include <thread>

#include <poll.h>

#include "deskmcp/desktop.h"
#include "deskmcp/jpeg_image.h"
#include "deskmcp/tool_handlers.h"

namespace deskmcp {
namespace {

constexpr int ZOOM_QUALITIES[] = {75, 60, 45, 30, 20, 10};
// The small screenshots compared by wait until settled, and how often they are taken.
constexpr int SETTLE_PROBE_WIDTH = 192;
constexpr std::chrono::milliseconds SETTLE_INTERVAL{250};

ToolResult screenshotResult(const Screenshot& shot, const std::string& lead) {
  ToolResult result = textResult(lead + describeFrame(shot.frame));
  addImage(result, shot.base64);
  return result;
}

// Sleeps until `until` or the cancel signal; false when cancelled.
bool sleepUntil(Clock::time_point until, const CancelSignal& cancel) {
  for (;;) {
    if (cancel.raised()) return false;
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(until - Clock::now()).count();
    if (left <= 0) return true;
    pollfd fd{cancel.fd(), POLLIN, 0};
    ::poll(&fd, 1, static_cast<int>(std::min<int64_t>(left, 1000)));
  }
}

}  // namespace

ToolResult handleScreenshot(ToolEnvironment& env, Arguments& args, const CancelSignal& cancel) {
  const auto displayId = args.integer("display_id", 0, 4294967295LL);
  if (args.problem()) return errorResult(*args.problem());
  auto shot = takeScreenshot(env, displayId ? std::optional<uint32_t>(static_cast<uint32_t>(*displayId)) : std::nullopt,
                             cancel);
  if (auto* failed = std::get_if<ToolResult>(&shot)) return std::move(*failed);
  return screenshotResult(std::get<Screenshot>(shot), "");
}

ToolResult handleZoom(ToolEnvironment& env, Arguments& args, const CancelSignal& cancel) {
  const auto x0 = args.number("x0", -1e6, 1e6), y0 = args.number("y0", -1e6, 1e6);
  const auto x1 = args.number("x1", -1e6, 1e6), y1 = args.number("y1", -1e6, 1e6);
  const auto frameId = args.text("frame");
  if (args.problem()) return errorResult(*args.problem());
  if (!x0 || !y0 || !x1 || !y1)
    return errorResult("give the corners x0, y0, x1, y1 in pixels of the latest screenshot.");
  auto current = currentFrame(env, frameId, cancel);
  if (auto* failed = std::get_if<ToolResult>(&current)) return std::move(*failed);
  const Frame source = *std::get<const Frame*>(current);  // a copy: minting may drop old frames

  // The corners in any order, kept inside the frame's image.
  const auto clampX = [&](double v) { return std::clamp(v, 0.0, static_cast<double>(source.image.width)); };
  const auto clampY = [&](double v) { return std::clamp(v, 0.0, static_cast<double>(source.image.height)); };
  const double left = clampX(std::min(*x0, *x1)), right = clampX(std::max(*x0, *x1));
  const double top = clampY(std::min(*y0, *y1)), bottom = clampY(std::max(*y0, *y1));
  const ScreenPoint topLeft{source.originX + left * source.scaleX(), source.originY + top * source.scaleY()};
  const double widthPoints = std::round((right - left) * source.scaleX());
  const double heightPoints = std::round((bottom - top) * source.scaleY());
  if (widthPoints < 1 || heightPoints < 1) {
    return errorResult("the zoom area is empty inside frame " + source.id + " (" + std::to_string(source.image.width) +
                       "x" + std::to_string(source.image.height) + " pixels): give two different corners within it.");
  }
  const ScreenPoint origin{std::round(topLeft.x), std::round(topLeft.y)};
  const ImageSize limit = fitToProfile(widthPoints, heightPoints, env.profile);

  std::string base64;
  for (const int quality : ZOOM_QUALITIES) {
    auto answer = askDeskhandOk(env,
                                Json{{"action", "screenshot_region"},
                                     {"regionX", origin.x},
                                     {"regionY", origin.y},
                                     {"regionW", widthPoints},
                                     {"regionH", heightPoints},
                                     {"quality", quality}},
                                env.deadlines.screenshot, cancel);
    if (auto* failed = std::get_if<ToolResult>(&answer)) return std::move(*failed);
    base64 = std::get<DeskhandAnswer>(answer).data.value_or("");
    const auto size = jpegSize(base64);
    if (!size) return errorResult("the input daemon sent an image that is no JPEG.");
    if (size->width > limit.width || size->height > limit.height) {
      // The region is captured unscaled: bring it within the profile's limits.
      auto shrunk = shrinkJpeg(base64, limit, quality);
      if (!shrunk) return errorResult("the zoomed image could not be scaled.");
      base64 = std::move(*shrunk);
    }
    if (base64.size() <= MAX_BASE64_BYTES) break;
  }
  if (base64.size() > MAX_BASE64_BYTES)
    return errorResult("the zoomed image stays above 900 KB even at JPEG quality 10.");
  Frame frame;
  frame.displayId = source.displayId;
  frame.originX = origin.x;
  frame.originY = origin.y;
  frame.widthPoints = widthPoints;
  frame.heightPoints = heightPoints;
  frame.image = jpegSize(base64).value_or(limit);
  frame.displays = source.displays;
  Screenshot shot{env.frames.mint(std::move(frame)), std::move(base64), 0};
  return screenshotResult(
      shot, "zoomed into " + source.id + " pixels " + pointText(left, top) + " to " + pointText(right, bottom) + "; ");
}

ToolResult handleWait(ToolEnvironment& env, Arguments& args, const CancelSignal& cancel) {
  const auto seconds = args.number("seconds", 0, 60);
  const std::string until = args.choice("until", {"time", "settled"}).value_or("time");
  const bool screenshot = args.flag("screenshot").value_or(false);
  if (args.problem()) return errorResult(*args.problem());
  if (!seconds) return errorResult("give seconds, up to 60.");
  const auto start = Clock::now();
  const auto end = start + std::chrono::milliseconds(static_cast<int64_t>(*seconds * 1000));
  std::string said;
  if (until == "time") {
    if (!sleepUntil(end, cancel)) return errorResult("cancelled");
    said = "waited " + std::to_string(static_cast<int64_t>(*seconds * 1000)) + " ms.";
  } else {
    auto listed = listDisplays(env, cancel);
    if (auto* failed = std::get_if<ToolResult>(&listed)) return std::move(*failed);
    const Display display = std::get<DisplayList>(listed).displays.front();
    const int probeWidth = static_cast<int>(std::min<int64_t>(SETTLE_PROBE_WIDTH, display.width));
    const int probeHeight =
        std::max(1, static_cast<int>(std::lround(static_cast<double>(probeWidth) * display.height / display.width)));
    const Json probe{{"action", "screenshot"},
                     {"displayId", display.id},
                     {"width", probeWidth},
                     {"height", probeHeight},
                     {"quality", 90}};
    std::optional<std::string> previous;
    bool settled = false;
    for (;;) {
      auto answer = askDeskhandOk(env, probe, env.deadlines.screenshot, cancel);
      if (auto* failed = std::get_if<ToolResult>(&answer)) return std::move(*failed);
      std::string image = std::get<DeskhandAnswer>(answer).data.value_or("");
      if (previous && *previous == image) {
        settled = true;
        break;
      }
      previous = std::move(image);
      if (Clock::now() + SETTLE_INTERVAL > end) break;
      if (!sleepUntil(Clock::now() + SETTLE_INTERVAL, cancel)) return errorResult("cancelled");
    }
    const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
    said = settled ? "the screen settled after " + std::to_string(took) + " ms."
                   : "the screen was still changing after " + std::to_string(took) + " ms.";
  }
  if (!screenshot) return textResult(said);
  auto shot = takeScreenshot(env, std::nullopt, cancel);
  if (auto* failed = std::get_if<ToolResult>(&shot)) return std::move(*failed);
  return screenshotResult(std::get<Screenshot>(shot), said + " ");
}

ToolResult handleCursorPosition(ToolEnvironment& env, Arguments&, const CancelSignal& cancel) {
  auto answer = askDeskhandOk(env, Json{{"action", "cursor_position"}}, env.deadlines.action, cancel);
  if (auto* failed = std::get_if<ToolResult>(&answer)) return std::move(*failed);
  const std::string data = std::get<DeskhandAnswer>(answer).data.value_or("0,0");
  const auto comma = data.find(',');
  const double x = std::atof(data.substr(0, comma).c_str());
  const double y = comma == std::string::npos ? 0 : std::atof(data.substr(comma + 1).c_str());
  const Frame* frame = env.frames.latest();
  if (!frame)
    return textResult("the pointer is at screen point " + pointText(x, y) + "; take a screenshot to get frame pixels.");
  const ScreenPoint pixel = frame->toFrame({x, y});
  const bool inside = pixel.x >= 0 && pixel.y >= 0 && pixel.x <= frame->image.width && pixel.y <= frame->image.height;
  ToolResult result = textResult("the pointer is at pixel " + pointText(pixel.x, pixel.y) + " of frame " + frame->id +
                                 (inside ? "" : " (outside its image)") + " = screen point " + pointText(x, y) + ".");
  result.structured = Json{{"frame", frame->id}, {"x", pixel.x}, {"y", pixel.y}, {"screenX", x}, {"screenY", y}};
  return result;
}

ToolResult handleListDisplays(ToolEnvironment& env, Arguments&, const CancelSignal& cancel) {
  auto listed = listDisplays(env, cancel);
  if (auto* failed = std::get_if<ToolResult>(&listed)) return std::move(*failed);
  std::string text;
  Json displays = Json::array();
  for (const Display& d : std::get<DisplayList>(listed).displays) {
    text += "display " + std::to_string(d.id) + ": " + std::to_string(d.width) + "x" + std::to_string(d.height) +
            " points at (" + std::to_string(d.originX) + ", " + std::to_string(d.originY) + ")\n";
    displays.push_back(
        Json{{"id", d.id}, {"width", d.width}, {"height", d.height}, {"originX", d.originX}, {"originY", d.originY}});
  }
  ToolResult result = textResult(text);
  result.structured = Json{{"displays", displays}};
  return result;
}

}  // namespace deskmcp
