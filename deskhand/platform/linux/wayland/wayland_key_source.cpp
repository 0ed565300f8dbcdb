#include "deskhand/platform/linux/wayland/wayland_key_source.h"

#include "deskhand/platform/linux/key_symbols.h"
#include "deskhand/platform/linux/wayland/virtual_keyboard.h"
#include "deskhand/platform/linux/wayland/wayland_events.h"

namespace deskhand::platform::linuxdesk::wayland {
namespace {

uint32_t modifierMasks(const ModifierMasks& masks, uint64_t flags) {
  uint32_t out = 0;
  if (flags & FLAG_MASK_SHIFT) out |= masks.shift;
  if (flags & FLAG_MASK_CONTROL) out |= masks.control;
  if (flags & FLAG_MASK_ALTERNATE) out |= masks.alt;
  if (flags & FLAG_MASK_COMMAND) out |= masks.super;
  return out;
}

}  // namespace

WaylandKeySource::WaylandKeySource(WaylandEvents& events) : events_(events) {}

WaylandKeySource::~WaylandKeySource() {
  events_.worker().run(
      [](WaylandSession* session) {
        if (session) session->keyboard().releaseAll();
      },
      INPUT_JOB_TIMEOUT);
  events_.termination().stopIfEnding();
}

void WaylandKeySource::prepareText(const std::vector<std::u16string>& characters) {
  std::vector<KeySymbol> keysyms;
  for (const std::u16string& character : characters) {
    for (const KeySymbol keysym : keysymsForText(character)) keysyms.push_back(keysym);
  }
  events_.worker().run(
      [keysyms = std::move(keysyms)](WaylandSession* session) {
        if (session) session->keyboard().prepare(keysyms);
      },
      INPUT_JOB_TIMEOUT);
}

void WaylandKeySource::post(const KeyEvent& event) {
  // A request cut short by a termination signal types nothing more; releases still go out.
  if (event.down && events_.termination().pending()) return;
  events_.worker().run(
      [event](WaylandSession* session) {
        if (!session) return;
        VirtualKeyboard& keyboard = session->keyboard();
        const uint32_t modifiers = modifierMasks(keyboard.masks(), event.flags);
        if (event.text) {
          if (!event.down) {
            keyboard.releaseModifiers(modifiers);
            return;
          }
          // The text is typed whole on the key-down (press and release per keysym); its key-up has
          // nothing left to release but the modifiers.
          const auto keysyms = keysymsForText(*event.text);
          if (keysyms.empty()) return;
          keyboard.holdModifiers(modifiers);
          for (const KeySymbol keysym : keysyms) keyboard.type(keysym);
          return;
        }
        // A modifier key's own event (held around pointer actions) holds or lets go of that
        // modifier; it has no key of the table.
        if (const auto modifier = modifierFlagForKeyCode(event.keyCode)) {
          const uint32_t mask = modifierMasks(keyboard.masks(), *modifier);
          if (event.down) {
            keyboard.holdModifiers(mask);
          } else {
            keyboard.releaseModifiers(mask);
          }
          return;
        }
        const auto keysym = keysymForKeyCode(event.keyCode);
        if (event.down) {
          if (!keysym || !keyboard.press(*keysym, modifiers)) return;
        } else {
          if (keysym) keyboard.release(*keysym, modifiers);
          else keyboard.releaseModifiers(modifiers);
        }
      },
      INPUT_JOB_TIMEOUT);
}

}  // namespace deskhand::platform::linuxdesk::wayland
