#pragma once

// Reading the big-endian numbers of OpenType tables from outside. Positions are 64-bit so that
// an offset added to an offset never wraps past the end of a span; a number that does not lie
// wholly inside the span reads as nothing.
#include <cstdint>
#include <optional>
#include <span>

namespace sfnt {

inline std::optional<std::uint32_t> read16(std::span<const std::uint8_t> bytes, std::uint64_t at) {
  if (at > bytes.size() || bytes.size() - at < 2) return std::nullopt;
  return std::uint32_t(bytes[at]) << 8 | bytes[at + 1];
}

inline std::optional<std::uint32_t> read32(std::span<const std::uint8_t> bytes, std::uint64_t at) {
  const auto high = read16(bytes, at);
  const auto low = read16(bytes, at + 2);
  if (!high || !low) return std::nullopt;
  return *high << 16 | *low;
}

}  // namespace sfnt
