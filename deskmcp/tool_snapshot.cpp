// snapshot: one uiprobe run, its nodes kept under a new snapshot id.
#include "deskmcp/desktop.h"
#include "deskmcp/tool_handlers.h"
#include "deskmcp/uiprobe_runner.h"

namespace deskmcp {

ToolResult handleSnapshot(ToolEnvironment& env, Arguments& args, const CancelSignal& cancel) {
  const std::string format = args.choice("format", {"text", "json"}).value_or("text");
  const int64_t maxElements = args.integer("max_elements", 1, 2000).value_or(150);
  const int64_t maxDepth = args.integer("max_depth", 0, 64).value_or(6);
  const auto pid = args.integer("pid", 1, 2147483647);
  if (args.problem()) return errorResult(*args.problem());

  std::vector<std::string> arguments{
      "--format", "json", "--max-elements", std::to_string(maxElements), "--max-depth", std::to_string(maxDepth)};
  if (pid) arguments.insert(arguments.end(), {"--target-pid", std::to_string(*pid)});
  const UiprobeRun run = runUiprobe(env.uiprobePath, arguments, &cancel, env.deadlines.uiprobe);
  switch (run.outcome) {
    case UiprobeRun::Outcome::NotStarted:
      return errorResult(
          "the accessibility reader (uiprobe) could not be started; check the --uiprobe path of this server.");
    case UiprobeRun::Outcome::TimedOut:
      return errorResult(
          "the accessibility reader took longer than 2 s and was stopped; try again, or lower max_elements.");
    case UiprobeRun::Outcome::Cancelled: return errorResult("cancelled");
    case UiprobeRun::Outcome::Done: break;
  }
  const Json document = Json::parse(run.output, nullptr, false);
  if (run.exitStatus == 1 || (document.is_object() && document.contains("error"))) {
    return errorResult(
        "no application to read: none is frontmost (or it is excluded). Give pid, or bring a window to the front.");
  }
  const auto nodes = snapshotNodes(document);
  if (!nodes) {
    return errorResult("the accessibility reader gave no snapshot (exit status " + std::to_string(run.exitStatus) +
                       "); is DBUS_SESSION_BUS_ADDRESS set in this server's env?");
  }
  Snapshot snapshot;
  const Json& app = document["app"];
  if (app.is_object() && app.contains("pid") && app["pid"].is_number_integer())
    snapshot.pid = app["pid"].get<int64_t>();
  // A re-read looks at the same application, whichever is frontmost by then.
  snapshot.arguments = {
      "--format", "json", "--max-elements", std::to_string(maxElements), "--max-depth", std::to_string(maxDepth)};
  if (snapshot.pid)
    snapshot.arguments.insert(snapshot.arguments.end(), {"--target-pid", std::to_string(*snapshot.pid)});
  snapshot.nodes = *nodes;
  const Snapshot& minted = env.snapshots.mint(std::move(snapshot));

  const std::string name = app.is_object() ? app.value("name", std::string("?")) : std::string("?");
  std::string lead = "snapshot " + minted.id + " of " + name +
                     (minted.pid ? " (pid " + std::to_string(*minted.pid) + ")" : "") + ", " +
                     std::to_string(minted.nodes.size()) + " elements. Act on an element with element \"" + minted.id +
                     ":<id in brackets>\".\n";
  if (minted.nodes.empty()) lead += "[No windows for " + name + "]\n";
  if (format == "json") {
    ToolResult result = textResult(lead + run.output);
    result.structured = Json{{"snapshot", minted.id}, {"document", document}};
    return result;
  }
  return textResult(lead + snapshotText(document));
}

}  // namespace deskmcp
