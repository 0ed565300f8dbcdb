#include "deskhand/platform/linux/x11_borrowed_keycodes.h"

#include <algorithm>

#include "deskhand/platform/linux/x11_borrow_marks.h"

namespace deskhand::platform::linuxdesk::x11 {
namespace {

// Measured with GTK 3 under Xvfb: 50 ms plus 5 ms per key sent kept every character; the cap
// bounds the pause after long texts, whose keys GTK has long processed while they were typed.
constexpr std::chrono::milliseconds SETTLE_BASE{50};
constexpr std::chrono::milliseconds SETTLE_PER_KEY{5};
constexpr std::chrono::milliseconds SETTLE_MAX{500};
// After the server announced a change: time for clients to read the new map before the first
// key that needs it (Chromium asks for it when it gets the announcement).
constexpr std::chrono::milliseconds MAP_CHANGE_SETTLE{30};

// How far ahead in a text the keysyms to bind are looked for.
constexpr size_t LOOKAHEAD = 1024;

constexpr xcb_keysym_t NO_SYMBOL = 0;

bool announces(const xcb_generic_event_t& event, xcb_keycode_t code) {
  if ((event.response_type & 0x7f) != XCB_MAPPING_NOTIFY) return false;
  const auto& notify = reinterpret_cast<const xcb_mapping_notify_event_t&>(event);
  return notify.request == XCB_MAPPING_KEYBOARD && notify.first_keycode <= code &&
         notify.first_keycode + notify.count > code;
}

}  // namespace

BorrowedKeycodes::BorrowedKeycodes(InputConnection& connection, GuardianLink& guardian, Sleep sleep)
    : connection_(connection), guardian_(guardian), sleep_(std::move(sleep)) {}

bool BorrowedKeycodes::loadMap() {
  if (map_) return true;
  if (mapUnreadable_ || !connection_.responsive()) return false;
  map_ = KeyboardMap::read(connection_.get(), InputConnection::nextDeadline());
  if (!map_) {
    mapUnreadable_ = true;
    connection_.markStalled();
    return false;
  }
  spare_ = map_->emptyKeycodes();
  std::reverse(spare_.begin(), spare_.end());
  return true;
}

std::optional<KeyboardMap::Key> BorrowedKeycodes::existingKeyFor(KeySymbol keysym) {
  if (!loadMap()) return std::nullopt;
  return map_->find(keysym);
}

std::optional<KeyboardMap::Key> BorrowedKeycodes::keyFor(KeySymbol keysym, std::span<const KeySymbol> upcoming) {
  if (!loadMap()) return std::nullopt;
  if (auto key = map_->find(keysym)) return key;
  const KeySymbol alone[] = {keysym};
  bindAhead(!upcoming.empty() && upcoming.front() == keysym ? upcoming : std::span<const KeySymbol>(alone));
  return map_->find(keysym);
}

void BorrowedKeycodes::recycle() {
  xcb_flush(connection_.get());  // what was typed so far goes out before the pause
  settle();
  // The copy forgets the old bindings, so the keysyms still to come are bound again.
  const std::vector<xcb_keysym_t> empty(map_->symbolsPerKeycode(), NO_SYMBOL);
  for (xcb_keycode_t code : bound_) map_->setSymbolsOf(code, empty);
  spare_.assign(bound_.rbegin(), bound_.rend());
  bound_.clear();
}

void BorrowedKeycodes::bindAhead(std::span<const KeySymbol> upcoming) {
  if (!loadMap()) return;
  // Never more than the keycodes there are, and from a bounded stretch of the text: a long
  // text's later characters are bound when typing reaches them.
  const size_t usable = spare_.size() + bound_.size();
  upcoming = upcoming.first(std::min(upcoming.size(), LOOKAHEAD));
  const auto missing = [&] {
    std::vector<KeySymbol> wanted;
    for (KeySymbol keysym : upcoming) {
      if (wanted.size() == usable) break;
      if (std::find(wanted.begin(), wanted.end(), keysym) == wanted.end() && !map_->find(keysym)) {
        wanted.push_back(keysym);
      }
    }
    return wanted;
  };
  std::vector<KeySymbol> wanted = missing();
  if (wanted.empty()) return;
  if (wanted.size() > spare_.size() && !bound_.empty()) {
    recycle();
    wanted = missing();
  }
  const size_t count = std::min(wanted.size(), spare_.size());
  if (count == 0) return;  // the map has no spare keycode at all
  if (bound_.empty()) pressesSinceBinding_ = 0;

  std::vector<std::pair<uint8_t, uint32_t>> bindings;
  for (size_t i = 0; i < count; ++i) {
    const xcb_keycode_t code = spare_.back();
    spare_.pop_back();
    const bool recorded =
        std::any_of(originals_.begin(), originals_.end(), [code](const auto& entry) { return entry.first == code; });
    if (!recorded) originals_.emplace_back(code, map_->symbolsOf(code));
    // The same keysym at both levels, so Shift or Caps Lock cannot change what the key types.
    std::vector<xcb_keysym_t> symbols(map_->symbolsPerKeycode(), NO_SYMBOL);
    symbols[0] = wanted[i];
    if (symbols.size() > 1) symbols[1] = wanted[i];
    map_->setSymbolsOf(code, symbols);
    bound_.push_back(code);
    bindings.emplace_back(code, wanted[i]);
  }
  // Recorded by the guardian and on the root window before the server has it.
  for (const auto& [code, keysym] : bindings) guardian_.report(GuardianMessage::Kind::Bind, code, keysym);
  xcb_connection_t* c = connection_.get();
  if (connection_.responsive()) {
    BorrowMarks(c, connection_.root(), InputConnection::nextDeadline()).add(connection_.owner(), bindings);
  }

  // One change as clients see it: the server handles no other client between its requests.
  std::vector<xcb_keycode_t> codes;
  for (const auto& binding : bindings) codes.push_back(binding.first);
  xcb_grab_server(c);
  map_->send(c, codes);
  xcb_ungrab_server(c);
  // Every client gets the announcement of the last keycode when we do; a server that does
  // not send it in time counts as stalled, and the keys then go nowhere.
  const xcb_keycode_t last = codes.back();
  const bool announced =
      connection_.responsive() &&
      awaitEvent(
          c, [&](const xcb_generic_event_t& e) { return announces(e, last); }, InputConnection::nextDeadline());
  if (!announced) {
    connection_.markStalled();
    return;
  }
  sleep_(MAP_CHANGE_SETTLE);
}

void BorrowedKeycodes::notePress() {
  if (!bound_.empty()) ++pressesSinceBinding_;
}

std::chrono::microseconds BorrowedKeycodes::settleDelay() const {
  return std::min<std::chrono::microseconds>(SETTLE_BASE + SETTLE_PER_KEY * pressesSinceBinding_, SETTLE_MAX);
}

void BorrowedKeycodes::settle() {
  if (bound_.empty()) return;
  sleep_(settleDelay());
  pressesSinceBinding_ = 0;
}

void BorrowedKeycodes::giveBack() {
  if (!map_) return;
  xcb_connection_t* c = connection_.get();
  for (auto& [code, symbols] : originals_) {
    xcb_change_keyboard_mapping(c, 1, code, map_->symbolsPerKeycode(), symbols.data());
    map_->setSymbolsOf(code, symbols);
  }
  // Reported once the requests are on their way: the server takes them even if we die now.
  xcb_flush(c);
  for (const auto& entry : originals_) guardian_.report(GuardianMessage::Kind::Unbind, entry.first);
  if (!originals_.empty() && connection_.responsive()) {
    BorrowMarks marks(c, connection_.root(), InputConnection::nextDeadline());
    marks.removeOwner(connection_.owner(), InputConnection::nextDeadline());
  }
  originals_.clear();
  spare_ = map_->emptyKeycodes();
  std::reverse(spare_.begin(), spare_.end());
  bound_.clear();
}

}  // namespace deskhand::platform::linuxdesk::x11
