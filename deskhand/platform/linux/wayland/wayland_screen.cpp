#include "deskhand/platform/linux/wayland/wayland_screen.h"

#include <algorithm>
#include <chrono>
#include <set>
#include <string>

#include "deskhand/image/crop_scale.h"
#include "deskhand/platform/linux/output_displays.h"
#include "deskhand/platform/linux/wayland/capture_geometry.h"
#include "deskhand/platform/linux/wayland/screencopy.h"

namespace deskhand::platform::linuxdesk::wayland {
namespace {

// Within the core's deadlines (3 s for the content, 4 s for a capture), so the worker is free
// again by the time the core gives up.
constexpr auto CONTENT_BUDGET = std::chrono::milliseconds(2500);
constexpr auto CAPTURE_BUDGET = std::chrono::milliseconds(3500);
// A job still queued after this long has outlived the core's wait for it.
constexpr auto JOB_WORTH = std::chrono::seconds(4);

struct OutputDisplay {
  const Output* output = nullptr;
  Display display;
};

// The outputs with a known size, as displays, the main display first.
std::vector<OutputDisplay> displaysOf(const WaylandSession& session) {
  std::vector<OutputDisplay> displays;
  std::vector<std::string> names;
  for (const auto& output : session.outputs()) {
    if (output->width <= 0 || output->height <= 0) continue;
    names.push_back(output->name.empty() ? "output-" + std::to_string(output->globalName) : output->name);
    Display display;
    display.width = output->width;
    display.height = output->height;
    display.frame = Rect{static_cast<double>(output->x), static_cast<double>(output->y),
                         static_cast<double>(output->width), static_cast<double>(output->height)};
    displays.push_back(OutputDisplay{output.get(), display});
  }
  const std::vector<uint32_t> ids = displayIdsForNames(names);
  for (size_t i = 0; i < displays.size(); ++i) displays[i].display.displayID = ids[i];
  putMainDisplayFirst(displays, [](const OutputDisplay& d) -> const Display& { return d.display; });
  return displays;
}

bool showsOnOutput(const Toplevel& toplevel) { return !toplevel.minimized && !toplevel.outputs.empty(); }

ShareableContentRef readContent(WaylandSession* session) {
  if (!session || !session->roundtrip(std::chrono::steady_clock::now() + CONTENT_BUDGET)) return nullptr;
  auto content = std::make_shared<ShareableContent>();
  for (const OutputDisplay& entry : displaysOf(*session)) content->displays.push_back(entry.display);
  std::set<std::string> seen;
  for (const auto& toplevel : session->toplevels()) {
    if (toplevel->appId.empty() || !showsOnOutput(*toplevel) || !seen.insert(toplevel->appId).second) continue;
    content->applications.push_back(RunningApplication{toplevel->appId, nullptr});
  }
  return content;
}

std::optional<Image> capture(WaylandSession* session, const CaptureRequest& request) {
  if (!session) return std::nullopt;
  const Deadline deadline = std::chrono::steady_clock::now() + CAPTURE_BUDGET;
  const std::vector<OutputDisplay> displays = displaysOf(*session);
  const auto found = std::find_if(displays.begin(), displays.end(), [&](const OutputDisplay& d) {
    return d.display.displayID == request.display.displayID;
  });
  if (found == displays.end()) return std::nullopt;
  wl_output* output = found->output->output;

  if (!request.excludedApplications.empty()) {
    // What the compositor said up to now about windows, before deciding.
    if (!session->roundtrip(deadline)) return std::nullopt;
    std::set<std::string> excluded;
    for (const auto& application : request.excludedApplications) excluded.insert(application.bundleIdentifier);
    for (const auto& toplevel : session->toplevels()) {
      // NOTE: toplevels tell their outputs, not their places, so a window anywhere on the
      // output counts as on the captured area.
      if (excluded.contains(toplevel->appId) && !toplevel->minimized && toplevel->outputs.contains(output)) {
        return std::nullopt;
      }
    }
  }

  const std::optional<Image> frame = captureOutput(*session, output, deadline);
  if (!frame) return std::nullopt;
  // The request's display as it was listed; the frame covers the output as it is now.
  CaptureRequest current = request;
  current.display = found->display;
  const auto pixels = framePixelsFor(current, frame->width, frame->height);
  if (!pixels) return std::nullopt;
  return image::cropAndScale(*frame, pixels->x, pixels->y, pixels->width, pixels->height, request.width,
                             request.height);
}

}  // namespace

void WaylandScreen::queryShareableContent(ContentCompletion done) {
  auto shared = std::make_shared<ContentCompletion>(std::move(done));
  worker_.post([shared](WaylandSession* session) { (*shared)(readContent(session)); }, [shared] { (*shared)(nullptr); },
               JOB_WORTH);
}

void WaylandScreen::captureImage(CaptureRequest request, CaptureCompletion done) {
  auto shared = std::make_shared<CaptureCompletion>(std::move(done));
  worker_.post(
      [shared, request = std::move(request)](WaylandSession* session) { (*shared)(capture(session, request)); },
      [shared] { (*shared)(std::nullopt); }, JOB_WORTH);
}

bool WaylandScreen::waitForSignal(CompletionSignal& signal, uint64_t deadlineMonotonicNanos) {
  // The platform clock's monotonic time is std::chrono::steady_clock's (see SystemClock).
  const std::chrono::steady_clock::time_point deadline{std::chrono::duration_cast<std::chrono::steady_clock::duration>(
      std::chrono::nanoseconds(deadlineMonotonicNanos))};
  return signal.tryAcquireUntil(deadline);
}

}  // namespace deskhand::platform::linuxdesk::wayland
