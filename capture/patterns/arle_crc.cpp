/*
 * Computes the arle CRC register byte by byte through a 256-entry table that is built at compile
 * time from the reflected polynomial.
 */
#include "capture/patterns/arle_crc.h"

#include <array>

namespace {

constexpr std::array<std::uint32_t, 256> makeTable() {
  std::array<std::uint32_t, 256> table{};
  for (std::uint32_t n = 0; n < 256; ++n) {
    std::uint32_t c = n;
    for (int bit = 0; bit < 8; ++bit) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
    table[n] = c;
  }
  return table;
}

constexpr std::array<std::uint32_t, 256> kTable = makeTable();

}  // namespace

std::uint32_t arleCrc(std::span<const std::uint8_t> bytes, std::uint32_t crc) {
  // An empty span returns `crc` unchanged.
  for (std::uint8_t b : bytes) crc = (crc >> 8) ^ kTable[(crc ^ b) & 0xFF];
  return crc;
}
