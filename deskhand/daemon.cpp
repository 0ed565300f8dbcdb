#include "deskhand/daemon.h"

#include "deskhand/actions.h"
#include "deskhand/line_reader.h"
#include "deskhand/unicode_text.h"

namespace deskhand {

int runDaemon(std::istream& in, std::ostream& out, platform::Platform& platform) {
  Responder responder(out);
  Context context{platform, responder};
  startUp(context);
  LineReader reader(in);
  while (const auto line = reader.next()) {
    if (line->tooLong) responder.respondError("invalid JSON");
    else serveLine(context, line->text);
    // Nobody reads our answers any more: keep no request waiting for one.
    if (responder.closed()) break;
  }
  return 0;
}

void serveLine(Context& context, std::string_view line) {
  const std::optional<std::string> repaired = repairUtf8(line);
  const std::string_view request = trimWhitespace(repaired ? std::string_view(*repaired) : line);
  if (request.empty()) return;

  std::optional<Command> command = decodeCommand(request);
  if (!command) {
    context.out.respondError("invalid JSON");
    return;
  }
  if (const auto handler = findAction(command->action)) {
    (*handler)(context, *command);
  } else {
    // The name becomes the message in place: a huge name is not copied once more.
    std::string message = std::move(command->action);
    message.insert(0, "unknown action: ");
    context.out.respondError(std::move(message));
  }
}

}  // namespace deskhand
