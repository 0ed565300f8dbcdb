#pragma once
// Exact reading of JSON number literals as whole numbers, for the integer fields of a request.

#include <cstdint>
#include <optional>
#include <string_view>

namespace deskhand {

// The value of a JSON number literal (as the JSON grammar allows it: sign, digits, optional
// fraction and exponent) when it is a whole number within the signed 64-bit range; absent for
// a fractional value, a value out of range, or text that is no such literal. Works on the
// decimal digits, never through a double, so 9223372036854775807.0 is accepted and
// -9223372036854775809.0 is refused, and 3, 3.0, 30e-1 and 0.3e1 all give 3.
std::optional<int64_t> wholeNumberFromLiteral(std::string_view literal);

}  // namespace deskhand
