#include "deskhand/image/base64.h"

#include <array>

namespace deskhand::image {
namespace {

constexpr char ALPHABET[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// Two output characters per 12 input bits: halves the table look-ups of the hot loop.
constexpr std::array<char, 2 * 4096> makePairTable() {
  std::array<char, 2 * 4096> table{};
  for (int i = 0; i < 4096; ++i) {
    table[2 * i] = ALPHABET[i >> 6];
    table[2 * i + 1] = ALPHABET[i & 63];
  }
  return table;
}
constexpr std::array<char, 2 * 4096> PAIRS = makePairTable();

}  // namespace

std::string encodeBase64(std::span<const uint8_t> bytes) {
  const size_t whole = bytes.size() / 3;
  const size_t rest = bytes.size() % 3;
  std::string text(4 * (whole + (rest ? 1 : 0)), '=');
  char* out = text.data();
  const uint8_t* in = bytes.data();
  for (size_t group = 0; group < whole; ++group, in += 3, out += 4) {
    const uint32_t bits = (uint32_t{in[0]} << 16) | (uint32_t{in[1]} << 8) | in[2];
    const char* high = &PAIRS[2 * (bits >> 12)];
    const char* low = &PAIRS[2 * (bits & 0xfff)];
    out[0] = high[0];
    out[1] = high[1];
    out[2] = low[0];
    out[3] = low[1];
  }
  if (rest) {
    const uint32_t bits = (uint32_t{in[0]} << 16) | (rest == 2 ? uint32_t{in[1]} << 8 : 0);
    out[0] = ALPHABET[bits >> 18];
    out[1] = ALPHABET[(bits >> 12) & 63];
    if (rest == 2) out[2] = ALPHABET[(bits >> 6) & 63];
  }
  return text;
}

}  // namespace deskhand::image
