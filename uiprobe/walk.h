#pragma once
// The walk: the accessibility tree under one window to a tree of TreeNode.

#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>

#include "uiprobe/budget.h"
#include "uiprobe/options.h"
#include "uiprobe/platform/accessibility.h"
#include "uiprobe/tree.h"

namespace uiprobe {

// Twice `maxElements`, saturated at the 64-bit limits instead of overflowing.
int64_t nodeCap(int64_t maxElements);

struct WalkContext {
  WalkContext(platform::Accessibility& ax, RunBudget& budget, const Options& opts)
      : ax(ax), budget(budget), opts(opts), cap(nodeCap(opts.maxElements)) {}

  platform::Accessibility& ax;
  RunBudget& budget;
  const Options& opts;
  int64_t cap;  // no child is walked once budget.nodeCount has reached it
};

// The node for `element` with its kept subtree, or nothing (too deep, out of time, a skipped
// role, or a leaf with neither name nor value). Depth-first with an explicit stack, so any
// `maxDepth` is safe; an element met again among its own descendants is left out there, as a
// skipped role would be, so a cyclic tree ends. Changes `budget.nodeCount`.
std::unique_ptr<TreeNode> walkElement(WalkContext& context, platform::ElementHandle element, int64_t depth,
                                      std::optional<std::string_view> parentId, int64_t childIndex);

}  // namespace uiprobe
