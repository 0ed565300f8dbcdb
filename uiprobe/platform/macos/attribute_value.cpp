#include "uiprobe/platform/macos/attribute_value.h"

#include <ApplicationServices/ApplicationServices.h>

#include <optional>
#include <utility>

#include "uiprobe/platform/macos/cf_text.h"
#include "uiprobe/platform/macos/number_text.h"

namespace uiprobe::platform::mac {
namespace {

double numberOf(CFNumberRef number) {
  // A lossy conversion (a 64-bit integer beyond 2^53) still stores the nearest double.
  double value = 0;
  CFNumberGetValue(number, kCFNumberDoubleType, &value);
  return value;
}

std::optional<AttributeValue> geometryOf(AXValueRef value) {
  switch (AXValueGetType(value)) {
    case kAXValueTypeCGPoint: {
      CGPoint point{};
      if (!AXValueGetValue(value, kAXValueTypeCGPoint, &point)) return std::nullopt;
      return PointValue{point.x, point.y};
    }
    case kAXValueTypeCGSize: {
      CGSize size{};
      if (!AXValueGetValue(value, kAXValueTypeCGSize, &size)) return std::nullopt;
      return SizeValue{size.width, size.height};
    }
    default: return std::nullopt;
  }
}

// A list of elements only when every entry is one: an application can list anything, and an
// entry that is not an element must never reach the accessibility calls as one. A list holding
// anything else is no list of elements at all (it is described instead), so nothing is entered
// into the table for it. An empty list is an empty list of elements.
std::optional<ElementListValue> elementListOf(CFArrayRef array, ElementTable& elements) {
  const CFIndex count = CFArrayGetCount(array);
  for (CFIndex i = 0; i < count; ++i) {
    const CFTypeRef entry = CFArrayGetValueAtIndex(array, i);
    if (entry == nullptr || CFGetTypeID(entry) != AXUIElementGetTypeID()) return std::nullopt;
  }
  ElementListValue list;
  list.elements.reserve(static_cast<size_t>(count));
  for (CFIndex i = 0; i < count; ++i) {
    list.elements.push_back(elements.retain(static_cast<AXUIElementRef>(CFArrayGetValueAtIndex(array, i))));
  }
  return list;
}

}  // namespace

AttributeValue attributeValueOf(CFTypeRef value, ElementTable& elements) {
  if (value == nullptr) return NullValue{};
  const CFTypeID type = CFGetTypeID(value);
  if (type == CFNullGetTypeID()) return NullValue{};
  if (type == CFStringGetTypeID()) return TextValue{utf8FromCfString(static_cast<CFStringRef>(value))};
  // Booleans are a type of their own in Core Foundation but number objects to the snapshot.
  if (type == CFBooleanGetTypeID()) return NumberValue{CFBooleanGetValue(static_cast<CFBooleanRef>(value)) ? 1.0 : 0.0};
  if (type == CFNumberGetTypeID()) {
    const auto number = static_cast<CFNumberRef>(value);
    return NumberValue{numberOf(number), numberText(number)};
  }
  if (type == CFArrayGetTypeID()) {
    if (std::optional<ElementListValue> list = elementListOf(static_cast<CFArrayRef>(value), elements))
      return std::move(*list);
  }
  if (type == AXValueGetTypeID()) {
    if (std::optional<AttributeValue> geometry = geometryOf(static_cast<AXValueRef>(value))) return *geometry;
  }
  return OtherValue{cfDescription(value)};
}

}  // namespace uiprobe::platform::mac
