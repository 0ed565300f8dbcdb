/*
 * Checks how command-line arguments become a CommandLine: the defaults, number syntax, how options
 * consume values, and which of several settings wins. Most tests go through a small helper that
 * supplies the program name and then inspect the resulting options. The integer parsers are also
 * tested directly, since the numeric options depend on their strictness.
 */
#include "uiprobe/options.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

namespace uiprobe {
namespace {

CommandLine parse(std::vector<std::string> args) {
  // The parser receives the full argument vector with the program name first, so tests can list
  // just the real arguments.
  args.insert(args.begin(), "uiprobe");
  return parseArgs(args);
}

TEST(ParseArgs, NoArgumentsGiveTheDefaults) {
  const CommandLine line = parse({});
  EXPECT_FALSE(line.showUsage);
  EXPECT_EQ(line.options.format, "json");
  EXPECT_EQ(line.options.maxElements, 150);
  EXPECT_EQ(line.options.maxDepth, 6);
  EXPECT_EQ(line.options.excludeApps, std::set<std::string>{"Tavik"});
  EXPECT_FALSE(line.options.targetPid);
  EXPECT_FALSE(line.options.focusedApp);
}

TEST(ParseArgs, IntegerSyntaxAndWidths) {
  struct Case {
    std::string text;
    std::optional<int64_t> as64;
    std::optional<int32_t> as32;
  };
  // The whole text must be one optional sign followed by ASCII digits, so spaces, exponents,
  // prefixes and separators give no value. Leading zeros stay decimal. Out-of-range numbers are
  // rejected, not wrapped or clamped: 2147483648 is one past the 32-bit maximum, so parseInt64
  // returns it and parseInt32 returns nothing.
  const std::vector<Case> cases = {
      {"42", 42, 42},
      {"+7", 7, 7},
      {"-5", -5, -5},
      {"007", 7, 7},
      {"-0", 0, 0},
      {"", std::nullopt, std::nullopt},
      {"+", std::nullopt, std::nullopt},
      {"-", std::nullopt, std::nullopt},
      {"+-5", std::nullopt, std::nullopt},
      {"--5", std::nullopt, std::nullopt},
      {" 3", std::nullopt, std::nullopt},
      {"3 ", std::nullopt, std::nullopt},
      {"1e3", std::nullopt, std::nullopt},
      {"0x10", std::nullopt, std::nullopt},
      {"1_000", std::nullopt, std::nullopt},
      {"abc", std::nullopt, std::nullopt},
      {"\xd9\xa3", std::nullopt, std::nullopt},  // ARABIC-INDIC DIGIT THREE is not an ASCII digit
      {"2147483647", 2147483647, 2147483647},
      {"2147483648", 2147483648, std::nullopt},
      {"-2147483648", -2147483648LL, std::numeric_limits<int32_t>::min()},
      {"-2147483649", -2147483649LL, std::nullopt},
      {"9223372036854775807", std::numeric_limits<int64_t>::max(), std::nullopt},
      {"9223372036854775808", std::nullopt, std::nullopt},
      {"-9223372036854775808", std::numeric_limits<int64_t>::min(), std::nullopt},
      {"-9223372036854775809", std::nullopt, std::nullopt},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(parseInt64(c.text), c.as64) << '"' << c.text << '"';
    EXPECT_EQ(parseInt32(c.text), c.as32) << '"' << c.text << '"';
  }
}

TEST(ParseArgs, BadNumbersFallBackToTheDefaultNotTheEarlierValue) {
  // The second value is unreadable, so the result is the default 150 and not the earlier 50.
  EXPECT_EQ(parse({"--max-elements", "50", "--max-elements", "x"}).options.maxElements, 150);
  EXPECT_EQ(parse({"--max-elements", ""}).options.maxElements, 150);
  EXPECT_EQ(parse({"--max-elements", "1e3"}).options.maxElements, 150);
  // Negative limits are accepted as written; no clamping to zero happens here.
  EXPECT_EQ(parse({"--max-elements", "-5"}).options.maxElements, -5);
  EXPECT_EQ(parse({"--max-elements", "+7"}).options.maxElements, 7);
  EXPECT_EQ(parse({"--max-elements", "9223372036854775808"}).options.maxElements, 150);
  EXPECT_EQ(parse({"--max-depth", " 3"}).options.maxDepth, 6);
  EXPECT_EQ(parse({"--max-depth", "0"}).options.maxDepth, 0);
  // The default for the pid is no pid at all, so a bad value clears the earlier 42.
  EXPECT_FALSE(parse({"--target-pid", "42", "--target-pid", "abc"}).options.targetPid);
  // A pid has 32 bits, so a number that would fit 64 bits still counts as bad.
  EXPECT_FALSE(parse({"--target-pid", "2147483648"}).options.targetPid);
}

TEST(ParseArgs, ValueTakingOptionsTakeTheNextArgumentWhateverItIs) {
  // "--help" is consumed as the format's value and therefore never acts as a help request.
  const CommandLine formatHelp = parse({"--format", "--help"});
  EXPECT_FALSE(formatHelp.showUsage);
  EXPECT_EQ(formatHelp.options.format, "--help");
  EXPECT_EQ(parse({"--format"}).options.format, "json");
  EXPECT_EQ(parse({"--max-elements"}).options.maxElements, 150);
  // With nothing after it, the last option changes nothing and 9 survives, whereas an unreadable
  // value would have cleared it.
  EXPECT_EQ(parse({"--target-pid", "9", "--target-pid"}).options.targetPid, 9);
  // "--max-depth" swallows "--max-elements" as its value, which leaves "3" to be read as a bare
  // pid and the element limit at 150.
  EXPECT_EQ(parse({"--max-depth", "--max-elements", "3"}).options.maxElements, 150);
}

TEST(ParseArgs, BareNumbersArePidsAndTheLastPidWins) {
  EXPECT_EQ(parse({"1234"}).options.targetPid, 1234);
  EXPECT_EQ(parse({"-5"}).options.targetPid, -5);
  // A bare number and "--target-pid" write the same setting, so position alone decides between
  // them.
  EXPECT_EQ(parse({"12", "--target-pid", "34"}).options.targetPid, 34);
  EXPECT_EQ(parse({"--target-pid", "34", "56"}).options.targetPid, 56);
  // Text that is not entirely a number is ignored instead of yielding its leading digits.
  EXPECT_FALSE(parse({"12abc"}).options.targetPid);
}

TEST(ParseArgs, NamesMatchExactlyOnly) {
  // Unknown arguments are skipped without an error and without taking the next argument along.
  const Options opts = parse({"--Format", "text", "--format=text", "--max", "3", "--focused"}).options;
  EXPECT_EQ(opts.format, "json");
  EXPECT_EQ(opts.targetPid, 3);  // "3" was not taken as a value, so it is a bare pid
  EXPECT_FALSE(opts.focusedApp);
  EXPECT_TRUE(parse({"--focused-app"}).options.focusedApp);
}

TEST(ParseArgs, HelpStopsParsingWhateverCameBefore) {
  EXPECT_TRUE(parse({"-h"}).showUsage);
  // The settings before "--help" do not prevent the usage request, nor does the incomplete option
  // after it.
  EXPECT_TRUE(parse({"--format", "text", "--help", "--format"}).showUsage);
  EXPECT_FALSE(parse({"-H"}).showUsage);
}

TEST(ParseArgs, ExcludeAppsSplitsOnCommasAndKeepsPiecesAsWritten) {
  // An empty list replaces the default exclusion, which is how a caller excludes nothing.
  EXPECT_TRUE(parse({"--exclude-apps", ""}).options.excludeApps.empty());
  EXPECT_TRUE(parse({"--exclude-apps", ",,,"}).options.excludeApps.empty());
  EXPECT_EQ(parse({"--exclude-apps", ",Mail,,Notes,"}).options.excludeApps, (std::set<std::string>{"Mail", "Notes"}));
  // Spaces are not trimmed, so " B" differs from "B"; the repeated "A" collapses in the set.
  EXPECT_EQ(parse({"--exclude-apps", "A, B,A"}).options.excludeApps, (std::set<std::string>{"A", " B"}));
  // Each occurrence replaces the whole set instead of adding to it.
  EXPECT_EQ(parse({"--exclude-apps", "Mail", "--exclude-apps", "Notes"}).options.excludeApps,
            std::set<std::string>{"Notes"});
}

}  // namespace
}  // namespace uiprobe
