#include "deskhand/platform/linux/x11_keyboard_map.h"

#include <algorithm>

namespace deskhand::platform::linuxdesk::x11 {
namespace {

constexpr xcb_keysym_t NO_SYMBOL = 0;

}  // namespace

std::optional<KeyboardMap> KeyboardMap::read(xcb_connection_t* connection, Deadline deadline) {
  const xcb_setup_t* setup = xcb_get_setup(connection);
  if (!setup || setup->max_keycode < setup->min_keycode) return std::nullopt;
  const uint8_t count = static_cast<uint8_t>(setup->max_keycode - setup->min_keycode + 1);
  WaitOutcome outcome{};
  const auto reply = awaitReply<xcb_get_keyboard_mapping_reply_t>(
      connection, xcb_get_keyboard_mapping(connection, setup->min_keycode, count), deadline, outcome);
  if (!reply || reply->keysyms_per_keycode == 0) return std::nullopt;
  const int length = xcb_get_keyboard_mapping_keysyms_length(reply.get());
  const size_t expected = static_cast<size_t>(count) * reply->keysyms_per_keycode;
  if (length < 0 || static_cast<size_t>(length) < expected) return std::nullopt;
  const xcb_keysym_t* symbols = xcb_get_keyboard_mapping_keysyms(reply.get());
  KeyboardMap map;
  map.minKeycode_ = setup->min_keycode;
  map.perKeycode_ = reply->keysyms_per_keycode;
  map.keycodeCount_ = count;
  map.symbols_.assign(symbols, symbols + expected);
  return map;
}

std::optional<KeyboardMap::Key> KeyboardMap::find(KeySymbol keysym) const {
  if (keysym == NO_SYMBOL) return std::nullopt;
  for (uint8_t level = 0; level < std::min<uint8_t>(perKeycode_, 2); ++level) {
    for (size_t i = 0; i < keycodeCount_; ++i) {
      if (symbols_[i * perKeycode_ + level] == keysym) {
        return Key{static_cast<xcb_keycode_t>(minKeycode_ + i), level == 1};
      }
    }
  }
  return std::nullopt;
}

std::vector<xcb_keycode_t> KeyboardMap::emptyKeycodes() const {
  std::vector<xcb_keycode_t> empty;
  for (size_t i = 0; i < keycodeCount_; ++i) {
    const auto row = symbols_.begin() + static_cast<std::ptrdiff_t>(i * perKeycode_);
    if (std::all_of(row, row + perKeycode_, [](xcb_keysym_t s) { return s == NO_SYMBOL; })) {
      empty.push_back(static_cast<xcb_keycode_t>(minKeycode_ + i));
    }
  }
  return empty;
}

std::vector<xcb_keysym_t> KeyboardMap::symbolsOf(xcb_keycode_t code) const {
  if (code < minKeycode_ || static_cast<size_t>(code - minKeycode_) >= keycodeCount_) return {};
  const auto row = symbols_.begin() + static_cast<std::ptrdiff_t>(code - minKeycode_) * perKeycode_;
  return {row, row + perKeycode_};
}

void KeyboardMap::setSymbolsOf(xcb_keycode_t code, const std::vector<xcb_keysym_t>& symbols) {
  if (code < minKeycode_ || static_cast<size_t>(code - minKeycode_) >= keycodeCount_) return;
  const size_t row = static_cast<size_t>(code - minKeycode_) * perKeycode_;
  for (size_t i = 0; i < perKeycode_; ++i) symbols_[row + i] = i < symbols.size() ? symbols[i] : NO_SYMBOL;
}

void KeyboardMap::send(xcb_connection_t* connection, const std::vector<xcb_keycode_t>& codes) const {
  for (xcb_keycode_t code : codes) {
    const std::vector<xcb_keysym_t> symbols = symbolsOf(code);
    if (symbols.empty()) continue;
    xcb_change_keyboard_mapping(connection, 1, code, perKeycode_, symbols.data());
  }
}

}  // namespace deskhand::platform::linuxdesk::x11
