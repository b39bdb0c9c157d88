#include "capture/recognition/overlap.h"

#include <algorithm>
#include <array>
#include <bit>
#include <climits>
#include <cstdlib>
#include <unordered_map>

#include "capture/patterns/font_table.h"
#include "capture/recognition/arline.h"
#include "capture/recognition/tegra.h"

namespace {

// Placements a search tries per face and reference row before it settles for the best
// explanation found so far: a few hundred per glyph of a real word, a bound for a stretch that no
// text made (an icon, a hatched area).
constexpr long kPlacementBudget = 60000;
// Placements one recognition tries in all: a picture full of stretches that no text made
// (icons, hatching) costs at most this.
constexpr long kRecognitionBudget = 2000000;
// Faces drawn whole per recognition: each costs a few milliseconds.
constexpr int kMaxFacesDrawn = 12;
// Rows a glyph's ink may reach beyond its face's text height.
constexpr int kHeightMargin = 2;
// Placements followed at each step, the ones covering the most unexplained ink first.
constexpr std::size_t kCandidatesPerStep = 12;
constexpr int kMaxGlyphs = 48;
// Reference rows tried for a face whose row the line does not tell.
constexpr std::size_t kMaxRows = 6;
// Faces of the line tried, the most used first.
constexpr std::size_t kMaxLineFaces = 6;
// Caret columns tried per stretch.
constexpr std::size_t kMaxCarets = 2;
// The widest blank, in text heights of the line's face, that parts a word from the next of the
// same text: word spaces are a third to a half of it, a tab or a wide gap in a table of text
// twice that. Beyond it stands something else on the same row (a slider's groove, a frame).
constexpr int kNearGapInTextHeights = 2;

// A run of `length` rows from bit `from`; false when it leaves the 64 rows.
bool runMask(int from, int length, std::uint64_t& mask) {
  if (from < 0 || length <= 0 || from + length > 64) return false;
  mask = (length == 64 ? ~0ull : ((1ull << length) - 1)) << from;
  return true;
}

// Moves a mask by `shift` rows (down when positive); false when set bits leave the 64 rows.
bool shiftMask(std::uint64_t m, int shift, std::uint64_t& out) {
  if (m == 0) {
    out = 0;
    return true;
  }
  if (shift >= 0) {
    if (shift >= 64 || (shift > 0 && (m >> (64 - shift)) != 0)) return false;
    out = m << shift;
  } else {
    const int s = -shift;
    if (s >= 64 || (m & ((1ull << s) - 1)) != 0) return false;
    out = m >> s;
  }
  return true;
}

using Shape = OverlapReader::Shape;

}  // namespace

// The glyphs of one face moved to one reference row of the stretches: the same face at the
// same row comes back for stretch after stretch of a picture, and moving every glyph anew cost
// more than most searches.
struct ShiftedFace {
  std::vector<std::uint64_t> masks;  // every usable shape's columns moved to stretch rows
  std::vector<int> first;            // index of a shape's first column in masks, -1 unusable
  // Of the usable shapes at most w columns wide (w clamped to the widest): the most pixels of
  // one and the rows that some reaches.
  std::vector<int> maxPixelsWithin;
  std::vector<std::uint64_t> reachWithin;
  std::array<std::vector<std::pair<int, int>>, 64> byRow;  // (shape, column) with ink in that row
  std::uint64_t rowsListed = 0;                            // rows whose byRow list is made

  ShiftedFace(const std::vector<Shape>& shapes, int shift) {
    first.assign(shapes.size(), -1);
    int widest = 0;
    for (std::size_t s = 0; s < shapes.size(); ++s) {
      const Shape& shape = shapes[s];
      const std::size_t at = masks.size();
      bool fits = true;
      for (std::uint64_t m : shape.columns) {
        std::uint64_t moved = 0;
        if (!shiftMask(m, shift, moved)) {
          fits = false;
          break;
        }
        masks.push_back(moved);
      }
      if (!fits) {
        masks.resize(at);
        continue;
      }
      first[s] = int(at);
      widest = std::max(widest, int(shape.columns.size()));
    }
    maxPixelsWithin.assign(std::size_t(widest) + 1, 0);
    reachWithin.assign(std::size_t(widest) + 1, 0);
    for (std::size_t s = 0; s < shapes.size(); ++s) {
      if (first[s] < 0) continue;
      const std::size_t width = shapes[s].columns.size();
      maxPixelsWithin[width] = std::max(maxPixelsWithin[width], shapes[s].pixels);
      for (std::size_t k = 0; k < width; ++k) reachWithin[width] |= masks[std::size_t(first[s]) + k];
    }
    for (std::size_t w = 1; w < maxPixelsWithin.size(); ++w) {
      maxPixelsWithin[w] = std::max(maxPixelsWithin[w], maxPixelsWithin[w - 1]);
      reachWithin[w] |= reachWithin[w - 1];
    }
  }
};

// The buffers of the cover searches of one reader, kept from one search to the next: a
// picture that is not text has tens of thousands of stretches, and each search filled them anew.
struct CoverScratch {
  std::vector<std::uint64_t> ink, covered;
  // Faces moved to rows, by face and shift; dropped all at once when this many are kept.
  static constexpr std::size_t kShiftedFacesKept = 512;
  std::unordered_map<std::uint64_t, ShiftedFace> shifted;
};

