#include "uiprobe/walk.h"

#include <algorithm>
#include <limits>
#include <string>
#include <unordered_set>
#include <utility>
#include <vector>

#include "uiprobe/ax_readers.h"
#include "uiprobe/number_text.h"

namespace uiprobe {

using platform::ElementHandle;

int64_t nodeCap(int64_t maxElements) {
  constexpr int64_t MAX = std::numeric_limits<int64_t>::max();
  constexpr int64_t MIN = std::numeric_limits<int64_t>::min();
  if (maxElements > MAX / 2) return MAX;
  if (maxElements < MIN / 2) return MIN;
  return maxElements * 2;
}

namespace {

// The elements on the current path, to recognise an element listed below itself. The first
// SCANNED_DEPTH levels (all there are with the usual depth limits) are scanned directly, which
// beats hashing; only the part of a path below them goes into a hash set.
class AncestorSet {
 public:
  void push(ElementHandle element) {
    if (shallow_.size() < SCANNED_DEPTH) {
      shallow_.push_back(element);
    } else {
      deep_.push_back(element);
      deepLookup_.insert(element);
    }
  }
  void pop() {
    if (!deep_.empty()) {
      deepLookup_.erase(deepLookup_.find(deep_.back()));
      deep_.pop_back();
    } else {
      shallow_.pop_back();
    }
  }
  bool contains(ElementHandle element) const {
    return std::find(shallow_.begin(), shallow_.end(), element) != shallow_.end() || deepLookup_.contains(element);
  }

 private:
  static constexpr std::size_t SCANNED_DEPTH = 32;
  std::vector<ElementHandle> shallow_;
  std::vector<ElementHandle> deep_;
  std::unordered_multiset<ElementHandle> deepLookup_;
};

// One element on the current path whose children are being walked.
struct PathEntry {
  ElementHandle element = 0;
  std::unique_ptr<TreeNode> node;
  int64_t depth = 0;
  std::vector<ElementHandle> children;  // those to walk; empty at the depth limit
  std::size_t nextChild = 0;
  int64_t keptChildren = 0;
};

// Reads one element and makes its node (not yet its children), or nothing when the element is
// too deep, the time is spent or its role is skipped. The read order keeps skipped elements at
// one request.
std::optional<PathEntry> visitElement(WalkContext& context, ElementHandle element, int64_t depth,
                                      std::optional<std::string_view> parentId, int64_t childIndex) {
  if (depth > context.opts.maxDepth) return std::nullopt;
  if (context.budget.timedOut()) return std::nullopt;

  platform::Accessibility& ax = context.ax;
  std::string role = getStringAttr(ax, element, "AXRole").value_or("AXUnknown");
  if (isSkippedRole(role)) return std::nullopt;

  std::string id;
  if (parentId) {
    id.reserve(parentId->size() + 4);
    id.append(*parentId);
    id.push_back('.');
  }
  appendInteger(id, childIndex);
  PathEntry entry;
  entry.element = element;
  entry.depth = depth;
  entry.node = std::make_unique<TreeNode>(std::move(id), std::move(role), std::nullopt, std::nullopt, std::nullopt,
                                          true, false, std::nullopt);
  // Each read lands in its member directly, so a text is moved once, not via locals.
  TreeNode& node = *entry.node;
  node.bbox = getBbox(ax, element);
  node.name = getStringAttr(ax, element, "AXTitle");
  if (!node.name) node.name = getStringAttr(ax, element, "AXDescription");
  node.identifier = getStringAttr(ax, element, "AXIdentifier");
  node.value = getStringAttr(ax, element, "AXValue");
  node.enabled = getBoolAttr(ax, element, "AXEnabled").value_or(true);
  node.focused = getBoolAttr(ax, element, "AXFocused").value_or(false);
  ++context.budget.nodeCount;

  // Read at every depth, also where the list goes unwalked.
  std::optional<std::vector<ElementHandle>> children = getChildren(ax, element);
  if (children && depth < context.opts.maxDepth) entry.children = std::move(*children);
  // Room for every child the node cap still lets in, so a wide container grows its list once.
  const int64_t held = context.budget.nodeCount;
  const auto room = static_cast<std::size_t>(held < context.cap ? context.cap - held : 0);
  node.children.reserve(std::min(entry.children.size(), room));
  return entry;
}

// The finished node, or nothing when it carries no text and kept no child.
std::unique_ptr<TreeNode> finishElement(WalkContext& context, PathEntry& entry) {
  const TreeNode& node = *entry.node;
  if (!node.name && !node.value && node.children.empty()) {
    --context.budget.nodeCount;
    return nullptr;
  }
  return std::move(entry.node);
}

}  // namespace

std::unique_ptr<TreeNode> walkElement(WalkContext& context, ElementHandle element, int64_t depth,
                                      std::optional<std::string_view> parentId, int64_t childIndex) {
  std::optional<PathEntry> first = visitElement(context, element, depth, parentId, childIndex);
  if (!first) return nullptr;

  std::vector<PathEntry> path;
  AncestorSet onPath;
  onPath.push(first->element);
  path.push_back(std::move(*first));

  while (true) {
    PathEntry& top = path.back();
    if (top.nextChild < top.children.size()) {
      if (context.budget.timedOut() || context.budget.nodeCount >= context.cap) {
        top.nextChild = top.children.size();  // this child and the rest stay unvisited
        continue;
      }
      const ElementHandle child = top.children[top.nextChild++];
      if (onPath.contains(child)) continue;  // a cycle: the element is its own ancestor
      std::optional<PathEntry> next = visitElement(context, child, top.depth + 1, top.node->id, top.keptChildren);
      if (next) {
        onPath.push(child);
        path.push_back(std::move(*next));  // `top` is not used past this point
      }
      continue;
    }

    std::unique_ptr<TreeNode> finished = finishElement(context, top);
    onPath.pop();
    path.pop_back();
    if (path.empty()) return finished;
    if (finished) {
      PathEntry& parent = path.back();
      parent.node->children.push_back(std::move(finished));
      ++parent.keptChildren;
    }
  }
}

}  // namespace uiprobe
