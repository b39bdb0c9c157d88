#pragma once

// QUnit: the 9-byte pattern unit, stored as is in the database file. It says which
// character of which font at which size made an arle, and where the arle sits.
#include <cstdint>
#include <string>

class QFontTable;

#pragma pack(push, 1)
struct QUnit {
  std::uint16_t font = 0;      // font number, index into the font table
  std::uint8_t character = 0;  // 0 only in an empty unit
  std::uint8_t size = 0;       // QSize
  std::uint8_t tail = 0;       // 0: whole glyph; kernel: arle bytes that follow, mod 256
  std::int8_t offsetX = 0;     // arle origin column minus the reference point's column
  std::int8_t offsetY = 0;     // arle origin row minus the reference point's row
  std::uint8_t sizeX = 0;      // advance width in pixels (low byte)
  std::uint8_t sizeY = 0;      // text height in pixels (low byte)

  // A unit is consistent when an empty character goes with size 0 and font 0, and any
  // other character with a size.
  bool isConsistent() const { return character == 0 ? size == 0 && font == 0 : size != 0; }
  // "pitch %u, '%c'/%02X, tail %u, '%s'/%d, size %u/%u, offset %d/%d"; the font's name
  // comes from `fonts` when given and the number is inside it.
  std::string text(const QFontTable* fonts) const;
  bool operator==(const QUnit&) const = default;
};
#pragma pack(pop)
static_assert(sizeof(QUnit) == 9);
