#include "deskmcp/desktop.h"

#include <cmath>
#include <cstdio>

#include "deskmcp/jpeg_image.h"
#include "deskmcp/uiprobe_runner.h"

namespace deskmcp {
namespace {

// JPEG qualities tried in turn until the base64 fits.
constexpr int QUALITIES[] = {75, 60, 45, 30, 20, 10};

std::string decimal(double value, int digits) {
  char text[64];
  std::snprintf(text, sizeof text, "%.*f", digits, value);
  std::string out = text;
  if (out.find('.') != std::string::npos) {
    while (out.back() == '0') out.pop_back();
    if (out.back() == '.') out.pop_back();
  }
  return out == "-0" ? "0" : out;
}

}  // namespace

std::string pointText(double x, double y) { return "(" + decimal(x, 2) + ", " + decimal(y, 2) + ")"; }

std::variant<DeskhandAnswer, ToolResult> askDeskhand(ToolEnvironment& env, const Json& request,
                                                     std::chrono::milliseconds timeout, const CancelSignal& cancel) {
  DeskhandResult result = env.deskhand.request(request, timeout, &cancel);
  if (result.answer) return std::move(*result.answer);
  switch (result.failure) {
    case DeskhandFailure::NotStarted:
      return errorResult("the input daemon (deskhand) could not be started; check the --deskhand path of this server.");
    case DeskhandFailure::Cancelled: return errorResult("cancelled");
    case DeskhandFailure::Restarted: break;
  }
  return errorResult(std::string(RESTARTED));
}

std::variant<DeskhandAnswer, ToolResult> askDeskhandOk(ToolEnvironment& env, const Json& request,
                                                       std::chrono::milliseconds timeout, const CancelSignal& cancel) {
  auto answer = askDeskhand(env, request, timeout, cancel);
  if (auto* got = std::get_if<DeskhandAnswer>(&answer); got && !got->ok) {
    return errorResult("the input daemon refused " + request.value("action", std::string("the request")) + ": " +
                       got->error);
  }
  return answer;
}

std::variant<DisplayList, ToolResult> listDisplays(ToolEnvironment& env, const CancelSignal& cancel) {
  auto answer = askDeskhandOk(env, Json{{"action", "list_displays"}}, env.deadlines.screenshot, cancel);
  if (auto* failed = std::get_if<ToolResult>(&answer)) return std::move(*failed);
  DisplayList list;
  list.text = std::get<DeskhandAnswer>(answer).data.value_or("[]");
  const Json parsed = Json::parse(list.text, nullptr, false);
  if (parsed.is_array()) {
    for (const Json& entry : parsed) {
      if (!entry.is_object()) continue;
      Display display;
      display.id = entry.value("id", 0u);
      display.width = entry.value("width", int64_t{0});
      display.height = entry.value("height", int64_t{0});
      display.originX = entry.value("originX", int64_t{0});
      display.originY = entry.value("originY", int64_t{0});
      if (display.width > 0 && display.height > 0) list.displays.push_back(display);
    }
  }
  if (list.displays.empty()) return errorResult("the input daemon lists no display; is the desktop session running?");
  return list;
}

std::string describeFrame(const Frame& frame) {
  return "frame " + frame.id + ": display " + std::to_string(frame.displayId) + ", origin " +
         pointText(frame.originX, frame.originY) + " and size " + decimal(frame.widthPoints, 2) + "x" +
         decimal(frame.heightPoints, 2) + " in screen points; image " + std::to_string(frame.image.width) + "x" +
         std::to_string(frame.image.height) + " pixels; scale " + decimal(frame.scaleX(), 4) +
         " points per pixel. Give action coordinates in pixels of this image.";
}

std::variant<Screenshot, ToolResult> takeScreenshot(ToolEnvironment& env, std::optional<uint32_t> displayId,
                                                    const CancelSignal& cancel) {
  auto listed = listDisplays(env, cancel);
  if (auto* failed = std::get_if<ToolResult>(&listed)) return std::move(*failed);
  const DisplayList& list = std::get<DisplayList>(listed);
  const Display* display = &list.displays.front();
  if (displayId) {
    display = nullptr;
    std::string ids;
    for (const Display& candidate : list.displays) {
      if (candidate.id == *displayId) display = &candidate;
      ids += (ids.empty() ? "" : ", ") + std::to_string(candidate.id);
    }
    if (!display)
      return errorResult("no display has the id " + std::to_string(*displayId) + "; the displays are " + ids + ".");
  }
  const ImageSize size =
      fitToProfile(static_cast<double>(display->width), static_cast<double>(display->height), env.profile);
  Screenshot shot;
  for (const int quality : QUALITIES) {
    auto answer = askDeskhandOk(env,
                                Json{{"action", "screenshot"},
                                     {"displayId", display->id},
                                     {"width", size.width},
                                     {"height", size.height},
                                     {"quality", quality}},
                                env.deadlines.screenshot, cancel);
    if (auto* failed = std::get_if<ToolResult>(&answer)) return std::move(*failed);
    shot.base64 = std::get<DeskhandAnswer>(answer).data.value_or("");
    shot.quality = quality;
    if (shot.base64.size() <= MAX_BASE64_BYTES) break;
  }
  if (shot.base64.size() > MAX_BASE64_BYTES)
    return errorResult("the screenshot stays above 900 KB even at JPEG quality 10.");
  Frame frame;
  frame.displayId = display->id;
  frame.originX = static_cast<double>(display->originX);
  frame.originY = static_cast<double>(display->originY);
  frame.widthPoints = static_cast<double>(display->width);
  frame.heightPoints = static_cast<double>(display->height);
  // The image's own size: a backend may back the requested size with more pixels.
  frame.image = jpegSize(shot.base64).value_or(size);
  frame.displays = list.text;
  shot.frame = env.frames.mint(std::move(frame));
  return shot;
}

std::variant<const Frame*, ToolResult> currentFrame(ToolEnvironment& env, const std::optional<std::string>& frameId,
                                                    const CancelSignal& cancel) {
  const Frame* frame = frameId ? env.frames.find(*frameId) : env.frames.latest();
  if (!frame && frameId)
    return errorResult("unknown frame \"" + *frameId + "\": take a new screenshot and use its frame.");
  if (!frame) {
    return errorResult(
        "no screenshot yet: take a screenshot first, since coordinates are pixels of the latest screenshot "
        "(or pass space \"screen\" to give raw screen points).");
  }
  auto listed = listDisplays(env, cancel);
  if (auto* failed = std::get_if<ToolResult>(&listed)) return std::move(*failed);
  if (std::get<DisplayList>(listed).text != frame->displays) {
    return errorResult("the displays changed since frame " + frame->id + " was taken: take a new screenshot.");
  }
  return frame;
}

std::variant<Target, ToolResult> resolveElement(ToolEnvironment& env, const std::string& element,
                                                const CancelSignal& cancel) {
  const auto ref = parseElementRef(element);
  if (!ref)
    return errorResult("element must look like \"s1:0.0.2\" (a snapshot id, a colon, an element id), not \"" + element +
                       "\".");
  const Snapshot* snapshot = env.snapshots.find(ref->snapshotId);
  if (!snapshot) return errorResult(std::string(STALE_ELEMENT) + " (no snapshot " + ref->snapshotId + " is kept).");
  const auto node = snapshot->nodes.find(ref->nodeId);
  if (node == snapshot->nodes.end()) {
    return errorResult("snapshot " + snapshot->id + " has no element " + ref->nodeId +
                       ": use an id in brackets from its text.");
  }
  if (!node->second.bbox) {
    return errorResult(std::string(STALE_ELEMENT) + " (element " + element +
                       " has no box on screen to act on; pick one with a box, or use coordinates from a screenshot).");
  }
  // Ids are positions: the same position may hold another element now.
  const UiprobeRun run = runUiprobe(env.uiprobePath, snapshot->arguments, &cancel, env.deadlines.uiprobe);
  if (run.outcome != UiprobeRun::Outcome::Done) {
    return errorResult("could not re-read element " + element + " (the accessibility reader " +
                       (run.outcome == UiprobeRun::Outcome::TimedOut ? "took longer than 2 s" : "did not run") +
                       "); try again.");
  }
  const auto nodes = snapshotNodes(Json::parse(run.output, nullptr, false));
  const SnapshotNode* now = nullptr;
  if (nodes) {
    if (const auto found = nodes->find(ref->nodeId); found != nodes->end()) now = &found->second;
  }
  const SnapshotNode& then = node->second;
  if (!now || now->role != then.role || now->name != then.name || now->bbox != then.bbox) {
    return errorResult(std::string(STALE_ELEMENT) + " (element " + element + " moved or changed since the snapshot).");
  }
  const auto centre = boxCentre(*then.bbox);
  return Target{{centre[0], centre[1]},
                "element " + element + " (" + then.role + (then.name ? " \"" + *then.name + "\"" : "") +
                    ") at screen point " + pointText(centre[0], centre[1])};
}

std::variant<Target, ToolResult> resolveTarget(ToolEnvironment& env, Arguments& args, const char* xName,
                                               const char* yName, bool allowElement, const CancelSignal& cancel) {
  const auto element = allowElement ? args.text("element") : std::nullopt;
  const auto x = args.number(xName, -1e6, 1e6);
  const auto y = args.number(yName, -1e6, 1e6);
  const auto space = args.choice("space", {"frame", "screen"});
  const auto frameId = args.text("frame");
  if (args.problem()) return errorResult(*args.problem());
  if (element) {
    if (x || y) return errorResult("give either element or x and y, not both.");
    return resolveElement(env, *element, cancel);
  }
  if (!x || !y) {
    return errorResult(std::string("give ") + xName + " and " + yName + " in pixels of the latest screenshot" +
                       (allowElement ? ", or an element from a snapshot." : "."));
  }
  if (space.value_or("frame") == "screen") return Target{{*x, *y}, "screen point " + pointText(*x, *y)};
  auto current = currentFrame(env, frameId, cancel);
  if (auto* failed = std::get_if<ToolResult>(&current)) return std::move(*failed);
  const Frame& frame = *std::get<const Frame*>(current);
  const auto point = frame.toScreen(*x, *y);
  if (!point) {
    return errorResult(std::string(xName) + "," + yName + " " + pointText(*x, *y) + " lies outside frame " + frame.id +
                       ", which is " + std::to_string(frame.image.width) + "x" + std::to_string(frame.image.height) +
                       " pixels.");
  }
  return Target{*point, "pixel " + pointText(*x, *y) + " of frame " + frame.id + " = screen point " +
                            pointText(point->x, point->y)};
}

}  // namespace deskmcp
