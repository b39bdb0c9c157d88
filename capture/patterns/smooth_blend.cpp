/*
 * Turns darkness into colour and back for one pair of text and background colours. `linear`
 * calculates all 256 table entries, `measured` fills in those it was given, and both finish with
 * `index`, which builds the sorted list that `darknessOf` searches. Code that changes the tables
 * must call `index` again, or the two directions disagree.
 */
#include "capture/patterns/smooth_blend.h"

#include <algorithm>
#include <cstdlib>

#include "capture/patterns/colour.h"

std::uint32_t blendTowards(std::uint32_t under, std::uint32_t text, int darkness) {
  std::uint32_t colour = 0;
  for (int shift : {16, 8, 0}) {
    const int from = colourChannel(under, shift), to = colourChannel(text, shift);
    // Doubling the product and adding 255 before dividing by 510 rounds halves up in whole
    // numbers: at darkness 1 a distance of 128 gives 511 / 510 = 1, and 127 gives 509 / 510 = 0.
    const int moved = (std::abs(to - from) * darkness * 2 + 255) / 510;
    colour |= std::uint32_t(to >= from ? from + moved : from - moved) << shift;
  }
  return colour;
}

SmoothBlend SmoothBlend::linear(std::uint32_t text, std::uint32_t background) {
  SmoothBlend blend(text, background);
  for (int darkness = 0; darkness < 256; ++darkness) {
    const std::uint32_t colour = blendTowards(background & 0xFFFFFF, text & 0xFFFFFF, darkness);
    blend.colours_[std::size_t(darkness)] = colour;
    blend.known_[std::size_t(darkness)] = true;
  }
  blend.index();
  return blend;
}

SmoothBlend SmoothBlend::measured(std::uint32_t text, std::uint32_t background,
                                  std::span<const std::pair<std::uint8_t, std::uint32_t>> seen) {
  SmoothBlend blend(text, background);
  blend.colours_[0] = background & 0xFFFFFF;
  blend.known_[0] = true;
  for (const auto& [darkness, colour] : seen) {
    // Darkness 0 is already known as the background, so a sample for it is ignored too.
    if (blend.known_[darkness]) continue;
    blend.colours_[darkness] = colour & 0xFFFFFF;
    blend.known_[darkness] = true;
  }
  blend.index();
  return blend;
}

void SmoothBlend::index() {
  byColour_.clear();
  for (int darkness = 0; darkness < 256; ++darkness) {
    if (!known_[std::size_t(darkness)]) continue;
    const std::uint8_t d = std::uint8_t(darkness);
    byColour_.push_back({colours_[std::size_t(darkness)], {d, d}});
  }
  // The sort must be stable: equal colours stay in rising darkness, so the merge below can take
  // `low` from the first and `high` from the last.
  std::stable_sort(byColour_.begin(), byColour_.end(),
                   [](const Drawn& a, const Drawn& b) { return a.colour < b.colour; });
  // One entry a colour, spanning the darknesses that draw it.
  std::vector<Drawn> merged;
  for (const Drawn& d : byColour_) {
    if (!merged.empty() && merged.back().colour == d.colour)
      merged.back().darknesses.high = d.darknesses.high;
    else
      merged.push_back(d);
  }
  byColour_ = std::move(merged);
}

std::optional<std::uint32_t> SmoothBlend::colourOf(std::uint8_t darkness) const {
  if (!known_[darkness]) return std::nullopt;
  return colours_[darkness];
}

std::optional<SmoothBlend::Range> SmoothBlend::darknessOf(std::uint32_t colour) const {
  colour &= 0xFFFFFF;
  const auto found = std::lower_bound(byColour_.begin(), byColour_.end(), colour,
                                      [](const Drawn& d, std::uint32_t c) { return d.colour < c; });
  if (found == byColour_.end() || found->colour != colour) return std::nullopt;
  return found->darknesses;
}
