#include "capture/recognition/arbiter.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <string_view>

#include "capture/patterns/bitmap.h"
#include "capture/recognition/ambiguity.h"
#include "capture/recognition/arline.h"
#include "capture/recognition/control_frames.h"
#include "capture/recognition/evidence.h"
#include "capture/recognition/pixel_ownership.h"

namespace {

// A line read by one of the readers, with the rows of its characters' cells: lines of one text
// row share them, whichever reader read them and wherever their glyphs reach.
struct RecognisedLine {
  std::int32_t top = 0;     // the highest top of a cell
  std::int32_t bottom = 0;  // the lowest bottom of a cell
  std::vector<PlacedUnit> units;
  std::size_t line = 0;  // index of its line image (monochrome lines only)
};

RecognisedLine recognisedLine(std::vector<PlacedUnit> units, std::size_t line) {
  RecognisedLine r{INT32_MAX, INT32_MIN, std::move(units), line};
  for (const PlacedUnit& u : r.units) {
    r.top = std::min(r.top, u.ay());
    r.bottom = std::max(r.bottom, u.ay() + std::int32_t(u.unit.sizeY));
  }
  return r;
}

// Lines of nothing but short punctuation go as noise, except where they share columns with a
// line of text and some alternative of theirs stands on the reference row of a glyph of that
// text, at its size: quotes set apart from the letters they open are cut into a line of their
// own, and belong to the row of that text.
void dropNoise(std::vector<RecognisedLine>& recognised, const std::vector<QArline>& lines) {
  std::vector<bool> noise(recognised.size());
  for (std::size_t i = 0; i < recognised.size(); ++i) {
    std::vector<PlacedUnit> probe = recognised[i].units;
    il1ByTrash(probe);
    noise[i] = probe.empty();
  }
  // The faces of the noise lines by colour, reference row and size, then each line of text
  // in turn hosts the noise lines that want one of its faces and share its columns: a
  // photograph has thousands of lines of each kind, and searching every line of text for every
  // line of noise took seconds.
  struct Wanted {
    std::uint32_t colour;
    std::int32_t ay;
    std::uint8_t size;
    std::uint32_t line;
    auto operator<=>(const Wanted&) const = default;
  };
  std::vector<Wanted> wanted;
  for (std::size_t i = 0; i < recognised.size(); ++i) {
    if (!noise[i]) continue;
    const std::uint32_t colour = lines[recognised[i].line].colour;
    for (const PlacedUnit& u : recognised[i].units)
      wanted.push_back({colour, u.ay(), u.unit.size, std::uint32_t(i)});
  }
  if (wanted.empty()) return;
  std::sort(wanted.begin(), wanted.end());
  wanted.erase(std::unique(wanted.begin(), wanted.end()), wanted.end());
  const auto sameColumns = [&](const RecognisedLine& r, const RecognisedLine& n) {
    const QArline& a = lines[n.line];
    const QArline& b = lines[r.line];
    return a.x1 > b.x0 && b.x1 > a.x0;
  };
  constexpr std::size_t kNoHost = SIZE_MAX;
  std::vector<std::size_t> host(recognised.size(), kNoHost);
  for (std::size_t r = 0; r < recognised.size(); ++r) {
    if (noise[r]) continue;
    const std::uint32_t colour = lines[recognised[r].line].colour;
    std::pair<std::int32_t, std::uint8_t> previous{INT32_MIN, 0};
    for (const PlacedUnit& u : recognised[r].units) {
      const std::pair<std::int32_t, std::uint8_t> face{u.ay(), u.unit.size};
      if (face == previous) continue;  // alternatives of one glyph mostly share their row and size
      previous = face;
      const Wanted key{colour, face.first, face.second, 0};
      for (auto it = std::lower_bound(wanted.begin(), wanted.end(), key);
           it != wanted.end() && it->colour == key.colour && it->ay == key.ay && it->size == key.size; ++it)
        if (host[it->line] == kNoHost && sameColumns(recognised[r], recognised[it->line])) host[it->line] = r;
    }
  }
  for (std::size_t i = 0; i < recognised.size(); ++i) {
    if (!noise[i]) continue;
    if (host[i] != kNoHost)
      recognised[i].top = recognised[host[i]].top, recognised[i].bottom = recognised[host[i]].bottom;
    else
      recognised[i].units.clear();
  }
  std::erase_if(recognised, [](const RecognisedLine& r) { return r.units.empty(); });
}

// Arbiter: the lines that kept units, monochrome noise dropped, smoothed lines joined. Glyph
// views of different line images must never overlap: each line's byte positions are moved past
// those of the lines before it.
std::vector<RecognisedLine> arbitrate(std::vector<MonochromeLine>& searched,
                                      std::vector<SmoothLine>& smoothLines, const std::vector<QArline>& lines,
                                      const RecognitionSettings& settings) {
  std::vector<RecognisedLine> recognised;
  std::uint32_t viewBase = 0;
  for (MonochromeLine& s : searched) {
    if (s.units.empty()) continue;
    for (PlacedUnit& u : s.units) {
      u.viewBegin += viewBase;
      u.viewEnd += viewBase;
    }
    viewBase += std::uint32_t(lines[s.index].bytes.size()) + 1;
    recognised.push_back(recognisedLine(std::move(s.units), s.index));
  }
  if (settings.il1ByTrash) dropNoise(recognised, lines);
  for (SmoothLine& smoothLine : smoothLines) {
    for (PlacedUnit& u : smoothLine.units) {
      const std::uint32_t length = u.viewLength();
      u.viewBegin = viewBase;
      u.viewEnd = viewBase + length;
      viewBase += length + 1;
    }
    recognised.push_back(recognisedLine(std::move(smoothLine.units), 0));
  }
  return recognised;
}

// Rows: lines whose cells share at least half the height of the lower of the two (the line and
// the row so far) form one text row, whichever reader read them. Rows come top to bottom.
std::vector<std::vector<PlacedUnit>> groupRows(std::vector<RecognisedLine>& recognised) {
  std::stable_sort(recognised.begin(), recognised.end(),
                   [](const RecognisedLine& a, const RecognisedLine& b) {
                     return a.top != b.top ? a.top < b.top : a.bottom < b.bottom;
                   });
  std::vector<std::vector<PlacedUnit>> rows;
  std::int32_t top = 0, bottom = 0;
  for (RecognisedLine& line : recognised) {
    const std::int32_t shared = std::min(bottom, line.bottom) - std::max(top, line.top);
    const std::int32_t lower = std::min(bottom - top, line.bottom - line.top);
    if (!rows.empty() && 2 * shared >= lower && shared > 0) {
      rows.back().insert(rows.back().end(), line.units.begin(), line.units.end());
      top = std::min(top, line.top);
      bottom = std::max(bottom, line.bottom);
      continue;
    }
    rows.push_back(std::move(line.units));
    top = line.top;
    bottom = line.bottom;
  }
  return rows;
}

// Characters whose glyphs are a bar or a mark: what the stems and fragments of smoothed glyphs
// match.
bool isBarOrMark(std::uint8_t c) {
  return std::string_view("Il|i1!.,:;'`\"-_~^").find(char(c)) != std::string_view::npos;
}

}  // namespace

