#pragma once
// The four attribute readers: one accessibility attribute of one element to a plain value.
// Every failure of the copy (error code, null, unexpected type) reads as absent.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "uiprobe/platform/accessibility.h"

namespace uiprobe {

inline constexpr std::size_t MAX_ATTRIBUTE_CHARACTERS = 200;

using Bbox = std::array<int64_t, 4>;  // x, y, width, height in screen points

// The attribute as text of 1 to 200 characters (valid UTF-8), or absent when missing, empty,
// or described as "(null)". A value that is not a string is read as its description.
std::optional<std::string> getStringAttr(platform::Accessibility& ax, platform::ElementHandle element,
                                         std::string_view attribute);

// Absent unless the value is a number object; non-zero is true.
std::optional<bool> getBoolAttr(platform::Accessibility& ax, platform::ElementHandle element,
                                std::string_view attribute);

// "AXPosition" and "AXSize" truncated toward zero; absent when either is missing or of
// another type, when width and height are both 0 or less, or when a coordinate is NaN or
// infinite. Finite values beyond the 64-bit range saturate.
std::optional<Bbox> getBbox(platform::Accessibility& ax, platform::ElementHandle element);

// "AXChildren" in the platform's order; an empty list stays an empty list.
std::optional<std::vector<platform::ElementHandle>> getChildren(platform::Accessibility& ax,
                                                                platform::ElementHandle element);

// How a value that is not a string describes itself, or absent for null and text values.
std::optional<std::string> describeValue(const platform::AttributeValue& value);

// Truncation toward zero into 64 bits, saturating; absent for NaN and the infinities.
std::optional<int64_t> truncateCoordinate(double value);

}  // namespace uiprobe
