// The recording fakes: Core Foundation objects, Core Graphics events and bitmap contexts, and
// the accessibility calls, over one ledger of counted records.
#include "fake_frameworks.h"

#include <utf8proc.h>

#include <algorithm>
#include <array>
#include <charconv>
#include <cstring>
#include <optional>
#include <unordered_set>

#include "uiprobe/platform/macos/number_text.h"

namespace macos_fakes {
namespace {

// The values double as the CFTypeIDs the fakes report. They start at 1 because CFGetTypeID answers
// 0 for an object it does not know.
enum class Kind : CFTypeID {
  String = 1,
  Number,
  Boolean,
  Null,
  Array,
  Element,
  Value,
  Event,
  Source,
  Space,
  Context,
  Image
};

// One record serves for all kinds, and each kind uses just its own group of fields. The opaque CF,
// CG and AX references handed to the code under test are pointers to these records, cast.
struct Object {
  explicit Object(Kind of) : kind(of) {}

  Kind kind;
  int64_t id = 0;
  // Starts at the creator's own reference, which it must give back with CFRelease.
  int64_t references = 1;
  // Set on the static constants below: CFRetain and CFRelease leave their count alone, so they are
  // never destroyed.
  bool immortal = false;
  // String
  std::u16string text;
  // Number and Boolean
  CFNumberType numberType = 0;
  double real = 0;
  // Kept next to real because a double cannot hold all 64-bit integers exactly; numberText prints
  // from here.
  int64_t integer = 0;
  bool truth = false;
  // Array
  std::vector<CFTypeRef> entries;
  // Element
  pid_t pid = 0;
  bool systemWide = false;
  // Value
  AXValueType valueType = kAXValueTypeIllegal;
  // Room for a CGRect; a point or a size fills the first two entries.
  std::array<CGFloat, 4> geometry{};
  // Event
  std::string eventKind;
  CGEventType type = kCGEventNull;
  CGPoint at{0, 0};
  CGMouseButton button = kCGMouseButtonLeft;
  // Optional, like flags and unicode below, so that the log can tell a value never set from one
  // set to zero or empty.
  std::optional<int64_t> clickState;
  std::optional<CGEventFlags> flags;
  std::optional<std::u16string> unicode;
  CGKeyCode key = 0;
  bool down = false;
  // 0 when the event was created without a source, -1 when the source given was not a live one.
  int64_t sourceId = 0;
  CGScrollEventUnit units = 0;
  uint32_t wheelCount = 0;
  std::array<int32_t, 3> wheels{};
  // Space, Context, Image
  bool srgb = false;
  // The caller's pixel buffer, borrowed by a context and not freed with it.
  uint8_t* data = nullptr;
  size_t width = 0;
  size_t height = 0;
  size_t bitsPerComponent = 0;
  size_t bytesPerRow = 0;
  int64_t spaceId = 0;
  uint32_t info = 0;
};

// Builds a record outside create(), so it has id 0, is not in the live set and does not count in
// the ledger.
Object immortal(Kind kind, bool truth = false) {
  Object object(kind);
  object.immortal = true;
  object.truth = truth;
  return object;
}

// find() recognises these objects by address, so a new constant must be added to its list as well
// or each use of it becomes a fault.
Object trueObject = immortal(Kind::Boolean, true);
Object falseObject = immortal(Kind::Boolean, false);
Object nullObject = immortal(Kind::Null);
Object allocatorObject = immortal(Kind::Null);
Object srgbName = [] {
  Object name = immortal(Kind::String);
  name.text = u"kCGColorSpaceSRGB";
  return name;
}();
Object runLoopMode = immortal(Kind::String);

// Built on first use, so it exists however early in static initialisation a fake is called.
World& theWorld() {
  static World instance;
  return instance;
}

// Holds what create() made and destroy() has not yet freed. Membership is tested by pointer value,
// which lets a stale reference be detected without reading it.
std::unordered_set<const Object*>& liveObjects() {
  static std::unordered_set<const Object*> objects;
  return objects;
}

// Shared by all kinds, and set back by resetWorld, so the first object of a fresh world is #1 and
// log lines can name objects by number.
int64_t nextId = 0;

// Records misuse and lets the call carry on, so one run can collect several faults.
void fault(std::string what) { theWorld().ledger.faults.push_back(std::move(what)); }

// The object comes back with one reference, owned by the caller. The created count here is matched
// by the freed count in destroy().
Object* create(Kind kind) {
  auto* object = new Object(kind);
  object->id = ++nextId;
  liveObjects().insert(object);
  ++theWorld().ledger.created;
  return object;
}

// The record behind `ref`, or null (and a fault) for anything no fake made or already freed.
Object* find(CFTypeRef ref, const char* call) {
  const auto* object = static_cast<const Object*>(ref);
  if (object == &trueObject || object == &falseObject || object == &nullObject || object == &allocatorObject ||
      object == &srgbName || object == &runLoopMode) {
    return const_cast<Object*>(object);
  }
  // The lookup comes before any access to the object, since a freed record must not be read.
  if (ref == nullptr || liveObjects().count(object) == 0) {
    fault(std::string(call) + " on an object no fake holds");
    return nullptr;
  }
  return const_cast<Object*>(object);
}

// Adds a kind check to find(). An object of the wrong kind yields null, as an unknown one does, so
// callers need a single test.
Object* findKind(CFTypeRef ref, Kind kind, const char* call) {
  Object* object = find(ref, call);
  if (object != nullptr && object->kind != kind) {
    fault(std::string(call) + " on an object of another kind");
    return nullptr;
  }
  return object;
}

std::string number(double value) {
  std::array<char, 64> buffer{};
  return std::string(buffer.data(), std::to_chars(buffer.data(), buffer.data() + buffer.size(), value).ptr);
}

// Lower case and without padding, so 118 reads 0x76.
std::string hex(uint64_t value) {
  std::array<char, 24> buffer{};
  return "0x" + std::string(buffer.data(), std::to_chars(buffer.data(), buffer.data() + buffer.size(), value, 16).ptr);
}

std::string ref(int64_t id) { return "#" + std::to_string(id); }

std::string describeUnits(const std::u16string& units) {
  std::string text;
  for (char16_t unit : units) text += (text.empty() ? "" : " ") + hex(unit);
  return text;
}

// Runs when the last reference goes. Sources, contexts and the system-wide element leave a release
// line; other kinds are freed silently and show up only in the ledger's count.
void destroy(Object* object) {
  if (object->kind == Kind::Source) theWorld().log.push_back("release source " + ref(object->id));
  if (object->kind == Kind::Context) theWorld().log.push_back("release context " + ref(object->id));
  if (object->kind == Kind::Element && object->systemWide) {
    theWorld().log.push_back("release system-wide " + ref(object->id));
  }
  liveObjects().erase(object);
  ++theWorld().ledger.freed;
  // The entries are moved out before the record is deleted and released after it, because
  // releasing one may destroy it in turn, nested arrays included.
  const std::vector<CFTypeRef> entries = std::move(object->entries);
  delete object;
  for (CFTypeRef entry : entries) CFRelease(entry);
}

// The common gate for pointer probes, mouse, scroll and key events: under refuseCreation it makes
// no record and returns null, which callers must pass on.
Object* event(const char* kind) {
  if (theWorld().refuseCreation) return nullptr;
  Object* created = create(Kind::Event);
  created->eventKind = kind;
  return created;
}

// Builds the part of a log line after the tap. Tests compare these lines word for word, so a
// change of spacing or order here changes their expectations. Click state, text and flags appear
// only if they were set.
std::string postedText(const Object& e) {
  std::string text = e.eventKind;
  if (e.eventKind == "mouse") {
    text += " type=" + std::to_string(e.type) + " at=(" + number(e.at.x) + "," + number(e.at.y) +
            ") button=" + std::to_string(e.button);
    if (e.clickState) text += " clickState=" + std::to_string(*e.clickState);
  } else if (e.eventKind == "scroll") {
    text += " units=" + std::to_string(e.units) + " wheels=" + std::to_string(e.wheelCount) + " (" +
            std::to_string(e.wheels[0]) + "," + std::to_string(e.wheels[1]) + "," + std::to_string(e.wheels[2]) + ")";
  } else if (e.eventKind == "key") {
    text += " code=" + std::to_string(e.key) + (e.down ? " down" : " up") + " source=" + ref(e.sourceId);
    if (e.unicode) text += " text=[" + describeUnits(*e.unicode) + "]";
  }
  if (e.flags) text += " flags=" + hex(*e.flags);
  return text;
}

// Decodes UTF-8 into UTF-16 units. Malformed input gives nullopt, while empty input gives an empty
// string.
std::optional<std::u16string> utf16Of(const UInt8* bytes, CFIndex count) {
  std::u16string units;
  CFIndex at = 0;
  while (at < count) {
    utf8proc_int32_t codePoint = 0;
    const utf8proc_ssize_t length = utf8proc_iterate(bytes + at, count - at, &codePoint);
    // utf8proc reports malformed input as a negative length. Stopping at zero as well guarantees
    // that the loop advances on each pass.
    if (length <= 0) return std::nullopt;
    if (codePoint >= 0x10000) {
      // Beyond 0xFFFF a character needs a surrogate pair. For 0x1F600 the offset is 0xF600; its
      // upper bits, 0x3D, give 0xD83D and its low ten bits, 0x200, give 0xDE00.
      units.push_back(static_cast<char16_t>(0xD800 + ((codePoint - 0x10000) >> 10)));
      units.push_back(static_cast<char16_t>(0xDC00 + ((codePoint - 0x10000) & 0x3FF)));
    } else {
      units.push_back(static_cast<char16_t>(codePoint));
    }
    at += length;
  }
  return units;
}

// Gives attribute names the UTF-8 form under which the world's replies are looked up.
std::string utf8Of(const std::u16string& units) {
  std::string text;
  for (char16_t unit : units) {
    utf8proc_uint8_t bytes[4];
    text.append(reinterpret_cast<const char*>(bytes), static_cast<size_t>(utf8proc_encode_char(unit, bytes)));
  }
  return text;
}

// Anything outside the five floating-point types counts as an integer, so a new floating type
// would have to be listed here.
bool isInteger(CFNumberType type) {
  return type != kCFNumberFloat32Type && type != kCFNumberFloat64Type && type != kCFNumberFloatType &&
         type != kCFNumberDoubleType && type != kCFNumberCGFloatType;
}

}  // namespace

World& world() { return theWorld(); }

void resetWorld() {
  // Deletes the records directly instead of releasing them. No release lines are logged, and array
  // entries need no separate care because they are in the set themselves. destroy() would also
  // erase from the set while this loop walks it.
  for (const Object* object : liveObjects()) delete object;
  liveObjects().clear();
  // Discards the log, ledger, replies and switches together, so faults and counts must be read
  // before a reset.
  theWorld() = World{};
  nextId = 0;
}

// Gives 0 for the static constants, and also for an unknown object, which adds a fault as well.
int64_t idOf(CFTypeRef object) {
  const Object* found = find(object, "idOf");
  return found ? found->id : 0;
}

// The static constants report 1 however often they are retained.
int64_t retainCountOf(CFTypeRef object) {
  const Object* found = find(object, "retainCountOf");
  return found ? found->references : 0;
}

// Works even under refuseCreation, so a test can hold an image while the calls on it are refused.
// The image has a size but no pixels, and the caller owns it.
CGImageRef createImage(size_t width, size_t height) {
  Object* image = create(Kind::Image);
  image->width = width;
  image->height = height;
  return reinterpret_cast<CGImageRef>(image);
}

CFNumberRef createNumber(CFNumberType type, const void* value) {
  return CFNumberCreate(kCFAllocatorDefault, type, value);
}

// Returns null if the text is not well-formed UTF-8.
CFStringRef createString(const std::string& text) {
  return CFStringCreateWithBytes(kCFAllocatorDefault, reinterpret_cast<const UInt8*>(text.data()),
                                 static_cast<CFIndex>(text.size()), kCFStringEncodingUTF8, false);
}

// The array takes its own reference to each entry, so the caller still has to release the ones it
// passed in.
CFArrayRef createArray(const std::vector<CFTypeRef>& entries) {
  std::vector<const void*> values(entries.begin(), entries.end());
  return CFArrayCreate(kCFAllocatorDefault, values.data(), static_cast<CFIndex>(values.size()), &kCFTypeArrayCallBacks);
}

}  // namespace macos_fakes

