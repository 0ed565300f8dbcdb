#include "deskhand/platform/linux/x11_borrowed_keycodes.h"

#include <algorithm>

namespace deskhand::platform::x11 {
namespace {

// Measured with GTK 3 under Xvfb: 50 ms plus 5 ms per key sent kept every character; the cap
// bounds the pause after long texts, whose keys GTK has long processed while they were typed.
constexpr std::chrono::milliseconds SETTLE_BASE{50};
constexpr std::chrono::milliseconds SETTLE_PER_KEY{5};
constexpr std::chrono::milliseconds SETTLE_MAX{500};

constexpr xcb_keysym_t NO_SYMBOL = 0;

}  // namespace

BorrowedKeycodes::BorrowedKeycodes(xcb_connection_t* connection, Sleep sleep)
    : connection_(connection), sleep_(std::move(sleep)) {}

bool BorrowedKeycodes::loadMap() {
  if (map_) return true;
  if (mapUnreadable_) return false;
  map_ = KeyboardMap::read(connection_);
  if (!map_) {
    mapUnreadable_ = true;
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

std::optional<KeyboardMap::Key> BorrowedKeycodes::keyFor(KeySymbol keysym) {
  if (!loadMap()) return std::nullopt;
  if (auto key = map_->find(keysym)) return key;
  if (spare_.empty()) {
    if (bound_.empty()) return std::nullopt;  // the map has no spare keycode at all
    xcb_flush(connection_);  // what this event pressed so far goes out before the pause
    settle();
    spare_.assign(bound_.rbegin(), bound_.rend());
    bound_.clear();
  }
  const xcb_keycode_t code = spare_.back();
  spare_.pop_back();
  const bool recorded = std::any_of(originals_.begin(), originals_.end(),
                                    [code](const auto& entry) { return entry.first == code; });
  if (!recorded) originals_.emplace_back(code, map_->symbolsOf(code));
  if (bound_.empty()) pressesSinceBinding_ = 0;
  // The same keysym at both levels, so Shift or Caps Lock cannot change what the key types.
  std::vector<xcb_keysym_t> symbols(map_->symbolsPerKeycode(), NO_SYMBOL);
  symbols[0] = keysym;
  if (symbols.size() > 1) symbols[1] = keysym;
  xcb_change_keyboard_mapping(connection_, 1, code, map_->symbolsPerKeycode(), symbols.data());
  map_->setSymbolsOf(code, symbols);
  bound_.push_back(code);
  return KeyboardMap::Key{code, false};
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
  for (auto& [code, symbols] : originals_) {
    xcb_change_keyboard_mapping(connection_, 1, code, map_->symbolsPerKeycode(), symbols.data());
    map_->setSymbolsOf(code, symbols);
  }
  originals_.clear();
  spare_ = map_->emptyKeycodes();
  std::reverse(spare_.begin(), spare_.end());
  bound_.clear();
}

}  // namespace deskhand::platform::x11
