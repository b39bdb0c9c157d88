#include "capture/recognition/smooth_text.h"

#include <algorithm>
#include <climits>
#include <optional>
#include <cstdlib>
#include <tuple>

#include "capture/patterns/bitmap.h"
#include "capture/patterns/colour.h"
#include "capture/patterns/smooth_blend.h"
#include "capture/recognition/evidence.h"
#include "capture/recognition/smooth_prediction.h"

namespace {

// Smoothed text lines are never taller than this; taller stretches of ink are pictures.
constexpr int kMaxBandHeight = kMaxSmoothLineHeight;
// A band of ink this many rows high or less joins a band at most kBandGap rows away.
constexpr int kThinBand = 3;
constexpr int kBandGap = 3;
// Regions taller than a line are split into columns this deep.
constexpr int kMaxSplits = 4;
// Boxes inside boxes are read this deep.
constexpr int kMaxBoxDepth = 2;
// Glyphs found while explaining a stretch of touching glyphs, at most (a stretch that needs
// more tries is left unread).
constexpr int kStretchBudget = 4000;
// And this many more for each column of the stretch: a word of touching glyphs takes a step a
// glyph, and each step tries every glyph of the line's faces at each column it may begin at.
constexpr int kColumnBudget = 1500;
// And in a whole picture (a picture that is not text must not cost much more than one that is).
constexpr long kPictureBudget = 2000000;
// Candidates tried at each step of a stretch of touching glyphs.
constexpr std::size_t kStepCandidates = 4;
// How far a glyph's box may begin left of the first column its neighbours leave unexplained:
// a kerned pair shares a column; the LCD filter spreads each glyph a pixel or more into its
// neighbours and an f's hook reaches over the next glyph, so subpixel glyphs share up to six
// (never further left than their neighbour's advance allows).
constexpr int kGreyOverlap = 1;
// How much sooner than its left neighbour's advance says a glyph's cell may begin: a kerned
// pair, a layout that rounds fractional advances, an advance hinted otherwise than the set's.
constexpr int kAdvanceSlack = 2;
constexpr int kSubpixelOverlap = 6;
// First glyphs tried for a stretch on a line where no face is known yet, and the tries that
// finding them may cost.
constexpr std::size_t kFirstGlyphCandidates = 6;
constexpr int kDiscoveryBudget = 400000;

std::uint32_t mostFrequentIn(std::span<const std::uint32_t> colours) {
  // Mostly one colour holds more than half: a majority vote, confirmed by a count.
  std::uint32_t candidate = 0;
  std::size_t votes = 0;
  for (std::uint32_t c : colours) {
    if (votes == 0) candidate = c;
    votes = c == candidate ? votes + 1 : votes - 1;
  }
  if (2 * std::size_t(std::count(colours.begin(), colours.end(), candidate)) > colours.size())
    return candidate;
  std::vector<std::uint32_t> sorted(colours.begin(), colours.end());
  std::sort(sorted.begin(), sorted.end());
  std::uint32_t best = 0;
  std::size_t bestCount = 0;
  for (std::size_t i = 0; i < sorted.size();) {
    std::size_t j = i;
    while (j < sorted.size() && sorted[j] == sorted[i]) ++j;
    if (j - i > bestCount) best = sorted[i], bestCount = j - i;
    i = j;
  }
  return best;
}

std::uint32_t mostFrequentColour(const QBitmap& bitmap) {
  const int width = bitmap.width(), height = bitmap.height();
  // Evenly spread rows, about 2^14 pixels at most, stand for the picture. Its background is
  // mostly more than half of it: a majority vote finds it without memory, a count confirms it.
  const int step = std::max(1, int(std::int64_t(width) * height / (1 << 14)));
  std::uint32_t candidate = 0;
  std::int64_t votes = 0;
  for (int y = 0; y < height; y += step)
    for (int x = 0; x < width; ++x) {
      const std::uint32_t c = bitmap.colour(x, y);
      if (votes == 0)
        candidate = c, votes = 1;
      else
        votes += c == candidate ? 1 : -1;
    }
  std::int64_t count = 0, sampled = 0;
  std::vector<std::uint32_t> sample;
  for (int y = 0; y < height; y += step)
    for (int x = 0; x < width; ++x, ++sampled) count += bitmap.colour(x, y) == candidate;
  if (2 * count > sampled) return candidate;
  // Otherwise the most frequent colour of the sample.
  sample.reserve(std::size_t(sampled));
  for (int y = 0; y < height; y += step)
    for (int x = 0; x < width; ++x) sample.push_back(bitmap.colour(x, y));
  return mostFrequentIn(sample);
}

// Where a face's cells stand on the line being read, once one glyph of it was read.
constexpr int kUnknownRow = INT_MIN;
struct FaceRow {
  std::uint16_t font;
  std::uint8_t size;
  int cellTop;          // kUnknownRow: any row that puts the glyph inside the stretch
  std::size_t set = 0;  // the side set the face was read with
};

// A glyph that explains a stretch alone, in the text colour it needs there: a thin glyph
// drawn strongly and a bolder one drawn faintly can look alike, the line's colour decides.
struct LoneReading {
  SmoothGlyph glyph;
  std::uint32_t text;
  int peak;               // its highest coverage: the higher, the more precise the colour
  bool measured = false;  // read through the platform's measured blend
  int x = 0, y = 0;       // where its box begins in the stretch: -1 for an edge the picture does not show
};

// The units of a placed glyph: one, or for a ligature one a character, each with its share of
// the glyph's box and of its advance (the cell of character i begins i/n of the advance in).
void appendUnits(const Placed& p, std::uint32_t colour, std::vector<PlacedUnit>& units) {
  const SmoothGlyph& g = p.glyph;
  const int n = int(g.length());
  const int cellX = p.x - g.left;
  for (int i = 0; i < n; ++i) {
    const int cellFrom = cellX + i * g.advance / n, cellTo = cellX + (i + 1) * g.advance / n;
    const int boxFrom = p.x + i * g.width / n;
    PlacedUnit u;
    u.unit.font = g.font;
    u.unit.character = g.characterAt(std::size_t(i));
    u.unit.size = g.size;
    u.unit.offsetX = std::int8_t(boxFrom - cellFrom);
    u.unit.offsetY = g.top;
    u.unit.sizeX = std::uint8_t(std::max(cellTo - cellFrom, 1));
    u.unit.sizeY = g.textHeight;
    u.x = boxFrom;
    u.y = p.y;
    u.colour = std::int32_t(colour);
    u.viewEnd = std::uint32_t(g.coverage.size() / std::size_t(n));
    units.push_back(u);
  }
}

class BandReader {
 public:
  // `pictureBudget` counts the glyphs tried in the whole picture.
  // `blends` gives the platform's blend for a colour pair where it is not linear.
  BandReader(const QBitmap& bitmap, std::span<const SidePatternSet* const> sets, std::uint32_t background,
             long& pictureBudget, const BlendLookup& blends)
      : bitmap_(bitmap),
        sets_(sets),
        background_(background),
        pictureBudget_(pictureBudget),
        blends_(blends) {}

