#include "deskmcp/command_line.h"

#include <CLI/CLI.hpp>

#include <iostream>

#include "deskmcp/tools.h"

namespace deskmcp {

ParsedCommandLine parseCommandLine(int argc, const char* const* argv, const std::string& version) {
  CLI::App app(
      "deskmcp: the desktop (screenshots, accessibility snapshots, pointer and keyboard) as Model Context "
      "Protocol tools over stdio. It runs deskhand and uiprobe, found next to its own binary by default.",
      "deskmcp");
  app.set_version_flag("--version", "deskmcp " + version);
  CommandLine options;
  std::string profile = "standard";
  std::string tools;
  app.add_option("--deskhand", options.deskhand, "path of the deskhand program");
  app.add_option("--uiprobe", options.uiprobe, "path of the uiprobe program");
  std::string names;
  for (const ToolSpec& tool : toolTable()) names += (names.empty() ? "" : ",") + std::string(tool.name);
  app.add_option("--tools", tools, "comma-separated tools to expose (default: all): " + names);
  app.add_option("--profile", profile,
                 "image limits: standard (long edge 1568 px, 1568 tiles) or high (2576 px, 4784 tiles)")
      ->check(CLI::IsMember({"standard", "high"}));
  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& error) {
    return ParsedCommandLine{std::nullopt, app.exit(error, std::cout, std::cerr)};
  }
  options.profile = profile == "high" ? HIGH_PROFILE : STANDARD_PROFILE;
  size_t start = 0;
  while (start <= tools.size() && !tools.empty()) {
    const size_t comma = std::min(tools.find(',', start), tools.size());
    const std::string name = tools.substr(start, comma - start);
    if (!name.empty()) {
      if (!findTool(name)) {
        std::cerr << "deskmcp: unknown tool \"" << name << "\" in --tools; the tools are " << names << "\n";
        return ParsedCommandLine{std::nullopt, 2};
      }
      options.tools.push_back(name);
    }
    start = comma + 1;
  }
  return ParsedCommandLine{options, 0};
}

}  // namespace deskmcp
