// Whatever the command line or the accessibility tree holds, uiprobe prints one of its defined
// outputs as valid UTF-8, within its time budget, and does not crash.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <nlohmann/json.hpp>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "run_snapshot.h"
#include "uiprobe/budget.h"
#include "uiprobe/unicode.h"

namespace uiprobe {
namespace {

using namespace platform;
using namespace platform::fake;
using testing::runUiprobe;

constexpr uint64_t US = 1'000;

bool isValidUtf8(const std::string& text) { return sanitizeUtf8(text) == text; }

// The parsed document, or a failed test when it is not JSON.
nlohmann::json parseDocument(const std::string& out) {
  EXPECT_TRUE(!out.empty() && out.back() == '\n' && out.find('\n') == out.size() - 1) << out.substr(0, 200);
  try {
    return nlohmann::json::parse(out);
  } catch (const nlohmann::json::exception& error) {
    ADD_FAILURE() << error.what() << "\n" << out.substr(0, 500);
    return {};
  }
}

int64_t countJsonNodes(const nlohmann::json& node, std::set<std::string>& ids) {
  ids.insert(node.at("id").get<std::string>());
  int64_t count = 1;
  if (node.contains("children")) {
    for (const auto& child : node.at("children")) count += countJsonNodes(child, ids);
  }
  return count;
}

class HostileInput : public ::testing::Test {
 protected:
  void SetUp() override {
    fake.fakeAccessibility.recordReads = false;
    fake.fakeWorkspace.frontmost = RunningApplication{42, "App", "com.app"};
    fake.fakeWorkspace.running = {*fake.fakeWorkspace.frontmost};
  }
  FakePlatform fake;
};

TEST_F(HostileInput, AMillionChildrenStopAtTheNodeCap) {
  auto& ax = fake.fakeAccessibility;
  const ElementHandle button = ax.add(element("AXButton").title("b"));
  const ElementHandle windowElement = ax.add(window("W"));
  ax.setChildren(windowElement, std::vector<ElementHandle>(1'000'000, button));
  ax.setWindows(42, {windowElement});
  const auto document = parseDocument(runUiprobe(fake).out);
  EXPECT_EQ(document.at("nodeCount"), 150);
  EXPECT_EQ(document.at("tree").at(0).at("children").size(), 149u);
}

TEST_F(HostileInput, AMillionSlowChildrenStopAtTheTimeBudget) {
  auto& ax = fake.fakeAccessibility;
  const ElementHandle image = ax.add(element("AXImage").cost(1 * US));  // 9 reads, then dropped
  const ElementHandle windowElement = ax.add(window("W"));
  ax.setChildren(windowElement, std::vector<ElementHandle>(1'000'000, image));
  ax.setWindows(42, {windowElement});
  const uint64_t start = fake.fakeClock.monotonic;
  const auto result = runUiprobe(fake, {"--max-elements", "9223372036854775807"});
  EXPECT_EQ(result.out.substr(result.out.find("\"nodeCount\"")),
            R"("nodeCount":1,"tree":[{"id":"0","role":"AXWindow","name":"W"}]})"
            "\n");
  // Past the budget by no more than the reads of one element.
  EXPECT_LE(fake.fakeClock.monotonic - start, hardTimeoutNs + 9 * US);
  EXPECT_GT(fake.fakeClock.monotonic - start, hardTimeoutNs);
}

TEST_F(HostileInput, HugeAndInvalidTexts) {
  const std::string tenMegabytes(10'000'000, 'a');
  const std::string invalid(10'000'000, '\xFF');
  std::string oneCharacter = "e";
  for (int i = 0; i < 100'000; ++i) oneCharacter += "\xCC\x81";  // one character, 200 kB
  fake.addApplication({42, "Bad\xC0name", "id\xFF"},
                      {window(tenMegabytes)
                           .identifier(oneCharacter)
                           .value(invalid)
                           .frame(std::nan(""), 0, 1, 1)
                           .children({
                               element("AX\xEDRole").description("quote\" back\\ nul" + std::string(1, '\0')),
                           })});
  const auto json = runUiprobe(fake);
  EXPECT_TRUE(isValidUtf8(json.out));
  const auto document = parseDocument(json.out);
  EXPECT_EQ(document.at("app").at("name"), "Bad\xEF\xBF\xBDname");
  const auto& root = document.at("tree").at(0);
  EXPECT_EQ(root.at("name"), std::string(200, 'a'));
  EXPECT_EQ(root.at("identifier"), oneCharacter);
  std::string replacements;
  for (int i = 0; i < 200; ++i) replacements += REPLACEMENT_CHARACTER;
  EXPECT_EQ(root.at("value"), replacements);
  EXPECT_FALSE(root.contains("bbox"));
  EXPECT_EQ(root.at("children").at(0).at("role"), "AX\xEF\xBF\xBDRole");
  EXPECT_EQ(root.at("children").at(0).at("name"), "quote\" back\\ nul" + std::string(1, '\0'));

  const auto text = runUiprobe(fake, {"--format", "llm-text"});
  EXPECT_TRUE(isValidUtf8(text.out));
  EXPECT_NE(text.out.find("val=\"" + replacements.substr(0, 60 * 3) + "\u2026\""), std::string::npos);
}

TEST_F(HostileInput, CyclesEndEvenWithoutLimits) {
  auto& ax = fake.fakeAccessibility;
  const ElementHandle a = ax.add(window("A"));
  const ElementHandle b = ax.add(element("AXGroup").title("B"));
  ax.setChildren(a, {b, a});
  ax.setChildren(b, {a, b});
  ax.setWindows(42, {a, b});
  const auto result = runUiprobe(
      fake, {"--max-depth", "9223372036854775807", "--max-elements", "9223372036854775807", "--format", "llm-text"});
  EXPECT_EQ(
      result.out,
      "[0] AXWindow \"A\"\n  [0.0] AXGroup \"B\" (enabled)\n[1] AXGroup \"B\"\n  [1.0] AXWindow \"A\" (enabled)\n");
}

TEST_F(HostileInput, ExtremeCommandLines) {
  fake.addApplication({42, "App", "com.app"}, {window("W").children({element("AXButton").title("b")})});
  const std::vector<std::vector<std::string>> commandLines = {
      {"--max-elements", "-9223372036854775808", "--max-depth", "-9223372036854775808"},
      {"--max-elements", "9223372036854775807", "--max-depth", "9223372036854775807"},
      {"--max-elements", "4611686018427387904"},
      {"--max-elements", "-4611686018427387905"},
      {"--target-pid", "-2147483648"},
      {"--exclude-apps", std::string(100'000, ',')},
      {"\xFF\xFE", "--format", "\xFF", "--"},
      {std::string(1'000'000, '9')},
  };
  for (const auto& args : commandLines) {
    const auto result = runUiprobe(fake, args);
    EXPECT_EQ(result.status, 0) << args[0];
    EXPECT_TRUE(isValidUtf8(result.out));
    EXPECT_EQ(result.err, "");
  }
}

// --- Random hostile trees ---------------------------------------------------------------------

class HostileTreeFactory {
 public:
  explicit HostileTreeFactory(uint32_t seed) : random_(seed) {}

  std::string text() {
    static const std::vector<std::string> pieces = {"a",
                                                    "Z",
                                                    " ",
                                                    "\"",
                                                    "\\",
                                                    "\n",
                                                    "\r\n",
                                                    "\t",
                                                    std::string(1, '\0'),
                                                    "\x1b",
                                                    "\x7f",
                                                    "\xC3\xA9",
                                                    "\xE4\xB8\xAD",
                                                    "\xF0\x9F\x87\xAB\xF0\x9F\x87\xB7",
                                                    "\xCC\x81",
                                                    "\xE2\x80\x8D",
                                                    "\xFF",
                                                    "\xC0",
                                                    "\xED\xA0\x80",
                                                    "\xF0\x9F",
                                                    "(null)",
                                                    "\xE2\x80\xA8"};
    std::string built;
    const int length = pick(0, 12) == 0 ? pick(200, 400) : pick(0, 8);
    for (int i = 0; i < length; ++i) built += pieces[pick(0, static_cast<int>(pieces.size()) - 1)];
    return built;
  }

  double number() {
    static const std::vector<double> special = {std::nan(""),
                                                std::numeric_limits<double>::infinity(),
                                                -std::numeric_limits<double>::infinity(),
                                                1e300,
                                                -1e300,
                                                9.3e18,
                                                -9.3e18,
                                                0.5,
                                                -0.9,
                                                0.0,
                                                -0.0,
                                                5e-324};
    if (pick(0, 1) == 0) return special[pick(0, static_cast<int>(special.size()) - 1)];
    return std::uniform_real_distribution<double>(-5000, 5000)(random_);
  }

  AttributeValue value(std::size_t elementCount) {
    switch (pick(0, 6)) {
      case 0: return NullValue{};
      case 1: return TextValue{text()};
      case 2: return NumberValue{number()};
      case 3: return PointValue{number(), number()};
      case 4: return SizeValue{number(), number()};
      case 5: return ElementListValue{handles(elementCount)};
      default: return OtherValue{pick(0, 2) == 0 ? "(null)" : text()};
    }
  }

  std::vector<ElementHandle> handles(std::size_t elementCount) {
    std::vector<ElementHandle> list;
    const int length = pick(0, 6);
    for (int i = 0; i < length; ++i) {
      // Mostly real elements (cycles included), now and then a handle nobody made.
      list.push_back(pick(0, 10) == 0 ? static_cast<ElementHandle>(pick(0, 1'000'000))
                                      : static_cast<ElementHandle>(pick(1, static_cast<int>(elementCount))));
    }
    return list;
  }

  // Scripts a tangle of elements and the application's window list.
  void script(FakeAccessibility& ax, int32_t pid) {
    static const std::vector<std::string> roles = {"AXWindow",    "AXGroup",     "AXButton",  "AXStaticText",
                                                   "AXTextField", "AXScrollBar", "AXUnknown", "AXCheckBox"};
    static const std::vector<std::string> attributes = {"AXTitle",   "AXDescription", "AXIdentifier", "AXValue",
                                                        "AXEnabled", "AXFocused",     "AXPosition",   "AXSize"};
    const std::size_t count = static_cast<std::size_t>(pick(1, 40));
    std::vector<ElementHandle> made;
    for (std::size_t i = 0; i < count; ++i) made.push_back(ax.newElement());
    const ElementHandle first = made.front();
    const std::size_t last = first + count - 1;  // handles are consecutive
    for (const ElementHandle element : made) {
      if (pick(0, 8) == 0) {
        ax.set(element, "AXRole", value(last));
      } else {
        ax.set(element, "AXRole", TextValue{roles[pick(0, static_cast<int>(roles.size()) - 1)]});
      }
      for (const std::string& attribute : attributes) {
        const int choice = pick(0, 3);
        if (choice == 0) ax.fail(element, attribute, AX_CANNOT_COMPLETE);
        if (choice == 1) ax.set(element, attribute, value(last));
      }
      if (pick(0, 3) > 0) ax.setChildren(element, handles(last));
      if (pick(0, 5) == 0) ax.set(element, "AXChildren", value(last));
      if (pick(0, 10) == 0) ax.setReadCost(element, static_cast<uint64_t>(pick(1, 30'000)) * US);
    }
    std::vector<ElementHandle> windows = handles(last);
    if (pick(0, 10) == 0) ax.set(ax.applicationElement(pid), "AXWindows", value(last));
    else ax.setWindows(pid, windows);
  }

  std::vector<std::string> commandLine() {
    std::vector<std::string> args;
    if (pick(0, 2) == 0) args.insert(args.end(), {"--max-depth", std::to_string(pick(-2, 12))});
    if (pick(0, 4) == 0) args.insert(args.end(), {"--max-depth", "9223372036854775807"});
    if (pick(0, 2) == 0) args.insert(args.end(), {"--max-elements", std::to_string(pick(-3, 20))});
    if (pick(0, 4) == 0) args.insert(args.end(), {"--max-elements", "-9223372036854775808"});
    return args;
  }

  int pick(int low, int high) { return std::uniform_int_distribution<int>(low, high)(random_); }

 private:
  std::mt19937 random_;
};

TEST_F(HostileInput, RandomTreesGiveDefinedOutputsOnly) {
  for (uint32_t seed = 1; seed <= 300; ++seed) {
    FakePlatform platform;
    platform.fakeAccessibility.recordReads = false;
    platform.fakeWorkspace.frontmost = RunningApplication{42, "App", "com.app"};
    HostileTreeFactory factory(seed);
    factory.script(platform.fakeAccessibility, 42);
    std::vector<std::string> args = factory.commandLine();

    const uint64_t start = platform.fakeClock.monotonic;
    const auto json = runUiprobe(platform, args);
    // The slowest scripted read takes 30 ms; an element makes at most 10 reads.
    EXPECT_LE(platform.fakeClock.monotonic - start, hardTimeoutNs + 10 * 30'000 * US) << "seed " << seed;
    EXPECT_EQ(json.status, 0) << "seed " << seed;
    EXPECT_EQ(json.err, "");
    ASSERT_TRUE(isValidUtf8(json.out)) << "seed " << seed;
    const auto document = parseDocument(json.out);
    ASSERT_TRUE(document.is_object()) << "seed " << seed;
    std::set<std::string> ids;
    int64_t nodes = 0;
    for (const auto& root : document.at("tree")) nodes += countJsonNodes(root, ids);
    EXPECT_EQ(document.at("nodeCount").get<int64_t>(), nodes) << "seed " << seed;
    EXPECT_EQ(static_cast<int64_t>(ids.size()), nodes) << "ids repeat, seed " << seed;

    args.insert(args.end(), {"--format", "llm-text"});
    const auto text = runUiprobe(platform, args);
    EXPECT_EQ(text.status, 0);
    EXPECT_TRUE(isValidUtf8(text.out)) << "seed " << seed;
  }
}

}  // namespace
}  // namespace uiprobe
