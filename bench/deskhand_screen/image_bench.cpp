// Costs of the screenshot's image work at its usual size (a 1920 x 1080 display to the default
// 1456 x 819), and of one whole screenshot request served in process on the fake platform. The
// JPEG encode of a packed 1456 x 819 picture is the yardstick a whole request is measured by.
#include <benchmark/benchmark.h>

#include <sstream>

#include "deskhand/daemon.h"
#include "deskhand/image/base64.h"
#include "deskhand/image/jpeg.h"
#include "deskhand/image/scale.h"
#include "deskhand/image/ycbcr.h"
#include "deskhand/platform/fake/fake_platform.h"

#include <libyuv/convert_argb.h>
#include <libyuv/scale_argb.h>
#include <turbojpeg.h>

#ifdef HAVE_PIXMAN
#include <pixman.h>
#endif
#ifdef HAVE_SWSCALE
extern "C" {
#include <libavutil/log.h>
#include <libswscale/swscale.h>
}
#endif

namespace {

using deskhand::platform::Image;
using deskhand::platform::PixelLayout;

constexpr int SOURCE_WIDTH = 1920;
constexpr int SOURCE_HEIGHT = 1080;
constexpr int TARGET_WIDTH = 1456;
constexpr int TARGET_HEIGHT = 819;

// Something like a desktop: flat areas, gradients, and sharp text-like detail.
Image desktopLike(int width, int height) {
  std::vector<uint8_t> bytes(static_cast<size_t>(width) * height * 4);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      uint8_t* p = &bytes[(static_cast<size_t>(y) * width + x) * 4];
      const bool text = (y / 14) % 3 == 1 && ((x * 7 + y * 3) % 11 < 4);
      p[0] = text ? 20 : static_cast<uint8_t>(200 + x % 40);
      p[1] = text ? 20 : static_cast<uint8_t>(180 + y % 60);
      p[2] = text ? 30 : static_cast<uint8_t>((x < width / 3) ? 90 : 240);
      p[3] = 255;
    }
  }
  return deskhand::platform::makeImage(width, height, PixelLayout::Bgrx, std::move(bytes));
}

const Image& capturedDisplay() {
  static const Image image = desktopLike(SOURCE_WIDTH, SOURCE_HEIGHT);
  return image;
}

const deskhand::image::YCbCr420& scaledDisplayPlanes() {
  static const deskhand::image::YCbCr420 planes =
      *deskhand::image::scaleYCbCr420(*deskhand::image::toYCbCr420(capturedDisplay()), TARGET_WIDTH, TARGET_HEIGHT);
  return planes;
}

// The scaled display as packed pixels: what a JPEG encoder that converts colours itself takes.
const Image& scaledDisplay() {
  static const Image image = [] {
    const auto& planes = scaledDisplayPlanes();
    std::vector<uint8_t> packed(static_cast<size_t>(TARGET_WIDTH) * TARGET_HEIGHT * 4);
    libyuv::J420ToARGB(planes.luma(), planes.lumaStride(), planes.blueDifference(), planes.chromaWidth(),
                       planes.redDifference(), planes.chromaWidth(), packed.data(), TARGET_WIDTH * 4, TARGET_WIDTH,
                       TARGET_HEIGHT);
    return deskhand::platform::makeImage(TARGET_WIDTH, TARGET_HEIGHT, PixelLayout::Bgrx, std::move(packed));
  }();
  return image;
}

void BM_ConvertToYCbCr420(benchmark::State& state) {
  for (auto _ : state) {
    auto planes = deskhand::image::toYCbCr420(capturedDisplay());
    benchmark::DoNotOptimize(planes);
  }
}
BENCHMARK(BM_ConvertToYCbCr420)->Unit(benchmark::kMillisecond);

// Everything the daemon does to a capture before the JPEG encoder sees it.
void BM_ConvertAndScaleYCbCr420(benchmark::State& state) {
  for (auto _ : state) {
    auto scaled =
        deskhand::image::scaleYCbCr420(*deskhand::image::toYCbCr420(capturedDisplay()), TARGET_WIDTH, TARGET_HEIGHT);
    benchmark::DoNotOptimize(scaled);
  }
}
BENCHMARK(BM_ConvertAndScaleYCbCr420)->Unit(benchmark::kMillisecond);

