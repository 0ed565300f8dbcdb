#pragma once
// Copied attribute values in the platform interface's terms.

#include <CoreFoundation/CoreFoundation.h>

#include "uiprobe/platform/accessibility.h"
#include "uiprobe/platform/macos/element_table.h"

namespace uiprobe::platform::mac {

// What `value` (borrowed; may be null) holds: a string as text; a number as a number with the
// platform's description of it; a boolean as the number 1 or 0; a wrapped point or size as such; a list of elements as
// their handles, each element entered into `elements`; null or NSNull as NullValue; anything else (attributed strings,
// single elements, lists of other things, other wrapped geometry) by its description.
AttributeValue attributeValueOf(CFTypeRef value, ElementTable& elements);

}  // namespace uiprobe::platform::mac
