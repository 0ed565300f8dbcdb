#include <cmath>
#include <cstdio>

#include "deskhand/mouse.h"

namespace deskhand {

namespace {

// The coordinate truncated toward zero, as decimal digits with a minus sign when negative
// ("0" for -0.9). A coordinate that is not finite reads as 0.
std::string wholeCoordinateText(double coordinate) {
  if (!std::isfinite(coordinate)) return "0";
  const double whole = std::trunc(coordinate);
  if (whole == 0) return "0";
  char text[400];  // the widest double has 309 integer digits
  std::snprintf(text, sizeof text, "%.0f", whole);
  return text;
}

}  // namespace

void handleCursorPosition(Context& context, const Command&) {
  const platform::Point at = context.platform.events().pointerPosition().value_or(platform::Point{0, 0});
  context.out.respondOk(wholeCoordinateText(at.x) + "," + wholeCoordinateText(at.y));
}

}  // namespace deskhand
