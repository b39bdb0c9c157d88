#include "capture/recognition/recognize.h"

#include <algorithm>
#include <climits>
#include <iterator>
#include <optional>
#include <string>

#include "capture/general/format.h"
#include "capture/recognition/recognition_channels.h"
#include "capture/general/settings.h"
#include "capture/patterns/bitmap.h"
#include "capture/patterns/font_table.h"
#include "capture/patterns/patterns_error.h"
#include "capture/recognition/ambiguity.h"
#include "capture/recognition/arline.h"
#include "capture/recognition/ars_set.h"
#include "capture/recognition/evidence.h"
#include "capture/recognition/overlap.h"
#include "capture/recognition/pixel_ownership.h"
#include "capture/recognition/smooth_text.h"
#include "capture/patterns/cut_processor.h"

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
    const auto after = std::lower_bound(others.begin(), others.end(), line, [](const Extent& e, const QArline& l) {
      return e.colour != l.colour ? e.colour < l.colour : e.x0 < l.x1;
    });
    if (after != others.begin() && std::prev(after)->colour == line.colour && std::prev(after)->x1 > line.x0)
      specks[i] = false;
  }
  return specks;
}

RecognitionSettings RecognitionSettings::fromStore() {
  static qlet::CachedSetting skipBadLines("Options|Skip Bad Lines", 1);
  static qlet::CachedSetting byTrash("Recognition|QIl1ByTrash", 1);
  static qlet::CachedSetting bySyntax("Recognition|QIl1BySyntax", 1);
  static qlet::CachedSetting bySpacing("Recognition|QIl1BySpacing", 1);
  static qlet::CachedSetting byFontAndColor("Recognition|QIl1ByFontAndColor", 1);
  static qlet::CachedSetting byWords("Recognition|QIl1ByWords", 1);
  static qlet::CachedSetting maxDepth("Recognition|MaxDepth", 1);
  static qlet::CachedSetting flip("Recognition|Flip", 1);
  RecognitionSettings s;
  s.skipBadLines = skipBadLines.get() != 0;
  s.il1ByTrash = byTrash.get() != 0;
  s.il1BySyntax = bySyntax.get() != 0;
  s.il1BySpacing = bySpacing.get() != 0;
  s.il1ByFontAndColor = byFontAndColor.get() != 0;
  s.il1ByWords = byWords.get() != 0;
  s.maxDepth = int(std::clamp(maxDepth.get(), 0L, long(INT_MAX)));
  s.flips = flip.get() != 0;
  return s;
}

void appendBlanks(std::int32_t gap, int spaceWidth, std::vector<QOutChar>& out) {
  // A font without a space width (a damaged table) gets no blanks rather than endless ones.
  if (spaceWidth <= 0) return;
  for (std::int32_t d = gap; d > spaceWidth / 2;) {
    QOutChar blank;
    blank.code = kOutBlank;
    const std::int32_t width = d >= spaceWidth ? spaceWidth : d;
    blank.width = std::uint16_t(width);
    blank.flags = d >= spaceWidth ? kOutFullBlankFlags : 0;
    out.push_back(blank);
    d -= width;
  }
}

void appendRowRecords(std::vector<PlacedUnit> units, const QFontTable& fonts, bool resolve,
                      std::vector<QOutChar>& out, const DrawnOffsets* drawn) {
  if (resolve) resolveClashes(units, fonts);
  if (units.empty()) return;
  const DrawnOffsets ownRow = drawn ? DrawnOffsets{} : DrawnOffsets(std::span(&units, 1), fonts);
  if (!drawn) drawn = &ownRow;
  QOutChar start;
  start.code = kOutLineStart;
  start.x = units.front().bx();
  start.y = units.front().ay();
  start.breaks = 1;
  out.push_back(start);
  // On a row laid out with fractional advances, glyphs of one word stand a pixel or two apart:
  // such gaps are no blanks.
  bool spaced = false;
  const int loose = looseGap(units, &spaced, drawn);
  std::int32_t prevX = units.front().bx();
  for (std::size_t i = 0; i < units.size(); ++i) {
    const PlacedUnit& u = units[i];
    const int spaceWidth = fonts.spaceWidthOf(u.unit.font, u.unit.size);
    const std::int32_t gap = u.bx() - prevX - (i > 0 ? drawn->after(units[i - 1]) : 0);
    const bool narrowWordGap = !spaced && gap >= 1 &&
                               (loose == 0 || (gap == loose && isBlankGap(gap, spaceWidth, 0))) &&
                               startsWordByCase(units, i);
    // The row's letter spacing also widens its blanks: it is not counted towards a second one.
    if (isBlankGap(gap, spaceWidth, loose, spaced) || narrowWordGap)
      appendBlanks(std::max(gap - loose, spaceWidth / 2 + 1), spaceWidth, out);
    QOutChar c;
    c.x = u.bx();
    c.y = u.ay();
    c.width = u.unit.sizeX;
    c.height = u.unit.sizeY;
    c.code = u.unit.character;
    c.sizeCode = u.unit.size;
    c.fontNumber = u.unit.font;
    c.colour = std::uint32_t(u.colour);
    c.flags = kOutCharFlags;
    out.push_back(c);
    prevX = u.bx() + u.advance();
  }
  QOutChar end;
  end.code = kOutLineEnd;
  out.push_back(end);
}