using macos_fakes::Kind;
using macos_fakes::Object;
using namespace macos_fakes;

extern "C" {

// Core Foundation.
const CFAllocatorRef kCFAllocatorDefault = reinterpret_cast<CFAllocatorRef>(&allocatorObject);
const CFNullRef kCFNull = reinterpret_cast<CFNullRef>(&nullObject);
const CFBooleanRef kCFBooleanTrue = reinterpret_cast<CFBooleanRef>(&trueObject);
const CFBooleanRef kCFBooleanFalse = reinterpret_cast<CFBooleanRef>(&falseObject);
// The callbacks are never called. CFArrayCreate compares this address and does the retaining
// itself.
const CFArrayCallBacks kCFTypeArrayCallBacks = {0, nullptr, nullptr, nullptr, nullptr};
const CFRunLoopMode kCFRunLoopDefaultMode = reinterpret_cast<CFRunLoopMode>(&runLoopMode);

CFRange CFRangeMake(CFIndex location, CFIndex length) { return CFRange{location, length}; }

CFTypeRef CFRetain(CFTypeRef cf) {
  Object* object = find(cf, "CFRetain");
  // An unknown or null reference has already been recorded as a fault by find(), and is still
  // returned unchanged.
  if (object != nullptr && !object->immortal) ++object->references;
  return cf;
}

void CFRelease(CFTypeRef cf) {
  Object* object = find(cf, "CFRelease");
  if (object == nullptr || object->immortal) return;
  // Once the count reaches zero the record leaves the live set, so one release too many is caught
  // by find() as a fault instead of touching freed memory.
  if (--object->references == 0) destroy(object);
}

CFTypeID CFGetTypeID(CFTypeRef cf) {
  const Object* object = find(cf, "CFGetTypeID");
  return object ? static_cast<CFTypeID>(object->kind) : 0;
}

CFStringRef CFCopyDescription(CFTypeRef cf) {
  const Object* object = find(cf, "CFCopyDescription");
  if (object == nullptr) return nullptr;
  // For a string with id 4 this reads <fake 1 #4>. The result is a new string that the caller must
  // release.
  return createString("<fake " + std::to_string(static_cast<int>(object->kind)) + " " + ref(object->id) + ">");
}

CFTypeID CFNullGetTypeID(void) { return static_cast<CFTypeID>(Kind::Null); }
CFTypeID CFBooleanGetTypeID(void) { return static_cast<CFTypeID>(Kind::Boolean); }
CFTypeID CFNumberGetTypeID(void) { return static_cast<CFTypeID>(Kind::Number); }
CFTypeID CFArrayGetTypeID(void) { return static_cast<CFTypeID>(Kind::Array); }
CFTypeID CFStringGetTypeID(void) { return static_cast<CFTypeID>(Kind::String); }

Boolean CFBooleanGetValue(CFBooleanRef boolean) {
  const Object* object = findKind(boolean, Kind::Boolean, "CFBooleanGetValue");
  return object != nullptr && object->truth;
}

CFNumberRef CFNumberCreate(CFAllocatorRef, CFNumberType theType, const void* valuePtr) {
  Object* created = create(Kind::Number);
  created->numberType = theType;
  // The type decides how many bytes are read through valuePtr, so it must match what the caller
  // points at. An unlisted type is a fault and leaves the number at zero, but the object is still
  // returned.
  switch (theType) {
    case kCFNumberSInt32Type: created->integer = *static_cast<const int32_t*>(valuePtr); break;
    case kCFNumberSInt64Type: created->integer = *static_cast<const int64_t*>(valuePtr); break;
    case kCFNumberFloat32Type: created->real = *static_cast<const float*>(valuePtr); break;
    case kCFNumberFloat64Type:
    case kCFNumberDoubleType: created->real = *static_cast<const double*>(valuePtr); break;
    default: fault("CFNumberCreate of a type the fake does not keep");
  }
  // Mirrors an integer into real so that CFNumberGetValue can answer with a double for both sorts
  // of number.
  if (isInteger(theType)) created->real = static_cast<double>(created->integer);
  return reinterpret_cast<CFNumberRef>(created);
}

Boolean CFNumberGetValue(CFNumberRef number, CFNumberType theType, void* valuePtr) {
  const Object* object = findKind(number, Kind::Number, "CFNumberGetValue");
  if (object == nullptr) return false;
  // Doubles are the one output type supported. For another type the caller's variable is left
  // untouched.
  if (theType != kCFNumberDoubleType) {
    fault("CFNumberGetValue into a type the fake does not give");
    return false;
  }
  *static_cast<double*>(valuePtr) = object->real;
  return true;
}

CFArrayRef CFArrayCreate(CFAllocatorRef, const void** values, CFIndex numValues, const CFArrayCallBacks* callBacks) {
  if (callBacks != &kCFTypeArrayCallBacks) fault("CFArrayCreate without the CF type callbacks");
  Object* created = create(Kind::Array);
  // Each retain here is paired with a release in destroy(), so entries live at least as long as
  // the array.
  for (CFIndex i = 0; i < numValues; ++i) created->entries.push_back(CFRetain(values[i]));
  return reinterpret_cast<CFArrayRef>(created);
}

CFIndex CFArrayGetCount(CFArrayRef theArray) {
  const Object* object = findKind(theArray, Kind::Array, "CFArrayGetCount");
  return object ? static_cast<CFIndex>(object->entries.size()) : 0;
}

const void* CFArrayGetValueAtIndex(CFArrayRef theArray, CFIndex idx) {
  const Object* object = findKind(theArray, Kind::Array, "CFArrayGetValueAtIndex");
  if (object == nullptr || idx < 0 || idx >= static_cast<CFIndex>(object->entries.size())) {
    fault("CFArrayGetValueAtIndex out of range");
    return nullptr;
  }
  // Borrowed, not retained: a caller that keeps the entry beyond the array's life must retain it.
  return object->entries[static_cast<size_t>(idx)];
}

CFIndex CFStringGetLength(CFStringRef theString) {
  const Object* object = findKind(theString, Kind::String, "CFStringGetLength");
  // Counts UTF-16 units, so a character beyond 0xFFFF counts as two.
  return object ? static_cast<CFIndex>(object->text.size()) : 0;
}

CFStringRef CFStringCreateWithBytes(CFAllocatorRef, const UInt8* bytes, CFIndex numBytes, CFStringEncoding encoding,
                                    Boolean) {
  if (encoding != kCFStringEncodingUTF8) fault("CFStringCreateWithBytes in an encoding the fake does not read");
  std::optional<std::u16string> units = utf16Of(bytes, numBytes);
  // Malformed bytes give null without a fault, since this is an answer callers have to handle
  // rather than a misuse.
  if (!units) return nullptr;
  Object* created = create(Kind::String);
  created->text = std::move(*units);
  return reinterpret_cast<CFStringRef>(created);
}

CFStringRef CFStringCreateWithCharacters(CFAllocatorRef, const UniChar* chars, CFIndex numChars) {
  Object* created = create(Kind::String);
  // Copies the units unchecked. A lone surrogate can therefore be put into a string this way,
  // which the UTF-8 route refuses.
  created->text.assign(chars, chars + numChars);
  return reinterpret_cast<CFStringRef>(created);
}

void CFStringInitInlineBuffer(CFStringRef str, CFStringInlineBuffer* buf, CFRange range) {
  *buf = CFStringInlineBuffer{};
  // The string is not retained, so it must outlive the buffer.
  buf->theString = str;
  buf->rangeToBuffer = range;
}

UniChar CFStringGetCharacterFromInlineBuffer(CFStringInlineBuffer* buf, CFIndex idx) {
  const Object* object = findKind(buf->theString, Kind::String, "CFStringGetCharacterFromInlineBuffer");
  // idx counts from the start of the range, not of the string: with a range starting at 2, index 1
  // reads unit 3. Outside the range or the string the answer is 0, with no fault.
  const CFIndex at = buf->rangeToBuffer.location + idx;
  if (object == nullptr || idx < 0 || idx >= buf->rangeToBuffer.length ||
      at >= static_cast<CFIndex>(object->text.size())) {
    return 0;
  }
  return object->text[static_cast<size_t>(at)];
}

Boolean CFStringIsSurrogateHighCharacter(UniChar character) { return character >= 0xD800 && character <= 0xDBFF; }
Boolean CFStringIsSurrogateLowCharacter(UniChar character) { return character >= 0xDC00 && character <= 0xDFFF; }
UTF32Char CFStringGetLongCharacterForSurrogatePair(UniChar surrogateHigh, UniChar surrogateLow) {
  // The reverse of the split in utf16Of: 0xD83D and 0xDE00 give 0xF400 + 0x200 + 0x10000, which is
  // 0x1F600. The halves are not checked, so callers must test them with the two functions above
  // first.
  return ((static_cast<UTF32Char>(surrogateHigh) - 0xD800) << 10) + (surrogateLow - 0xDC00) + 0x10000;
}

// Core Graphics: geometry and events.
CGPoint CGPointMake(CGFloat x, CGFloat y) { return CGPoint{x, y}; }
CGRect CGRectMake(CGFloat x, CGFloat y, CGFloat width, CGFloat height) { return CGRect{{x, y}, {width, height}}; }

CGEventRef CGEventCreate(CGEventSourceRef source) {
  if (source != nullptr) fault("CGEventCreate with a source");
  Object* probe = event("probe");
  // The position is copied at creation, so moving the world's pointer later does not change an
  // existing event.
  if (probe != nullptr) probe->at = world().pointer;
  return reinterpret_cast<CGEventRef>(probe);
}

CGPoint CGEventGetLocation(CGEventRef e) {
  const Object* object = findKind(e, Kind::Event, "CGEventGetLocation");
  return object ? object->at : CGPoint{0, 0};
}

CGEventRef CGEventCreateMouseEvent(CGEventSourceRef source, CGEventType mouseType, CGPoint mouseCursorPosition,
                                   CGMouseButton mouseButton) {
  // Mouse events, like probes and scrolls, are expected without a source; only keyboard events may
  // carry one.
  if (source != nullptr) fault("mouse event with a source");
  Object* created = event("mouse");
  if (created == nullptr) return nullptr;
  created->type = mouseType;
  created->at = mouseCursorPosition;
  created->button = mouseButton;
  return reinterpret_cast<CGEventRef>(created);
}

CGEventRef CGEventCreateScrollWheelEvent2(CGEventSourceRef source, CGScrollEventUnit units, uint32_t wheelCount,
                                          int32_t wheel1, int32_t wheel2, int32_t wheel3) {
  if (source != nullptr) fault("scroll event with a source");
  Object* created = event("scroll");
  if (created == nullptr) return nullptr;
  created->units = units;
  created->wheelCount = wheelCount;
  // All three values are recorded whatever wheelCount says, so a stray third value would show in
  // the log.
  created->wheels = {wheel1, wheel2, wheel3};
  return reinterpret_cast<CGEventRef>(created);
}

CGEventRef CGEventCreateKeyboardEvent(CGEventSourceRef source, CGKeyCode virtualKey, bool keyDown) {
  Object* created = event("key");
  if (created == nullptr) return nullptr;
  created->key = virtualKey;
  created->down = keyDown;
  // Keeps the source's id rather than a reference, so an event does not prolong its source's life
  // and the release line appears when the code under test lets go.
  if (source != nullptr) {
    const Object* from = findKind(source, Kind::Source, "CGEventCreateKeyboardEvent");
    created->sourceId = from ? from->id : -1;
  }
  return reinterpret_cast<CGEventRef>(created);
}

void CGEventKeyboardSetUnicodeString(CGEventRef e, UniCharCount stringLength, const UniChar* unicodeString) {
  Object* object = findKind(e, Kind::Event, "CGEventKeyboardSetUnicodeString");
  // Copies the units, so the caller's buffer can go as soon as this returns.
  if (object != nullptr) object->unicode = std::u16string(unicodeString, unicodeString + stringLength);
}

void CGEventSetFlags(CGEventRef e, CGEventFlags flags) {
  Object* object = findKind(e, Kind::Event, "CGEventSetFlags");
  // Setting zero still counts as set and is logged as flags=0x0.
  if (object != nullptr) object->flags = flags;
}

void CGEventSetIntegerValueField(CGEventRef e, CGEventField field, int64_t value) {
  Object* object = findKind(e, Kind::Event, "CGEventSetIntegerValueField");
  if (object == nullptr) return;
  // Click state is the one field accepted without a fault.
  if (field != kCGMouseEventClickState) fault("CGEventSetIntegerValueField of another field");
  object->clickState = value;
}

void CGEventPost(CGEventTapLocation tap, CGEventRef e) {
  const Object* object = findKind(e, Kind::Event, "CGEventPost");
  if (object == nullptr) return;
  // The event is written out as it stands at this moment, so changes made after posting do not
  // reach the log. Posting takes no reference, and the caller still has to release the event.
  world().log.push_back("post tap=" + std::to_string(tap) + " " + postedText(*object));
}

CGEventSourceRef CGEventSourceCreate(CGEventSourceStateID stateID) {
  if (world().refuseCreation) return nullptr;
  Object* created = create(Kind::Source);
  // Pairs with the release line from destroy(). A refused source logs neither.
  world().log.push_back("open source " + ref(created->id) + " state=" + std::to_string(stateID));
  return reinterpret_cast<CGEventSourceRef>(created);
}

// Core Graphics: colour spaces and bitmap contexts.
const CFStringRef kCGColorSpaceSRGB = reinterpret_cast<CFStringRef>(&srgbName);

CGColorSpaceRef CGColorSpaceCreateWithName(CFStringRef name) {
  if (world().refuseCreation) return nullptr;
  Object* created = create(Kind::Space);
  // Compares the constant's address, so a different string with the same text does not count as
  // sRGB.
  created->srgb = name == kCGColorSpaceSRGB;
  return reinterpret_cast<CGColorSpaceRef>(created);
}

CGContextRef CGBitmapContextCreate(void* data, size_t width, size_t height, size_t bitsPerComponent, size_t bytesPerRow,
                                   CGColorSpaceRef space, uint32_t bitmapInfo) {
  // Checked ahead of the refusal: passing on the null from a refused colour space is a fault, so
  // the code under test has to stop before it gets here.
  const Object* colours = findKind(space, Kind::Space, "CGBitmapContextCreate");
  if (world().refuseCreation) return nullptr;
  Object* created = create(Kind::Context);
  created->data = static_cast<uint8_t*>(data);
  created->width = width;
  created->height = height;
  created->bitsPerComponent = bitsPerComponent;
  created->bytesPerRow = bytesPerRow;
  created->info = bitmapInfo;
  // The space is read for this line and not retained, so the caller may release it straight after
  // creation.
  world().log.push_back("context " + ref(created->id) + " " + std::to_string(width) + "x" + std::to_string(height) +
                        " bits=" + std::to_string(bitsPerComponent) + " row=" + std::to_string(bytesPerRow) +
                        " info=" + hex(bitmapInfo) + (colours && colours->srgb ? " sRGB" : " other space"));
  return reinterpret_cast<CGContextRef>(created);
}

void CGContextSetInterpolationQuality(CGContextRef c, CGInterpolationQuality quality) {
  const Object* context = findKind(c, Kind::Context, "CGContextSetInterpolationQuality");
  if (context != nullptr) world().log.push_back("interpolation " + ref(context->id) + " " + std::to_string(quality));
}

void CGContextDrawImage(CGContextRef c, CGRect rect, CGImageRef image) {
  const Object* context = findKind(c, Kind::Context, "CGContextDrawImage");
  const Object* picture = findKind(image, Kind::Image, "CGContextDrawImage");
  // A bad context or image has been recorded as a fault, and neither a log line nor a pixel is
  // written.
  if (context == nullptr || picture == nullptr) return;
  world().log.push_back("draw " + ref(picture->id) + " " + std::to_string(picture->width) + "x" +
                        std::to_string(picture->height) + " into (" + number(rect.origin.x) + "," +
                        number(rect.origin.y) + "," + number(rect.size.width) + "," + number(rect.size.height) +
                        ") of " + ref(context->id));
  // Every pixel says where it is: column and row in its first two bytes.
  for (size_t row = 0; row < context->height; ++row) {
    // Fills the whole context whatever the rectangle or the image, taking 4 bytes per pixel and
    // rows bytesPerRow apart, so the buffer must be at least height times bytesPerRow. Columns and
    // rows wrap at 256, since each is kept in one byte.
    for (size_t column = 0; column < context->width; ++column) {
      uint8_t* pixel = context->data + row * context->bytesPerRow + column * 4;
      pixel[0] = static_cast<uint8_t>(column);
      pixel[1] = static_cast<uint8_t>(row);
      pixel[2] = 0xAB;
      pixel[3] = 0xFF;
    }
  }
}

// Accessibility.
CFTypeID AXUIElementGetTypeID(void) { return static_cast<CFTypeID>(Kind::Element); }
CFTypeID AXValueGetTypeID(void) { return static_cast<CFTypeID>(Kind::Value); }

AXUIElementRef AXUIElementCreateApplication(pid_t pid) {
  // Not subject to refuseCreation and not logged, unlike the system-wide element, whose creation
  // and release both leave a line.
  Object* created = create(Kind::Element);
  created->pid = pid;
  return reinterpret_cast<AXUIElementRef>(created);
}

AXUIElementRef AXUIElementCreateSystemWide(void) {
  Object* created = create(Kind::Element);
  created->systemWide = true;
  world().log.push_back("create system-wide " + ref(created->id));
  return reinterpret_cast<AXUIElementRef>(created);
}

AXError AXUIElementCopyAttributeValue(AXUIElementRef element, CFStringRef attribute, CFTypeRef* value) {
  const Object* target = findKind(element, Kind::Element, "AXUIElementCopyAttributeValue");
  const Object* name = findKind(attribute, Kind::String, "AXUIElementCopyAttributeValue");
  // Misuse ends here before anything is recorded; from this point on the request appears in both
  // lists, even if no reply is set for it.
  if (target == nullptr || name == nullptr) return kAXErrorIllegalArgument;
  const std::string attributeName = utf8Of(name->text);
  world().requests.push_back(ref(target->id) + " " + attributeName);
  world().log.push_back("copy " + ref(target->id) + " " + attributeName);
  // Replies are keyed by element id and attribute name, so a test has to know an element's id to
  // prepare its answers. An attribute without a reply counts as unsupported.
  const auto reply = world().replies.find({target->id, attributeName});
  if (reply == world().replies.end()) return kAXErrorAttributeUnsupported;
  // On an error the caller's value is left untouched. On success it receives what make returns,
  // without a further retain, or null if the reply has no make.
  if (reply->second.error != kAXErrorSuccess) return reply->second.error;
  *value = reply->second.make ? reply->second.make() : nullptr;
  return kAXErrorSuccess;
}

AXError AXUIElementSetMessagingTimeout(AXUIElementRef element, float timeoutInSeconds) {
  const Object* target = findKind(element, Kind::Element, "AXUIElementSetMessagingTimeout");
  if (target == nullptr) return kAXErrorIllegalArgument;
  std::array<char, 32> buffer{};
  // Formatted as a float, so 0.1f reads 0.1s and not the longer digits of its double value.
  const std::string seconds(buffer.data(),
                            std::to_chars(buffer.data(), buffer.data() + buffer.size(), timeoutInSeconds).ptr);
  world().log.push_back("messaging timeout " + ref(target->id) + (target->systemWide ? " (system-wide) " : " ") +
                        seconds + "s");
  return kAXErrorSuccess;
}

AXValueRef AXValueCreate(AXValueType theType, const void* valuePtr) {
  Object* created = create(Kind::Value);
  created->valueType = theType;
  // The type decides how many bytes are copied from valuePtr: two CGFloats for a point or a size,
  // four for a rectangle.
  switch (theType) {
    case kAXValueTypeCGPoint: std::memcpy(created->geometry.data(), valuePtr, sizeof(CGPoint)); break;
    case kAXValueTypeCGSize: std::memcpy(created->geometry.data(), valuePtr, sizeof(CGSize)); break;
    case kAXValueTypeCGRect: std::memcpy(created->geometry.data(), valuePtr, sizeof(CGRect)); break;
    default: fault("AXValueCreate of a type the fake does not keep");
  }
  return reinterpret_cast<AXValueRef>(created);
}

AXValueType AXValueGetType(AXValueRef value) {
  const Object* object = findKind(value, Kind::Value, "AXValueGetType");
  return object ? object->valueType : AXValueType{kAXValueTypeIllegal};
}

Boolean AXValueGetValue(AXValueRef value, AXValueType theType, void* valuePtr) {
  const Object* object = findKind(value, Kind::Value, "AXValueGetValue");
  // The type must match exactly: a rectangle cannot be read as a point, and on a mismatch the
  // caller's memory is left as it was.
  if (object == nullptr || object->valueType != theType) return false;
  // A size is two CGFloats just like a point, so sizeof(CGPoint) serves for both.
  const size_t size = theType == AXValueType{kAXValueTypeCGRect} ? sizeof(CGRect) : sizeof(CGPoint);
  std::memcpy(valuePtr, object->geometry.data(), size);
  return true;
}

}  // extern "C"

namespace uiprobe::platform::mac {

// The Objective-C original asks NSNumber; the fake answers as NSNumber does for the number's
// own type: a 32-bit float by its shortest float digits, an integer by all its digits.
std::string numberText(CFNumberRef number) {
  const Object* object = findKind(number, Kind::Number, "numberText");
  if (object == nullptr) return std::string();
  std::array<char, 64> buffer{};
  char* end = buffer.data();
  if (object->numberType == kCFNumberFloat32Type) {
    // Narrowing back to float matters: 0.1f held as a double would print as 0.10000000149011612,
    // while as a float it prints as 0.1.
    end = std::to_chars(buffer.data(), buffer.data() + buffer.size(), static_cast<float>(object->real)).ptr;
  } else if (isInteger(object->numberType)) {
    // Printed from the integer, not from real: 9007199254740993 would come out of a double as
    // 9007199254740992.
    end = std::to_chars(buffer.data(), buffer.data() + buffer.size(), object->integer).ptr;
  } else {
    end = std::to_chars(buffer.data(), buffer.data() + buffer.size(), object->real).ptr;
  }
  return std::string(buffer.data(), end);
}

}  // namespace uiprobe::platform::mac
