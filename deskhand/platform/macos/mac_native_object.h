#pragma once
// Objective-C objects (SCDisplay, SCRunningApplication) carried through the core's
// backend-private `native` slots: a strong reference that the last copy releases.
// Include from Objective-C++ only.

#import <Foundation/Foundation.h>

#include <memory>

namespace deskhand::platform::mac {

// Holds a strong reference to `object`; null for nil.
std::shared_ptr<const void> retainNative(id object);

// The object kept by retainNative when it is of class `expected`; nil for an empty slot or an
// object of another class. The slot must come from retainNative (or be empty).
id nativeObject(const std::shared_ptr<const void>& native, Class expected);

}  // namespace deskhand::platform::mac