namespace {

// The depth-first search for one face at one reference row. Each step takes the first pixel
// (column by column, top down) that no glyph explains yet; some glyph of every explanation
// covers it, so the step tries the glyphs that fit over it and covers it.
class CoverSearch {
 public:
  CoverSearch(const InkStretch& stretch, const std::vector<Shape>& shapes, ShiftedFace& face,
              std::int32_t ay, int allowance, CoverScratch& scratch)
      : stretch_(stretch),
        shapes_(shapes),
        ay_(ay),
        allowance_(allowance),
        ink_(scratch.ink),
        covered_(scratch.covered),
        face_(face),
        masks_(face.masks),
        first_(face.first) {
    const int w = stretch.width();
    ink_.resize(std::size_t(w));
    covered_.resize(std::size_t(w));
    for (int c = 0; c < w; ++c) {
      ink_[std::size_t(c)] = stretch.ink[std::size_t(c)] | stretch.free[std::size_t(c)];
      covered_[std::size_t(c)] = stretch.free[std::size_t(c)];
      remaining_ += std::popcount(ink_[std::size_t(c)] & ~covered_[std::size_t(c)]);
    }
    const std::size_t within = std::min(std::size_t(w), face.maxPixelsWithin.size() - 1);
    maxPixels_ = face.maxPixelsWithin[within];
    reach_ = face.reachWithin[within];
  }

  // The best explanation, or nothing, trying at most `budget` placements; `tried` counts them.
  std::optional<OverlapExplanation> run(long budget, long& tried) {
    if (remaining_ == 0) return OverlapExplanation{};
    if (maxPixels_ == 0) return std::nullopt;
    // Ink in rows that no glyph of the face reaches at this reference row.
    for (std::size_t c = 0; c < ink_.size(); ++c)
      if ((ink_[c] & ~covered_[c] & ~reach_) != 0) return std::nullopt;
    budget_ = std::min(budget, kPlacementBudget);
    step(0);
    tried += tried_;
    if (!found_) return std::nullopt;
    return explanationOf(best_);
  }

 private:
  struct Placement {
    int shape = 0;
    int column = 0;  // stretch column of the shape's first column
  };
  struct Candidate {
    int gain = 0;
    Placement placement;
  };

  std::int32_t bxOf(const Placement& p) const {
    return stretch_.x0 + p.column - shapes_[std::size_t(p.shape)].left;
  }

  // The (shape, column) pairs with ink in `row`, by shape and column. Made when a step first
  // needs the row: a stretch that no text made is mostly given up after a step or two, and
  // listing every row of a face up front cost more than the search. Shapes wider than the
  // stretch are in the list; the step passes them over.
  const std::vector<std::pair<int, int>>& byRow(int row) {
    std::vector<std::pair<int, int>>& list = face_.byRow[std::size_t(row)];
    if (face_.rowsListed >> row & 1) return list;
    face_.rowsListed |= std::uint64_t(1) << row;
    list.clear();
    const std::uint64_t bit = std::uint64_t(1) << row;
    for (std::size_t s = 0; s < shapes_.size(); ++s) {
      if (first_[s] < 0) continue;
      const std::uint64_t* masks = masks_.data() + first_[s];
      for (std::size_t k = 0; k < shapes_[s].columns.size(); ++k)
        if (masks[k] & bit) list.push_back({int(s), int(k)});
    }
    return list;
  }

  // In reading order: by reference column, and of glyphs stacked in one column the narrower
  // advance first (a quote over a letter), so that the pen moves on from the first to the next.
  void sortForReading(std::vector<Placement>& placements) const {
    std::stable_sort(placements.begin(), placements.end(), [&](const Placement& a, const Placement& b) {
      if (bxOf(a) != bxOf(b)) return bxOf(a) < bxOf(b);
      return shapes_[std::size_t(a.shape)].advance < shapes_[std::size_t(b.shape)].advance;
    });
  }

  // The summed distance of each glyph from the advance of the one before it; -1 when one
  // stands further from it than the kerning allowance.
  long deviationOf(std::vector<Placement> placements) const {
    sortForReading(placements);
    long d = 0;
    for (std::size_t i = 1; i < placements.size(); ++i) {
      const long off = std::labs(long(bxOf(placements[i])) -
                                 long(bxOf(placements[i - 1]) + shapes_[std::size_t(placements[i - 1].shape)].advance));
      if (off > allowance_) return -1;
      d += off;
    }
    return d;
  }

  // Every glyph explains ink of its own: some pixel of the stretch's ink outside the free
  // columns that no other glyph of the explanation covers. A glyph wholly inside the others'
  // ink is no evidence of itself (a solid block is "explained" by stems piled on stems).
  bool eachHasInkOfItsOwn(const std::vector<Placement>& placements) const {
    if (placements.size() < 2) return true;
    std::vector<std::uint64_t> once(stretch_.ink.size(), 0), twice(stretch_.ink.size(), 0);
    for (const Placement& p : placements) {
      const std::uint64_t* masks = masks_.data() + first_[std::size_t(p.shape)];
      for (std::size_t j = 0; j < shapes_[std::size_t(p.shape)].columns.size(); ++j) {
        const std::size_t c = std::size_t(p.column) + j;
        twice[c] |= once[c] & masks[j];
        once[c] |= masks[j];
      }
    }
    for (const Placement& p : placements) {
      const std::uint64_t* masks = masks_.data() + first_[std::size_t(p.shape)];
      bool own = false;
      for (std::size_t j = 0; j < shapes_[std::size_t(p.shape)].columns.size() && !own; ++j) {
        const std::size_t c = std::size_t(p.column) + j;
        own = (masks[j] & ~twice[c] & stretch_.ink[c] & ~stretch_.free[c]) != 0;
      }
      if (!own) return false;
    }
    return true;
  }

