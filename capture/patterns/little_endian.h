#pragma once

// Little-endian integers of the engine's file formats (pattern database, side
// patterns, bitmaps): read from bytes, or appended to a growing image.
#include <cstdint>
#include <vector>

namespace patterns::le {

inline std::uint32_t get16(const std::uint8_t* p) {
  return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8;
}
inline std::uint32_t get32(const std::uint8_t* p) {
  return get16(p) | get16(p + 2) << 16;
}
inline void put16(std::vector<std::uint8_t>& out, std::uint32_t v) {
  out.push_back(std::uint8_t(v));
  out.push_back(std::uint8_t(v >> 8));
}
inline void put32(std::vector<std::uint8_t>& out, std::uint32_t v) {
  put16(out, v);
  put16(out, v >> 16);
}

}  // namespace patterns::le
