#pragma once

// The word-set search: reading a line image from left to right.
//
// A glyph image alone rarely names its character: the same image occurs in many fonts and
// sizes. What decides is consistency along the line: the glyphs of a word share one face, one
// size and one reference row, and each starts at or after the advance of the one before. The
// search takes the candidates of the glyph look-up at each position, keeps for each only the
// fonts that agree with everything to its left (the part fonts) and descends depth first until
// it reaches a word end from which it cannot go on.
#include <array>
#include <cstdint>
#include <deque>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "capture/patterns/arle.h"
#include "capture/patterns/qunit.h"
#include "capture/recognition/tegra.h"

struct QArline;

// A face, size and reference row that every glyph so far agrees with; minBX is the smallest
// reference column at which the next glyph may begin. Made by `unit` (which carries the face,
// size code and offsets).
struct QPartFont {
  std::int32_t ay = 0;
  std::int32_t minBX = 0;
  QUnit unit;
};
using QPartFontList = std::vector<QPartFont>;

// One recognised glyph alternative on a line, handed to the ambiguity rules and the driver.
// Placed units of one glyph position share viewBegin; ordering by it orders glyphs from left
// to right. Packed: never bind references to its fields.
#pragma pack(push, 1)
struct PlacedUnit {
  QUnit unit;
  std::int32_t x = 0;  // origin of the glyph's arle
  std::int32_t y = 0;
  std::uint32_t viewBegin = 0;  // the glyph's bytes in the line image
  std::uint32_t viewEnd = 0;
  std::int32_t colour = 0;  // colour of the line

  std::int32_t bx() const { return x - unit.offsetX; }
  std::int32_t ay() const { return y - unit.offsetY; }
  int advance() const { return unit.sizeX; }
  std::uint32_t viewLength() const { return viewEnd - viewBegin; }
};
#pragma pack(pop)
static_assert(sizeof(PlacedUnit) == 29);

// A word of a line as the search met it: the stretch between empty columns, columns [x0, x1)
// (x1 is where the next word begins), bytes [begin, end) of the line image, and the placed
// units it gave, [unitsBegin, unitsEnd) of the line's list; `read` is false where the search
// found no reading.
struct LineWord {
  std::int32_t x0 = 0, x1 = 0;
  std::uint32_t begin = 0, end = 0;
  std::size_t unitsBegin = 0, unitsEnd = 0;
  bool read = false;
};

// Same face: a font and its underlined twin.
inline bool sameFace(std::uint16_t a, std::uint16_t b) {
  return (a & ~1u) == (b & ~1u);
}
// The unit placed with its origin at (x, y) continues the part font.
bool matches(const QPartFont& part, const QUnit& unit, int x, int y);

// The part fonts of one candidate's units (not empty), all with their origin at (x, y):
// consecutive units of one face, size and reference row make one part font whose minBX is the
// smallest of their advances' ends. Written into `parts`, whose earlier content is dropped (its
// storage is reused).
void createPartFonts(std::span<const QUnit> units, int x, int y, QPartFontList& parts);
// The part fonts continued by a candidate: a merge of both lists, which are ordered by face,
// size code and reference row. Written into `out` like the above; not `parts` itself.
void intersect(const QPartFontList& parts, std::span<const QUnit> units, int x, int y, QPartFontList& out);

// The reader stands after the last run of a glyph: true at the end of the line or when at
// least one empty column follows.
bool isWordEnd(const QArleReader& reader);
// Skips the stretch of the line up to the next empty column and moves to the next run.
void skipWord(QArleReader& reader);

// How many candidates each level of the search tried before it ended, for the first 30 depths
// and 20 candidate counts.
struct SearchStatistics {
  std::array<std::array<long, 30>, 20> counts{};  // [candidates][depth]
  void count(int depth, int tried) {
    if (depth >= 0 && depth < 30 && tried >= 0 && tried < 20)
      ++counts[std::size_t(tried)][std::size_t(depth)];
  }
  // The table as the engine writes it to the log at shutdown.
  std::string text() const;
};

// What recognitions add up beyond their own run: the engine keeps one for its lifetime and
// writes it to the log (the search table at shutdown, the byte total whenever a fly cache
// closes). Recognitions given separate ones share nothing.
struct RecognitionStatistics {
  SearchStatistics search;
  std::uint64_t flyLookedUpBytes = 0;  // of the zone and glyph caches, see QFly
};

// The search context of one recognition (QPartFonts): the glyph look-up and the depth limit.
// `statistics` must outlive the search.
class WordSetSearch {
 public:
  WordSetSearch(GlyphSource& source, bool flips, int maxDepth, RecognitionStatistics& statistics);

  // The placed units of one line, every surviving font's alternatives included. The line's
  // bytes may be rewritten (flips) but keep their size. The line's words are appended to
  // `words` when given.
  std::vector<PlacedUnit> recognizeLine(QArline& line, std::vector<LineWord>* words = nullptr);

  GlyphLookup& lookup() { return lookup_; }

 private:
  struct GlyphPosition {
    std::span<const QUnit> units;
    std::int32_t x = 0, y = 0;
    std::uint32_t viewBegin = 0, viewEnd = 0;
  };

  // Reads on from `reader` with the part fonts that agree with the glyphs to its left. On
  // success, returns the reader at the end of the word and leaves the word set in wordParts_
  // and wordPositions_ with the positions of the glyphs from here to the word's end.
  std::optional<QArleReader> search(QArleReader reader, const QPartFontList& parts);
  // Adds the candidate's glyph (left of those already in the word set) for every part font.
  void addPosition(const QTegraIter& candidate);
  std::size_t wordGlyphs() const { return wordPositions_.size() / wordParts_.size(); }
  // The position of the glyph `glyph` (0: the word's last) for part font `part`.
  const GlyphPosition& wordPosition(std::size_t glyph, std::size_t part) const {
    return wordPositions_[glyph * wordParts_.size() + part];
  }
  // The part font list of one search depth (0: the line's first glyph). A deque: the lists of
  // the depths above stay where they are while deeper ones are added.
  QPartFontList& partsAtDepth(int depth);

  GlyphLookup lookup_;
  SearchStatistics& statistics_;
  int maxDepth_;
  int depth_ = 0;
  int deepest_ = 0;
  std::span<std::uint8_t> line_;
  std::deque<QPartFontList> partsByDepth_;
  // The word set of the last successful search, one at a time: the part fonts that read the
  // whole word, and per glyph from right to left (added while the search unwinds) one
  // position per part font. Kept with their storage from word to word.
  QPartFontList wordParts_;
  std::vector<GlyphPosition> wordPositions_;
  std::string describeWordSet() const;
};
