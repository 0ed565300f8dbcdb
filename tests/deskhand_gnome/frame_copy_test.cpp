#include "deskhand/platform/linux/gnome/pipewire_frame_copy.h"

#include <gtest/gtest.h>

#include <array>
#include <cstddef>
#include <vector>

namespace deskhand::platform::linuxdesk::gnome {
namespace {

TEST(ConvertToBgrx, PutsEachOrderInBlueGreenRedOrder) {
  // One pixel whose blue is 0xB0, green 0x60, red 0xE0, padding 0x0A, in each order's memory layout.
  struct Case {
    StreamPixelOrder order;
    std::array<uint8_t, 4> source;
    std::array<uint8_t, 4> expected;
  };
  const Case cases[] = {
      {StreamPixelOrder::Bgrx, {0xB0, 0x60, 0xE0, 0x0A}, {0xB0, 0x60, 0xE0, 0x0A}},
      {StreamPixelOrder::Rgbx, {0xE0, 0x60, 0xB0, 0x0A}, {0xB0, 0x60, 0xE0, 0xFF}},
      {StreamPixelOrder::Xrgb, {0x0A, 0xE0, 0x60, 0xB0}, {0xB0, 0x60, 0xE0, 0xFF}},
      {StreamPixelOrder::Xbgr, {0x0A, 0xB0, 0x60, 0xE0}, {0xB0, 0x60, 0xE0, 0xFF}},
  };
  for (const Case& c : cases) {
    // Three pixels: the loop must step through all of them, not just the first.
    std::vector<uint8_t> source;
    for (int i = 0; i < 3; ++i) source.insert(source.end(), c.source.begin(), c.source.end());
    std::vector<uint8_t> target(source.size(), 0);
    convertToBgrx(source.data(), target.data(), 3, c.order);
    for (std::ptrdiff_t i = 0; i < 3; ++i) {
      EXPECT_EQ(std::vector<uint8_t>(target.begin() + i * 4, target.begin() + i * 4 + 4),
                std::vector<uint8_t>(c.expected.begin(), c.expected.end()))
          << "order " << static_cast<int>(c.order) << " pixel " << i;
    }
  }
}

TEST(VisibleRect, TheCropClippedToTheFrameOrTheWholeFrame) {
  struct Case {
    std::optional<PixelRect> crop;
    PixelRect expected;
  };
  const Case cases[] = {
      {std::nullopt, {0, 0, 64, 48}},
      {PixelRect{8, 4, 16, 10}, {8, 4, 16, 10}},
      // Past the right and bottom edges, and before the left and top ones.
      {PixelRect{60, 40, 20, 20}, {60, 40, 4, 8}},
      {PixelRect{-5, -6, 10, 10}, {0, 0, 5, 4}},
      // Empty, or wholly outside: no usable crop, so the whole frame.
      {PixelRect{8, 4, 0, 10}, {0, 0, 64, 48}},
      {PixelRect{100, 100, 10, 10}, {0, 0, 64, 48}},
  };
  for (const Case& c : cases) {
    const PixelRect got = visibleRect(64, 48, c.crop);
    EXPECT_EQ(got.x, c.expected.x);
    EXPECT_EQ(got.y, c.expected.y);
    EXPECT_EQ(got.width, c.expected.width);
    EXPECT_EQ(got.height, c.expected.height);
  }
}

// A buffer as a stream might fill it: `offset` bytes before the first row, rows of `stride`
// bytes whose pixels carry their own coordinates (R = x, G = y, B = 0x5A), junk after each row.
struct FilledBuffer {
  std::vector<uint8_t> memory;
  StreamBuffer view() const { return {memory, offset, size, stride}; }
  uint32_t offset;
  uint32_t size;
  int32_t stride;
};

FilledBuffer fill(int width, int height, uint32_t offset, int32_t stride, uint32_t slack = 0) {
  FilledBuffer buffer{std::vector<uint8_t>(offset + stride * height + slack, 0xEE), offset,
                      static_cast<uint32_t>(stride * height), stride};
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      uint8_t* pixel = &buffer.memory[offset + y * stride + x * 4];
      pixel[0] = 0x5A;
      pixel[1] = static_cast<uint8_t>(y);
      pixel[2] = static_cast<uint8_t>(x);
      pixel[3] = 0;
    }
  }
  return buffer;
}

void expectCoordinates(const Image& image, int64_t left, int64_t top) {
  ASSERT_EQ(image.layout, PixelLayout::Bgrx);
  ASSERT_EQ(image.stride, image.width * 4);
  for (int64_t y = 0; y < image.height; ++y) {
    for (int64_t x = 0; x < image.width; ++x) {
      const uint8_t* pixel = image.pixels.get() + y * image.stride + x * 4;
      ASSERT_EQ(pixel[0], 0x5A) << x << "," << y;
      ASSERT_EQ(pixel[1], top + y) << x << "," << y;
      ASSERT_EQ(pixel[2], left + x) << x << "," << y;
    }
  }
}

