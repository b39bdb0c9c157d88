#pragma once

// Zone arles for the zone set and line stage tests, built from runs the way the scanner would
// hand them over.
#include <cstdint>
#include <vector>

#include "capture/patterns/arle.h"

namespace test_zones {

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