// libyuv's packed-pixel scaler, passed over for its 127/128 gain (pictures come out ~1% darker).
void BM_ScaleLibyuvPacked(benchmark::State& state) {
  const Image& source = capturedDisplay();
  std::vector<uint8_t> target(TARGET_WIDTH * TARGET_HEIGHT * 4);
  for (auto _ : state) {
    libyuv::ARGBScale(source.pixels.get(), static_cast<int>(source.stride), SOURCE_WIDTH, SOURCE_HEIGHT, target.data(),
                      TARGET_WIDTH * 4, TARGET_WIDTH, TARGET_HEIGHT, libyuv::kFilterBox);
    benchmark::DoNotOptimize(target.data());
  }
}
BENCHMARK(BM_ScaleLibyuvPacked)->Unit(benchmark::kMillisecond);

#ifdef HAVE_PIXMAN
// pixman's separable convolution, Lanczos-3 sampling over a cubic reconstruction.
void BM_ScalePixmanLanczos3(benchmark::State& state) {
  const Image& source = capturedDisplay();
  std::vector<uint32_t> target(TARGET_WIDTH * TARGET_HEIGHT);
  const double sx = double(SOURCE_WIDTH) / TARGET_WIDTH;
  const double sy = double(SOURCE_HEIGHT) / TARGET_HEIGHT;
  int count = 0;
  pixman_fixed_t* params = pixman_filter_create_separable_convolution(
      &count, pixman_double_to_fixed(sx), pixman_double_to_fixed(sy), PIXMAN_KERNEL_CUBIC, PIXMAN_KERNEL_CUBIC,
      PIXMAN_KERNEL_LANCZOS3, PIXMAN_KERNEL_LANCZOS3, 4, 4);
  for (auto _ : state) {
    pixman_image_t* src = pixman_image_create_bits(
        PIXMAN_x8r8g8b8, SOURCE_WIDTH, SOURCE_HEIGHT,
        reinterpret_cast<uint32_t*>(const_cast<uint8_t*>(source.pixels.get())), static_cast<int>(source.stride));
    pixman_image_t* dst =
        pixman_image_create_bits(PIXMAN_x8r8g8b8, TARGET_WIDTH, TARGET_HEIGHT, target.data(), TARGET_WIDTH * 4);
    pixman_transform_t transform;
    pixman_transform_init_scale(&transform, pixman_double_to_fixed(sx), pixman_double_to_fixed(sy));
    pixman_image_set_transform(src, &transform);
    pixman_image_set_repeat(src, PIXMAN_REPEAT_PAD);
    pixman_image_set_filter(src, PIXMAN_FILTER_SEPARABLE_CONVOLUTION, params, count);
    pixman_image_composite32(PIXMAN_OP_SRC, src, nullptr, dst, 0, 0, 0, 0, 0, 0, TARGET_WIDTH, TARGET_HEIGHT);
    pixman_image_unref(src);
    pixman_image_unref(dst);
    benchmark::DoNotOptimize(target.data());
  }
  free(params);
}
BENCHMARK(BM_ScalePixmanLanczos3)->Unit(benchmark::kMillisecond)->Iterations(3);
#endif

#ifdef HAVE_SWSCALE
// libswscale's Lanczos, packed BGR0 to packed BGR0.
void BM_ScaleSwscaleLanczos(benchmark::State& state) {
  av_log_set_level(AV_LOG_QUIET);
  const Image& source = capturedDisplay();
  std::vector<uint8_t> target(TARGET_WIDTH * TARGET_HEIGHT * 4);
  SwsContext* context = sws_getContext(SOURCE_WIDTH, SOURCE_HEIGHT, AV_PIX_FMT_BGR0, TARGET_WIDTH, TARGET_HEIGHT,
                                       AV_PIX_FMT_BGR0, SWS_LANCZOS, nullptr, nullptr, nullptr);
  const uint8_t* sourcePlanes[1] = {source.pixels.get()};
  const int sourceStrides[1] = {static_cast<int>(source.stride)};
  uint8_t* targetPlanes[1] = {target.data()};
  const int targetStrides[1] = {TARGET_WIDTH * 4};
  for (auto _ : state) {
    sws_scale(context, sourcePlanes, sourceStrides, 0, SOURCE_HEIGHT, targetPlanes, targetStrides);
    benchmark::DoNotOptimize(target.data());
  }
  sws_freeContext(context);
}
BENCHMARK(BM_ScaleSwscaleLanczos)->Unit(benchmark::kMillisecond);
#endif

