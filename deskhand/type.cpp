#include <string>
#include <vector>

#include "deskhand/keyboard.h"
#include "deskhand/unicode_text.h"

namespace deskhand {

void handleType(Context& context, const Command& command) {
  if (!command.text) {
    context.out.respondError("type requires text");
    return;
  }
  const auto source = context.platform.events().openKeySource();
  auto& clock = context.platform.clock();
  // One user-perceived character per key event pair: a base with its combining marks, or a
  // whole emoji sequence, must reach the target together to be composed as one.
  std::vector<std::u16string> characters;
  for (const std::string_view character : graphemeClusters(*command.text)) characters.push_back(toUtf16(character));
  source->prepareText(characters);
  for (const std::u16string& units : characters) {
    source->post(platform::KeyEvent{0, true, units, 0});
    clock.sleepMicros(TYPE_KEY_WAIT_US);
    source->post(platform::KeyEvent{0, false, units, 0});
    clock.sleepMicros(TYPE_KEY_WAIT_US);
  }
  context.out.respondOk();
}

}  // namespace deskhand
