#pragma once
// The JSON documents: the snapshot, the empty snapshot and the error document, each one line.

#include <string>
#include <string_view>

#include "uiprobe/target_app.h"
#include "uiprobe/tree.h"

namespace uiprobe {

// `text` escaped for the inside of a JSON string: quotation mark, backslash, \n, \r, \t, and
// the other controls below U+0020 as \u00xx; everything else unchanged. No quotes added.
std::string escapeJSON(std::string_view text);

// The node object with its whole subtree; members absent rather than null.
std::string nodeToJSON(const TreeNode& node);

// The snapshot document with its line feed; an empty `roots` gives the empty snapshot.
std::string snapshotDocument(const AppInfo& app, double timestamp, int64_t nodeCount, const Forest& roots);

// {"error":"No target app found"} and a line feed.
std::string noTargetDocument();

}  // namespace uiprobe
