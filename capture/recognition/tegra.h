#pragma once

// The glyph look-up: every way in which a glyph of the pattern database can begin at a
// position of a line image.
//
// Glyphs in a line touch and overlap, so they cannot be cut out at column gaps. The look-up
// cuts prefixes of the standard kernel widths (8, 4, 2 and 1 columns, the widths under which
// the database files wide glyphs), finds them by the CRC of their exact bytes and extends
// kernels by the byte count (the tail) that the database keeps for each glyph. Each distinct
// image is resolved once per recognition through the glyph fly cache; each database hit is
// verified by rendering the glyph again and comparing the bytes.
#include <array>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <tuple>
#include <vector>

#include "capture/patterns/arle.h"
#include "capture/patterns/pat_file.h"
#include "capture/patterns/qsize.h"
#include "capture/patterns/qunit.h"
#include "capture/patterns/pixel_model.h"
#include "capture/patterns/smooth_blend.h"
#include "capture/recognition/fly.h"

class FontSystem;
class SidePatternSet;
class QFontTable;

// A character of a font at a size as the database build draws it: the unit (tail 0, offsets,
// advance and text height) and its arle, cut from the build's picture.
struct RenderedGlyph {
  QUnit unit;
  QArle arle;
};

// Where glyph images come from: the pattern database and the fonts that made it.
class GlyphSource {
 public:
  virtual ~GlyphSource() = default;
  // The unit groups filed under an arle CRC.
  virtual QPatLookup lookup(std::uint32_t crc) = 0;
  // The arle of the unit's character drawn black on white in the unit's font and size, cut
  // exactly as the database build cut it; empty when the glyph cannot be drawn (a font that
  // has gone since the database was built).
  virtual QArle render(const QUnit& unit) = 0;
  // Every drawable character of the font's character set at `size`, in code order, with units
  // numbered `font`. Empty when the source cannot draw whole fonts (the reading of overlapping
  // glyphs then has nothing to try) or the font is gone.
  virtual std::vector<RenderedGlyph> renderFont(std::uint16_t font, QSize size) {
    (void)font;
    (void)size;
    return {};
  }
  virtual const QFontTable& fontTable() const = 0;
  // The side pattern sets for reading smoothed text, in the engine's order; none when the
  // source has none (smoothed text then goes unread).
  virtual std::span<const SidePatternSet* const> sidePatternSets() const { return {}; }
  // The platform's blend of smoothed text of a pixel model in a pair of colours where it is not
  // linear; null where it is.
  virtual const SmoothBlend* smoothBlend(PixelModel model, std::uint32_t text, std::uint32_t background) {
    (void)model;
    (void)text;
    (void)background;
    return nullptr;
  }
};

// Whole fonts drawn for the reading of overlapping glyphs, kept from one recognition to the
// next: drawing one font at one size costs as much as reading a tenth of a screen of text, and
// a picture that reads badly (a photograph) tries a dozen of them. Holds at most
// `budget` bytes of glyph images; the fonts drawn longest ago go first. Valid for one database
// and font system (their owner empties it when either changes).
class RenderedFontCache {
 public:
  static constexpr std::size_t kDefaultBudget = std::size_t(16) << 20;
  explicit RenderedFontCache(std::size_t budget = kDefaultBudget) : budget_(budget) {}

  // The glyphs kept for the font and size; null when they are not kept.
  const std::vector<RenderedGlyph>* find(std::uint16_t font, QSize size) const;
  void keep(std::uint16_t font, QSize size, const std::vector<RenderedGlyph>& glyphs);
  void clear();
  std::size_t bytes() const { return bytes_; }

 private:
  struct Font {
    std::uint32_t key;
    std::size_t bytes;
    std::vector<RenderedGlyph> glyphs;
  };
  std::size_t budget_;
  std::size_t bytes_ = 0;
  std::deque<Font> fonts_;  // oldest first
};

// The source of a loaded database, rendering through the font system that built it. Both must
// outlive the source, and so must the cache of drawn fonts when one is given.
class DatabaseGlyphSource : public GlyphSource {
 public:
  DatabaseGlyphSource(const QPatBase& database, FontSystem& fonts,
                      std::span<const SidePatternSet* const> sidePatternSets = {},
                      RenderedFontCache* renderedFonts = nullptr)
      : database_(database), fonts_(fonts), sidePatternSets_(sidePatternSets), renderedFonts_(renderedFonts) {}
  QPatLookup lookup(std::uint32_t crc) override { return database_.lookup(crc); }
  QArle render(const QUnit& unit) override;
  std::vector<RenderedGlyph> renderFont(std::uint16_t font, QSize size) override;
  const QFontTable& fontTable() const override { return database_.fontTable(); }
  std::span<const SidePatternSet* const> sidePatternSets() const override { return sidePatternSets_; }
  const SmoothBlend* smoothBlend(PixelModel model, std::uint32_t text, std::uint32_t background) override;

 private:
  const QPatBase& database_;
  FontSystem& fonts_;
  std::span<const SidePatternSet* const> sidePatternSets_;
  RenderedFontCache* renderedFonts_;
  // Blends measured through the font system, by model and pair (none: linear).
  std::map<std::tuple<PixelModel, std::uint32_t, std::uint32_t>, std::optional<SmoothBlend>> blends_;
};

