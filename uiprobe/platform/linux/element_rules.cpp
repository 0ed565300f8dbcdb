#include "uiprobe/platform/linux/element_rules.h"

#include <atspi/atspi-constants.h>

#include "uiprobe/role_lists.h"

namespace uiprobe::platform::linuxdesk {
namespace {

constexpr std::string_view GENERIC_CONTAINER_ROLE = "AXGroup";

// Regions of a page or document that mean something to the user even without a name.
bool isLandmark(uint32_t atspiRole) {
  switch (atspiRole) {
    case ATSPI_ROLE_LANDMARK:
    case ATSPI_ROLE_FORM:
    case ATSPI_ROLE_ARTICLE:
    case ATSPI_ROLE_EMBEDDED:
    case ATSPI_ROLE_DOCUMENT_FRAME:
    case ATSPI_ROLE_DOCUMENT_TEXT: return true;
    default: return false;
  }
}

// The actions that toolkits give every element alike.
constexpr std::string_view SHARED_ACTIONS[] = {"doDefault", "showContextMenu", "clickAncestor"};

constexpr std::string_view FEFF = "\xEF\xBB\xBF";
constexpr std::string_view FFFC = "\xEF\xBF\xBC";

}  // namespace

ValueSource valueSource(uint32_t atspiRole, StateBits states, const InterfaceSet& interfaces) {
  if (interfaces.value) return ValueSource::number;
  if (toggleValue(atspiRole, states)) return ValueSource::toggle;
  if (readsTextAsValue(atspiRole, states, interfaces)) return ValueSource::text;
  return ValueSource::none;
}

bool readsExtents(StateBits states, const InterfaceSet& interfaces) {
  return hasState(states, ATSPI_STATE_SHOWING) && interfaces.component;
}

bool isSkippedByWalk(const ElementFacts& facts) {
  return isSkippedRole(axRoleName(facts.role, facts.states, facts.interfaces));
}

bool isOwnAction(std::string_view name) {
  if (name.empty()) return false;
  for (std::string_view shared : SHARED_ACTIONS) {
    if (name == shared) return false;
  }
  return true;
}

bool isLeftOutByStates(StateBits states) {
  return !hasState(states, ATSPI_STATE_FOCUSED) && !hasState(states, ATSPI_STATE_SHOWING);
}

bool mayHoldFocusOffScreen(StateBits states) {
  return isLeftOutByStates(states) && hasState(states, ATSPI_STATE_VISIBLE);
}

ChildPlacement placeChild(const ElementFacts& facts) {
  // The focused element is shown wherever it is, and so is the path down to it.
  if (hasState(facts.states, ATSPI_STATE_FOCUSED)) return ChildPlacement::shown;
  if (!facts.holdsFocus) {
    if (isLeftOutByStates(facts.states)) return ChildPlacement::leftOut;
    if (facts.extents && facts.extents->width <= 0 && facts.extents->height <= 0) return ChildPlacement::leftOut;
  }
  const std::string_view role = axRoleName(facts.role, facts.states, facts.interfaces);
  const bool layoutOnly = role == GENERIC_CONTAINER_ROLE && !isLandmark(facts.role) && !facts.named &&
                          !facts.described &&
                          valueSource(facts.role, facts.states, facts.interfaces) == ValueSource::none &&
                          !hasState(facts.states, ATSPI_STATE_FOCUSABLE) &&
                          !(facts.interfaces.action && facts.ownAction.value_or(true)) && !isInteractiveRole(role);
  return layoutOnly ? ChildPlacement::inPlaceOfItsChildren : ChildPlacement::shown;
}

bool placementNeedsActionNames(const ElementFacts& facts) {
  if (!facts.interfaces.action || facts.ownAction) return false;
  ElementFacts withoutOwnAction = facts;
  withoutOwnAction.ownAction = false;
  return placeChild(withoutOwnAction) == ChildPlacement::inPlaceOfItsChildren;
}

std::string withoutFormatCharacters(std::string_view utf8, bool embedsChildren) {
  std::string kept;
  kept.reserve(utf8.size());
  std::size_t i = 0;
  while (i < utf8.size()) {
    const std::string_view rest = utf8.substr(i);
    if (rest.starts_with(FEFF) || (embedsChildren && rest.starts_with(FFFC))) {
      i += 3;
      continue;
    }
    kept.push_back(utf8[i++]);
  }
  return kept;
}

}  // namespace uiprobe::platform::linuxdesk
