#include "uiprobe/platform/macos/mac_workspace.h"

#import <AppKit/AppKit.h>

#include "uiprobe/platform/macos/cf_text.h"

namespace uiprobe::platform::mac {
namespace {

std::optional<std::string> utf8Of(NSString* text) {
  if (text == nil) return std::nullopt;
  // Not UTF8String: it gives NULL for a name holding an unpaired surrogate.
  return utf8FromCfString((__bridge CFStringRef)text);
}

RunningApplication describe(NSRunningApplication* application) {
  RunningApplication described;
  described.pid = application.processIdentifier;
  described.localizedName = utf8Of(application.localizedName);
  described.bundleIdentifier = utf8Of(application.bundleIdentifier);
  return described;
}

}  // namespace

std::vector<RunningApplication> MacWorkspace::runningApplications() {
  @autoreleasepool {
    std::vector<RunningApplication> applications;
    for (NSRunningApplication* application in NSWorkspace.sharedWorkspace.runningApplications) {
      applications.push_back(describe(application));
    }
    return applications;
  }
}

std::optional<RunningApplication> MacWorkspace::frontmostApplication() {
  @autoreleasepool {
    NSRunningApplication* front = NSWorkspace.sharedWorkspace.frontmostApplication;
    if (front == nil) return std::nullopt;
    return describe(front);
  }
}

}  // namespace uiprobe::platform::mac
