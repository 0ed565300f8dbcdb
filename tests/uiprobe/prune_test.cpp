/*
 * Checks that pruneToLimit removes the right leaves, in the right order, and stops when only roots
 * remain. Helpers script forests whose nodes have a chosen priority, and flatten the result to ids
 * or JSON for comparison. Random forests are pruned alongside the slow search in
 * reference::pruneToLimit, while hand-built ones pin the ordering rules, unreachable limits and
 * deep trees.
 */
#include "uiprobe/prune.h"

#include <gtest/gtest.h>

#include <optional>
#include <random>
#include <string>
#include <vector>

#include "uiprobe/json_format.h"
#include "reference_prune.h"
#include "small_stack.h"

namespace uiprobe {
namespace {

// --- Scripting forests ------------------------------------------------------------------

struct Shape {
  int priority = 1;  // 1 plain, 2 with a box, 3 enabled button, 4 focused
};

// Sets just the one trait that should give the node the requested priority: a box for 2, the
// button role for 3, focus for 4. The name is the same everywhere, so it does not tell nodes
// apart.
std::unique_ptr<TreeNode> makeNode(std::string id, int priority) {
  const bool focused = priority == 4;
  const std::string role = priority == 3 ? "AXButton" : "AXStaticText";
  std::optional<Bbox> box;
  if (priority == 2) box = Bbox{0, 0, 1, 1};
  return std::make_unique<TreeNode>(std::move(id), role, "n", std::nullopt, box, true, focused, std::nullopt);
}

// The id comes from the number of children already present, so the second child of "0.0" becomes
// "0.0.1". Build the tree before pruning, since adding after a removal could repeat an id. The
// returned reference stays valid while siblings are added, because the vector moves owning
// pointers and not nodes.
TreeNode& addChild(TreeNode& parent, int priority) {
  parent.children.push_back(makeNode(parent.id + "." + std::to_string(parent.children.size()), priority));
  return *parent.children.back();
}

std::string idsOf(const Forest& roots) {
  std::string ids;
  std::vector<const TreeNode*> pending;
  // Lists ids parent first and siblings left to right using an explicit stack. Pushing in reverse
  // makes the first root, and below the first child, come off the stack first.
  for (auto root = roots.rbegin(); root != roots.rend(); ++root) pending.push_back(root->get());
  while (!pending.empty()) {
    const TreeNode* node = pending.back();
    pending.pop_back();
    if (!ids.empty()) ids += " ";
    ids += node->id;
    for (auto child = node->children.rbegin(); child != node->children.rend(); ++child) pending.push_back(child->get());
  }
  return ids;
}

std::string jsonOf(const Forest& roots) {
  std::string json;
  for (const auto& root : roots) json += nodeToJSON(*root) + "\n";
  return json;
}

// A random forest: up to four windows, nodes hung under random earlier nodes.
Forest randomForest(uint32_t seed) {
  // Everything is drawn from this one seeded generator, so calling again with the same seed
  // rebuilds an equal forest.
  std::mt19937 random(seed);
  Forest roots;
  const int rootCount = std::uniform_int_distribution<int>(0, 4)(random);
  std::vector<TreeNode*> all;
  for (int i = 0; i < rootCount; ++i) {
    // Root ids go 0, 2, 4, 6, so a root's id differs from its index after the first, as when a
    // window in between was skipped.
    roots.push_back(makeNode(std::to_string(i * 2), std::uniform_int_distribution<int>(1, 4)(random)));
    all.push_back(roots.back().get());
  }
  // Without a root there is no parent to pick, and all.size() - 1 below would wrap around.
  if (all.empty()) return roots;
  const int extra = std::uniform_int_distribution<int>(0, 40)(random);
  for (int i = 0; i < extra; ++i) {
    TreeNode* parent = all[std::uniform_int_distribution<std::size_t>(0, all.size() - 1)(random)];
    all.push_back(&addChild(*parent, std::uniform_int_distribution<int>(1, 4)(random)));
  }
  return roots;
}

// --- Tests ----------------------------------------------------------------------------------

TEST(Prune, RemovesTheSameLeavesInTheSameOrderAsThePasses) {
  // Equal forests at every limit from "nothing to do" down to "everything removable gone"
  // means the same leaf went at every step.
  for (uint32_t seed = 1; seed <= 100; ++seed) {
    const int64_t total = countNodes(randomForest(seed));
    // Counts down past zero to -1, so limits that the roots alone already exceed are covered as
    // well.
    for (int64_t limit = total; limit >= -1; --limit) {
      // Pruning changes the forest in place, so both sides are rebuilt for every limit.
      Forest expected = randomForest(seed);
      Forest actual = randomForest(seed);
      reference::pruneToLimit(expected, limit);
      pruneToLimit(actual, limit);
      ASSERT_EQ(jsonOf(actual), jsonOf(expected)) << "seed " << seed << ", limit " << limit;
    }
  }
}

TEST(Prune, LeavesASmallEnoughForestAlone) {
  Forest roots;
  roots.push_back(makeNode("0", 1));
  addChild(*roots[0], 1);
  pruneToLimit(roots, 2);
  EXPECT_EQ(idsOf(roots), "0 0.0");
  Forest empty;
  // A limit below the count with no leaf to remove must end instead of looping.
  pruneToLimit(empty, -3);
  EXPECT_TRUE(empty.empty());
}

TEST(Prune, LowestPriorityThenDeepestThenFirst) {
  Forest roots;
  roots.push_back(makeNode("0", 2));
  TreeNode& a = addChild(*roots[0], 2);  // 0.0
  addChild(a, 1);                        // 0.0.0  depth 2
  TreeNode& b = addChild(a, 2);          // 0.0.1
  addChild(b, 1);                        // 0.0.1.0  depth 3
  addChild(*roots[0], 1);                // 0.1  depth 1
  roots.push_back(makeNode("1", 2));
  addChild(*roots[1], 4);  // 1.0 focused
  addChild(*roots[1], 3);  // 1.1 button

  const std::vector<std::string> expectedAfterEachRemoval = {
      "0 0.0 0.0.0 0.0.1 0.1 1 1.0 1.1",  // 0.0.1.0: priority 1, deepest
      "0 0.0 0.0.1 0.1 1 1.0 1.1",        // 0.0.0 before 0.1: deeper
      "0 0.0 0.0.1 1 1.0 1.1",            // 0.1: last of priority 1
      "0 0.0 1 1.0 1.1",                  // 0.0.1 (priority 2, depth 2)
      "0 1 1.0 1.1",                      // 0.0
      "0 1 1.0",                          // 1.1 (3) before the focused 1.0 (4)
      "0 1",
      "0 1",  // only roots are left: nothing more goes
  };
  for (std::size_t i = 0; i < expectedAfterEachRemoval.size(); ++i) {
    // A limit one below the current count asks for exactly one removal, which exposes the order
    // step by step. A parent such as 0.0 becomes a candidate only once its last child has gone.
    pruneToLimit(roots, countNodes(roots) - 1);
    EXPECT_EQ(idsOf(roots), expectedAfterEachRemoval[i]) << "step " << i;
  }
}

TEST(Prune, AWindowWithTwentyDescendantsAndLimitZeroKeepsTheWindow) {
  Forest roots;
  roots.push_back(makeNode("0", 1));
  TreeNode* parent = roots[0].get();
  // Every third node hangs under the root and the next two continue its chain, so the descendants
  // form chains up to three deep with mixed priorities.
  for (int i = 0; i < 20; ++i) parent = &addChild(i % 3 == 0 ? *roots[0] : *parent, (i % 4) + 1);
  pruneToLimit(roots, 0);
  EXPECT_EQ(idsOf(roots), "0");
  EXPECT_EQ(countNodes(roots), 1);
}

TEST(Prune, AChildlessWindowDoesNotStallPruning) {
  // A childless window of priority 2 was once chosen in every pass, so nothing went and all
  // 202 nodes stayed; roots are not candidates, so the limit is met.
  Forest roots;
  roots.push_back(makeNode("0", 2));
  roots.push_back(makeNode("1", 2));
  // Adds 100 buttons, each with a button below it: 200 nodes plus the two windows make 202.
  for (int i = 0; i < 100; ++i) addChild(addChild(*roots[1], 3), 3);
  ASSERT_EQ(countNodes(roots), 202);
  pruneToLimit(roots, 150);
  EXPECT_EQ(countNodes(roots), 150);
  EXPECT_EQ(roots[0]->id, "0");
}

TEST(Prune, SurvivorsKeepTheirIdsAndOrder) {
  Forest roots;
  roots.push_back(makeNode("0", 4));
  TreeNode& parent = addChild(*roots[0], 4);  // 0.0
  addChild(parent, 3);                        // 0.0.0
  addChild(parent, 1);                        // 0.0.1
  addChild(parent, 3);                        // 0.0.2
  // Five nodes and a limit of four remove just the middle child; 0.0.2 is not renumbered to close
  // the gap.
  pruneToLimit(roots, 4);
  EXPECT_EQ(idsOf(roots), "0 0.0 0.0.0 0.0.2");
}

TEST(Prune, WideAndDeepForestsArePrunedWithoutRecursion) {
  Forest roots;
  roots.push_back(makeNode("0", 1));
  // The root gets 50,000 direct children and then a chain 2,000 deep, 52,001 nodes in all.
  // Priorities 1 and 2 account for 25,000 removals, after which the priority 3 chain goes from its
  // deepest end upwards, each removal turning the parent into a new leaf.
  for (int i = 0; i < 50'000; ++i) addChild(*roots[0], (i % 4) + 1);
  TreeNode* deepest = roots[0].get();
  for (int i = 0; i < 2'000; ++i) deepest = &addChild(*deepest, 3);
  // Only the pruning runs on the small stack; building and counting stay on the test's own thread.
  // Here testing means uiprobe::testing, not the gtest namespace.
  ASSERT_TRUE(testing::runOnSmallStack([&] { pruneToLimit(roots, 1'000); }));
  EXPECT_EQ(countNodes(roots), 1'000);
}

}  // namespace
}  // namespace uiprobe
