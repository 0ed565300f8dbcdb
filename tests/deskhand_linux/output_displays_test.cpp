#include "deskhand/platform/linux/output_displays.h"

#include <gtest/gtest.h>

namespace deskhand::platform::linuxdesk {
namespace {

TEST(OutputDisplays, IdsFollowNamesAndNeverCollide) {
  // The same name gives the same id in every query; a repeated name (two outputs whose names
  // hash alike) steps aside to the next free id.
  EXPECT_EQ(displayIdForName("Meta-0"), displayIdForName("Meta-0"));
  EXPECT_NE(displayIdForName("Meta-0"), displayIdForName("Meta-1"));
  EXPECT_EQ(displayIdForName(""), 2166136261u);  // FNV-1a's offset basis: the rule is fixed
  const auto ids = displayIdsForNames({"HEADLESS-1", "HEADLESS-1", "HEADLESS-2"});
  ASSERT_EQ(ids.size(), 3u);
  EXPECT_EQ(ids[0], displayIdForName("HEADLESS-1"));
  EXPECT_EQ(ids[1], ids[0] + 1);
  EXPECT_EQ(ids[2], displayIdForName("HEADLESS-2"));
}

TEST(OutputDisplays, TheDisplayAtTheOriginComesFirst) {
  std::vector<Display> displays(3);
  displays[0].frame = Rect{1280, 0, 1024, 768};
  displays[1].frame = Rect{-800, 0, 800, 600};
  displays[2].frame = Rect{0, 0, 1280, 720};
  for (size_t i = 0; i < displays.size(); ++i) displays[i].displayID = static_cast<uint32_t>(i);
  putMainDisplayFirst(displays, [](const Display& d) -> const Display& { return d; });
  EXPECT_EQ(displays[0].displayID, 2u);
  EXPECT_EQ(displays[1].displayID, 0u);  // the others keep their order
  EXPECT_EQ(displays[2].displayID, 1u);
}

}  // namespace
}  // namespace deskhand::platform::linuxdesk
