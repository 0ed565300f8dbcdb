#include "uiprobe/platform/macos/number_text.h"

#import <Foundation/Foundation.h>

#include "uiprobe/platform/macos/cf_text.h"

namespace uiprobe::platform::mac {

std::string numberText(CFNumberRef number) {
  @autoreleasepool {
    // CFNumber and NSNumber are one object; the Foundation side describes it as NSNumber does.
    NSString* description = [(__bridge NSNumber*)number description];
    if (description == nil) return std::string();
    return utf8FromCfString((__bridge CFStringRef)description);
  }
}

}  // namespace uiprobe::platform::mac
