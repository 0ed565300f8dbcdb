// Request decoding as the loop does it: repair, trim, decode. A decoded command holds only
// well-formed UTF-8 texts (the wire's strings), and decoding never throws.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "deskhand/protocol.h"
#include "deskhand/unicode_text.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const std::optional<std::string> repaired = deskhand::repairUtf8(bytes);
  if (repaired && !deskhand::isValidUtf8(*repaired)) std::abort();
  const std::string_view line = deskhand::trimWhitespace(repaired ? std::string_view(*repaired) : bytes);
  const std::optional<deskhand::Command> command = deskhand::decodeCommand(line);
  if (command && !deskhand::isValidUtf8(command->action)) std::abort();
  if (command && command->text && !deskhand::isValidUtf8(*command->text)) std::abort();
  return 0;
}
