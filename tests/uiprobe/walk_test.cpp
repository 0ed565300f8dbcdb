/*
 * Walks scripted accessibility trees and compares the resulting nodes, mostly as JSON. The
 * fixture's walk() runs walkElement on a fake element with a budget and options that live for the
 * whole test, so node counts add up over several walks. The tests pin which attributes are read
 * and in what order, which elements are dropped, how ids are given, and how depth, time, node
 * count and cycles end a walk. The last test checks the tree nodes on their own.
 */
#include "uiprobe/walk.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "uiprobe/json_format.h"
#include "uiprobe/platform/fake/fake_platform.h"
#include "small_stack.h"

namespace uiprobe {
namespace {

using namespace platform::fake;
using platform::ElementHandle;

// One millisecond in nanoseconds, the unit in which the fake elements' read costs are given.
constexpr uint64_t MS = 1'000'000;

class Walk : public ::testing::Test {
 protected:
  // Walks `root` as window `index` and gives its JSON, or "none".
  std::string walk(ElementHandle root, int64_t index = 0) {
    // The context is new for each call, but it refers to the fixture's budget and options. A test
    // can thus change opts between walks, and budget.nodeCount carries on from the walk before.
    WalkContext context(fake.fakeAccessibility, budget, opts);
    const auto node = walkElement(context, root, 0, std::nullopt, index);
    return node ? nodeToJSON(*node) : "none";
  }
  std::string walk(const ElementBlueprint& blueprint) { return walk(fake.fakeAccessibility.add(blueprint)); }
  // The log grows over all walks of a test, so a test that wants the reads of one walk clears it
  // first.
  std::vector<std::string> attributesRead() {
    std::vector<std::string> names;
    for (const auto& read : fake.fakeAccessibility.reads) names.push_back(read.attribute);
    return names;
  }

