#include "capture/recognition/smooth_prediction.h"

#include <algorithm>
#include <cstdlib>

#include "capture/patterns/colour.h"
#include "capture/patterns/pixel_model.h"

namespace {

constexpr int kShifts[3] = {16, 8, 0};  // red, green, blue

}  // namespace

bool nearColour(std::uint32_t a, std::uint32_t b, int tolerance) {
  for (int shift : kShifts)
    if (std::abs(colourChannel(a, shift) - colourChannel(b, shift)) > tolerance) return false;
  return true;
}

int colourDistance(std::uint32_t a, std::uint32_t b) {
  int d = 0;
  for (int shift : kShifts) d += std::abs(colourChannel(a, shift) - colourChannel(b, shift));
  return d;
}

std::array<std::uint8_t, 3> coverageOf(const SmoothGlyph& g, std::size_t pixel) {
  if (g.channels == 1) return {g.coverage[pixel], g.coverage[pixel], g.coverage[pixel]};
  return {g.coverage[3 * pixel], g.coverage[3 * pixel + 1], g.coverage[3 * pixel + 2]};
}

bool clippableColumn(const SmoothGlyph& g, int gx) {
  if (g.channels != 3 || gx != 0) return false;
  for (int gy = 0; gy < g.height; ++gy)
    if (g.peakAt(std::size_t(gy) * g.width + std::size_t(gx)) > kClippedFringe) return false;
  return true;
}

bool fitsStretch(const Stretch& s, const SmoothGlyph& g, std::uint32_t background, std::uint32_t text, int x, int y) {
  if (x < -1 || y < -1 || x + g.width > s.width + 1 || y + g.height > s.height + 1) return false;
  if (x >= 0 && y >= 0 && x + g.width <= s.width && y + g.height <= s.height) return true;
  const bool clipped = x == -1 && clippableColumn(g, 0);
  for (int gy = 0; gy < g.height; ++gy)
    for (int gx = 0; gx < g.width; ++gx) {
      const int sx = x + gx, sy = y + gy;
      if (sx >= 0 && sy >= 0 && sx < s.width && sy < s.height) continue;
      if (sx < 0 && clipped) continue;
      const std::array<std::uint8_t, 3> coverage = coverageOf(g, std::size_t(gy) * g.width + std::size_t(gx));
      if (std::max({coverage[0], coverage[1], coverage[2]}) > kClippedFringe ||
          !nearColour(blendCoverage(background, text, coverage.data(), 3), background))
        return false;
    }
  return true;
}

int peakCoverage(const SmoothGlyph& g) {
  return g.coverage.empty() ? 0 : *std::max_element(g.coverage.begin(), g.coverage.end());
}

Prediction::Prediction(const Stretch& s, std::uint32_t background, std::uint32_t text, const SmoothBlend* blend)
    : stretch_(s),
      background_(background),
      text_(text),
      blend_(blend),
      over_(s.seen.size(), background),
      highest_(3 * s.seen.size(), 0),
      layers_(s.seen.size(), 0) {}

bool Prediction::add(const Placed& p) {
  const SmoothGlyph& g = p.glyph;
  const int x0 = p.x - stretch_.x0, y0 = p.y - stretch_.y0;
  if (!fitsStretch(stretch_, g, background_, text_, x0, y0)) return false;
  for (int gy = std::max(0, -y0); gy < g.height && y0 + gy < stretch_.height; ++gy)
    for (int gx = std::max(0, -x0); gx < g.width && x0 + gx < stretch_.width; ++gx) {
      const std::array<std::uint8_t, 3> coverage = coverageOf(g, std::size_t(gy) * g.width + std::size_t(gx));
      if ((coverage[0] | coverage[1] | coverage[2]) == 0) continue;
      const std::size_t i = index(x0 + gx, y0 + gy);
      over_[i] = blendCoverage(over_[i], text_, coverage.data(), 3);
      for (int c = 0; c < 3; ++c) highest_[3 * i + c] = std::max(highest_[3 * i + c], coverage[std::size_t(c)]);
      layers_[i] = std::uint8_t(std::min(layers_[i] + 1, 2));
    }
  return true;
}

