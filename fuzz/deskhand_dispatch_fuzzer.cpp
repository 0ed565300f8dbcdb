// The whole daemon over the fake platform (two displays, a running application, captures that
// answer): arbitrary input lines in, and out one well-formed JSON answer per non-blank line,
// each an object whose `ok` is a boolean.
#include <nlohmann/json.hpp>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>

#include "deskhand/daemon.h"
#include "deskhand/platform/fake/fake_platform.h"

namespace {

deskhand::platform::ShareableContent twoDisplays() {
  deskhand::platform::ShareableContent content;
  content.displays.push_back({1, 64, 48, {0, 0, 64, 48}, nullptr});
  content.displays.push_back({2, 32, 32, {64, -8.5, 32, 32}, nullptr});
  content.applications.push_back({"org.example.App", nullptr});
  return content;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  deskhand::platform::fake::FakePlatform platform;
  platform.screen().setContent(twoDisplays());
  std::istringstream in(std::string(reinterpret_cast<const char*>(data), size));
  std::ostringstream out;
  if (deskhand::runDaemon(in, out, platform) != 0) std::abort();
  std::istringstream answers(out.str());
  for (std::string answer; std::getline(answers, answer);) {
    const nlohmann::json parsed = nlohmann::json::parse(answer, nullptr, /*allow_exceptions=*/false);
    if (!parsed.is_object() || !parsed.contains("ok") || !parsed["ok"].is_boolean()) std::abort();
  }
  return 0;
}
