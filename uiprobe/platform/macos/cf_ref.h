#pragma once
// Ownership of Core Foundation objects: a CfRef releases what it holds when it goes, so no
// path out of a function (early return, exception) leaks or double-releases.

#include <CoreFoundation/CoreFoundation.h>

#include <memory>
#include <type_traits>

namespace uiprobe::platform::mac {

struct CfReleaser {
  void operator()(CFTypeRef object) const noexcept { CFRelease(object); }
};

// `Ref` is a CF reference type (CFStringRef, AXUIElementRef, CFTypeRef...).
template <typename Ref>
using CfRef = std::unique_ptr<std::remove_pointer_t<Ref>, CfReleaser>;

// Takes over a reference the caller owns (the result of a Create or Copy call); null stays null.
template <typename Ref>
CfRef<Ref> adoptCf(Ref object) {
  return CfRef<Ref>(object);
}

// A reference of one's own to a borrowed object (one got from a Get call); null stays null.
template <typename Ref>
CfRef<Ref> retainCf(Ref object) {
  if (object == nullptr) return CfRef<Ref>();
  return CfRef<Ref>(static_cast<Ref>(CFRetain(object)));
}

}  // namespace uiprobe::platform::mac
