#pragma once
// Text helpers over UTF-8: repairing invalid input, counting and cutting by user-perceived
// characters (extended grapheme clusters), and canonical-equivalence comparison.

#include <cstddef>
#include <string>
#include <string_view>

namespace uiprobe {

// The replacement character U+FFFD in UTF-8; stands in for every invalid byte sequence.
inline constexpr std::string_view REPLACEMENT_CHARACTER = "\xEF\xBF\xBD";

// `text` with every ill-formed sequence replaced by U+FFFD (one per maximal ill-formed
// subpart, the Unicode recommended practice). Valid UTF-8 comes back unchanged.
std::string sanitizeUtf8(std::string_view text);

struct GraphemePrefix {
  std::string text;        // valid UTF-8 holding at most the requested number of characters
  bool truncated = false;  // true when `text` left characters out
};

// Whether `text` is ASCII of at most `maxCharacters` bytes: its own prefix of that many
// characters, with nothing to repair or cut.
bool isShortAscii(std::string_view text, std::size_t maxCharacters);

// The first `maxCharacters` characters of `text`, repaired as by sanitizeUtf8. Work stops at
// the cut, so a huge text costs only its head (plus the last character, however long).
GraphemePrefix takeGraphemes(std::string_view text, std::size_t maxCharacters);

// Whether two texts are equal up to canonical equivalence (compared in NFC). Texts that are
// not valid UTF-8 are repaired first.
bool canonicallyEqual(std::string_view a, std::string_view b);

}  // namespace uiprobe
