#include "uiprobe/prune.h"

#include <algorithm>
#include <functional>
#include <queue>
#include <compare>
#include <cstdint>
#include <vector>

namespace uiprobe {
namespace {

constexpr std::size_t NO_PARENT = static_cast<std::size_t>(-1);

// One node of the forest in depth-first order (windows in order, children in order). The
// order index never changes while leaves are removed, so it ranks "first met" for good.
struct PlacedNode {
  TreeNode* node = nullptr;
  std::size_t parent = NO_PARENT;  // index into the placement; NO_PARENT for a root
  std::size_t slotInParent = 0;    // position in the parent's children list
  int64_t depth = 0;
  std::size_t liveChildren = 0;
  bool lostChildren = false;       // some child was removed: compact its list at the end
  bool removed = false;            // freed; its pointer must not be followed again
};

std::vector<PlacedNode> placeInDepthFirstOrder(Forest& roots, int64_t nodeCount) {
  std::vector<PlacedNode> placed;
  placed.reserve(static_cast<std::size_t>(nodeCount));
  std::vector<PlacedNode> pending;  // a stack; children pushed in reverse to pop in order
  for (auto root = roots.rbegin(); root != roots.rend(); ++root) {
    pending.push_back(PlacedNode{.node = root->get()});
  }
  while (!pending.empty()) {
    PlacedNode current = pending.back();
    pending.pop_back();
    current.liveChildren = current.node->children.size();
    const std::size_t index = placed.size();
    placed.push_back(current);
    auto& children = current.node->children;
    for (std::size_t slot = children.size(); slot-- > 0;) {
      pending.push_back(PlacedNode{.node = children[slot].get(), .parent = index, .slotInParent = slot, .depth = current.depth + 1});
    }
  }
  return placed;
}

// Heap rank of a leaf: lower priority first, then deeper, then earlier in depth-first order.
// Priority and depth share one word: a depth is below the number of nodes, far below 2^58.
struct LeafRank {
  uint64_t priorityThenHeight;
  std::size_t index;
  auto operator<=>(const LeafRank&) const = default;
};

LeafRank rankOf(const PlacedNode& placed, std::size_t index) {
  constexpr uint64_t DEPTH_SPAN = uint64_t{1} << 58;
  const auto depth = static_cast<uint64_t>(placed.depth);
  return {(static_cast<uint64_t>(placed.node->priority()) << 58) | (DEPTH_SPAN - 1 - depth), index};
}

}  // namespace

void pruneToLimit(Forest& roots, int64_t limit) {
  int64_t count = countNodes(roots);
  if (count <= limit) return;

  std::vector<PlacedNode> placed = placeInDepthFirstOrder(roots, count);
  std::vector<LeafRank> leaves;
  leaves.reserve(placed.size());
  for (std::size_t i = 0; i < placed.size(); ++i) {
    if (placed[i].parent != NO_PARENT && placed[i].liveChildren == 0) leaves.push_back(rankOf(placed[i], i));
  }
  std::priority_queue<LeafRank, std::vector<LeafRank>, std::greater<>> candidates(std::greater<>{}, std::move(leaves));

  while (count > limit && !candidates.empty()) {
    const std::size_t index = candidates.top().index;
    candidates.pop();
    PlacedNode& leaf = placed[index];
    PlacedNode& parent = placed[leaf.parent];
    parent.node->children[leaf.slotInParent].reset();
    leaf.removed = true;
    parent.lostChildren = true;
    --count;
    if (--parent.liveChildren == 0 && parent.parent != NO_PARENT) {
      candidates.push(rankOf(parent, leaf.parent));
    }
  }

  // Removal left empty slots so that the positions above stayed valid; close them up now,
  // keeping the survivors' order.
  for (const PlacedNode& node : placed) {
    if (node.lostChildren && !node.removed) {
      std::erase_if(node.node->children, [](const std::unique_ptr<TreeNode>& child) { return !child; });
    }
  }
}

}  // namespace uiprobe
