#include "deskhand/platform/macos/mac_native_object.h"

namespace deskhand::platform::mac {

std::shared_ptr<const void> retainNative(id object) {
  if (!object) return nullptr;
  // The last copy may go on any thread (the cache on the main one, a capture on a platform
  // queue); a release may autorelease, so it gets a pool of its own.
  return std::shared_ptr<const void>(CFBridgingRetain(object), [](const void* retained) {
    @autoreleasepool {
      CFRelease(retained);
    }
  });
}

id nativeObject(const std::shared_ptr<const void>& native, Class expected) {
  if (!native) return nil;
  id object = (__bridge id)native.get();
  return [object isKindOfClass:expected] ? object : nil;
}

}  // namespace deskhand::platform::mac
