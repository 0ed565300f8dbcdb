#pragma once
// Which kind of desktop session deskhand acts on, decided at start from what the session offers.
// The choice is a pure function of probed facts, so every combination is tested without a
// session; linux_platform.cpp probes the facts and builds the matching backend.

namespace deskhand::platform::linuxdesk {

enum class SessionKind { X11, Wlroots, Gnome };

struct SessionFacts {
  // WAYLAND_DISPLAY names a compositor we could connect to.
  bool waylandDisplaySet = false;
  // That compositor offers everything the wlroots backend needs: virtual pointer, virtual
  // keyboard, screencopy, xdg-output, a seat and shared memory.
  bool wlrootsGlobalsOffered = false;
  // org.gnome.Mutter.RemoteDesktop has an owner on the session bus.
  bool mutterRemoteDesktopOffered = false;
};

// Wlroots when the Wayland compositor offers the wlroots protocols; Gnome when a Wayland session
// has mutter's remote-desktop service instead; X11 otherwise (on a Wayland session that reaches
// XWayland windows only).
SessionKind chooseSessionKind(const SessionFacts& facts);

}  // namespace deskhand::platform::linuxdesk
