#include "deskhand/platform/macos/mac_screen.h"

#import <CoreFoundation/CoreFoundation.h>
#import <CoreGraphics/CoreGraphics.h>
#import <Foundation/Foundation.h>
#import <ScreenCaptureKit/ScreenCaptureKit.h>

#include <algorithm>
#include <chrono>
#include <limits>
#include <memory>
#include <new>
#include <optional>
#include <string>
#include <utility>

#include "deskhand/platform/macos/capture_settings.h"
#include "deskhand/platform/macos/mac_native_object.h"
#include "deskhand/platform/macos/mac_picture.h"
#include "deskhand/platform/macos/once_completion.h"

namespace deskhand::platform::mac {
namespace {

using ContentOnce = OnceCompletion<ShareableContentRef>;
using CaptureOnce = OnceCompletion<std::optional<Image>>;

// How long the waiting main thread blocks on the signal before it looks at its run loop again:
// short enough that an answer delivered through the main queue is not kept waiting noticeably.
constexpr auto RUN_LOOP_SLICE = std::chrono::milliseconds(5);
// Sources handled per look at the run loop, so a busy run loop cannot starve the deadline.
constexpr int MAX_SOURCES_PER_SLICE = 64;

std::string utf8Of(NSString* text) {
  const char* utf8 = text.UTF8String;  // nil text, or no UTF-8 form: no identifier
  return utf8 ? std::string(utf8) : std::string();
}

ShareableContentRef contentOf(SCShareableContent* content) API_AVAILABLE(macos(14.0)) {
  if (!content) return nullptr;
  try {
    auto converted = std::make_shared<ShareableContent>();
    for (SCDisplay* display in content.displays) {
      const CGRect frame = display.frame;
      converted->displays.push_back(Display{display.displayID, display.width, display.height,
                                            Rect{frame.origin.x, frame.origin.y, frame.size.width, frame.size.height},
                                            retainNative(display)});
    }
    for (SCRunningApplication* application in content.applications) {
      converted->applications.push_back(
          RunningApplication{utf8Of(application.bundleIdentifier), retainNative(application)});
    }
    return converted;
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}

// Starts one capture whose handler completes `once`; false when it could not be started (the
// caller then completes with nothing).
bool startCapture(const CaptureRequest& request, std::shared_ptr<CaptureOnce> once) API_AVAILABLE(macos(14.0)) {
  // NOTE: `once` is a value, never a reference: a block copies the objects it uses, but of a
  // reference it would keep only the reference, which would dangle once this returns.
  SCDisplay* display = nativeObject(request.display.native, [SCDisplay class]);
  const int64_t width = request.width;
  const int64_t height = request.height;
  if (!display || !isDeliverableSize(width, height)) return false;

  NSMutableArray<SCRunningApplication*>* excluded = [NSMutableArray array];
  for (const RunningApplication& application : request.excludedApplications) {
    SCRunningApplication* native = nativeObject(application.native, [SCRunningApplication class]);
    // Better no picture than one showing what the caller asked to keep out of it.
    if (!native) return false;
    [excluded addObject:native];
  }

  @try {
    SCContentFilter* filter = [[SCContentFilter alloc] initWithDisplay:display
                                                 excludingApplications:excluded
                                                      exceptingWindows:@[]];
    const CaptureSettings settings = captureSettingsOf(request);
    SCStreamConfiguration* configuration = [[SCStreamConfiguration alloc] init];
    configuration.width = settings.width;
    configuration.height = settings.height;
    if (settings.sourceRect) configuration.sourceRect = *settings.sourceRect;
    configuration.showsCursor = settings.showsCursor;
    configuration.capturesAudio = settings.capturesAudio;
    configuration.preservesAspectRatio = settings.preservesAspectRatio;
    [SCScreenshotManager captureImageWithFilter:filter
                                  configuration:configuration
                              completionHandler:^(CGImageRef image, NSError* error) {
                                (void)error;  // no image says all the caller needs
                                @autoreleasepool {
                                  once->complete(pictureOf(image, width, height));
                                }
                              }];
  } @catch (NSException* refused) {
    (void)refused;
    return false;
  }
  return true;
}

std::chrono::steady_clock::time_point steadyTimeOf(uint64_t monotonicNanos) {
  // MacClock's monotonic time is std::chrono::steady_clock's. A deadline beyond what its
  // signed count holds means "no deadline" (never reached in practice).
  using std::chrono::steady_clock;
  if (monotonicNanos > static_cast<uint64_t>(std::numeric_limits<int64_t>::max())) return steady_clock::time_point::max();
  return steady_clock::time_point{std::chrono::duration_cast<steady_clock::duration>(
      std::chrono::nanoseconds(static_cast<int64_t>(monotonicNanos)))};
}

void runMainRunLoopBriefly() {
  @autoreleasepool {
    for (int handled = 0; handled < MAX_SOURCES_PER_SLICE; ++handled) {
      if (CFRunLoopRunInMode(kCFRunLoopDefaultMode, 0, true) != kCFRunLoopRunHandledSource) return;
    }
  }
}

}  // namespace

MacScreen::MacScreen() {
  @autoreleasepool {
    // NOTE: a plain command-line process has no window-server connection until some CoreGraphics
    // display call makes one, and parts of ScreenCaptureKit assert on its absence.
    (void)CGMainDisplayID();
  }
}

void MacScreen::queryShareableContent(ContentCompletion done) {
  @autoreleasepool {
    auto once = std::make_shared<ContentOnce>(std::move(done));
    if (@available(macOS 14.0, *)) {
      @try {
        [SCShareableContent getShareableContentExcludingDesktopWindows:NO
                                                   onScreenWindowsOnly:YES
                                                     completionHandler:^(SCShareableContent* content, NSError* error) {
                                                       (void)error;  // no content says all the caller needs
                                                       @autoreleasepool {
                                                         once->complete(contentOf(content));
                                                       }
                                                     }];
      } @catch (NSException* refused) {
        (void)refused;
        once->complete(nullptr);
      }
    } else {
      once->complete(nullptr);
    }
  }
}

void MacScreen::captureImage(CaptureRequest request, CaptureCompletion done) {
  @autoreleasepool {
    auto once = std::make_shared<CaptureOnce>(std::move(done));
    if (@available(macOS 14.0, *)) {
      if (!startCapture(request, once)) once->complete(std::nullopt);
    } else {
      once->complete(std::nullopt);
    }
  }
}

bool MacScreen::waitForSignal(CompletionSignal& signal, uint64_t deadlineMonotonicNanos) {
  const auto deadline = steadyTimeOf(deadlineMonotonicNanos);
  const bool onMainThread = [NSThread isMainThread];
  for (;;) {
    if (signal.tryAcquire()) return true;
    const auto now = std::chrono::steady_clock::now();
    if (now >= deadline) return false;
    if (onMainThread) runMainRunLoopBriefly();
    // Slices also keep `now + slice` far from the end of the clock's range.
    if (signal.tryAcquireUntil(std::min(deadline, now + RUN_LOOP_SLICE))) return true;
  }
}

}  // namespace deskhand::platform::mac
