#pragma once
// Ownership of Core Foundation style references (CGEventRef, CGContextRef, ...): released with
// CFRelease when the owner goes, on every path.

#include <CoreFoundation/CoreFoundation.h>

#include <memory>
#include <type_traits>

namespace deskhand::platform::mac {

template <typename Ref>
struct CFReleaser {
  void operator()(Ref ref) const noexcept { CFRelease(ref); }
};

// Takes over a reference from a Create or Copy call; null stays null.
template <typename Ref>
using CFOwned = std::unique_ptr<std::remove_pointer_t<Ref>, CFReleaser<Ref>>;

}  // namespace deskhand::platform::mac
