#include "deskhand/platform/linux/gnome/text_route.h"

#include <gtest/gtest.h>

#include "deskhand/platform/linux/gnome/gnome_key_source.h"

namespace deskhand::platform::linuxdesk::gnome {
namespace {

// "Kind:count" per step, e.g. "K1 P3 K1".
std::string shape(const std::vector<TextStep>& steps) {
  std::string out;
  for (const TextStep& step : steps) {
    if (!out.empty()) out += ' ';
    out += (step.route == TextRoute::Paste ? "P" : "K") + std::to_string(step.characterCount);
  }
  return out;
}

TEST(PlanText, LayoutCharactersAreKeysymsAndRunsOfOthersOnePaste) {
  struct Case {
    std::vector<std::u16string> characters;
    const char* shape;
    std::string pasted;  // the pasted steps' texts, joined by '|'
  };
  const Case cases[] = {
      {{u"G", u"r", u"ü", u"ß", u"e", u",", u" ", u"世", u"界", u" ", u"👋"}, "K1 K1 P2 K1 K1 K1 P2 K1 P1", "üß|世界|👋"},
      {{u"a", u"\r\n", u"\t", u"~"}, "K1 K1 K1 K1", ""},  // line break, tab and US punctuation have keys
      {{u"e\u0301", u"x"}, "P1 K1", "e\u0301"},           // a combining mark is not on the layout
      {{u"\u0001", u"é"}, "K1 P1", "é"},                  // a control character types nothing, by keysyms
      {{u"\xd83d"}, "K1", ""},                            // an unpaired surrogate types nothing
      {{}, "", ""},
  };
  for (const Case& c : cases) {
    const auto steps = planText(c.characters, usLayoutHas);
    EXPECT_EQ(shape(steps), c.shape);
    std::string pasted;
    size_t covered = 0;
    for (const TextStep& step : steps) {
      EXPECT_EQ(step.firstCharacter, covered);
      covered += step.characterCount;
      if (step.route != TextRoute::Paste) continue;
      if (!pasted.empty()) pasted += '|';
      pasted += step.utf8;
    }
    EXPECT_EQ(covered, c.characters.size());
    EXPECT_EQ(pasted, c.pasted) << c.shape;
  }
}

TEST(PlanText, KeysymStepsCarryTheCharactersKeysyms) {
  const auto steps = planText({u"A", u"\n"}, usLayoutHas);
  ASSERT_EQ(steps.size(), 2u);
  EXPECT_EQ(steps[0].keysyms, std::vector<KeySymbol>{0x41});
  EXPECT_EQ(steps[1].keysyms, std::vector<KeySymbol>{0xff0d});
}

TEST(Utf8Of, EncodesEveryPlaneAndDropsUnpairedSurrogates) {
  EXPECT_EQ(utf8Of(u"aé世👋"), "aé世👋");
  EXPECT_EQ(utf8Of(std::u16string{u'a', 0xdc00, u'b', 0xd800}), "ab");
}

}  // namespace
}  // namespace deskhand::platform::linuxdesk::gnome
