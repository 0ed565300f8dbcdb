#pragma once
// Pruning as first described: one search of the whole forest per removed leaf, n x (n - limit)
// node visits. The yardstick for the heap-based pruneToLimit: the tests check both remove the
// same leaves in the same order, the benchmarks compare their cost.

#include <cstdint>
#include <optional>
#include <string>

#include "uiprobe/tree.h"

namespace uiprobe::reference {

struct Candidate {
  const TreeNode* node = nullptr;
  std::size_t rootIdx = 0;
  int priority = 0;
  int64_t depth = 0;
};

inline void findLowestLeaf(const TreeNode& node, int64_t depth, std::size_t rootIdx, std::optional<Candidate>& best) {
  if (!node.children.empty()) {
    for (const auto& child : node.children) findLowestLeaf(*child, depth + 1, rootIdx, best);
    return;
  }
  if (depth == 0) return;  // a root is never removed, so it is never the candidate
  const int p = node.priority();
  if (!best || p < best->priority || (p == best->priority && depth > best->depth)) {
    best = Candidate{&node, rootIdx, p, depth};
  }
}

inline bool removeLeaf(TreeNode& node, const std::string& targetId) {
  for (auto child = node.children.begin(); child != node.children.end(); ++child) {
    if ((*child)->id == targetId) {
      node.children.erase(child);
      return true;
    }
  }
  for (const auto& child : node.children) {
    if (removeLeaf(*child, targetId)) return true;
  }
  return false;
}

inline void pruneToLimit(Forest& roots, int64_t limit) {
  int64_t count = countNodes(roots);
  while (count > limit) {
    std::optional<Candidate> best;
    for (std::size_t i = 0; i < roots.size(); ++i) findLowestLeaf(*roots[i], 0, i, best);
    if (!best) return;
    const std::string id = best->node->id;
    removeLeaf(*roots[best->rootIdx], id);
    --count;
  }
}

}  // namespace uiprobe::reference
