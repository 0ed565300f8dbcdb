// The linux backend: X11 input through XTEST, the system clocks, and the X11 screen; or, on a
// wlroots compositor, the wlroots backend (wayland/); or, on GNOME, the backend over mutter's
// services (gnome/); chosen at start.
#include <chrono>
#include <memory>

#include "deskhand/platform/linux/gnome/gnome_platform.h"
#include "deskhand/platform/linux/gnome/gnome_session.h"
#include "deskhand/platform/linux/guardian.h"
#include "deskhand/platform/linux/session_kind.h"
#include "deskhand/platform/linux/system_clock.h"
#include "deskhand/platform/linux/termination_watcher.h"
#include "deskhand/platform/linux/wayland/wlroots_platform.h"
#include "deskhand/platform/linux/x11_events.h"
#include "deskhand/platform/linux/x11_screen.h"
#include "deskhand/platform/platform.h"

namespace deskhand::platform::linuxdesk {
namespace {

class LinuxPlatform final : public Platform {
 public:
  LinuxPlatform() : clock_(termination_), events_(termination_, guardian_) {
    termination_.setHandler([this] { guardian_.releaseNow(std::chrono::steady_clock::now() + RELEASE_BUDGET); });
  }
  ~LinuxPlatform() override { termination_.setHandler(nullptr); }

  Events& events() override { return events_; }
  Clock& clock() override { return clock_; }
  Screen& screen() override { return screen_; }

 private:
  // The part of the 100 ms between a termination signal and the end that the guardian gets to
  // put back what is held.
  static constexpr std::chrono::milliseconds RELEASE_BUDGET{80};

  // First, forked while the process has one thread; last to go, so it sees everything put back.
  x11::GuardianLink guardian_;
  // Next, so the termination signals are blocked before any other thread exists.
  TerminationWatcher termination_;
  SystemClock clock_;
  x11::X11Events events_;
  x11::X11Screen screen_;
};

// How long the start may spend finding out whether a Wayland compositor answers, and then
// whether mutter's remote-desktop service is on the session bus.
constexpr auto WAYLAND_PROBE_BUDGET = std::chrono::milliseconds(1500);
constexpr auto MUTTER_PROBE_BUDGET = std::chrono::milliseconds(1000);

std::unique_ptr<Platform> choosePlatform() {
  SessionFacts facts;
  // The probe's connection becomes the wlroots backend's, so the compositor sees one client.
  std::unique_ptr<wayland::WaylandSession> session = wayland::WaylandSession::connect(
      std::chrono::steady_clock::now() + WAYLAND_PROBE_BUDGET, &facts.wlrootsGlobalsOffered, &facts.waylandDisplaySet);
  if (!session) facts.wlrootsGlobalsOffered = false;
  // Only a Wayland session without the wlroots protocols asks the bus (its probe connection is
  // closed again before the choice is made).
  if (facts.waylandDisplaySet && !facts.wlrootsGlobalsOffered) {
    facts.mutterRemoteDesktopOffered =
        gnome::remoteDesktopOffered(std::chrono::steady_clock::now() + MUTTER_PROBE_BUDGET);
  }
  switch (chooseSessionKind(facts)) {
    case SessionKind::Wlroots: return wayland::makeWlrootsPlatform(std::move(session));
    case SessionKind::Gnome: return gnome::makeGnomePlatform();
    case SessionKind::X11: break;
  }
  // The X11 backend forks its guardian first, while the process has one thread: nothing of the
  // probe may outlive this point.
  session.reset();
  return std::make_unique<LinuxPlatform>();
}

}  // namespace
}  // namespace deskhand::platform::linuxdesk

namespace deskhand::platform {

std::unique_ptr<Platform> makePlatform() { return linuxdesk::choosePlatform(); }

}  // namespace deskhand::platform
