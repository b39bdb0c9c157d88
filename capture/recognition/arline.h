#pragma once

#include <cstdint>
#include <list>
#include <span>
#include <vector>

#include "capture/patterns/arle.h"

// Text lines and line images.
//
// Inside each box that holds text, the heights of the glyph-like zones build a vertical density
// profile; text lines are the hills of that profile. Every row of the box is mapped to a line,
// and the zones of one line and one exact colour are merged into one line image, the QArline,
// on which characters are then recognised.

class QArsSet;
struct QBox;
struct QZone;

// The image of one text line in one colour.
struct QArline {
  // All runs of the line's zones. The bytes are held apart from any QArle so that the glyph
  // look-up can rewrite them in place (it swaps the two runs of a column to part touching glyphs).
  std::vector<std::uint8_t> bytes;
  std::int32_t originX = 0;  // the arle's origin, in bitmap coordinates
  std::int32_t originY = 0;
  std::uint32_t colour = 0;                     // exact colour of the zones
  std::int32_t x0 = 0, y0 = 0, x1 = 0, y1 = 0;  // bounding rectangle, x1 and y1 exclusive
  int box = 0;                                  // index of the box in the zone set
  std::int32_t boxY0 = 0;                       // top of that box
  std::int32_t line = 0;                        // line position: row offset from the box top, the line's id

  // The line's arle, borrowing the bytes: valid while the line lives and its bytes keep their size.
  QArle arle() const { return QArle::borrowed(bytes.data(), bytes.data() + bytes.size(), originX, originY); }

  // Row of the line on the bitmap; the driver sorts and groups lines by it.
  std::int32_t bitmapRow() const { return boxY0 + line; }
};

// `line` with its pixels replaced by `runs` (in any order; its colour, box and rectangle kept):
// a line image read again without some of its ink.
QArline withRuns(const QArline& line, std::vector<QRun> runs);

// One hill of the profile: rows start..floor belong to the line, floor..end is the gap to the
// next hill, and end is the next hill's start.
struct QLine {
  std::int32_t start = 0, peak = 0, floor = 0, end = 0;
  std::int32_t startValue = 0, peakValue = 0, endValue = 0;
  bool operator==(const QLine&) const = default;
};

// The density profile of the zones of a box with rows y0..y1: one entry per row plus two. Each
// zone adds a trapezoid about 50 high over its middle rows; zones 40 or more rows tall, zones
// that stick out of the box, and the specks of a picture drawn in gradients (a patch of at least
// 128 zones of one or two pixels whose colours at most three zones have: an icon beside the
// text, whose specks would outweigh the glyphs and join the lines beside it) add nothing.
std::vector<std::int32_t> lineProfile(std::span<const QZone* const> zones, std::int32_t y0, std::int32_t y1);

// The raw hills of a profile, in row order.
std::list<QLine> findHills(std::span<const std::int32_t> profile);
// Merges tiny hills (the dot of an i, an accent) into the neighbour across the narrower gap:
// hills of one row at most two rows away, and of two rows (or of two rows of ink below the
// empty row a hill after another starts on) at most four rows away.
void absorbTinyHills(std::list<QLine>& hills);
// Unites hills whose valley between them stays high (lines of one text that overlap).
void uniteAdjacentLines(std::list<QLine>& hills);
// `later` takes over the start of `earlier`, and its peak when that is higher.
void uniteHills(const QLine& earlier, QLine& later);

// Maps every row of a box to the line it belongs to.
class QLineMap {
 public:
  QLineMap(std::span<const QZone* const> zones, std::int32_t y0, std::int32_t y1);
  // Builds the map from ready hills (the last stage of the constructor).
  QLineMap(const std::list<QLine>& hills, std::int32_t y0, std::int32_t y1);

  // The line id at row y: the row, relative to the box top, just below the line's text; 0 for
  // rows that belong to no line. Rows above or below the box read the first or last entry.
  std::int32_t lineOf(std::int32_t y) const;
  const std::vector<std::int32_t>& ids() const { return ids_; }

 private:
  void fill(const std::list<QLine>& hills);
  std::int32_t y0_;
  std::int32_t y1_;
  std::vector<std::int32_t> ids_;
};

// Collects the runs of several arles, each placed at its own origin, and builds one arle.
class Rearle {
 public:
  Rearle();
  void add(const QArle& arle);
  // Builds the arle from everything added; the collector must then be emptied before reuse.
  // The arle borrows the collector's bytes until the collector builds again or is destroyed.
  QArle build();
  void clear();

 private:
  std::vector<QRun> runs_;
  QArleWriter writer_;
  bool built_ = false;
};

// The repetition test: false for lines that are patterns rather than text (dotted rules,
// hatching, dithered areas), whose arle bytes repeat with period 2 or 4 over a long stretch.
bool isRegular(std::span<const std::uint8_t> arle);
inline bool isRegular(const QArline& line) {
  return isRegular(line.bytes);
}
// Length of the longest stretch of bytes each equal to the byte `period` positions before it.
std::size_t repetitionLength(std::span<const std::uint8_t> bytes, std::size_t period);

// Runs the whole line stage on the set: boxes, line maps, line images. Fills set.arlines() and
// releases the set's zones.
void buildLines(QArsSet& set);
