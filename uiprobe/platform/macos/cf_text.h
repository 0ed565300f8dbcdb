#pragma once
// Text across the Core Foundation boundary: CFString to UTF-8 and back.

#include <CoreFoundation/CoreFoundation.h>

#include <string>
#include <string_view>

#include "uiprobe/platform/macos/cf_ref.h"

namespace uiprobe::platform::mac {

// The UTF-8 form of `string`. CFStrings are UTF-16 and an application may hand over unpaired
// surrogates, which have no UTF-8 form: each becomes U+FFFD, so the result is always valid.
std::string utf8FromCfString(CFStringRef string);

// The platform's own description of `object` (CFCopyDescription) in UTF-8; empty when the
// platform gives none.
std::string cfDescription(CFTypeRef object);

// A CFString holding `utf8`; null when `utf8` is not valid UTF-8.
CfRef<CFStringRef> cfStringFromUtf8(std::string_view utf8);

}  // namespace uiprobe::platform::mac
