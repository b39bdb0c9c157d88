/*
 * Keeps one bit per pixel, row by row, in 64-bit words that the first claim allocates. Until then
 * owns and ownedOf answer from the empty vector alone.
 */
#include "capture/recognition/pixel_ownership.h"

#include <algorithm>

void PixelOwnership::claim(std::span<const QRun> runs) {
  if (width_ <= 0 || height_ <= 0) return;
  if (bits_.empty()) bits_.assign((std::size_t(width_) * std::size_t(height_) + 63) / 64, 0);
  for (const QRun& r : runs) {
    if (r.x < 0 || r.x >= width_) continue;
    // Clamping to the picture keeps the index inside bits_; a run from y -2 with length 5 claims
    // rows 0 to 2.
    for (std::int32_t y = std::max(r.y, 0); y < std::min(r.y + r.length, height_); ++y) {
      const std::size_t i = std::size_t(y) * std::size_t(width_) + std::size_t(r.x);
      bits_[i / 64] |= std::uint64_t{1} << (i % 64);
    }
  }
}

bool PixelOwnership::owns(std::int32_t x, std::int32_t y) const {
  if (bits_.empty() || x < 0 || y < 0 || x >= width_ || y >= height_) return false;
  const std::size_t i = std::size_t(y) * std::size_t(width_) + std::size_t(x);
  return (bits_[i / 64] >> (i % 64) & 1) != 0;
}

// Pixels outside the picture count as unowned through owns, and a pixel covered by two runs counts
// twice.
std::size_t PixelOwnership::ownedOf(std::span<const QRun> runs) const {
  if (bits_.empty()) return 0;
  std::size_t n = 0;
  for (const QRun& r : runs)
    for (std::int32_t y = r.y; y < r.y + r.length; ++y) n += owns(r.x, y);
  return n;
}
