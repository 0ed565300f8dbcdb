#pragma once
// The accessibility service as the snapshot sees it: element handles and one attribute copy.

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace uiprobe::platform {

// An opaque, cheap-to-copy reference to one element of the target application. The backend
// assigns it and keeps what it refers to alive for the whole run.
using ElementHandle = uint64_t;

// Error codes of an attribute copy (the macOS AXError values the backends map to).
inline constexpr int32_t AX_SUCCESS = 0;
inline constexpr int32_t AX_FAILURE = -25200;
inline constexpr int32_t AX_ILLEGAL_ARGUMENT = -25201;
inline constexpr int32_t AX_INVALID_ELEMENT = -25202;
inline constexpr int32_t AX_CANNOT_COMPLETE = -25204;
inline constexpr int32_t AX_ATTRIBUTE_UNSUPPORTED = -25205;
inline constexpr int32_t AX_NO_VALUE = -25212;
inline constexpr int32_t AX_API_DISABLED = -25211;

struct NullValue {};
// Text as UTF-8. A misbehaving backend or application may hand over invalid UTF-8: the core
// must cope.
struct TextValue {
  std::string utf8;
};
// A number object; booleans are numbers too (1 and 0).
struct NumberValue {
  NumberValue() = default;
  explicit NumberValue(double number, std::string platformDescription = {})
      : value(number), description(std::move(platformDescription)) {}

  double value = 0;
  // The platform's own decimal form of the number, when it has one that `value` cannot carry
  // (a 32-bit float's shortest digits, an integer beyond 2^53); empty otherwise, and the
  // snapshot then writes `value` as a number object describes itself.
  std::string description;
};
struct PointValue {
  double x = 0;
  double y = 0;
};
struct SizeValue {
  double width = 0;
  double height = 0;
};
struct ElementListValue {
  std::vector<ElementHandle> elements;
};
// Any other object, known only by the platform's textual description of it.
struct OtherValue {
  std::string description;
};

using AttributeValue =
    std::variant<NullValue, TextValue, NumberValue, PointValue, SizeValue, ElementListValue, OtherValue>;

struct AttributeResult {
  int32_t error = AX_SUCCESS;  // anything but AX_SUCCESS means there is no value
  AttributeValue value;        // meaningful only on success; may be NullValue
};

class Accessibility {
 public:
  virtual ~Accessibility() = default;
  // The application's root element, for any pid, running or not.
  virtual ElementHandle applicationElement(int32_t pid) = 0;
  // Copies one attribute ("AXRole", "AXChildren", "AXWindows", ...). A synchronous request
  // to the target application; it may take long, and never throws.
  virtual AttributeResult copyAttribute(ElementHandle element, std::string_view attribute) = 0;
};

}  // namespace uiprobe::platform
