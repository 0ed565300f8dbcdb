#include "deskhand/platform/linux/x11_key_source.h"

#include <X11/keysym.h>

#include <algorithm>
#include <mutex>
#include <span>

#include "deskhand/platform/linux/x11_events.h"

namespace deskhand::platform::linuxdesk::x11 {

X11KeySource::X11KeySource(X11Events& events) : events_(events) {}

X11KeySource::~X11KeySource() {
  bool mustSettle = false;
  {
    std::lock_guard lock(events_.mutex_);
    releaseEverything();
    mustSettle = keycodes_ && keycodes_->holdsAny() && ready();
  }
  // Outside the lock: nothing else needs the connection meanwhile, but nothing should wait
  // for it either. A termination signal ends the process during the wait; the guardian then
  // gives the keycodes back.
  if (mustSettle) keycodes_->settle();
  std::lock_guard lock(events_.mutex_);
  if (keycodes_ && connection_ == events_.connection_.get() && generation_ == events_.connection_.generation()) {
    keycodes_->giveBack();
    events_.connection_.sync();
  }
}

bool X11KeySource::ready() {
  xcb_connection_t* c = events_.liveConnection();
  if (!c) return false;
  if (!keycodes_) {
    connection_ = c;
    generation_ = events_.connection_.generation();
    keycodes_.emplace(events_.connection_, events_.guardian_,
                      [this](std::chrono::microseconds d) { events_.termination_.sleepFor(d); });
  }
  // A reconnection means the server we changed is gone, and with it what we held there.
  return c == connection_ && generation_ == events_.connection_.generation();
}

void X11KeySource::prepareText(const std::vector<std::u16string>& characters) {
  events_.termination_.stopIfEnding();
  std::lock_guard lock(events_.mutex_);
  if (!ready()) return;
  std::u16string text;
  for (const std::u16string& character : characters) text += character;
  expected_ = keysymsForText(text);
  typed_ = 0;
  keycodes_->bindAhead(expected_);
}

void X11KeySource::post(const KeyEvent& event) {
  // A request cut short by a termination signal sends nothing more; the guardian releases.
  events_.termination_.stopIfEnding();
  std::lock_guard lock(events_.mutex_);
  if (!ready()) return;
  if (event.down) {
    // A server that stopped answering gets releases only.
    if (!events_.connection_.responsive()) return;
    pressDown(event);
  } else {
    releaseUp(event);
  }
  events_.connection_.sync();
}

void X11KeySource::pressDown(const KeyEvent& event) {
  if (event.text) {
    const std::vector<KeySymbol> keysyms = keysymsForText(*event.text);
    if (keysyms.empty()) return;
    pressModifiers(event.flags);
    // The text is typed whole on the key-down (press and release per keysym); its key-up has
    // nothing left to release but the modifiers.
    for (KeySymbol keysym : keysyms) typeKeysym(keysym);
    return;
  }
  // A modifier key of its own (held around pointer events) is held like a flag.
  if (const auto flag = modifierFlagForKeyCode(event.keyCode)) {
    pressModifiers(*flag);
    return;
  }
  const auto keysym = keysymForKeyCode(event.keyCode);
  if (!keysym) return;
  const auto key = keycodes_->keyFor(*keysym);
  if (!key) return;
  pressModifiers(event.flags);
  const bool addShift = key->needsShift && !shiftHeld();
  if (addShift) pressShift();
  events_.pressKey(key->code, true);
  keycodes_->notePress();
  heldKeys_.push_back({key->code, addShift && extraShift_});
  if (addShift) extraShift_.reset();  // now owned by the held key
}

void X11KeySource::releaseUp(const KeyEvent& event) {
  if (const auto flag = modifierFlagForKeyCode(event.keyCode); flag && !event.text) {
    releaseModifiers(*flag);
    return;
  }
  if (!event.text) {
    if (const auto keysym = keysymForKeyCode(event.keyCode)) {
      if (const auto key = keycodes_->existingKeyFor(*keysym)) {
        auto held =
            std::find_if(heldKeys_.rbegin(), heldKeys_.rend(), [&](const HeldKey& h) { return h.code == key->code; });
        if (held != heldKeys_.rend()) {
          events_.pressKey(held->code, false);
          if (held->withShift) {
            if (const auto shift = keycodes_->existingKeyFor(XK_Shift_L)) events_.pressKey(shift->code, false);
          }
          heldKeys_.erase(std::next(held).base());
        }
      }
    }
  }
  releaseModifiers(event.flags);
}

void X11KeySource::typeKeysym(KeySymbol keysym) {
  // The announced text from here on, when this keysym is the next one of it.
  std::span<const KeySymbol> upcoming;
  if (typed_ < expected_.size() && expected_[typed_] == keysym) {
    upcoming = std::span<const KeySymbol>(expected_).subspan(typed_);
    ++typed_;
  } else {
    expected_.clear();
  }
  const auto key = keycodes_->keyFor(keysym, upcoming);
  if (!key) return;
  const bool addShift = key->needsShift && !shiftHeld();
  if (addShift) pressShift();
  events_.pressKey(key->code, true);
  events_.pressKey(key->code, false);
  keycodes_->notePress();
  if (addShift) releaseShift();
}

void X11KeySource::pressModifiers(uint64_t flags) {
  for (KeySymbol keysym : modifierKeysymsForFlags(flags)) {
    const bool held = std::any_of(heldModifiers_.begin(), heldModifiers_.end(),
                                  [&](const HeldModifier& m) { return m.keysym == keysym; });
    if (held) continue;
    // Only a key the map has: a borrowed keycode would not be a modifier.
    const auto key = keycodes_->existingKeyFor(keysym);
    if (!key || key->needsShift) continue;
    events_.pressKey(key->code, true);
    heldModifiers_.push_back({keysym, key->code});
  }
}

void X11KeySource::releaseModifiers(uint64_t flags) {
  const std::vector<KeySymbol> keysyms = modifierKeysymsForFlags(flags);
  for (auto it = keysyms.rbegin(); it != keysyms.rend(); ++it) {
    auto held = std::find_if(heldModifiers_.begin(), heldModifiers_.end(),
                             [&](const HeldModifier& m) { return m.keysym == *it; });
    if (held == heldModifiers_.end()) continue;
    events_.pressKey(held->code, false);
    heldModifiers_.erase(held);
  }
}

bool X11KeySource::shiftHeld() const {
  return std::any_of(heldModifiers_.begin(), heldModifiers_.end(),
                     [](const HeldModifier& m) { return m.keysym == XK_Shift_L; });
}

void X11KeySource::pressShift() {
  const auto shift = keycodes_->existingKeyFor(XK_Shift_L);
  if (!shift || shift->needsShift) return;
  events_.pressKey(shift->code, true);
  extraShift_ = shift->code;
}

void X11KeySource::releaseShift() {
  if (!extraShift_) return;
  events_.pressKey(*extraShift_, false);
  extraShift_.reset();
}

void X11KeySource::releaseEverything() {
  if (!keycodes_ || !ready()) return;
  for (auto it = heldKeys_.rbegin(); it != heldKeys_.rend(); ++it) {
    events_.pressKey(it->code, false);
    if (it->withShift) {
      if (const auto shift = keycodes_->existingKeyFor(XK_Shift_L)) events_.pressKey(shift->code, false);
    }
  }
  heldKeys_.clear();
  releaseShift();
  for (auto it = heldModifiers_.rbegin(); it != heldModifiers_.rend(); ++it) events_.pressKey(it->code, false);
  heldModifiers_.clear();
  events_.connection_.sync();
}

}  // namespace deskhand::platform::linuxdesk::x11
