/*
 * Pins the exact bytes of the JSON output, from one escaped string up to a whole document. Node
 * tests build TreeNode values by hand and compare nodeToJSON's string, so member order, spacing
 * and omitted members all count. The document tests wrap such nodes with application data, a
 * timestamp and a count.
 */
#include "uiprobe/json_format.h"

#include <gtest/gtest.h>

#include <string>

namespace uiprobe {
namespace {

TEST(EscapeJSON, EscapesQuotesBackslashesAndControlsOnly) {
  struct Case {
    std::string input;
    std::string expected;
  };
  const std::vector<Case> cases = {
      {R"(say "hi" \o/)", R"(say \"hi\" \\o/)"},
      {"a\nb", R"(a\nb)"},
      {"a\r\nb", R"(a\r\nb)"},
      {"\t", R"(\t)"},
      {"\x07", R"(\u0007)"},
      {"\x1b", R"(\u001b)"},
      {"\x1f", R"(\u001f)"},
      {std::string("\0", 1), R"(\u0000)"},
      {"\b\f", R"(\u0008\u000c)"},
      {"\x7f", "\x7f"},
      {"caf\xC3\xA9 \xE4\xB8\xAD \xF0\x9F\x98\x80", "caf\xC3\xA9 \xE4\xB8\xAD \xF0\x9F\x98\x80"},
      {"\xE2\x80\xA8\xE2\x80\xA9", "\xE2\x80\xA8\xE2\x80\xA9"},  // line and paragraph separators
      {"\"\xCC\x81", "\\\"\xCC\x81"},                            // a quote carrying a combining mark
  };
  for (const Case& c : cases) EXPECT_EQ(escapeJSON(c.input), c.expected);
}

TEST(NodeToJSON, MembersInOrderOnlyWhenPresent) {
  // Enabled true and focused false are the ordinary states and print nothing, so only id, role and
  // value appear here.
  const TreeNode valueOnly("0.1", "AXStaticText", std::nullopt, std::nullopt, std::nullopt, true, false, "42");
  EXPECT_EQ(nodeToJSON(valueOnly), R"({"id":"0.1","role":"AXStaticText","value":"42"})");

  // Flipping both flags makes them appear, and the name and value show that member strings are
  // escaped too.
  const TreeNode everything("3", "AXTextField", "Na\"me", "ident", Bbox{-80, 10, 100, 50}, false, true, "v\n");
  EXPECT_EQ(nodeToJSON(everything), R"({"id":"3","role":"AXTextField","name":"Na\"me","identifier":"ident",)"
                                    R"("bbox":[-80,10,100,50],"enabled":false,"focused":true,"value":"v\n"})");
}

TEST(NodeToJSON, ChildrenNestInOrder) {
  TreeNode root("0", "AXWindow", "W", std::nullopt, std::nullopt, true, false, std::nullopt);
  root.children.push_back(std::make_unique<TreeNode>("0.0", "AXGroup", std::nullopt, std::nullopt, std::nullopt, true,
                                                     false, std::nullopt));
  // The grandchild is closed inside 0.0 before 0.1 starts, so a wrong nesting or comma shows up in
  // the comparison.
  root.children[0]->children.push_back(
      std::make_unique<TreeNode>("0.0.0", "AXButton", "A", std::nullopt, std::nullopt, true, false, std::nullopt));
  root.children.push_back(
      std::make_unique<TreeNode>("0.1", "AXButton", "B", std::nullopt, std::nullopt, true, false, std::nullopt));
  EXPECT_EQ(nodeToJSON(root), R"({"id":"0","role":"AXWindow","name":"W","children":[{"id":"0.0","role":"AXGroup",)"
                              R"("children":[{"id":"0.0.0","role":"AXButton","name":"A"}]},)"
                              R"({"id":"0.1","role":"AXButton","name":"B"}]})");
}

TEST(SnapshotDocument, EnvelopeBytes) {
  const AppInfo app{"Te\"xt", -5, "com.example.text"};
  Forest roots;
  roots.push_back(
      std::make_unique<TreeNode>("0", "AXWindow", "A", std::nullopt, std::nullopt, true, false, std::nullopt));
  roots.push_back(
      std::make_unique<TreeNode>("2", "AXWindow", "B", std::nullopt, std::nullopt, true, false, std::nullopt));
  // A whole-second timestamp keeps its ".0", and the closing newline belongs to the document.
  EXPECT_EQ(snapshotDocument(app, 1700000000.0, 2, roots),
            R"({"app":{"name":"Te\"xt","pid":-5,"bundleId":"com.example.text"},"timestamp":1700000000.0,)"
            R"("nodeCount":2,"tree":[{"id":"0","role":"AXWindow","name":"A"},{"id":"2","role":"AXWindow","name":"B"}]})"
            "\n");
  // An empty bundle id and an empty forest still print their members, unlike a node's absent ones.
  EXPECT_EQ(snapshotDocument(AppInfo{"X", 1, ""}, 0.5, 0, Forest{}),
            R"({"app":{"name":"X","pid":1,"bundleId":""},"timestamp":0.5,"nodeCount":0,"tree":[]})"
            "\n");
  EXPECT_EQ(noTargetDocument(), "{\"error\":\"No target app found\"}\n");
}

}  // namespace
}  // namespace uiprobe
