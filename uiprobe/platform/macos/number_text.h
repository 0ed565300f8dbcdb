#pragma once
// A number object's own description, as the platform writes it.

#include <CoreFoundation/CoreFoundation.h>

#include <string>

namespace uiprobe::platform::mac {

// `number`'s description as an NSNumber gives it (the shortest digits of a 32-bit float, every
// digit of a 64-bit integer) in UTF-8; empty when there is none.
std::string numberText(CFNumberRef number);

}  // namespace uiprobe::platform::mac
