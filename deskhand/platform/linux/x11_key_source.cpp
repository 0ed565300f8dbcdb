#include "deskhand/platform/linux/x11_key_source.h"

#include <X11/keysym.h>

#include <algorithm>
#include <mutex>

#include "deskhand/platform/linux/x11_events.h"
#include "deskhand/platform/linux/x11_fake_input.h"

namespace deskhand::platform::x11 {

X11KeySource::X11KeySource(X11Events& events) : events_(events) {
  std::lock_guard lock(events_.mutex_);
  ++events_.openKeySources_;
}

X11KeySource::~X11KeySource() {
  bool mustSettle = false;
  {
    std::lock_guard lock(events_.mutex_);
    releaseEverything();
    mustSettle = keycodes_ && keycodes_->holdsAny() && ready();
  }
  // Outside the lock: the watcher's thread may need it while we wait, and a termination
  // signal cuts the wait short.
  if (mustSettle) keycodes_->settle();
  {
    std::lock_guard lock(events_.mutex_);
    if (keycodes_ && connection_ == events_.connection_.get() &&
        generation_ == events_.connection_.generation()) {
      keycodes_->giveBack();
      events_.connection_.sync();
    }
    --events_.openKeySources_;
  }
  events_.termination_.endIfPending();
}

bool X11KeySource::ready() {
  xcb_connection_t* c = events_.liveConnection();
  if (!c) return false;
  if (!keycodes_) {
    connection_ = c;
    generation_ = events_.connection_.generation();
    keycodes_.emplace(c, [this](std::chrono::microseconds d) { events_.termination_.sleepFor(d); });
  }
  // A reconnection means the server we changed is gone, and with it what we held there.
  return c == connection_ && generation_ == events_.connection_.generation();
}

void X11KeySource::post(const KeyEvent& event) {
  std::lock_guard lock(events_.mutex_);
  if (!ready()) return;
  if (event.down) {
    // A request cut short by a termination signal types nothing more; releases still go out.
    if (events_.termination_.pending()) return;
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
  fakeKey(connection_, key->code, true);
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
        auto held = std::find_if(heldKeys_.rbegin(), heldKeys_.rend(),
                                 [&](const HeldKey& h) { return h.code == key->code; });
        if (held != heldKeys_.rend()) {
          fakeKey(connection_, held->code, false);
          if (held->withShift) {
            if (const auto shift = keycodes_->existingKeyFor(XK_Shift_L)) fakeKey(connection_, shift->code, false);
          }
          heldKeys_.erase(std::next(held).base());
        }
      }
    }
  }
  releaseModifiers(event.flags);
}

void X11KeySource::typeKeysym(KeySymbol keysym) {
  const auto key = keycodes_->keyFor(keysym);
  if (!key) return;
  const bool addShift = key->needsShift && !shiftHeld();
  if (addShift) pressShift();
  fakeKey(connection_, key->code, true);
  fakeKey(connection_, key->code, false);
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
    fakeKey(connection_, key->code, true);
    heldModifiers_.push_back({keysym, key->code});
  }
}

void X11KeySource::releaseModifiers(uint64_t flags) {
  const std::vector<KeySymbol> keysyms = modifierKeysymsForFlags(flags);
  for (auto it = keysyms.rbegin(); it != keysyms.rend(); ++it) {
    auto held = std::find_if(heldModifiers_.begin(), heldModifiers_.end(),
                             [&](const HeldModifier& m) { return m.keysym == *it; });
    if (held == heldModifiers_.end()) continue;
    fakeKey(connection_, held->code, false);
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
  fakeKey(connection_, shift->code, true);
  extraShift_ = shift->code;
}

void X11KeySource::releaseShift() {
  if (!extraShift_) return;
  fakeKey(connection_, *extraShift_, false);
  extraShift_.reset();
}

void X11KeySource::releaseEverything() {
  if (!keycodes_ || !ready()) return;
  for (auto it = heldKeys_.rbegin(); it != heldKeys_.rend(); ++it) {
    fakeKey(connection_, it->code, false);
    if (it->withShift) {
      if (const auto shift = keycodes_->existingKeyFor(XK_Shift_L)) fakeKey(connection_, shift->code, false);
    }
  }
  heldKeys_.clear();
  releaseShift();
  for (auto it = heldModifiers_.rbegin(); it != heldModifiers_.rend(); ++it) fakeKey(connection_, it->code, false);
  heldModifiers_.clear();
  events_.connection_.sync();
}

}  // namespace deskhand::platform::x11
