/*
 * Runs the readers over one bitmap and turns the placed glyphs they agree on into a flat list of
 * output records. The readers share one zone set and one map of owned pixels, so their order in
 * recognizeBitmap matters. The resulting rows go through makeRecords, where appendRowRecords
 * writes each row between a line-start and a line-end record. Two passes over the whole list
 * follow: countEmptyLines needs the previous row's box, and restoreIndentation needs the left
 * margin of all rows.
 */
#include "capture/recognition/recognize.h"

#include <algorithm>
#include <climits>

#include "capture/general/format.h"
#include "capture/patterns/bitmap.h"
#include "capture/patterns/font_table.h"
#include "capture/patterns/patterns_error.h"
#include "capture/recognition/ambiguity.h"
#include "capture/recognition/arbiter.h"
#include "capture/recognition/ars_set.h"
#include "capture/recognition/line_readers.h"
#include "capture/recognition/pixel_ownership.h"
#include "capture/recognition/recognition_channels.h"

void appendBlanks(std::int32_t gap, int spaceWidth, std::vector<QOutChar>& out) {
  // A font without a space width (a damaged table) gets no blanks rather than endless ones.
  if (spaceWidth <= 0) return;
  // With a space 4 wide, a gap of 10 gives two full blanks and drops the remaining 2, while a gap
  // of 11 adds a partial blank 3 wide.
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
  // Built after the clashes are resolved, so that it learns only from the glyphs that stay. It is
  // a named local because drawn may point to it until the function returns.
  const DrawnOffsets ownRow = drawn ? DrawnOffsets{} : DrawnOffsets(std::span(&units, 1), fonts);
  if (!drawn) drawn = &ownRow;
  QOutChar start;
  start.code = kOutLineStart;
  start.x = units.front().bx();
  start.y = units.front().ay();
  // One break is the value for a row directly below another; countEmptyLines changes it for the
  // first row and after empty lines.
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
    // The first unit has a gap of 0, since prevX starts at its own bx; its indentation is added
    // later by restoreIndentation.
    const std::int32_t gap = u.bx() - prevX - (i > 0 ? drawn->after(units[i - 1]) : 0);
    // A gap accepted by this test alone can be too small for appendBlanks, so the width passed on
    // is raised to just over half a space: gap 1, loose 0 and space 4 give max(1, 3) = 3, one
    // partial blank.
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

// Works in place on complete rows: a row's box is known only at its line end, and is then written
// to both its start and end records.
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
    // Without characters the limits still hold their start values, and right - left would
    // overflow. The zero height also keeps such a row out of the division below.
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
      // Counts how many rows of this height fit between the two boxes. After a row at y 10 of
      // height 12, a row at y 46 of the same height gives (46 - 12 - 10) / 12 = 2, so 3 breaks.
      // The cap keeps the value within its byte.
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
    // Stopping at the line end keeps a row without characters from taking the first character of
    // the next row.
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
  // The twenty extra records per row are only an estimate for leading blanks; the vector grows if
  // a row needs more.
  out.reserve(records.size() + 20 * rows);
  for (std::size_t i = 0; i < records.size(); ++i) {
    out.push_back(records[i]);
    if (!records[i].isLineStart()) continue;
    const QOutChar* c = firstCharacter(i);
    if (!c) continue;
    out.back().x = margin;
    // The blanks take the space width of the row's first character: with the margin at 10, a row
    // starting at 26 and a space of 4, the gap of 16 becomes four blanks.
    appendBlanks(c->x - margin, fonts.spaceWidthOf(c->fontNumber, c->sizeCode), out);
  }
  return out;
}

namespace {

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
  // The clashes are already resolved where the settings ask for it, hence false. Passing drawn
  // even when it is empty stops each row from learning offsets from its own unresolved units. The
  // rows are moved from and hold nothing useful afterwards.
  for (std::vector<PlacedUnit>& row : rows) appendRowRecords(std::move(row), fonts, false, records, &drawn);
  // Must come before restoreIndentation, which replaces the x of each line start set here with the
  // common margin.
  countEmptyLines(records);
  return restoreIndentation(records, fonts);
}

}  // namespace

std::vector<QOutChar> recognizeBitmap(GlyphSource& source, const QBitmap& bitmap,
                                      const RecognitionSettings& settings, RecognitionStatistics& statistics,
                                      RecognitionTotals* totals) {
  RecognitionTotals local;
  RecognitionTotals& sums = totals ? *totals : local;
  // The totals start again at zero on each call, whereas statistics is not reset here and keeps
  // adding up over calls.
  sums = {};
  const QFontTable& fonts = source.fontTable();

  QArsSet set(bitmap.width(), bitmap.height(), &statistics.flyLookedUpBytes);
  cutLines(bitmap, set);
  PixelOwnership owned(bitmap.width(), bitmap.height());
  // Runs before the monochrome search, which is given the pixels claimed here, as is weighEvidence
  // later.
  std::vector<SmoothLine> smoothLines = readSmoothed(source, bitmap, owned);
  std::vector<MonochromeLine> searched = searchLines(source, set, settings, statistics, owned, sums);
  readOverlaps(source, set.arlines(), searched);
  thinAlternatives(searched, settings, fonts);
  weighEvidence(bitmap, set.arlines(), searched, owned);
  std::vector<std::vector<PlacedUnit>> rows = arbitrateRows(searched, smoothLines, set.arlines(), settings);
  std::vector<QOutChar> result = makeRecords(rows, fonts, settings);

  if (qlet::channels::struIntegra.level() >= qlet::kLogSummary)
    qlet::WriteLog(qlet::channels::struIntegra,
                   qlet::Format("QTegraHashAccess passed %ld, skipped %d\n", sums.passed, int(sums.skipped)));
  return result;
}
