#include "capture/recognition/side_pattern_set.h"

#include <algorithm>
#include <tuple>
#include <type_traits>

namespace {

// Whether a glyph shows its set's kind of smoothing.
bool showsSmoothing(const SmoothGlyph& g) {
  const std::size_t pixels = std::size_t(g.width) * std::size_t(g.height);
  for (std::size_t i = 0; i < pixels; ++i) {
    if (g.channels == 1) {
      if (g.coverage[i] != 0 && g.coverage[i] != 255) return true;
    } else if (g.coverageAt(i, 0) != g.coverageAt(i, 1) || g.coverageAt(i, 1) != g.coverageAt(i, 2)) {
      return true;
    }
  }
  return false;
}

}  // namespace

SmoothGlyphIndex::SmoothGlyphIndex(const SidePatterns& patterns) : patterns_(patterns) {
  byBox_.reserve(patterns.count());
  for (std::size_t i = 0; i < patterns.count(); ++i) {
    const SmoothGlyph g = patterns.glyph(i);
    if (showsSmoothing(g)) smoothFaces_.emplace_back(g.font, g.size);
  }
  std::sort(smoothFaces_.begin(), smoothFaces_.end());
  smoothFaces_.erase(std::unique(smoothFaces_.begin(), smoothFaces_.end()), smoothFaces_.end());
  for (std::size_t i = 0; i < patterns.count(); ++i) {
    const SmoothGlyph g = patterns.glyph(i);
    if (std::binary_search(smoothFaces_.begin(), smoothFaces_.end(), std::pair{g.font, g.size}))
      byBox_.push_back(g);
  }
  byFace_ = byBox_;
  std::stable_sort(byBox_.begin(), byBox_.end(), [](const SmoothGlyph& a, const SmoothGlyph& b) {
    return std::tie(a.width, a.height, a.font, a.size, a.character) <
           std::tie(b.width, b.height, b.font, b.size, b.character);
  });
  std::stable_sort(byFace_.begin(), byFace_.end(), [](const SmoothGlyph& a, const SmoothGlyph& b) {
    return std::tie(a.font, a.size, a.character) < std::tie(b.font, b.size, b.character);
  });
}

std::vector<SmoothGlyph> SmoothGlyphIndex::withKey(std::uint32_t key) const {
  std::vector<SmoothGlyph> glyphs = patterns_.lookup(key);
  std::erase_if(glyphs, [&](const SmoothGlyph& g) {
    return !std::binary_search(smoothFaces_.begin(), smoothFaces_.end(), std::pair{g.font, g.size});
  });
  return glyphs;
}

std::span<const SmoothGlyph> SmoothGlyphIndex::withBox(int width, int height) const {
  const auto [from, to] = std::equal_range(
      byBox_.begin(), byBox_.end(), std::pair{width, height}, [](const auto& a, const auto& b) {
        if constexpr (std::is_same_v<std::decay_t<decltype(a)>, SmoothGlyph>)
          return std::pair{int(a.width), int(a.height)} < b;
        else
          return a < std::pair{int(b.width), int(b.height)};
      });
  return {from, to};
}

std::span<const SmoothGlyph> SmoothGlyphIndex::ofFace(std::uint16_t font, std::uint8_t size) const {
  const auto key = [](const SmoothGlyph& g) { return std::pair{g.font, g.size}; };
  const auto from = std::partition_point(byFace_.begin(), byFace_.end(), [&](const SmoothGlyph& g) {
    return key(g) < std::pair{font, size};
  });
  const auto to = std::partition_point(from, byFace_.end(), [&](const SmoothGlyph& g) {
    return key(g) == std::pair{font, size};
  });
  return {from, to};
}

SidePatternSet::SidePatternSet(SidePatterns patterns) : patterns_(std::move(patterns)), glyphs_(patterns_) {}

std::vector<std::unique_ptr<SidePatternSet>> loadSidePatternSets(
    const std::string& databasePath, std::uint32_t tag,
    const std::function<void(const std::string& path, const std::string& why)>& unused) {
  std::vector<std::unique_ptr<SidePatternSet>> sets;
  for (const Smoothing& smoothing : everySmoothing()) {
    const std::string path = sidePatternPath(databasePath, smoothing);
    SidePatterns patterns;
    std::string why;
    const SidePatterns::Status status = patterns.load(path, tag, &why);
    if (status == SidePatterns::Status::kMissing) continue;
    if (status == SidePatterns::Status::kLoaded && patterns.smoothing() != smoothing)
      why = "the file holds " + smoothingName(patterns.smoothing()) + ", not " + smoothingName(smoothing);
    else if (status == SidePatterns::Status::kLoaded) {
      auto set = std::make_unique<SidePatternSet>(std::move(patterns));
      if (!set->glyphs().empty()) {
        sets.push_back(std::move(set));
        continue;
      }
      why = "no face of it is drawn with " + smoothingName(smoothing);
    }
    if (unused) unused(path, why);
  }
  return sets;
}
