#pragma once
// How a `type` request's characters reach the application on GNOME. mutter's remote-desktop
// session types a keysym only when the session's keyboard layout has a key for it and drops the
// others; characters outside the layout go through the session's clipboard instead, pasted with
// ctrl+v. Consecutive characters that need the clipboard are pasted together, so a run of them
// costs one paste. Pure planning, tested without mutter.

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "deskhand/platform/linux/key_symbols.h"

namespace deskhand::platform::linuxdesk::gnome {

enum class TextRoute { Keysyms, Paste };

// One step of typing: one character typed by its keysyms, or a run of characters pasted at once.
struct TextStep {
  TextRoute route = TextRoute::Keysyms;
  size_t firstCharacter = 0;  // index into the request's characters
  size_t characterCount = 0;
  std::vector<KeySymbol> keysyms;  // Keysyms: what to press and release, in order
  std::string utf8;                // Paste: the text to offer
};

// The steps that type `characters` (one user-perceived character each), in order. A character
// goes by keysyms when every keysym it needs is one the layout has (`layoutHas`), or when it
// needs none (a control character that types nothing); otherwise it is pasted.
std::vector<TextStep> planText(const std::vector<std::u16string>& characters,
                               const std::function<bool(KeySymbol)>& layoutHas);

// UTF-8 of `utf16`; unpaired surrogates are left out.
std::string utf8Of(const std::u16string& utf16);

// Whether the US layout, which mutter's keysym calls are matched against, has a key for
// `keysym` (its first two levels).
bool usLayoutHas(KeySymbol keysym);

}  // namespace deskhand::platform::linuxdesk::gnome
