#include "uiprobe/tree.h"

#include <algorithm>

namespace uiprobe {

TreeNode::TreeNode(std::string id, std::string role, std::optional<std::string> name,
                   std::optional<std::string> identifier, std::optional<Bbox> bbox, bool enabled, bool focused,
                   std::optional<std::string> value)
    : id(std::move(id)),
      role(std::move(role)),
      enabled(enabled),
      focused(focused),
      bbox(bbox),
      name(std::move(name)),
      identifier(std::move(identifier)),
      value(std::move(value)) {}

TreeNode::~TreeNode() {
  // Detach the descendants into one flat list before they die, so no destructor below this
  // one finds children of its own.
  std::vector<std::unique_ptr<TreeNode>> pending = std::move(children);
  while (!pending.empty()) {
    std::unique_ptr<TreeNode> node = std::move(pending.back());
    pending.pop_back();
    if (!node) continue;
    for (auto& child : node->children) pending.push_back(std::move(child));
    node->children.clear();
  }
}

int TreeNode::priority() const {
  if (focused) return 4;
  if (enabled && isInteractiveRole(role)) return 3;
  if (bbox) return 2;
  return 1;
}

int64_t countNodes(const TreeNode& node) {
  int64_t count = 0;
  std::vector<const TreeNode*> pending{&node};
  while (!pending.empty()) {
    const TreeNode* current = pending.back();
    pending.pop_back();
    ++count;
    for (const auto& child : current->children) pending.push_back(child.get());
  }
  return count;
}

int64_t countNodes(const Forest& roots) {
  int64_t count = 0;
  for (const auto& root : roots) count += countNodes(*root);
  return count;
}

}  // namespace uiprobe
