#pragma once

// Reading smoothed (antialiased) text with the side pattern sets.
//
// A smoothed glyph is its coverage mask placed at a whole pixel and blended into the
// background towards the text colour; where two glyphs' edges meet, the second blend applies
// over the first. So a line of such text is read exactly: the pixels of each stretch between
// empty columns are explained by glyphs of a side set, and a glyph is accepted only when the
// blend it predicts matches every pixel of its box, its neighbours' edges included. How a
// coverage turns into colours is the pixel model's (smooth_prediction.h); this reader cuts
// bands and stretches, chooses the set of each line and explains its stretches.
//
// Only bands that hold blended pixels (strictly between the background and a stretch's own text
// colour) are read here, and only with the glyphs of faces whose patterns are smoothed: text of
// flat colours (drawn without smoothing, two ink colours that touch, a caret beside coloured
// text) is the monochrome reading's, and so are the bi-level patterns of a desktop without
// smoothing.
//
// Each band's lone glyphs (stretches one glyph explains alone) choose its set: the set that
// explains the most of them reads the band, its touching glyphs included (a greyscale line of
// another hinting, or a subpixel line, reads with its own patterns and no other's).
#include <cstdint>
#include <functional>
#include <span>
#include <vector>

#include "capture/patterns/arle.h"
#include "capture/patterns/pixel_model.h"
#include "capture/patterns/smooth_blend.h"
#include "capture/recognition/side_pattern_set.h"
#include "capture/recognition/word_set.h"

class QBitmap;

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

// Reads the smoothed text of a 3-bytes-per-pixel bitmap with the glyphs of `sets`. Pictures of
// two-coloured text give no lines. Lines come top to bottom (by their top row); none is taller
// than kMaxSmoothLineHeight. Each unit's colour is its line's text colour (0x00RRGGBB); a
// ligature glyph gives a unit for each character it stands for, each with its share of the
// glyph's box and advance.
// The platform's blend of smoothed text of a pixel model for a pair of text and background
// colours where it is not linear (GDI blends through its own gamma); null where it is linear.
using BlendLookup =
    std::function<const SmoothBlend*(PixelModel model, std::uint32_t text, std::uint32_t background)>;

std::vector<SmoothLine> readSmoothText(const QBitmap& bitmap, std::span<const SidePatternSet* const> sets,
                                       const BlendLookup& blends = {});
