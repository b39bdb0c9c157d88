#pragma once

// Colours as the engine reads them off a bitmap: 0x00RRGGBB.
#include <cstdint>

// One channel of a colour: shift 16 is red, 8 green, 0 blue.
inline int colourChannel(std::uint32_t colour, int shift) {
  return int(colour >> shift & 0xFF);
}

// Zones and clashes take colours that agree in the upper four bits of every channel as one.
inline constexpr std::uint32_t kSameColourMask = 0xF0F0F0;
inline bool sameZoneColour(std::uint32_t a, std::uint32_t b) {
  return ((a ^ b) & kSameColourMask) == 0;
}
