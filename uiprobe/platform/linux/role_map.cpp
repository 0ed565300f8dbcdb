#include "uiprobe/platform/linux/role_map.h"

#include <atspi/atspi-constants.h>

#include <limits>

namespace uiprobe::platform::linuxdesk {
namespace {

// Text roles: AT-SPI gives an entry and a text view the same role; the line states tell them
// apart.
std::string_view textRole(uint32_t atspiRole, StateBits states) {
  if (hasState(states, ATSPI_STATE_MULTI_LINE)) return "AXTextArea";
  if (hasState(states, ATSPI_STATE_SINGLE_LINE)) return "AXTextField";
  return atspiRole == ATSPI_ROLE_TEXT ? "AXTextArea" : "AXTextField";
}

}  // namespace

std::string_view axRoleName(uint32_t atspiRole, StateBits states, const InterfaceSet& interfaces) {
  switch (atspiRole) {
    case ATSPI_ROLE_PUSH_BUTTON: return "AXButton";
    case ATSPI_ROLE_PUSH_BUTTON_MENU: return "AXMenuButton";
    case ATSPI_ROLE_TOGGLE_BUTTON:
    case ATSPI_ROLE_CHECK_BOX: return "AXCheckBox";
    case ATSPI_ROLE_RADIO_BUTTON:
    case ATSPI_ROLE_PAGE_TAB: return "AXRadioButton";
    case ATSPI_ROLE_TEXT:
    case ATSPI_ROLE_ENTRY:
    case ATSPI_ROLE_PASSWORD_TEXT: return textRole(atspiRole, states);
    case ATSPI_ROLE_COMBO_BOX:
      // A combo box the user can type into is a combo box; one that only offers a list is a
      // pop-up button.
      return hasState(states, ATSPI_STATE_EDITABLE) || interfaces.editableText ? "AXComboBox" : "AXPopUpButton";
    case ATSPI_ROLE_SLIDER: return "AXSlider";
    case ATSPI_ROLE_SPIN_BUTTON: return "AXIncrementor";
    case ATSPI_ROLE_MENU_ITEM:
    case ATSPI_ROLE_CHECK_MENU_ITEM:
    case ATSPI_ROLE_RADIO_MENU_ITEM:
    case ATSPI_ROLE_TEAROFF_MENU_ITEM: return "AXMenuItem";
    case ATSPI_ROLE_MENU:
    case ATSPI_ROLE_POPUP_MENU: return "AXMenu";
    case ATSPI_ROLE_MENU_BAR: return "AXMenuBar";
    case ATSPI_ROLE_LINK: return "AXLink";
    case ATSPI_ROLE_PAGE_TAB_LIST: return "AXTabGroup";
    case ATSPI_ROLE_SCROLL_BAR: return "AXScrollBar";
    case ATSPI_ROLE_SEPARATOR:
      // The only separators worth a role are the handles between split panes; the rest are
      // lines without text.
      return "AXSplitter";
    case ATSPI_ROLE_SPLIT_PANE: return "AXSplitGroup";
    case ATSPI_ROLE_SCROLL_PANE: return "AXScrollArea";
    case ATSPI_ROLE_LABEL:
    case ATSPI_ROLE_STATIC: return "AXStaticText";
    case ATSPI_ROLE_FRAME:
    case ATSPI_ROLE_WINDOW:
    case ATSPI_ROLE_DIALOG:
    case ATSPI_ROLE_ALERT: return "AXWindow";
    case ATSPI_ROLE_TABLE: return "AXTable";
    case ATSPI_ROLE_TREE:
    case ATSPI_ROLE_TREE_TABLE: return "AXOutline";
    case ATSPI_ROLE_LIST:
    case ATSPI_ROLE_LIST_BOX: return "AXList";
    case ATSPI_ROLE_LIST_ITEM:
    case ATSPI_ROLE_TABLE_ROW:
    case ATSPI_ROLE_TREE_ITEM: return "AXRow";
    case ATSPI_ROLE_TABLE_CELL: return "AXCell";
    case ATSPI_ROLE_IMAGE:
    case ATSPI_ROLE_ICON: return "AXImage";
    case ATSPI_ROLE_TOOL_BAR: return "AXToolbar";
    case ATSPI_ROLE_PROGRESS_BAR: return "AXProgressIndicator";
    case ATSPI_ROLE_LEVEL_BAR: return "AXLevelIndicator";
    case ATSPI_ROLE_COLOR_CHOOSER: return "AXColorWell";
    case ATSPI_ROLE_DOCUMENT_WEB: return "AXWebArea";
    case ATSPI_ROLE_HEADING: return "AXHeading";
    case ATSPI_ROLE_APPLICATION: return APPLICATION_ROLE;
    default: return "AXGroup";
  }
}

bool readsTextAsValue(uint32_t atspiRole, StateBits states, const InterfaceSet& interfaces) {
  if (!interfaces.text) return false;
  switch (atspiRole) {
    case ATSPI_ROLE_TEXT:
    case ATSPI_ROLE_ENTRY:
    case ATSPI_ROLE_PASSWORD_TEXT:
    case ATSPI_ROLE_TERMINAL:
    case ATSPI_ROLE_DOCUMENT_TEXT: return true;
    case ATSPI_ROLE_LABEL:
    case ATSPI_ROLE_STATIC:
    case ATSPI_ROLE_PUSH_BUTTON:
    case ATSPI_ROLE_PAGE_TAB:
    case ATSPI_ROLE_LINK:
    case ATSPI_ROLE_HEADING:
      // Their text is their name.
      return false;
    default: return hasState(states, ATSPI_STATE_EDITABLE);
  }
}

std::optional<double> toggleValue(uint32_t atspiRole, StateBits states) {
  switch (atspiRole) {
    case ATSPI_ROLE_CHECK_BOX:
    case ATSPI_ROLE_TOGGLE_BUTTON:
    case ATSPI_ROLE_RADIO_BUTTON:
      if (hasState(states, ATSPI_STATE_INDETERMINATE)) return 2;
      return hasState(states, ATSPI_STATE_CHECKED) ? 1 : 0;
    default: return std::nullopt;
  }
}

bool isEnabled(StateBits states) {
  return hasState(states, ATSPI_STATE_ENABLED) && hasState(states, ATSPI_STATE_SENSITIVE);
}

bool isFocused(StateBits states) { return hasState(states, ATSPI_STATE_FOCUSED); }

std::optional<ScreenBox> screenBox(StateBits states, int32_t x, int32_t y, int32_t width, int32_t height) {
  constexpr int32_t OFF_SCREEN = std::numeric_limits<int32_t>::min();
  if (!hasState(states, ATSPI_STATE_SHOWING)) return std::nullopt;
  if (x == OFF_SCREEN || y == OFF_SCREEN || width < 0 || height < 0) return std::nullopt;
  return ScreenBox{static_cast<double>(x), static_cast<double>(y), static_cast<double>(width),
                   static_cast<double>(height)};
}

}  // namespace uiprobe::platform::linuxdesk
