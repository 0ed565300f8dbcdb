#include "deskhand/unicode_text.h"

#include <utf8proc.h>

#include <cstdint>

namespace deskhand {
namespace {

constexpr char32_t REPLACEMENT_CHARACTER = 0xFFFD;

// Length of the well-formed sequence starting at `pos`, or the negated length of its
// maximal ill-formed subpart (at least 1 byte).
int sequenceLength(std::string_view bytes, size_t pos) {
  const auto at = [&](size_t i) { return static_cast<unsigned char>(bytes[i]); };
  const unsigned char lead = at(pos);
  if (lead < 0x80) return 1;
  int length = 0;
  unsigned char secondLow = 0x80, secondHigh = 0xBF;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    if (lead == 0xE0) secondLow = 0xA0;   // overlong forms
    if (lead == 0xED) secondHigh = 0x9F;  // surrogates
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    if (lead == 0xF0) secondLow = 0x90;   // overlong forms
    if (lead == 0xF4) secondHigh = 0x8F;  // beyond U+10FFFF
  } else {
    return -1;
  }
  for (int i = 1; i < length; ++i) {
    if (pos + i >= bytes.size()) return -i;
    const unsigned char low = i == 1 ? secondLow : 0x80;
    const unsigned char high = i == 1 ? secondHigh : 0xBF;
    if (at(pos + i) < low || at(pos + i) > high) return -i;
  }
  return length;
}

void appendUtf8(std::string& out, char32_t codePoint) {
  utf8proc_uint8_t buffer[4];
  const auto written = utf8proc_encode_char(static_cast<utf8proc_int32_t>(codePoint), buffer);
  out.append(reinterpret_cast<const char*>(buffer), static_cast<size_t>(written));
}

// Decodes the code point at `pos` of valid UTF-8 and advances `pos` past it.
char32_t nextCodePoint(std::string_view text, size_t& pos) {
  utf8proc_int32_t codePoint = 0;
  const auto consumed = utf8proc_iterate(reinterpret_cast<const utf8proc_uint8_t*>(text.data() + pos),
                                         static_cast<utf8proc_ssize_t>(text.size() - pos), &codePoint);
  if (consumed <= 0) {  // not expected on repaired text; step one byte so loops always end
    ++pos;
    return REPLACEMENT_CHARACTER;
  }
  pos += static_cast<size_t>(consumed);
  return static_cast<char32_t>(codePoint);
}

bool isTrimmedWhitespace(char32_t c) {
  if ((c >= 0x09 && c <= 0x0D) || c == 0x85) return true;
  switch (utf8proc_category(static_cast<utf8proc_int32_t>(c))) {
    case UTF8PROC_CATEGORY_ZS:
    case UTF8PROC_CATEGORY_ZL:
    case UTF8PROC_CATEGORY_ZP: return true;
    default: return false;
  }
}

bool isContinuationByte(char byte) { return (static_cast<unsigned char>(byte) & 0xC0) == 0x80; }

}  // namespace

bool isValidUtf8(std::string_view bytes) {
  for (size_t pos = 0; pos < bytes.size();) {
    const int length = sequenceLength(bytes, pos);
    if (length < 0) return false;
    pos += static_cast<size_t>(length);
  }
  return true;
}

std::optional<std::string> repairUtf8(std::string_view bytes) {
  if (isValidUtf8(bytes)) return std::nullopt;
  std::string repaired;
  repaired.reserve(bytes.size() + 16);
  for (size_t pos = 0; pos < bytes.size();) {
    const int length = sequenceLength(bytes, pos);
    if (length > 0) {
      repaired.append(bytes.substr(pos, static_cast<size_t>(length)));
      pos += static_cast<size_t>(length);
    } else {
      appendUtf8(repaired, REPLACEMENT_CHARACTER);
      pos += static_cast<size_t>(-length);
    }
  }
  return repaired;
}

std::string_view trimWhitespace(std::string_view text) {
  size_t begin = 0;
  while (begin < text.size()) {
    size_t next = begin;
    if (!isTrimmedWhitespace(nextCodePoint(text, next))) break;
    begin = next;
  }
  size_t end = text.size();
  while (end > begin) {
    size_t start = end - 1;
    while (start > begin && isContinuationByte(text[start])) --start;
    size_t probe = start;
    if (!isTrimmedWhitespace(nextCodePoint(text, probe))) break;
    end = start;
  }
  return text.substr(begin, end - begin);
}

std::vector<std::string_view> graphemeClusters(std::string_view text) {
  std::vector<std::string_view> clusters;
  utf8proc_int32_t breakState = 0;
  char32_t previous = 0;
  size_t clusterStart = 0;
  for (size_t pos = 0; pos < text.size();) {
    const size_t start = pos;
    const char32_t current = nextCodePoint(text, pos);
    if (start > 0 && utf8proc_grapheme_break_stateful(static_cast<utf8proc_int32_t>(previous),
                                                      static_cast<utf8proc_int32_t>(current), &breakState)) {
      clusters.push_back(text.substr(clusterStart, start - clusterStart));
      clusterStart = start;
    }
    previous = current;
  }
  if (clusterStart < text.size()) clusters.push_back(text.substr(clusterStart));
  return clusters;
}

std::u16string toUtf16(std::string_view text) {
  std::u16string units;
  units.reserve(text.size());
  for (size_t pos = 0; pos < text.size();) {
    const char32_t c = nextCodePoint(text, pos);
    if (c < 0x10000) {
      units.push_back(static_cast<char16_t>(c));
    } else {
      const char32_t offset = c - 0x10000;
      units.push_back(static_cast<char16_t>(0xD800 + (offset >> 10)));
      units.push_back(static_cast<char16_t>(0xDC00 + (offset & 0x3FF)));
    }
  }
  return units;
}

std::string lowerCase(std::string_view text) {
  constexpr char32_t CAPITAL_I_WITH_DOT_ABOVE = 0x130;
  constexpr char32_t COMBINING_DOT_ABOVE = 0x307;
  std::string lowered;
  lowered.reserve(text.size());
  for (size_t pos = 0; pos < text.size();) {
    const char32_t c = nextCodePoint(text, pos);
    if (c == CAPITAL_I_WITH_DOT_ABOVE) {
      // The only unconditional one-to-many lower-case mapping; the simple mapping would
      // drop the dot.
      lowered.push_back('i');
      appendUtf8(lowered, COMBINING_DOT_ABOVE);
    } else {
      appendUtf8(lowered, static_cast<char32_t>(utf8proc_tolower(static_cast<utf8proc_int32_t>(c))));
    }
  }
  return lowered;
}

}  // namespace deskhand
