#include "uiprobe/options.h"

#include <algorithm>
#include <charconv>

namespace uiprobe {
namespace {

template <typename Integer>
std::optional<Integer> parseInteger(std::string_view text) {
  // std::from_chars takes a minus sign but no plus sign, so the sign is checked here and the
  // digits must all be ASCII digits: that rules out "+-5", " 3", "0x10" and "1e3".
  std::string_view digits = text;
  if (!digits.empty() && (digits.front() == '+' || digits.front() == '-')) digits.remove_prefix(1);
  if (digits.empty() || !std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; })) {
    return std::nullopt;
  }
  const std::string_view parsed = text.front() == '+' ? digits : text;
  Integer value{};
  const auto result = std::from_chars(parsed.data(), parsed.data() + parsed.size(), value);
  if (result.ec != std::errc{} || result.ptr != parsed.data() + parsed.size()) return std::nullopt;
  return value;
}

}  // namespace

std::optional<int64_t> parseInt64(std::string_view text) { return parseInteger<int64_t>(text); }
std::optional<int32_t> parseInt32(std::string_view text) { return parseInteger<int32_t>(text); }

std::set<std::string> splitAppNames(std::string_view value) {
  std::set<std::string> names;
  std::size_t start = 0;
  while (start <= value.size()) {
    const std::size_t comma = std::min(value.find(',', start), value.size());
    if (comma > start) names.emplace(value.substr(start, comma - start));
    start = comma + 1;
  }
  return names;
}

CommandLine parseArgs(std::span<const std::string> args) {
  CommandLine commandLine;
  Options& opts = commandLine.options;
  for (std::size_t i = 1; i < args.size(); ++i) {
    const std::string& arg = args[i];
    const bool takesValue = arg == "--format" || arg == "--max-elements" || arg == "--max-depth" ||
                            arg == "--exclude-apps" || arg == "--target-pid";
    if (takesValue) {
      ++i;
      if (i == args.size()) break;  // a value-taking option at the end changes nothing
      const std::string& value = args[i];
      if (arg == "--format") {
        opts.format = value;
      } else if (arg == "--max-elements") {
        opts.maxElements = parseInt64(value).value_or(DEFAULT_MAX_ELEMENTS);
      } else if (arg == "--max-depth") {
        opts.maxDepth = parseInt64(value).value_or(DEFAULT_MAX_DEPTH);
      } else if (arg == "--exclude-apps") {
        opts.excludeApps = splitAppNames(value);
      } else {
        opts.targetPid = parseInt32(value);
      }
    } else if (arg == "--focused-app") {
      opts.focusedApp = true;
    } else if (arg == "--help" || arg == "-h") {
      commandLine.showUsage = true;
      return commandLine;
    } else if (const auto pid = parseInt32(arg)) {
      opts.targetPid = pid;
    }
  }
  return commandLine;
}

}  // namespace uiprobe
