#pragma once
// One scripted AT-SPI object of the fake peer: what it reports and how it misbehaves.
//
// Interface and method names are written out here and in the replies rather than taken from
// the reader's headers, so a misspelt name on the reader's side shows up as an unanswered call.

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace uiprobe::testing {

// How the peer answers one call.
enum class Answer {
  normally,
  never,               // held without an answer (until FakeAtspiPeer::answerHeldCalls)
  withError,           // org.freedesktop.DBus.Error.Failed
  withWrongSignature,  // a lone boolean, which no AT-SPI reply carries
  byHangingUp,         // the peer closes the caller's connection
};

struct FakeExtents {
  int32_t x = 0;
  int32_t y = 0;
  int32_t width = 0;
  int32_t height = 0;
};

inline constexpr const char* FAKE_NULL_PATH = "/org/a11y/atspi/null";

struct FakeAccessible {
  uint32_t role = 0;             // AtspiRole
  std::vector<uint32_t> states;  // AtspiStateType indexes
  std::vector<std::string> interfaces{"org.a11y.atspi.Accessible"};
  std::string name;
  std::string description;
  std::string accessibleId;
  // Object paths served by the same application. GetChildAtIndex past the end gives the null
  // reference, as at-spi2-atk does.
  std::vector<std::string> children;
  std::optional<int32_t> childCount;  // what GetAll reports; the length of `children` when absent
  FakeExtents extents;
  std::string text;  // UTF-8; counted and cut in code points, as CharacterCount and GetText are
  // A CharacterCount sent as a double in place of the text's length (AT-SPI says int32).
  std::optional<double> misreportedCharacterCount;
  double value = 0;
  // The Action interface's names (NActions counts them; GetName gives one), or a misreported
  // count sent in place of their number.
  std::vector<std::string> actions;
  std::optional<double> misreportedActionCount;
  // What Collection.GetMatches finds below this object (nothing when empty), whatever the rule.
  std::string focusedMatch;
  // The Application interface's ToolkitName and Version (asked of the root only).
  std::string toolkitName;
  std::string toolkitVersion;
  std::map<std::string, Answer> answers;     // by method name ("GetRole", "Get", ...); "*" for all
  std::map<int32_t, Answer> answersAtIndex;  // GetChildAtIndex of one index, before `answers`
};

}  // namespace uiprobe::testing
