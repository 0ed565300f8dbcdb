#include "uiprobe/ax_readers.h"

#include <cmath>
#include <limits>
#include <type_traits>
#include <variant>

#include "uiprobe/number_text.h"
#include "uiprobe/unicode.h"

namespace uiprobe {

using platform::AttributeResult;
using platform::AttributeValue;

namespace {

// The value of a successful copy, or null for an error code. Readers look at it in place inside
// the result: moving it out first cost a variant move per attribute read.
AttributeValue* successfulValue(AttributeResult& result) {
  return result.error == platform::AX_SUCCESS ? &result.value : nullptr;
}

bool isNull(const AttributeValue& value) { return std::holds_alternative<platform::NullValue>(value); }

// Composed with append: `"{" + text + ...` makes GCC 12 at -O3 warn of overlapping copies
// (-Wrestrict) inside std::string, a false alarm that -Werror would turn into a failed build.
std::string enclosed(char open, std::string_view first, std::string_view second, char close) {
  std::string text(1, open);
  text.append(first);
  text.append(second);
  text.push_back(close);
  return text;
}

}  // namespace

std::optional<std::string> describeValue(const AttributeValue& value) {
  return std::visit(
      [](const auto& v) -> std::optional<std::string> {
        using T = std::decay_t<decltype(v)>;
        if constexpr (std::is_same_v<T, platform::NumberValue>) {
          return v.description.empty() ? numberDescription(v.value) : v.description;
        } else if constexpr (std::is_same_v<T, platform::PointValue>) {
          return enclosed('{', numberDescription(v.x) + ", ", numberDescription(v.y), '}');
        } else if constexpr (std::is_same_v<T, platform::SizeValue>) {
          return enclosed('{', numberDescription(v.width) + ", ", numberDescription(v.height), '}');
        } else if constexpr (std::is_same_v<T, platform::ElementListValue>) {
          return enclosed('(', std::to_string(v.elements.size()), " elements", ')');
        } else if constexpr (std::is_same_v<T, platform::OtherValue>) {
          return v.description;
        } else {
          return std::nullopt;
        }
      },
      value);
}

std::optional<std::string> getStringAttr(platform::Accessibility& ax, platform::ElementHandle element,
                                         std::string_view attribute) {
  AttributeResult result = ax.copyAttribute(element, attribute);
  AttributeValue* value = successfulValue(result);
  if (value == nullptr || isNull(*value)) return std::nullopt;

  if (auto* string = std::get_if<platform::TextValue>(value)) {
    if (string->utf8.empty()) return std::nullopt;
    // The usual short ASCII text is kept whole: hand over the copy the platform made.
    if (isShortAscii(string->utf8, MAX_ATTRIBUTE_CHARACTERS)) return std::move(string->utf8);
    return takeGraphemes(string->utf8, MAX_ATTRIBUTE_CHARACTERS).text;
  }
  std::optional<std::string> description = describeValue(*value);
  if (!description || description->empty() || *description == "(null)") return std::nullopt;
  return takeGraphemes(*description, MAX_ATTRIBUTE_CHARACTERS).text;
}

std::optional<bool> getBoolAttr(platform::Accessibility& ax, platform::ElementHandle element,
                                std::string_view attribute) {
  AttributeResult result = ax.copyAttribute(element, attribute);
  const AttributeValue* value = successfulValue(result);
  if (value == nullptr) return std::nullopt;
  const auto* number = std::get_if<platform::NumberValue>(value);
  if (number == nullptr) return std::nullopt;
  return number->value != 0;
}

std::optional<int64_t> truncateCoordinate(double value) {
  if (!std::isfinite(value)) return std::nullopt;
  // 2^63 is exactly representable; anything at or above it (or below -2^63) does not fit.
  constexpr double TWO_TO_63 = 9223372036854775808.0;
  if (value >= TWO_TO_63) return std::numeric_limits<int64_t>::max();
  if (value < -TWO_TO_63) return std::numeric_limits<int64_t>::min();
  return static_cast<int64_t>(value);
}

std::optional<Bbox> getBbox(platform::Accessibility& ax, platform::ElementHandle element) {
  AttributeResult positionResult = ax.copyAttribute(element, "AXPosition");
  const AttributeValue* position = successfulValue(positionResult);
  if (position == nullptr) return std::nullopt;
  AttributeResult sizeResult = ax.copyAttribute(element, "AXSize");
  const AttributeValue* size = successfulValue(sizeResult);
  if (size == nullptr) return std::nullopt;

  const auto* point = std::get_if<platform::PointValue>(position);
  const auto* extent = std::get_if<platform::SizeValue>(size);
  if (point == nullptr || extent == nullptr) return std::nullopt;

  const std::optional<int64_t> width = truncateCoordinate(extent->width);
  const std::optional<int64_t> height = truncateCoordinate(extent->height);
  const std::optional<int64_t> x = truncateCoordinate(point->x);
  const std::optional<int64_t> y = truncateCoordinate(point->y);
  if (!width || !height || !x || !y) return std::nullopt;
  if (*width <= 0 && *height <= 0) return std::nullopt;
  return Bbox{*x, *y, *width, *height};
}

std::optional<std::vector<platform::ElementHandle>> getChildren(platform::Accessibility& ax,
                                                                platform::ElementHandle element) {
  AttributeResult result = ax.copyAttribute(element, "AXChildren");
  AttributeValue* value = successfulValue(result);
  if (value == nullptr) return std::nullopt;
  auto* list = std::get_if<platform::ElementListValue>(value);
  if (list == nullptr) return std::nullopt;
  return std::move(list->elements);
}

}  // namespace uiprobe
