#include "deskhand/platform/linux/gnome/gnome_screen.h"

#include <algorithm>
#include <chrono>
#include <string>

#include "deskhand/image/crop_scale.h"
#include "deskhand/platform/linux/output_displays.h"
#include "deskhand/platform/linux/wayland/capture_geometry.h"

namespace deskhand::platform::linuxdesk::gnome {
namespace {

// Within the core's deadlines (3 s for the content, 4 s for a capture), so the worker is free
// again by the time the core gives up.
constexpr auto CONTENT_BUDGET = std::chrono::milliseconds(2500);
constexpr auto CAPTURE_BUDGET = std::chrono::milliseconds(3500);
// A job still queued after this long has outlived the core's wait for it.
constexpr auto JOB_WORTH = std::chrono::seconds(4);

struct MonitorDisplay {
  std::string connector;
  Display display;
};

// The monitors as displays, the main display first.
std::vector<MonitorDisplay> displaysOf(const std::vector<MonitorGeometry>& monitors) {
  std::vector<MonitorDisplay> displays;
  std::vector<std::string> names;
  for (const MonitorGeometry& monitor : monitors) {
    names.push_back(monitor.connector);
    Display display;
    display.width = static_cast<int64_t>(monitor.frame.width);
    display.height = static_cast<int64_t>(monitor.frame.height);
    display.frame = monitor.frame;
    displays.push_back(MonitorDisplay{monitor.connector, display});
  }
  const std::vector<uint32_t> ids = displayIdsForNames(names);
  for (size_t i = 0; i < displays.size(); ++i) displays[i].display.displayID = ids[i];
  putMainDisplayFirst(displays, [](const MonitorDisplay& d) -> const Display& { return d.display; });
  return displays;
}

ShareableContentRef readContent(GnomeSession* session) {
  if (!session) return nullptr;
  const auto monitors = session->currentMonitors(std::chrono::steady_clock::now() + CONTENT_BUDGET);
  if (!monitors) return nullptr;
  auto content = std::make_shared<ShareableContent>();
  for (const MonitorDisplay& entry : displaysOf(*monitors)) content->displays.push_back(entry.display);
  return content;
}

std::optional<Image> capture(GnomeSession* session, const CaptureRequest& request) {
  if (!session || !session->frames()) return std::nullopt;
  const auto deadline = std::chrono::steady_clock::now() + CAPTURE_BUDGET;
  // The monitors as the session recorded them: a capture needs no answer from mutter, whose
  // main loop may be busy drawing (the frame it sent last is what is shown).
  const auto& streams = session->streams();
  std::vector<MonitorGeometry> monitors;
  for (const MonitorStream& stream : streams) monitors.push_back(stream.monitor);
  const std::vector<MonitorDisplay> displays = displaysOf(monitors);
  const auto found = std::find_if(displays.begin(), displays.end(), [&](const MonitorDisplay& d) {
    return d.display.displayID == request.display.displayID;
  });
  if (found == displays.end()) return std::nullopt;
  // NOTE: the core only excludes applications the content lists, and none are listed here (no
  // public source says which application shows windows on which monitor); a request that still
  // names one fails, as on wlroots when the application shows a window on the captured output.
  if (!request.excludedApplications.empty()) return std::nullopt;
  const auto stream = std::find_if(streams.begin(), streams.end(),
                                   [&](const MonitorStream& s) { return s.monitor.connector == found->connector; });
  if (stream == streams.end() || stream->nodeId == 0) return std::nullopt;

  const std::optional<Image> frame = session->frames()->latest(stream->nodeId, deadline);
  if (!frame) return std::nullopt;
  // The request's display as it is now; the frame covers the monitor in its stream's pixels.
  CaptureRequest current = request;
  current.display = found->display;
  const auto pixels = wayland::framePixelsFor(current, frame->width, frame->height);
  if (!pixels) return std::nullopt;
  return image::cropAndScale(*frame, pixels->x, pixels->y, pixels->width, pixels->height, request.width,
                             request.height);
}

}  // namespace

void GnomeScreen::queryShareableContent(ContentCompletion done) {
  auto shared = std::make_shared<ContentCompletion>(std::move(done));
  worker_.post([shared](GnomeSession* session) { (*shared)(readContent(session)); }, [shared] { (*shared)(nullptr); },
               JOB_WORTH);
}

void GnomeScreen::captureImage(CaptureRequest request, CaptureCompletion done) {
  auto shared = std::make_shared<CaptureCompletion>(std::move(done));
  worker_.post([shared, request = std::move(request)](GnomeSession* session) { (*shared)(capture(session, request)); },
               [shared] { (*shared)(std::nullopt); }, JOB_WORTH);
}

bool GnomeScreen::waitForSignal(CompletionSignal& signal, uint64_t deadlineMonotonicNanos) {
  // The platform clock's monotonic time is std::chrono::steady_clock's (see SystemClock).
  const std::chrono::steady_clock::time_point deadline{std::chrono::duration_cast<std::chrono::steady_clock::duration>(
      std::chrono::nanoseconds(deadlineMonotonicNanos))};
  return signal.tryAcquireUntil(deadline);
}

}  // namespace deskhand::platform::linuxdesk::gnome
