/*
 * Reads a line image glyph by glyph, carrying along the faces, sizes and rows that still fit
 * everything read so far. recognizeLine takes each look-up candidate for a first glyph, turns its
 * units into part fonts and hands them to the recursive search, which narrows them with intersect
 * at each further glyph. The innermost successful level stores the surviving part fonts, and each
 * level adds its glyph on the way back, so positions lie from right to left. The merges rely on
 * units and part fonts being in the same order: face, size, row.
 */
#include "capture/recognition/word_set.h"

#include <algorithm>
#include <climits>

#include "capture/general/format.h"
#include "capture/recognition/recognition_channels.h"
#include "capture/patterns/font_table.h"
#include "capture/patterns/patterns_error.h"
#include "capture/recognition/arline.h"

namespace {

// Order of part fonts and of the units of one database group placed at one point: face, size
// code, reference row. Negative when the part font comes first.
int compareKey(const QPartFont& p, const QUnit& u, int y) {
  // Bit 0 of the font number is masked off, so fonts 0 and 1 compare as one face while 2 starts
  // another.
  const int pf = p.unit.font & ~1, uf = u.font & ~1;
  if (pf != uf) return pf < uf ? -1 : 1;
  if (p.unit.size != u.size) return p.unit.size < u.size ? -1 : 1;
  const int uy = y - u.offsetY;
  if (p.ay != uy) return p.ay < uy ? -1 : 1;
  return 0;
}

// A unit with offsets (1, 2) and advance 6 placed at (10, 20) has its reference at (9, 18), which
// gives ay 18 and minBX 15.
QPartFont partFontOf(const QUnit& u, int x, int y) {
  return {y - u.offsetY, x - u.offsetX + u.sizeX, u};
}

std::string describeParts(const QPartFontList& parts, const QFontTable& fonts) {
  std::string text;
  for (const QPartFont& p : parts)
    text += qlet::Format("AY %d, MinBX %d, %s\n", p.ay, p.minBX, p.unit.text(&fonts));
  return text;
}

}  // namespace

bool matches(const QPartFont& part, const QUnit& unit, int x, int y) {
  return compareKey(part, unit, y) == 0 && x - unit.offsetX >= part.minBX;
}

// Only the last part font is compared, so units of one key must be adjacent; otherwise a key would
// get two part fonts.
void createPartFonts(std::span<const QUnit> units, int x, int y, QPartFontList& parts) {
  QLET_ASSERT(!units.empty());
  parts.clear();
  for (const QUnit& u : units) {
    // Units of one point share their position, so a later unit of the same face, size and row
    // only lowers the advance bound of the part font it belongs to.
    if (!parts.empty() && compareKey(parts.back(), u, y) == 0) {
      parts.back().minBX = std::min(parts.back().minBX, x - u.offsetX + u.sizeX);
    } else {
      parts.push_back(partFontOf(u, x, y));
    }
  }
}

void intersect(const QPartFontList& parts, std::span<const QUnit> units, int x, int y, QPartFontList& out) {
  out.clear();
  std::size_t i = 0, j = 0;
  while (i < parts.size() && j < units.size()) {
    const QPartFont& p = parts[i];
    int order = compareKey(p, units[j], y);
    // Skipping the unit rather than the part font gives later units of the same key their chance:
    // with minBX 16, a unit at column 11 is passed over and one at column 16 still continues the
    // font.
    if (order == 0 && x - units[j].offsetX < p.minBX) order = 1;  // the unit is the smaller
    if (order < 0) {
      ++i;
    } else if (order > 0) {
      ++j;
    } else {
      // One part font comes out however many units continue it, with the smallest advance end.
      // Units at columns 14 and 15 that end at 20 and 18 give minBX 18, so the next glyph may
      // follow either.
      QPartFont made = partFontOf(units[j], x, y);
      for (++j; j < units.size() && matches(p, units[j], x, y); ++j)
        made.minBX = std::min(made.minBX, x - units[j].offsetX + units[j].sizeX);
      out.push_back(made);
      ++i;
    }
  }
}

// Works on a copy, so the caller's reader does not move. A next run at column 3 after one at
// column 1 differs by 2, which means that column 2 is empty.
bool isWordEnd(const QArleReader& reader) {
  if (reader.atEnd()) return true;
  QArleReader next = reader;
  next.readPosition();
  return next.x() - reader.x() >= 2;
}

void skipWord(QArleReader& reader) {
  while (!isWordEnd(reader)) {
    reader.readPosition();
    reader.skipColumn();
  }
  // Steps over the gap to the next word's first run. A reader already at a word end skips the loop
  // and makes only this move.
  reader.readPosition();
}

