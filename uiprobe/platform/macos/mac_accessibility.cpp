#include "uiprobe/platform/macos/mac_accessibility.h"

#include <ApplicationServices/ApplicationServices.h>

#include <algorithm>

#include "uiprobe/platform/macos/attribute_value.h"
#include "uiprobe/platform/macos/cf_text.h"

namespace uiprobe::platform::mac {

float messagingTimeoutSeconds(uint64_t nanos) {
  // 0 would restore the system's default of seconds; a request needs a few ms to be answered at all.
  return static_cast<float>(std::max(nanos, MIN_MESSAGING_TIMEOUT_NS)) / 1e9f;
}

void MacAccessibility::limitRequestWait(uint64_t nanos) {
  if (systemWide_) return;  // once per run
  systemWide_ = adoptCf(AXUIElementCreateSystemWide());
  // On the system-wide element the timeout is the one every element of this process uses.
  if (systemWide_) AXUIElementSetMessagingTimeout(systemWide_.get(), messagingTimeoutSeconds(nanos));
}

ElementHandle MacAccessibility::applicationElement(int32_t pid) {
  // The first request of a run comes after this: a target that stops answering must not hold
  // one request past the run's end.
  if (runDeadline_) {
    const uint64_t now = clock_.monotonicNanos();
    limitRequestWait(*runDeadline_ > now ? *runDeadline_ - now : 0);
  }
  try {
    return elements_.adopt(adoptCf(AXUIElementCreateApplication(static_cast<pid_t>(pid))));
  } catch (...) {
    // Only memory exhaustion: 0 is never a handle, so every read on it fails.
    return 0;
  }
}

AttributeResult MacAccessibility::copyAttribute(ElementHandle element, std::string_view attribute) {
  try {
    const AXUIElementRef target = elements_.find(element);
    if (target == nullptr) return AttributeResult{AX_INVALID_ELEMENT, NullValue{}};
    const CfRef<CFStringRef> name = cfStringFromUtf8(attribute);
    if (!name) return AttributeResult{AX_ILLEGAL_ARGUMENT, NullValue{}};

    CFTypeRef copied = nullptr;
    const AXError error = AXUIElementCopyAttributeValue(target, name.get(), &copied);
    // The slot is the caller's only on success; on failure it is left alone.
    if (error != kAXErrorSuccess) return AttributeResult{static_cast<int32_t>(error), NullValue{}};
    const CfRef<CFTypeRef> value = adoptCf(copied);
    return AttributeResult{AX_SUCCESS, attributeValueOf(value.get(), elements_)};
  } catch (...) {
    // Only memory exhaustion (a huge text or list): the read fails like any other.
    return AttributeResult{AX_FAILURE, NullValue{}};
  }
}

}  // namespace uiprobe::platform::mac