  // Pixels the placements draw under a caret: what the caret hides is unknown, so of two
  // readings that differ only there ("n" and "h" with a caret over the stem) the one that
  // needs less ink under it stands.
  long guessedOf(const std::vector<Placement>& placements) const {
    long n = 0;
    for (const Placement& p : placements) {
      const std::uint64_t* masks = masks_.data() + first_[std::size_t(p.shape)];
      const std::size_t width = shapes_[std::size_t(p.shape)].columns.size();
      for (std::size_t j = 0; j < width; ++j)
        n += std::popcount(masks[j] & stretch_.free[std::size_t(p.column) + j]);
    }
    return n;
  }

  void step(int from) {
    if (tried_ >= budget_) return;
    const int w = stretch_.width();
    int c = from;
    while (c < w && (ink_[std::size_t(c)] & ~covered_[std::size_t(c)]) == 0) ++c;
    if (c == w) {
      const long deviation = deviationOf(current_);
      if (deviation < 0 || !eachHasInkOfItsOwn(current_)) return;
      const long guessed = guessedOf(current_);
      if (!found_ || current_.size() < best_.size() ||
          (current_.size() == best_.size() &&
           (guessed < bestGuessed_ || (guessed == bestGuessed_ && deviation < bestDeviation_)))) {
        best_ = current_;
        bestDeviation_ = deviation;
        bestGuessed_ = guessed;
        found_ = true;
      }
      return;
    }
    const std::size_t bound = found_ ? best_.size() : std::size_t(kMaxGlyphs);
    const std::size_t atLeast = std::size_t((remaining_ + maxPixels_ - 1) / maxPixels_);
    if (current_.size() + atLeast > bound) return;
    const int row = std::countr_zero(ink_[std::size_t(c)] & ~covered_[std::size_t(c)]);

    std::vector<Candidate> candidates;
    for (const auto& [s, k] : byRow(row)) {
      const int column = c - k;
      const Shape& shape = shapes_[std::size_t(s)];
      const int width = int(shape.columns.size());
      if (column < 0 || column + width > w) continue;
      ++tried_;
      const std::uint64_t* masks = masks_.data() + first_[std::size_t(s)];
      int gain = 0;
      bool fits = true;
      for (int j = 0; j < width && fits; ++j) {
        const std::uint64_t m = masks[j];
        fits = (m & ~ink_[std::size_t(column + j)]) == 0;
        gain += std::popcount(m & ~covered_[std::size_t(column + j)]);
      }
      if (fits) candidates.push_back({gain, {s, column}});
    }
    const std::size_t keep = std::min(candidates.size(), kCandidatesPerStep);
    std::partial_sort(candidates.begin(), candidates.begin() + std::ptrdiff_t(keep), candidates.end(),
                      [](const Candidate& a, const Candidate& b) {
                        if (a.gain != b.gain) return a.gain > b.gain;
                        if (a.placement.shape != b.placement.shape)
                          return a.placement.shape < b.placement.shape;
                        return a.placement.column < b.placement.column;
                      });
    std::vector<std::uint64_t> saved;
    for (std::size_t i = 0; i < keep; ++i) {
      const Placement p = candidates[i].placement;
      const Shape& shape = shapes_[std::size_t(p.shape)];
      const std::uint64_t* masks = masks_.data() + first_[std::size_t(p.shape)];
      const std::size_t width = shape.columns.size();
      saved.assign(covered_.begin() + p.column, covered_.begin() + p.column + std::ptrdiff_t(width));
      for (std::size_t j = 0; j < width; ++j) covered_[std::size_t(p.column) + j] |= masks[j];
      remaining_ -= candidates[i].gain;
      current_.push_back(p);
      step(c);
      current_.pop_back();
      remaining_ += candidates[i].gain;
      std::copy(saved.begin(), saved.end(), covered_.begin() + p.column);
      if (tried_ >= budget_) return;
    }
  }

  OverlapExplanation explanationOf(std::vector<Placement> placements) const {
    sortForReading(placements);
    OverlapExplanation e;
    e.deviation = bestDeviation_;
    e.guessed = bestGuessed_;
    for (const Placement& p : placements) {
      const Shape& shape = shapes_[std::size_t(p.shape)];
      OverlapGlyph g;
      g.bx = bxOf(p);
      g.ay = ay_;
      g.units = shape.units;
      g.inkColumn = p.column;
      const std::uint64_t* masks = masks_.data() + first_[std::size_t(p.shape)];
      g.ink.assign(masks, masks + shape.columns.size());
      e.glyphs.push_back(std::move(g));
    }
    return e;
  }

  const InkStretch& stretch_;
  const std::vector<Shape>& shapes_;
  std::int32_t ay_;
  int allowance_;  // columns a glyph may stand from the advance of the one before it
  std::vector<std::uint64_t>& ink_;
  std::vector<std::uint64_t>& covered_;
  ShiftedFace& face_;
  const std::vector<std::uint64_t>& masks_;
  const std::vector<int>& first_;
  int maxPixels_ = 0;
  std::uint64_t reach_ = 0;  // rows that some glyph covers
  long budget_ = 0;
  long remaining_ = 0;
  long tried_ = 0;
  std::vector<Placement> current_, best_;
  long bestDeviation_ = 0;
  long bestGuessed_ = 0;
  bool found_ = false;
};

bool better(const OverlapExplanation& a, const OverlapExplanation& b) {
  if (a.glyphs.size() != b.glyphs.size()) return a.glyphs.size() < b.glyphs.size();
  if (a.guessed != b.guessed) return a.guessed < b.guessed;
  return a.deviation < b.deviation;
}

bool sameInk(const OverlapGlyph& a, const OverlapGlyph& b) {
  return a.inkColumn == b.inkColumn && a.ink == b.ink;
}

}  // namespace

