#pragma once
// A terse way to script accessibility trees in tests:
//
//   window("Untitled").frame(0, 25, 800, 600).children({
//       element("AXButton").title("Close").frame(7, 3, 14, 16),
//       element("AXTextField").focused(true).value("hello"),
//   })

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "uiprobe/platform/accessibility.h"

namespace uiprobe::platform::fake {

struct ElementBlueprint {
  // Each attribute once, in scripting order; a later call for the same name replaces it.
  std::vector<std::pair<std::string, AttributeResult>> attributes;
  std::vector<ElementBlueprint> childBlueprints;
  bool hasChildren = false;  // false: no "AXChildren" at all, true: a list (maybe empty)
  uint64_t readCostNs = 0;   // virtual time each read of this element takes

  ElementBlueprint& attr(std::string name, AttributeValue value) {
    return put(std::move(name), AttributeResult{AX_SUCCESS, std::move(value)});
  }
  // The attribute's copy fails with `error`.
  ElementBlueprint& fail(std::string name, int32_t error = AX_FAILURE) {
    return put(std::move(name), AttributeResult{error, NullValue{}});
  }
  ElementBlueprint& role(std::string text) { return attr("AXRole", TextValue{std::move(text)}); }
  ElementBlueprint& title(std::string text) { return attr("AXTitle", TextValue{std::move(text)}); }
  ElementBlueprint& description(std::string text) { return attr("AXDescription", TextValue{std::move(text)}); }
  ElementBlueprint& identifier(std::string text) { return attr("AXIdentifier", TextValue{std::move(text)}); }
  ElementBlueprint& value(std::string text) { return attr("AXValue", TextValue{std::move(text)}); }
  ElementBlueprint& number(double value) { return attr("AXValue", NumberValue{value}); }
  ElementBlueprint& enabled(bool on) { return attr("AXEnabled", NumberValue{on ? 1.0 : 0.0}); }
  ElementBlueprint& focused(bool on) { return attr("AXFocused", NumberValue{on ? 1.0 : 0.0}); }
  ElementBlueprint& frame(double x, double y, double width, double height) {
    attr("AXPosition", PointValue{x, y});
    return attr("AXSize", SizeValue{width, height});
  }
  ElementBlueprint& children(std::vector<ElementBlueprint> blueprints) {
    childBlueprints = std::move(blueprints);
    hasChildren = true;
    return *this;
  }
  ElementBlueprint& cost(uint64_t nanosPerRead) {
    readCostNs = nanosPerRead;
    return *this;
  }

 private:
  ElementBlueprint& put(std::string name, AttributeResult result) {
    for (auto& [existing, stored] : attributes) {
      if (existing == name) {
        stored = std::move(result);
        return *this;
      }
    }
    attributes.emplace_back(std::move(name), std::move(result));
    return *this;
  }
};

inline ElementBlueprint element(std::string role) { return ElementBlueprint{}.role(std::move(role)); }
inline ElementBlueprint window(std::string title) { return element("AXWindow").title(std::move(title)); }

}  // namespace uiprobe::platform::fake