// Kinds of glyph fly records.
enum TegraKind : std::uint8_t {
  kFtEmpty = 0,
  kFtDelim = 1,
  kFtBlank = 2,           // no database glyph has this image
  kFtWhole = 3,           // whole glyphs only
  kFtKernel = 4,          // kernels of wider glyphs only
  kFtWholeAndKernel = 5,  // both
};
// "ftBlank" and so on; "<unknown ft%d>" for other values.
std::string tegraKindName(int kind);

// A resolved image with the units of the database group that drew it: whole entries (tail 0)
// first, then kernel entries. Records of kind kFtBlank carry no units.
struct QTegraFly : QFlyRecord {
  std::vector<QUnit> units;
  // The whole-glyph units: from the first up to the first with a tail (kinds 3 and 5).
  std::span<const QUnit> wholeUnits() const;
};

// Counters of the look-up, reset per line by the driver. The four per-kind counters are in the
// order Blank, Whole, Kernel, WholeAndKernel.
struct TegraCounters {
  long iterators = 0;              // QTegraIter
  long widthEntries = 0;           // QTegraStdXIter
  long lookups = 0;                // QTegraHashAccess
  std::array<long, 4> cached{};    // QTegraHashAccessBlank ... answered by the cache
  std::array<long, 4> database{};  // QTegraHashAccessFailBlank ... that consulted the database
  long printOk = 0;                // QTegraPrintOk
  long printFail = 0;              // QTegraPrintFail
  long flipsMade = 0;              // QTegraArleXIfTrue
  long flipsRefused = 0;           // QTegraArleXIfFalse
};

// The look-up context of one recognition: the source, the glyph fly cache and the flip
// setting. Not shared between threads. The cache adds its look-ups to `flyLookedUpBytes` (see
// QFly), when given.
class GlyphLookup {
 public:
  GlyphLookup(GlyphSource& source, bool flips, std::uint64_t* flyLookedUpBytes = nullptr);
  GlyphLookup(const GlyphLookup&) = delete;
  GlyphLookup& operator=(const GlyphLookup&) = delete;

  // The record of the view's bytes, resolving it against the database when it is new. The
  // record lives as long as the context.
  const QTegraFly& getFly(const QArle& view);

  bool flips() const { return flips_; }
  GlyphSource& source() { return source_; }
  const GlyphSource& source() const { return source_; }
  TegraCounters& counters() { return counters_; }

 private:
  GlyphSource& source_;
  bool flips_;
  QFly fly_;
  TegraCounters counters_;
};

// Column flips. Five bytes b0..b4 at `at` describe a column holding exactly two runs when b0
// and b4 step to the next column with a vertical move, b1 and b3 are single length bytes and b2
// is a vertical move in the same column. Flipping lists the lower run first; flipping again
// restores the bytes. Returns false (bytes untouched) when the five bytes are not such a column
// or a new move would not fit in one byte.
bool isFlippableColumn(std::span<const std::uint8_t> bytes, std::size_t at);
bool flipColumn(std::span<std::uint8_t> bytes, std::size_t at);

// Enumerates the candidates that begin at a position of a line image, in the order: per width
// entry (8, 4, 2, 1), the tail extensions of the kernel units from the last to the first (each
// followed by its crossed variant), the standard prefix itself, its lower and its upper
// variant.
//
// Flips rewrite the line's bytes in place. A candidate of state 2 or 3 is current with the
// line flipped; the flip is undone when the iterator moves on or is destroyed, unless the caller
// accepted the candidate (accept()), in which case the rest of the line is read flipped.
// Iterators over one line must be destroyed in the reverse order of their creation.
class QTegraIter {
 public:
  // `line` is the whole line image; `at` stands on a run-length byte of it, its column and row
  // being that run's top. `line` and the context must outlive the iterator.
  QTegraIter(GlyphLookup& context, std::span<std::uint8_t> line, const QArleReader& at);
  ~QTegraIter();
  QTegraIter(const QTegraIter&) = delete;
  QTegraIter& operator=(const QTegraIter&) = delete;

  bool valid() const;
  void next();
  // Keeps the current candidate's flip in the line.
  void accept() { accepted_ = true; }

  // The current candidate: its whole-glyph units, the reader just after its last run, and its
  // view (from the start to the reader) with its origin.
  std::span<const QUnit> units() const { return units_; }
  const QArleReader& reader() const { return reader_; }
  std::size_t startPosition() const { return start_.position(); }
  int startX() const { return start_.x(); }
  int startY() const { return start_.y(); }
  QArle view() const;
  int state() const { return state_; }

 private:
  enum class Phase { kNextEntry, kKernel, kCrossed, kUndoCrossed, kStandard, kLower, kUpper, kStepForward };

  void advance();
  // The record of the view from the start to `end`; its wholeUnits() are the answer.
  const QTegraFly& namedLookup(const char* name, const QArleReader& end);
  // Makes the whole-glyph answer of the view up to the reader the current candidate, in
  // `state`; false when the view is no whole glyph.
  bool offer(const char* name, int state);
  bool extendTail(int tail);
  // Flips the column whose run before the reader is its first; moves the reader's row with it.
  bool flipAtReader();
  void undoFlip();

  GlyphLookup& context_;
  std::span<std::uint8_t> line_;
  QArleReader start_;
  QArleReader second_;
  QArleReader reader_;
  int entry_ = 0;
  int bound_ = 0;
  std::span<const QUnit> standard_;
  const QTegraFly* standardFly_ = nullptr;
  int kernel_ = -1;
  std::span<const QUnit> units_;
  Phase phase_ = Phase::kNextEntry;
  int state_ = 0;
  bool flipped_ = false;
  std::size_t flipAt_ = 0;
  bool accepted_ = false;
};
