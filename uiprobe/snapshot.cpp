#include "uiprobe/snapshot.h"

#include <optional>
#include <variant>
#include <vector>

#include "uiprobe/budget.h"
#include "uiprobe/json_format.h"
#include "uiprobe/options.h"
#include "uiprobe/prune.h"
#include "uiprobe/target_app.h"
#include "uiprobe/text_format.h"
#include "uiprobe/tree.h"
#include "uiprobe/walk.h"

namespace uiprobe {
namespace {

constexpr int EXIT_SNAPSHOT = 0;
constexpr int EXIT_NO_TARGET = 1;

void writeAll(std::ostream& stream, const std::string& text) {
  stream.write(text.data(), static_cast<std::streamsize>(text.size()));
  stream.flush();
}

// The application's windows, or nothing when the list cannot be read, is not a list of
// elements or is empty.
std::optional<std::vector<platform::ElementHandle>> readWindows(platform::Accessibility& ax, int32_t pid) {
  const platform::ElementHandle application = ax.applicationElement(pid);
  platform::AttributeResult windows = ax.copyAttribute(application, "AXWindows");
  if (windows.error != platform::AX_SUCCESS) return std::nullopt;
  auto* list = std::get_if<platform::ElementListValue>(&windows.value);
  if (list == nullptr || list->elements.empty()) return std::nullopt;
  return std::move(list->elements);
}

std::optional<AppInfo> chooseApplication(platform::Workspace& workspace, const Options& opts) {
  if (opts.targetPid) return getAppByPid(workspace, *opts.targetPid);
  return getFocusedApp(workspace, opts.excludeApps);
}

}  // namespace

int runSnapshot(std::span<const std::string> args, platform::Platform& platform, std::ostream& out, std::ostream& err) {
  RunBudget budget(platform.clock());
  platform.setRunDeadline(budget.deadlineNanos());

  const CommandLine commandLine = parseArgs(args);
  if (commandLine.showUsage) {
    writeAll(err, std::string(USAGE_TEXT));
    return EXIT_SNAPSHOT;
  }
  const Options& opts = commandLine.options;
  platform.setWalkDepthLimit(opts.maxDepth);
  const bool json = opts.format == "json";

  const std::optional<AppInfo> app = chooseApplication(platform.workspace(), opts);
  if (!app) {
    writeAll(out, json ? noTargetDocument() : noTargetText());
    return EXIT_NO_TARGET;
  }

  platform::Accessibility& ax = platform.accessibility();
  const std::optional<std::vector<platform::ElementHandle>> windows = readWindows(ax, app->pid);
  if (!windows) {
    writeAll(out, json ? snapshotDocument(*app, platform.clock().wallSeconds(), 0, Forest{}) : noWindowsText(*app));
    return EXIT_SNAPSHOT;
  }

  Forest roots;
  WalkContext context(ax, budget, opts);
  for (std::size_t i = 0; i < windows->size(); ++i) {
    if (budget.timedOut()) break;
    auto root = walkElement(context, (*windows)[i], 0, std::nullopt, static_cast<int64_t>(i));
    if (root) roots.push_back(std::move(root));
  }

  int64_t finalCount = countNodes(roots);
  if (opts.maxElements < finalCount) {
    pruneToLimit(roots, opts.maxElements);
    finalCount = countNodes(roots);
  }

  writeAll(out, json ? snapshotDocument(*app, platform.clock().wallSeconds(), finalCount, roots) : snapshotText(roots));
  return EXIT_SNAPSHOT;
}

}  // namespace uiprobe
