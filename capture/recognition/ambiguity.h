#pragma once

// Ambiguity resolution: the rules that thin the alternatives the word-set search leaves.
//
// At one glyph position a font may offer several characters with the same image (capital I,
// small l and digit 1 in many sans-serif faces), several fonts may survive, and on a text row
// the lines of different colours or boxes may overlap. Three rules work on the placed units of
// one line (spacing, syntax, trash), one on a whole text row (clashes).
#include <cstdint>
#include <vector>

#include "capture/recognition/word_set.h"

class QFontTable;

// Marks a unit deleted; compact() removes marked units, keeping the order of the rest.
inline constexpr std::uint8_t kDeletedSize = 255;
inline bool isDeleted(const PlacedUnit& u) {
  return u.unit.size == kDeletedSize;
}
void compact(std::vector<PlacedUnit>& units);

// 0 blank and tab, 1 punctuation and everything else, 2 digit, 3 upper case, 4 lower case
// (ASCII letters and digits only).
int characterClass(int code);
// The syntax score of a character between two others, by their classes.
int syntaxScore(int previousCode, int code, int nextCode);

// u before v on one reference row, either touching or exactly one space of u's font apart.
bool spacingFits(const PlacedUnit& u, const PlacedUnit& v, const QFontTable& fonts);

// A line of nothing but short punctuation (dots, commas, dashes) is noise: all units go.
void il1ByTrash(std::vector<PlacedUnit>& units);
// Between neighbouring glyph positions, keeps the alternatives whose spacing fits.
void il1BySpacing(std::vector<PlacedUnit>& units, const QFontTable& fonts);
// At each glyph position keeps the alternative whose character suits its neighbours best.
void il1BySyntax(std::vector<PlacedUnit>& units, const QFontTable& fonts);
// Sorts a text row by reference column and removes units that clash with a better one.
// Units of different line images must have disjoint view ranges (the driver rebases them).
void resolveClashes(std::vector<PlacedUnit>& units, const QFontTable& fonts);
