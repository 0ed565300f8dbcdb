#pragma once
// Scripted accessibility: elements with any attribute values or failures, slow elements,
// applications with their window lists, and a log of every read.

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "uiprobe/platform/accessibility.h"
#include "uiprobe/platform/fake/element_blueprint.h"
#include "uiprobe/platform/fake/fake_clock.h"

namespace uiprobe::platform::fake {

class FakeAccessibility final : public Accessibility {
 public:
  explicit FakeAccessibility(FakeClock& clock) : clock_(clock) {}

  // The application element of `pid`; a pid never scripted gets an element without
  // attributes, so its "AXWindows" read fails as for a process that does not exist.
  ElementHandle applicationElement(int32_t pid) override;
  // Advances the clock by the element's read cost; an attribute never scripted fails with
  // AX_ATTRIBUTE_UNSUPPORTED, an unknown handle with AX_INVALID_ELEMENT.
  AttributeResult copyAttribute(ElementHandle element, std::string_view attribute) override;

  // Scripting, handle by handle (for shapes a blueprint cannot express: cycles, shared elements).
  ElementHandle newElement();
  void set(ElementHandle element, std::string attribute, AttributeValue value);
  void fail(ElementHandle element, std::string attribute, int32_t error = AX_FAILURE);
  void setChildren(ElementHandle element, std::vector<ElementHandle> children);
  void setReadCost(ElementHandle element, uint64_t nanosPerRead);

  // The element tree of `blueprint`; returns its root.
  ElementHandle add(const ElementBlueprint& blueprint);
  // Scripts the "AXWindows" list of `pid`'s application element.
  void setWindows(int32_t pid, std::vector<ElementHandle> windows);

  struct Read {
    ElementHandle element;
    std::string attribute;
  };
  std::vector<Read> reads;  // every copyAttribute call, in order, when recordReads is on
  bool recordReads = true;  // off for benchmarks

 private:
  struct Element {
    std::vector<std::pair<std::string, AttributeResult>> attributes;
    uint64_t readCostNs = 0;
  };
  Element* find(ElementHandle element);
  Element& at(ElementHandle element);
  void put(ElementHandle element, std::string attribute, AttributeResult result);

  FakeClock& clock_;
  std::vector<Element> elements_;  // handle h is elements_[h - 1]; 0 is never a handle
  std::unordered_map<int32_t, ElementHandle> applications_;
};

}  // namespace uiprobe::platform::fake
