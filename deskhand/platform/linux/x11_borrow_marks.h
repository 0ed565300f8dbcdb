#pragma once
// Marks on the root window that name which daemon borrowed which keycode, so that a daemon
// whose process and guardian both died without giving its keycodes back is recognised later:
// the property _DESKHAND_BORROWED_KEYCODES holds (owner, keycode, keysym) triples of CARD32,
// where the owner is a window the borrowing daemon's connection created. The server destroys
// that window when the connection closes, so a mark whose owner is gone is an orphan.

#include <xcb/xcb.h>

#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

#include "deskhand/platform/linux/x11_round_trip.h"

namespace deskhand::platform::linuxdesk::x11 {

struct BorrowMark {
  uint32_t owner = 0;
  uint8_t code = 0;
  uint32_t keysym = 0;
  bool operator==(const BorrowMark&) const = default;
};

// The marks a property value holds; an incomplete last triple and keycodes outside 8..255 are
// dropped (any client may write the property).
std::vector<BorrowMark> parseBorrowMarks(const uint32_t* values, size_t count);
std::vector<uint32_t> encodeBorrowMarks(const std::vector<BorrowMark>& marks);

struct OrphanSplit {
  std::vector<BorrowMark> orphans;  // their owner is gone
  std::vector<BorrowMark> kept;
};
// Splits the marks by whether their owner still lives; each owner is asked once.
OrphanSplit splitOrphans(const std::vector<BorrowMark>& marks, const std::function<bool(uint32_t)>& ownerAlive);

// The server side. Each wait ends by `deadline`; a server that does not answer in time is left
// as it is.
class BorrowMarks {
 public:
  // Interns the property's name; without it, every call does nothing.
  BorrowMarks(xcb_connection_t* connection, xcb_window_t root, Deadline deadline);

  // Adds marks of `owner` (one request, appended, so marks of other daemons are kept).
  void add(uint32_t owner, const std::vector<std::pair<uint8_t, uint32_t>>& bindings);
  // Removes every mark of `owner`.
  void removeOwner(uint32_t owner, Deadline deadline);
  // Empties the keycodes of marks whose owner is gone (when they still carry the marked
  // keysym) and removes those marks.
  void restoreOrphans(Deadline deadline);

 private:
  std::vector<BorrowMark> read(Deadline deadline, bool& readable);
  void write(const std::vector<BorrowMark>& marks);

  xcb_connection_t* connection_;
  xcb_window_t root_;
  xcb_atom_t atom_ = XCB_ATOM_NONE;
};

// Gives each keycode that still carries its keysym (at the unshifted level) no keysym at all
// again; a keycode rebound meanwhile is left alone. When the map cannot be read in time (a
// stopped server) and `knownSymbolsPerKeycode` is given, every keycode is emptied unchecked,
// for the server to apply when it runs again. Ends with one round trip.
void emptyKeycodesStillBound(xcb_connection_t* connection, const std::vector<std::pair<uint8_t, uint32_t>>& bindings,
                             Deadline deadline, uint8_t knownSymbolsPerKeycode = 0);

}  // namespace deskhand::platform::linuxdesk::x11
