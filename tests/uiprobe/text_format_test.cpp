/*
 * Pins the exact text lines written for a tree of UI nodes: two spaces of indent per level, then
 * the id, role, quoted name and a parenthesised list of flags, size and value. The trees are built
 * by hand through node(), so no walk or platform is involved. snapshotText puts the lines of the
 * roots together, and two fixed messages cover the cases without windows or target.
 */
#include "uiprobe/text_format.h"

#include <gtest/gtest.h>

#include <string>

namespace uiprobe {
namespace {

// The defaults give an enabled, unfocused node without a box. Tests that want no parentheses at
// all must therefore pass enabled as false.
std::unique_ptr<TreeNode> node(std::string id, std::string role, std::optional<std::string> name = std::nullopt,
                               std::optional<Bbox> box = std::nullopt, bool enabled = true, bool focused = false,
                               std::optional<std::string> value = std::nullopt) {
  return std::make_unique<TreeNode>(std::move(id), std::move(role), std::move(name), std::nullopt, box, enabled,
                                    focused, std::move(value));
}

std::string repeat(std::string_view piece, int times) {
  std::string text;
  for (int i = 0; i < times; ++i) text += piece;
  return text;
}

TEST(NodeToLLMText, TheWindowExample) {
  auto window = node("0", "AXWindow", "Untitled", Bbox{0, 25, 800, 600});
  // The window is enabled too, yet its line shows no such flag, while its childless button and
  // text field do.
  window->children.push_back(node("0.0", "AXButton", "Close", Bbox{7, 3, 14, 16}));
  window->children.push_back(node("0.1", "AXTextField", std::nullopt, Bbox{20, 40, 300, 22}, true, true, "hello"));
  EXPECT_EQ(nodeToLLMText(*window, 0), (std::vector<std::string>{
                                           R"([0] AXWindow "Untitled" (800x600 @0,25))",
                                           R"(  [0.0] AXButton "Close" (enabled, 14x16 @7,3))",
                                           R"(  [0.1] AXTextField (enabled, focused, 300x22 @20,40, val="hello"))",
                                       }));
}

TEST(NodeToLLMText, Flags) {
  EXPECT_EQ(nodeToLLMText(*node("1", "AXStaticText", "Hi"), 0)[0], R"([1] AXStaticText "Hi" (enabled))");
  EXPECT_EQ(nodeToLLMText(*node("1", "AXButton", "Off", Bbox{-5, -6, 10, 0}, false), 0)[0],
            R"([1] AXButton "Off" (10x0 @-5,-6))");
  // Quotes inside a name are written as they are, without escaping.
  EXPECT_EQ(nodeToLLMText(*node("1", "AXButton", "say \"x\"", std::nullopt, false), 0)[0],
            "[1] AXButton \"say \"x\"\"");

  auto container = node("0", "AXGroup", "G");
  container->children.push_back(node("0.0", "AXStaticText", std::nullopt, std::nullopt, false, false, "v"));
  // Starting at depth 3 gives six spaces for the group and eight for its child.
  EXPECT_EQ(nodeToLLMText(*container, 3),
            (std::vector<std::string>{R"(      [0] AXGroup "G")", R"(        [0.0] AXStaticText (val="v"))"}));
}

TEST(NodeToLLMText, ValuesAreCutAfter60Characters) {
  const auto line = [](std::string value) {
    return nodeToLLMText(*node("0", "AXTextArea", std::nullopt, std::nullopt, false, false, std::move(value)), 0)[0];
  };
  EXPECT_EQ(line(repeat("a", 60)), "[0] AXTextArea (val=\"" + repeat("a", 60) + "\")");
  EXPECT_EQ(line(repeat("a", 61)), "[0] AXTextArea (val=\"" + repeat("a", 60) + "\u2026\")");
  // One flag is two code points and eight bytes but a single character, so 60 flags must survive
  // whole before the ellipsis.
  const std::string flag = "\xF0\x9F\x87\xAB\xF0\x9F\x87\xB7";
  EXPECT_EQ(line(repeat(flag, 61)), "[0] AXTextArea (val=\"" + repeat(flag, 60) + "\u2026\")");
  EXPECT_EQ(line("line\nbreak"), "[0] AXTextArea (val=\"line\nbreak\")");
}

TEST(SnapshotText, LinesOfEveryRootAndTheMessages) {
  Forest roots;
  roots.push_back(node("0", "AXWindow", "A", std::nullopt, false));
  roots.push_back(node("2", "AXWindow", "B", std::nullopt, false));
  // Ids are printed as stored: the second root stays 2 although no root 1 exists.
  EXPECT_EQ(snapshotText(roots), "[0] AXWindow \"A\"\n[2] AXWindow \"B\"\n");
  EXPECT_EQ(snapshotText(Forest{}), "");
  EXPECT_EQ(noWindowsText(AppInfo{"Odd]\nName", 1, ""}), "[No windows for Odd]\nName]\n");
  EXPECT_EQ(noTargetText(), "[No target app found]\n");
}

}  // namespace
}  // namespace uiprobe