std::optional<InkStretch> InkStretch::of(std::span<const QRun> runs, std::int32_t x0, std::int32_t x1) {
  std::int32_t left = INT32_MAX, right = INT32_MIN, top = INT32_MAX, bottom = INT32_MIN;
  for (const QRun& r : runs) {
    if (r.x < x0 || r.x >= x1) continue;
    left = std::min(left, r.x);
    right = std::max(right, r.x);
    top = std::min(top, r.y);
    bottom = std::max(bottom, r.y + r.length);
  }
  if (left > right || bottom - top > 64) return std::nullopt;
  InkStretch s;
  s.x0 = left;
  s.top = top;
  s.ink.assign(std::size_t(right - left + 1), 0);
  s.free.assign(s.ink.size(), 0);
  for (const QRun& r : runs) {
    if (r.x < x0 || r.x >= x1) continue;
    std::uint64_t m = 0;
    runMask(r.y - top, r.length, m);
    s.ink[std::size_t(r.x - left)] |= m;
  }
  return s;
}

namespace {

// A glyph's runs moved by (dx, dy) to its reference point; nothing when it leaves the 64 rows.
std::optional<Shape> shapeOfRuns(std::span<const QRun> runs, int dx, int dy) {
  if (runs.empty()) return std::nullopt;
  int left = INT_MAX, right = INT_MIN;
  for (const QRun& r : runs) left = std::min(left, r.x + dx), right = std::max(right, r.x + dx);
  Shape shape;
  shape.left = left;
  shape.columns.assign(std::size_t(right - left + 1), 0);
  for (const QRun& r : runs) {
    std::uint64_t m = 0;
    if (!runMask(r.y + dy, r.length, m)) return std::nullopt;
    shape.columns[std::size_t(r.x + dx - left)] |= m;
    shape.pixels += r.length;
  }
  return shape;
}

}  // namespace

int kerningAllowance(int textHeight) {
  return std::max(2, textHeight / 4);
}

std::vector<int> caretColumns(const InkStretch& stretch, std::int32_t top, std::int32_t bottom) {
  std::vector<int> columns, halves;
  const int first = top - stretch.top, last = bottom - 1 - stretch.top;
  if (first < 0 || last >= 64 || last <= first) return columns;
  const std::uint64_t ends = (1ull << first) | (1ull << last);
  const auto at = [&](int c) {
    return c < 0 || c >= stretch.width() ? 0 : stretch.ink[std::size_t(c)] & ends;
  };
  for (int c = 0; c < stretch.width(); ++c) {
    const std::uint64_t reached = at(c);
    if (reached == ends)
      columns.push_back(c);
    else if (reached != 0 && (at(c - 1) & reached) == 0 && (at(c + 1) & reached) == 0)
      halves.push_back(c);
  }
  columns.insert(columns.end(), halves.begin(), halves.end());
  return columns;
}

std::vector<std::int32_t> lineCaretColumns(const QArline& line) {
  std::vector<std::int32_t> columns;
  const QArle arle = line.arle();
  if (arle.isEmpty() || line.y1 - line.y0 < 2) return columns;
  const std::int32_t last = line.y1 - 1;
  QArleReader reader(arle, line.originX, line.originY);
  std::int32_t x = INT32_MIN;
  bool top = false, bottom = false;
  while (!reader.atEnd()) {
    if (reader.x() != x) {
      x = reader.x();
      top = bottom = false;
    }
    const std::int32_t y = reader.y();
    const std::int32_t end = y + reader.readLength();
    const bool hadBoth = top && bottom;
    top = top || (y <= line.y0 && end > line.y0);
    bottom = bottom || (y <= last && end > last);
    if (top && bottom && !hadBoth) columns.push_back(x);
    reader.readPosition();
  }
  return columns;
}

OverlapReader::OverlapReader(GlyphSource& source)
    : source_(source), scratch_(std::make_unique<CoverScratch>()), budgetLeft_(kRecognitionBudget) {}

OverlapReader::~OverlapReader() = default;

const QFontTable& OverlapReader::fontTable() const {
  return source_.fontTable();
}

const std::vector<Shape>& OverlapReader::shapes(std::uint16_t font, QSize size) {
  const std::uint32_t key = faceKeyOf(font, size);
  if (const auto known = shapes_.find(key); known != shapes_.end()) return known->second;
  std::vector<Shape>& made = shapes_[key];
  std::map<std::pair<int, std::vector<std::uint64_t>>, std::size_t> byImage;
  std::vector<QRun> runs;
  for (const RenderedGlyph& g : source_.renderFont(font, size)) {
    runs.clear();
    g.arle.toRuns(runs);
    // Relative to the reference point: the arle's origin stands at the unit's offsets.
    std::optional<Shape> shape =
        shapeOfRuns(runs, g.unit.offsetX - g.arle.originX(), g.unit.offsetY - g.arle.originY());
    if (!shape) continue;
    auto [at, isNew] = byImage.try_emplace({shape->left, shape->columns}, made.size());
    if (isNew) {
      shape->advance = g.unit.sizeX;
      made.push_back(std::move(*shape));
    }
    made[at->second].units.push_back(g.unit);
  }
  Reach& reach = reaches_[key];
  for (const Shape& shape : made) {
    std::uint64_t rows = 0;
    for (const std::uint64_t m : shape.columns) rows |= m;
    if (rows == 0) continue;
    reach.rows |= rows;
    reach.lowest = std::max(reach.lowest, std::countr_zero(rows));
    reach.highest = std::min(reach.highest, 63 - std::countl_zero(rows));
    reach.narrowest = std::min(reach.narrowest, int(shape.columns.size()));
  }
  return made;
}

