#include "deskhand/actions.h"

#include <array>

#include "deskhand/ping.h"

namespace deskhand {
namespace {

// The screen actions (screenshot, screenshot_region, list_displays) take their places
// between hold_key and ping.
constexpr std::array ACTIONS{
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
