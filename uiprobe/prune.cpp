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
  bool lostChildren = false;  // some child was removed: compact its list at the end
  bool removed = false;       // freed; its pointer must not be followed again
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
      pending.push_back(
          PlacedNode{.node = children[slot].get(), .parent = index, .slotInParent = slot, .depth = current.depth + 1});
    }
  }
  return placed;
}

// Where a leaf stands in removal order: lower priority first, then deeper, then earlier in
// depth-first order. Priority and depth together make one small group number, so that the
// leaves of the untouched forest can be put in order by counting instead of comparing.
struct LeafRank {
  std::size_t group;
  std::size_t index;  // into the placement
  auto operator<=>(const LeafRank&) const = default;
};

// Numbers the (priority, depth) pairs in removal order: priority ascending, then depth
// descending, up to the deepest node of the forest.
class RankGroups {
 public:
  explicit RankGroups(int64_t maxDepth) : depths_(static_cast<std::size_t>(maxDepth) + 1) {}

  std::size_t count() const { return MAX_PRIORITY * depths_; }

  LeafRank rankOf(const PlacedNode& placed, std::size_t index) const {
    const auto priority = static_cast<std::size_t>(placed.node->priority());
    const auto depth = static_cast<std::size_t>(placed.depth);
    return {(priority - 1) * depths_ + (depths_ - 1 - depth), index};
  }

 private:
  static constexpr std::size_t MAX_PRIORITY = 4;  // priorities run from 1 to 4
  std::size_t depths_;
};

// `leaves`, given in depth-first order, in rank order. The counting sort is stable, so leaves
// of one group keep their depth-first order, which is the last tie-break.
std::vector<LeafRank> sortedByRank(const std::vector<LeafRank>& leaves, std::size_t groupCount) {
  std::vector<std::size_t> groupStart(groupCount + 1, 0);
  for (const LeafRank& leaf : leaves) ++groupStart[leaf.group + 1];
  for (std::size_t group = 1; group <= groupCount; ++group) groupStart[group] += groupStart[group - 1];
  std::vector<LeafRank> sorted(leaves.size());
  for (const LeafRank& leaf : leaves) sorted[groupStart[leaf.group]++] = leaf;
  return sorted;
}

// The leaves in removal order. Those of the untouched forest come sorted; the parents that
// become leaves while pruning go into a heap, far smaller. The next leaf is the lower of the
// two fronts. One heap of all leaves cost more: every pop walks it down, missing the cache.
class RemovalOrder {
 public:
  explicit RemovalOrder(std::vector<LeafRank> sortedLeaves) : sorted_(std::move(sortedLeaves)) {}

  bool empty() const { return next_ == sorted_.size() && later_.empty(); }

  // The placement index of the lowest-ranked leaf, taken out of the order. Not when empty().
  std::size_t takeLowest() {
    if (next_ < sorted_.size() && (later_.empty() || sorted_[next_] < later_.top())) return sorted_[next_++].index;
    const std::size_t index = later_.top().index;
    later_.pop();
    return index;
  }

  void add(LeafRank leaf) { later_.push(leaf); }

 private:
  std::vector<LeafRank> sorted_;
  std::size_t next_ = 0;
  std::priority_queue<LeafRank, std::vector<LeafRank>, std::greater<>> later_;
};

}  // namespace

void pruneToLimit(Forest& roots, int64_t limit) {
  int64_t count = countNodes(roots);
  if (count <= limit) return;

  std::vector<PlacedNode> placed = placeInDepthFirstOrder(roots, count);
  int64_t maxDepth = 0;
  for (const PlacedNode& node : placed) maxDepth = std::max(maxDepth, node.depth);
  const RankGroups groups(maxDepth);
  std::vector<LeafRank> leaves;
  leaves.reserve(placed.size());
  for (std::size_t i = 0; i < placed.size(); ++i) {
    if (placed[i].parent != NO_PARENT && placed[i].liveChildren == 0) leaves.push_back(groups.rankOf(placed[i], i));
  }
  RemovalOrder candidates(sortedByRank(leaves, groups.count()));

  while (count > limit && !candidates.empty()) {
    const std::size_t index = candidates.takeLowest();
    PlacedNode& leaf = placed[index];
    PlacedNode& parent = placed[leaf.parent];
    parent.node->children[leaf.slotInParent].reset();
    leaf.removed = true;
    parent.lostChildren = true;
    --count;
    if (--parent.liveChildren == 0 && parent.parent != NO_PARENT) {
      candidates.add(groups.rankOf(parent, leaf.parent));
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
