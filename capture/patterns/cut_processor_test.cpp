#include "capture/patterns/cut_processor.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <tuple>

namespace {

struct Zone {
  std::vector<std::uint8_t> bytes;
  int x, y;
  std::uint32_t colour;
  bool operator==(const Zone&) const = default;
};

std::vector<Zone> scan(const QBitmap& bitmap, CutFilter filter = kAllPixels) {
  std::vector<Zone> zones;
  CutProcessor::scan(bitmap, filter, [&](QArle& arle, std::uint32_t colour) {
    zones.push_back({{arle.begin(), arle.end()}, arle.originX(), arle.originY(), colour});
  });
  return zones;
}

// A bitmap from rows of characters, each character a colour from `palette`.
QBitmap draw(const std::vector<std::string>& rows, const std::string& keys,
             const std::vector<std::uint32_t>& palette) {
  QBitmap bitmap;
  bitmap.create(3, int(rows[0].size()), int(rows.size()));
  bitmap.clear(0);
  for (int y = 0; y < int(rows.size()); ++y)
    for (int x = 0; x < int(rows[0].size()); ++x) bitmap.setColour(x, y, palette[keys.find(rows[y][x])]);
  return bitmap;
}

// The zones as a flood fill sees them: 8-connected pixels whose colours agree in the upper four
// bits of each channel, each zone's runs in an arle, emitted in the order the scanner promises
// (row after the zone's last row, then the rightmost pixel of that row), reported with the
// colour of the top pixel of that pixel's run.
std::vector<Zone> floodFillZones(const QBitmap& bitmap) {
  const int w = bitmap.width(), h = bitmap.height();
  auto key = [&](int x, int y) { return bitmap.colour(x, y) & 0xF0F0F0; };
  std::vector<int> label(std::size_t(w) * h, -1);
  struct Found {
    int completionRow, completionColumn;
    Zone zone;
  };
  std::vector<Found> found;
  for (int y0 = 0; y0 < h; ++y0)
    for (int x0 = 0; x0 < w; ++x0) {
      if (label[std::size_t(y0) * w + x0] >= 0) continue;
      const int id = int(found.size());
      std::vector<std::pair<int, int>> stack{{x0, y0}}, pixels;
      label[std::size_t(y0) * w + x0] = id;
      while (!stack.empty()) {
        auto [x, y] = stack.back();
        stack.pop_back();
        pixels.push_back({x, y});
        for (int dy = -1; dy <= 1; ++dy)
          for (int dx = -1; dx <= 1; ++dx) {
            const int nx = x + dx, ny = y + dy;
            if (nx < 0 || ny < 0 || nx >= w || ny >= h || label[std::size_t(ny) * w + nx] >= 0) continue;
            if (key(nx, ny) != key(x0, y0)) continue;
            label[std::size_t(ny) * w + nx] = id;
            stack.push_back({nx, ny});
          }
      }
      std::vector<QRun> runs;
      int lastRow = -1, lastColumn = -1;
      for (auto [x, y] : pixels) {
        if (y > lastRow || (y == lastRow && x > lastColumn)) lastRow = y, lastColumn = x;
        if (y > 0 && label[std::size_t(y - 1) * w + x] == id) continue;  // not a run top
        int length = 1;
        while (y + length < h && label[std::size_t(y + length) * w + x] == id) ++length;
        runs.push_back({x, y, length});
      }
      int top = lastRow;
      while (top > 0 && label[std::size_t(top - 1) * w + lastColumn] == id) --top;
      const QArle arle = QArle::fromRuns(runs);
      found.push_back(
          {lastRow + 1,
           lastColumn,
           {{arle.begin(), arle.end()}, arle.originX(), arle.originY(), bitmap.colour(lastColumn, top)}});
    }
  std::sort(found.begin(), found.end(), [](const Found& a, const Found& b) {
    return std::tie(a.completionRow, a.completionColumn) < std::tie(b.completionRow, b.completionColumn);
  });
  std::vector<Zone> zones;
  for (const Found& f : found) zones.push_back(f.zone);
  return zones;
}

TEST(CutProcessor, OneColourIsOneZoneWithOneCutPerColumn) {
  const QBitmap bitmap = draw({"aaaa", "aaaa", "aaaa"}, "a", {0x336699});
  const std::vector<Zone> zones = scan(bitmap);
  ASSERT_EQ(zones.size(), 1u);
  EXPECT_EQ(zones[0].bytes, (std::vector<std::uint8_t>{0x03, 0xA3, 0x03, 0xA3, 0x03, 0xA3, 0x03}));
  EXPECT_EQ(zones[0].colour, 0x336699u);
}

TEST(CutProcessor, ConnectivityAndColourEquivalence) {
  // Diagonal neighbours join; pixels that meet only through another colour do not.
  const QBitmap diagonal = draw({"a.", ".a"}, "a.", {0x000000, 0xFFFFFF});
  const std::vector<Zone> d = scan(diagonal);
  ASSERT_EQ(d.size(), 2u);  // the two white pixels touch diagonally as well
  const QBitmap apart = draw({"a.a"}, "a.", {0x000000, 0xFFFFFF});
  EXPECT_EQ(scan(apart).size(), 3u);

  // 0x10203F differs from 0x102030 in the lower four bits of blue only: one zone.
  const QBitmap near = draw({"ab", "ba"}, "ab", {0x102030, 0x10203F});
  const std::vector<Zone> n = scan(near);
  ASSERT_EQ(n.size(), 1u);
  // The zone reports the colour of the top pixel of the cut that completed it (column 1).
  EXPECT_EQ(n[0].colour, 0x10203Fu);
}

TEST(CutProcessor, UShapeIsEmittedOnceAfterItsBottomRow) {
  const QBitmap bitmap = draw({"#..#", "#..#", "####", "...."}, "#.", {0x000000, 0xFFFFFF});
  const std::vector<Zone> zones = scan(bitmap);
  // The inside completes in row 2, the U in row 3, the white below it at the bottom.
  ASSERT_EQ(zones.size(), 3u);
  EXPECT_EQ(zones[1].colour, 0u);
  std::vector<QRun> runs;
  QArle::copyOf(zones[1].bytes, zones[1].x, zones[1].y).toRuns(runs);
  EXPECT_EQ(runs, (std::vector<QRun>{{0, 0, 3}, {1, 2, 1}, {2, 2, 1}, {3, 0, 3}}));
  EXPECT_EQ(zones, floodFillZones(bitmap));
}

TEST(CutProcessor, BlackFilter) {
  const QBitmap bitmap = draw({"#.g#", "#.g#", "..##"}, "#.g", {0x000000, 0xFFFFFF, 0x808080});
  const std::vector<Zone> zones = scan(bitmap, kExactlyBlack);
  ASSERT_EQ(zones.size(), 2u);
  for (const Zone& z : zones) EXPECT_EQ(z.colour, 0u);
  EXPECT_EQ(zones[0].x, 0);  // the left bar, completed in row 2
  EXPECT_EQ(zones[1].x, 2);  // the bottom pair joined to the top-right pixel, open at the bottom
  const QBitmap white = draw({".g", "g."}, "#.g", {0x000000, 0xFFFFFF, 0x808080});
  EXPECT_TRUE(scan(white, kExactlyBlack).empty());
}

TEST(CutProcessor, MatchesAFloodFillOnRandomPictures) {
  std::mt19937 rng(2026);
  // Colours that agree in the upper four bits in pairs, so equivalence is exercised too.
  const std::uint32_t colours[] = {0x000000, 0x0F0F0F, 0xFFFFFF, 0xF0F5FA, 0x3366CC, 0x3A6BC1};
  for (int round = 0; round < 200; ++round) {
    const int w = 1 + int(rng() % 40), h = 1 + int(rng() % 30);
    const int palette = 2 + int(rng() % 5);
    QBitmap bitmap;
    bitmap.create(3, w, h);
    bitmap.clear(0);
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        // Mostly copy a neighbour, so zones get shapes and not only single pixels.
        const int choice = int(rng() % 10);
        std::uint32_t c = colours[rng() % palette];
        if (choice < 4 && y > 0)
          c = bitmap.colour(x, y - 1);
        else if (choice < 8 && x > 0)
          c = bitmap.colour(x - 1, y);
        bitmap.setColour(x, y, c);
      }
    ASSERT_EQ(scan(bitmap), floodFillZones(bitmap)) << "round " << round << " " << w << "x" << h;
  }
}

TEST(CutProcessor, RefusesOtherDepths) {
  QBitmap bitmap;
  bitmap.create(4, 2, 2);
  EXPECT_THROW(scan(bitmap), std::exception);
}

}  // namespace
