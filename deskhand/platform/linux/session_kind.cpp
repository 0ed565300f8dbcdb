#include "deskhand/platform/linux/session_kind.h"

namespace deskhand::platform::linuxdesk {

SessionKind chooseSessionKind(const SessionFacts& facts) {
  if (!facts.waylandDisplaySet) return SessionKind::X11;
  if (facts.wlrootsGlobalsOffered) return SessionKind::Wlroots;
  if (facts.mutterRemoteDesktopOffered) return SessionKind::Gnome;
  return SessionKind::X11;
}

}  // namespace deskhand::platform::linuxdesk