TEST(CopyFrame, ReadsRowsAtTheChunksOffsetAndStride) {
  const FilledBuffer buffer = fill(10, 6, 24, 48);
  const std::optional<Image> image = copyFrame(buffer.view(), 10, 6, std::nullopt, StreamPixelOrder::Bgrx);
  ASSERT_TRUE(image);
  EXPECT_EQ(image->width, 10);
  EXPECT_EQ(image->height, 6);
  expectCoordinates(*image, 0, 0);
}

TEST(CopyFrame, DeliversOnlyTheCropRegion) {
  const FilledBuffer buffer = fill(10, 6, 0, 40);
  const std::optional<Image> image = copyFrame(buffer.view(), 10, 6, PixelRect{3, 2, 5, 4}, StreamPixelOrder::Bgrx);
  ASSERT_TRUE(image);
  EXPECT_EQ(image->width, 5);
  EXPECT_EQ(image->height, 4);
  expectCoordinates(*image, 3, 2);
}

TEST(CopyFrame, ConvertsWhileCopying) {
  FilledBuffer buffer = fill(4, 2, 0, 16);
  // Rewrite every pixel in R, G, B, X order.
  for (size_t i = 0; i < buffer.memory.size(); i += 4) std::swap(buffer.memory[i], buffer.memory[i + 2]);
  const std::optional<Image> image = copyFrame(buffer.view(), 4, 2, std::nullopt, StreamPixelOrder::Rgbx);
  ASSERT_TRUE(image);
  expectCoordinates(*image, 0, 0);
}

TEST(CopyFrame, AStrideOfZeroMeansPackedRows) {
  FilledBuffer buffer = fill(4, 3, 0, 16);
  buffer.stride = 0;
  const std::optional<Image> image = copyFrame(buffer.view(), 4, 3, std::nullopt, StreamPixelOrder::Bgrx);
  ASSERT_TRUE(image);
  expectCoordinates(*image, 0, 0);
}

TEST(CopyFrame, TheOffsetWrapsAtTheMappingsSize) {
  FilledBuffer buffer = fill(4, 3, 8, 16);
  buffer.offset += static_cast<uint32_t>(buffer.memory.size());
  const std::optional<Image> image = copyFrame(buffer.view(), 4, 3, std::nullopt, StreamPixelOrder::Bgrx);
  ASSERT_TRUE(image);
  expectCoordinates(*image, 0, 0);
}

TEST(CopyFrame, OwnsItsPixels) {
  FilledBuffer buffer = fill(4, 3, 0, 16);
  const std::optional<Image> first = copyFrame(buffer.view(), 4, 3, std::nullopt, StreamPixelOrder::Bgrx);
  ASSERT_TRUE(first);
  // The stream reuses its buffer for the next frame; the copy handed out must not change.
  std::fill(buffer.memory.begin(), buffer.memory.end(), 0);
  expectCoordinates(*first, 0, 0);
  const std::optional<Image> second = copyFrame(buffer.view(), 4, 3, std::nullopt, StreamPixelOrder::Bgrx);
  ASSERT_TRUE(second);
  EXPECT_NE(first->pixels.get(), second->pixels.get());
}

TEST(CopyFrame, RefusesBuffersWhoseRowsDoNotFit) {
  struct Case {
    const char* what;
    uint32_t offset;
    uint32_t size;
    int32_t stride;
    int64_t width;
    int64_t height;
    std::optional<PixelRect> crop;
  };
  // The mapping holds 8 + 3 rows of 32 bytes; the frame is 6 x 3 pixels (24 bytes a row).
  const Case cases[] = {
      {"an empty chunk", 8, 0, 32, 6, 3, std::nullopt},
      {"a chunk shorter than its rows", 8, 32 * 2 + 23, 32, 6, 3, std::nullopt},
      {"a chunk past the mapping's end", 16, 32 * 3, 32, 6, 3, std::nullopt},
      {"a stride shorter than a row", 8, 32 * 3, 20, 6, 3, std::nullopt},
      {"a negative stride", 8, 32 * 3, -32, 6, 3, std::nullopt},
      {"a frame without pixels", 8, 32 * 3, 32, 0, 3, std::nullopt},
      {"a frame taller than the chunk", 8, 32 * 3, 32, 6, 4, std::nullopt},
      {"a frame wider than the stride", 8, 32 * 3, 32, 9, 3, std::nullopt},
  };
  const std::vector<uint8_t> memory(8 + 32 * 3, 0);
  for (const Case& c : cases) {
    const StreamBuffer buffer{memory, c.offset, c.size, c.stride};
    EXPECT_FALSE(copyFrame(buffer, c.width, c.height, c.crop, StreamPixelOrder::Bgrx)) << c.what;
  }
  // The same mapping with a sound chunk is taken; the last row ends exactly at the chunk's end.
  EXPECT_TRUE(copyFrame(StreamBuffer{memory, 8, 32 * 2 + 24, 32}, 6, 3, std::nullopt, StreamPixelOrder::Bgrx));
  // A crop inside a short chunk reads only the rows it covers.
  EXPECT_TRUE(copyFrame(StreamBuffer{memory, 8, 32 + 24, 32}, 6, 3, PixelRect{0, 0, 6, 2}, StreamPixelOrder::Bgrx));
}

}  // namespace
}  // namespace deskhand::platform::linuxdesk::gnome