void weighEvidence(const QBitmap& bitmap, const std::vector<QArline>& lines,
                   std::vector<MonochromeLine>& searched, const PixelOwnership& owned) {
  // Face and reference row of a unit of a word that stands on its own.
  struct Standing {
    std::uint16_t font;  // the plain twin of the face
    std::uint8_t size;
    std::int32_t ay;
    auto operator<=>(const Standing&) const = default;
  };
  const auto standingOf = [](const PlacedUnit& u) {
    return Standing{std::uint16_t(u.unit.font & ~1u), u.unit.size, u.ay()};
  };
  std::vector<Standing> standing;
  // The units (by index in their line) of words that need corroboration.
  struct Doubtful {
    std::size_t line;
    std::vector<std::size_t> units;
  };
  std::vector<Doubtful> doubtful;
  std::vector<QRun> runs;
  std::vector<std::size_t> wordOf, firstOf, byWord;
  for (std::size_t l = 0; l < searched.size(); ++l) {
    MonochromeLine& s = searched[l];
    if (s.units.empty()) continue;
    const QArline& line = lines[s.index];
    runs.clear();
    line.arle().toRuns(runs);
    const RingEvidence whole = ringOf(bitmap, runs, line.x0, line.x1, line.colour);
    // A line of shades: the cores and hinted stems of smoothed glyphs, whose words may each
    // stand almost alone on the background but whose line as a whole touches the shades of
    // their edges. Text drawn without smoothing has none in its ring.
    const bool ofShades = whole.kind == RingKind::kShaded || 8 * whole.shaded >= whole.pixels;
    // A line of nothing but bars and marks (I, l, i, 1, |, dots, dashes, quotes) whose ring
    // touches any shade is made of the stems and fragments of smoothed glyphs: such a line holds
    // no word to read, and flat text of bars alone touches no shade.
    if (whole.shaded > 0 && std::all_of(s.units.begin(), s.units.end(),
                                        [](const PlacedUnit& u) { return isBarOrMark(u.unit.character); })) {
      s.units.clear();
      continue;
    }
    // The words by first column; a unit belongs to the word its first ink column lies in.
    std::vector<LineWord>& words = s.words;
    std::sort(words.begin(), words.end(), [](const LineWord& a, const LineWord& b) { return a.x0 < b.x0; });
    // The units of each word, in their order on the line.
    const std::size_t wordCount = std::max<std::size_t>(words.size(), 1);
    firstOf.assign(wordCount + 1, 0);
    wordOf.resize(s.units.size());
    for (std::size_t k = 0; k < s.units.size(); ++k) {
      const std::int32_t x = s.units[k].x;
      const auto after = std::upper_bound(words.begin(), words.end(), x,
                                          [](std::int32_t v, const LineWord& w) { return v < w.x0; });
      wordOf[k] = after == words.begin() ? 0 : std::size_t(after - words.begin()) - 1;
      ++firstOf[wordOf[k] + 1];
    }
    for (std::size_t w = 0; w < wordCount; ++w) firstOf[w + 1] += firstOf[w];
    byWord.resize(s.units.size());
    {
      std::vector<std::size_t> next(firstOf.begin(), firstOf.end() - 1);
      for (std::size_t k = 0; k < s.units.size(); ++k) byWord[next[wordOf[k]]++] = k;
    }
    for (std::size_t w = 0; w < wordCount; ++w) {
      if (firstOf[w] == firstOf[w + 1]) continue;
      std::vector<std::size_t> members(byWord.begin() + std::ptrdiff_t(firstOf[w]),
                                       byWord.begin() + std::ptrdiff_t(firstOf[w + 1]));
      const std::int32_t x0 = words.empty() ? line.x0 : words[w].x0;
      const std::int32_t x1 = words.empty() ? line.x1 : words[w].x1;
      // The sides of a control's frame and the dots of a focus rectangle are no characters
      // (control_frames.h), whatever they match.
      if (isFrameSides(bitmap, runs, x0, x1, line.colour) || isDotsOfDottedLines(bitmap, runs, x0, x1, line.colour)) {
        for (std::size_t k : members) s.units[k].unit.size = kDeletedSize;
        continue;
      }
      RingKind kind = whole.kind;
      if (kind != RingKind::kClean) kind = ringOf(bitmap, runs, x0, x1, line.colour).kind;
      // On a line of shades (the cores of smoothed glyphs and their hinted stems), only a word
      // alone on its background stands by itself.
      if (ofShades && kind == RingKind::kTouched) kind = RingKind::kEnclosed;
      bool shared = false;
      if (!owned.empty()) {
        const auto from = std::lower_bound(runs.begin(), runs.end(), x0,
                                           [](const QRun& r, std::int32_t x) { return r.x < x; });
        const auto to =
            std::lower_bound(from, runs.end(), x1, [](const QRun& r, std::int32_t x) { return r.x < x; });
        shared = owned.ownedOf({from, to}) > 0;
      }
      std::size_t glyphs = 0;
      for (std::size_t m = 0; m < members.size(); ++m)
        glyphs += m == 0 || s.units[members[m]].viewBegin != s.units[members[m - 1]].viewBegin;
      if (shared || kind == RingKind::kShaded) {
        for (std::size_t k : members) s.units[k].unit.size = kDeletedSize;
      } else if (kind == RingKind::kEnclosed || (glyphs == 1 && kind != RingKind::kClean)) {
        doubtful.push_back({l, std::move(members)});
      } else {
        for (std::size_t k : members) standing.push_back(standingOf(s.units[k]));
      }
    }
  }
  std::sort(standing.begin(), standing.end());
  for (const Doubtful& d : doubtful) {
    std::vector<PlacedUnit>& units = searched[d.line].units;
    const bool corroborated = std::any_of(d.units.begin(), d.units.end(), [&](std::size_t k) {
      return std::binary_search(standing.begin(), standing.end(), standingOf(units[k]));
    });
    if (!corroborated)
      for (std::size_t k : d.units) units[k].unit.size = kDeletedSize;
  }
  for (MonochromeLine& s : searched) compact(s.units);
}

std::vector<std::vector<PlacedUnit>> arbitrateRows(std::vector<MonochromeLine>& searched,
                                                   std::vector<SmoothLine>& smoothLines,
                                                   const std::vector<QArline>& lines,
                                                   const RecognitionSettings& settings) {
  std::vector<RecognisedLine> recognised = arbitrate(searched, smoothLines, lines, settings);
  return groupRows(recognised);
}
