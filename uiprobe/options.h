#pragma once
// The command line of uiprobe: what it asks for, and the usage text.

#include <cstdint>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <string_view>

namespace uiprobe {

inline constexpr int64_t DEFAULT_MAX_ELEMENTS = 150;
inline constexpr int64_t DEFAULT_MAX_DEPTH = 6;

struct Options {
  std::string format = "json";                 // "json" selects JSON; any other value, the text lines
  int64_t maxElements = DEFAULT_MAX_ELEMENTS;  // pruning limit; doubled, the walk's node cap
  int64_t maxDepth = DEFAULT_MAX_DEPTH;        // deepest level walked; windows are depth 0
  std::set<std::string> excludeApps = {"Tavik"};
  std::optional<int32_t> targetPid;
  bool focusedApp = false;  // accepted for the host's sake; the choice of application ignores it
};

struct CommandLine {
  Options options;
  bool showUsage = false;  // --help or -h: print USAGE_TEXT on standard error, exit 0
};

inline constexpr std::string_view USAGE_TEXT =
    "Usage: uiprobe [options]\n"
    "  --format json|llm-text   Output format (default: json)\n"
    "  --max-elements N         Max elements to emit (default: 150)\n"
    "  --max-depth N            Max tree depth (default: 6)\n"
    "  --exclude-apps \"A,B\"     Comma-separated app names to skip (default: \"Tavik\")\n"
    "  --target-pid N           Only extract from this PID\n"
    "  --focused-app            Only extract from the frontmost app\n";

// Reads the arguments after the program path (args[0]). Never fails: bad numbers fall back to
// the defaults, unknown arguments are ignored or taken as a pid.
CommandLine parseArgs(std::span<const std::string> args);

// An optional "+" or "-", then one or more ASCII digits, nothing else, within the type's range.
std::optional<int64_t> parseInt64(std::string_view text);
std::optional<int32_t> parseInt32(std::string_view text);

// The comma-separated names of `value`, empty pieces dropped, each kept as written.
std::set<std::string> splitAppNames(std::string_view value);

}  // namespace uiprobe
