#pragma once

// What smoothed glyphs placed in a stretch of a picture predict for its pixels, in any pixel
// model: a glyph's coverage (one byte a pixel for greyscale, one a colour channel for subpixel
// drawing) moves each channel of the background towards the text colour, linearly as
// FreeType-based toolkits blend, or through the platform's measured blend (GDI's gamma). The
// band and stretch reader (smooth_text.cpp) asks these questions and knows nothing of the models.
#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include "capture/patterns/side_patterns.h"
#include "capture/patterns/smooth_blend.h"

// A toolkit may round a blend either way: a channel may be this far from the prediction.
inline constexpr int kSmoothTolerance = 1;
// A program that clips its text to its margin (WordPad's left edge) cuts off the LCD filter's
// fringe left of a line's first glyph: a subpixel glyph's first column may lie outside the
// stretch, unseen, when none of its coverage is above this.
inline constexpr int kClippedFringe = 0x70;


// Every channel of `a` within `tolerance` of `b`'s.
bool nearColour(std::uint32_t a, std::uint32_t b, int tolerance = kSmoothTolerance);
// The sum of the channels' differences.
int colourDistance(std::uint32_t a, std::uint32_t b);

// A stretch of ink between empty columns: its box, its pixels row by row, and its text colour
// (first the colour farthest from the background, then the line's).
struct Stretch {
  int x0 = 0, y0 = 0, width = 0, height = 0;
  std::uint32_t text = 0;
  std::vector<std::uint32_t> seen;
};

struct Placed {
  SmoothGlyph glyph;
  int x, y;             // top-left of its box
  std::size_t set = 0;  // the side set it was read with
};

// Whether the glyph's column gx may have been clipped away: subpixel, and faint.
bool clippableColumn(const SmoothGlyph& g, int gx);

// Whether the glyph, its box (x, y) into the stretch and drawn in `text`, may stand there: every
// pixel of it outside the stretch is faint and would look like the background (an edge that this
// colour pair does not show: the LCD fringe of red text in the red channel), or is its clippable
// first column. A box reaches at most one pixel past each side.
bool fitsStretch(const Stretch& s, const SmoothGlyph& g, std::uint32_t background, std::uint32_t text, int x, int y);

// What placed glyphs predict for the pixels of a stretch. Where two glyphs' edges meet,
// toolkits combine them in one of two ways: the second blended over the first (GDI, cairo),
// or the higher coverage of the two blended once (toolkits that draw a line's glyphs into one
// mask first, such as Pillow). A pixel matches when either prediction does; where two glyphs
// meet each of the two blends may be rounded either way. Every pixel is worked in three
// channels: a greyscale coverage moves them alike.
class Prediction {
 public:
  // `blend`: the platform's measured blend for the pair, or null for the linear one.
  Prediction(const Stretch& s, std::uint32_t background, std::uint32_t text, const SmoothBlend* blend = nullptr);

  // False when the glyph does not fit the stretch (fitsStretch).
  bool add(const Placed& p);
  bool matches(std::size_t i) const { return matches(i, over_[i], &highest_[3 * i], layers_[i]); }
  // Column x of the stretch (0 is its first).
  bool columnMatches(int x) const;
  // Column x as it would be with one more glyph, which must fit the stretch; a column outside
  // the stretch matches.
  bool columnMatchesWith(int x, const Placed& p) const;
  bool allMatch() const;
  // Whether the glyph fits the stretch where it is placed (fitsStretch).
  bool fits(const Placed& p) const {
    return fitsStretch(stretch_, p.glyph, background_, text_, p.x - stretch_.x0, p.y - stretch_.y0);
  }

 private:
  std::size_t index(int x, int y) const { return std::size_t(y) * std::size_t(stretch_.width) + std::size_t(x); }
  bool matches(std::size_t i, std::uint32_t over, const std::uint8_t* highest, int layers) const;

  const Stretch& stretch_;
  std::uint32_t background_;
  std::uint32_t text_;
  const SmoothBlend* blend_;
  std::vector<std::uint32_t> over_;
  std::vector<std::uint8_t> highest_;  // three a pixel
  std::vector<std::uint8_t> layers_;   // glyphs over each pixel, up to 2
};

// The coverage of a glyph's pixel in three channels.
std::array<std::uint8_t, 3> coverageOf(const SmoothGlyph& g, std::size_t pixel);

// The highest coverage of any pixel of the glyph, over its channels.
int peakCoverage(const SmoothGlyph& g);

// The text colour under which the glyph at the stretch's top-left draws what was seen, first
// estimated (thin glyphs of small sizes nowhere reach full coverage: the colour lies beyond
// what the strongest pixel shows), then refined channel by channel to the colour that predicts
// the most pixels exactly.
// The glyph's box lies (x, y) into the stretch: at its top-left unless given.
std::uint32_t estimatedTextColour(const Stretch& s, const SmoothGlyph& g, std::uint32_t background, int x = 0,
                                  int y = 0);
std::uint32_t refinedTextColour(const Stretch& s, const SmoothGlyph& g, std::uint32_t background,
                                std::uint32_t text, int x = 0, int y = 0);

// The leading columns of the stretch that the glyph alone, its box (x, y) into the stretch and
// drawn in `text`, predicts exactly (the rest of each column being background).
int leadingColumnsPredicted(const Stretch& s, const SmoothGlyph& g, std::uint32_t background, std::uint32_t text,
                            int x, int y);

// The coverage a stretch shows when its text and background differ fully (255) in every
// channel that `channels` coverages need (one: any channel; three: all of them), for a key
// look-up; empty otherwise.
std::vector<std::uint8_t> exactCoverage(const Stretch& s, std::uint32_t background, int channels);
