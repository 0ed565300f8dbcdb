// The attribute rules every Linux reader shares: a wrong entry here shows up in every snapshot.

#include "uiprobe/platform/linux/role_map.h"

#include <atspi/atspi-constants.h>
#include <gtest/gtest.h>

#include <climits>
#include <initializer_list>

namespace uiprobe::platform::linuxdesk {
namespace {

// Combines states into one mask through stateBit, so the tests build their input with the same
// numbering the code under test uses. An empty list gives 0.
StateBits states(std::initializer_list<AtspiStateType> list) {
  StateBits bits = 0;
  for (AtspiStateType state : list) bits |= stateBit(state);
  return bits;
}

// Each row fixes role, states and interfaces, because the role alone does not always decide.
// ATSPI_ROLE_TEXT becomes a text field only with SINGLE_LINE and is a text area with no line state
// at all; a combo box changes its name once it is EDITABLE.
TEST(RoleMap, RolesAsTheSnapshotNamesThem) {
  struct Case {
    uint32_t role;  // as the protocol carries it: any number, not only the known roles
    StateBits states;
    InterfaceSet interfaces;
    const char* expected;
  };
  const InterfaceSet none;
  const InterfaceSet editable{true, true, true, false, false};
  const Case cases[] = {
      {ATSPI_ROLE_PUSH_BUTTON, 0, none, "AXButton"},
      {ATSPI_ROLE_TOGGLE_BUTTON, 0, none, "AXCheckBox"},
      {ATSPI_ROLE_CHECK_BOX, 0, none, "AXCheckBox"},
      {ATSPI_ROLE_PAGE_TAB, 0, none, "AXRadioButton"},
      // Entries and text views share a role; the line states decide.
      {ATSPI_ROLE_TEXT, states({ATSPI_STATE_SINGLE_LINE}), editable, "AXTextField"},
      {ATSPI_ROLE_TEXT, states({ATSPI_STATE_MULTI_LINE}), editable, "AXTextArea"},
      {ATSPI_ROLE_TEXT, 0, editable, "AXTextArea"},
      {ATSPI_ROLE_PASSWORD_TEXT, 0, editable, "AXTextField"},
      {ATSPI_ROLE_ENTRY, states({ATSPI_STATE_MULTI_LINE}), editable, "AXTextArea"},
      {ATSPI_ROLE_COMBO_BOX, 0, none, "AXPopUpButton"},
      {ATSPI_ROLE_COMBO_BOX, states({ATSPI_STATE_EDITABLE}), none, "AXComboBox"},
      {ATSPI_ROLE_SPIN_BUTTON, 0, none, "AXIncrementor"},
      {ATSPI_ROLE_CHECK_MENU_ITEM, 0, none, "AXMenuItem"},
      {ATSPI_ROLE_PAGE_TAB_LIST, 0, none, "AXTabGroup"},
      {ATSPI_ROLE_SCROLL_BAR, 0, none, "AXScrollBar"},
      {ATSPI_ROLE_SEPARATOR, 0, none, "AXSplitter"},
      {ATSPI_ROLE_SCROLL_PANE, 0, none, "AXScrollArea"},
      {ATSPI_ROLE_LABEL, 0, none, "AXStaticText"},
      {ATSPI_ROLE_DIALOG, 0, none, "AXWindow"},
      {ATSPI_ROLE_FILLER, 0, none, "AXGroup"},
      {ATSPI_ROLE_LIST_ITEM, 0, none, "AXRow"},
      {ATSPI_ROLE_PROGRESS_BAR, 0, none, "AXProgressIndicator"},
      {ATSPI_ROLE_COLOR_CHOOSER, 0, none, "AXColorWell"},
      {ATSPI_ROLE_DOCUMENT_WEB, 0, none, "AXWebArea"},
      // Roles without an entry must not read as a role the walk skips.
      {ATSPI_ROLE_UNKNOWN, 0, none, "AXGroup"},
      {ATSPI_ROLE_INVALID, 0, none, "AXGroup"},
      {ATSPI_ROLE_ANIMATION, 0, none, "AXGroup"},
      {4000, 0, none, "AXGroup"},
  };
  // EXPECT lets the remaining rows run after a failure. Several rows share a role, so the printed
  // number narrows the search but may not identify the row.
  for (const Case& c : cases) {
    EXPECT_EQ(axRoleName(c.role, c.states, c.interfaces), c.expected) << "role " << c.role;
  }
}

// The answer depends on role, states and interfaces together: a terminal qualifies with no state
// set, while a label is refused even when it is MULTI_LINE and has text.
TEST(RoleMap, TextIsTheValueOnlyOfContentText) {
  const InterfaceSet text{true, true, false, false};
  const InterfaceSet editable{true, true, true, false, false};
  EXPECT_TRUE(readsTextAsValue(ATSPI_ROLE_TEXT, states({ATSPI_STATE_SINGLE_LINE}), editable));
  EXPECT_TRUE(readsTextAsValue(ATSPI_ROLE_TERMINAL, 0, text));
  // A panel is otherwise a container; here it is editable by both state and interfaces, and so its
  // text counts as content.
  EXPECT_TRUE(readsTextAsValue(ATSPI_ROLE_PANEL, states({ATSPI_STATE_EDITABLE}), editable));
  // A label's or a button's text is already its name.
  EXPECT_FALSE(readsTextAsValue(ATSPI_ROLE_LABEL, states({ATSPI_STATE_MULTI_LINE}), text));
  EXPECT_FALSE(readsTextAsValue(ATSPI_ROLE_PUSH_BUTTON, 0, text));
  EXPECT_FALSE(readsTextAsValue(ATSPI_ROLE_PAGE_TAB, 0, text));
  // Without the Text interface there is nothing to read.
  EXPECT_FALSE(readsTextAsValue(ATSPI_ROLE_TEXT, 0, InterfaceSet{}));
}

// Values are 0 for off, 1 for on and 2 for mixed. A role that cannot be toggled gives no value,
// which callers must keep apart from 0.
TEST(RoleMap, ToggleValues) {
  EXPECT_EQ(toggleValue(ATSPI_ROLE_CHECK_BOX, states({ATSPI_STATE_CHECKED})), 1);
  EXPECT_EQ(toggleValue(ATSPI_ROLE_TOGGLE_BUTTON, 0), 0);
  // INDETERMINATE wins over CHECKED when both are set, so the mixed state must be tested first.
  EXPECT_EQ(toggleValue(ATSPI_ROLE_RADIO_BUTTON, states({ATSPI_STATE_CHECKED, ATSPI_STATE_INDETERMINATE})), 2);
  // The role is decisive: a stray CHECKED state does not make a push button a toggle.
  EXPECT_EQ(toggleValue(ATSPI_ROLE_PUSH_BUTTON, states({ATSPI_STATE_CHECKED})), std::nullopt);
}

// ENABLED or SENSITIVE alone is not enough, so a check of either single bit would fail here. Focus
// depends on its own state.
TEST(RoleMap, EnabledNeedsBothStates) {
  EXPECT_TRUE(isEnabled(states({ATSPI_STATE_ENABLED, ATSPI_STATE_SENSITIVE})));
  EXPECT_FALSE(isEnabled(states({ATSPI_STATE_ENABLED})));
  EXPECT_FALSE(isEnabled(states({ATSPI_STATE_SENSITIVE})));
  EXPECT_TRUE(isFocused(states({ATSPI_STATE_FOCUSED})));
}

TEST(RoleMap, StateWordsOfTheProtocol) {
  // MANAGES_DESCENDANTS is state 31, INDETERMINATE 32: the second word's first bit.
  StateBits bits = stateBitsFromWords(1u << ATSPI_STATE_MANAGES_DESCENDANTS, 1u);
  // The two words are deliberately different, so swapping them would set states 0 and 63 instead
  // and fail both checks.
  EXPECT_TRUE(hasState(bits, ATSPI_STATE_MANAGES_DESCENDANTS));
  EXPECT_TRUE(hasState(bits, ATSPI_STATE_INDETERMINATE));
  EXPECT_FALSE(hasState(bits, ATSPI_STATE_ACTIVE));
  // State 64 is the first number beyond the two words. It must give no bit, since shifting a
  // 64-bit value by 64 is undefined in C++.
  EXPECT_EQ(stateBit(64), 0u);
}

// Covers the reasons for having no box: the element is not showing, a coordinate is INT_MIN, or
// the size is negative.
TEST(RoleMap, BoxesOnlyForShowingElementsWithRealExtents) {
  const StateBits showing = states({ATSPI_STATE_SHOWING});
  // A negative position is real, as for a window partly off the left edge, so only INT_MIN may
  // count as missing.
  auto box = screenBox(showing, -80, 10, 100, 50);
  // ASSERT ends the test here, before the empty optional would be dereferenced below.
  ASSERT_TRUE(box);
  EXPECT_EQ(box->x, -80);
  EXPECT_EQ(box->height, 50);
  EXPECT_TRUE(screenBox(showing, 0, 0, 0, 0));  // the readers decide what an empty box means
  EXPECT_FALSE(screenBox(0, 10, 10, 100, 50));
  EXPECT_FALSE(screenBox(showing, INT_MIN, INT_MIN, 1, 1));
  // One INT_MIN coordinate is enough to reject the box, even with a plausible x and size.
  EXPECT_FALSE(screenBox(showing, 10, INT_MIN, 325, 103));
  EXPECT_FALSE(screenBox(showing, 10, 10, -1, -1));
}

}  // namespace
}  // namespace uiprobe::platform::linuxdesk
