#pragma once
// Text helpers over UTF-8: repair, trimming, user-perceived characters, UTF-16, lower-casing.
// All but repairUtf8 expect valid UTF-8 (the line reader repairs every line first).

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace deskhand {

// The text with every ill-formed byte sequence replaced by U+FFFD (one per maximal ill-formed
// subpart, the Unicode recommended practice); absent when the text is already valid UTF-8,
// so well-formed lines are never copied.
std::optional<std::string> repairUtf8(std::string_view bytes);

// True when the bytes are well-formed UTF-8.
bool isValidUtf8(std::string_view bytes);

// The text without leading and trailing white space and line breaks: tab, line feed, vertical
// tab, form feed, carriage return, next line (U+0085) and the Unicode separators (space
// separators such as space and no-break space, line and paragraph separators).
std::string_view trimWhitespace(std::string_view text);

// The extended grapheme clusters (UAX #29) of the text, in order: a base with its combining
// marks, an emoji ZWJ sequence, a flag, or a CR LF pair is one element.
std::vector<std::string_view> graphemeClusters(std::string_view text);

// The UTF-16 code units of the text.
std::u16string toUtf16(std::string_view text);

// The Unicode default lower-case mapping of the whole text, including the one-to-many
// mapping of U+0130 (capital I with dot above) to i and a combining dot above. The context
// rule for a word-final sigma is left out: it only changes texts of several characters, and
// those are never typed or looked up as anything but ASCII key names.
std::string lowerCase(std::string_view text);

}  // namespace deskhand
