#pragma once
// Which AT-SPI calls a toolkit answers safely. A reader must never crash or freeze the
// application it reads: Qt 5.15 dies on org.freedesktop.DBus.Properties.GetAll on
// org.a11y.atspi.Accessible, while every toolkit answers one Get per property. The batch call
// is used only where it is known safe.

#include "uiprobe/platform/linux/toolkit.h"

namespace uiprobe::platform::linuxdesk {

enum class PropertyReading {
  eachProperty,  // one Properties.Get per property: answered by every toolkit
  oneCall,       // one Properties.GetAll for the element's Accessible properties
};

PropertyReading accessiblePropertyReading(const ToolkitFacts& toolkit);

// Whether the application is asked for its focused element with Collection.GetMatches, which
// searches its tree in its own process: only browsers, whose off-screen containers (a form
// scrolled out of view) hold the focus while not showing, and whose trees that search walks
// quickly. Elsewhere an off-screen ancestor of the focus does not occur (GTK and Qt keep what
// is scrolled away showing), and the search could walk a spreadsheet's millions of cells.
bool looksUpFocusPath(const ToolkitFacts& toolkit);

}  // namespace uiprobe::platform::linuxdesk
