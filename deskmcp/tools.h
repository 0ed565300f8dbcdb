#pragma once
// The tool table: every tool's name, title, description, input schema (flat scalar parameters
// only: some clients strip unions and tuples), annotations and handler, in the fixed order
// tools/list gives them.

#include <chrono>
#include <span>
#include <string>
#include <string_view>

#include "deskmcp/deskhand_client.h"
#include "deskmcp/frames.h"
#include "deskmcp/json_rpc.h"
#include "deskmcp/process/cancel_signal.h"
#include "deskmcp/snapshots.h"
#include "deskmcp/tool_result.h"

namespace deskmcp {

// How long deskhand may take to answer: a screenshot, any other action (plus the action's own
// duration), and a fresh daemon's start-up before its first answer.
struct Deadlines {
  std::chrono::milliseconds screenshot{5000};
  std::chrono::milliseconds action{10000};
  std::chrono::milliseconds startup{3500};
  std::chrono::milliseconds uiprobe{2000};
};

// Everything the tools share: the two programs, the frames and snapshots minted so far.
struct ToolEnvironment {
  DeskhandClient& deskhand;
  std::string uiprobePath;
  Profile profile = STANDARD_PROFILE;
  bool displayAvailable = true;  // false: no DISPLAY or WAYLAND_DISPLAY was given to us
  Deadlines deadlines;
  FrameStore frames;
  SnapshotStore snapshots;
};

class Arguments;
using ToolHandler = ToolResult (*)(ToolEnvironment&, Arguments&, const CancelSignal&);

struct ToolSpec {
  std::string_view name;
  std::string_view title;
  std::string_view description;
  std::string_view inputSchema;  // JSON text
  bool readOnly;
  bool destructive;
  bool idempotent;
  ToolHandler handler;
};

std::span<const ToolSpec> toolTable();
const ToolSpec* findTool(std::string_view name);

// The tools/list entry of one tool.
Json toolListing(const ToolSpec& tool);

// Runs one call: checks the display, the argument names and values, then the handler.
ToolResult callTool(const ToolSpec& tool, ToolEnvironment& environment, const Json& arguments,
                    const CancelSignal& cancel);

}  // namespace deskmcp
