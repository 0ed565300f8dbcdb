#include "deskhand/platform/linux/session_kind.h"

#include <gtest/gtest.h>

namespace deskhand::platform::linuxdesk {
namespace {

TEST(SessionKind, ChosenFromWhatTheSessionOffers) {
  struct Case {
    SessionFacts facts;
    SessionKind expected;
  };
  const Case cases[] = {
      {{false, false, false}, SessionKind::X11},
      // Facts about a compositor nobody named count for nothing.
      {{false, true, true}, SessionKind::X11},
      {{true, true, false}, SessionKind::Wlroots},
      {{true, true, true}, SessionKind::Wlroots},
      {{true, false, true}, SessionKind::Gnome},
      // Any other Wayland session (KDE, a compositor that refused us): XWayland through X11.
      {{true, false, false}, SessionKind::X11},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(chooseSessionKind(c.facts), c.expected)
        << c.facts.waylandDisplaySet << c.facts.wlrootsGlobalsOffered << c.facts.mutterRemoteDesktopOffered;
  }
}

}  // namespace
}  // namespace deskhand::platform::linuxdesk
