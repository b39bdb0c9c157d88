#pragma once

// The recognition driver: a grabbed bitmap in, the recognised text out as QOutChar records in
// reading order, each character with its font, size, colour and position.
//
// Stages: the zone scanner cuts the bitmap into one-coloured zones, the zone set sorts them into
// boxes, the line stage builds line images, the word-set search reads each line, the ambiguity
// rules thin the alternatives; the driver then joins the lines of one text row, turns units into
// characters and blanks, counts empty lines and restores indentation as leading blanks.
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

// The switches of the recognition ("Options|Skip Bad Lines" and the "Recognition" section).
struct RecognitionSettings {
  bool skipBadLines = true;
  bool il1ByTrash = true;
  bool il1BySyntax = true;
  bool il1BySpacing = true;
  bool il1ByWords = true;
  bool il1ByFontAndColor = true;
  int maxDepth = 1;
  bool flips = true;

  // Read once from the settings store and kept (ClearCachedSettings reads them again).
  static RecognitionSettings fromStore();
};

// Glyph look-ups of the last recognition, for lines that passed the repetition test and for
// lines that did not.
struct RecognitionTotals {
  long passed = 0;
  long skipped = 0;
};

// Recognises the text of a 3-bytes-per-pixel bitmap. A bitmap without text gives no records.
std::vector<QOutChar> recognizeBitmap(GlyphSource& source, const QBitmap& bitmap,
                                      const RecognitionSettings& settings,
                                      RecognitionTotals* totals = nullptr);

// Which lines are left unsearched: lines of at most two pixels that no line of more pixels and
// the same colour shares columns with. Such specks read as marks at best, and marks on their own
// go as noise unless a line of text of their colour shares their columns; a photograph or a
// picture of noise has tens of thousands of them. True for a line left unsearched.
std::vector<bool> unhostedSpecks(std::span<const QArline> lines);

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
