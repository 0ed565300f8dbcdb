#pragma once
// The role lists of the snapshot, compared exactly. Header-only: the walk and the platform
// readers (which stop reading below a skipped role) share this one definition.

#include <algorithm>
#include <array>
#include <string_view>

namespace uiprobe {

// Roles that count as controls a user acts on.
inline constexpr std::array<std::string_view, 14> interactiveRoles = {
    "AXButton",      "AXTextField",  "AXTextArea", "AXCheckBox", "AXRadioButton", "AXComboBox",    "AXSlider",
    "AXPopUpButton", "AXMenuButton", "AXTabGroup", "AXMenuItem", "AXLink",        "AXIncrementor", "AXColorWell"};

// Roles left out of the snapshot with their whole subtree.
inline constexpr std::array<std::string_view, 7> skipRoles = {"AXScrollBar",  "AXSplitter", "AXGrowArea", "AXRuler",
                                                              "AXLayoutArea", "AXMatte",    "AXUnknown"};

inline bool isInteractiveRole(std::string_view role) {
  return std::find(interactiveRoles.begin(), interactiveRoles.end(), role) != interactiveRoles.end();
}

inline bool isSkippedRole(std::string_view role) {
  return std::find(skipRoles.begin(), skipRoles.end(), role) != skipRoles.end();
}

}  // namespace uiprobe
