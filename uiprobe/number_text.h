#pragma once
// Decimal forms of numbers as the snapshot prints them.

#include <cstdint>
#include <string>

namespace uiprobe {

// Integer in decimal: optional minus sign, no plus sign, no leading zeros.
std::string integerText(int64_t value);
// The same, appended to `out` without a temporary string.
void appendInteger(std::string& out, int64_t value);

// The shortest decimal digits that read back as `value`, written positionally (no exponent),
// always with a point and at least one digit after it: 1700000000.0, 0.25, 1e-7 as 0.0000001.
// A non-finite value gives "0.0" so that the document stays valid JSON.
std::string timestampText(double value);

// How a number object describes itself: the shortest round-trip decimal; a whole number has
// no point (1, not 1.0). Magnitudes from 1e-7 up to 1e21 are positional (0.5, 1000000);
// outside that range the exponent form is shorter and exact (1e+300, 5e-324). "nan", "inf"
// and "-inf" for the non-finite values.
std::string numberDescription(double value);

}  // namespace uiprobe