// The yardstick: TurboJPEG converting and subsampling packed pixels itself, as an encoder handed
// an ordinary picture does.
void BM_JpegEncodeDefaultFactor(benchmark::State& state) {
  const Image& picture = scaledDisplay();
  const int quality = deskhand::image::jpegQualityForFactor(deskhand::image::DEFAULT_COMPRESSION_FACTOR);
  tjhandle compressor = tjInitCompress();
  unsigned long bytes = 0;
  for (auto _ : state) {
    unsigned char* jpeg = nullptr;
    tjCompress2(compressor, picture.pixels.get(), TARGET_WIDTH, static_cast<int>(picture.stride), TARGET_HEIGHT,
                TJPF_BGRX, &jpeg, &bytes, TJSAMP_420, quality, 0);
    benchmark::DoNotOptimize(jpeg);
    tjFree(jpeg);
  }
  tjDestroy(compressor);
  state.counters["jpeg_bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_JpegEncodeDefaultFactor)->Unit(benchmark::kMillisecond);

// The daemon's encode: the same picture handed over as scaled planes.
void BM_JpegEncodeFromYCbCr420(benchmark::State& state) {
  size_t bytes = 0;
  for (auto _ : state) {
    auto jpeg = deskhand::image::encodeJpeg(scaledDisplayPlanes(), deskhand::image::DEFAULT_COMPRESSION_FACTOR);
    bytes = jpeg->size();
    benchmark::DoNotOptimize(jpeg);
  }
  state.counters["jpeg_bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_JpegEncodeFromYCbCr420)->Unit(benchmark::kMillisecond);

// An unscaled picture of that size (a `screenshot_region`) converted by libyuv, then encoded.
void BM_ConvertAndJpegEncodeUnscaled(benchmark::State& state) {
  for (auto _ : state) {
    auto jpeg = deskhand::image::encodeJpeg(*deskhand::image::toYCbCr420(scaledDisplay()),
                                            deskhand::image::DEFAULT_COMPRESSION_FACTOR);
    benchmark::DoNotOptimize(jpeg);
  }
}
BENCHMARK(BM_ConvertAndJpegEncodeUnscaled)->Unit(benchmark::kMillisecond);

void BM_Base64OfTheJpeg(benchmark::State& state) {
  const auto jpeg = *deskhand::image::encodeJpeg(scaledDisplayPlanes(), deskhand::image::DEFAULT_COMPRESSION_FACTOR);
  for (auto _ : state) {
    auto text = deskhand::image::encodeBase64(jpeg);
    benchmark::DoNotOptimize(text);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * jpeg.size()));
}
BENCHMARK(BM_Base64OfTheJpeg)->Unit(benchmark::kMillisecond);

// One `screenshot` request line in, one response line out, on the fake platform: everything
// of the daemon's own but the real capture (the fake hands over a ready picture).
void BM_ScreenshotRequestInProcess(benchmark::State& state) {
  deskhand::platform::fake::FakePlatform platform;
  deskhand::platform::Display display{1, SOURCE_WIDTH, SOURCE_HEIGHT, {0, 0, SOURCE_WIDTH, SOURCE_HEIGHT}, nullptr};
  platform.screen().setContent({{display}, {}});
  platform.screen().setImageMaker(
      [](const deskhand::platform::CaptureRequest&) { return std::optional(capturedDisplay()); });
  std::ostringstream out;
  deskhand::Responder responder(out);
  deskhand::Context context{platform, responder};
  deskhand::startUp(context);
  for (auto _ : state) {
    out.str("");
    deskhand::serveLine(context, R"({"action":"screenshot"})");
    benchmark::DoNotOptimize(out.tellp());
  }
}
BENCHMARK(BM_ScreenshotRequestInProcess)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
