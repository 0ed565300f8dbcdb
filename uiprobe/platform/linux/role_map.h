#pragma once
// How an AT-SPI element reads as the accessibility attributes the snapshot asks for: its role
// name, whether its text counts as its value, its toggle state, enabled and focused flags and
// its screen box. Pure functions of what AT-SPI reports about one element (role number, state
// bits, interfaces, extents), shared by every Linux reader so that they all print the same
// tree. The numbers are those of the AT-SPI D-Bus protocol (AtspiRole, AtspiStateType), so a
// reader that talks D-Bus directly can use this without libatspi.

#include <cstdint>
#include <optional>
#include <string_view>

namespace uiprobe::platform::linuxdesk {

// One bit per AT-SPI state index (bit i set when state i holds), as the protocol's two
// 32-bit state words give them: low word first.
using StateBits = uint64_t;

inline constexpr StateBits stateBitsFromWords(uint32_t low, uint32_t high) {
  return static_cast<StateBits>(low) | (static_cast<StateBits>(high) << 32);
}
inline constexpr StateBits stateBit(uint32_t stateIndex) { return stateIndex < 64 ? StateBits{1} << stateIndex : 0; }
inline constexpr bool hasState(StateBits states, uint32_t stateIndex) { return (states & stateBit(stateIndex)) != 0; }

// The AT-SPI interfaces of an element that change how it reads.
struct InterfaceSet {
  bool component = false;
  bool text = false;
  bool editableText = false;
  bool value = false;
  bool action = false;
};

// The role name the snapshot uses ("AXButton", "AXTextField", ...). Roles without an entry of
// their own read as "AXGroup", never "AXUnknown", so no real subtree is skipped by accident.
std::string_view axRoleName(uint32_t atspiRole, StateBits states, const InterfaceSet& interfaces);

// The role name of an application's root element.
inline constexpr std::string_view APPLICATION_ROLE = "AXApplication";

// Whether the element's text is its value: text the user edits or reads as content (entries,
// text views, terminals, documents), never labels or buttons whose name already is their text.
bool readsTextAsValue(uint32_t atspiRole, StateBits states, const InterfaceSet& interfaces);

// The value of a check box, toggle button or radio button: 1 when checked, 2 when mixed,
// 0 otherwise; nothing for any other role.
std::optional<double> toggleValue(uint32_t atspiRole, StateBits states);

// A control takes input only when it is both enabled and sensitive.
bool isEnabled(StateBits states);
bool isFocused(StateBits states);

struct ScreenBox {
  double x = 0;
  double y = 0;
  double width = 0;
  double height = 0;
};

// The element's box from its screen extents. Elements that are not showing have none, nor do
// the sentinel extents toolkits give unmapped widgets (INT32_MIN positions, negative sizes).
std::optional<ScreenBox> screenBox(StateBits states, int32_t x, int32_t y, int32_t width, int32_t height);

}  // namespace uiprobe::platform::linuxdesk
