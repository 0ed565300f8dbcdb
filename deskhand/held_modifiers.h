#pragma once
// Modifier keys held down around one pointer action (the `modifiers` member of click, scroll
// and drag): pressed before the action's first event, released after its last, and carried as
// flags by every pointer and scroll event in between. A request without the member opens no
// key source and posts exactly what it did before the member existed.

#include <memory>
#include <optional>

#include "deskhand/daemon.h"

namespace deskhand {

class HeldModifiers {
 public:
  // Presses the request's modifiers. Refuses (answers "unknown modifier: NAME" and gives
  // nothing) when a name is not one of the modifier names key_press takes; nothing is posted
  // then.
  static std::optional<HeldModifiers> press(Context& context, const Command& command);

  HeldModifiers(HeldModifiers&& other) noexcept;
  HeldModifiers& operator=(HeldModifiers&&) = delete;
  // Releases whatever is still held.
  ~HeldModifiers();

  // Releases the modifiers in reverse order and clears the context's flags.
  void release();

 private:
  HeldModifiers(Context& context, uint64_t flags);

  Context* context_;
  uint64_t flags_;
  std::unique_ptr<platform::KeySource> source_;
};

}  // namespace deskhand
