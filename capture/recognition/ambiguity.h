#pragma once

// Ambiguity resolution: the rules that thin the alternatives the word-set search leaves.
//
// At one glyph position a font may offer several characters with the same image (capital I,
// small l and digit 1 in many sans-serif faces), several fonts may survive, and on a text row
// the lines of different colours or boxes may overlap. Three rules work on the placed units of
// one line (spacing, syntax, trash), one on a whole text row (clashes).
#include <cstdint>
#include <span>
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
// Blanks measured from the drawn advances. A program that draws at its own whole-pixel
// advances (GDI's TextOut and DrawText) puts the glyph after a character one fixed gap after
// that character's hinted advance (its offset, up to two pixels either way, the same at each of
// its places in the picture), and after a blank that gap plus the space it draws. The gap less
// the offset is then what the font system would have drawn, and the blank rules read that.
// The offset is learned per character of one font and size from every row of a picture, and
// only from that split: the character's narrowest gap is its offset where its next narrower
// one stands at least a space less a pixel (and two pixels) wider, so that no gap stands
// between those inside words and the blanks; and only on a face where at least three
// characters split so, most of them by one drawn space. No stretch of a row sways it: a
// character that mostly ends words keeps its narrowest gap as offset, not its most frequent;
// a character seen only inside words or only before blanks learns nothing (its one gap could
// be either); a row at fractional advances or letter spaced, whose gaps vary by a pixel from
// place to place, shows too few such splits. Units with alternatives and punctuation are left
// out, as looseGap leaves them out.
class DrawnOffsets {
 public:
  DrawnOffsets() = default;
  // Rows with their clashes resolved, each sorted by column.
  DrawnOffsets(std::span<const std::vector<PlacedUnit>> rows, const QFontTable& fonts);
  // Pixels to take off the gap after `u` (its drawn advance less its hinted one), 0 unknown.
  int after(const PlacedUnit& u) const;

 private:
  struct Learned {
    std::uint32_t key;  // font, size and character
    int offset;
  };
  std::vector<Learned> learned_;  // sorted by key
};

// How far apart the glyphs of one word may stand on this line: 0 where neighbouring glyphs of
// one font and size meet exactly at their advances (text laid out in whole-pixel advances),
// else the widest gap of one or two pixels seen between them, where such gaps between more than
// half of the neighbours (and at least two) show that the text was laid out with fractional
// advances or letter spacing. A one-pixel gap after a character whose every pair within a pixel
// of its advance (at least two) stands one pixel apart is that glyph's drawn advance, not the
// row's spacing: GDI draws a long line at its own whole-pixel advances, a pixel either way off
// the hinted ones for some characters, the same for each of their places on the row. So a
// blank of a 3-pixel space drawn a pixel narrower still reads as a blank, while a row of
// fractional advances, whose gaps vary from place to place, stays loose. `letterSpaced`, when
// given, tells whether the row is letter spaced: such gaps between more than half of its
// neighbours, not here and there as fractional advances put them. Gaps are measured from the
// drawn advances where `drawn` knows them (two pixels off: DrawnOffsets).
int looseGap(std::span<const PlacedUnit> units, bool* letterSpaced = nullptr,
             const DrawnOffsets* drawn = nullptr);
// A gap after a glyph's advance is a blank when it is more than half the font's space and wider
// than the line's loose gap. On a letter-spaced row the drawn advances of glyphs may differ from
// the font system's by as much as the spacing, so a blank must also be wider than a whole space.
inline bool isBlankGap(int gap, int spaceWidth, int looseGap, bool spaced = false) {
  return 2 * gap > spaceWidth && gap > looseGap && (!spaced || gap > spaceWidth);
}
// A gap too narrow for isBlankGap can still be the word gap of a face with a narrow space: as
// wide as the loose gap of a row laid out with fractional advances (not letter spaced), or a
// single pixel on a row whose glyphs meet at their advances (a space narrowed by kerning, as
// in "You Apt"). The letters on both sides of it tell where a word starts: a capital after a
// small letter ("at Tavern"), or a capital followed by a small letter after two capitals
// ("WARNING Vu"). Nothing else is taken as a word start: digits and letters meet inside words
// ("3rd", "10px", "mp3"), and two small letters ("yellow waves") do not tell. Words that change
// case inside ("iPhone") are split only where the row's spacing leaves such a gap in them.
bool startsWordByCase(std::span<const PlacedUnit> units, std::size_t i);

// Chooses between capital I, small l and digit 1 by the word the glyph stands in: digits stay
// with digits ("2019"), a capital starts a word of lower-case letters ("Insert"; not before a
// vowel: "line") or stands among capitals ("ID"), a lower-case letter continues a word
// ("Total", "all"); digits before "st", "nd", "rd" or "th" are an ordinal. Positions whose word
// holds no other letter or digit are left to the other rules. Run it before il1BySpacing: on
// text that another program laid out, its advance of I or l may differ from the font
// system's by a pixel, and the spacing then keeps the wrong one.
//
// Before that, a position whose alternatives stand in several faces, sizes or reference rows,
// none of them at its advance from a neighbour, keeps those in the face, size and row of a
// neighbour without alternatives a pixel or two away: kerned or loosely laid out text takes
// "o" of its own face over an "O" of a smaller size, "l" over a "|" of another size.
void il1ByWords(std::vector<PlacedUnit>& units, const QFontTable& fonts);

// Sorts a text row by reference column and removes units that clash with a better one.
// Units of different line images must have disjoint view ranges (the driver rebases them).
void resolveClashes(std::vector<PlacedUnit>& units, const QFontTable& fonts);
