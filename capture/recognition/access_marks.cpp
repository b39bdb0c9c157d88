#include "capture/recognition/access_marks.h"

#include <algorithm>
#include <map>
#include <set>

#include "capture/patterns/arle.h"

namespace {

constexpr std::int32_t kMinMarkWidth = 2;
constexpr std::int32_t kMaxMarkWidth = 24;
constexpr std::int32_t kMaxGapAbove = 3; // a separate mark lies at most this many rows below its line

// The row most columns' ink ends on: the line's baseline. A mark lies below it with a clear row
// between, where only descenders reach; the round bottom of an o lies on it.
std::int32_t baselineOf(const std::vector<QRun>& runs) {
  std::map<std::int32_t, int> lowestRows;
  for (std::size_t i = 0; i < runs.size(); ++i)
    if (i + 1 == runs.size() || runs[i + 1].x != runs[i].x) ++lowestRows[runs[i].y + runs[i].length - 1];
  std::int32_t baseline = 0;
  int most = 0;
  for (const auto& [row, columns] : lowestRows)
    if (columns > most) {
      most = columns;
      baseline = row;
    }
  return baseline;
}

// What one column holds under its letter, if it may belong to a mark: the row of its lowest run
// when that run is one pixel with a clear row above it, and whether the column holds ink above.
struct Column {
  std::int32_t x = 0;
  std::int32_t row = 0;
  bool letterAbove = false;
};

std::vector<AccessMark> marksOfColumns(const std::vector<Column>& columns, std::int32_t maxWidth) {
  std::vector<AccessMark> marks;
  for (std::size_t i = 0; i < columns.size();) {
    std::size_t end = i + 1;
    while (end < columns.size() && columns[end].x == columns[end - 1].x + 1 && columns[end].row == columns[i].row)
      ++end;
    const std::int32_t width = std::int32_t(end - i);
    const auto withLetter = std::count_if(columns.begin() + std::ptrdiff_t(i), columns.begin() + std::ptrdiff_t(end),
                                          [](const Column& c) { return c.letterAbove; });
    if (width >= kMinMarkWidth && width <= maxWidth && 2 * withLetter > width)
      marks.push_back({columns[i].x, columns[i].x + width, columns[i].row});
    i = end;
  }
  return marks;
}

std::int32_t maxMarkWidth(const QArline& line) {
  return std::min(kMaxMarkWidth, 2 * (line.y1 - line.y0));
}

// The columns of `runs` (in arle order) that hold ink ending above `row`, lowest end per column.
std::map<std::int32_t, std::int32_t> inkEnds(const std::vector<QRun>& runs, std::int32_t row) {
  std::map<std::int32_t, std::int32_t> ends;
  for (const QRun& r : runs)
    if (r.y + r.length <= row) ends[r.x] = std::max(ends[r.x], r.y + r.length);
  return ends;
}

}  // namespace

std::vector<AccessMark> findAccessMarks(const QArline& line) {
  std::vector<QRun> runs;
  line.arle().toRuns(runs);
  // Per column: its lowest run, and the last row of ink above it (or none).
  struct Ink {
    std::int32_t x = 0;
    QRun lowest;
    std::int32_t aboveEnd = 0;  // exclusive; 0 when the lowest run is the column's only one
    std::int32_t aboveLength = 0;
  };
  std::vector<Ink> inks;
  std::vector<Column> columns;
  for (std::size_t i = 0; i < runs.size();) {
    std::size_t end = i;
    while (end < runs.size() && runs[end].x == runs[i].x) ++end;
    Ink ink{runs[i].x, runs[end - 1], end - 1 > i ? runs[end - 2].y + runs[end - 2].length : 0,
            end - 1 > i ? runs[end - 2].length : 0};
    inks.push_back(ink);
    if (ink.lowest.length == 1 && (ink.aboveEnd == 0 || ink.aboveEnd < ink.lowest.y))
      columns.push_back({ink.x, ink.lowest.y, ink.aboveEnd != 0});
    i = end;
  }
  std::vector<AccessMark> marks = marksOfColumns(columns, maxMarkWidth(line));
  std::erase_if(marks, [&](const AccessMark& m) {
    // A mark touches nothing: a line that meets other ink beside it is part of a glyph (the tail
    // of a g meets its stem, the foot of a serif p spreads from its stem). So the underline that
    // meets the descender of its own letter is left in, and that letter unread.
    const bool touches = std::any_of(runs.begin(), runs.end(), [&](const QRun& r) {
      return (r.x == m.x0 - 1 || r.x == m.x1) && r.y <= m.y + 1 && r.y + r.length >= m.y;
    });
    if (touches) return true;
    // The letter above ends a row or two above the mark in some column (the interior of an o is
    // taller).
    const bool letterClose = std::any_of(inks.begin(), inks.end(), [&](const Ink& ink) {
      return ink.x >= m.x0 && ink.x < m.x1 && ink.aboveEnd != 0 && m.y - ink.aboveEnd <= 2;
    });
    if (!letterClose) return true;
    // It lies below the baseline of the letters around it, with a clear row between, where only
    // descenders reach; the round bottom of an o lies on it. The baseline is where most strokes
    // of the letters nearby end (a stem on it, the side of an o a row above); lines of a box or of
    // other text in the line image are too far or too flat to count.
    const std::int32_t width = m.x1 - m.x0;
    std::map<std::int32_t, int> lowestRows;
    for (const Ink& ink : inks) {
      if (ink.x < m.x0 - 2 * width || ink.x >= m.x1 + 2 * width) continue;
      const bool underMark = ink.x >= m.x0 && ink.x < m.x1;
      if (underMark) {
        if (ink.aboveEnd != 0 && ink.aboveLength >= 2) ++lowestRows[ink.aboveEnd - 1];
      } else if (ink.lowest.length >= 2) {
        ++lowestRows[ink.lowest.y + ink.lowest.length - 1];
      }
    }
    // The lowest row above the mark that strokes of two columns or more end on.
    std::int32_t baseline = 0;
    bool found = false;
    for (const auto& [row, count] : lowestRows)
      if (count >= 2 && row <= m.y - 2) {
        baseline = row;
        found = true;
      }
    return !found || m.y - baseline > kMaxGapAbove;
  });
  return marks;
}

