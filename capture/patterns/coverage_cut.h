#pragma once

// The last step of drawing a smoothed glyph, shared by the font systems.
#include <algorithm>
#include <array>
#include <cstdint>

#include "capture/patterns/font_system.h"

// Cuts a drawn character to the box of its touched pixels: `pixel(x, y, out)` writes the
// `channels` coverage bytes (1, or 3 red first) of a pixel of a picture of `width` × `height`
// in which the character cell's top-left lies at (cellX, cellY). A pixel is touched where any
// of its channels is. The glyph's box, relative to the cell, its channels and its coverage are
// set; an untouched picture leaves an empty box.
template <class Pixel>
void cutChannelCoverage(CoverageGlyph& glyph, int width, int height, int channels, int cellX, int cellY,
                        Pixel pixel) {
  std::array<std::uint8_t, 3> value{};  // the bytes past `channels` stay 0
  const auto touched = [&](int x, int y) {
    pixel(x, y, value.data());
    return (value[0] | value[1] | value[2]) != 0;
  };
  int minX = width, maxX = -1, minY = height, maxY = -1;
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      if (touched(x, y)) {
        minX = std::min(minX, x);
        maxX = std::max(maxX, x);
        minY = std::min(minY, y);
        maxY = std::max(maxY, y);
      }
  glyph.channels = channels;
  glyph.coverage.clear();
  if (maxX < 0) {
    glyph.left = glyph.top = glyph.width = glyph.height = 0;
    return;
  }
  glyph.left = minX - cellX;
  glyph.top = minY - cellY;
  glyph.width = maxX - minX + 1;
  glyph.height = maxY - minY + 1;
  glyph.coverage.reserve(std::size_t(glyph.width) * std::size_t(glyph.height) * std::size_t(channels));
  for (int y = minY; y <= maxY; ++y)
    for (int x = minX; x <= maxX; ++x) {
      pixel(x, y, value.data());
      glyph.coverage.insert(glyph.coverage.end(), value.begin(), value.begin() + channels);
    }
}

// The same for a picture of one darkness a pixel, `darkness(x, y)`.
template <class Darkness>
void cutCoverage(CoverageGlyph& glyph, int width, int height, int cellX, int cellY, Darkness darkness) {
  cutChannelCoverage(glyph, width, height, 1, cellX, cellY,
                     [&](int x, int y, std::uint8_t* out) { out[0] = darkness(x, y); });
}
