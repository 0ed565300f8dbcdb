// The root-window marks of borrowed keycodes: what a property value (anyone may write it) is
// read as, and which marks belong to a daemon that is gone.
#include "deskhand/platform/linux/x11_borrow_marks.h"

#include <gtest/gtest.h>

#include <set>

namespace deskhand::platform::linuxdesk::x11 {
namespace {

using Marks = std::vector<BorrowMark>;

TEST(BorrowMarks, PropertyValuesAreTriples) {
  struct Case {
    const char* name;
    std::vector<uint32_t> values;
    Marks marks;
  };
  const Case cases[] = {
      {"empty", {}, {}},
      {"two", {0x400001, 8, 0x1004e00, 0x600001, 255, 0xdf}, {{0x400001, 8, 0x1004e00}, {0x600001, 255, 0xdf}}},
      {"an incomplete last triple", {0x400001, 93, 1, 0x400001, 97}, {{0x400001, 93, 1}}},
      {"keycodes outside 8..255", {1, 7, 1, 1, 256, 1, 1, 0xffffffff, 1, 1, 8, 2}, {{1, 8, 2}}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(parseBorrowMarks(c.values.data(), c.values.size()), c.marks) << c.name;
  }
  const Marks marks{{0x400001, 8, 0x1004e00}, {0x600001, 93, 0xdf}};
  const std::vector<uint32_t> values = encodeBorrowMarks(marks);
  EXPECT_EQ(values, (std::vector<uint32_t>{0x400001, 8, 0x1004e00, 0x600001, 93, 0xdf}));
  EXPECT_EQ(parseBorrowMarks(values.data(), values.size()), marks);
}

TEST(BorrowMarks, OrphansAreTheMarksOfOwnersThatAreGone) {
  const Marks marks{{1, 8, 10}, {2, 93, 20}, {1, 97, 11}, {3, 103, 30}};
  std::multiset<uint32_t> asked;
  const OrphanSplit split = splitOrphans(marks, [&](uint32_t owner) {
    asked.insert(owner);
    return owner == 2;
  });
  EXPECT_EQ(split.orphans, (Marks{{1, 8, 10}, {1, 97, 11}, {3, 103, 30}}));
  EXPECT_EQ(split.kept, (Marks{{2, 93, 20}}));
  EXPECT_EQ(asked, (std::multiset<uint32_t>{1, 2, 3}));  // each owner once
}

}  // namespace
}  // namespace deskhand::platform::linuxdesk::x11