std::vector<bool> separateAccessMarks(std::span<const QArline> lines) {
  std::vector<bool> marks(lines.size(), false);
  std::vector<QRun> runs, hostRuns;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const QArline& line = lines[i];
    if (line.y1 - line.y0 != 1 || line.x1 - line.x0 > kMaxMarkWidth) continue;
    for (std::size_t h = 0; h < lines.size() && !marks[i]; ++h) {
      const QArline& host = lines[h];
      // The host's descenders may reach the mark's row.
      if (h == i || host.colour != line.colour || host.y0 >= line.y0 || host.y1 > line.y1 ||
          host.y1 + kMaxGapAbove < line.y0 ||
          host.x0 > line.x0 || host.x1 < line.x1 || line.x1 - line.x0 > maxMarkWidth(host))
        continue;
      hostRuns.clear();
      host.arle().toRuns(hostRuns);
      // The host's letters above the mark end a clear row or more above it, below the baseline
      // of the host's text or on it.
      if (line.y0 <= baselineOf(hostRuns) + 1) continue;
      const std::map<std::int32_t, std::int32_t> ends = inkEnds(hostRuns, line.y0);
      runs.clear();
      line.arle().toRuns(runs);
      std::vector<Column> columns;
      for (const QRun& r : runs) {
        const auto end = ends.find(r.x);
        columns.push_back({r.x, r.y, end != ends.end() && end->second < r.y});
      }
      const std::vector<AccessMark> found = marksOfColumns(columns, maxMarkWidth(host));
      marks[i] = found.size() == 1 && found.front().x0 == line.x0 && found.front().x1 == line.x1;
    }
  }
  return marks;
}

QArline withoutAccessMarks(const QArline& line, const std::vector<AccessMark>& marks) {
  std::vector<QRun> runs;
  line.arle().toRuns(runs);
  std::erase_if(runs, [&](const QRun& r) {
    return r.length == 1 && std::any_of(marks.begin(), marks.end(), [&](const AccessMark& m) {
             return r.y == m.y && r.x >= m.x0 && r.x < m.x1;
           });
  });
  return withRuns(line, std::move(runs));
}

std::size_t glyphsRead(const std::vector<PlacedUnit>& units, const std::vector<LineWord>& words,
                       const std::vector<AccessMark>& marks) {
  std::set<std::uint32_t> positions;
  for (const LineWord& word : words) {
    if (!word.read) continue;
    for (std::size_t k = word.unitsBegin; k < word.unitsEnd && k < units.size(); ++k) {
      const PlacedUnit& u = units[k];
      if (u.unit.character <= ' ') continue;  // blanks are placed, not read
      const bool markRead = u.unit.character == '_' && std::any_of(marks.begin(), marks.end(), [&](const AccessMark& m) {
                              return u.bx() < m.x1 && u.bx() + u.advance() > m.x0;
                            });
      if (!markRead) positions.insert(std::uint32_t{u.viewBegin});  // a copy: the field is packed
    }
  }
  return positions.size();
}

bool readOnMarks(const std::vector<PlacedUnit>& units, const std::vector<AccessMark>& marks) {
  return std::any_of(units.begin(), units.end(), [&](const PlacedUnit& u) {
    return u.unit.character == '_' && std::any_of(marks.begin(), marks.end(), [&](const AccessMark& m) {
             return u.bx() < m.x1 && u.bx() + u.advance() > m.x0;
           });
  });
}
