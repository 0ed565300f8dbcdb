#include "deskhand/actions.h"

#include <array>

#include "deskhand/list_displays.h"
#include "deskhand/ping.h"
#include "deskhand/screenshot.h"
#include "deskhand/screenshot_region.h"

namespace deskhand {
namespace {

constexpr std::array ACTIONS{
    Action{"screenshot", handleScreenshot},
    Action{"screenshot_region", handleScreenshotRegion},
    Action{"list_displays", handleListDisplays},
    Action{"ping", handlePing},
};

}  // namespace

std::span<const Action> actionTable() { return ACTIONS; }

std::optional<Handler> findAction(std::string_view name) {
  for (const Action& action : ACTIONS) {
    if (action.name == name) return action.handler;
  }
  return std::nullopt;
}

}  // namespace deskhand
