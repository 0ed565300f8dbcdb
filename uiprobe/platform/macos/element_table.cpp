#include "uiprobe/platform/macos/element_table.h"

namespace uiprobe::platform::mac {

ElementHandle ElementTable::adopt(CfRef<AXUIElementRef> element) {
  elements_.push_back(std::move(element));
  return static_cast<ElementHandle>(elements_.size());
}

AXUIElementRef ElementTable::find(ElementHandle handle) const {
  if (handle == 0 || handle > elements_.size()) return nullptr;
  return elements_[handle - 1].get();
}

}  // namespace uiprobe::platform::mac
