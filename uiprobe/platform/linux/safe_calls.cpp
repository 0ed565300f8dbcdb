#include "uiprobe/platform/linux/safe_calls.h"

namespace uiprobe::platform::linuxdesk {

PropertyReading accessiblePropertyReading(const ToolkitFacts& toolkit) {
  // GTK 3, Firefox and Chromium (all three through ATK's bridge, whose GetAll answers from the
  // same tables as Get) and GTK 4 answer GetAll; LibreOffice's GTK 3 plug-in says "gtk". Each
  // was read with it many times over and kept running. Anything else, Qt above all, or a
  // toolkit that does not say, gets the call every toolkit answers.
  switch (toolkitFamily(toolkit.name)) {
    case ToolkitFamily::gtk:
    case ToolkitFamily::gecko:
    case ToolkitFamily::chromium: return PropertyReading::oneCall;
    default: return PropertyReading::eachProperty;
  }
}

bool searchesFocusOffScreen(const ToolkitFacts& toolkit) {
  const ToolkitFamily family = toolkitFamily(toolkit.name);
  return family == ToolkitFamily::gecko || family == ToolkitFamily::chromium;
}

}  // namespace uiprobe::platform::linuxdesk