std::string SearchStatistics::text() const {
  std::string t =
      "QTegraIter statistics start\n\tHorizontal axis stats level of recursion call\n\tVertical axis stats "
      "number of "
      "iteration\n";
  // Rows run from the highest candidate count down to 0, so the table reads like a chart with its
  // depth axis below.
  for (int c = 19; c >= 0; --c) {
    t += qlet::Format("%2d |", c);
    for (long n : counts[std::size_t(c)]) t += qlet::Format(" %4d ", n);
    t += "\n";
  }
  t += "   +";
  for (int d = 0; d < 30; ++d) t += "------";
  t += "\n    ";
  for (int d = 0; d < 30; ++d) t += qlet::Format(" %4d ", d);
  t += "\nQTegraIter statistics end\n";
  return t;
}

// ---- the search

WordSetSearch::WordSetSearch(GlyphSource& source, bool flips, int maxDepth, RecognitionStatistics& statistics)
    : lookup_(source, flips, &statistics.flyLookedUpBytes),
      statistics_(statistics.search),
      maxDepth_(maxDepth) {}

// Pushes exactly one entry per part font, even if its span is empty, because wordGlyphs and
// wordPosition compute with that fixed stride. The entries are spans into the candidate's units,
// not copies. As both lists share one order, j only moves forward.
void WordSetSearch::addPosition(const QTegraIter& candidate) {
  const std::span<const QUnit> units = candidate.units();
  const int x = candidate.startX(), y = candidate.startY();
  std::size_t j = 0;
  for (const QPartFont& part : wordParts_) {
    // The part font's own bound is -10: any unit of its face, size and row at a sane column.
    QPartFont loose = part;
    // The stored bound lies after the word's last glyph and would reject the glyphs further left,
    // so the selection here goes by face, size and row.
    loose.minBX = -10;
    while (j < units.size() && !matches(loose, units[j], x, y) && compareKey(loose, units[j], y) > 0) ++j;
    const std::size_t first = j;
    while (j < units.size() && matches(loose, units[j], x, y)) ++j;
    wordPositions_.push_back({units.subspan(first, j - first), x, y, std::uint32_t(candidate.startPosition()),
                              std::uint32_t(candidate.reader().position())});
  }
}

std::optional<QArleReader> WordSetSearch::search(QArleReader reader, const QPartFontList& parts) {
  if (++depth_ > deepest_) deepest_ = depth_;
  // Must be determined before readPosition moves the reader on to the next glyph; `kept` preserves
  // the same place as the possible result.
  const bool wordEnd = isWordEnd(reader);
  const QArleReader kept = reader;
  if (reader.readPosition()) {
    QTegraIter it(lookup_, line_, reader);
    int tried = 0;
    // Each depth fills its own list, kept with its storage from word to word.
    QPartFontList& next = partsAtDepth(depth_);
    for (; it.valid(); it.next()) {
      ++tried;
      // `next` belongs to this depth and `parts` to the one above, so the merge never overwrites
      // its own input.
      intersect(parts, it.units(), it.startX(), it.startY(), next);
      if (qlet::channels::partIntersect.enabled()) {
        const QFontTable& fonts = lookup_.source().fontTable();
        std::string units;
        for (const QUnit& u : it.units()) units += u.text(&fonts) + "\n";
        qlet::channels::partIntersect.Print("Intersect in RleOffset %d/%d, %d units, %d QPartFonts\n%s%s",
                                            it.startX(), it.startY(), int(it.units().size()),
                                            int(parts.size()), units, describeParts(parts, fonts));
        qlet::channels::partIntersect.Print("Intersect out %d QPartFonts\n%s", int(next.size()),
                                            describeParts(next, fonts));
      }
      if (next.empty()) continue;
      // The search goes on across a word end too, so the longer reading wins and one reading can
      // span several stretches between empty columns.
      if (std::optional<QArleReader> end = search(it.reader(), next)) {
        it.accept();
        addPosition(it);
        statistics_.count(depth_, tried);
        --depth_;
        return end;
      }
      // Limits backtracking after a failed branch. With maxDepth_ 3 and a deepest level of 7,
      // level 4 still tries its other candidates, but level 3 gives up (7 - 3 > 3). Since deepest_
      // does not shrink within a search, the levels above give up as well.
      if (deepest_ - depth_ > maxDepth_) {
        statistics_.count(depth_, tried);
        --depth_;
        return std::nullopt;
      }
    }
    statistics_.count(depth_, tried);
  }
  // Each way out of this function must undo the increment at the top, or the callers would use the
  // wrong list and limit.
  --depth_;
  // Reached when no candidate led further. The reading then counts only if the glyph before this
  // point closed a word. `parts` is never empty here, so wordGlyphs does not divide by zero.
  if (!wordEnd) return std::nullopt;
  // Every search level above this one adds its glyph while it unwinds, and so does the line.
  wordParts_.assign(parts.begin(), parts.end());
  wordPositions_.clear();
  return kept;
}

