// Text helpers: UTF-8 repair, the white-space trim, grapheme clusters, UTF-16, lower-casing.
#include <gtest/gtest.h>

#include "deskhand/unicode_text.h"

namespace deskhand {
namespace {

TEST(RepairUtf8, ReplacesEachMaximalIllFormedSubpart) {
  const std::string R = "\xEF\xBF\xBD";
  const std::vector<std::pair<std::string, std::optional<std::string>>> cases{
      {"plain \xC3\xA9\xF0\x9F\x98\x80", std::nullopt},
      {"a\xFF"
       "b",
       "a" + R + "b"},
      {"\xC0\xAF", R + R},                  // overlong slash: two bad bytes
      {"\xE0\x80\x80", R + R + R},          // overlong
      {"\xED\xA0\x80", R + R + R},          // encoded surrogate
      {"\xF4\x90\x80\x80", R + R + R + R},  // beyond U+10FFFF
      {"\xE2\x82", R},                      // truncated at the end: one subpart
      {"\xE2\x82x", R + "x"},
      {"\xF0\x9F\x98", R},
      {"\x80\x80", R + R},
  };
  for (const auto& [bytes, repaired] : cases) EXPECT_EQ(repairUtf8(bytes), repaired) << bytes;
}

TEST(TrimWhitespace, RemovesTheUnicodeWhiteSpaceSetOnly) {
  const std::vector<std::pair<std::string, std::string>> cases{
      {" \t\r\n\x0B\x0C"
       "a b"
       " \t",
       "a b"},
      {"\xC2\x85\xC2\xA0\xE1\x9A\x80\xE2\x80\x80\xE2\x80\x8A\xE2\x80\xAF\xE2\x81\x9F\xE3\x80\x80x\xE2\x80\xA8\xE2\x80"
       "\xA9",
       "x"},
      {"\xE2\x80\x8Bx\xEF\xBB\xBF", "\xE2\x80\x8Bx\xEF\xBB\xBF"},  // zero-width space and BOM stay
      {"\xE1\xA0\x8Ex", "\xE1\xA0\x8Ex"},                          // Mongolian vowel separator is no space
      {"\x1C\x1Dx", "\x1C\x1Dx"},                                  // information separators stay
      {"   ", ""},
      {"", ""},
      {"\xC3\xA9", "\xC3\xA9"},
  };
  for (const auto& [text, trimmed] : cases) EXPECT_EQ(trimWhitespace(text), trimmed) << text;
}

TEST(GraphemeClusters, SplitsUserPerceivedCharacters) {
  using Parts = std::vector<std::string_view>;
  EXPECT_EQ(graphemeClusters(""), Parts{});
  EXPECT_EQ(graphemeClusters("e\xCC\x81x"), (Parts{"e\xCC\x81", "x"}));
  EXPECT_EQ(graphemeClusters("\r\n\n\r"), (Parts{"\r\n", "\n", "\r"}));
  EXPECT_EQ(graphemeClusters("\xF0\x9F\x91\x8D\xF0\x9F\x8F\xBD!"), (Parts{"\xF0\x9F\x91\x8D\xF0\x9F\x8F\xBD", "!"}));
  EXPECT_EQ(graphemeClusters("\xF0\x9F\x87\xAB\xF0\x9F\x87\xB7\xF0\x9F\x87\xA9"),
            (Parts{"\xF0\x9F\x87\xAB\xF0\x9F\x87\xB7", "\xF0\x9F\x87\xA9"}));  // a flag, then a lone indicator
  EXPECT_EQ(graphemeClusters("\xEA\xB0\x81\xE1\x84\x80\xE1\x85\xA1\xE1\x86\xA8"),
            (Parts{"\xEA\xB0\x81", "\xE1\x84\x80\xE1\x85\xA1\xE1\x86\xA8"}));  // precomposed and jamo Hangul
}

TEST(ToUtf16, EncodesSurrogatePairs) {
  EXPECT_EQ(toUtf16("a\xC3\xA9\xE4\xB8\xAD\xF0\x9F\x98\x80"), (std::u16string{u'a', 0xE9, 0x4E2D, 0xD83D, 0xDE00}));
}

TEST(LowerCase, FullDefaultMapping) {
  const std::vector<std::pair<std::string, std::string>> cases{
      {"ENTER", "enter"},
      {"PageDown", "pagedown"},
      {"\xC3\x89\xC3\x85", "\xC3\xA9\xC3\xA5"},  // ÉÅ
      {"\xC4\xB0", "i\xCC\x87"},                 // İ keeps its dot
      {"\xD0\x96", "\xD0\xB6"},                  // Ж
      {"\xC7\x85", "\xC7\x86"},                  // titlecase Dž
      {"\xE1\xBA\x9E", "\xC3\x9F"},              // capital sharp s
      {"\xF0\x90\x90\x80", "\xF0\x90\x90\xA8"},  // Deseret, outside the BMP
      {"\xC3\x9F 1!", "\xC3\x9F 1!"},            // nothing to lower
  };
  for (const auto& [text, lowered] : cases) EXPECT_EQ(lowerCase(text), lowered) << text;
}

}  // namespace
}  // namespace deskhand
