// Boxes as the pointer sees them, whatever the toolkit measured them from.

#include "uiprobe/platform/linux/box_mapping.h"

#include <gtest/gtest.h>

#include "uiprobe/platform/linux/safe_calls.h"

namespace uiprobe::platform::linuxdesk {
namespace {

// Decides whether reported extents count from the screen or from the window. Under Wayland the
// listed toolkits all measure from their window. Under X11 only GTK 4 does, so the version matters
// there and the other toolkits are taken as measuring from the screen.
TEST(BoxMapping, ToolkitsThatMeasureFromTheirWindow) {
  struct Case {
    const char* name;
    const char* version;
    DisplayServer server;
    ExtentsOrigin expected;
  };
  // The bare version 4 must work like 4.8.3, since only the major number counts, and the toolkit
  // name is matched in either case.
  const Case cases[] = {
      {"GTK", "4.8.3", DisplayServer::x11, ExtentsOrigin::window},
      {"GTK", "4", DisplayServer::x11, ExtentsOrigin::window},
      {"gtk", "3.24.38", DisplayServer::x11, ExtentsOrigin::screen},
      {"GTK", "", DisplayServer::x11, ExtentsOrigin::screen},  // unknown version: as GTK 3
      {"GTK", "beta", DisplayServer::x11, ExtentsOrigin::screen},
      {"Qt", "5.15.8", DisplayServer::x11, ExtentsOrigin::screen},
      {"Gecko", "115.5.0", DisplayServer::x11, ExtentsOrigin::screen},
      {"Chromium", "120.0", DisplayServer::x11, ExtentsOrigin::screen},
      {"VCL", "7.4", DisplayServer::x11, ExtentsOrigin::screen},
      {"", "", DisplayServer::x11, ExtentsOrigin::screen},
      {"gtk", "3.24.38", DisplayServer::wayland, ExtentsOrigin::window},
      {"Qt", "5.15.8", DisplayServer::wayland, ExtentsOrigin::window},
      {"GTK", "4.8.3", DisplayServer::wayland, ExtentsOrigin::window},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.name) + " " + c.version);
    EXPECT_EQ(extentsOriginOf(ToolkitFacts{c.name, c.version, c.server}), c.expected);
  }
}

// A box measured from the screen passes through unchanged, even when the window's origin is known.
// One measured from the window is moved by that origin, so 10,20 in a window at 100,200 becomes
// 110,220 with the size kept. Without an origin there is no box at all, because an unmoved one
// would point at the wrong place.
TEST(BoxMapping, WindowExtentsMoveByTheWindowOriginOrAreLeftOut) {
  struct Case {
    ScreenBox reported;
    ExtentsOrigin origin;
    std::optional<ScreenPoint> windowOrigin;
    std::optional<ScreenBox> expected;
  };
  const Case cases[] = {
      {{10, 20, 30, 40}, ExtentsOrigin::screen, std::nullopt, ScreenBox{10, 20, 30, 40}},
      {{10, 20, 30, 40}, ExtentsOrigin::screen, ScreenPoint{100, 200}, ScreenBox{10, 20, 30, 40}},
      {{10, 20, 30, 40}, ExtentsOrigin::window, ScreenPoint{100, 200}, ScreenBox{110, 220, 30, 40}},
      {{0, 0, 640, 480}, ExtentsOrigin::window, ScreenPoint{-1920, 0}, ScreenBox{-1920, 0, 640, 480}},
      {{10, 20, 30, 40}, ExtentsOrigin::window, std::nullopt, std::nullopt},
  };
  for (const Case& c : cases) {
    std::optional<ScreenBox> box = mapToScreen(c.reported, c.origin, c.windowOrigin);
    // Both sides must agree on whether there is a box before the fields are compared;
    // dereferencing an empty optional is undefined.
    ASSERT_EQ(box.has_value(), c.expected.has_value());
    if (!box) continue;
    EXPECT_EQ(box->x, c.expected->x);
    EXPECT_EQ(box->y, c.expected->y);
    EXPECT_EQ(box->width, c.expected->width);
    EXPECT_EQ(box->height, c.expected->height);
  }
}

// The family does not depend on the case of GTK, and VCL and LibreOffice are two names for one
// family. The major version is the leading run of digits, so 115.5.0esr gives 115, while v4 starts
// with a letter and gives nothing.
TEST(Toolkit, FamiliesAndMajorVersions) {
  EXPECT_EQ(toolkitFamily("GTK"), ToolkitFamily::gtk);
  EXPECT_EQ(toolkitFamily("gtk"), ToolkitFamily::gtk);
  EXPECT_EQ(toolkitFamily("Qt"), ToolkitFamily::qt);
  EXPECT_EQ(toolkitFamily("Gecko"), ToolkitFamily::gecko);
  EXPECT_EQ(toolkitFamily("Chromium"), ToolkitFamily::chromium);
  EXPECT_EQ(toolkitFamily("VCL"), ToolkitFamily::libreoffice);
  EXPECT_EQ(toolkitFamily("LibreOffice"), ToolkitFamily::libreoffice);
  EXPECT_EQ(toolkitFamily(""), ToolkitFamily::unknown);
  EXPECT_EQ(toolkitFamily("Tk"), ToolkitFamily::unknown);
  EXPECT_EQ(majorVersion("5.15.8"), 5);
  EXPECT_EQ(majorVersion("115.5.0esr"), 115);
  EXPECT_EQ(majorVersion("v4"), std::nullopt);
  EXPECT_EQ(majorVersion(""), std::nullopt);
  EXPECT_EQ(majorVersion("99999999999"), 999999);  // no overflow on hostile text
}

// An unknown or unnamed toolkit is read one property at a time. That costs more calls, but a
// toolkit must be on the list before it is sent the batch call.
TEST(SafeCalls, TheBatchPropertyCallOnlyForToolkitsKnownToAnswerIt) {
  struct Case {
    const char* name;
    PropertyReading expected;
  };
  const Case cases[] = {
      {"gtk", PropertyReading::oneCall},      {"GTK", PropertyReading::oneCall},
      {"Gecko", PropertyReading::oneCall},    {"Chromium", PropertyReading::oneCall},
      {"Qt", PropertyReading::eachProperty},  // Qt 5.15 dies on GetAll
      {"VCL", PropertyReading::eachProperty}, {"", PropertyReading::eachProperty},
      {"Tk", PropertyReading::eachProperty},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The version is the same in every case, so the choice is seen to follow from the name.
    EXPECT_EQ(accessiblePropertyReading(ToolkitFacts{c.name, "1.0", DisplayServer::x11}), c.expected);
  }
}

TEST(SafeCalls, OnlyBrowsersAreAskedForTheirFocusedElement) {
  for (const char* name : {"Gecko", "Chromium"}) {
    EXPECT_TRUE(searchesFocusOffScreen(ToolkitFacts{name, "1.0", DisplayServer::x11})) << name;
  }
  // GTK's answer to the search could walk a spreadsheet's millions of cells; Qt has none.
  for (const char* name : {"gtk", "GTK", "Qt", "VCL", ""}) {
    EXPECT_FALSE(searchesFocusOffScreen(ToolkitFacts{name, "1.0", DisplayServer::x11})) << name;
  }
}

}  // namespace
}  // namespace uiprobe::platform::linuxdesk
