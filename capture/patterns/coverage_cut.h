#pragma once

// The last step of drawing a smoothed glyph, shared by the font systems.
#include <algorithm>
#include <cstdint>

#include "capture/patterns/font_system.h"

// Cuts a drawn character to the box of its touched pixels: `darkness(x, y)` reads a pixel of
// a picture of `width` × `height` in which the character cell's top-left lies at (cellX,
// cellY). The glyph's box, relative to the cell, and its coverage are set; an untouched
// picture leaves an empty box.
template <class Darkness>
void cutCoverage(CoverageGlyph& glyph, int width, int height, int cellX, int cellY, Darkness darkness) {
  int minX = width, maxX = -1, minY = height, maxY = -1;
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      if (darkness(x, y)) {
        minX = std::min(minX, x);
        maxX = std::max(maxX, x);
        minY = std::min(minY, y);
        maxY = std::max(maxY, y);
      }
  glyph.coverage.clear();
  if (maxX < 0) {
    glyph.left = glyph.top = glyph.width = glyph.height = 0;
    return;
  }
  glyph.left = minX - cellX;
  glyph.top = minY - cellY;
  glyph.width = maxX - minX + 1;
  glyph.height = maxY - minY + 1;
  glyph.coverage.reserve(std::size_t(glyph.width) * std::size_t(glyph.height));
  for (int y = minY; y <= maxY; ++y)
    for (int x = minX; x <= maxX; ++x) glyph.coverage.push_back(darkness(x, y));
}

// The same for a picture of `channels` coverage bytes a pixel (see pixel_model.h):
// `coverage(x, y, out)` writes a pixel's `channels` bytes, and a pixel is touched when any of
// them is. The glyph's `channels` is set too.
template <class Coverage>
void cutCoverageChannels(CoverageGlyph& glyph, int width, int height, int cellX, int cellY, int channels,
                         Coverage coverage) {
  std::uint8_t pixel[3] = {};
  const auto touched = [&](int x, int y) {
    coverage(x, y, pixel);
    return std::uint8_t(*std::max_element(pixel, pixel + channels));
  };
  cutCoverage(glyph, width, height, cellX, cellY, touched);
  glyph.channels = channels;
  if (channels == 1 || glyph.coverage.empty()) return;
  glyph.coverage.clear();
  glyph.coverage.reserve(std::size_t(glyph.width) * std::size_t(glyph.height) * std::size_t(channels));
  for (int y = cellY + glyph.top; y < cellY + glyph.top + glyph.height; ++y)
    for (int x = cellX + glyph.left; x < cellX + glyph.left + glyph.width; ++x) {
      coverage(x, y, pixel);
      glyph.coverage.insert(glyph.coverage.end(), pixel, pixel + channels);
    }
}
