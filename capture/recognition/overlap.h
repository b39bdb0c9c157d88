#pragma once

// Reading glyphs that share columns.
//
// The word-set search cuts a line into glyphs at column prefixes and wants each glyph to begin
// at or after the advance of the one before. Text laid out by other programs breaks both rules:
// glyphs with negative side bearings reach into their neighbours' columns ("WA", "fj", the tail
// of a "j" under the letter before it), pair kerning sets glyphs closer than their advance
// ("Tw", "ow"), and a text caret runs across a glyph. Where the search leaves a stretch of a
// line unread, this reader explains the stretch's ink as whole glyphs drawn through the font
// system, each placed near the advance of the one before it: a glyph fits where every one of its
// pixels is ink, and an explanation stands only when the union of its glyphs is the stretch's
// ink, pixel for pixel, and each glyph draws some of that ink that no other glyph draws.
//
// It runs only on what the search could not read, so text that reads today reads the same.
#include <climits>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "capture/patterns/arle.h"
#include "capture/patterns/qsize.h"
#include "capture/patterns/qunit.h"
#include "capture/recognition/word_set.h"

class GlyphSource;
struct CoverScratch;
struct QArline;

// The ink of one stretch of a line, as one mask of rows per column (bit 0 is row `top`).
struct InkStretch {
  std::int32_t x0 = 0;
  std::int32_t top = 0;
  std::vector<std::uint64_t> ink;
  // Pixels that any glyph may cover and none has to: the column of a caret, whose pixels the
  // caret has set or inverted.
  std::vector<std::uint64_t> free;

  int width() const { return int(ink.size()); }
  // The stretch of the runs in columns [x0, x1); nullopt when it is empty or taller than 64 rows.
  static std::optional<InkStretch> of(std::span<const QRun> runs, std::int32_t x0, std::int32_t x1);
};

// A face to explain a stretch with: a font at a size and the row of its glyphs' reference point,
// when the line already tells it.
struct OverlapFace {
  std::uint16_t font = 0;
  QSize size = 0;
  std::int32_t ay = 0;
  bool ayKnown = false;
  bool operator==(const OverlapFace&) const = default;
};

// One glyph of an explanation: where its reference point stands and which units draw exactly
// its image there (several when characters or faces draw alike).
struct OverlapGlyph {
  std::int32_t bx = 0;
  std::int32_t ay = 0;
  std::vector<QUnit> units;
  // Its ink in stretch coordinates: the first column's index and one mask per column.
  int inkColumn = 0;
  std::vector<std::uint64_t> ink;
};

struct OverlapExplanation {
  std::vector<OverlapGlyph> glyphs;  // ordered by reference column
  long deviation = 0;                // summed distance of each glyph from the advance before it
  long guessed = 0;                  // pixels drawn in the stretch's free columns
};

// How many columns a glyph's reference point may stand from the advance of the glyph before it,
// for a face whose text is `textHeight` rows high. Side bearings move ink, not the pen: a "j"
// whose tail reaches under the letter before it still starts at that letter's advance. What
// moves the pen is pair kerning ("To", "AV": a tenth to a sixth of the em in the faces of a
// desktop, 1 or 2 columns at 11 to 13 rows) and the rounding of pen positions that a program
// lays out in fractions of a pixel (one more column). A quarter of the text height, 2 at least,
// covers both with a column to spare (3 at 12 or 13 rows); more lets a face's stems be piled
// into any block of ink (a check box's white square read as "bbb").
int kerningAllowance(int textHeight);

// Columns of the stretch that a caret may stand in: first those whose ink reaches both the top
// row and the row above `bottom` (the line's extent), then single columns that reach one of the
// two where their neighbours do not (an inverted caret falls apart where it crosses a glyph, and
// its pieces may end up on different lines); each group in reading order.
std::vector<int> caretColumns(const InkStretch& stretch, std::int32_t top, std::int32_t bottom);

