#include "uiprobe/ax_readers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "uiprobe/platform/fake/fake_platform.h"

namespace uiprobe {
namespace {

using namespace platform;
using platform::fake::FakePlatform;

class AxReaders : public ::testing::Test {
 protected:
  ElementHandle withAttribute(const std::string& name, AttributeValue value) {
    const ElementHandle element = ax().newElement();
    ax().set(element, name, std::move(value));
    return element;
  }
  fake::FakeAccessibility& ax() { return fake.fakeAccessibility; }
  std::optional<std::string> readTitle(AttributeValue value) {
    return getStringAttr(ax(), withAttribute("AXTitle", std::move(value)), "AXTitle");
  }
  std::optional<Bbox> readBox(double x, double y, double width, double height) {
    const ElementHandle element = ax().newElement();
    ax().set(element, "AXPosition", PointValue{x, y});
    ax().set(element, "AXSize", SizeValue{width, height});
    return getBbox(ax(), element);
  }

  FakePlatform fake;
};

std::string repeat(std::string_view piece, int times) {
  std::string text;
  for (int i = 0; i < times; ++i) text += piece;
  return text;
}

TEST_F(AxReaders, StringAttrReadsTextsNumbersAndDescriptions) {
  EXPECT_EQ(readTitle(TextValue{"Close"}), "Close");
  EXPECT_EQ(readTitle(TextValue{"(null)"}), "(null)");
  EXPECT_EQ(readTitle(NumberValue{1}), "1");
  EXPECT_EQ(readTitle(NumberValue{0}), "0");
  EXPECT_EQ(readTitle(NumberValue{0.5}), "0.5");
  EXPECT_EQ(readTitle(NumberValue{0.25}), "0.25");
  // The platform's own description, when it gives one, is the text.
  EXPECT_EQ(readTitle(NumberValue{0.10000000149011612, "0.1"}), "0.1");
  EXPECT_EQ(readTitle(NumberValue{9007199254740992, "9007199254740993"}), "9007199254740993");
  EXPECT_EQ(readTitle(OtherValue{"<attributed text>"}), "<attributed text>");
  EXPECT_EQ(readTitle(PointValue{1.5, -2}), "{1.5, -2}");
  EXPECT_EQ(readTitle(ElementListValue{{1, 2}}), "(2 elements)");

  EXPECT_EQ(readTitle(TextValue{""}), std::nullopt);
  EXPECT_EQ(readTitle(OtherValue{"(null)"}), std::nullopt);
  EXPECT_EQ(readTitle(OtherValue{""}), std::nullopt);
  EXPECT_EQ(readTitle(NullValue{}), std::nullopt);

  const ElementHandle failing = ax().newElement();
  ax().fail(failing, "AXTitle", AX_CANNOT_COMPLETE);
  ax().set(failing, "AXRole", TextValue{"AXButton"});
  EXPECT_EQ(getStringAttr(ax(), failing, "AXTitle"), std::nullopt);
  EXPECT_EQ(getStringAttr(ax(), failing, "AXValue"), std::nullopt);  // never scripted
  EXPECT_EQ(getStringAttr(ax(), 987654, "AXRole"), std::nullopt);    // unknown element
}

TEST_F(AxReaders, StringAttrCutsAt200Characters) {
  EXPECT_EQ(readTitle(TextValue{repeat("a", 300)}), repeat("a", 200));
  EXPECT_EQ(readTitle(TextValue{repeat("b", 200)}), repeat("b", 200));
  const std::string flag = "\xF0\x9F\x87\xAB\xF0\x9F\x87\xB7";
  EXPECT_EQ(readTitle(TextValue{repeat("a", 199) + flag + flag}), repeat("a", 199) + flag);
  const std::string family = "\xF0\x9F\x91\xA8\xE2\x80\x8D\xF0\x9F\x91\xA9\xE2\x80\x8D\xF0\x9F\x91\xA7";
  EXPECT_EQ(readTitle(TextValue{repeat("a", 199) + family + "z"}), repeat("a", 199) + family);
  EXPECT_EQ(readTitle(TextValue{"bad \xC3 byte"}), "bad \xEF\xBF\xBD byte");
}

TEST_F(AxReaders, BoolAttrNeedsANumberObject) {
  const auto readEnabled = [&](AttributeValue value) {
    return getBoolAttr(ax(), withAttribute("AXEnabled", std::move(value)), "AXEnabled");
  };
  EXPECT_EQ(readEnabled(NumberValue{1}), true);
  EXPECT_EQ(readEnabled(NumberValue{0}), false);
  EXPECT_EQ(readEnabled(NumberValue{0.5}), true);
  EXPECT_EQ(readEnabled(TextValue{"true"}), std::nullopt);
  EXPECT_EQ(readEnabled(ElementListValue{}), std::nullopt);
  EXPECT_EQ(readEnabled(NullValue{}), std::nullopt);
}

TEST_F(AxReaders, BboxTruncatesTowardZero) {
  EXPECT_EQ(readBox(-80.5, 10.2, 100.9, 50), (Bbox{-80, 10, 100, 50}));
  EXPECT_EQ(readBox(0, 0, 0, 1), (Bbox{0, 0, 0, 1}));
  EXPECT_EQ(readBox(0, 0, 0, 20), (Bbox{0, 0, 0, 20}));
  EXPECT_EQ(readBox(0, 0, 12.7, -0.9), (Bbox{0, 0, 12, 0}));
  EXPECT_EQ(readBox(0, 0, 0.6, 0.6), std::nullopt);
  EXPECT_EQ(readBox(0, 0, 0, 0), std::nullopt);
  EXPECT_EQ(readBox(5, 5, -10, -3), std::nullopt);
}

TEST_F(AxReaders, BboxDropsNonFiniteAndSaturatesHugeGeometry) {
  constexpr double inf = std::numeric_limits<double>::infinity();
  constexpr int64_t MAX = std::numeric_limits<int64_t>::max();
  constexpr int64_t MIN = std::numeric_limits<int64_t>::min();
  EXPECT_EQ(readBox(std::nan(""), 0, 10, 10), std::nullopt);
  EXPECT_EQ(readBox(0, 0, inf, 10), std::nullopt);
  EXPECT_EQ(readBox(0, -inf, 10, 10), std::nullopt);
  EXPECT_EQ(readBox(1e300, -1e300, 1e19, 10), (Bbox{MAX, MIN, MAX, 10}));
  EXPECT_EQ(readBox(-9223372036854775808.0, 0, 1, 1), (Bbox{MIN, 0, 1, 1}));
}

TEST_F(AxReaders, BboxReadsSizeOnlyAfterAPosition) {
  const ElementHandle noPosition = ax().newElement();
  ax().set(noPosition, "AXSize", SizeValue{10, 10});
  EXPECT_EQ(getBbox(ax(), noPosition), std::nullopt);
  ASSERT_EQ(ax().reads.size(), 1u);
  EXPECT_EQ(ax().reads[0].attribute, "AXPosition");

  const ElementHandle nullPosition = ax().newElement();
  ax().set(nullPosition, "AXPosition", NullValue{});
  ax().set(nullPosition, "AXSize", SizeValue{10, 10});
  EXPECT_EQ(getBbox(ax(), nullPosition), std::nullopt);
  EXPECT_EQ(ax().reads.size(), 3u);  // a null position still reads the size

  const ElementHandle swapped = ax().newElement();
  ax().set(swapped, "AXPosition", SizeValue{1, 2});
  ax().set(swapped, "AXSize", PointValue{10, 10});
  EXPECT_EQ(getBbox(ax(), swapped), std::nullopt);
}

TEST_F(AxReaders, ChildrenNeedAList) {
  EXPECT_EQ(getChildren(ax(), withAttribute("AXChildren", ElementListValue{{3, 1, 2}})),
            (std::vector<ElementHandle>{3, 1, 2}));
  EXPECT_EQ(getChildren(ax(), withAttribute("AXChildren", ElementListValue{})), std::vector<ElementHandle>{});
  EXPECT_EQ(getChildren(ax(), withAttribute("AXChildren", NullValue{})), std::nullopt);
  EXPECT_EQ(getChildren(ax(), withAttribute("AXChildren", TextValue{"x"})), std::nullopt);
  EXPECT_EQ(getChildren(ax(), ax().newElement()), std::nullopt);
}

}  // namespace
}  // namespace uiprobe
