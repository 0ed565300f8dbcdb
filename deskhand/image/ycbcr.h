#pragma once
// Pictures as the planes a JPEG file codes: full-range (JFIF) YCbCr with 4:2:0 chroma.

#include <cstdint>
#include <memory>
#include <optional>

#include "deskhand/platform/screen.h"

namespace deskhand::image {

// Luma at width x height and the two chroma planes at half that each way, rounded up, in one
// buffer. The luma plane is laid out at even sides (lumaStride() x lumaRows()) because TurboJPEG
// reads it so for 4:2:0; an odd side's extra column or row repeats the last one.
class YCbCr420 {
 public:
  // Sides must lie within 1..MAX_INPUT_SIDE. Every sample is left unset.
  YCbCr420(int64_t width, int64_t height);

  int width() const { return width_; }
  int height() const { return height_; }
  int lumaStride() const { return width_ + width_ % 2; }
  int lumaRows() const { return height_ + height_ % 2; }
  int chromaWidth() const { return (width_ + 1) / 2; }
  int chromaHeight() const { return (height_ + 1) / 2; }

  uint8_t* luma() const { return bytes_.get(); }
  uint8_t* blueDifference() const { return luma() + static_cast<size_t>(lumaStride()) * lumaRows(); }
  uint8_t* redDifference() const { return blueDifference() + static_cast<size_t>(chromaWidth()) * chromaHeight(); }

  // Repeats the last luma column and row into the even sides' extra ones; called once the
  // width x height luma samples are written.
  void padLuma();

 private:
  int width_;
  int height_;
  std::unique_ptr<uint8_t[]> bytes_;
};

// `image` converted once, every 2 x 2 block of pixels sharing one chroma sample. Absent when the
// image is not readable.
std::optional<YCbCr420> toYCbCr420(const platform::Image& image);

}  // namespace deskhand::image