  FakePlatform fake;
  // Runs on the fake's clock, so time passes by the scripted read costs and not by how fast the
  // test machine is.
  RunBudget budget{fake.fakeClock};
  Options opts;
};

TEST_F(Walk, ReadsAttributesInOrderAndStopsAtASkippedRole) {
  // The description is read because there is no title.
  EXPECT_EQ(walk(element("AXButton").description("Close").frame(1, 2, 3, 4).children({})),
            R"({"id":"0","role":"AXButton","name":"Close","bbox":[1,2,3,4]})");
  EXPECT_EQ(attributesRead(),
            (std::vector<std::string>{"AXRole", "AXPosition", "AXSize", "AXTitle", "AXDescription", "AXIdentifier",
                                      "AXValue", "AXEnabled", "AXFocused", "AXChildren"}));

  fake.fakeAccessibility.reads.clear();
  EXPECT_EQ(walk(element("AXScrollBar").title("Bar").children({element("AXButton").title("Up")})), "none");
  // A skipped role costs a single read: neither its title nor its children are looked at, so the
  // button inside is lost with it. The node count stays at the one from the first walk.
  EXPECT_EQ(attributesRead(), std::vector<std::string>{"AXRole"});
  EXPECT_EQ(budget.nodeCount, 1);
}

TEST_F(Walk, SkipsEveryListedRoleAndUnreadableRoles) {
  for (const std::string role :
       {"AXScrollBar", "AXSplitter", "AXGrowArea", "AXRuler", "AXLayoutArea", "AXMatte", "AXUnknown"}) {
    EXPECT_EQ(walk(element(role).title("t")), "none") << role;
  }
  EXPECT_EQ(walk(ElementBlueprint{}.title("no role")), "none");
  EXPECT_EQ(walk(ElementBlueprint{}.fail("AXRole").title("failing role")), "none");
  EXPECT_EQ(walk(element("AXScrollArea").title("t")), R"({"id":"0","role":"AXScrollArea","name":"t"})");
  // Role names are compared with their case, so a lower-case scroll bar is an ordinary element.
  EXPECT_EQ(walk(element("axscrollbar").title("t")), R"({"id":"0","role":"axscrollbar","name":"t"})");
}

TEST_F(Walk, NamesAndDroppedLeaves) {
  // An empty title counts as no title, and the description takes its place.
  EXPECT_EQ(walk(element("AXButton").title("").description("Close")), R"({"id":"0","role":"AXButton","name":"Close"})");
  EXPECT_EQ(walk(element("AXTextField").value("")), "none");
  // Zero is a value worth showing, unlike the empty string above, so this leaf is kept.
  EXPECT_EQ(walk(element("AXTextField").number(0)), R"({"id":"0","role":"AXTextField","value":"0"})");
  // An identifier, a box and the focus do not keep a leaf that has neither name nor value.
  EXPECT_EQ(walk(element("AXButton").identifier("id").frame(0, 0, 5, 5).focused(true)), "none");
  // Two of the four elements were kept; dropped ones do not count.
  EXPECT_EQ(budget.nodeCount, 2);
}

// The scroll bar and the empty image sit between the button and the text, yet the text becomes
// 0.1.1 and not 0.1.3. The group around them has no name or value of its own and stays because of
// its children.
TEST_F(Walk, IdsCountKeptSiblingsOnly) {
  const ElementBlueprint parent = element("AXGroup").children({
      element("AXButton").title("OK"),
      element("AXScrollBar").title("bar"),
      element("AXImage"),  // nothing to show: dropped
      element("AXStaticText").value("text"),
  });
  EXPECT_EQ(walk(fake.fakeAccessibility.add(window("W").children({element("AXGroup").title("g"), parent}))),
            R"({"id":"0","role":"AXWindow","name":"W","children":[{"id":"0.0","role":"AXGroup","name":"g"},)"
            R"({"id":"0.1","role":"AXGroup","children":[{"id":"0.1.0","role":"AXButton","name":"OK"},)"
            R"({"id":"0.1.1","role":"AXStaticText","value":"text"}]}]})");
  EXPECT_EQ(budget.nodeCount, 5);
}

TEST_F(Walk, DepthLimit) {
  const ElementHandle root = fake.fakeAccessibility.add(window("W").children({element("AXGroup").title("1").children(
      {element("AXGroup").title("2").children({element("AXButton").title("3")})})}));
  opts.maxDepth = 1;
  EXPECT_EQ(walk(root),
            R"({"id":"0","role":"AXWindow","name":"W","children":[{"id":"0.0","role":"AXGroup","name":"1"}]})");
  // Children are read at the limit too, though not walked.
  EXPECT_EQ(attributesRead().back(), "AXChildren");

  // With a limit of 0 the window is walked but its children are not. The unnamed window below then
  // has nothing left to show and is dropped.
  opts.maxDepth = 0;
  EXPECT_EQ(walk(root), R"({"id":"0","role":"AXWindow","name":"W"})");
  EXPECT_EQ(walk(element("AXWindow").children({element("AXButton").title("x")})), "none");

  // Even the root lies beyond a negative limit, so not one attribute is read.
  opts.maxDepth = -1;
  fake.fakeAccessibility.reads.clear();
  EXPECT_EQ(walk(root), "none");
  EXPECT_TRUE(fake.fakeAccessibility.reads.empty());
}

TEST_F(Walk, TimeBudgetStopsBeforeTheNextChildAndKeepsWhatWasWalked) {
  // Each titled child costs 8 reads of 25 ms: 200 ms. After the third, 600 ms have passed.
  std::vector<ElementBlueprint> children;
  for (int i = 0; i < 5; ++i) children.push_back(element("AXButton").title("b" + std::to_string(i)).cost(25 * MS));
  const std::string json = walk(window("W").children(children));
  EXPECT_NE(json.find(R"("id":"0.2")"), std::string::npos);
  EXPECT_EQ(json.find(R"("id":"0.3")"), std::string::npos);
  // The window and its first three children; the fourth child is not begun once the time is used
  // up.
  EXPECT_EQ(budget.nodeCount, 4);
}

TEST_F(Walk, NodeCapIsTestedBeforeEachChildOnly) {
  // The cap on nodes is twice this number, here 10, as nodeCap shows in the next test.
  opts.maxElements = 5;
  std::vector<ElementBlueprint> many;
  for (int i = 0; i < 20; ++i) many.push_back(element("AXButton").title("b"));
  const ElementHandle first = fake.fakeAccessibility.add(window("A").children(many));
  const ElementHandle second = fake.fakeAccessibility.add(window("B").children(many));
  const ElementHandle third = fake.fakeAccessibility.add(element("AXWindow").children(many));

  // The window is counted before its children, so nine of them fit under the cap of 10 and the
  // last has id 0.8.
  EXPECT_NE(walk(first, 0).find(R"("id":"0.8")"), std::string::npos);
  EXPECT_EQ(budget.nodeCount, 10);
  // The root of a walk is not tested against the cap. The second window is still added as node 11,
  // but none of its children are.
  EXPECT_EQ(walk(second, 1), R"({"id":"1","role":"AXWindow","name":"B"})");
  // Without a title and with its children refused by the cap, the third window is dropped and
  // leaves the count at 11.
  EXPECT_EQ(walk(third, 2), "none");
  EXPECT_EQ(budget.nodeCount, 11);
}

TEST_F(Walk, NodeCapSaturatesInsteadOfOverflowing) {
  constexpr int64_t MAX = std::numeric_limits<int64_t>::max();
  constexpr int64_t MIN = std::numeric_limits<int64_t>::min();
  EXPECT_EQ(nodeCap(150), 300);
  EXPECT_EQ(nodeCap(-5), -10);
  // The maximum is odd, so half of it rounded down and doubled gives one less than the maximum.
  // One more than that half would double past the range and is held at the maximum instead.
  EXPECT_EQ(nodeCap(MAX / 2), MAX - 1);
  EXPECT_EQ(nodeCap(MAX / 2 + 1), MAX);
  EXPECT_EQ(nodeCap(MAX), MAX);
  // Half the minimum doubles back to exactly the minimum, the last negative input that needs no
  // clamping.
  EXPECT_EQ(nodeCap(MIN / 2), MIN);
  EXPECT_EQ(nodeCap(MIN), MIN);

  opts.maxElements = MAX;
  EXPECT_NE(walk(window("W").children({element("AXButton").title("b")})).find("0.0"), std::string::npos);
  // The cap is negative here, so no child passes the test, while the root is walked regardless.
  opts.maxElements = MIN;
  EXPECT_EQ(walk(window("W").children({element("AXButton").title("b")})), R"({"id":"0","role":"AXWindow","name":"W"})");
}

TEST_F(Walk, ACycleEndsWhereAnElementWouldRepeatItsAncestor) {
  auto& ax = fake.fakeAccessibility;
  const ElementHandle windowElement = ax.add(window("W"));
  const ElementHandle group = ax.add(element("AXGroup").title("G"));
  const ElementHandle button = ax.add(element("AXButton").title("B"));
  ax.setChildren(windowElement, {group});
  // The group lists the window, itself and a button. The first two are already on the path from
  // the root and are passed over without using up an id, so the button is 0.0.0. Both limits are
  // at their maximum, which leaves the ancestor check alone to end the walk.
  ax.setChildren(group, {windowElement, group, button});
  opts.maxDepth = std::numeric_limits<int64_t>::max();
  opts.maxElements = std::numeric_limits<int64_t>::max();
  EXPECT_EQ(walk(windowElement), R"({"id":"0","role":"AXWindow","name":"W","children":[{"id":"0.0","role":"AXGroup",)"
                                 R"("name":"G","children":[{"id":"0.0.0","role":"AXButton","name":"B"}]}]})");
}

TEST_F(Walk, ACycleDeepDownEndsToo) {
  // Deep paths are checked through a hash set rather than by scanning.
  auto& ax = fake.fakeAccessibility;
  std::vector<ElementHandle> chain;
  for (int i = 0; i < 50; ++i) chain.push_back(ax.add(element("AXGroup").title(std::to_string(i))));
  for (int i = 0; i + 1 < 50; ++i) ax.setChildren(chain[i], {chain[i + 1]});
  // The last element points back to two ancestors, one near and one far. Each chain element must
  // still be counted exactly once.
  ax.setChildren(chain[49], {chain[40], chain[3]});
  opts.maxDepth = 1000;
  opts.maxElements = 1000;
  WalkContext context(ax, budget, opts);
  const auto root = walkElement(context, chain[0], 0, std::nullopt, 0);
  ASSERT_TRUE(root);
  EXPECT_EQ(countNodes(*root), 50);
}

TEST_F(Walk, SharedElementsThatAreNotAncestorsAreWalkedEachTime) {
  auto& ax = fake.fakeAccessibility;
  const ElementHandle shared = ax.add(element("AXButton").title("S"));
  const ElementHandle windowElement = ax.add(window("W"));
  // Only ancestors are refused. The same button twice under one window gives two nodes with ids of
  // their own.
  ax.setChildren(windowElement, {shared, shared});
  EXPECT_EQ(walk(windowElement),
            R"({"id":"0","role":"AXWindow","name":"W","children":[)"
            R"({"id":"0.0","role":"AXButton","name":"S"},{"id":"0.1","role":"AXButton","name":"S"}]})");
}

TEST_F(Walk, AnyDepthIsSafe) {
  // Deeper than a recursive walk, count or destruction survives on the small stack. (Ids grow
  // with depth, so their total size is quadratic: the depth stays modest.)
  constexpr int DEPTH = 5'000;
  auto& ax = fake.fakeAccessibility;
  // Keeps the fake from logging several reads for each of the thousands of elements.
  ax.recordReads = false;
  std::vector<ElementHandle> chain;
  for (int i = 0; i < DEPTH; ++i) {
    chain.push_back(ax.newElement());
    ax.set(chain.back(), "AXRole", platform::TextValue{"AXGroup"});
  }
  for (int i = 0; i + 1 < DEPTH; ++i) ax.setChildren(chain[i], {chain[i + 1]});
  // The only element with something to show. The groups above it are kept because of it; without
  // this title the whole chain would be dropped.
  ax.set(chain.back(), "AXTitle", platform::TextValue{"deep"});
  opts.maxDepth = std::numeric_limits<int64_t>::max();
  opts.maxElements = std::numeric_limits<int64_t>::max();

  int64_t counted = 0;
  // The tree is built, counted and destroyed inside the lambda, so all three happen on the small
  // stack. Only the count leaves it.
  ASSERT_TRUE(testing::runOnSmallStack([&] {
    WalkContext context(ax, budget, opts);
    const auto root = walkElement(context, chain.front(), 0, std::nullopt, 0);
    if (root) counted = countNodes(*root);
  }));
  EXPECT_EQ(counted, DEPTH);
  EXPECT_EQ(budget.nodeCount, DEPTH);
}

// The strongest reason decides: 4 for the focus, 3 for an enabled control, 2 for a box, otherwise
// 1. A disabled button with a box therefore gets 2, and the lower-case axbutton is not taken for a
// control, so its box alone gives it 2.
TEST(TreeNode, PriorityAndCount) {
  const auto node = [](std::string role, bool enabled, bool focused, bool box) {
    return TreeNode("0", std::move(role), "n", std::nullopt, box ? std::optional<Bbox>(Bbox{0, 0, 1, 1}) : std::nullopt,
                    enabled, focused, std::nullopt);
  };
  EXPECT_EQ(node("AXButton", false, false, true).priority(), 2);
  EXPECT_EQ(node("AXButton", true, false, false).priority(), 3);
  EXPECT_EQ(node("AXStaticText", true, true, false).priority(), 4);
  EXPECT_EQ(node("AXButton", true, true, true).priority(), 4);
  EXPECT_EQ(node("AXColorWell", true, false, false).priority(), 3);
  EXPECT_EQ(node("AXStaticText", true, false, false).priority(), 1);
  EXPECT_EQ(node("AXButton", false, false, false).priority(), 1);
  EXPECT_EQ(node("axbutton", true, false, true).priority(), 2);

  TreeNode parent("0", "AXGroup", std::nullopt, std::nullopt, std::nullopt, true, false, std::nullopt);
  EXPECT_EQ(countNodes(parent), 1);
  parent.children.push_back(
      std::make_unique<TreeNode>("0.0", "AXGroup", "a", std::nullopt, std::nullopt, true, false, std::nullopt));
  parent.children[0]->children.push_back(
      std::make_unique<TreeNode>("0.0.0", "AXGroup", "b", std::nullopt, std::nullopt, true, false, std::nullopt));
  EXPECT_EQ(countNodes(parent), 3);
}

}  // namespace
}  // namespace uiprobe
