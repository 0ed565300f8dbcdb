// The conversions between Core Foundation and the platform interface, over real CF objects.
// Reading another application needs the accessibility permission, so no test reads one.

#include <ApplicationServices/ApplicationServices.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>
#include <variant>
#include <vector>

#include "uiprobe/platform/macos/attribute_value.h"
#include "uiprobe/platform/macos/cf_text.h"
#include "uiprobe/platform/macos/element_table.h"
#include "uiprobe/platform/macos/mac_accessibility.h"

namespace uiprobe::platform::mac {
namespace {

CfRef<CFStringRef> utf16String(const std::vector<UniChar>& units) {
  return adoptCf(CFStringCreateWithCharacters(kCFAllocatorDefault, units.data(), static_cast<CFIndex>(units.size())));
}

CfRef<CFArrayRef> arrayOf(const std::vector<CFTypeRef>& entries) {
  return adoptCf(CFArrayCreate(kCFAllocatorDefault, const_cast<const void**>(entries.data()),
                               static_cast<CFIndex>(entries.size()), &kCFTypeArrayCallBacks));
}

TEST(CfText, Utf16BecomesUtf8AndUnpairedSurrogatesBecomeReplacementCharacters) {
  struct Case {
    std::vector<UniChar> utf16;
    std::string utf8;
  };
  const Case cases[] = {
      {{}, ""},
      {{'A', 'X', 'R', 'o', 'l', 'e'}, "AXRole"},
      {{'a', 0x0000, 'b'}, std::string("a\0b", 3)},
      {{0x00E9, 0x20AC}, "\xC3\xA9\xE2\x82\xAC"},
      {{0xD83D, 0xDE00}, "\xF0\x9F\x98\x80"},
      {{'x', 0xD83D}, "x\xEF\xBF\xBD"},
      {{0xDE00, 'y'}, "\xEF\xBF\xBDy"},
      {{0xD83D, 0xD83D, 0xDE00}, "\xEF\xBF\xBD\xF0\x9F\x98\x80"},
  };
  for (const Case& c : cases) EXPECT_EQ(utf8FromCfString(utf16String(c.utf16).get()), c.utf8);
}

TEST(CfText, AttributeNamesMustBeUtf8) {
  const CfRef<CFStringRef> name = cfStringFromUtf8("AXTitle");
  ASSERT_TRUE(name);
  EXPECT_EQ(utf8FromCfString(name.get()), "AXTitle");
  EXPECT_FALSE(cfStringFromUtf8("AX\xFFTitle"));
}

TEST(AttributeValue, ScalarsMapToTheirKinds) {
  ElementTable elements;
  EXPECT_TRUE(std::holds_alternative<NullValue>(attributeValueOf(nullptr, elements)));
  EXPECT_TRUE(std::holds_alternative<NullValue>(attributeValueOf(kCFNull, elements)));

  const CfRef<CFStringRef> text = cfStringFromUtf8("(null)");
  EXPECT_EQ(std::get<TextValue>(attributeValueOf(text.get(), elements)).utf8, "(null)");

  EXPECT_EQ(std::get<NumberValue>(attributeValueOf(kCFBooleanTrue, elements)).value, 1.0);
  EXPECT_EQ(std::get<NumberValue>(attributeValueOf(kCFBooleanFalse, elements)).value, 0.0);
  const double quarter = 0.25;
  const CfRef<CFNumberRef> number = adoptCf(CFNumberCreate(kCFAllocatorDefault, kCFNumberDoubleType, &quarter));
  EXPECT_EQ(std::get<NumberValue>(attributeValueOf(number.get(), elements)).value, 0.25);
}

TEST(AttributeValue, WrappedPointAndSizeAreGeometryOtherWrappedValuesAreDescribed) {
  ElementTable elements;
  const CGPoint point{-80.5, 10.2};
  const CfRef<AXValueRef> position = adoptCf(AXValueCreate(kAXValueTypeCGPoint, &point));
  const auto readPoint = std::get<PointValue>(attributeValueOf(position.get(), elements));
  EXPECT_EQ(readPoint.x, -80.5);
  EXPECT_EQ(readPoint.y, 10.2);

  const CGSize size{100.9, 50};
  const CfRef<AXValueRef> extent = adoptCf(AXValueCreate(kAXValueTypeCGSize, &size));
  const auto readSize = std::get<SizeValue>(attributeValueOf(extent.get(), elements));
  EXPECT_EQ(readSize.width, 100.9);
  EXPECT_EQ(readSize.height, 50);

  const CGRect rect{{1, 2}, {3, 4}};
  const CfRef<AXValueRef> frame = adoptCf(AXValueCreate(kAXValueTypeCGRect, &rect));
  EXPECT_FALSE(std::get<OtherValue>(attributeValueOf(frame.get(), elements)).description.empty());
}

TEST(AttributeValue, ListsOfElementsBecomeHandlesThatOutliveTheList) {
  ElementTable elements;
  EXPECT_TRUE(std::get<ElementListValue>(attributeValueOf(arrayOf({}).get(), elements)).elements.empty());

  CfRef<AXUIElementRef> first = adoptCf(AXUIElementCreateApplication(getpid()));
  CfRef<AXUIElementRef> second = adoptCf(AXUIElementCreateApplication(getppid()));
  CfRef<CFArrayRef> list = arrayOf({first.get(), second.get()});
  const ElementListValue read = std::get<ElementListValue>(attributeValueOf(list.get(), elements));
  ASSERT_EQ(read.elements.size(), 2u);
  const AXUIElementRef firstRef = first.get();
  const AXUIElementRef secondRef = second.get();
  list.reset();
  first.reset();
  second.reset();  // only the table holds the elements now
  EXPECT_EQ(elements.find(read.elements[0]), firstRef);
  EXPECT_EQ(elements.find(read.elements[1]), secondRef);
  EXPECT_EQ(CFGetTypeID(elements.find(read.elements[0])), AXUIElementGetTypeID());
}

TEST(AttributeValue, AListHoldingAnythingButElementsIsDescribedAndEntersNothing) {
  ElementTable elements;
  const CfRef<AXUIElementRef> element = adoptCf(AXUIElementCreateApplication(getpid()));
  const CfRef<CFStringRef> text = cfStringFromUtf8("not an element");
  const CfRef<CFArrayRef> mixed = arrayOf({element.get(), text.get()});
  EXPECT_TRUE(std::holds_alternative<OtherValue>(attributeValueOf(mixed.get(), elements)));
  EXPECT_EQ(elements.find(1), nullptr);
}

// A clock for readers that are never given a deadline.
class StillClock final : public Clock {
 public:
  uint64_t monotonicNanos() override { return 0; }
  double wallSeconds() override { return 0; }
};

TEST(MacAccessibility, HandlesNeverIssuedAndNamesThatAreNotUtf8FailWithoutAsking) {
  StillClock clock;
  MacAccessibility accessibility{clock};
  EXPECT_EQ(accessibility.copyAttribute(0, "AXRole").error, AX_INVALID_ELEMENT);
  EXPECT_EQ(accessibility.copyAttribute(12345, "AXRole").error, AX_INVALID_ELEMENT);
  const ElementHandle application = accessibility.applicationElement(getpid());
  EXPECT_NE(application, 0u);
  EXPECT_EQ(accessibility.copyAttribute(application, "AX\xC0Role").error, AX_ILLEGAL_ARGUMENT);
}

}  // namespace
}  // namespace uiprobe::platform::mac
