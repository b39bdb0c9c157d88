#pragma once

// A side pattern set ready for reading: one kind of smoothed drawing (pixel model and hinting),
// its side file beside the database, and its glyphs arranged for the smooth reader. The engine
// loads every set the build wrote as a list; the smooth reader tries them all, and each line is
// read with the set whose glyphs explain it.
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "capture/patterns/pixel_model.h"
#include "capture/patterns/side_patterns.h"

// The glyphs of one side file arranged for reading: by the size of their box and by face.
class SmoothGlyphIndex {
 public:
  // Faces whose glyphs do not show the set's kind of smoothing are left out: greyscale glyphs
  // that are all bi-level (patterns drawn on a desktop without smoothing), subpixel glyphs whose
  // channels never differ (the platform drew the face in greyscale after all). Smoothed text of
  // them cannot be told from text of another kind.
  explicit SmoothGlyphIndex(const SidePatterns& patterns);

  bool empty() const { return byBox_.empty(); }
  int channels() const { return patterns_.channels(); }
  // The glyphs whose coverage has this key.
  std::vector<SmoothGlyph> withKey(std::uint32_t key) const;
  // The glyphs whose box is width × height.
  std::span<const SmoothGlyph> withBox(int width, int height) const;
  // The glyphs of one font at one size.
  std::span<const SmoothGlyph> ofFace(std::uint16_t font, std::uint8_t size) const;
  // Every glyph, ordered by face.
  std::span<const SmoothGlyph> all() const { return byFace_; }

 private:
  const SidePatterns& patterns_;
  std::vector<SmoothGlyph> byBox_;                                   // by width, height, then face
  std::vector<SmoothGlyph> byFace_;                                  // by font, size, character
  std::vector<std::pair<std::uint16_t, std::uint8_t>> smoothFaces_;  // font and size, ordered
};

class SidePatternSet {
 public:
  // Takes a loaded side file.
  explicit SidePatternSet(SidePatterns patterns);
  SidePatternSet(const SidePatternSet&) = delete;
  SidePatternSet& operator=(const SidePatternSet&) = delete;

  Smoothing smoothing() const { return patterns_.smoothing(); }
  const SidePatterns& patterns() const { return patterns_; }
  const SmoothGlyphIndex& glyphs() const { return glyphs_; }

 private:
  SidePatterns patterns_;
  SmoothGlyphIndex glyphs_;
};

// Every side set beside the database at `databasePath` that belongs to its build (`tag`), in
// the order of everySmoothing(). A missing file is passed over; a stale or damaged one, or one
// without a smoothed face, is passed over and `unused` (when given) hears its path and why.
std::vector<std::unique_ptr<SidePatternSet>> loadSidePatternSets(
    const std::string& databasePath, std::uint32_t tag,
    const std::function<void(const std::string& path, const std::string& why)>& unused = {});
