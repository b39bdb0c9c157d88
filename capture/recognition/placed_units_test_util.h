#pragma once

// Placed units and font tables for the tests of the steps after the word-set search.
#include <cstdint>
#include <initializer_list>
#include <utility>

#include "capture/patterns/font_table.h"
#include "capture/recognition/word_set.h"

namespace test_units {

// A unit at reference point (bx, ay) (offsets 0), `advance` wide, 10 high, whose glyph view is
// [view, view + length) of the line image.
inline PlacedUnit placed(char character, int bx, int ay, int advance, std::uint32_t view,
                         std::uint32_t length = 6, std::uint16_t font = 0, std::uint8_t size = 8,
                         std::uint32_t colour = 0) {
  PlacedUnit u;
  u.unit.font = font;
  u.unit.character = std::uint8_t(character);
  u.unit.size = size;
  u.unit.sizeX = std::uint8_t(advance);
  u.unit.sizeY = 10;
  u.x = bx;
  u.y = ay;
  u.viewBegin = view;
  u.viewEnd = view + length;
  u.colour = std::int32_t(colour);
  return u;
}

// A table of `count` plain fonts, numbered 0, 2, 4, ... (odd numbers are the underlined
// twins), whose space is `space` pixels wide at size code 8.
inline QFontTable spaceTable(int count, int space) {
  QFontTable table;
  for (int i = 0; i < count; ++i) {
    QFontRecord r;
    r.desc.logFont.setFace(i == 0 ? "Test Sans" : "Test Serif");
    r.desc.spaceWidth[8 - 1] = std::uint8_t(space);
    r.desc.textHeight[8 - 1] = 10;
    r.sizes.add(8);
    table.add(r);
  }
  table.pad();
  return table;
}

}  // namespace test_units
