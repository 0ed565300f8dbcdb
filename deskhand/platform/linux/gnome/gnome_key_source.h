#pragma once
// One keyboard request's events on mutter's remote-desktop session. Characters the keyboard
// layout has are typed as keysyms; the others are pasted through the session's clipboard, a run
// of them at once (see text_route.h), when the request announced them with prepareText.
// Whatever the request left held (keys, modifiers) is let go when it ends.

#include <vector>

#include "deskhand/platform/events.h"
#include "deskhand/platform/linux/gnome/gnome_events.h"
#include "deskhand/platform/linux/gnome/text_route.h"

namespace deskhand::platform::linuxdesk::gnome {

class GnomeKeySource final : public KeySource {
 public:
  explicit GnomeKeySource(GnomeEvents& events);
  ~GnomeKeySource() override;
  GnomeKeySource(const GnomeKeySource&) = delete;
  GnomeKeySource& operator=(const GnomeKeySource&) = delete;

  void prepareText(const std::vector<std::u16string>& characters) override;
  void post(const KeyEvent& event) override;

 private:
  // The planned step that types the next announced character when it is `text`; null when
  // the request strayed from what it announced.
  const TextStep* stepFor(const std::u16string& text);
  void typeText(const KeyEvent& event);

  GnomeEvents& events_;
  std::vector<std::u16string> announced_;
  std::vector<TextStep> plan_;
  size_t nextCharacter_ = 0;
};

}  // namespace deskhand::platform::linuxdesk::gnome
