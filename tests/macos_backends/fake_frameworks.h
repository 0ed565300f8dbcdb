#pragma once
// Recording fakes of the Apple calls the backends' plain C++ files make, over the stand-in
// declarations of tests/macos_standins: every Core Foundation style object they create is a
// counted record, so a test sees what was created, posted, set and released, and how often.

#include <ApplicationServices/ApplicationServices.h>
#include <CoreGraphics/CoreGraphics.h>

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace macos_fakes {

// Every object a fake created and not yet freed, and the faults seen.
struct Ledger {
  int64_t created = 0;
  int64_t freed = 0;
  std::vector<std::string> faults;  // over-releases, foreign objects, wrong kinds
  int64_t live() const { return created - freed; }
};

// A scripted reply of AXUIElementCopyAttributeValue: an error, or a value the call creates and
// hands over (its reference belongs to the caller).
struct AttributeReply {
  AXError error = kAXErrorSuccess;
  std::function<CFTypeRef()> make;
};

struct World {
  Ledger ledger;
  std::vector<std::string> log;  // events posted, sources opened and released, drawing, timeouts

  // Events and the pointer.
  CGPoint pointer{0, 0};
  bool refuseCreation = false;  // every event, source, space and context creation gives null

  // Accessibility: replies by (element id, attribute name); element ids come from idOf().
  std::map<std::pair<int64_t, std::string>, AttributeReply> replies;
  std::vector<std::string> requests;  // "#id AXRole" per copy call that reached the service
};

World& world();
// Forgets everything; fails the current test when objects are still alive or faults were seen.
void resetWorld();

// The record's id of an object a fake created ("#id" in the log).
int64_t idOf(CFTypeRef object);
// The reference count of a live object a fake created.
int64_t retainCountOf(CFTypeRef object);
// A CGImage of that size (what a capture hands over).
CGImageRef createImage(size_t width, size_t height);
// A new CFNumber of `type` holding the bytes at `value`.
CFNumberRef createNumber(CFNumberType type, const void* value);
// A new CFString holding UTF-8 `text`.
CFStringRef createString(const std::string& text);
// A new CFArray retaining `entries`.
CFArrayRef createArray(const std::vector<CFTypeRef>& entries);

}  // namespace macos_fakes
