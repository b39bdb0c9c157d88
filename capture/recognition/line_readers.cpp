#include "capture/recognition/line_readers.h"

#include <algorithm>
#include <climits>
#include <iterator>
#include <optional>
#include <string>

#include "capture/general/format.h"
#include "capture/patterns/bitmap.h"
#include "capture/patterns/cut_processor.h"
#include "capture/patterns/font_table.h"
#include "capture/recognition/access_marks.h"
#include "capture/recognition/ambiguity.h"
#include "capture/recognition/arline.h"
#include "capture/recognition/ars_set.h"
#include "capture/recognition/control_frames.h"
#include "capture/recognition/overlap.h"
#include "capture/recognition/pixel_ownership.h"
#include "capture/recognition/recognition_channels.h"

namespace {

// Faces met on the lines (keys colour << 32 | faceKeyOf), each once. A picture that is
// not text has hundreds of thousands of garbage units in thousands of colours: the keys are told
// apart by a hash table and ordered by a radix sort, both linear; sorting them by comparison
// took a tenth of the recognition of a photograph.
class FacesMet {
 public:
  void add(std::uint64_t key) {
    if (2 * (distinct_.size() + 1) > table_.size()) grow();
    std::size_t slot = slotOf(key);
    while (table_[slot] != kEmpty && table_[slot] != key) slot = (slot + 1) & (table_.size() - 1);
    if (table_[slot] == key) return;
    table_[slot] = key;
    distinct_.push_back(key);
  }

  // The keys in the order first met, then stably ordered by colour.
  std::vector<std::uint64_t> byColour() && {
    table_ = {};
    std::vector<std::uint64_t> buffer(distinct_.size());
    std::span<std::uint64_t> from = distinct_, to = buffer;
    for (int shift = 32; shift < 64; shift += 8) {
      std::size_t counts[257] = {};
      for (const std::uint64_t key : from) ++counts[((key >> shift) & 0xFF) + 1];
      if (std::find(std::begin(counts) + 1, std::end(counts), from.size()) != std::end(counts)) continue;
      for (std::size_t k = 1; k < 257; ++k) counts[k] += counts[k - 1];
      for (const std::uint64_t key : from) to[counts[(key >> shift) & 0xFF]++] = key;
      std::swap(from, to);
    }
    if (from.data() == distinct_.data()) return std::move(distinct_);
    return buffer;
  }

 private:
  static constexpr std::uint64_t kEmpty = ~std::uint64_t{0};  // colours have 24 bits: no key is this

  std::size_t slotOf(std::uint64_t key) const {
    return std::size_t((key * 0x9E3779B97F4A7C15ull) >> (64 - bits_));
  }
  void grow() {
    ++bits_;
    table_.assign(std::size_t(1) << bits_, kEmpty);
    for (const std::uint64_t key : distinct_) {
      std::size_t slot = slotOf(key);
      while (table_[slot] != kEmpty) slot = (slot + 1) & (table_.size() - 1);
      table_[slot] = key;
    }
  }

  unsigned bits_ = 5;
  std::vector<std::uint64_t> table_;
  std::vector<std::uint64_t> distinct_;
};

void writeLineStatistics(int index, const QArline& line, bool passed, const TegraCounters& c,
                         std::size_t placed) {
  using namespace qlet::channels;
  // Pictures that are not text can have hundreds of thousands of lines: format nothing when no
  // channel wants the figures.
  if (!counts.enabled() && !struCount.enabled() && !struIntegra.enabled()) return;
  const std::string id = qlet::Format("%d", index);
  if (counts.enabled()) {
    const std::pair<const char*, long> values[] = {{"QTegraHashAccessBlank", c.cached[0]},
                                                   {"QTegraHashAccessKernel", c.cached[2]},
                                                   {"QTegraHashAccessWhole", c.cached[1]},
                                                   {"QTegraHashAccessWholeAndKernel", c.cached[3]},
                                                   {"QTegraHashAccessFailBlank", c.database[0]},
                                                   {"QTegraHashAccessFailKernel", c.database[2]},
                                                   {"QTegraHashAccessFailWhole", c.database[1]},
                                                   {"QTegraHashAccessFailWholeAndKernel", c.database[3]},
                                                   {"QTegraPrintOk", c.printOk},
                                                   {"QTegraPrintFail", c.printFail},
                                                   {"QTegraHashAccess", c.lookups},
                                                   {"QTegraArleXIfTrue", c.flipsMade},
                                                   {"QTegraArleXIfFalse", c.flipsRefused},
                                                   {"QTegraStdXIter", c.widthEntries},
                                                   {"QTegraIter", c.iterators}};
    for (const auto& [name, value] : values) counts.Print(";%s;%ld;%s\n", name, value, id);
  }
  if (struCount.enabled()) {
    const QArleBox box = line.arle().box();
    struCount.Print(";ArlineLength;%ld;%s\n", long(line.bytes.size()), id);
    struCount.Print(";ArlineSizeX;%d;%s\n", box.width, id);
    struCount.Print(";ArlineSizeY;%d;%s\n", box.height, id);
    struCount.Print(";PartSetLength;%d;%s\n", int(placed), id);
  }
  if (struIntegra.enabled()) {
    struIntegra.Print("Arle %d bytes, %d/%d, %s\n", int(line.bytes.size()), line.x1 - line.x0,
                      line.y1 - line.y0, passed ? "passed" : "skipped");
    struIntegra.Print("Hash %d; Bl/K/W/WK Hash %d/%d/%d/%d Base %d/%d/%d/%d\n", c.lookups, c.cached[0],
                      c.cached[2], c.cached[1], c.cached[3], c.database[0], c.database[2], c.database[1],
                      c.database[3]);
  }
}

void traceLine(const QArsSet& set, std::size_t i, const QArline& line, bool passed) {
  if (!qlet::channels::struArlineBmp.enabled()) return;
  const QBox& box = set.boxes()[std::size_t(line.box)];
  qlet::channels::struArlineBmp.Print(
      "%d %s: Box %s { %d/%d-%d/%d }, Line at %d, Arline Arle at %d/%d-%d/%d, Color %08X%s\n", int(i),
      passed ? "passed" : "skipped", "", box.x0, box.y0, box.x1, box.y1, line.bitmapRow(), line.x0, line.y0,
      line.x1, line.y1, line.colour, "");
}

// True when smoothed glyphs explain every pixel of the line: its monochrome reading could only
// read the cores of their shades.
bool ownedWhole(const QArline& line, const PixelOwnership& owned, std::vector<QRun>& runs) {
  if (owned.empty()) return false;
  runs.clear();
  line.arle().toRuns(runs);
  std::size_t pixels = 0;
  for (const QRun& r : runs) pixels += std::size_t(r.length);
  return owned.ownedOf(runs) == pixels;
}

}  // namespace