  // Reads columns [x0, x1) of rows [y0, y1) band by band: bands of rows with ink there.
  // A region taller than a line is split into the columns between empty ones, `splits` deep.
  void readRegion(int x0, int x1, int y0, int y1, std::vector<FaceRow>& pictureFaces,
                  std::vector<SmoothLine>& out, int depth, int splits = 0);
  // Reads columns [x0, x1) of the band of rows [y0, y1); appends a line when it held smoothed
  // text.
  void read(int x0, int x1, int y0, int y1, std::vector<FaceRow>& pictureFaces, std::vector<SmoothLine>& out,
            int depth);

 private:
  bool isInk(int x, int y) const { return bitmap_.colour(x, y) != background_; }
  Stretch stretchAt(int x0, int x1, int y0, int y1) const;
  // The glyphs that explain the whole stretch alone, each with the text colour it needs.
  // `lineText` is the farthest colour of the line, the text colour where the platform's own
  // blend is tried.
  std::vector<LoneReading> loneGlyphs(const Stretch& s, std::uint32_t lineText, std::size_t set) const;
  // The platform's blend for a colour pair in the model of a set, where it is not linear.
  const SmoothBlend* measuredBlend(std::size_t set, std::uint32_t text, std::uint32_t background) const {
    return blends_ ? blends_(sets_[set]->smoothing().model, text, background) : nullptr;
  }
  // Whether the glyphs drawn in `text` predict every pixel of the stretch.
  bool predictsAll(const Stretch& s, std::uint32_t text, std::span<const Placed> placed) const;
  bool explain(const Stretch& s, std::span<const FaceRow> faces, std::vector<Placed>& placed,
               int& budget) const;
  // Explains a stretch of touching glyphs on a line where no face is known yet: the glyphs of
  // every set that predict the most of its leading columns begin it, and each is followed with
  // its own face. Only an explanation of two glyphs or more counts (one alone would have been a
  // lone glyph).
  // The stretch's text colour becomes the one its glyphs are drawn in.
  // `only`: the faces to try (all of every set when empty).
  bool discover(Stretch& s, std::vector<Placed>& placed, int& budget, std::span<const FaceRow> only = {}) const;

