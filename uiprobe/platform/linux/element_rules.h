#pragma once
// How one AT-SPI element reads, decided from a plain record of what AT-SPI reports about it.
// Both Linux readers (libdbus and libatspi) fetch these facts their own way and decide
// everything else here, so they print the same tree:
// - where its value comes from (the Value interface first, then the toggle state, then its
//   text where the text is content);
// - whether it has a box (showing, with a Component);
// - where it goes in its parent's child list: shown, replaced by its own children (a container
//   only there for layout, which the macOS API hides as an ignored element), or left out
//   (not on screen);
// - how its text reads (without the invisible format characters toolkits add).

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "uiprobe/platform/linux/role_map.h"

namespace uiprobe::platform::linuxdesk {

// Texts are cut to 200 characters downstream; reading more than this many code points (the
// unit of AT-SPI's text offsets) of a long document only costs time.
inline constexpr int32_t MAX_TEXT_CODE_POINTS = 4096;

// What AT-SPI reports about one element.
struct ElementFacts {
  uint32_t role = 0;  // AtspiRole
  StateBits states = 0;
  InterfaceSet interfaces;
  bool named = false;                // a name that is not empty
  bool described = false;            // a description that is not empty
  std::optional<ScreenBox> extents;  // as reported; absent when not read
  // Whether its Action interface offers an action of its own (ownsAction); absent when the
  // names were not read, which counts as acting.
  std::optional<bool> ownAction;
  bool holdsFocus = false;  // on the path down to the focused element
};

// The facts a child list's rules need first, before a name or extents are read.
inline ElementFacts basicFacts(uint32_t atspiRole, StateBits states, const InterfaceSet& interfaces) {
  ElementFacts facts;
  facts.role = atspiRole;
  facts.states = states;
  facts.interfaces = interfaces;
  return facts;
}

enum class ValueSource { none, number, toggle, text };

ValueSource valueSource(uint32_t atspiRole, StateBits states, const InterfaceSet& interfaces);

// Whether the element's extents are worth asking for: a hidden widget's are stale or sentinels.
bool readsExtents(StateBits states, const InterfaceSet& interfaces);

// Whether the walk leaves the element out with its subtree (the snapshot's skipped roles), so
// nothing below it needs reading.
bool isSkippedByWalk(const ElementFacts& facts);

// A container with more children than this is read by index near the walk only (toolkits build
// a whole child list in time quadratic in its length). Its children are listed as they are:
// deciding where each goes would read them all.
inline constexpr int32_t WIDE_CHILD_COUNT = 256;

// Whether an action, by its name, is one of the element's own. Some toolkits give every
// element the same actions (Chromium: "doDefault" and "showContextMenu"; Chromium and Firefox:
// "clickAncestor", which passes the click on to a clickable ancestor); those say nothing about
// the element.
bool isOwnAction(std::string_view name);
template <class Names>
bool ownsAction(const Names& names) {
  for (const auto& name : names) {
    if (isOwnAction(name)) return true;
  }
  return false;
}

enum class ChildPlacement {
  shown,
  inPlaceOfItsChildren,  // layout only: its children take its place, in order
  leftOut,               // not on screen, and neither the focused element nor above it
};

ChildPlacement placeChild(const ElementFacts& facts);

// Whether the states alone leave the element out (not showing and not focused), so that none of
// its other facts needs reading.
bool isLeftOutByStates(StateBits states);

// Whether an element the states leave out may still hold the focused element below it: one
// that is visible but not showing (a form scrolled out of view around the field being typed
// into), not one that is hidden.
bool mayHoldFocusOffScreen(StateBits states);

// Whether the element's place depends on the names of its actions: an element that would stand
// in place of its children but for an Action interface whose names were not read.
bool placementNeedsActionNames(const ElementFacts& facts);

// The text without U+FEFF (zero-width no-break space), and without U+FFFC (object replacement)
// when the element has children: those stand for the children, which are in the tree already.
std::string withoutFormatCharacters(std::string_view utf8, bool embedsChildren);

}  // namespace uiprobe::platform::linuxdesk