const Shape* OverlapReader::shapeOf(const QUnit& unit) {
  const std::uint64_t key = (std::uint64_t(unit.font) << 24) | (std::uint64_t(unit.size) << 16) |
                            (std::uint64_t(unit.tail) << 8) | unit.character;
  if (const auto known = units_.find(key); known != units_.end())
    return known->second ? &*known->second : nullptr;
  std::optional<Shape>& made = units_[key];
  const QArle arle = source_.render(unit);
  if (unit.tail != 0 || arle.isEmpty()) return nullptr;
  std::vector<QRun> runs;
  arle.toRuns(runs);
  std::optional<Shape> shape =
      shapeOfRuns(runs, unit.offsetX - arle.originX(), unit.offsetY - arle.originY());
  if (!shape) return nullptr;
  shape->units.push_back(unit);
  shape->advance = unit.sizeX;
  made = std::move(shape);
  return &*made;
}

std::optional<OverlapExplanation> OverlapReader::explainAt(const InkStretch& stretch, std::uint32_t faceKey,
                                                           const std::vector<Shape>& shapes, const Reach& reach,
                                                           std::int32_t ay, int allowance) {
  // Most stretches of a picture that is not text fail at once: no glyph of the face fits at
  // this row, or some ink lies in rows that none reaches. Told from the face's reach, before
  // the search moves every glyph to the row; what the search would find is unchanged.
  std::uint64_t ink = 0;
  for (std::size_t c = 0; c < stretch.ink.size(); ++c) ink |= stretch.ink[c] & ~stretch.free[c];
  if (ink != 0) {
    const int shift = ay - stretch.top;
    if (shift < -reach.lowest || shift > 63 - reach.highest || reach.narrowest > stretch.width())
      return std::nullopt;
    const std::uint64_t rows = shift >= 0 ? reach.rows << shift : reach.rows >> -shift;
    if ((ink & ~rows) != 0) return std::nullopt;
  }
  const int shift = ay - stretch.top;
  const std::uint64_t key = std::uint64_t(faceKey) << 32 | std::uint32_t(shift);
  auto shifted = scratch_->shifted.find(key);
  if (shifted == scratch_->shifted.end()) {
    if (scratch_->shifted.size() >= CoverScratch::kShiftedFacesKept) scratch_->shifted.clear();
    shifted = scratch_->shifted.try_emplace(key, shapes, shift).first;
  }
  const long before = tried_;
  std::optional<OverlapExplanation> e =
      CoverSearch(stretch, shapes, shifted->second, ay, allowance, *scratch_).run(budgetLeft_, tried_);
  budgetLeft_ = std::max(0L, budgetLeft_ - (tried_ - before));
  return e;
}