  const QBitmap& bitmap_;
  std::span<const SidePatternSet* const> sets_;
  std::uint32_t background_;
  long& pictureBudget_;
  const BlendLookup& blends_;
  // The measured blend of the line being read, when its glyphs needed one.
  const SmoothBlend* lineBlend_ = nullptr;
};

Stretch BandReader::stretchAt(int x0, int x1, int y0, int y1) const {
  int top = y1, bottom = y0;
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x)
      if (isInk(x, y)) {
        top = std::min(top, y);
        bottom = std::max(bottom, y + 1);
        break;
      }
  Stretch s;
  s.x0 = x0;
  s.y0 = top;
  s.width = x1 - x0;
  s.height = bottom - top;
  s.seen.reserve(std::size_t(s.width) * std::size_t(s.height));
  int farthest = -1;
  for (int y = top; y < bottom; ++y)
    for (int x = x0; x < x1; ++x) {
      const std::uint32_t c = bitmap_.colour(x, y);
      s.seen.push_back(c);
      if (const int d = colourDistance(c, background_); d > farthest) farthest = d, s.text = c;
    }
  return s;
}

// The colours a glyph predicts over what `placed` predicts, compared with what was seen.
bool BandReader::predictsAll(const Stretch& s, std::uint32_t text, std::span<const Placed> placed) const {
  Prediction prediction(s, background_, text);
  for (const Placed& p : placed)
    if (!prediction.add(p)) return false;
  return prediction.allMatch();
}

std::vector<LoneReading> BandReader::loneGlyphs(const Stretch& s, std::uint32_t lineText, std::size_t set) const {
  const SmoothGlyphIndex& glyphs = sets_[set]->glyphs();
  std::vector<LoneReading> found;
  // (x, y): where the glyph's box begins in the stretch, -1 for a faint edge the picture does not
  // show (or a first column clipped away).
  const auto verify = [&](const SmoothGlyph& g, int x = 0, int y = 0) {
    const int peak = peakCoverage(g);
    if (peak == 0) return;
    std::uint32_t text = estimatedTextColour(s, g, background_, x, y);
    const Placed p{g, s.x0 + x, s.y0 + y, set};
    if (!predictsAll(s, text, {&p, 1})) return;
    if (peak < 255 || g.channels > 1) text = refinedTextColour(s, g, background_, text, x, y);
    found.push_back({g, text, peak, false, x, y});
  };
  // Black on white and other pairs of full contrast give the coverage back exactly: one probe.
  if (const std::vector<std::uint8_t> coverage = exactCoverage(s, background_, glyphs.channels());
      !coverage.empty()) {
    for (const SmoothGlyph& g : glyphs.withKey(coverageKey(s.width, s.height, glyphs.channels(), coverage)))
      if (g.width == s.width && g.height == s.height) verify(g);
    if (!found.empty()) return found;
  }
  for (const SmoothGlyph& g : glyphs.withBox(s.width, s.height)) verify(g);
  if (!found.empty()) return found;
  // Subpixel boxes a pixel wider than the stretch, their faint fringe unseen (clipped away, or
  // too faint to show in the colour pair).
  if (glyphs.channels() == 3) {
    for (const SmoothGlyph& g : glyphs.withBox(s.width + 1, s.height))
      for (int x : {0, -1}) verify(g, x);
    if (!found.empty()) return found;
  }
  // A platform that blends through its own gamma (GDI on a coloured background): its measured
  // blend for the line's colour pair.
  if (const SmoothBlend* blend = measuredBlend(set, lineText, background_))
    for (const SmoothGlyph& g : glyphs.withBox(s.width, s.height)) {
      Prediction prediction(s, background_, lineText, blend);
      if (prediction.add({g, s.x0, s.y0}) && prediction.allMatch())
        found.push_back({g, lineText, peakCoverage(g), true});
    }
  return found;
}

