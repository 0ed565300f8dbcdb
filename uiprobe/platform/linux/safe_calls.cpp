#include "uiprobe/platform/linux/safe_calls.h"

namespace uiprobe::platform::linuxdesk {

PropertyReading accessiblePropertyReading(const ToolkitFacts& toolkit) {
  // GTK 3 (through ATK's bridge) and GTK 4 answer GetAll from the same tables as Get; LibreOffice's
  // GTK 3 plug-in goes through the same ATK bridge. Anything else, or a toolkit that does not
  // say, gets the call every toolkit answers.
  switch (toolkitFamily(toolkit.name)) {
    case ToolkitFamily::gtk: return PropertyReading::oneCall;
    default: return PropertyReading::eachProperty;
  }
}

}  // namespace uiprobe::platform::linuxdesk
