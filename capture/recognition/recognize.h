#pragma once

// The recognition driver: a grabbed bitmap in, the recognised text out as QOutChar records in
// reading order, each character with its font, size, colour and position.
//
// Stages, each a function with its inputs and outputs (line_readers.h, arbiter.h):
// - zones and lines: the zone scanner cuts the bitmap into one-coloured zones, the zone set
//   sorts them into boxes, the line stage builds the line images;
// - readers: the smoothed-text reader reads bands with blended pixels and owns the pixels it
//   explained; the word-set search reads the other line images, the overlap reader what the
//   search left unread, and the ambiguity rules thin the alternatives of each line;
// - arbiter: a monochrome word is printed only with evidence of its own or corroboration
//   (evidence.h: a ring free of the shades of a smoothed edge, and a clean ring or a word of
//   its face and row standing on its own where it is one glyph or set in a frame), never where
//   a smoothed glyph explained its pixels; lines of nothing but marks go as noise;
// - rows: lines whose character cells share half their height form one text row, whichever
//   reader read them;
// - records: characters and blanks per row, empty lines between rows, indentation as leading
//   blanks.
// What no reader can back with evidence is dropped, never printed.
#include <cstdint>
#include <span>
#include <vector>

#include "capture/recognition/out_char.h"
#include "capture/recognition/tegra.h"
#include "capture/recognition/word_set.h"

class DrawnOffsets;
class QBitmap;
struct QArline;
class QFontTable;

// The switches of the recognition. The engine fills them from its settings ("Options|Skip Bad
// Lines" and the "Recognition" section); the defaults are those of an untouched store.
struct RecognitionSettings {
  bool skipBadLines = true;
  bool il1ByTrash = true;
  bool il1BySyntax = true;
  bool il1BySpacing = true;
  bool il1ByWords = true;
  bool il1ByFontAndColor = true;
  int maxDepth = 1;
  bool flips = true;
};

// Glyph look-ups of the last recognition, for lines that passed the repetition test and for
// lines that did not.
struct RecognitionTotals {
  long passed = 0;
  long skipped = 0;
};

// Recognises the text of a 3-bytes-per-pixel bitmap. A bitmap without text gives no records.
// The search's depth counts and the fly caches' byte total are added to `statistics`.
std::vector<QOutChar> recognizeBitmap(GlyphSource& source, const QBitmap& bitmap,
                                      const RecognitionSettings& settings, RecognitionStatistics& statistics,
                                      RecognitionTotals* totals = nullptr);

// The steps after the search, exposed for their own tests.
// Appends the records of one text row (line start, characters and blanks, line end). A gap is
// a blank by isBlankGap, against the row's own loose gap (looseGap), or where it is as wide as
// the loose gap (or a pixel wide on a row without one) and the next glyph starts a word by its
// letters (startsWordByCase). Gaps are measured from the characters' drawn advances as
// `drawn` knows them (DrawnOffsets, learned from every row of the picture), or as this row
// alone shows them when it is null.
void appendRowRecords(std::vector<PlacedUnit> units, const QFontTable& fonts, bool resolve,
                      std::vector<QOutChar>& out, const DrawnOffsets* drawn = nullptr);
// Appends blanks for a gap of `gap` pixels: a full blank per space width, then a partial one
// for a remainder of more than half a space.
void appendBlanks(std::int32_t gap, int spaceWidth, std::vector<QOutChar>& out);
// Sets the rows' boxes and line breaks.
void countEmptyLines(std::span<QOutChar> records);
// The records with every row's leading blanks from the common left margin.
std::vector<QOutChar> restoreIndentation(std::span<const QOutChar> records, const QFontTable& fonts);