// Explains a stretch of touching glyphs from the left, with the faces of the line: at each
// step the glyphs that predict the most leading columns exactly are tried, best first.
bool BandReader::explain(const Stretch& s, std::span<const FaceRow> faces, std::vector<Placed>& placed,
                         int& budget) const {
  // What the glyphs placed so far predict.
  Prediction predicted(s, background_, s.text,
                       lineBlend_ && s.text == lineBlend_->text() ? lineBlend_ : nullptr);
  for (const Placed& p : placed) predicted.add(p);
  int first = 0;
  while (first < s.width && predicted.columnMatches(first)) ++first;
  if (first == s.width) return true;

  struct Try {
    Placed placed;
    int exactColumns;
    int ink;
  };
  std::vector<Try> tries;
  // The next glyph's cell begins where the rightmost glyph's advance ends, give or take the
  // kerning and rounding of a layout: a glyph never hides inside its neighbour.
  int earliestCell = INT_MIN;
  for (const Placed& p : placed)
    earliestCell = std::max(earliestCell, p.x - p.glyph.left + p.glyph.advance - kAdvanceSlack);
  for (FaceRow face : faces) {
    // A face met among the glyphs already placed keeps their row.
    for (const Placed& p : placed)
      if (face.cellTop == kUnknownRow && p.glyph.font == face.font && p.glyph.size == face.size)
        face.cellTop = p.y - p.glyph.top;
    for (const SmoothGlyph& g : sets_[face.set]->glyphs().ofFace(face.font, face.size)) {
      // A box may reach a pixel past the stretch where the glyph's edge is too faint to show.
      // (Only on a known row: the search of a face's row stays within the stretch.)
      int lowest = s.y0, highest = s.y0 + s.height - g.height;
      int yFrom = lowest, yTo = highest;
      if (face.cellTop != kUnknownRow) {
        yFrom = yTo = face.cellTop + g.top;
        --lowest;
        ++highest;
      }
      const int overlap = g.channels > 1 ? kSubpixelOverlap : kGreyOverlap;
      for (int y = std::max(yFrom, lowest); y <= std::min(yTo, highest); ++y)
        for (int x = first; x >= first - overlap && s.x0 + x - g.left >= earliestCell; --x) {
          if (--budget < 0) return false;
          // A line's first glyph may have lost its faint first column to the program's clip.
          const bool clipped = x == -1 && placed.empty() && clippableColumn(g, 0);
          if ((x < 0 && !clipped) || x + g.width > s.width + 1) continue;
          if (x < first && placed.empty() && !clipped) continue;
          const Placed candidate{g, s.x0 + x, y, face.set};
          if (!predicted.fits(candidate)) continue;
          int exact = 0;
          while (exact < g.width && predicted.columnMatchesWith(x + exact, candidate)) ++exact;
          // A neighbour may share the last columns of a glyph (kerned pairs up to half of it),
          // never its first; and the glyph must explain the first column left unexplained, or
          // the stretch would never be done.
          // (A narrow subpixel glyph, an i, has a column of its own between its neighbours'
          // fringes: its last two may be shared.)
          const bool enough = 2 * exact >= g.width || (g.channels > 1 && exact >= g.width - 2);
          if (exact == 0 || !enough || x + exact <= first) continue;
          int ink = 0;
          for (std::uint8_t v : g.coverage) ink += v;
          tries.push_back({candidate, exact, ink});
        }
    }
  }
  std::stable_sort(tries.begin(), tries.end(), [](const Try& a, const Try& b) {
    const bool aWhole = a.exactColumns == a.placed.glyph.width,
               bWhole = b.exactColumns == b.placed.glyph.width;
    if (aWhole != bWhole) return aWhole;
    return std::tie(a.exactColumns, a.ink) > std::tie(b.exactColumns, b.ink);
  });
  if (tries.size() > kStepCandidates) tries.resize(kStepCandidates);
  for (const Try& t : tries) {
    placed.push_back(t.placed);
    if (explain(s, faces, placed, budget)) return true;
    placed.pop_back();
    if (budget < 0) return false;
  }
  return false;
}

// Whether the stretch's first column has ink where the glyph, its box (x, y) into the stretch,
// has coverage in its first column there, and none where the glyph has clear coverage: a cheap
// test before the colour and the columns are worked out.
bool inkAgreesInFirstColumn(const Stretch& s, const SmoothGlyph& g, std::uint32_t background, int x, int y) {
  const int gx = -x;  // the glyph's column over the stretch's first
  if (gx < 0 || gx >= g.width) return false;
  for (int row = 0; row < s.height; ++row) {
    const int gy = row - y;
    const int coverage = gy >= 0 && gy < g.height ? g.peakAt(std::size_t(gy) * g.width + std::size_t(gx)) : 0;
    const bool ink = s.seen[std::size_t(row) * std::size_t(s.width)] != background;
    if ((ink && coverage == 0) || (!ink && coverage > kClippedFringe)) return false;
  }
  return true;
}

