#include "deskhand/platform/linux/x11_screen.h"

#include <algorithm>
#include <chrono>
#include <set>
#include <string>

#include "deskhand/platform/linux/x11_capture_pixels.h"
#include "deskhand/platform/linux/x11_compose.h"
#include "deskhand/platform/linux/x11_compose_windows.h"
#include "deskhand/platform/linux/x11_source_pixels.h"
#include "deskhand/platform/linux/xrandr_displays.h"

namespace deskhand::platform::linuxdesk::x11 {
namespace {

// A job still queued after this long has outlived the longest wait of the core (4 s for a
// capture), so nobody would look at its answer.
constexpr auto JOB_WORTH = std::chrono::seconds(5);

// The applications of the shown top-level windows, one entry per application id, frontmost
// first.
std::vector<RunningApplication> applicationsOf(const std::vector<TopLevelWindow>& windows) {
  std::vector<RunningApplication> applications;
  std::set<std::string> seen;
  for (auto window = windows.rbegin(); window != windows.rend(); ++window) {
    if (!seen.insert(window->applicationId).second) continue;
    applications.push_back(RunningApplication{window->applicationId, nullptr});
  }
  return applications;
}

ShareableContentRef readContent(X11CaptureSession& session) {
  if (!session.ensureConnected()) return nullptr;
  auto content = std::make_shared<ShareableContent>();
  content->displays = queryDisplays(session);
  content->applications = applicationsOf(listTopLevelWindows(session));
  if (!session.healthy()) return nullptr;
  return content;
}

std::optional<Image> capture(X11CaptureSession& session, const CaptureRequest& request) {
  if (!session.ensureConnected()) return std::nullopt;
  auto source = sourcePixels(request);
  if (!source) return std::nullopt;
  PixelRect visible = intersect(*source, PixelRect{0, 0, session.rootWidth(), session.rootHeight()});
  if (visible.empty()) return std::nullopt;

  std::set<std::string> excludedIds;
  for (const auto& application : request.excludedApplications) excludedIds.insert(application.bundleIdentifier);
  auto composed = composeWithout(session, visible, excludedIds);
  std::optional<Image> picture;
  switch (composed.outcome) {
    case ComposeOutcome::Composed: picture = std::move(composed.image); break;
    case ComposeOutcome::Failed:
      // Better no picture than one showing what the caller asked to keep out of it.
      return std::nullopt;
    case ComposeOutcome::NothingToLeaveOut:
      if (auto format = session.pixelFormat(session.rootDepth())) {
        picture = readDrawable(session, session.root(), visible, *format, true);
      }
      break;
  }
  if (!picture) return std::nullopt;
  if (visible.x != source->x || visible.y != source->y || visible.width != source->width ||
      visible.height != source->height) {
    // The display reaches past the root window: what lies beyond is black.
    picture = placeOnBlack(*picture, visible.x - source->x, visible.y - source->y, source->width, source->height);
  }
  if (picture->width != request.width || picture->height != request.height) {
    picture = resample(*picture, request.width, request.height);
  }
  return picture;
}

}  // namespace

void X11Screen::queryShareableContent(ContentCompletion done) {
  auto shared = std::make_shared<ContentCompletion>(std::move(done));
  worker_.post([shared](X11CaptureSession& session) { (*shared)(readContent(session)); },
               [shared] { (*shared)(nullptr); }, JOB_WORTH);
}

void X11Screen::captureImage(CaptureRequest request, CaptureCompletion done) {
  auto shared = std::make_shared<CaptureCompletion>(std::move(done));
  worker_.post(
      [shared, request = std::move(request)](X11CaptureSession& session) { (*shared)(capture(session, request)); },
      [shared] { (*shared)(std::nullopt); }, JOB_WORTH);
}

bool X11Screen::waitForSignal(CompletionSignal& signal, uint64_t deadlineMonotonicNanos) {
  // The platform clock's monotonic time is std::chrono::steady_clock's (see SystemClock).
  const std::chrono::steady_clock::time_point deadline{std::chrono::duration_cast<std::chrono::steady_clock::duration>(
      std::chrono::nanoseconds(deadlineMonotonicNanos))};
  return signal.tryAcquireUntil(deadline);
}

}  // namespace deskhand::platform::linuxdesk::x11