std::optional<OverlapExplanation> OverlapReader::explainWith(const InkStretch& stretch,
                                                             const OverlapFace& face) {
  if (budgetLeft_ <= 0) return std::nullopt;
  // Ink taller than the face's text is none of its glyphs: known without drawing the face.
  std::uint64_t inkRows = 0;
  for (std::size_t c = 0; c < stretch.ink.size(); ++c) inkRows |= stretch.ink[c] & ~stretch.free[c];
  const int inkHeight = inkRows == 0 ? 0 : 64 - std::countl_zero(inkRows) - std::countr_zero(inkRows);
  const QFontTable& table = source_.fontTable();
  if (face.font >= table.count()) return std::nullopt;
  const int textHeight = table.textHeightOf(face.font, face.size);
  if (inkHeight > textHeight + kHeightMargin) return std::nullopt;
  // Where the line tells no row, a stretch well below half the text height is a hole or a
  // speck rather than letters (a word of nothing but quotes or dots is read only on a line
  // that tells the row).
  if (!face.ayKnown && 2 * inkHeight < textHeight) return std::nullopt;
  const std::uint32_t key = faceKeyOf(face.font, face.size);
  if (!shapes_.contains(key) && int(shapes_.size()) >= kMaxFacesDrawn) return std::nullopt;
  const std::vector<Shape>& all = shapes(face.font, face.size);
  if (all.empty()) return std::nullopt;
  const Reach& reach = reaches_.at(key);
  const int allowance = kerningAllowance(textHeight);
  if (face.ayKnown) return explainAt(stretch, key, all, reach, face.ay, allowance);

  // The row is unknown: the glyph over the first unexplained pixel tells it. Try the rows at
  // which most glyphs fit there.
  const int w = stretch.width();
  int c = 0;
  while (c < w && (stretch.ink[std::size_t(c)] & ~stretch.free[std::size_t(c)]) == 0) ++c;
  if (c == w) return OverlapExplanation{};
  const int row = std::countr_zero(stretch.ink[std::size_t(c)] & ~stretch.free[std::size_t(c)]);
  // A glyph pixel's row and the stretch's row both lie in 0..63: a count per shift.
  constexpr int kShifts = 127;
  std::array<int, kShifts> fitsAt{};
  // Plain pointers and a local count: this is the hottest loop of a picture that reads badly,
  // and a member counted in the loop makes every vector be fetched again on each step.
  const std::uint64_t* ink = stretch.ink.data();
  const std::uint64_t* freed = stretch.free.data();
  long placements = 0;
  for (const Shape& shape : all) {
    const std::uint64_t* columns = shape.columns.data();
    const int width = int(shape.columns.size());
    for (int k = 0; k < width; ++k) {
      const int column = c - k;
      if (column < 0 || column + width > w) continue;
      for (std::uint64_t m = columns[k]; m != 0; m &= m - 1) {
        const int shift = row - std::countr_zero(m);
        bool fits = true;
        for (int j = 0; j < width && fits; ++j) {
          std::uint64_t moved = 0;
          ++placements;
          fits = shiftMask(columns[j], shift, moved) && (moved & ~(ink[column + j] | freed[column + j])) == 0;
        }
        if (fits) ++fitsAt[std::size_t(shift + 63)];
      }
    }
  }
  tried_ += placements;
  // The rows where most glyphs fit, the higher first among equals.
  std::array<std::pair<int, std::int32_t>, kShifts> ranked;
  std::size_t candidates = 0;
  for (int shift = -63; shift <= 63; ++shift)
    if (const int n = fitsAt[std::size_t(shift + 63)]) ranked[candidates++] = {-n, stretch.top + shift};
  const std::size_t tried = std::min(candidates, kMaxRows);
  std::partial_sort(ranked.begin(), ranked.begin() + tried, ranked.begin() + candidates);
  std::optional<OverlapExplanation> best;
  for (const auto& [n, ay] : std::span(ranked.data(), tried)) {
    std::optional<OverlapExplanation> e = explainAt(stretch, key, all, reach, ay, allowance);
    if (e && (!best || better(*e, *best))) best = std::move(e);
  }
  return best;
}

std::optional<OverlapExplanation> OverlapReader::explain(const InkStretch& stretch,
                                                         std::span<const OverlapFace> faces) {
  std::vector<std::optional<OverlapExplanation>> found;
  found.reserve(faces.size());
  std::optional<std::size_t> best;
  for (const OverlapFace& face : faces) {
    found.push_back(explainWith(stretch, face));
    if (found.back() && (!best || better(*found.back(), *found[*best]))) best = found.size() - 1;
  }
  if (!best) return std::nullopt;
  OverlapExplanation result = *found[*best];
  for (std::size_t f = 0; f < found.size(); ++f) {
    if (f == *best || !found[f] || found[f]->glyphs.size() != result.glyphs.size()) continue;
    // Alternatives only where every glyph of the other face has the same ink.
    std::vector<const OverlapGlyph*> match;
    for (const OverlapGlyph& g : result.glyphs) {
      const auto other = std::find_if(found[f]->glyphs.begin(), found[f]->glyphs.end(),
                                      [&](const OverlapGlyph& o) { return sameInk(g, o); });
      if (other == found[f]->glyphs.end()) break;
      match.push_back(&*other);
    }
    if (match.size() != result.glyphs.size()) continue;
    for (std::size_t i = 0; i < match.size(); ++i)
      result.glyphs[i].units.insert(result.glyphs[i].units.end(), match[i]->units.begin(),
                                    match[i]->units.end());
  }
  return result;
}

namespace {

int glyphCount(std::span<const PlacedUnit> units) {
  int n = 0;
  for (std::size_t i = 0; i < units.size(); ++i) n += i == 0 || units[i].viewBegin != units[i - 1].viewBegin;
  return n;
}

// The columns of the ink stretch that holds column x: up to the empty columns on both sides.
std::pair<std::int32_t, std::int32_t> stretchAround(const std::vector<bool>& inked, std::int32_t left,
                                                    std::int32_t x) {
  std::int32_t a = x, b = x;
  while (a - 1 >= left && inked[std::size_t(a - 1 - left)]) --a;
  while (b + 1 - left < std::int32_t(inked.size()) && inked[std::size_t(b + 1 - left)]) ++b;
  return {a, b + 1};
}

// The union of the glyphs of a read word is its stretch's ink, pixel for pixel. Glyphs are
// drawn through the font system; one that cannot be drawn fails the check.
bool explainsExactly(OverlapReader& reader, std::span<const QRun> runs, const LineWord& word,
                     std::span<const PlacedUnit> units) {
  const std::optional<InkStretch> stretch = InkStretch::of(runs, word.x0, word.x1);
  if (!stretch) return false;
  std::vector<std::uint64_t> drawn(stretch->ink.size(), 0);
  for (std::size_t i = 0; i < units.size(); ++i) {
    if (i > 0 && units[i].viewBegin == units[i - 1].viewBegin) continue;  // an alternative
    const Shape* shape = reader.shapeOf(units[i].unit);
    if (!shape) return false;
    const std::int32_t column = units[i].bx() + shape->left - stretch->x0;
    const int shift = units[i].ay() - stretch->top;
    for (std::size_t k = 0; k < shape->columns.size(); ++k) {
      std::uint64_t moved = 0;
      const std::int32_t c = column + std::int32_t(k);
      if (!shiftMask(shape->columns[k], shift, moved)) return false;
      if (moved == 0) continue;
      if (c < 0 || c >= stretch->width()) return false;
      drawn[std::size_t(c)] |= moved;
    }
  }
  return drawn == stretch->ink;
}

}  // namespace

