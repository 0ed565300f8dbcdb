#pragma once
// The elements behind element handles. Every handle given to the core stays valid for the run,
// so the table retains each element until it is destroyed itself.

#include <ApplicationServices/ApplicationServices.h>

#include <vector>

#include "uiprobe/platform/accessibility.h"
#include "uiprobe/platform/macos/cf_ref.h"

namespace uiprobe::platform::mac {

class ElementTable {
 public:
  // Keeps `element` for the run and returns its handle. A null element gets a handle too; the
  // lookup then gives null, as for a handle never issued.
  ElementHandle adopt(CfRef<AXUIElementRef> element);
  ElementHandle retain(AXUIElementRef element) { return adopt(retainCf(element)); }

  // The element behind `handle` (borrowed), or null for a handle this table never issued.
  AXUIElementRef find(ElementHandle handle) const;

 private:
  std::vector<CfRef<AXUIElementRef>> elements_;  // handle h is elements_[h - 1]; 0 is never a handle
};

}  // namespace uiprobe::platform::mac
