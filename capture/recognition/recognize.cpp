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
#include "capture/recognition/overlap.h"
#include "capture/recognition/smooth_text.h"
#include "capture/patterns/cut_processor.h"

namespace {

// Lines whose bitmap rows differ by at most this many pixels form one text row.
constexpr std::int32_t kRowTolerance = 5;

struct RecognisedLine {
  std::int32_t row = 0;
  std::vector<PlacedUnit> units;
  std::size_t line = 0;  // index of its line image
};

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
      recognised[i].row = recognised[host[i]].row;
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
                      std::vector<QOutChar>& out) {
  if (resolve) resolveClashes(units, fonts);
  if (units.empty()) return;
  QOutChar start;
  start.code = kOutLineStart;
  start.x = units.front().bx();
  start.y = units.front().ay();
  start.breaks = 1;
  out.push_back(start);
  // On a row laid out with fractional advances, glyphs of one word stand a pixel or two apart:
  // such gaps are no blanks.
  bool spaced = false;
  const int loose = looseGap(units, &spaced);
  std::int32_t prevX = units.front().bx();
  for (std::size_t i = 0; i < units.size(); ++i) {
    const PlacedUnit& u = units[i];
    const int spaceWidth = fonts.spaceWidthOf(u.unit.font, u.unit.size);
    const std::int32_t gap = u.bx() - prevX;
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

std::vector<QOutChar> recognizeBitmap(GlyphSource& source, const QBitmap& bitmap,
                                      const RecognitionSettings& settings, RecognitionTotals* totals) {
  RecognitionTotals local;
  RecognitionTotals& sums = totals ? *totals : local;
  sums = {};
  const QFontTable& fonts = source.fontTable();

  QArsSet set(bitmap.width(), bitmap.height());
  CutProcessor::scan(bitmap, kAllPixels,
                     [&set](QArle& arle, std::uint32_t colour) { set.addZone(arle, colour); });
  buildLines(set);

  std::vector<QArline>& lines = set.arlines();
  // Smoothed text first: the monochrome reading of its lines would only read the cores of its
  // glyphs, so those lines are not searched.
  std::vector<SmoothLine> smoothLines;
  if (const SmoothGlyphIndex* smooth = source.smoothGlyphs())
    smoothLines = readSmoothText(bitmap, *smooth, [&source](std::uint32_t text, std::uint32_t background) {
      return source.smoothBlend(text, background);
    });
  // Smoothed lines come top to bottom, none taller than kMaxSmoothLineHeight.
  const auto smoothed = [&](const QArline& l) {
    auto s = std::partition_point(smoothLines.begin(), smoothLines.end(), [&](const SmoothLine& k) {
      return k.y0 <= l.y0 - kMaxSmoothLineHeight;
    });
    for (; s != smoothLines.end() && s->y0 < l.y1; ++s)
      if (l.x0 < s->x1 && s->x0 < l.x1 && l.y0 < s->y1) return true;
    return false;
  };
  struct SearchedLine {
    std::size_t index = 0;
    std::vector<PlacedUnit> units;
    std::vector<LineWord> words;
    std::vector<std::int32_t> carets;  // columns where a caret may stand
  };
  std::vector<SearchedLine> searched;
  bool anyGap = false;
  {
    WordSetSearch search(source, settings.flips, settings.maxDepth);
    const std::vector<bool> specks = unhostedSpecks(lines);
    for (std::size_t i = 0; i < lines.size(); ++i) {
      QArline& line = lines[i];
      const bool passed = isRegular(line);
      if (qlet::channels::struArlineBmp.enabled())
        qlet::channels::struArlineBmp.Print(
            "%d %s: Box %s { %d/%d-%d/%d }, Line at %d, Arline Arle at %d/%d-%d/%d, Color %08X%s\n", int(i),
            passed ? "passed" : "skipped", "", set.boxes()[std::size_t(line.box)].x0,
            set.boxes()[std::size_t(line.box)].y0, set.boxes()[std::size_t(line.box)].x1,
            set.boxes()[std::size_t(line.box)].y1, line.bitmapRow(), line.x0, line.y0, line.x1, line.y1,
            line.colour, "");
      if ((settings.skipBadLines && !passed) || specks[i] || smoothed(line)) continue;
      TegraCounters& counters = search.lookup().counters();
      counters = {};
      SearchedLine s{i, {}, {}, {}};
      s.units = search.recognizeLine(line, &s.words);
      // A caret spans the text height of its face, and only matters where it crossed a word the
      // search read: a line lower than the faces read on it holds none.
      int textHeight = INT_MAX;
      for (const PlacedUnit& u : s.units) textHeight = std::min(textHeight, int(u.unit.sizeY));
      if (line.y1 - line.y0 >= textHeight) s.carets = lineCaretColumns(line);
      writeLineStatistics(int(i), line, passed, counters, s.units.size());
      (passed ? sums.passed : sums.skipped) += counters.lookups;
      anyGap = anyGap || !s.carets.empty() ||
               std::any_of(s.words.begin(), s.words.end(), [](const LineWord& w) { return !w.read; });
      searched.push_back(std::move(s));
    }
  }

  // What the search left unread is read again as glyphs that may share columns, with the faces
  // of its own line first, then those found on other lines of its colour. Only built when there
  // is such a stretch.
  std::optional<OverlapReader> overlap;
  std::vector<std::pair<std::uint32_t, OverlapFace>> found;  // by colour, then first seen first
  if (anyGap) {
    overlap.emplace(source);
    // Colour, font and size of each unit's face.
    FacesMet met;
    for (const SearchedLine& s : searched) {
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
    found.reserve(seen.size());
    for (const std::uint64_t key : seen) {
      const std::uint32_t face = std::uint32_t(key);  // the low half is the face key
      found.push_back({std::uint32_t(key >> 32), {fontOfFaceKey(face), sizeOfFaceKey(face), 0, false}});
    }
  }

  std::vector<RecognisedLine> recognised;
  // Glyph views of different line images must never overlap: each line's byte positions are
  // moved past those of the lines before it.
  std::uint32_t viewBase = 0;
  for (SearchedLine& s : searched) {
    const QArline& line = lines[s.index];
    std::vector<PlacedUnit>& units = s.units;
    if (overlap) {
      std::vector<OverlapFace> others;
      const auto byColour = [](const std::pair<std::uint32_t, OverlapFace>& f, std::uint32_t c) {
        return f.first < c;
      };
      for (auto it = std::lower_bound(found.begin(), found.end(), line.colour, byColour);
           it != found.end() && it->first == line.colour; ++it)
        others.push_back(it->second);
      readWords(*overlap, line, s.words, s.carets, others, units);
    }
    if (settings.il1ByWords) il1ByWords(units, fonts);
    if (settings.il1BySpacing) il1BySpacing(units, fonts);
    if (settings.il1BySyntax) il1BySyntax(units, fonts);
    if (units.empty()) continue;
    for (PlacedUnit& u : units) {
      u.viewBegin += viewBase;
      u.viewEnd += viewBase;
    }
    viewBase += std::uint32_t(line.bytes.size()) + 1;
    recognised.push_back({line.bitmapRow(), std::move(units), s.index});
  }
  if (settings.il1ByTrash) dropNoise(recognised, lines);
  // Smoothed lines join the others.
  for (SmoothLine& smoothLine : smoothLines) {
    for (PlacedUnit& u : smoothLine.units) {
      const std::uint32_t length = u.viewLength();
      u.viewBegin = viewBase;
      u.viewEnd = viewBase + length;
      viewBase += length + 1;
    }
    recognised.push_back({smoothLine.row, std::move(smoothLine.units), 0});
  }

  std::stable_sort(recognised.begin(), recognised.end(),
                   [](const RecognisedLine& a, const RecognisedLine& b) { return a.row < b.row; });
  // Room for every unit with a blank before it and the marks of each row: sized by what was
  // read, not by the lines sought, of which a picture that is not text has a great many.
  std::size_t placed = 0;
  for (const RecognisedLine& line : recognised) placed += line.units.size();
  std::vector<QOutChar> records;
  records.reserve(2 * placed + 3 * recognised.size());
  for (std::size_t i = 0; i < recognised.size();) {
    std::vector<PlacedUnit> row = recognised[i].units;
    std::size_t j = i + 1;
    for (; j < recognised.size() && recognised[j].row - recognised[j - 1].row <= kRowTolerance; ++j)
      row.insert(row.end(), recognised[j].units.begin(), recognised[j].units.end());
    appendRowRecords(std::move(row), fonts, settings.il1ByFontAndColor, records);
    i = j;
  }
  countEmptyLines(records);
  std::vector<QOutChar> result = restoreIndentation(records, fonts);
  if (qlet::channels::struIntegra.level() >= qlet::kLogSummary)
    qlet::WriteLog(qlet::channels::struIntegra,
                   qlet::Format("QTegraHashAccess passed %ld, skipped %d\n", sums.passed, int(sums.skipped)));
  return result;
}