// Columns of the line whose ink reaches both its top and its bottom row, left to right: where a
// caret may stand. Glyphs rarely span a line from the top of its ascenders to the bottom of its
// descenders; a caret always does.
std::vector<std::int32_t> lineCaretColumns(const QArline& line);

// The glyph images of one recognition, drawn once per face and kept. Not shared between threads;
// the source must outlive the reader.
class OverlapReader {
 public:
  explicit OverlapReader(GlyphSource& source);
  ~OverlapReader();
  OverlapReader(const OverlapReader&) = delete;
  OverlapReader& operator=(const OverlapReader&) = delete;

  // The best explanation of the stretch by the glyphs of one face: fewest glyphs, then the
  // placement closest to the advances, then the earlier face. Faces that explain the stretch
  // with the same glyph inks add their units as alternatives. Nothing when no face explains it.
  // Each face's search is bounded, so a stretch that no text made costs bounded time.
  std::optional<OverlapExplanation> explain(const InkStretch& stretch, std::span<const OverlapFace> faces);

  const QFontTable& fontTable() const;
  // How many placements the searches tried so far (for tests of the bound).
  long placementsTried() const { return tried_; }

  struct Shape {
    std::vector<QUnit> units;             // characters drawing this image, same offsets
    int left = 0;                         // first ink column, from the reference column
    std::vector<std::uint64_t> columns;   // bit r: row ay + r
    int pixels = 0;
    int advance = 0;
  };
  const std::vector<Shape>& shapes(std::uint16_t font, QSize size);
  // The image of one unit, drawn alone (cheaper than its whole face); nullptr when it cannot be
  // drawn.
  const Shape* shapeOf(const QUnit& unit);

 private:
  std::optional<OverlapExplanation> explainWith(const InkStretch& stretch, const OverlapFace& face);
  // What the glyphs of a face can reach, for turning a stretch down before a search is drawn up.
  struct Reach {
    std::uint64_t rows = 0;  // rows that some glyph has ink in
    int lowest = 0;          // the largest first ink row of a glyph
    int highest = 63;        // the smallest last ink row of a glyph
    int narrowest = INT_MAX;
  };
  // `faceKey` names the face of `shapes` (font and size).
  std::optional<OverlapExplanation> explainAt(const InkStretch& stretch, std::uint32_t faceKey,
                                              const std::vector<Shape>& shapes, const Reach& reach, std::int32_t ay,
                                              int allowance);

  GlyphSource& source_;
  std::map<std::uint32_t, std::vector<Shape>> shapes_;
  std::map<std::uint32_t, Reach> reaches_;  // of each face in shapes_
  std::unique_ptr<CoverScratch> scratch_;
  std::map<std::uint64_t, std::optional<Shape>> units_;
  long tried_ = 0;
  long budgetLeft_;
};

// Reads the words of a line that the search left unread and puts what it explains among the
// line's units, which `words` index. Only words of text that the search read are read again:
// words within two text heights of blank of a read word, or of a word that is itself that near;
// further along the row stand other things (a slider's groove, a frame), which glyphs piled at
// their advances explain as "----" or "l l". Faces come first from the line's own units, then
// from `others` (faces found elsewhere in the recognition), but those only for a word right
// beside one the search read: a face borrowed from across the picture for a line with nothing
// read on it explains boxes of the colour of some text elsewhere (a check box's white interior
// in the face of a white selected list item). A caret is left out only where nothing explains
// the stretch with it in. A word the search read across a caret column is read again
// unless its glyphs' union is its ink exactly: the search accepts a glyph whose edge column
// only lies inside the caret's ("n" with a caret over the stem is taken for "h").
// `carets` are the line's lineCaretColumns.
void readWords(OverlapReader& reader, const QArline& line, std::span<const LineWord> words,
               std::span<const std::int32_t> carets, std::span<const OverlapFace> others,
               std::vector<PlacedUnit>& units);
