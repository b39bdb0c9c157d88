#pragma once

// Which pixels of a picture a reader has explained. A pixel belongs to at most one reading:
// where the smoothed-text reader explained a pixel (its glyph's coverage is not zero there), the
// monochrome reading of the same pixel gives way. Holds a bit per pixel, and nothing at all until
// something is claimed.
#include <cstdint>
#include <span>
#include <vector>

#include "capture/patterns/arle.h"

class PixelOwnership {
 public:
  PixelOwnership(int width, int height) : width_(width), height_(height) {}

  bool empty() const { return bits_.empty(); }
  // Claims the pixels of column runs; those outside the picture are ignored.
  void claim(std::span<const QRun> runs);
  bool owns(std::int32_t x, std::int32_t y) const;
  // How many pixels of the runs are claimed.
  std::size_t ownedOf(std::span<const QRun> runs) const;

 private:
  int width_;
  int height_;
  std::vector<std::uint64_t> bits_;
};
