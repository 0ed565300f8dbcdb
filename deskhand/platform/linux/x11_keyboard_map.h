#pragma once
// A copy of the server's core keyboard mapping (which keysyms each keycode carries), read once
// and kept up to date by the one who changes it.

#include <xcb/xcb.h>

#include <optional>
#include <vector>

#include "deskhand/platform/linux/key_symbols.h"
#include "deskhand/platform/linux/x11_round_trip.h"

namespace deskhand::platform::linuxdesk::x11 {

class KeyboardMap {
 public:
  // Absent when the mapping cannot be read by `deadline`.
  static std::optional<KeyboardMap> read(xcb_connection_t* connection, Deadline deadline);

  struct Key {
    xcb_keycode_t code = 0;
    bool needsShift = false;  // the keysym sits at the shifted level of `code`
  };
  // Where `keysym` can be typed: the lowest keycode that has it without modifiers, else the
  // lowest that has it with Shift. Other levels and groups are not used.
  std::optional<Key> find(KeySymbol keysym) const;

  // Keycodes that carry no keysym at all, in increasing order.
  std::vector<xcb_keycode_t> emptyKeycodes() const;

  uint8_t symbolsPerKeycode() const { return perKeycode_; }
  // The keysyms of `code` (symbolsPerKeycode() of them); empty for a keycode outside the map.
  std::vector<xcb_keysym_t> symbolsOf(xcb_keycode_t code) const;
  // Records in this copy what was just sent to the server for `code`.
  void setSymbolsOf(xcb_keycode_t code, const std::vector<xcb_keysym_t>& symbols);
  // Sends this copy's keysyms of `codes` to the server, one request per keycode: a core
  // request over a range would rewrite the keycodes between them too, and the server's
  // conversion of core keysyms to its XKB map loses their groups and types.
  void send(xcb_connection_t* connection, const std::vector<xcb_keycode_t>& codes) const;

 private:
  xcb_keycode_t minKeycode_ = 0;
  uint8_t perKeycode_ = 0;
  size_t keycodeCount_ = 0;
  std::vector<xcb_keysym_t> symbols_;  // keycodeCount_ rows of perKeycode_
};

}  // namespace deskhand::platform::linuxdesk::x11
