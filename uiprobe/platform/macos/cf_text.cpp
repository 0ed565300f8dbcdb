#include "uiprobe/platform/macos/cf_text.h"

#include <utf8proc.h>

namespace uiprobe::platform::mac {
namespace {

constexpr UTF32Char REPLACEMENT_CHARACTER = 0xFFFD;

void appendCodePoint(std::string& out, UTF32Char codePoint) {
  if (codePoint < 0x80) {
    out.push_back(static_cast<char>(codePoint));
    return;
  }
  utf8proc_uint8_t bytes[4];
  const utf8proc_ssize_t length = utf8proc_encode_char(static_cast<utf8proc_int32_t>(codePoint), bytes);
  out.append(reinterpret_cast<const char*>(bytes), static_cast<size_t>(length));
}

}  // namespace

std::string utf8FromCfString(CFStringRef string) {
  const CFIndex length = CFStringGetLength(string);
  std::string utf8;
  utf8.reserve(static_cast<size_t>(length));
  // The inline buffer fetches the UTF-16 units in blocks, or reads the string's storage directly.
  CFStringInlineBuffer buffer;
  CFStringInitInlineBuffer(string, &buffer, CFRangeMake(0, length));
  for (CFIndex i = 0; i < length; ++i) {
    const UniChar unit = CFStringGetCharacterFromInlineBuffer(&buffer, i);
    if (CFStringIsSurrogateHighCharacter(unit) && i + 1 < length) {
      const UniChar next = CFStringGetCharacterFromInlineBuffer(&buffer, i + 1);
      if (CFStringIsSurrogateLowCharacter(next)) {
        appendCodePoint(utf8, CFStringGetLongCharacterForSurrogatePair(unit, next));
        ++i;
        continue;
      }
    }
    const bool unpairedSurrogate = CFStringIsSurrogateHighCharacter(unit) || CFStringIsSurrogateLowCharacter(unit);
    appendCodePoint(utf8, unpairedSurrogate ? REPLACEMENT_CHARACTER : unit);
  }
  return utf8;
}

std::string cfDescription(CFTypeRef object) {
  const CfRef<CFStringRef> description = adoptCf(CFCopyDescription(object));
  if (!description) return std::string();
  return utf8FromCfString(description.get());
}

CfRef<CFStringRef> cfStringFromUtf8(std::string_view utf8) {
  return adoptCf(CFStringCreateWithBytes(kCFAllocatorDefault, reinterpret_cast<const UInt8*>(utf8.data()),
                                         static_cast<CFIndex>(utf8.size()), kCFStringEncodingUTF8, false));
}

}  // namespace uiprobe::platform::mac