std::string WordSetSearch::describeWordSet() const {
  const QFontTable& fonts = lookup_.source().fontTable();
  std::string text;
  for (std::size_t part = 0; part < wordParts_.size(); ++part) {
    const QPartFont& p = wordParts_[part];
    const std::string face =
        p.unit.font < fonts.count() ? fonts.record(p.unit.font).desc.name() : std::string("?");
    text += qlet::Format("Font %s Pitch %d\n", face, int(p.unit.size));
    // Counts down because index 0 is the word's last glyph.
    for (std::size_t glyph = wordGlyphs(); glyph-- > 0;) {
      const GlyphPosition& position = wordPosition(glyph, part);
      std::string units;
      for (const QUnit& u : position.units) units += u.text(&fonts) + "\n";
      text += qlet::Format("(%d/%d) -> %s", position.x, position.y, units);
    }
  }
  return text;
}

// Creates the missing lists up to `depth` on first use and keeps them for later words.
QPartFontList& WordSetSearch::partsAtDepth(int depth) {
  while (partsByDepth_.size() <= std::size_t(depth)) partsByDepth_.emplace_back();
  return partsByDepth_[std::size_t(depth)];
}

std::vector<PlacedUnit> WordSetSearch::recognizeLine(QArline& line, std::vector<LineWord>* words) {
  using qlet::channels::part;
  if (qlet::channels::partArline.enabled())
    qlet::channels::partArline.Print("Line start, color %06X, %s\n", line.colour,
                                     line.arle().dump(0, 0, line.colour));
  else if (part.level() >= qlet::kLogSummary)
    qlet::WriteLog(part, "Line start\n");
  std::vector<PlacedUnit> placed;
  placed.reserve(line.bytes.size() / 10 + 1);
  // An empty line adds nothing to `words` either.
  if (line.bytes.empty()) return placed;
  line_ = {line.bytes.data(), line.bytes.size()};
  QArleReader reader;
  reader.open(line_.data(), line_.data() + line_.size(), line.originX, line.originY);
  while (reader.position() < reader.endPosition()) {
    if (part.enabled())
      part.Print("Tail arline %s", QArle::borrowed(line_.data() + reader.position(),
                                                   line_.data() + line_.size(), reader.x(), reader.y())
                                       .picture());
    const QArleReader wordStart = reader;
    const std::size_t unitsBegin = placed.size();
    bool read = false;
    QTegraIter it(lookup_, line_, reader);
    QPartFontList& parts = partsAtDepth(0);
    for (; it.valid(); it.next()) {
      createPartFonts(it.units(), it.startX(), it.startY(), parts);
      // Each first candidate starts with a fresh depth record, so a deep failure of one does not
      // cut short the next.
      depth_ = deepest_ = 0;
      const std::optional<QArleReader> end = search(it.reader(), parts);
      if (!end) continue;
      it.accept();
      // The first glyph is added last, after the search has unwound, and so gets the highest glyph
      // index.
      addPosition(it);
      if (part.level() >= qlet::kLogSummary) qlet::WriteLog(part, "Wordset " + describeWordSet());
      // Each part font's alternatives, from the word's first glyph to its last.
      for (std::size_t p = 0; p < wordParts_.size(); ++p)
        for (std::size_t glyph = wordGlyphs(); glyph-- > 0;) {
          // With 2 part fonts and 3 glyphs, part font 0 reads entries 4, 2, 0 and part font 1
          // reads 5, 3, 1. The output is thus grouped by part font, and left to right only within
          // each group.
          const GlyphPosition& position = wordPosition(glyph, p);
          for (const QUnit& u : position.units) {
            PlacedUnit pu;
            pu.unit = u;
            pu.x = position.x;
            pu.y = position.y;
            pu.viewBegin = position.viewBegin;
            pu.viewEnd = position.viewEnd;
            pu.colour = std::int32_t(line.colour);
            placed.push_back(pu);
          }
        }
      reader = *end;
      read = true;
      break;
    }
    // After a reading, the reader stands at its word end and just moves to the next run. Without
    // one it still stands at the word's start, and the whole stretch is skipped, so the line goes
    // on behind an unreadable word.
    skipWord(reader);
    if (words) {
      const bool atEnd = reader.position() >= reader.endPosition();
      // The last word has no successor to bound it, hence INT32_MAX as its right edge. A word
      // without a reading gets an empty unit range, as unitsBegin equals placed.size().
      words->push_back({wordStart.x(), atEnd ? INT32_MAX : reader.x(), std::uint32_t(wordStart.position()),
                        std::uint32_t(std::min(reader.position(), reader.endPosition())), unitsBegin,
                        placed.size(), read});
    }
  }
  if (part.level() >= qlet::kLogSummary) qlet::WriteLog(part, "Line end\n");
  return placed;
}
