// The guardian's bookkeeping: what the daemon holds after a run of reports, and what putting
// it back releases, in which order.
#include "deskhand/platform/linux/guardian_ledger.h"

#include <gtest/gtest.h>

namespace deskhand::platform::linuxdesk::x11 {
namespace {

using Kind = GuardianMessage::Kind;
using Codes = std::vector<uint8_t>;
using Bindings = std::vector<std::pair<uint8_t, uint32_t>>;

// Each call starts from an empty ledger and applies the reports in the order listed, which decides
// the result: Bind 8 then Unbind 8 leaves nothing to give back.
ReleasePlan planAfter(std::initializer_list<GuardianMessage> reports) {
  GuardianLedger ledger;
  for (const GuardianMessage& report : reports) ledger.apply(report);
  return ledger.takeReleasePlan();
}

// Keys and buttons come back as two separate lists, each with the newest press first. Pressing 37,
// 50 and 38 gives {38, 50, 37}, so a chord comes apart in the reverse of the order it was built
// in, and keys pressed first to modify the others go up last.
TEST(GuardianLedger, ReleasesWhatIsStillHeldLastPressedFirst) {
  struct Case {
    const char* name;
    std::initializer_list<GuardianMessage> reports;
    Codes keys;
    Codes buttons;
  };
  // A code is either held or not, with no count of presses: 111 pressed twice is listed once, and
  // an up without a down changes nothing. Keys and buttons have separate number spaces, so KeyUp 9
  // clears key 9 while button 9 stays held. Forget drops what came before it, and only the later
  // press of 38 is left.
  const Case cases[] = {
      {"nothing", {}, {}, {}},
      {"typed keys are not held",
       {{Kind::KeyDown, 38}, {Kind::KeyUp, 38}, {Kind::KeyDown, 39}, {Kind::KeyUp, 39}},
       {},
       {}},
      {"a held chord", {{Kind::KeyDown, 37}, {Kind::KeyDown, 50}, {Kind::KeyDown, 38}}, {38, 50, 37}, {}},
      {"released in between", {{Kind::KeyDown, 37}, {Kind::KeyDown, 38}, {Kind::KeyUp, 37}}, {38}, {}},
      {"pressed twice, held once", {{Kind::KeyDown, 111}, {Kind::KeyDown, 111}}, {111}, {}},
      {"a release of what was never pressed", {{Kind::KeyUp, 40}, {Kind::ButtonUp, 1}}, {}, {}},
      {"a drag cut short", {{Kind::ButtonDown, 1}}, {}, {1}},
      {"buttons apart from keys",
       {{Kind::ButtonDown, 1}, {Kind::KeyDown, 64}, {Kind::ButtonDown, 3}, {Kind::ButtonUp, 1}},
       {64},
       {3}},
      {"a button and a key with the same number",
       {{Kind::ButtonDown, 9}, {Kind::KeyDown, 9}, {Kind::KeyUp, 9}},
       {},
       {9}},
      {"a new server forgets",
       {{Kind::KeyDown, 37}, {Kind::ButtonDown, 1}, {Kind::Forget}, {Kind::KeyDown, 38}},
       {38},
       {}},
  };
  for (const Case& c : cases) {
    const ReleasePlan plan = planAfter(c.reports);
    EXPECT_EQ(plan.keys, c.keys) << c.name;
    EXPECT_EQ(plan.buttons, c.buttons) << c.name;
    // None of these cases sends a Bind, so a keycode here would mean that key or button reports
    // had leaked into the borrowed bindings.
    EXPECT_TRUE(plan.keycodes.empty()) << c.name;
  }
}

// Bindings are held per keycode, together with the value last bound to it. A second Bind of 8
// replaces 0x1004e00 with 0x1004e07 instead of adding an entry, and Unbind needs only the keycode.
// Unbinding twice is harmless to the ledger.
TEST(GuardianLedger, BorrowedKeycodesUntilGivenBack) {
  struct Case {
    const char* name;
    std::initializer_list<GuardianMessage> reports;
    Bindings keycodes;
  };
  const Case cases[] = {
      {"bound", {{Kind::Bind, 8, 0x1004e00}, {Kind::Bind, 93, 0xdf}}, {{8, 0x1004e00}, {93, 0xdf}}},
      {"given back", {{Kind::Bind, 8, 0x1004e00}, {Kind::Bind, 93, 0xdf}, {Kind::Unbind, 8}}, {{93, 0xdf}}},
      {"bound again in the next chunk", {{Kind::Bind, 8, 0x1004e00}, {Kind::Bind, 8, 0x1004e07}}, {{8, 0x1004e07}}},
      {"given back twice", {{Kind::Bind, 8, 1}, {Kind::Unbind, 8}, {Kind::Unbind, 8}}, {}},
      {"a new server forgets", {{Kind::Bind, 8, 1}, {Kind::Forget}, {Kind::Bind, 97, 2}}, {{97, 2}}},
  };
  for (const Case& c : cases) EXPECT_EQ(planAfter(c.reports).keycodes, c.keycodes) << c.name;
}

TEST(GuardianLedger, TakingThePlanEmptiesTheLedgerButKeepsTheOwner) {
  GuardianLedger ledger;
  // Before an Owner report the plan's owner tests false, so a plan can be taken from a ledger that
  // was never told its owner.
  EXPECT_FALSE(ledger.takeReleasePlan().owner);
  for (const GuardianMessage& report :
       {GuardianMessage{Kind::Owner, 0, 0x400001}, GuardianMessage{Kind::KeyDown, 50},
        GuardianMessage{Kind::ButtonDown, 2}, GuardianMessage{Kind::Bind, 8, 7}, GuardianMessage{Kind::ReleaseNow}}) {
    ledger.apply(report);
  }
  // ReleaseNow was the last report applied, yet everything is still held: the report itself
  // releases nothing, and only taking the plan empties the ledger.
  EXPECT_TRUE(ledger.holdsAny());
  const ReleasePlan first = ledger.takeReleasePlan();
  EXPECT_FALSE(first.empty());
  EXPECT_EQ(first.owner, 0x400001u);
  EXPECT_FALSE(ledger.holdsAny());
  // What the daemon does after the signal (a press already on its way) is released at its end.
  ledger.apply({Kind::KeyDown, 51});
  // Key 50, button 2 and the binding of keycode 8 went out with the first plan and must not be
  // released again, so only the later press of 51 appears.
  const ReleasePlan second = ledger.takeReleasePlan();
  EXPECT_EQ(second.keys, Codes{51});
  EXPECT_TRUE(second.buttons.empty());
  EXPECT_TRUE(second.keycodes.empty());
  EXPECT_EQ(second.owner, 0x400001u);
  // Nothing was reported since the second plan, and the earlier Owner report does not count as
  // something to release.
  EXPECT_TRUE(ledger.takeReleasePlan().empty());
}

// The layout is the kind in byte 0, the code in byte 1, two zero bytes, then the value with its
// lowest byte first: 0x1010ffff travels as ff ff 10 10.
TEST(GuardianMessage, TravelsAsEightBytes) {
  const GuardianMessage sent{Kind::Bind, 248, 0x1010ffff};
  const auto bytes = sent.encode();
  EXPECT_EQ(bytes, (GuardianMessage::Bytes{5, 248, 0, 0, 0xff, 0xff, 0x10, 0x10}));
  const auto received = GuardianMessage::decode(bytes.data(), bytes.size());
  ASSERT_TRUE(received);
  EXPECT_EQ(received->kind, Kind::Bind);
  EXPECT_EQ(received->code, 248);
  EXPECT_EQ(received->value, 0x1010ffffu);

  // One byte short is refused outright, not read as a message with a partial value.
  EXPECT_FALSE(GuardianMessage::decode(bytes.data(), 7));
  // The kind byte is checked at both ends of its range: 0 and 11 are refused, while 10, which is
  // Done, is still accepted.
  const uint8_t unknown[8] = {0, 1, 0, 0, 0, 0, 0, 0};
  EXPECT_FALSE(GuardianMessage::decode(unknown, 8));
  const uint8_t pastTheLast[8] = {11, 1, 0, 0, 0, 0, 0, 0};
  EXPECT_FALSE(GuardianMessage::decode(pastTheLast, 8));
  const uint8_t done[8] = {10, 0, 0, 0, 0, 0, 0, 0};
  EXPECT_EQ(GuardianMessage::decode(done, 8)->kind, Kind::Done);
}

}  // namespace
}  // namespace deskhand::platform::linuxdesk::x11
