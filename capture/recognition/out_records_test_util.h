/*
 * Builds single output records from a few arguments, leaving fields that are not passed at zero or
 * at plain defaults, so that a test can write a row as a list of calls.
 */
#pragma once

#include <cstdint>

#include "capture/recognition/out_char.h"

// Hand-made output records for the tests of the result queries and the text conversions.
namespace out_test {

inline QOutChar lineStart(std::uint8_t breaks, std::int32_t x = 0, std::int32_t y = 0, std::uint16_t w = 0,
                          std::uint16_t h = 0) {
  QOutChar r;
  r.code = kOutLineStart;
  r.breaks = breaks;
  r.x = x;
  r.y = y;
  r.width = w;
  r.height = h;
  return r;
}

// With breaks 0 this equals the line end that extract appends.
inline QOutChar lineEnd(std::uint8_t breaks = 0) {
  QOutChar r;
  r.code = kOutLineEnd;
  r.breaks = breaks;
  return r;
}

inline QOutChar blank(std::uint16_t width = 4, bool full = true) {
  QOutChar r;
  r.code = kOutBlank;
  r.width = width;
  r.flags = full ? kOutFullBlankFlags : 0;
  return r;
}

// The default size must not be 0: the conversions take size code 0 as text without a font and skip
// the font look-up.
inline QOutChar character(unsigned char code, std::int32_t x = 0, std::int32_t y = 0, std::uint16_t w = 6,
                          std::uint16_t h = 13, std::uint16_t font = 0, std::uint8_t size = 10,
                          std::uint32_t colour = 0) {
  QOutChar r;
  r.code = code;
  r.x = x;
  r.y = y;
  r.width = w;
  r.height = h;
  r.fontNumber = font;
  r.sizeCode = size;
  r.colour = colour;
  r.flags = kOutCharFlags;
  return r;
}

// A character in a font, size and colour (position irrelevant).
inline QOutChar styled(unsigned char code, std::uint16_t font, std::uint8_t size, std::uint32_t colour) {
  return character(code, 0, 0, 6, 13, font, size, colour);
}

}  // namespace out_test
