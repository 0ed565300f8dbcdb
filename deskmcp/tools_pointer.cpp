// click, drag, move, mouse_down, mouse_up, scroll: a screen point from frame pixels or an
// element, then one deskhand request.
#include "deskmcp/desktop.h"
#include "deskmcp/key_names.h"
#include "deskmcp/tool_handlers.h"

namespace deskmcp {
namespace {

// Adds the `modifiers` argument to a deskhand request; an error result when it names
// something that is no modifier.
std::optional<ToolResult> addModifiers(Arguments& args, Json& request) {
  const auto text = args.text("modifiers");
  if (!text) return std::nullopt;
  auto parsed = parseModifiers(*text);
  if (auto* problem = std::get_if<std::string>(&parsed)) return errorResult(*problem);
  const auto& names = std::get<std::vector<std::string>>(parsed);
  if (!names.empty()) request["modifiers"] = names;
  return std::nullopt;
}

ToolResult perform(ToolEnvironment& env, const Json& request, std::chrono::milliseconds extra, const std::string& done,
                   const CancelSignal& cancel) {
  auto answer = askDeskhandOk(env, request, env.deadlines.action + extra, cancel);
  if (auto* failed = std::get_if<ToolResult>(&answer)) return std::move(*failed);
  return textResult(done);
}

std::string modifierNote(const Json& request) {
  if (!request.contains("modifiers")) return "";
  std::string joined;
  for (const auto& name : request["modifiers"]) joined += (joined.empty() ? "" : "+") + name.get<std::string>();
  return " holding " + joined;
}

}  // namespace

ToolResult handleClick(ToolEnvironment& env, Arguments& args, const CancelSignal& cancel) {
  const std::string button = args.choice("button", {"left", "right", "middle"}).value_or("left");
  const int64_t count = args.integer("count", 1, 3).value_or(1);
  Json request{{"action", "click"}};
  if (auto problem = addModifiers(args, request)) return std::move(*problem);
  if (args.problem()) return errorResult(*args.problem());
  if (button != "left" && count != 1)
    return errorResult("double and triple clicks use the left button; give count 1 with " + button + ".");
  auto target = resolveTarget(env, args, "x", "y", true, cancel);
  if (auto* failed = std::get_if<ToolResult>(&target)) return std::move(*failed);
  const Target& at = std::get<Target>(target);
  request["x"] = at.point.x;
  request["y"] = at.point.y;
  static const char* const COUNTS[] = {"single", "double", "triple"};
  request["clickType"] = button == "left" ? COUNTS[count - 1] : button;
  const std::string what = count == 1 ? button + " click" : std::string(COUNTS[count - 1]) + " click";
  return perform(env, request, std::chrono::milliseconds(400),
                 what + modifierNote(request) + " at " + at.description + ".", cancel);
}

ToolResult handleDrag(ToolEnvironment& env, Arguments& args, const CancelSignal& cancel) {
  Json request{{"action", "drag"}};
  if (auto problem = addModifiers(args, request)) return std::move(*problem);
  auto from = resolveTarget(env, args, "x", "y", false, cancel);
  if (auto* failed = std::get_if<ToolResult>(&from)) return std::move(*failed);
  auto to = resolveTarget(env, args, "to_x", "to_y", false, cancel);
  if (auto* failed = std::get_if<ToolResult>(&to)) return std::move(*failed);
  const Target& start = std::get<Target>(from);
  const Target& end = std::get<Target>(to);
  request["x"] = start.point.x;
  request["y"] = start.point.y;
  request["toX"] = end.point.x;
  request["toY"] = end.point.y;
  return perform(env, request, std::chrono::milliseconds(700),
                 "dragged" + modifierNote(request) + " from " + start.description + " to " + end.description + ".",
                 cancel);
}

ToolResult handleMove(ToolEnvironment& env, Arguments& args, const CancelSignal& cancel) {
  auto target = resolveTarget(env, args, "x", "y", false, cancel);
  if (auto* failed = std::get_if<ToolResult>(&target)) return std::move(*failed);
  const Target& at = std::get<Target>(target);
  return perform(env, Json{{"action", "move"}, {"x", at.point.x}, {"y", at.point.y}}, std::chrono::milliseconds(100),
                 "moved the pointer to " + at.description + ".", cancel);
}

ToolResult handleMouseDown(ToolEnvironment& env, Arguments& args, const CancelSignal& cancel) {
  args.choice("button", {"left"});
  auto target = resolveTarget(env, args, "x", "y", false, cancel);
  if (auto* failed = std::get_if<ToolResult>(&target)) return std::move(*failed);
  const Target& at = std::get<Target>(target);
  return perform(env, Json{{"action", "mouse_down"}, {"x", at.point.x}, {"y", at.point.y}},
                 std::chrono::milliseconds(100),
                 "pressed the left button at " + at.description + "; release it with mouse_up.", cancel);
}

ToolResult handleMouseUp(ToolEnvironment& env, Arguments& args, const CancelSignal& cancel) {
  args.choice("button", {"left"});
  if (!args.has("x") && !args.has("y")) {
    if (args.problem()) return errorResult(*args.problem());
    return perform(env, Json{{"action", "mouse_up"}}, std::chrono::milliseconds(0),
                   "released the left button where the pointer is.", cancel);
  }
  auto target = resolveTarget(env, args, "x", "y", false, cancel);
  if (auto* failed = std::get_if<ToolResult>(&target)) return std::move(*failed);
  const Target& at = std::get<Target>(target);
  return perform(env, Json{{"action", "mouse_up"}, {"x", at.point.x}, {"y", at.point.y}}, std::chrono::milliseconds(0),
                 "released the left button at " + at.description + ".", cancel);
}

ToolResult handleScroll(ToolEnvironment& env, Arguments& args, const CancelSignal& cancel) {
  const auto direction = args.choice("direction", {"up", "down", "left", "right"});
  const int64_t amount = args.integer("amount", 1, 100).value_or(3);
  Json request{{"action", "scroll"}};
  if (auto problem = addModifiers(args, request)) return std::move(*problem);
  if (!direction && !args.problem()) return errorResult("give direction: up, down, left or right.");
  auto target = resolveTarget(env, args, "x", "y", false, cancel);
  if (auto* failed = std::get_if<ToolResult>(&target)) return std::move(*failed);
  const Target& at = std::get<Target>(target);
  request["x"] = at.point.x;
  request["y"] = at.point.y;
  request["direction"] = *direction;
  request["amount"] = amount;
  return perform(env, request, std::chrono::milliseconds(100),
                 "scrolled " + *direction + " by " + std::to_string(amount) + " lines" + modifierNote(request) +
                     " at " + at.description + ".",
                 cancel);
}

}  // namespace deskmcp
