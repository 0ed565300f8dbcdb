#pragma once
// The snapshot's tree: one node per accessibility element worth showing.

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "uiprobe/ax_readers.h"
#include "uiprobe/role_lists.h"

namespace uiprobe {

class TreeNode {
 public:
  TreeNode(std::string id, std::string role, std::optional<std::string> name, std::optional<std::string> identifier,
           std::optional<Bbox> bbox, bool enabled, bool focused, std::optional<std::string> value);
  // Frees the subtree without recursion, so a tree of any depth can be destroyed.
  ~TreeNode();
  TreeNode(const TreeNode&) = delete;
  TreeNode& operator=(const TreeNode&) = delete;

  // 4 focused, 3 enabled and interactive, 2 with a box, 1 otherwise; computed, never stored.
  int priority() const;

  // What the passes over the whole tree read (priority, children) sits together near the start,
  // so that a pass touches few cache lines of each node.
  std::string id;  // positional path: the window's index, then ".k" per level
  std::string role;
  bool enabled = true;
  bool focused = false;
  std::optional<Bbox> bbox;
  std::vector<std::unique_ptr<TreeNode>> children;
  std::optional<std::string> name;
  std::optional<std::string> identifier;
  std::optional<std::string> value;
};

using Forest = std::vector<std::unique_ptr<TreeNode>>;

// Nodes in the subtree, the node itself included. Iterative, for trees of any depth.
int64_t countNodes(const TreeNode& node);
int64_t countNodes(const Forest& roots);

}  // namespace uiprobe