bool Prediction::columnMatches(int x) const {
  for (int y = 0; y < stretch_.height; ++y)
    if (!matches(index(x, y))) return false;
  return true;
}

bool Prediction::columnMatchesWith(int x, const Placed& p) const {
  // A column outside the stretch holds only what fits() allows there.
  if (x < 0 || x >= stretch_.width) return true;
  const SmoothGlyph& g = p.glyph;
  const int gx = x - (p.x - stretch_.x0), y0 = p.y - stretch_.y0;
  for (int y = 0; y < stretch_.height; ++y) {
    const std::size_t i = index(x, y);
    const int gy = y - y0;
    if (gx < 0 || gx >= g.width || gy < 0 || gy >= g.height) {
      if (!matches(i)) return false;
      continue;
    }
    const std::array<std::uint8_t, 3> coverage = coverageOf(g, std::size_t(gy) * g.width + std::size_t(gx));
    if ((coverage[0] | coverage[1] | coverage[2]) == 0) {
      if (!matches(i)) return false;
      continue;
    }
    std::uint8_t highest[3];
    for (int c = 0; c < 3; ++c) highest[c] = std::max(highest_[3 * i + std::size_t(c)], coverage[std::size_t(c)]);
    if (!matches(i, blendCoverage(over_[i], text_, coverage.data(), 3), highest, layers_[i] + 1)) return false;
  }
  return true;
}

bool Prediction::allMatch() const {
  for (std::size_t i = 0; i < over_.size(); ++i)
    if (!matches(i)) return false;
  return true;
}

bool Prediction::matches(std::size_t i, std::uint32_t over, const std::uint8_t* highest, int layers) const {
  const std::uint32_t seen = stretch_.seen[i];
  if (!blend_) {
    const int tolerance = layers < 2 ? kSmoothTolerance : 2 * kSmoothTolerance;
    return nearColour(over, seen, tolerance) || nearColour(blendCoverage(background_, text_, highest, 3), seen, tolerance);
  }
  // The platform's own blend is known for one glyph's edge only: where two meet, the pixel lies
  // between the stronger edge's colour and the text colour. Each channel follows its own
  // coverage through the blend.
  std::uint32_t single = 0;
  for (int c = 0; c < 3; ++c) {
    const int shift = kShifts[c];
    if (highest[c] == 0) {
      single |= background_ & (0xFFu << shift);
      continue;
    }
    const std::optional<std::uint32_t> drawn = blend_->colourOf(highest[c]);
    if (!drawn) return false;
    single |= *drawn & (0xFFu << shift);
  }
  if (nearColour(single, seen)) return true;
  if (layers < 2) return false;
  for (int shift : kShifts) {
    const int a = colourChannel(single, shift), b = colourChannel(text_, shift), c = colourChannel(seen, shift);
    if (c < std::min(a, b) - kSmoothTolerance || c > std::max(a, b) + kSmoothTolerance) return false;
  }
  return true;
}

namespace {

// The text colour that draws `seen` where a glyph's coverage is `peak`.
int textChannelFor(int background, int seen, int peak) {
  const int moved = seen - background;
  return std::clamp(background + (moved * 255 + (moved >= 0 ? peak / 2 : -peak / 2)) / peak, 0, 255);
}

}  // namespace

std::uint32_t estimatedTextColour(const Stretch& s, const SmoothGlyph& g, std::uint32_t background, int x,
                                  int y) {
  const auto inside = [&](std::size_t pixel) {
    const int sx = x + int(pixel % g.width), sy = y + int(pixel / g.width);
    return sx >= 0 && sy >= 0 && sx < s.width && sy < s.height;
  };
  const auto seenAt = [&](std::size_t pixel) {
    const int gx = int(pixel % g.width), gy = int(pixel / g.width);
    return s.seen[std::size_t(y + gy) * std::size_t(s.width) + std::size_t(x + gx)];
  };
  if (g.channels == 1 && x == 0 && y == 0) {
    // The stretch's farthest colour lies where the glyph's coverage is at its highest.
    const int peak = peakCoverage(g);
    if (peak == 255) return s.text;
    std::uint32_t text = 0;
    for (int shift : kShifts)
      text |= std::uint32_t(textChannelFor(colourChannel(background, shift), colourChannel(s.text, shift), peak))
              << shift;
    return text;
  }
  // Each channel from the pixel where that channel's coverage is highest.
  std::uint32_t text = 0;
  const std::size_t pixels = std::size_t(g.width) * std::size_t(g.height);
  for (int c = 0; c < 3; ++c) {
    std::size_t strongest = pixels;
    for (std::size_t i = 0; i < pixels; ++i)
      if (inside(i) && (strongest == pixels || g.coverageAt(i, c) > g.coverageAt(strongest, c))) strongest = i;
    const int peak = strongest == pixels ? 0 : g.coverageAt(strongest, c), shift = kShifts[c];
    const int value = peak == 0 ? colourChannel(background, shift)
                                : textChannelFor(colourChannel(background, shift),
                                                 colourChannel(seenAt(strongest), shift), peak);
    text |= std::uint32_t(value) << shift;
  }
  return text;
}