bool BandReader::discover(Stretch& s, std::vector<Placed>& placed, int& budget,
                          std::span<const FaceRow> only) const {
  struct Try {
    Placed placed;
    std::uint32_t text;
    int exactColumns;
    int ink;
  };
  std::vector<Try> tries;
  const auto tryGlyph = [&](const SmoothGlyph& g, std::size_t k, int cellTop) {
      if (g.width > s.width + 1 || g.height > s.height) return;
      for (int y = 0; y + g.height <= s.height; ++y)
        for (int x : {0, -1}) {
          if (cellTop != kUnknownRow && s.y0 + y != cellTop + g.top) continue;
          if (--budget < 0) break;
          if (!inkAgreesInFirstColumn(s, g, background_, x, y)) continue;
          // The colour the glyph needs where it stands: the line's colour is not known yet.
          const std::uint32_t text = estimatedTextColour(s, g, background_, x, y);
          if (!fitsStretch(s, g, background_, text, x, y)) continue;
          const int exact = leadingColumnsPredicted(s, g, background_, text, x, y);
          if (exact == 0 || 2 * exact < g.width) continue;
          int ink = 0;
          for (std::uint8_t v : g.coverage) ink += v;
          tries.push_back({{g, s.x0 + x, s.y0 + y, k}, text, exact, ink});
        }
  };
  if (only.empty()) {
    for (std::size_t k = 0; k < sets_.size() && budget >= 0; ++k)
      for (const SmoothGlyph& g : sets_[k]->glyphs().all()) tryGlyph(g, k, kUnknownRow);
  } else {
    for (const FaceRow& f : only)
      for (const SmoothGlyph& g : sets_[f.set]->glyphs().ofFace(f.font, f.size)) tryGlyph(g, f.set, f.cellTop);
  }
  if (budget < 0) return false;
  std::stable_sort(tries.begin(), tries.end(), [](const Try& a, const Try& b) {
    return std::tie(a.exactColumns, a.ink) > std::tie(b.exactColumns, b.ink);
  });
  if (tries.size() > kFirstGlyphCandidates) tries.resize(kFirstGlyphCandidates);
  const std::uint32_t farthest = s.text;
  for (const Try& t : tries) {
    const FaceRow face{t.placed.glyph.font, t.placed.glyph.size, t.placed.y - t.placed.glyph.top, t.placed.set};
    s.text = refinedTextColour(s, t.placed.glyph, background_, t.text, t.placed.x - s.x0, t.placed.y - s.y0);
    placed.assign(1, t.placed);
    if (explain(s, {&face, 1}, placed, budget) && placed.size() >= 2) return true;
    if (budget < 0) break;
  }
  s.text = farthest;
  placed.clear();
  return false;
}

void BandReader::readRegion(int x0, int x1, int y0, int y1, std::vector<FaceRow>& pictureFaces,
                            std::vector<SmoothLine>& out, int depth, int splits) {
  const auto rowHasInk = [&](int row) {
    for (int x = x0; x < x1; ++x)
      if (isInk(x, row)) return true;
    return false;
  };
  // Bands of rows with ink; a band of a few rows (the dots of i and j over a line of short
  // letters, an accent, a low stroke) joins the band it stands close to.
  std::vector<std::pair<int, int>> bands;
  for (int y = y0; y < y1;) {
    if (!rowHasInk(y)) {
      ++y;
      continue;
    }
    int end = y + 1;
    while (end < y1 && rowHasInk(end)) ++end;
    bands.emplace_back(y, end);
    y = end;
  }
  const auto thin = [](const std::pair<int, int>& b) { return b.second - b.first <= kThinBand; };
  // A speck of one pixel is no part of smoothed text (smoothing spreads every mark over more):
  // the rest of a caret, a dotted frame's corner. It joins no line.
  const auto speck = [&](const std::pair<int, int>& b) {
    int ink = 0;
    for (int row = b.first; row < b.second && ink < 2; ++row)
      for (int x = x0; x < x1 && ink < 2; ++x) ink += isInk(x, row);
    return ink < 2;
  };
  for (std::size_t i = 0; i < bands.size();) {
    const bool below = i + 1 < bands.size() && bands[i + 1].first - bands[i].second <= kBandGap;
    const bool above = i > 0 && bands[i].first - bands[i - 1].second <= kBandGap;
    if (thin(bands[i]) && speck(bands[i])) {
      ++i;
    } else if (thin(bands[i]) && below && !thin(bands[i + 1])) {
      bands[i + 1].first = bands[i].first;
      bands.erase(bands.begin() + std::ptrdiff_t(i));
    } else if (thin(bands[i]) && above && !thin(bands[i - 1])) {
      bands[i - 1].second = bands[i].second;
      bands.erase(bands.begin() + std::ptrdiff_t(i));
    } else {
      ++i;
    }
  }
  for (const auto& [y, end] : bands) {
    if (end - y <= kMaxBandHeight) {
      read(x0, x1, y, end, pictureFaces, out, depth);
    } else if (splits < kMaxSplits) {
      // Taller than a line: a picture, or text beside one. The columns apart from it are read
      // on their own.
      std::vector<std::uint8_t> inkColumn(std::size_t(x1 - x0), 0);
      for (int row = y; row < end; ++row)
        for (int x = x0; x < x1; ++x)
          if (!inkColumn[std::size_t(x - x0)] && isInk(x, row)) inkColumn[std::size_t(x - x0)] = 1;
      for (int x = x0; x < x1;) {
        if (!inkColumn[std::size_t(x - x0)]) {
          ++x;
          continue;
        }
        int right = x + 1;
        while (right < x1 && inkColumn[std::size_t(right - x0)]) ++right;
        if (x > x0 || right < x1) readRegion(x, right, y, end, pictureFaces, out, depth, splits + 1);
        x = right;
      }
    }
  }
}

