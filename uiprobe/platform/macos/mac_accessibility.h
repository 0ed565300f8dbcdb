#pragma once
// The accessibility service of macOS (ApplicationServices). Each copy is a synchronous request
// to the target application; no messaging time-out is set on any element, so a slow answer is
// waited for and the run's budget is only tested between requests.

#include <cstdint>
#include <string_view>

#include "uiprobe/platform/accessibility.h"
#include "uiprobe/platform/macos/element_table.h"

namespace uiprobe::platform::mac {

class MacAccessibility final : public Accessibility {
 public:
  // Creates the application element of `pid`, running or not (reads on it then fail).
  ElementHandle applicationElement(int32_t pid) override;
  // Passes the AXError of the copy through unchanged; an unknown handle gives
  // AX_INVALID_ELEMENT and an attribute name that is not UTF-8 AX_ILLEGAL_ARGUMENT.
  AttributeResult copyAttribute(ElementHandle element, std::string_view attribute) override;

 private:
  ElementTable elements_;
};

}  // namespace uiprobe::platform::mac
