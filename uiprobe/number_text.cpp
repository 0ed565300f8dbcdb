#include "uiprobe/number_text.h"

#include <array>
#include <charconv>
#include <cmath>
#include <string_view>

namespace uiprobe {
namespace {

// The shortest round-trip digits of a finite value: sign, significant digits without a
// point, and the decimal exponent of the first digit (value = 0.d1d2... x 10^(exponent+1)).
struct ShortestDigits {
  bool negative = false;
  std::string digits;
  int exponent = 0;
};

ShortestDigits shortestDigits(double value) {
  std::array<char, 64> buffer{};
  const auto result = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value, std::chars_format::scientific);
  const std::string_view text(buffer.data(), static_cast<std::size_t>(result.ptr - buffer.data()));

  ShortestDigits parsed;
  std::size_t pos = 0;
  if (!text.empty() && text[0] == '-') {
    parsed.negative = true;
    pos = 1;
  }
  const std::size_t exponentMark = text.find('e', pos);
  for (std::size_t i = pos; i < exponentMark; ++i) {
    if (text[i] != '.') parsed.digits.push_back(text[i]);
  }
  const std::string_view exponentText = text.substr(exponentMark + 1);
  const std::size_t exponentStart = exponentText.front() == '+' ? 1 : 0;
  std::from_chars(exponentText.data() + exponentStart, exponentText.data() + exponentText.size(), parsed.exponent);
  return parsed;
}

// The digits written out without exponent; `forcePoint` adds ".0" to a whole number.
std::string positional(const ShortestDigits& number, bool forcePoint) {
  std::string text;
  if (number.negative) text.push_back('-');
  const long long integerDigits = static_cast<long long>(number.exponent) + 1;
  const auto digitCount = static_cast<long long>(number.digits.size());
  if (integerDigits <= 0) {
    text += "0.";
    text.append(static_cast<std::size_t>(-integerDigits), '0');
    text += number.digits;
  } else if (integerDigits >= digitCount) {
    text += number.digits;
    text.append(static_cast<std::size_t>(integerDigits - digitCount), '0');
    if (forcePoint) text += ".0";
  } else {
    text.append(number.digits, 0, static_cast<std::size_t>(integerDigits));
    text.push_back('.');
    text.append(number.digits, static_cast<std::size_t>(integerDigits), std::string::npos);
  }
  return text;
}

}  // namespace

std::string integerText(int64_t value) {
  std::array<char, 24> buffer{};
  const auto result = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value);
  return std::string(buffer.data(), result.ptr);
}

void appendInteger(std::string& out, int64_t value) {
  std::array<char, 24> buffer{};
  const auto result = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value);
  out.append(buffer.data(), result.ptr);
}

std::string timestampText(double value) {
  if (!std::isfinite(value)) return "0.0";
  return positional(shortestDigits(value), true);
}

std::string numberDescription(double value) {
  if (std::isnan(value)) return "nan";
  if (std::isinf(value)) return value < 0 ? "-inf" : "inf";
  const double magnitude = std::fabs(value);
  if (magnitude != 0 && (magnitude < 1e-7 || magnitude >= 1e21)) {
    std::array<char, 64> buffer{};
    const auto result =
        std::to_chars(buffer.data(), buffer.data() + buffer.size(), value, std::chars_format::scientific);
    return std::string(buffer.data(), result.ptr);
  }
  return positional(shortestDigits(value), false);
}

}  // namespace uiprobe
