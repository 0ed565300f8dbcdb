#pragma once
// The `list_displays` action: every display of the screen content as a compact JSON array text.

#include <optional>
#include <string>

#include "deskhand/daemon.h"
#include "deskhand/platform/screen.h"

namespace deskhand {

void handleListDisplays(Context& context, const Command& command);

// The array text: per display, in list order, {"id","width","height","originX","originY"}, all
// integers. Origins are truncated toward zero; an origin that is not a number reports 0 and one
// beyond the signed 64-bit range reports the nearest end of that range. Absent when the JSON
// writer fails.
std::optional<std::string> displayListJson(const platform::ShareableContent& content);

}  // namespace deskhand