std::vector<bool> unhostedSpecks(std::span<const QArline> lines) {
  constexpr int kSpeckPixels = 2;
  std::vector<bool> specks(lines.size(), false);
  // The column ranges of the other lines by colour and first column, each with the furthest end
  // of those before it.
  struct Extent {
    std::uint32_t colour;
    std::int32_t x0, x1;
  };
  std::vector<Extent> others;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const QArline& line = lines[i];
    int pixels = 0;
    QArleReader reader;
    reader.open(line.bytes.data(), line.bytes.data() + line.bytes.size(), 0, 0);
    while (!reader.atEnd() && pixels <= kSpeckPixels) {
      pixels += reader.readLength();
      reader.readPosition();
    }
    if (pixels <= kSpeckPixels)
      specks[i] = true;
    else
      others.push_back({line.colour, line.x0, line.x1});
  }
  std::sort(others.begin(), others.end(), [](const Extent& a, const Extent& b) {
    return a.colour != b.colour ? a.colour < b.colour : a.x0 < b.x0;
  });
  for (std::size_t k = 1; k < others.size(); ++k)
    if (others[k].colour == others[k - 1].colour) others[k].x1 = std::max(others[k].x1, others[k - 1].x1);
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (!specks[i]) continue;
    const QArline& line = lines[i];
    // The last range of the colour that starts left of the speck's end.
    const auto after =
        std::lower_bound(others.begin(), others.end(), line, [](const Extent& e, const QArline& l) {
          return e.colour != l.colour ? e.colour < l.colour : e.x0 < l.x1;
        });
    if (after != others.begin() && std::prev(after)->colour == line.colour && std::prev(after)->x1 > line.x0)
      specks[i] = false;
  }
  return specks;
}

void cutLines(const QBitmap& bitmap, QArsSet& set) {
  CutProcessor::scan(bitmap, kAllPixels,
                     [&set](QArle& arle, std::uint32_t colour) { set.addZone(arle, colour); });
  buildLines(set);
}

std::vector<SmoothLine> readSmoothed(GlyphSource& source, const QBitmap& bitmap, PixelOwnership& owned) {
  std::vector<SmoothLine> smoothLines;
  const std::span<const SidePatternSet* const> sets = source.sidePatternSets();
  if (!sets.empty())
    smoothLines = readSmoothText(bitmap, sets, [&source](PixelModel model, std::uint32_t text, std::uint32_t background) {
      return source.smoothBlend(model, text, background);
    });
  for (const SmoothLine& line : smoothLines) owned.claim(line.explained);
  return smoothLines;
}