void countEmptyLines(std::span<QOutChar> records) {
  if (records.empty()) return;
  QLET_ASSERT(records.front().isLineStart());
  std::size_t start = 0;
  bool first = true;
  std::int32_t prevY = 0, prevHeight = 0;
  for (std::size_t i = 0; i < records.size(); ++i) {
    if (records[i].isLineStart()) {
      start = i;
      continue;
    }
    if (!records[i].isLineEnd()) continue;
    std::int32_t left = INT32_MAX, top = INT32_MAX, right = INT32_MIN, bottom = INT32_MIN;
    for (std::size_t k = start + 1; k < i; ++k) {
      const QOutChar& c = records[k];
      if (!c.isCharacter()) continue;
      // Records are packed: read their fields by value.
      const std::int32_t x = c.x, y = c.y;
      left = std::min(left, x);
      top = std::min(top, y);
      right = std::max(right, x + c.width);
      bottom = std::max(bottom, y + c.height);
    }
    if (left > right) left = right = top = bottom = 0;
    for (QOutChar* r : {&records[start], &records[i]}) {
      r->x = left;
      r->y = top;
      r->width = std::uint16_t(right - left);
      r->height = std::uint16_t(bottom - top);
    }
    QOutChar& lineStart = records[start];
    if (first) {
      lineStart.breaks = 0;
      first = false;
    } else if (lineStart.height > 0) {
      const std::int32_t n = (lineStart.y - prevHeight - prevY) / lineStart.height;
      if (n > 0) lineStart.breaks = std::uint8_t(std::min<std::int32_t>(n + 1, 255));
    }
    records[i].breaks = lineStart.breaks;
    prevY = lineStart.y;
    prevHeight = lineStart.height;
  }
}

std::vector<QOutChar> restoreIndentation(std::span<const QOutChar> records, const QFontTable& fonts) {
  const auto firstCharacter = [&](std::size_t start) -> const QOutChar* {
    for (std::size_t k = start + 1; k < records.size() && !records[k].isLineEnd(); ++k)
      if (records[k].isCharacter()) return &records[k];
    return nullptr;
  };
  std::int32_t margin = INT32_MAX;
  std::size_t rows = 0;
  for (std::size_t i = 0; i < records.size(); ++i)
    if (records[i].isLineStart()) {
      ++rows;
      if (const QOutChar* c = firstCharacter(i)) margin = std::min(margin, std::int32_t{c->x});
    }
  std::vector<QOutChar> out;
  out.reserve(records.size() + 20 * rows);
  for (std::size_t i = 0; i < records.size(); ++i) {
    out.push_back(records[i]);
    if (!records[i].isLineStart()) continue;
    const QOutChar* c = firstCharacter(i);
    if (!c) continue;
    out.back().x = margin;
    appendBlanks(c->x - margin, fonts.spaceWidthOf(c->fontNumber, c->sizeCode), out);
  }
  return out;
}

