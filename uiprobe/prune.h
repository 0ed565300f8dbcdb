#pragma once
// Pruning the forest to the element budget.

#include <cstdint>

#include "uiprobe/tree.h"

namespace uiprobe {

// Removes leaves one at a time until at most `limit` nodes are left or only roots would
// remain to remove: always the leaf of lowest priority, the deepest among equals, the first in
// window and depth-first order among those. A root is never removed, so it is never chosen; a
// parent whose last child goes becomes a leaf in its turn. Ids are not renumbered.
// O(n log n): every node is ranked once in a heap instead of searching the forest per removal.
void pruneToLimit(Forest& roots, int64_t limit);

}  // namespace uiprobe