std::vector<MonochromeLine> searchLines(GlyphSource& source, QArsSet& set,
                                        const RecognitionSettings& settings,
                                        RecognitionStatistics& statistics, const PixelOwnership& owned,
                                        RecognitionTotals& sums) {
  std::vector<QArline>& lines = set.arlines();
  std::vector<MonochromeLine> searched;
  WordSetSearch search(source, settings.flips, settings.maxDepth, statistics);
  const std::vector<bool> specks = unhostedSpecks(lines);
  const std::vector<bool> marks = separateAccessMarks(lines);
  std::vector<QRun> runs;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    QArline& line = lines[i];
    const bool passed = isRegular(line);
    traceLine(set, i, line, passed);
    if ((settings.skipBadLines && !passed) || specks[i] || marks[i] || ownedWhole(line, owned, runs)) continue;
    TegraCounters& counters = search.lookup().counters();
    counters = {};
    MonochromeLine s{i, {}, {}, {}};
    const std::vector<AccessMark> lineMarks = findAccessMarks(line);
    std::optional<QArline> bare, undotted;
    if (!lineMarks.empty()) bare = withoutAccessMarks(line, lineMarks);  // before the search rewrites the line
    if (const std::vector<std::int32_t> dotted = dottedColumns(line); !dotted.empty())
      undotted = withoutColumns(line, dotted);
    s.units = search.recognizeLine(line, &s.words);
    // The line again without some of its ink (access-key marks, the dotted sides of a focus
    // rectangle: access_marks.h, control_frames.h): that reading is kept where it reads more
    // glyphs (an underscore read on a mark does not count), or, without marks, as many and the
    // mark read as an underscore, so that lines without such ink, and lines it does not spoil,
    // read as before.
    auto readWithout = [&](std::optional<QArline>& other, bool markReadTies) {
      if (!other) return;
      MonochromeLine o{i, {}, {}, {}};
      o.units = search.recognizeLine(*other, &o.words);
      const std::size_t otherGlyphs = glyphsRead(o.units, o.words, lineMarks);
      const std::size_t glyphs = glyphsRead(s.units, s.words, lineMarks);
      if (otherGlyphs > glyphs ||
          (markReadTies && otherGlyphs == glyphs && otherGlyphs > 0 && readOnMarks(s.units, lineMarks))) {
        line = std::move(*other);
        s = std::move(o);
      }
    };
    readWithout(bare, true);
    readWithout(undotted, false);
    // A caret spans the text height of its face, and only matters where it crossed a word the
    // search read: a line lower than the faces read on it holds none.
    int textHeight = INT_MAX;
    for (const PlacedUnit& u : s.units) textHeight = std::min(textHeight, int(u.unit.sizeY));
    if (line.y1 - line.y0 >= textHeight) s.carets = lineCaretColumns(line);
    writeLineStatistics(int(i), line, passed, counters, s.units.size());
    (passed ? sums.passed : sums.skipped) += counters.lookups;
    searched.push_back(std::move(s));
  }
  return searched;
}

void readOverlaps(GlyphSource& source, const std::vector<QArline>& lines,
                  std::vector<MonochromeLine>& searched) {
  const bool anyGap = std::any_of(searched.begin(), searched.end(), [](const MonochromeLine& s) {
    return !s.carets.empty() ||
           std::any_of(s.words.begin(), s.words.end(), [](const LineWord& w) { return !w.read; });
  });
  if (!anyGap) return;
  OverlapReader overlap(source);
  // Colour, font and size of each unit's face.
  FacesMet met;
  for (const MonochromeLine& s : searched) {
    const std::uint32_t colour = lines[s.index].colour;
    std::uint64_t previous = ~std::uint64_t{0};  // neighbours mostly share their face
    for (const PlacedUnit& u : s.units) {
      const std::uint64_t key = std::uint64_t(colour) << 32 | faceKeyOf(u.unit.font, u.unit.size);
      if (key == previous) continue;
      previous = key;
      met.add(key);
    }
  }
  const std::vector<std::uint64_t> seen = std::move(met).byColour();
  std::vector<std::pair<std::uint32_t, OverlapFace>> found;  // by colour, then first seen first
  found.reserve(seen.size());
  for (const std::uint64_t key : seen) {
    const std::uint32_t face = std::uint32_t(key);  // the low half is the face key
    found.push_back({std::uint32_t(key >> 32), {fontOfFaceKey(face), sizeOfFaceKey(face), 0, false}});
  }
  const auto byColour = [](const std::pair<std::uint32_t, OverlapFace>& f, std::uint32_t c) {
    return f.first < c;
  };
  for (MonochromeLine& s : searched) {
    const QArline& line = lines[s.index];
    std::vector<OverlapFace> others;
    for (auto it = std::lower_bound(found.begin(), found.end(), line.colour, byColour);
         it != found.end() && it->first == line.colour; ++it)
      others.push_back(it->second);
    readWords(overlap, line, s.words, s.carets, others, s.units);
  }
}

void thinAlternatives(std::vector<MonochromeLine>& searched, const RecognitionSettings& settings,
                      const QFontTable& fonts) {
  for (MonochromeLine& s : searched) {
    if (settings.il1ByWords) il1ByWords(s.units, fonts);
    if (settings.il1BySpacing) il1BySpacing(s.units, fonts);
    if (settings.il1BySyntax) il1BySyntax(s.units, fonts);
  }
}
