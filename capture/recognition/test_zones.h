#pragma once

// Zone arles for the zone set and line stage tests, built from runs the way the scanner would
// hand them over, and line images drawn as text for the readers' tests.
#include <cstdint>
#include <string>
#include <vector>

#include "capture/patterns/arle.h"
#include "capture/recognition/arline.h"

namespace test_zones {

// A line image drawn as text, '#' for ink, row 0 on top, at the bitmap's top-left.
inline QArline lineOf(const std::vector<std::string>& rows) {
  std::vector<QRun> runs;
  std::int32_t x1 = 0;
  for (std::size_t x = 0; x < rows.front().size(); ++x)
    for (std::size_t y = 0; y < rows.size(); ++y) {
      if (rows[y][x] != '#') continue;
      if (y > 0 && rows[y - 1][x] == '#')
        ++runs.back().length;
      else
        runs.push_back({std::int32_t(x), std::int32_t(y), 1});
      x1 = std::int32_t(x) + 1;
    }
  QArline line;
  line.x1 = x1;
  line.y1 = std::int32_t(rows.size());
  return withRuns(line, std::move(runs));
}

// A filled rectangle [x0, x0 + width) x [y0, y0 + height).
inline QArle rectangle(int x0, int y0, int width, int height) {
  std::vector<QRun> runs;
  for (int x = x0; x < x0 + width; ++x) runs.push_back(QRun{x, y0, height});
  return QArle::fromRuns(std::move(runs));
}

// A rectangle whose columns [holeFrom, holeTo) (relative to x0) are cut by `runs` runs of one
// pixel each on every other row: a background crossed by text.
inline QArle perforated(int x0, int y0, int width, int height, int holeFrom, int holeTo, int runs) {
  std::vector<QRun> all;
  for (int x = 0; x < width; ++x) {
    if (x >= holeFrom && x < holeTo) {
      for (int k = 0; k < runs; ++k) all.push_back(QRun{x0 + x, y0 + 2 * k, 1});
      // the last run reaches the bottom so that the height stays the same
      all.back().length = height - 2 * (runs - 1);
    } else {
      all.push_back(QRun{x0 + x, y0, height});
    }
  }
  return QArle::fromRuns(std::move(all));
}

}  // namespace test_zones