std::uint32_t refinedTextColour(const Stretch& s, const SmoothGlyph& g, std::uint32_t background,
                                std::uint32_t text, int x, int y) {
  std::uint32_t refined = 0;
  for (int c = 0; c < 3; ++c) {
    const int shift = kShifts[c];
    const int estimate = colourChannel(text, shift);
    int best = estimate, bestHits = -1;
    for (int to = std::max(0, estimate - 3); to <= std::min(255, estimate + 3); ++to) {
      const std::uint32_t candidate = std::uint32_t(to) << shift;
      int hits = 0;
      for (int gy = std::max(0, -y); gy < g.height && y + gy < s.height; ++gy)
        for (int gx = std::max(0, -x); gx < g.width && x + gx < s.width; ++gx) {
          const std::size_t i = std::size_t(gy) * g.width + std::size_t(gx);
          const std::uint32_t seen = s.seen[std::size_t(y + gy) * std::size_t(s.width) + std::size_t(x + gx)];
          hits += colourChannel(blendTowards(background, candidate, g.coverageAt(i, c)), shift) ==
                  colourChannel(seen, shift);
        }
      if (hits > bestHits || (hits == bestHits && std::abs(to - estimate) < std::abs(best - estimate)))
        best = to, bestHits = hits;
    }
    refined |= std::uint32_t(best) << shift;
  }
  return refined;
}

int leadingColumnsPredicted(const Stretch& s, const SmoothGlyph& g, std::uint32_t background, std::uint32_t text,
                            int x, int y) {
  int columns = 0;
  for (int gx = 0; gx < g.width && x + gx < s.width; ++gx, ++columns) {
    if (x + gx < 0) {
      if (!clippableColumn(g, gx)) return columns;
      continue;
    }
    for (int row = 0; row < s.height; ++row) {
      const int gy = row - y;
      std::uint32_t predicted = background;
      if (gy >= 0 && gy < g.height) {
        const std::array<std::uint8_t, 3> coverage = coverageOf(g, std::size_t(gy) * g.width + std::size_t(gx));
        predicted = blendCoverage(background, text, coverage.data(), 3);
      }
      if (!nearColour(predicted, s.seen[std::size_t(row) * std::size_t(s.width) + std::size_t(x + gx)]))
        return columns;
    }
  }
  return columns;
}

std::vector<std::uint8_t> exactCoverage(const Stretch& s, std::uint32_t background, int channels) {
  std::vector<std::uint8_t> coverage;
  const auto full = [&](int shift) {
    return std::abs(colourChannel(s.text, shift) - colourChannel(background, shift)) == 255;
  };
  if (channels == 1) {
    int shift = 16;
    while (shift >= 0 && !full(shift)) shift -= 8;
    if (shift < 0) return coverage;
    coverage.reserve(s.seen.size());
    for (std::uint32_t c : s.seen)
      coverage.push_back(std::uint8_t(std::abs(colourChannel(c, shift) - colourChannel(background, shift))));
    return coverage;
  }
  if (!full(16) || !full(8) || !full(0)) return coverage;
  coverage.reserve(3 * s.seen.size());
  for (std::uint32_t c : s.seen)
    for (int shift : kShifts)
      coverage.push_back(std::uint8_t(std::abs(colourChannel(c, shift) - colourChannel(background, shift))));
  return coverage;
}
