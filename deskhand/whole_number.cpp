#include "deskhand/whole_number.h"

#include <string>

namespace deskhand {
namespace {

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// Saturates far beyond any exponent that could still give a whole int64, so absurd exponents
// cannot overflow.
constexpr int64_t EXPONENT_LIMIT = 1'000'000'000'000'000;

}  // namespace

std::optional<int64_t> wholeNumberFromLiteral(std::string_view literal) {
  size_t pos = 0;
  const bool negative = pos < literal.size() && literal[pos] == '-';
  if (negative) ++pos;

  std::string digits;  // integer and fraction digits, without the point
  int64_t exponent = 0;
  bool sawDigit = false;
  while (pos < literal.size() && isDigit(literal[pos])) {
    digits.push_back(literal[pos++]);
    sawDigit = true;
  }
  if (!sawDigit) return std::nullopt;
  if (pos < literal.size() && literal[pos] == '.') {
    ++pos;
    bool sawFraction = false;
    while (pos < literal.size() && isDigit(literal[pos])) {
      digits.push_back(literal[pos++]);
      if (exponent > -EXPONENT_LIMIT) --exponent;
      sawFraction = true;
    }
    if (!sawFraction) return std::nullopt;
  }
  if (pos < literal.size() && (literal[pos] == 'e' || literal[pos] == 'E')) {
    ++pos;
    bool negativeExponent = false;
    if (pos < literal.size() && (literal[pos] == '+' || literal[pos] == '-')) {
      negativeExponent = literal[pos] == '-';
      ++pos;
    }
    int64_t written = 0;
    bool sawExponentDigit = false;
    while (pos < literal.size() && isDigit(literal[pos])) {
      if (written < EXPONENT_LIMIT) written = written * 10 + (literal[pos] - '0');
      ++pos;
      sawExponentDigit = true;
    }
    if (!sawExponentDigit) return std::nullopt;
    exponent += negativeExponent ? -written : written;
  }
  if (pos != literal.size()) return std::nullopt;

  // value = significant digits × 10^exponent, with neither leading nor trailing zeros.
  const size_t first = digits.find_first_not_of('0');
  if (first == std::string::npos) return 0;
  size_t last = digits.size();
  while (digits[last - 1] == '0') {
    --last;
    ++exponent;
  }
  const std::string_view significant(digits.data() + first, last - first);
  if (exponent < 0) return std::nullopt;  // a non-zero fraction remains
  if (static_cast<int64_t>(significant.size()) + exponent > 19) return std::nullopt;

  // At most 19 decimal digits: fits an unsigned 64-bit value.
  uint64_t magnitude = 0;
  for (const char c : significant) magnitude = magnitude * 10 + static_cast<uint64_t>(c - '0');
  for (int64_t i = 0; i < exponent; ++i) magnitude *= 10;

  constexpr uint64_t INT64_MAX_MAGNITUDE = static_cast<uint64_t>(INT64_MAX);
  if (negative) {
    if (magnitude > INT64_MAX_MAGNITUDE + 1) return std::nullopt;
    return magnitude == INT64_MAX_MAGNITUDE + 1 ? INT64_MIN : -static_cast<int64_t>(magnitude);
  }
  if (magnitude > INT64_MAX_MAGNITUDE) return std::nullopt;
  return static_cast<int64_t>(magnitude);
}

}  // namespace deskhand
