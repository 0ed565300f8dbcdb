// The rules both Linux readers apply to what AT-SPI reports about an element: a wrong case here
// changes every snapshot of every application.

#include "uiprobe/platform/linux/element_rules.h"

#include <atspi/atspi-constants.h>
#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <vector>

namespace uiprobe::platform::linuxdesk {
namespace {

// AT-SPI states are indexes, so stateBit turns each into a bit before they are combined. An empty
// list gives 0.
StateBits states(std::initializer_list<AtspiStateType> list) {
  StateBits bits = 0;
  for (AtspiStateType state : list) bits |= stateBit(state);
  return bits;
}

// The baseline of an ordinary element on screen; many cases add one state to it or use a set
// without SHOWING.
const StateBits SHOWN = states({ATSPI_STATE_VISIBLE, ATSPI_STATE_SHOWING, ATSPI_STATE_ENABLED});
// component, text, editableText, value, action
const InterfaceSet COMPONENT{true, false, false, false, false};
// These sets all keep the component interface, so a case that swaps one for another is not decided
// by missing extents.
const InterfaceSet TEXT{true, true, false, false, false};
const InterfaceSet EDITABLE{true, true, true, false, false};
const InterfaceSet VALUE{true, false, false, true, false};
const InterfaceSet ACTION{true, false, false, false, true};

// `ownAction` has three meanings: absent while the action names are unread, false when they were
// read and none is the element's own, true when one is.
ElementFacts facts(uint32_t role, StateBits states, InterfaceSet interfaces, bool named, bool described,
                   std::optional<ScreenBox> extents, std::optional<bool> ownAction = std::nullopt,
                   bool holdsFocus = false) {
  // The role, states and interfaces go through basicFacts, as they are known first; the facts that
  // take further reading are filled in after it.
  ElementFacts facts = basicFacts(role, states, interfaces);
  facts.holdsFocus = holdsFocus;
  facts.named = named;
  facts.described = described;
  facts.extents = extents;
  facts.ownAction = ownAction;
  return facts;
}

// Overlapping rows fix the order of the sources. A check box with a Value interface gives number,
// not toggle, and a toggle button with a Text interface gives toggle, not text. Text is the source
// only for roles such as an entry or a terminal: a label or button with the same interface gives
// none.
TEST(ElementRules, ValueComesFromTheValueInterfaceThenTheToggleThenTheText) {
  struct Case {
    uint32_t role;
    StateBits states;
    InterfaceSet interfaces;
    ValueSource expected;
  };
  const Case cases[] = {
      {ATSPI_ROLE_SLIDER, SHOWN, VALUE, ValueSource::number},
      // A check box with a Value interface (some toolkits give one) reads its number.
      {ATSPI_ROLE_CHECK_BOX, SHOWN, VALUE, ValueSource::number},
      {ATSPI_ROLE_CHECK_BOX, SHOWN, COMPONENT, ValueSource::toggle},
      {ATSPI_ROLE_TOGGLE_BUTTON, SHOWN, TEXT, ValueSource::toggle},
      {ATSPI_ROLE_RADIO_BUTTON, SHOWN, COMPONENT, ValueSource::toggle},
      {ATSPI_ROLE_ENTRY, SHOWN, EDITABLE, ValueSource::text},
      {ATSPI_ROLE_TERMINAL, SHOWN, TEXT, ValueSource::text},
      {ATSPI_ROLE_ENTRY, SHOWN, COMPONENT, ValueSource::none},  // no Text interface: nothing to read
      {ATSPI_ROLE_LABEL, SHOWN, TEXT, ValueSource::none},       // its text is its name
      {ATSPI_ROLE_PUSH_BUTTON, SHOWN, TEXT, ValueSource::none},
      {ATSPI_ROLE_PANEL, SHOWN, COMPONENT, ValueSource::none},
  };
  for (const Case& c : cases) {
    // The rows carry no description, so the role number identifies a failing one.
    SCOPED_TRACE("role " + std::to_string(c.role));
    EXPECT_EQ(valueSource(c.role, c.states, c.interfaces), c.expected);
  }
}

// Both conditions are needed: the second line takes away SHOWING, the third the component
// interface, and either loss is enough to skip the read.
TEST(ElementRules, ExtentsOnlyForShowingElementsWithAComponent) {
  EXPECT_TRUE(readsExtents(SHOWN, COMPONENT));
  EXPECT_FALSE(readsExtents(states({ATSPI_STATE_VISIBLE}), COMPONENT));
  EXPECT_FALSE(readsExtents(SHOWN, InterfaceSet{false, true, false, false, false}));
}

// A scroll pane must not be caught along with the scroll bar, since the walk would then lose its
// content.
TEST(ElementRules, TheWalksSkippedRolesAreLeftUnread) {
  EXPECT_TRUE(isSkippedByWalk(basicFacts(ATSPI_ROLE_SCROLL_BAR, SHOWN, COMPONENT)));
  EXPECT_TRUE(isSkippedByWalk(basicFacts(ATSPI_ROLE_SEPARATOR, SHOWN, COMPONENT)));
  EXPECT_FALSE(isSkippedByWalk(basicFacts(ATSPI_ROLE_SCROLL_PANE, SHOWN, COMPONENT)));
  EXPECT_FALSE(isSkippedByWalk(basicFacts(ATSPI_ROLE_PANEL, SHOWN, COMPONENT)));
}

// Covers the three places a child can get: listed itself, replaced by its own children, or left
// out. Most rows change one fact of an unnamed panel or of a visible button, so a failing row
// points at the fact whose rule changed.
TEST(ElementRules, WhereAChildGoesInItsParentsList) {
  // Still visible and enabled, but without SHOWING, as for a closed menu or a page behind another
  // tab.
  const StateBits hidden = states({ATSPI_STATE_VISIBLE, ATSPI_STATE_ENABLED});
  // Built on `hidden`, so the focus alone has to keep such an element in the list.
  const StateBits focused = hidden | states({ATSPI_STATE_FOCUSED});
  const StateBits focusable = SHOWN | states({ATSPI_STATE_FOCUSABLE});
  const ScreenBox box{10, 10, 100, 20};
  // Both sides are zero. The row with a 30 by 0 box is shown, so one zero side is not enough to
  // leave an element out.
  const ScreenBox empty{10, 10, 0, 0};
  struct Case {
    // Printed when the row fails, as the facts alone would not tell which situation it describes.
    const char* what;
    ElementFacts facts;
    ChildPlacement expected;
  };
  using P = ChildPlacement;
  // A bare panel, filler or section gives way to its children, and a name, a description,
  // focusability, editability, a value or an action makes it shown. An action whose names are
  // unread counts as the element's own, so the panel stays until they are known to be generic. A
  // button stays either way. Elements that are not showing are left out, even named ones, unless
  // they have the focus or hold it inside. Holding it saves them from being left out but does not
  // make a layout box shown: the unnamed section still gives way to its children.
  const Case cases[] = {
      {"an unnamed panel", facts(ATSPI_ROLE_PANEL, SHOWN, COMPONENT, false, false, box), P::inPlaceOfItsChildren},
      {"an unnamed filler", facts(ATSPI_ROLE_FILLER, SHOWN, COMPONENT, false, false, box), P::inPlaceOfItsChildren},
      {"an unnamed section", facts(ATSPI_ROLE_SECTION, SHOWN, TEXT, false, false, box), P::inPlaceOfItsChildren},
      {"a panel without extents", facts(ATSPI_ROLE_PANEL, SHOWN, InterfaceSet{}, false, false, std::nullopt),
       P::inPlaceOfItsChildren},
      {"a named panel", facts(ATSPI_ROLE_PANEL, SHOWN, COMPONENT, true, false, box), P::shown},
      {"a described panel", facts(ATSPI_ROLE_PANEL, SHOWN, COMPONENT, false, true, box), P::shown},
      {"a focusable panel", facts(ATSPI_ROLE_PANEL, focusable, COMPONENT, false, false, box), P::shown},
      {"a panel with an action", facts(ATSPI_ROLE_PANEL, SHOWN, ACTION, false, false, box), P::shown},
      {"a panel with actions of its own", facts(ATSPI_ROLE_PANEL, SHOWN, ACTION, false, false, box, true), P::shown},
      {"a panel with only the actions every element has",
       facts(ATSPI_ROLE_PANEL, SHOWN, ACTION, false, false, box, false), P::inPlaceOfItsChildren},
      {"a button with only the actions every element has",
       facts(ATSPI_ROLE_PUSH_BUTTON, SHOWN, ACTION, false, false, box, false), P::shown},
      {"an editable panel",
       facts(ATSPI_ROLE_PANEL, SHOWN | states({ATSPI_STATE_EDITABLE}), EDITABLE, false, false, box), P::shown},
      {"a panel with a value", facts(ATSPI_ROLE_PANEL, SHOWN, VALUE, false, false, box), P::shown},
      {"an unnamed form", facts(ATSPI_ROLE_FORM, SHOWN, COMPONENT, false, false, box), P::shown},
      {"an unnamed landmark", facts(ATSPI_ROLE_LANDMARK, SHOWN, COMPONENT, false, false, box), P::shown},
      {"an unnamed button", facts(ATSPI_ROLE_PUSH_BUTTON, SHOWN, COMPONENT, false, false, box), P::shown},
      {"an unnamed list", facts(ATSPI_ROLE_LIST, SHOWN, COMPONENT, false, false, box), P::shown},
      {"an unnamed tool bar", facts(ATSPI_ROLE_TOOL_BAR, SHOWN, COMPONENT, false, false, box), P::shown},
      {"an unnamed scroll pane", facts(ATSPI_ROLE_SCROLL_PANE, SHOWN, COMPONENT, false, false, box), P::shown},
      {"a closed menu", facts(ATSPI_ROLE_MENU, hidden, COMPONENT, true, false, std::nullopt), P::leftOut},
      {"a hidden notebook page", facts(ATSPI_ROLE_PANEL, hidden, COMPONENT, false, false, std::nullopt), P::leftOut},
      {"a hidden named button", facts(ATSPI_ROLE_PUSH_BUTTON, hidden, ACTION, true, false, std::nullopt), P::leftOut},
      {"a zero-size button", facts(ATSPI_ROLE_PUSH_BUTTON, SHOWN, COMPONENT, true, false, empty), P::leftOut},
      {"a line 0 high", facts(ATSPI_ROLE_PUSH_BUTTON, SHOWN, COMPONENT, true, false, ScreenBox{0, 0, 30, 0}), P::shown},
      {"the focused entry, not showing", facts(ATSPI_ROLE_ENTRY, focused, EDITABLE, false, false, std::nullopt),
       P::shown},
      {"a form scrolled out of view around the focus",
       facts(ATSPI_ROLE_FORM, hidden, COMPONENT, false, false, box, std::nullopt, true), P::shown},
      {"a layout box scrolled out of view around the focus",
       facts(ATSPI_ROLE_SECTION, hidden, COMPONENT, false, false, box, std::nullopt, true), P::inPlaceOfItsChildren},
      {"a zero-size box around the focus",
       facts(ATSPI_ROLE_PANEL, SHOWN, COMPONENT, true, false, empty, std::nullopt, true), P::shown},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(placeChild(c.facts), c.expected);
  }
}

// Names that browsers put on every element, or that only pass a click on, say nothing about this
// element and do not count; nor does an empty name.
TEST(ElementRules, AnActionCountsWhenItIsTheElementsOwn) {
  EXPECT_TRUE(isOwnAction("click"));
  EXPECT_TRUE(isOwnAction("press"));
  EXPECT_TRUE(isOwnAction("Toggle"));
  EXPECT_FALSE(isOwnAction(""));
  EXPECT_FALSE(isOwnAction("doDefault"));        // Chromium, on every element
  EXPECT_FALSE(isOwnAction("showContextMenu"));  // Chromium, on every element
  EXPECT_FALSE(isOwnAction("clickAncestor"));    // Chromium and Firefox: a click passed on
  // One name of its own is enough: "jump" decides for the whole list, while the generic names
  // alone, or no names, give false.
  EXPECT_TRUE(ownsAction(std::vector<std::string>{"doDefault", "showContextMenu", "jump"}));
  EXPECT_FALSE(ownsAction(std::vector<std::string>{"doDefault", "showContextMenu"}));
  EXPECT_FALSE(ownsAction(std::vector<std::string>{}));
}

// The names matter in one situation: a showing, unnamed panel with an Action interface whose names
// are still unread. In the other rows the place is already settled, as a named panel or a button
// is shown and a hidden panel is left out whatever its actions are called.
TEST(ElementRules, ActionNamesAreNeededOnlyWhereTheyDecideThePlace) {
  const ScreenBox box{10, 10, 100, 20};
  struct Case {
    const char* what;
    ElementFacts facts;
    bool expected;
  };
  const Case cases[] = {
      {"an unnamed panel with an action", facts(ATSPI_ROLE_PANEL, SHOWN, ACTION, false, false, box), true},
      {"its names already read", facts(ATSPI_ROLE_PANEL, SHOWN, ACTION, false, false, box, false), false},
      {"an unnamed panel without an action", facts(ATSPI_ROLE_PANEL, SHOWN, COMPONENT, false, false, box), false},
      {"a named panel with an action", facts(ATSPI_ROLE_PANEL, SHOWN, ACTION, true, false, box), false},
      {"a button with an action", facts(ATSPI_ROLE_PUSH_BUTTON, SHOWN, ACTION, false, false, box), false},
      {"a hidden panel with an action",
       facts(ATSPI_ROLE_PANEL, states({ATSPI_STATE_VISIBLE}), ACTION, false, false, std::nullopt), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(placementNeedsActionNames(c.facts), c.expected);
  }
}

// Two related questions on states alone. The first can drop an element before anything else about
// it is read; the second marks those that may still have the focus somewhere inside and so cannot
// be dropped on states alone.
TEST(ElementRules, OnlyStatesOfNeitherShowingNorFocusedLeaveAnElementOut) {
  EXPECT_FALSE(isLeftOutByStates(SHOWN));
  EXPECT_TRUE(isLeftOutByStates(states({ATSPI_STATE_VISIBLE, ATSPI_STATE_ENABLED})));
  // No states at all also counts as neither showing nor focused.
  EXPECT_TRUE(isLeftOutByStates(0));
  // FOCUSED is enough by itself, without VISIBLE or SHOWING.
  EXPECT_FALSE(isLeftOutByStates(states({ATSPI_STATE_FOCUSED})));
  // Scrolled out of view (visible, not showing) may hold the focus; hidden may not.
  EXPECT_TRUE(mayHoldFocusOffScreen(states({ATSPI_STATE_VISIBLE, ATSPI_STATE_ENABLED})));
  EXPECT_FALSE(mayHoldFocusOffScreen(states({ATSPI_STATE_ENABLED})));
  // An element that is showing is not off screen, so the question does not arise.
  EXPECT_FALSE(mayHoldFocusOffScreen(SHOWN));
  // This one has the focus itself, so its own state already keeps it.
  EXPECT_FALSE(mayHoldFocusOffScreen(states({ATSPI_STATE_VISIBLE, ATSPI_STATE_FOCUSED})));
}

// U+FEFF is dropped wherever it stands, while the character that stands for a child goes only when
// `embedsChildren` is true. Only the character itself is removed: "see ", the character and "
// here" become "see  here" with both spaces kept. The truncated row ends in the first two of the
// three bytes of U+FEFF, so a match has to cover the whole sequence.
TEST(ElementRules, InvisibleFormatCharactersAreDropped) {
  struct Case {
    const char* text;
    bool embedsChildren;
    const char* expected;
  };
  const Case cases[] = {
      {"plain", false, "plain"},
      {"", true, ""},
      {"\xF0\x9F\x91\x8B\xEF\xBB\xBF done", false, "\xF0\x9F\x91\x8B done"},  // Firefox's U+FEFF after an emoji
      {"\xEF\xBB\xBF\xEF\xBB\xBF", false, ""},
      {"see \xEF\xBF\xBC here", true, "see  here"},                    // stands for a child
      {"see \xEF\xBF\xBC here", false, "see \xEF\xBF\xBC here"},       // typed by the user: kept
      {"caf\xC3\xA9 \xE2\x80\x8B", true, "caf\xC3\xA9 \xE2\x80\x8B"},  // other characters stay
      {"cut \xEF\xBB", true, "cut \xEF\xBB"},                          // a truncated sequence stays as it is
  };
  for (const Case& c : cases) {
    // The input text names the failing row; the two rows that share a text differ in
    // `embedsChildren`.
    SCOPED_TRACE(c.text);
    EXPECT_EQ(withoutFormatCharacters(c.text, c.embedsChildren), c.expected);
  }
}

}  // namespace
}  // namespace uiprobe::platform::linuxdesk