void BandReader::read(int x0, int x1, int y0, int y1, std::vector<FaceRow>& pictureFaces,
                      std::vector<SmoothLine>& out, int depth) {
  // The columns with ink, and whether the band holds more than one colour besides the
  // background: a band of one is two-coloured text, the monochrome reading's.
  std::vector<std::uint8_t> inkColumn(std::size_t(x1 - x0), 0);
  std::uint32_t ink = background_;
  bool several = false;
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x) {
      const std::uint32_t c = bitmap_.colour(x, y);
      if (c == background_) continue;
      inkColumn[std::size_t(x - x0)] = 1;
      if (c == ink) continue;
      if (ink != background_) several = true;
      ink = c;
    }
  if (!several) return;
  std::vector<Stretch> stretches;
  std::vector<bool> blended;  // of each stretch: whether it holds a blended pixel
  for (int x = x0; x < x1;) {
    if (!inkColumn[std::size_t(x - x0)]) {
      ++x;
      continue;
    }
    int end = x;
    while (end < x1 && inkColumn[std::size_t(end - x0)]) ++end;
    Stretch s = stretchAt(x, end, y0, y1);
    // A blended pixel, not merely a second flat colour: ink of two colours that touch (a line
    // of text over one of another colour, a caret beside coloured text) holds none.
    blended.push_back(std::any_of(s.seen.begin(), s.seen.end(),
                                  [&](std::uint32_t c) { return isBetween(c, background_, s.text); }));
    stretches.push_back(std::move(s));
    x = end;
  }
  // Text of flat colours is the monochrome reading's.
  if (std::find(blended.begin(), blended.end(), true) == blended.end()) return;
  std::vector<std::vector<Placed>> read(stretches.size());
  std::vector<FaceRow> faces;
  // Glyphs that stand alone first: they tell the set, the colour, the faces and the rows of the
  // line. The set whose glyphs explain the most stretches alone reads the band (the first of
  // equals, in the engine's order of sets).
  std::uint32_t bandText = background_;
  for (const Stretch& s : stretches)
    if (colourDistance(s.text, background_) > colourDistance(bandText, background_)) bandText = s.text;
  std::vector<std::vector<LoneReading>> lone(stretches.size());
  std::size_t set = 0, bestExplained = 0;
  for (std::size_t k = 0; k < sets_.size(); ++k) {
    std::vector<std::vector<LoneReading>> tried(stretches.size());
    std::size_t explained = 0;
    for (std::size_t i = 0; i < stretches.size(); ++i) {
      tried[i] = loneGlyphs(stretches[i], bandText, k);
      explained += !tried[i].empty();
    }
    if (explained > bestExplained) bestExplained = explained, set = k, lone = std::move(tried);
  }
  const auto noteFace = [](std::vector<FaceRow>& list, const Placed& p) {
    const FaceRow row{p.glyph.font, p.glyph.size, p.y - p.glyph.top, p.set};
    for (const FaceRow& f : list)
      if (f.font == row.font && f.size == row.size && f.cellTop == row.cellTop && f.set == row.set) return;
    list.push_back(row);
  };
  std::uint32_t lineText = background_;
  int bestPeak = -1;
  bool measured = false;
  // The reading of the highest coverage tells the colour most precisely.
  for (std::size_t i = 0; i < stretches.size(); ++i)
    for (const LoneReading& r : lone[i])
      if (r.peak > bestPeak) bestPeak = r.peak, lineText = r.text, measured = r.measured;
  const auto nearLine = [&](std::uint32_t c) {
    for (int shift : {16, 8, 0})
      if (std::abs(colourChannel(c, shift) - colourChannel(lineText, shift)) > 2) return false;
    return true;
  };
  for (std::vector<LoneReading>& readings : lone)
    std::erase_if(readings, [&](const LoneReading& r) { return !nearLine(r.text); });
  // Where glyphs of several faces draw a stretch alike, the face of the line's unambiguous
  // lone glyphs.
  std::vector<std::pair<std::uint16_t, std::uint8_t>> sure;
  for (const std::vector<LoneReading>& readings : lone)
    if (readings.size() == 1) sure.emplace_back(readings[0].glyph.font, readings[0].glyph.size);
  for (std::size_t i = 0; i < stretches.size(); ++i) {
    if (lone[i].empty()) continue;
    const LoneReading* chosen = &lone[i].front();
    for (const LoneReading& r : lone[i])
      if (std::find(sure.begin(), sure.end(), std::pair{r.glyph.font, r.glyph.size}) != sure.end()) {
        chosen = &r;
        break;
      }
    stretches[i].text = lineText;
    read[i].push_back({chosen->glyph, stretches[i].x0 + chosen->x, stretches[i].y0 + chosen->y, set});
    noteFace(faces, read[i].back());
  }
  if (bestPeak < 0)
    for (const Stretch& s : stretches)
      if (colourDistance(s.text, background_) > colourDistance(lineText, background_)) lineText = s.text;
  lineBlend_ = measured ? measuredBlend(set, lineText, background_) : nullptr;
  // A stretch whose farthest colour lies between the background and the line's text colour
  // is drawn in the line's colour.
  const auto adoptLineColour = [&](std::uint32_t colour, int channels) {
    for (std::size_t i = 0; i < stretches.size(); ++i) {
      Stretch& s = stretches[i];
      if (!read[i].empty()) continue;
      if (lineBlend_) {
        if (lineBlend_->darknessOf(s.text)) s.text = colour;
        continue;
      }
      if (channels == 3) {
        // Subpixel drawing moves each channel by its own coverage: every channel lies between.
        bool between = true;
        for (int k : {16, 8, 0}) {
          const int from = colourChannel(background_, k), to = colourChannel(colour, k), c = colourChannel(s.text, k);
          between = between && c >= std::min(from, to) - 1 && c <= std::max(from, to) + 1;
        }
        if (between) s.text = colour;
        continue;
      }
      int shift = 16;
      for (int k : {8, 0})
        if (std::abs(colourChannel(colour, k) - colourChannel(background_, k)) >
            std::abs(colourChannel(colour, shift) - colourChannel(background_, shift)))
          shift = k;
      const int spread = std::abs(colourChannel(colour, shift) - colourChannel(background_, shift));
      const int moved = std::abs(colourChannel(s.text, shift) - colourChannel(background_, shift));
      const int darkness = spread == 0 ? 0 : (moved * 255 + spread / 2) / spread;
      for (int d = std::max(0, darkness - 2); d <= std::min(255, darkness + 2); ++d)
        if (nearColour(blendTowards(background_, colour, d), s.text)) {
          s.text = colour;
          break;
        }
    }
  };
  adoptLineColour(lineText, sets_[set]->glyphs().channels());

  // Then the touching ones, with the faces of the line (or, on a line without a lone glyph,
  // those of the picture's lines read before, placed on this line's rows).
  std::vector<FaceRow> tryFaces = faces;
  for (std::size_t i = 0; i < stretches.size(); ++i) {
    if (!read[i].empty()) continue;
    Stretch& s = stretches[i];
    // A glyph whose coverage a key look-up would not give back (low contrast) still has a box.
    std::vector<Placed> placed;
    if (pictureBudget_ <= 0) break;
    int budget = int(std::min<long>(kStretchBudget + long(kColumnBudget) * s.width, pictureBudget_));
    // On a line without a lone glyph, the faces of the lines read before, on any row.
    const int before = budget;
    bool explained =
        explain(s, tryFaces.empty() ? std::span<const FaceRow>(pictureFaces) : tryFaces, placed, budget);
    pictureBudget_ -= before - std::max(budget, 0);
    std::vector<FaceRow> siblings;
    if (!explained && !tryFaces.empty() && pictureBudget_ > 0) {
      // The line's faces in the sets of the same pixel model hinted otherwise: lone glyphs
      // often look alike at every hinting and chose the first of them.
      for (const FaceRow& f : tryFaces)
        for (std::size_t k = 0; k < sets_.size(); ++k)
          if (k != f.set && sets_[k]->smoothing().model == sets_[f.set]->smoothing().model)
            siblings.push_back({f.font, f.size, f.cellTop, k});
      if (!siblings.empty()) {
        placed.clear();
        budget = int(std::min<long>(kStretchBudget + long(kColumnBudget) * s.width, pictureBudget_));
        const int given = budget;
        explained = explain(s, siblings, placed, budget);
        pictureBudget_ -= given - std::max(budget, 0);
      }
    }
    if (!explained && !tryFaces.empty() && blended[i] && pictureBudget_ > 0) {
      // A word of the line's faces in a colour of its own (a link, a highlighted word).
      std::vector<FaceRow> line = tryFaces;
      line.insert(line.end(), siblings.begin(), siblings.end());
      int discovery = int(std::min<long>(kDiscoveryBudget, pictureBudget_));
      const int given = discovery;
      explained = discover(s, placed, discovery, line);
      pictureBudget_ -= given - std::max(discovery, 0);
    }
    if (!explained && blended[i] && pictureBudget_ > 0) {
      // No face of this line, or of the lines before, explains it.
      int discovery = int(std::min<long>(kDiscoveryBudget, pictureBudget_));
      const int given = discovery;
      explained = discover(s, placed, discovery);
      pictureBudget_ -= given - std::max(discovery, 0);
      // The colour it found is the line's.
      if (explained) adoptLineColour(s.text, sets_[placed.front().set]->glyphs().channels());
    }
    if (!explained) continue;
    read[i] = std::move(placed);
    for (const Placed& p : read[i]) noteFace(faces, p);
    tryFaces = faces;
  }

  // A stretch left unread that is mostly one other colour is a box: its text is read on the
  // box's colour.
  for (std::size_t i = 0; i < stretches.size() && depth < kMaxBoxDepth; ++i) {
    if (!read[i].empty()) continue;
    const Stretch& s = stretches[i];
    const std::uint32_t local = mostFrequentIn(s.seen);
    if (local == background_ ||
        3 * std::count(s.seen.begin(), s.seen.end(), local) < std::ptrdiff_t(s.seen.size()))
      continue;
    BandReader box(bitmap_, sets_, local, pictureBudget_, blends_);
    box.readRegion(s.x0, s.x0 + s.width, s.y0, s.y0 + s.height, pictureFaces, out, depth + 1);
  }

  // A stretch without a blended pixel is no evidence of smoothed text by itself: its reading
  // stands where a blended stretch of the band was read in the same face on the same row (a
  // glyph that its hinting drew without shades, among others that have them), and is left to
  // the monochrome reading otherwise (text drawn without smoothing beside smoothed text, a
  // control's frame).
  std::vector<FaceRow> shaded;
  for (std::size_t i = 0; i < stretches.size(); ++i)
    if (blended[i])
      for (const Placed& p : read[i]) noteFace(shaded, p);
  for (std::size_t i = 0; i < stretches.size(); ++i) {
    if (blended[i]) continue;
    const bool corroborated =
        !read[i].empty() && std::all_of(read[i].begin(), read[i].end(), [&](const Placed& p) {
          return std::any_of(shaded.begin(), shaded.end(), [&](const FaceRow& f) {
            return f.font == p.glyph.font && f.size == p.glyph.size && f.cellTop == p.y - p.glyph.top;
          });
        });
    if (!corroborated) read[i].clear();
  }

  SmoothLine line;
  line.top = INT_MAX;
  for (std::size_t i = 0; i < stretches.size(); ++i) {
    const Stretch& s = stretches[i];
    if (read[i].empty()) continue;
    line.top = std::min(line.top, s.y0);
    // The glyphs predicted every pixel of the stretch, the background in their holes included.
    for (int x = s.x0; x < s.x0 + s.width; ++x) line.explained.push_back({x, s.y0, s.height});
    std::vector<Placed> glyphs = read[i];
    std::stable_sort(glyphs.begin(), glyphs.end(), [](const Placed& a, const Placed& b) {
      return a.x - a.glyph.left < b.x - b.glyph.left;
    });
    for (const Placed& p : glyphs) appendUnits(p, s.text, line.units);
  }
  for (const FaceRow& f : faces)
    if (std::none_of(pictureFaces.begin(), pictureFaces.end(),
                     [&](const FaceRow& p) { return p.font == f.font && p.size == f.size && p.set == f.set; }))
      pictureFaces.push_back({f.font, f.size, kUnknownRow, f.set});
  if (!line.units.empty()) out.push_back(std::move(line));
}

}  // namespace

std::vector<SmoothLine> readSmoothText(const QBitmap& bitmap, std::span<const SidePatternSet* const> sets,
                                       const BlendLookup& blends) {
  std::vector<SmoothLine> lines;
  if (sets.empty() || bitmap.width() <= 0 || bitmap.height() <= 0) return lines;
  const std::uint32_t background = mostFrequentColour(bitmap);
  long budget = kPictureBudget;
  BandReader reader(bitmap, sets, background, budget, blends);
  std::vector<FaceRow> pictureFaces;
  reader.readRegion(0, bitmap.width(), 0, bitmap.height(), pictureFaces, lines, 0);
  // Lines read on boxes come after the band around them.
  std::stable_sort(lines.begin(), lines.end(),
                   [](const SmoothLine& a, const SmoothLine& b) { return a.top < b.top; });
  return lines;
}
