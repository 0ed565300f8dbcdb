#include "uiprobe/text_format.h"

#include <algorithm>
#include <utility>

#include "uiprobe/number_text.h"
#include "uiprobe/unicode.h"

namespace uiprobe {
namespace {

std::string nodeLine(const TreeNode& node, int64_t depth) {
  std::string line(static_cast<std::size_t>(std::max<int64_t>(depth, 0)) * 2, ' ');
  line += "[" + node.id + "] " + node.role;
  if (node.name) line += " \"" + *node.name + "\"";

  std::vector<std::string> flags;
  if (node.enabled && node.children.empty()) flags.emplace_back("enabled");
  if (node.focused) flags.emplace_back("focused");
  if (node.bbox) {
    const Bbox& box = *node.bbox;
    flags.push_back(integerText(box[2]) + "x" + integerText(box[3]) + " @" + integerText(box[0]) + "," +
                    integerText(box[1]));
  }
  if (node.value) {
    GraphemePrefix shown = takeGraphemes(*node.value, MAX_TEXT_VALUE_CHARACTERS);
    if (shown.truncated) shown.text += "\u2026";
    flags.push_back("val=\"" + shown.text + "\"");
  }
  if (!flags.empty()) {
    line += " (";
    for (std::size_t i = 0; i < flags.size(); ++i) {
      if (i > 0) line += ", ";
      line += flags[i];
    }
    line += ")";
  }
  return line;
}

}  // namespace

std::vector<std::string> nodeToLLMText(const TreeNode& node, int64_t depth) {
  std::vector<std::string> lines;
  // Children go on the stack in reverse so that they come off in order, after their parent.
  std::vector<std::pair<const TreeNode*, int64_t>> pending{{&node, depth}};
  while (!pending.empty()) {
    const auto [current, level] = pending.back();
    pending.pop_back();
    lines.push_back(nodeLine(*current, level));
    for (auto child = current->children.rbegin(); child != current->children.rend(); ++child) {
      pending.emplace_back(child->get(), level + 1);
    }
  }
  return lines;
}

std::string snapshotText(const Forest& roots) {
  std::string out;
  for (const auto& root : roots) {
    for (const std::string& line : nodeToLLMText(*root, 0)) {
      out += line;
      out.push_back('\n');
    }
  }
  return out;
}

std::string noWindowsText(const AppInfo& app) { return "[No windows for " + app.name + "]\n"; }

std::string noTargetText() { return "[No target app found]\n"; }

}  // namespace uiprobe