void readWords(OverlapReader& reader, const QArline& line, std::span<const LineWord> searchedWords,
               std::span<const std::int32_t> carets, std::span<const OverlapFace> others,
               std::vector<PlacedUnit>& units) {
  const auto allRead = [](std::span<const LineWord> ws) {
    return std::all_of(ws.begin(), ws.end(), [](const LineWord& w) { return w.read; });
  };
  if (carets.empty() && allRead(searchedWords)) return;  // nothing to read again
  std::vector<LineWord> words(searchedWords.begin(), searchedWords.end());
  // Words the search read across a caret column and that its glyphs do not draw exactly: read
  // again, their reading kept where nothing else explains them.
  std::vector<bool> suspect(words.size(), false);
  std::vector<QRun> runs;
  runs.reserve(line.bytes.size());  // every run takes at least one byte
  if (!carets.empty()) {
    line.arle().toRuns(runs);
    for (std::size_t i = 0; i < words.size(); ++i) {
      LineWord& w = words[i];
      if (!w.read ||
          std::none_of(carets.begin(), carets.end(), [&](std::int32_t x) { return x >= w.x0 && x < w.x1; }))
        continue;
      if (explainsExactly(reader, runs, w, {units.data() + w.unitsBegin, w.unitsEnd - w.unitsBegin}))
        continue;
      w.read = false;
      suspect[i] = true;
    }
  }
  if (allRead(words)) return;
  std::vector<std::pair<OverlapFace, int>> counted;
  for (const PlacedUnit& u : units) {
    const OverlapFace face{u.unit.font, u.unit.size, u.ay(), true};
    const auto known =
        std::find_if(counted.begin(), counted.end(), [&](const auto& f) { return f.first == face; });
    if (known != counted.end())
      ++known->second;
    else
      counted.push_back({face, 1});
  }
  std::stable_sort(counted.begin(), counted.end(),
                   [](const auto& a, const auto& b) { return a.second > b.second; });
  std::vector<OverlapFace> lineFaces, otherFaces;
  for (const auto& [face, n] : counted)
    if (lineFaces.size() < kMaxLineFaces) lineFaces.push_back(face);
  for (const OverlapFace& face : others) {
    const bool onLine = std::any_of(lineFaces.begin(), lineFaces.end(), [&](const OverlapFace& f) {
      return f.font == face.font && f.size == face.size;
    });
    if (!onLine) otherFaces.push_back(face);
  }

  if (runs.empty()) line.arle().toRuns(runs);
  std::int32_t left = INT32_MAX, right = INT32_MIN;
  for (const QRun& r : runs) left = std::min(left, r.x), right = std::max(right, r.x);
  std::vector<bool> inked(runs.empty() ? 0 : std::size_t(right - left + 1), false);
  for (const QRun& r : runs) inked[std::size_t(r.x - left)] = true;
  const auto hasInk = [&](std::int32_t x) { return x >= left && x <= right && inked[std::size_t(x - left)]; };

  // An explanation with the stretch's place on the line.
  struct Reading {
    OverlapExplanation e;
    std::int32_t x0 = 0, top = 0;
  };
  // `borrow`: the faces of other lines may explain the stretch.
  const auto explainColumns = [&](std::int32_t x0, std::int32_t x1, bool borrow) -> std::optional<Reading> {
    const std::optional<InkStretch> stretch = InkStretch::of(runs, x0, x1);
    if (!stretch) return std::nullopt;
    // Faces of other lines, those whose text is nearest the stretch's height first.
    std::uint64_t rows = 0;
    for (std::uint64_t m : stretch->ink) rows |= m;
    const int height = 64 - std::countl_zero(rows) - std::countr_zero(rows);
    const QFontTable& table = reader.fontTable();
    std::vector<std::pair<int, OverlapFace>> near;
    for (const OverlapFace& f : otherFaces)
      if (f.font < table.count()) near.push_back({std::abs(table.textHeightOf(f.font, f.size) - height), f});
    std::stable_sort(near.begin(), near.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<OverlapFace> sortedOthers;
    if (borrow)
      for (const auto& [d, f] : near) sortedOthers.push_back(f);
    std::optional<OverlapExplanation> e = reader.explain(*stretch, lineFaces);
    if (!e) e = reader.explain(*stretch, sortedOthers);
    if (!e) {
      std::vector<int> open = caretColumns(*stretch, line.y0, line.y1);
      if (open.size() > kMaxCarets) open.resize(kMaxCarets);
      for (int c : open) {
        InkStretch freed = *stretch;
        freed.free[std::size_t(c)] = ~0ull;
        if ((e = reader.explain(freed, lineFaces)) || (e = reader.explain(freed, sortedOthers))) break;
      }
    }
    if (!e) return std::nullopt;
    return Reading{std::move(*e), stretch->x0, stretch->top};
  };
  const auto append = [&](const Reading& r, std::uint32_t begin, std::uint32_t end,
                          std::vector<PlacedUnit>& out) {
    if (r.e.glyphs.size() > end - begin) return false;
    for (std::size_t i = 0; i < r.e.glyphs.size(); ++i) {
      const OverlapGlyph& g = r.e.glyphs[i];
      for (const QUnit& u : g.units) {
        PlacedUnit pu;
        pu.unit = u;
        // The glyph's arle starts at the top of its first column, wherever its face puts the
        // reference point.
        pu.x = r.x0 + g.inkColumn;
        pu.y = r.top + std::countr_zero(g.ink.front());
        pu.viewBegin = begin + std::uint32_t(i);
        pu.viewEnd = pu.viewBegin + 1;
        pu.colour = std::int32_t(line.colour);
        out.push_back(pu);
      }
    }
    return true;
  };

  // Which words belong to text that the search read: those within a near gap of a read word,
  // directly or through words that are themselves that near. The line's faces read only those,
  // faces of other lines only a word right beside a read one.
  const std::size_t count = words.size();
  std::vector<std::int32_t> inkEnd(count);  // last ink column of each word
  for (std::size_t i = 0; i < count; ++i) {
    inkEnd[i] = words[i].x0 - 1;
    for (std::int32_t x = std::min(words[i].x1, right + 1) - 1; x >= words[i].x0; --x)
      if (hasInk(x)) {
        inkEnd[i] = x;
        break;
      }
  }
  const QFontTable& table = reader.fontTable();
  const OverlapFace* commonest = lineFaces.empty() ? nullptr : &lineFaces.front();
  const std::int32_t nearGap = commonest && commonest->font < table.count()
                                   ? kNearGapInTextHeights * table.textHeightOf(commonest->font, commonest->size)
                                   : 0;
  const auto nearNext = [&](std::size_t i) { return words[i + 1].x0 - inkEnd[i] - 1 <= nearGap; };
  std::vector<bool> nearRead(count, false), besideRead(count, false);
  for (std::size_t i = 0; i < count; ++i)
    nearRead[i] = words[i].read || (i > 0 && nearRead[i - 1] && nearNext(i - 1));
  for (std::size_t i = count; i-- > 1;)
    if (nearRead[i] && nearNext(i - 1)) nearRead[i - 1] = true;
  for (std::size_t i = 0; i < count; ++i)
    besideRead[i] = (i > 0 && words[i - 1].read && nearNext(i - 1)) || (i + 1 < count && words[i + 1].read && nearNext(i));

  std::vector<PlacedUnit> out;
  out.reserve(units.size() + 16);
  constexpr std::size_t kNone = SIZE_MAX;
  for (std::size_t i = 0; i < words.size(); ++i) {
    const LineWord& w = words[i];
    const std::span<const PlacedUnit> own(units.data() + w.unitsBegin, w.unitsEnd - w.unitsBegin);
    if (w.read) {
      out.insert(out.end(), own.begin(), own.end());
      continue;
    }
    if (!nearRead[i]) {
      if (suspect[i]) out.insert(out.end(), own.begin(), own.end());
      continue;
    }
    const std::optional<Reading> alone = explainColumns(w.x0, w.x1, besideRead[i]);
    const std::int32_t lastInk = std::max(inkEnd[i], w.x0);

    // A glyph can reach across the one empty column that parts this stretch from a read
    // neighbour (the second tick of a '"' set close after a '): read both stretches together
    // when that takes fewer glyphs than reading them apart.
    std::size_t prevFrom = kNone;  // first unit in `out` of the stretch on the left
    std::int32_t from = w.x0, to = w.x1;
    std::uint32_t begin = w.begin, end = w.end;
    int apart = alone ? int(alone->e.glyphs.size()) : 1 << 20;
    if (i > 0 && words[i - 1].read && !hasInk(w.x0 - 1) && hasInk(w.x0 - 2)) {
      const std::int32_t s0 = stretchAround(inked, left, w.x0 - 2).first;
      std::size_t k = out.size();
      while (k > 0 && out[k - 1].x >= s0) --k;
      if (k < out.size()) {
        prevFrom = k;
        from = s0;
        begin = out[k].viewBegin;
        apart += glyphCount({out.data() + k, out.size() - k});
      }
    }
    std::size_t nextTo = 0;  // units of the next word taken into the union
    if (i + 1 < words.size() && words[i + 1].read && words[i + 1].x0 == lastInk + 2) {
      const LineWord& n = words[i + 1];
      const std::int32_t s1 = stretchAround(inked, left, n.x0).second;
      std::size_t k = n.unitsBegin;
      while (k < n.unitsEnd && units[k].x < s1) ++k;
      if (k > n.unitsBegin) {
        nextTo = k - n.unitsBegin;
        to = s1;
        end = k < n.unitsEnd ? std::uint32_t(units[k].viewBegin) : n.end;
        apart += glyphCount({units.data() + n.unitsBegin, nextTo});
      }
    }
    std::optional<Reading> joined;
    if (prevFrom != kNone || nextTo > 0) joined = explainColumns(from, to, besideRead[i]);
    if (joined && int(joined->e.glyphs.size()) < apart) {
      std::vector<PlacedUnit> made;
      if (append(*joined, begin, end, made)) {
        if (prevFrom != kNone) out.resize(prevFrom);
        out.insert(out.end(), made.begin(), made.end());
        if (nextTo > 0) {
          const LineWord& n = words[i + 1];
          out.insert(out.end(), units.begin() + std::ptrdiff_t(n.unitsBegin + nextTo),
                     units.begin() + std::ptrdiff_t(n.unitsEnd));
          ++i;
        }
        continue;
      }
    }
    if (alone)
      append(*alone, w.begin, w.end, out);
    else if (suspect[i])
      out.insert(out.end(), own.begin(), own.end());
  }
  units = std::move(out);
}
