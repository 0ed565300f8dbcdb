#include "deskhand/platform/linux/gnome/gnome_key_source.h"

#include <optional>

#include "deskhand/platform/linux/gnome/gnome_events.h"
#include "deskhand/platform/linux/key_symbols.h"
#include "deskhand/platform/linux/wayland/keymap_text.h"

namespace deskhand::platform::linuxdesk::gnome {
namespace {

// A paste waits for the application to take the text; beyond this it is given up.
constexpr auto PASTE_BUDGET = std::chrono::milliseconds(1500);
constexpr auto PASTE_JOB_TIMEOUT = PASTE_BUDGET + std::chrono::milliseconds(1000);

}  // namespace

GnomeKeySource::GnomeKeySource(GnomeEvents& events) : events_(events) {}

GnomeKeySource::~GnomeKeySource() {
  events_.worker().run(
      [](GnomeSession* session) {
        if (session) session->releaseAll();
      },
      INPUT_JOB_TIMEOUT);
  events_.termination().stopIfEnding();
}

void GnomeKeySource::prepareText(const std::vector<std::u16string>& characters) {
  announced_ = characters;
  plan_ = planText(characters, usLayoutHas);
  nextCharacter_ = 0;
}

const TextStep* GnomeKeySource::stepFor(const std::u16string& text) {
  if (nextCharacter_ >= announced_.size() || announced_[nextCharacter_] != text) {
    plan_.clear();  // off the plan: every later character goes on its own
    announced_.clear();
    return nullptr;
  }
  const size_t index = nextCharacter_++;
  for (const TextStep& step : plan_) {
    if (index >= step.firstCharacter && index < step.firstCharacter + step.characterCount) return &step;
  }
  return nullptr;
}

void GnomeKeySource::typeText(const KeyEvent& event) {
  TextStep step;
  if (const TextStep* planned = stepFor(*event.text)) {
    // A pasted run goes out whole with its first character; the rest of it has nothing to send.
    if (planned->route == TextRoute::Paste && nextCharacter_ - 1 != planned->firstCharacter) return;
    step = *planned;
  } else {
    const std::vector<TextStep> alone = planText({*event.text}, usLayoutHas);
    if (alone.empty()) return;
    step = alone.front();
  }
  // Modifiers held with a character ask for a shortcut, which a paste cannot give.
  if (step.route == TextRoute::Paste && event.flags != 0) {
    step = TextStep{TextRoute::Keysyms, 0, 1, keysymsForText(*event.text), {}};
  }
  if (step.route == TextRoute::Keysyms && step.keysyms.empty()) return;
  const uint64_t flags = event.flags;
  const auto timeout = step.route == TextRoute::Paste ? PASTE_JOB_TIMEOUT : INPUT_JOB_TIMEOUT;
  events_.worker().run(
      [step = std::move(step), flags](GnomeSession* session) {
        if (!session) return;
        if (step.route == TextRoute::Paste) {
          session->paste(step.utf8, std::chrono::steady_clock::now() + PASTE_BUDGET);
          return;
        }
        session->holdModifiers(flags);
        for (const KeySymbol keysym : step.keysyms) session->typeKeysym(keysym);
      },
      timeout);
}

void GnomeKeySource::post(const KeyEvent& event) {
  // A request cut short by a termination signal types nothing more; releases still go out.
  if (event.down && events_.termination().pending()) return;
  if (event.text) {
    // The text is typed whole on the key-down; its key-up has nothing left to release but the
    // modifiers.
    if (event.down) {
      typeText(event);
      return;
    }
    events_.worker().run(
        [flags = event.flags](GnomeSession* session) {
          if (session) session->releaseModifiers(flags);
        },
        INPUT_JOB_TIMEOUT);
    return;
  }
  const std::optional<KeySymbol> keysym = keysymForKeyCode(event.keyCode);
  // A modifier key's own event (held around pointer actions) holds or lets go of that modifier.
  const std::optional<uint64_t> modifier = modifierFlagForKeyCode(event.keyCode);
  events_.worker().run(
      [event, keysym, modifier](GnomeSession* session) {
        if (!session) return;
        if (modifier) {
          if (event.down) {
            session->holdModifiers(*modifier);
          } else {
            session->releaseModifiers(*modifier);
          }
          return;
        }
        if (event.down) {
          session->holdModifiers(event.flags);
          if (keysym) session->pressKeysym(*keysym);
        } else {
          if (keysym) session->releaseKeysym(*keysym);
          session->releaseModifiers(event.flags);
        }
      },
      INPUT_JOB_TIMEOUT);
}

}  // namespace deskhand::platform::linuxdesk::gnome
