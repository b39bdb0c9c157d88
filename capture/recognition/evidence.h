#pragma once

// What the pixels around a monochrome reading say about it.
//
// A glyph drawn without smoothing is one flat colour on its background: the pixels that touch
// its ink (its ring) are the background, or now and then another flat colour that touches it (a
// line of another colour, a caret, the frame of a control). The same image cut out of smoothed
// text is one shade among others: its ring holds the shades of the glyph's edge, colours that
// lie between the ink and a neighbouring colour. An exact match of such a shade, or of the dark
// core of a smoothed glyph, is no evidence of a character.
//
// The monochrome reading is judged word by word (a stretch of a line image between empty
// columns), and a unit is printed only with sufficient evidence (the arbiter, arbiter.h):
// - a word whose ring is shaded (at least a quarter of its ring pixels lie between the ink and
//   another colour of the ring, the ink lies between two of them, more than twelve colours
//   touch it, or the ink is within 40 of its commonest ring colour in every channel) is dropped,
//   and so is a word that shares a pixel with what the smoothed reader explained;
// - a line whose ring touches any shade and that holds nothing but bars and marks (I, l, i, 1,
//   |, dots, dashes, quotes) is dropped whole: the stems and fragments of smoothed glyphs;
// - a word whose ring is mostly not one colour (half of it or less the same colour: the
//   interior of a check box, a hole of a picture), a word of one glyph whose ring is not one
//   colour, and a word whose ring is not one colour on a line of shades (an eighth of the line's
//   ring or more) need corroboration: a word of the same face and reference row that stands on
//   its own elsewhere in the picture;
// - every other word stands on its own.
// The bounds come from the corpora of text drawn by other programs: monochrome text touching a
// line of another colour has a few percent of its ring in that colour, the cores and edges of
// smoothed glyphs have most of theirs in shades.
#include <cstdint>
#include <span>
#include <vector>

#include "capture/patterns/arle.h"

class QBitmap;

enum class RingKind : std::uint8_t {
  kClean,     // every ring pixel is one colour, the background
  kTouched,   // mostly the background, with other flat colours touching
  kEnclosed,  // half of the ring or less is one colour
  kShaded,    // the shades of a smoothed edge
};

// Ring pixels are the 4-neighbours of the ink that are not of its colour, each counted once for
// every ink pixel it touches.
struct RingEvidence {
  int pixels = 0;      // ring pixels
  int background = 0;  // of them, the commonest colour's
  int shaded = 0;      // of them, those that lie between the ink and another ring colour (at
                       // least a quarter of the ring once it is shaded: the rest is not counted)
  RingKind kind = RingKind::kClean;
};

// True when `c` lies between `a` and `b`: within their range in every channel, and strictly
// inside it, away from both ends, in a channel where they differ clearly. A blend of two colours
// is such a colour, whatever gamma or subpixel filter made it; a third flat colour (blue beside
// black on white) is not.
bool isBetween(std::uint32_t c, std::uint32_t a, std::uint32_t b);

// The ring of the runs' ink in columns [x0, x1) drawn in `ink` on the bitmap. Pixels of the
// ink's colour that the runs do not hold (the same colour in another line image) are not ring.
RingEvidence ringOf(const QBitmap& bitmap, std::span<const QRun> runs, std::int32_t x0, std::int32_t x1,
                    std::uint32_t ink);
