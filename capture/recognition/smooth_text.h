#pragma once

// Reading smoothed (antialiased) text with the greyscale patterns.
//
// A smoothed glyph is its coverage mask placed at a whole pixel and blended into the
// background towards the text colour; where two glyphs' edges meet, the second blend applies
// over the first. So a line of such text is read exactly: the pixels of each stretch between
// empty columns are explained by glyphs of the greyscale patterns, and a glyph is accepted
// only when the blend it predicts matches every pixel of its box, its neighbours' edges
// included.
//
// Only bands that hold blended pixels (strictly between the background and a stretch's own text
// colour) are read here, and only with the glyphs of faces whose patterns are smoothed: text of
// flat colours (drawn without smoothing, two ink colours that touch, a caret beside coloured
// text) is the monochrome reading's, and so are the bi-level patterns of a desktop without
// smoothing.
#include <cstdint>
#include <functional>
#include <span>
#include <vector>

#include "capture/patterns/arle.h"
#include "capture/patterns/grey_file.h"
#include "capture/patterns/smooth_blend.h"
#include "capture/recognition/word_set.h"

class QBitmap;

// The greyscale glyphs arranged for reading: by the size of their box and by face.
class SmoothGlyphIndex {
 public:
  // Faces whose every glyph is bi-level (no coverage between none and full: patterns drawn on a
  // desktop without smoothing) are left out; smoothed text of them cannot be told from
  // monochrome text.
  explicit SmoothGlyphIndex(const GreyPatterns& patterns);

  bool empty() const { return byBox_.empty(); }
  // The glyphs whose coverage has this key.
  std::vector<GreyGlyph> withKey(std::uint32_t key) const;
  // The glyphs whose box is width × height.
  std::span<const GreyGlyph> withBox(int width, int height) const;
  // The glyphs of one font at one size.
  std::span<const GreyGlyph> ofFace(std::uint16_t font, std::uint8_t size) const;
  // Every glyph, ordered by face.
  std::span<const GreyGlyph> all() const { return byFace_; }

 private:
  const GreyPatterns& patterns_;
  std::vector<GreyGlyph> byBox_;                                     // by width, height, then face
  std::vector<GreyGlyph> byFace_;                                    // by font, size, character
  std::vector<std::pair<std::uint16_t, std::uint8_t>> smoothFaces_;  // font and size, ordered
};

inline constexpr int kMaxSmoothLineHeight = 96;

// One text line read from smoothed text: its glyphs as placed units (the reference point is
// the top-left of the character cell, as in the monochrome reading), the top row of its
// stretches, and the pixels its glyphs explained: every pixel of each stretch they read, the
// background in their holes included, which the monochrome reading of the same picture gives up.
struct SmoothLine {
  std::int32_t top = 0;
  std::vector<PlacedUnit> units;
  std::vector<QRun> explained;  // column runs, in bitmap coordinates
};

// Reads the smoothed text of a 3-bytes-per-pixel bitmap. Pictures of two-coloured text give
// no lines. Lines come top to bottom (by their top row); none is taller than
// kMaxSmoothLineHeight. Each unit's colour is its line's text colour (0x00RRGGBB).
// The platform's blend of smoothed text for a pair of text and background colours where it is
// not linear (GDI blends through its own gamma); null where it is linear.
using BlendLookup = std::function<const SmoothBlend*(std::uint32_t text, std::uint32_t background)>;

std::vector<SmoothLine> readSmoothText(const QBitmap& bitmap, const SmoothGlyphIndex& glyphs,
                                       const BlendLookup& blends = {});