namespace {

// A line image as the monochrome readers left it: its units, and the words (stretches between
// empty columns) that the search met, by which its evidence is weighed.
struct MonochromeLine {
  std::size_t index = 0;  // of its line image
  std::vector<PlacedUnit> units;
  std::vector<LineWord> words;
  std::vector<std::int32_t> carets;  // columns where a caret may stand
};

// Zones and lines: the one-coloured zones of the bitmap, sorted into boxes, and the line images
// of the boxes' text lines.
void cutLines(const QBitmap& bitmap, QArsSet& set) {
  CutProcessor::scan(bitmap, kAllPixels,
                     [&set](QArle& arle, std::uint32_t colour) { set.addZone(arle, colour); });
  buildLines(set);
}

// Reader of smoothed text; the pixels its glyphs explain become its own.
std::vector<SmoothLine> readSmoothed(GlyphSource& source, const QBitmap& bitmap, PixelOwnership& owned) {
  std::vector<SmoothLine> smoothLines;
  if (const SmoothGlyphIndex* smooth = source.smoothGlyphs())
    smoothLines = readSmoothText(bitmap, *smooth, [&source](std::uint32_t text, std::uint32_t background) {
      return source.smoothBlend(text, background);
    });
  for (const SmoothLine& line : smoothLines) owned.claim(line.explained);
  return smoothLines;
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

// Reader: the word-set search, line by line, over the lines that pass the repetition test (or
// all, where bad lines are not skipped), that are more than a speck and that smoothed glyphs do
// not wholly explain.
std::vector<MonochromeLine> searchLines(GlyphSource& source, QArsSet& set, const RecognitionSettings& settings,
                                        const PixelOwnership& owned, RecognitionTotals& sums) {
  std::vector<QArline>& lines = set.arlines();
  std::vector<MonochromeLine> searched;
  WordSetSearch search(source, settings.flips, settings.maxDepth);
  const std::vector<bool> specks = unhostedSpecks(lines);
  std::vector<QRun> runs;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    QArline& line = lines[i];
    const bool passed = isRegular(line);
    traceLine(set, i, line, passed);
    if ((settings.skipBadLines && !passed) || specks[i] || ownedWhole(line, owned, runs)) continue;
    TegraCounters& counters = search.lookup().counters();
    counters = {};
    MonochromeLine s{i, {}, {}, {}};
    s.units = search.recognizeLine(line, &s.words);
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

// Reader of glyphs that share columns: what the search left unread is read again with the faces
// of its own line first, then those found on other lines of its colour, then (when nothing was
// found anywhere) the database's.
void readOverlaps(GlyphSource& source, const std::vector<QArline>& lines, std::vector<MonochromeLine>& searched) {
  const bool anyGap = std::any_of(searched.begin(), searched.end(), [](const MonochromeLine& s) {
    return !s.carets.empty() ||
           std::any_of(s.words.begin(), s.words.end(), [](const LineWord& w) { return !w.read; });
  });
  if (!anyGap) return;
  OverlapReader overlap(source);
  const QFontTable& fonts = source.fontTable();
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
  std::vector<OverlapFace> anyFace;
  if (found.empty())
    for (std::size_t n = 0; n < fonts.count(); ++n) {
      if (n > 0 && fonts.offsetOf(n) == fonts.offsetOf(n - 1)) continue;
      const QFontRecord record = fonts.record(n);
      for (unsigned size = 1; size < 256; ++size)
        if (record.sizes.has(size)) anyFace.push_back({record.number, QSize(size), 0, false});
    }
  const auto byColour = [](const std::pair<std::uint32_t, OverlapFace>& f, std::uint32_t c) { return f.first < c; };
  for (MonochromeLine& s : searched) {
    const QArline& line = lines[s.index];
    std::vector<OverlapFace> others = anyFace;
    for (auto it = std::lower_bound(found.begin(), found.end(), line.colour, byColour);
         it != found.end() && it->first == line.colour; ++it)
      others.push_back(it->second);
    readWords(overlap, line, s.words, s.carets, others, s.units);
  }
}

// The ambiguity rules of one line, each when its setting is on.
void thinAlternatives(std::vector<MonochromeLine>& searched, const RecognitionSettings& settings,
                      const QFontTable& fonts) {
  for (MonochromeLine& s : searched) {
    if (settings.il1ByWords) il1ByWords(s.units, fonts);
    if (settings.il1BySpacing) il1BySpacing(s.units, fonts);
    if (settings.il1BySyntax) il1BySyntax(s.units, fonts);
  }
}

// Arbiter, monochrome side: weighs each word's ring (evidence.h), drops the words that a
// smoothed glyph shares pixels with, and the words that lack evidence of their own and that no
// word standing on its own corroborates.
void weighEvidence(const QBitmap& bitmap, const std::vector<QArline>& lines, std::vector<MonochromeLine>& searched,
                   const PixelOwnership& owned) {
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
  // Units (line, first, last) of words that need corroboration.
  struct Doubtful {
    std::size_t line;
    std::vector<std::size_t> units;
  };
  std::vector<Doubtful> doubtful;
  std::vector<QRun> runs;
  std::vector<std::size_t> wordOf;
  for (std::size_t l = 0; l < searched.size(); ++l) {
    MonochromeLine& s = searched[l];
    if (s.units.empty()) continue;
    const QArline& line = lines[s.index];
    runs.clear();
    line.arle().toRuns(runs);
    const RingEvidence whole = ringOf(bitmap, runs, line.x0, line.x1, line.colour);
    // The words by first column; a unit belongs to the word its first ink column lies in.
    std::vector<LineWord>& words = s.words;
    std::sort(words.begin(), words.end(), [](const LineWord& a, const LineWord& b) { return a.x0 < b.x0; });
    wordOf.assign(s.units.size(), 0);
    for (std::size_t k = 0; k < s.units.size(); ++k) {
      const std::int32_t x = s.units[k].x;
      const auto after = std::upper_bound(words.begin(), words.end(), x,
                                          [](std::int32_t v, const LineWord& w) { return v < w.x0; });
      wordOf[k] = after == words.begin() ? 0 : std::size_t(after - words.begin()) - 1;
    }
    const std::size_t wordCount = std::max<std::size_t>(words.size(), 1);
    for (std::size_t w = 0; w < wordCount; ++w) {
      std::vector<std::size_t> members;
      for (std::size_t k = 0; k < s.units.size(); ++k)
        if (wordOf[k] == w) members.push_back(k);
      if (members.empty()) continue;
      const std::int32_t x0 = words.empty() ? line.x0 : words[w].x0;
      const std::int32_t x1 = words.empty() ? line.x1 : words[w].x1;
      RingKind kind = whole.kind;
      if (kind != RingKind::kClean) kind = ringOf(bitmap, runs, x0, x1, line.colour).kind;
      // On a line of shades (the cores of smoothed glyphs and their hinted stems), only a word
      // alone on its background stands by itself.
      if (whole.kind == RingKind::kShaded && kind == RingKind::kTouched) kind = RingKind::kEnclosed;
      bool shared = false;
      if (!owned.empty())
        for (const QRun& r : runs)
          if (r.x >= x0 && r.x < x1 && owned.ownedOf({&r, 1}) > 0) {
            shared = true;
            break;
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

// Arbiter: the lines that kept units, monochrome noise dropped, smoothed lines joined. Glyph
// views of different line images must never overlap: each line's byte positions are moved past
// those of the lines before it.
std::vector<RecognisedLine> arbitrate(std::vector<MonochromeLine>& searched, std::vector<SmoothLine>& smoothLines,
                                      const std::vector<QArline>& lines, const RecognitionSettings& settings) {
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
  std::stable_sort(recognised.begin(), recognised.end(), [](const RecognisedLine& a, const RecognisedLine& b) {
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

// Records: each row's characters and blanks, the empty lines between rows and the indentation.
std::vector<QOutChar> makeRecords(std::vector<std::vector<PlacedUnit>>& rows, const QFontTable& fonts,
                                  const RecognitionSettings& settings) {
  // Room for every unit with a blank before it and the marks of each row: sized by what was
  // read, not by the lines sought, of which a picture that is not text has a great many.
  std::size_t placed = 0;
  for (const std::vector<PlacedUnit>& row : rows) placed += row.size();
  std::vector<QOutChar> records;
  records.reserve(2 * placed + 3 * rows.size());
  if (settings.il1ByFontAndColor)
    for (std::vector<PlacedUnit>& row : rows) resolveClashes(row, fonts);
  // A program's drawn advances are the same on every row of the picture; rows left unresolved
  // (alternatives kept, in entry order) tell nothing of them.
  const DrawnOffsets drawn = settings.il1ByFontAndColor ? DrawnOffsets(rows, fonts) : DrawnOffsets{};
  for (std::vector<PlacedUnit>& row : rows) appendRowRecords(std::move(row), fonts, false, records, &drawn);
  countEmptyLines(records);
  return restoreIndentation(records, fonts);
}

}  // namespace

std::vector<QOutChar> recognizeBitmap(GlyphSource& source, const QBitmap& bitmap,
                                      const RecognitionSettings& settings, RecognitionTotals* totals) {
  RecognitionTotals local;
  RecognitionTotals& sums = totals ? *totals : local;
  sums = {};
  const QFontTable& fonts = source.fontTable();

  QArsSet set(bitmap.width(), bitmap.height());
  cutLines(bitmap, set);
  PixelOwnership owned(bitmap.width(), bitmap.height());
  std::vector<SmoothLine> smoothLines = readSmoothed(source, bitmap, owned);
  std::vector<MonochromeLine> searched = searchLines(source, set, settings, owned, sums);
  readOverlaps(source, set.arlines(), searched);
  thinAlternatives(searched, settings, fonts);
  weighEvidence(bitmap, set.arlines(), searched, owned);
  std::vector<RecognisedLine> recognised = arbitrate(searched, smoothLines, set.arlines(), settings);
  std::vector<std::vector<PlacedUnit>> rows = groupRows(recognised);
  std::vector<QOutChar> result = makeRecords(rows, fonts, settings);

  if (qlet::channels::struIntegra.level() >= qlet::kLogSummary)
    qlet::WriteLog(qlet::channels::struIntegra,
                   qlet::Format("QTegraHashAccess passed %ld, skipped %d\n", sums.passed, int(sums.skipped)));
  return result;
}
