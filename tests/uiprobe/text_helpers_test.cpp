/*
 * Covers the string helpers that other text output depends on: repairing UTF-8, cutting by
 * user-perceived characters, comparing names under canonical equivalence, and writing numbers. The
 * helpers are plain functions without shared state, so each test feeds literals and compares
 * results. Cutting repairs its input first, which ties the first two groups together.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "uiprobe/number_text.h"
#include "uiprobe/unicode.h"

namespace uiprobe {
namespace {

std::string repeat(std::string_view piece, int times) {
  std::string text;
  for (int i = 0; i < times; ++i) text += piece;
  return text;
}

// A subpart is the longest run of bytes that could still begin a valid sequence. E2 82 is such a
// run and gives one replacement, but ED cannot be followed by A0, so ED A0 80 gives three.
TEST(SanitizeUtf8, ReplacesEachMaximalIllFormedSubpart) {
  struct Case {
    std::string input;
    std::string expected;
  };
  const std::string R(REPLACEMENT_CHARACTER);
  const std::vector<Case> cases = {
      {"plain é 中 😀", "plain é 中 😀"},
      {std::string("nul\0inside", 10), std::string("nul\0inside", 10)},
      {"\xff", R},
      {"a\x80z", "a" + R + "z"},
      {"\xc0\xaf", R + R},                  // overlong: C0 never starts a sequence
      {"\xe0\x80\x80", R + R + R},          // overlong three-byte form
      {"\xed\xa0\x80", R + R + R},          // a surrogate
      {"\xf4\x90\x80\x80", R + R + R + R},  // above U+10FFFF
      {"\xe2\x82", R},                      // truncated: one subpart
      {"\xe2\x82z", R + "z"},
      {"\xf0\x9f\x98", R},  // emoji cut short at the end
  };
  for (const Case& c : cases) EXPECT_EQ(sanitizeUtf8(c.input), c.expected);
}

TEST(TakeGraphemes, CountsUserPerceivedCharacters) {
  const std::string flag = "\xF0\x9F\x87\xAB\xF0\x9F\x87\xB7";  // FR: two regional indicators
  // Man, woman and girl joined by zero-width joiners: five code points that count as one
  // character.
  const std::string family = "\xF0\x9F\x91\xA8\xE2\x80\x8D\xF0\x9F\x91\xA9\xE2\x80\x8D\xF0\x9F\x91\xA7";
  const std::string eAcute = "e\xCC\x81";  // e + combining acute
  EXPECT_EQ(takeGraphemes(repeat(flag, 3), 2).text, repeat(flag, 2));
  EXPECT_EQ(takeGraphemes(family + "x", 1).text, family);
  EXPECT_EQ(takeGraphemes(repeat(eAcute, 5), 4).text, repeat(eAcute, 4));
  // CR LF is a single grapheme cluster, so one character takes both bytes.
  EXPECT_EQ(takeGraphemes("\r\n\r\n", 1).text, "\r\n");

  const GraphemePrefix whole = takeGraphemes("abc", 3);
  EXPECT_EQ(whole.text, "abc");
  EXPECT_FALSE(whole.truncated);
  const GraphemePrefix cut = takeGraphemes("abcd", 3);
  EXPECT_EQ(cut.text, "abc");
  EXPECT_TRUE(cut.truncated);
  // With a limit of 0 any content counts as cut off, but an empty input has nothing to lose.
  EXPECT_TRUE(takeGraphemes("a", 0).truncated);
  EXPECT_FALSE(takeGraphemes("", 0).truncated);
}

TEST(TakeGraphemes, RepairsBeforeCounting) {
  const std::string R(REPLACEMENT_CHARACTER);
  // The literal is split because a hex escape would otherwise swallow the letters abc. Both bad
  // bytes become characters of their own and use up two of the three allowed.
  EXPECT_EQ(takeGraphemes("\xff\xfe"
                          "abc",
                          3)
                .text,
            R + R + "a");
}

TEST(CanonicallyEqual, ComparesInNfcAndCaseSensitively) {
  EXPECT_TRUE(canonicallyEqual("Caf\xC3\xA9", "Cafe\xCC\x81"));
  EXPECT_FALSE(canonicallyEqual("Tavik", "tavik"));
  EXPECT_FALSE(canonicallyEqual("Tavik", "Tavik "));
  // The fi ligature equals the two letters only under compatibility normalisation, which NFC does
  // not apply.
  EXPECT_FALSE(canonicallyEqual("\xEF\xAC\x81", "fi"));  // compatibility-only equivalence
}

TEST(NumberText, TimestampIsShortestPositionalWithAPoint) {
  EXPECT_EQ(timestampText(1700000000.0), "1700000000.0");
  EXPECT_EQ(timestampText(1700000000.25), "1700000000.25");
  EXPECT_EQ(timestampText(1700000000.123456), "1700000000.123456");
  EXPECT_EQ(timestampText(0.1), "0.1");
  EXPECT_EQ(timestampText(0.0), "0.0");
  // Small and large magnitudes are written out in full, without an exponent; numberDescription
  // below does use one for 1e300.
  EXPECT_EQ(timestampText(1e-7), "0.0000001");
  EXPECT_EQ(timestampText(1e21), "1000000000000000000000.0");
  EXPECT_EQ(timestampText(-2.5), "-2.5");
  // NaN and infinity have no positional form and become 0.0, whereas numberDescription names them.
  EXPECT_EQ(timestampText(std::nan("")), "0.0");
  EXPECT_EQ(timestampText(std::numeric_limits<double>::infinity()), "0.0");
}

TEST(NumberText, NumberDescriptionIsShortestRoundTrip) {
  EXPECT_EQ(numberDescription(1), "1");
  EXPECT_EQ(numberDescription(0), "0");
  EXPECT_EQ(numberDescription(0.5), "0.5");
  EXPECT_EQ(numberDescription(0.25), "0.25");
  EXPECT_EQ(numberDescription(0.1), "0.1");
  EXPECT_EQ(numberDescription(-3), "-3");
  EXPECT_EQ(numberDescription(1000000), "1000000");
  EXPECT_EQ(numberDescription(123.456), "123.456");
  EXPECT_EQ(numberDescription(1e300), "1e+300");
  EXPECT_EQ(numberDescription(std::nan("")), "nan");
  EXPECT_EQ(numberDescription(-std::numeric_limits<double>::infinity()), "-inf");
}

TEST(NumberText, IntegerForms) {
  EXPECT_EQ(integerText(0), "0");
  EXPECT_EQ(integerText(-80), "-80");
  // The minimum has no positive counterpart in int64_t, so negating it before writing the digits
  // would overflow.
  EXPECT_EQ(integerText(std::numeric_limits<int64_t>::min()), "-9223372036854775808");
}

}  // namespace
}  // namespace uiprobe
