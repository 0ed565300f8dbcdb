#include "deskhand/actions.h"

#include <array>

#include "deskhand/keyboard.h"
#include "deskhand/list_displays.h"
#include "deskhand/mouse.h"
#include "deskhand/ping.h"
#include "deskhand/screenshot.h"
#include "deskhand/screenshot_region.h"

namespace deskhand {
namespace {

constexpr std::array ACTIONS{
    Action{"click", handleClick},
    Action{"drag", handleDrag},
    Action{"scroll", handleScroll},
    Action{"mouse_down", handleMouseDown},
    Action{"mouse_up", handleMouseUp},
    Action{"cursor_position", handleCursorPosition},
    Action{"move", handleMove},
    Action{"type", handleType},
    Action{"key_press", handleKeyPress},
    Action{"hold_key", handleHoldKey},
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
