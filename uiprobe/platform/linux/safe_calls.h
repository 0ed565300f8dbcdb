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

// Whether a container scrolled out of view is asked if it holds the focused element
// (Collection.GetMatches on it, which searches its subtree in the application's own process):
// only browsers, whose off-screen containers (a form around the field being typed into) hold
// the focus while not showing. Elsewhere that does not occur (GTK and Qt keep what is scrolled
// away showing), and the same search in GTK's bridge could walk a spreadsheet's millions of
// cells.
bool searchesFocusOffScreen(const ToolkitFacts& toolkit);

}  // namespace uiprobe::platform::linuxdesk
