#include "deskhand/list_displays.h"

#include <cmath>
#include <cstdint>
#include <limits>
#include <nlohmann/json.hpp>

#include "deskhand/screen_cache.h"

namespace deskhand {
namespace {

// The platform never gives such origins, but a cast of them would be undefined: pin them.
int64_t truncatedOrigin(double value) {
  if (std::isnan(value)) return 0;
  // 2^63 is exactly representable; every double below it converts without overflow.
  constexpr double LIMIT = 9223372036854775808.0;
  if (value >= LIMIT) return std::numeric_limits<int64_t>::max();
  if (value < -LIMIT) return std::numeric_limits<int64_t>::min();
  return static_cast<int64_t>(value);  // toward zero
}

}  // namespace

std::optional<std::string> displayListJson(const platform::ShareableContent& content) {
  // ordered_json keeps the members in the order written, which reads best; peers must not rely on it.
  nlohmann::ordered_json list = nlohmann::ordered_json::array();
  for (const platform::Display& display : content.displays) {
    list.push_back({{"id", display.displayID},
                    {"width", display.width},
                    {"height", display.height},
                    {"originX", truncatedOrigin(display.frame.x)},
                    {"originY", truncatedOrigin(display.frame.y)}});
  }
  try {
    return list.dump();
  } catch (const nlohmann::json::exception&) {
    return std::nullopt;
  }
}

void handleListDisplays(Context& context, const Command&) {
  const platform::ShareableContentRef content = getShareableContent(context);
  if (!content) {
    context.out.respondError("SCShareableContent unavailable");
    return;
  }
  std::optional<std::string> text = displayListJson(*content);
  if (!text) {
    context.out.respondError("list_displays encode failed");
    return;
  }
  context.out.respondOk(std::move(*text));
}

}  // namespace deskhand
