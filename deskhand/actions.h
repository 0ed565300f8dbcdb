#pragma once
// The action table: request names and the handlers that serve them, in the order in which
// they are compared.

#include <optional>
#include <span>
#include <string_view>

#include "deskhand/daemon.h"

namespace deskhand {

struct Action {
  std::string_view name;
  Handler handler;
};

std::span<const Action> actionTable();

// The handler of the first action whose name equals `name` exactly (case-sensitive, no
// trimming, no prefixes); absent for an unknown action.
std::optional<Handler> findAction(std::string_view name);

}  // namespace deskhand
