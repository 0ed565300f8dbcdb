// type, key, hold_key: key strings mapped onto deskhand's names.
#include "deskmcp/desktop.h"
#include "deskmcp/key_names.h"
#include "deskmcp/tool_handlers.h"

namespace deskmcp {
namespace {

// The daemon's named keys: hold_key holds only these.
bool isNamedKey(const std::string& key) { return key.size() > 1; }

}  // namespace

ToolResult handleType(ToolEnvironment& env, Arguments& args, const CancelSignal& cancel) {
  const auto text = args.text("text");
  const auto element = args.text("element");
  if (args.problem()) return errorResult(*args.problem());
  if (!text) return errorResult("give text to type.");
  std::string prefix;
  if (element) {
    auto target = resolveElement(env, *element, cancel);
    if (auto* failed = std::get_if<ToolResult>(&target)) return std::move(*failed);
    const Target& at = std::get<Target>(target);
    auto clicked = askDeskhandOk(env, Json{{"action", "click"}, {"x", at.point.x}, {"y", at.point.y}},
                                 env.deadlines.action, cancel);
    if (auto* failed = std::get_if<ToolResult>(&clicked)) return std::move(*failed);
    prefix = "clicked " + at.description + ", then ";
  }
  // About 8 ms per character in the daemon; bytes bound the characters from above.
  const auto typing = std::chrono::milliseconds(10 * static_cast<int64_t>(text->size()));
  auto answer = askDeskhandOk(env, Json{{"action", "type"}, {"text", *text}}, env.deadlines.action + typing, cancel);
  if (auto* failed = std::get_if<ToolResult>(&answer)) return std::move(*failed);
  return textResult(prefix + "typed " + std::to_string(text->size()) + " bytes of text.");
}

ToolResult handleKey(ToolEnvironment& env, Arguments& args, const CancelSignal& cancel) {
  const auto keys = args.text("keys");
  const int64_t repeat = args.integer("repeat", 1, 100).value_or(1);
  if (args.problem()) return errorResult(*args.problem());
  if (!keys) return errorResult("give keys, e.g. Return or ctrl+s.");
  auto chord = parseKeyChord(*keys);
  if (auto* problem = std::get_if<std::string>(&chord)) return errorResult(*problem);
  const KeyChord& parsed = std::get<KeyChord>(chord);
  Json names = parsed.modifiers;
  names.push_back(parsed.key);
  for (int64_t i = 0; i < repeat; ++i) {
    auto answer = askDeskhandOk(env, Json{{"action", "key_press"}, {"keys", names}}, env.deadlines.action, cancel);
    if (auto* failed = std::get_if<ToolResult>(&answer)) return std::move(*failed);
  }
  return textResult("pressed " + *keys + (repeat > 1 ? " " + std::to_string(repeat) + " times." : "."));
}

ToolResult handleHoldKey(ToolEnvironment& env, Arguments& args, const CancelSignal& cancel) {
  const auto keys = args.text("keys");
  const auto seconds = args.number("seconds", 0, 300);
  if (args.problem()) return errorResult(*args.problem());
  if (!keys || !seconds) return errorResult("give keys (e.g. Right) and seconds (up to 300).");
  auto chord = parseKeyChord(*keys);
  if (auto* problem = std::get_if<std::string>(&chord)) return errorResult(*problem);
  const KeyChord& parsed = std::get<KeyChord>(chord);
  if (!parsed.modifiers.empty() || !isNamedKey(parsed.key)) {
    return errorResult(
        "hold_key holds one named key (arrows, Page_Up, Page_Down, Home, End, Return, Tab, space, Escape, "
        "BackSpace, F1 to F12), not modifiers or characters; use key for chords.");
  }
  const auto holdMs = static_cast<int64_t>(*seconds * 1000);
  auto answer = askDeskhandOk(env, Json{{"action", "hold_key"}, {"keys", {parsed.key}}, {"durationMs", holdMs}},
                              env.deadlines.action + std::chrono::milliseconds(holdMs), cancel);
  if (auto* failed = std::get_if<ToolResult>(&answer)) return std::move(*failed);
  return textResult("held " + *keys + " for " + std::to_string(holdMs) + " ms.");
}

}  // namespace deskmcp
