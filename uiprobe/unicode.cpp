#include "uiprobe/unicode.h"

#include <utf8proc.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <memory>

namespace uiprobe {
namespace {

struct DecodedScalar {
  char32_t scalar = 0;
  std::size_t length = 0;  // bytes consumed; at least 1
  bool valid = false;      // false: `length` bytes form one maximal ill-formed subpart
};

// Decodes one scalar value at `pos` following the well-formed byte sequences of UTF-8
// (no overlongs, no surrogates, nothing above U+10FFFF). On an ill-formed sequence it
// consumes the maximal subpart that could have started a valid one, at least one byte.
DecodedScalar decodeAt(std::string_view text, std::size_t pos) {
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
  const unsigned char lead = byte(pos);
  if (lead < 0x80) return {lead, 1, true};

  std::size_t expected = 0;
  unsigned char low = 0x80;
  unsigned char high = 0xBF;
  char32_t scalar = 0;
  if (lead >= 0xC2 && lead <= 0xDF) {
    expected = 1;
    scalar = lead & 0x1F;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    expected = 2;
    scalar = lead & 0x0F;
    if (lead == 0xE0) low = 0xA0;   // overlong
    if (lead == 0xED) high = 0x9F;  // surrogates
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    expected = 3;
    scalar = lead & 0x07;
    if (lead == 0xF0) low = 0x90;   // overlong
    if (lead == 0xF4) high = 0x8F;  // above U+10FFFF
  } else {
    return {0, 1, false};
  }

  std::size_t consumed = 1;
  for (std::size_t k = 0; k < expected; ++k) {
    const std::size_t i = pos + consumed;
    if (i >= text.size()) return {0, consumed, false};
    const unsigned char next = byte(i);
    const unsigned char lo = k == 0 ? low : 0x80;
    const unsigned char hi = k == 0 ? high : 0xBF;
    if (next < lo || next > hi) return {0, consumed, false};
    scalar = (scalar << 6) | (next & 0x3F);
    ++consumed;
  }
  return {scalar, consumed, true};
}

constexpr char32_t REPLACEMENT_SCALAR = 0xFFFD;

}  // namespace

std::string sanitizeUtf8(std::string_view text) {
  std::string repaired;
  repaired.reserve(text.size());
  std::size_t pos = 0;
  while (pos < text.size()) {
    const DecodedScalar decoded = decodeAt(text, pos);
    if (decoded.valid) {
      repaired.append(text.substr(pos, decoded.length));
    } else {
      repaired.append(REPLACEMENT_CHARACTER);
    }
    pos += decoded.length;
  }
  return repaired;
}

bool isShortAscii(std::string_view text, std::size_t maxCharacters) {
  if (text.size() > maxCharacters) return false;
  // Every byte is looked at (no early exit), which lets the compiler test many at once.
  unsigned char highBits = 0;
  for (const char c : text) highBits |= static_cast<unsigned char>(c);
  return highBits < 0x80;
}

GraphemePrefix takeGraphemes(std::string_view text, std::size_t maxCharacters) {
  GraphemePrefix prefix;
  // Most attribute texts are short ASCII: no more characters than bytes, nothing to repair.
  if (isShortAscii(text, maxCharacters)) {
    prefix.text.assign(text);
    return prefix;
  }
  std::size_t characters = 0;
  utf8proc_int32_t breakState = 0;
  char32_t previous = 0;
  std::size_t pos = 0;
  // While the text is valid the prefix is a plain cut of it, made once at the end; the first
  // ill-formed sequence switches to copying piece by piece with replacements.
  bool repairing = false;
  while (pos < text.size()) {
    const DecodedScalar decoded = decodeAt(text, pos);
    const char32_t scalar = decoded.valid ? decoded.scalar : REPLACEMENT_SCALAR;
    bool startsCharacter = true;
    if (characters > 0) {
      if (previous < 0x80 && scalar < 0x80) {
        // Between two ASCII characters there is always a boundary except inside CR LF; the
        // segmenter's state may restart after any boundary.
        startsCharacter = !(previous == '\r' && scalar == '\n');
        if (startsCharacter) breakState = 0;
      } else {
        startsCharacter = utf8proc_grapheme_break_stateful(static_cast<utf8proc_int32_t>(previous),
                                                           static_cast<utf8proc_int32_t>(scalar), &breakState);
      }
    }
    if (startsCharacter) {
      if (characters == maxCharacters) {
        prefix.truncated = true;
        break;
      }
      ++characters;
    }
    if (!decoded.valid && !repairing) {
      repairing = true;
      prefix.text.assign(text.substr(0, pos));
    }
    if (repairing) {
      if (decoded.valid) {
        prefix.text.append(text.substr(pos, decoded.length));
      } else {
        prefix.text.append(REPLACEMENT_CHARACTER);
      }
    }
    previous = scalar;
    pos += decoded.length;
  }
  if (!repairing) prefix.text.assign(text.substr(0, pos));
  return prefix;
}

namespace {

// NFC of a valid UTF-8 text; the text itself if utf8proc refuses it (it cannot for valid input).
std::string toNfc(const std::string& valid) {
  utf8proc_uint8_t* mapped = nullptr;
  const utf8proc_ssize_t length =
      utf8proc_map(reinterpret_cast<const utf8proc_uint8_t*>(valid.data()), static_cast<utf8proc_ssize_t>(valid.size()),
                   &mapped, static_cast<utf8proc_option_t>(UTF8PROC_STABLE | UTF8PROC_COMPOSE));
  const std::unique_ptr<utf8proc_uint8_t, decltype(&std::free)> owner(mapped, &std::free);
  if (length < 0 || mapped == nullptr) return valid;
  return std::string(reinterpret_cast<const char*>(mapped), static_cast<std::size_t>(length));
}

}  // namespace

bool canonicallyEqual(std::string_view a, std::string_view b) {
  if (a == b) return true;
  return toNfc(sanitizeUtf8(a)) == toNfc(sanitizeUtf8(b));
}

}  // namespace uiprobe
