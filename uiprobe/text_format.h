#pragma once
// The text lines for a language model: one line per node, two spaces of indent per level.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "uiprobe/target_app.h"
#include "uiprobe/tree.h"

namespace uiprobe {

inline constexpr std::size_t MAX_TEXT_VALUE_CHARACTERS = 60;

// The lines (without line feeds) of the node and its subtree, parent before children;
// `depth` is the node's level, 0 for a window. Names and values are printed unescaped.
std::vector<std::string> nodeToLLMText(const TreeNode& node, int64_t depth);

// Every line of every root, each with its line feed; empty for an empty forest.
std::string snapshotText(const Forest& roots);

// "[No windows for <name>]" and "[No target app found]", each with its line feed.
std::string noWindowsText(const AppInfo& app);
std::string noTargetText();

}  // namespace uiprobe
