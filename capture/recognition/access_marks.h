#pragma once

// Access-key marks: the underline a dialog draws under the letter of a control's keyboard
// shortcut ("&Find" shows the n of Find underlined). It is a one-pixel line in the text's colour a
// row or two below the letter, about as wide as the letter and in its columns, and no glyph of
// any face looks like a letter with such a line under it: the line image that holds one reads
// the letter, and often its word, not at all. The line is read again without the marks, and the
// reading that explains more of the text is kept.
#include <cstdint>
#include <span>
#include <vector>

#include "capture/recognition/arline.h"
#include "capture/recognition/word_set.h"

// A mark: columns [x0, x1) of row y, in bitmap coordinates.
struct AccessMark {
  std::int32_t x0 = 0;
  std::int32_t x1 = 0;
  std::int32_t y = 0;
  friend bool operator==(const AccessMark&, const AccessMark&) = default;
};

// The marks of a line image: rows of single pixels in the line's lowest rows, below its baseline
// (the row most columns' ink ends on) with a clear row between, each column's lowest run, two to
// 24 columns wide (and at most twice the line's height), touching no other ink, and with ink of
// a letter above in most of their columns. An underscore stands in
// columns of its own, and a word underlined by its font is one line under many letters: neither
// is a mark.
std::vector<AccessMark> findAccessMarks(const QArline& line);

// Which lines are nothing but a mark of the line above them: one row, under letters of a line of
// the same colour that ends one to three rows higher, below that line's baseline. Such a line is
// not read (alone it reads as an underscore beside the letter).
std::vector<bool> separateAccessMarks(std::span<const QArline> lines);

// The line image without the marks' pixels.
QArline withoutAccessMarks(const QArline& line, const std::vector<AccessMark>& marks);

// How many glyphs the words a search read hold: distinct glyph positions of read words, leaving
// out an underscore standing on a mark (the mark read as a character).
std::size_t glyphsRead(const std::vector<PlacedUnit>& units, const std::vector<LineWord>& words,
                       const std::vector<AccessMark>& marks);
// Whether a search read an underscore on one of the marks.
bool readOnMarks(const std::vector<PlacedUnit>& units, const std::vector<AccessMark>& marks);
