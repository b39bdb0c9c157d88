#pragma once

// The readers of the recognition, each a stage with its inputs and outputs: the zones and line
// images of a bitmap, the smoothed-text reader, the word-set search over the line images, the
// reader of glyphs that share columns, and the ambiguity rules of each line. A reader proposes
// units; the arbiter (arbiter.h) decides which of them are printed.
//
// The readers run in the order declared here on one bitmap's QArsSet and PixelOwnership
// (recognizeBitmap): each depends on what the one before left (pixels claimed, lines rewritten,
// words left unread), so none may be skipped or reordered on its own. A GlyphSource draws and
// keeps fonts as it goes: one thread at a time.
#include <cstdint>
#include <span>
#include <vector>

#include "capture/recognition/recognize.h"
#include "capture/recognition/smooth_text.h"
#include "capture/recognition/word_set.h"

class PixelOwnership;
class QArsSet;
class QBitmap;
struct QArline;

// A line image as the monochrome readers left it: its units, and the words (stretches between
// empty columns) that the search met, by which its evidence is weighed.
struct MonochromeLine {
  std::size_t index = 0;  // of its line image
  std::vector<PlacedUnit> units;
  std::vector<LineWord> words;
  std::vector<std::int32_t> carets;  // columns where a caret may stand
};

// Zones and lines: the one-coloured zones of the bitmap, sorted into boxes, and the line images
// of the boxes' text lines.
void cutLines(const QBitmap& bitmap, QArsSet& set);

// Reader of smoothed text; the pixels its glyphs explain become its own. Runs first: it claims
// those pixels in `owned` (which must have the bitmap's size), and the monochrome readers give
// way there. Reads nothing, and claims nothing, when the source has no side pattern sets. Lines
// and their runs are in bitmap coordinates.
std::vector<SmoothLine> readSmoothed(GlyphSource& source, const QBitmap& bitmap, PixelOwnership& owned);

// Reader: the word-set search, line by line, over the lines that pass the repetition test (or
// all, where bad lines are not skipped), that are more than a speck and that smoothed glyphs do
// not wholly explain. `set` must hold the lines of cutLines, and its lines change: the search
// may flip a line's bytes, and a line read better without its access-key marks or the dotted
// sides of a focus rectangle is replaced in `set` by that version, so every later stage must
// take the lines from `set` after this call. One MonochromeLine per searched line, in line
// order, its `index` into set.arlines(); lines left out have none. `statistics` and `sums` are
// added to, never reset.
std::vector<MonochromeLine> searchLines(GlyphSource& source, QArsSet& set,
                                        const RecognitionSettings& settings,
                                        RecognitionStatistics& statistics, const PixelOwnership& owned,
                                        RecognitionTotals& sums);

// Reader of glyphs that share columns: what the search left unread is read again with the faces
// of its own line first, then those found on other lines of its colour. `lines` are set.arlines()
// after searchLines and `searched` its result, which gains the units read here in place. What it
// reads on a line depends on the faces read on the other lines of that colour, so it runs once,
// over all lines, after the whole search; where the search left nothing unread it does nothing.
void readOverlaps(GlyphSource& source, const std::vector<QArline>& lines,
                  std::vector<MonochromeLine>& searched);

// The ambiguity rules of one line, each when its setting is on.
void thinAlternatives(std::vector<MonochromeLine>& searched, const RecognitionSettings& settings,
                      const QFontTable& fonts);

// Which lines are left unsearched: lines of at most two pixels that no line of more pixels and
// the same colour shares columns with. Such specks read as marks at best, and marks on their own
// go as noise unless a line of text of their colour shares their columns; a photograph or a
// picture of noise has tens of thousands of them. True for a line left unsearched.
std::vector<bool> unhostedSpecks(std::span<const QArline> lines);
