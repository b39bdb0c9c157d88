#include "capture/recognition/ars_set.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <unordered_map>
#include <vector>

#include "capture/patterns/arle_crc.h"
#include "capture/patterns/patterns_error.h"
#include "capture/recognition/test_zones.h"

namespace {

using test_zones::perforated;
using test_zones::rectangle;

TEST(BoxTest, Cases) {
  struct Case {
    const char* name;
    QArle arle;
    bool isBox;
  };
  Case cases[] = {
      {"solid 21 x 10", rectangle(0, 0, 21, 10), true},
      {"solid 20 x 10: too narrow", rectangle(0, 0, 20, 10), false},
      {"solid 21 x 9: too low", rectangle(0, 0, 21, 9), false},
      // Text columns crossed by six runs count as full although they hold few pixels.
      {"background with text, 6 runs per column", perforated(0, 0, 30, 12, 2, 28, 6), true},
      {"background with text, 5 runs per column", perforated(0, 0, 30, 12, 2, 28, 5), false},
  };
  for (Case& c : cases) EXPECT_EQ(boxTest(c.arle.bytes(), 0, 0).has_value(), c.isBox) << c.name;

  // A frame of one-pixel lines covers far too little of its area.
  std::vector<QRun> frame{{0, 0, 20}, {29, 0, 20}};
  for (int x = 1; x < 29; ++x) {
    frame.push_back({x, 0, 1});
    frame.push_back({x, 19, 1});
  }
  EXPECT_FALSE(boxTest(QArle::fromRuns(frame).bytes(), 0, 0).has_value());
}

TEST(BoxTest, RectangleSpansTheLastColumnIndexAndTheRowsFromTheHighestRun) {
  // Runs above the origin row: the first column starts lower than the second.
  std::vector<QRun> runs;
  runs.push_back({0, 5, 10});
  for (int x = 1; x < 25; ++x) runs.push_back({x, 3, 12});
  const QArle arle = QArle::fromRuns(runs);
  const std::optional<QBox> box = boxTest(arle.bytes(), 100, 50);
  ASSERT_TRUE(box.has_value());
  // Origin (100, 50) is the top of column 0; column 1 starts 2 rows higher. x1 is origin + last
  // column index (24), not + width.
  EXPECT_EQ(*box, (QBox{100, 48, 124, 60, true}));
}

TEST(QArsSet, SortsZonesIntoGlyphsBoxesAndWideZones) {
  QArsSet set(300, 200);
  ASSERT_EQ(set.boxes().size(), 2u);
  EXPECT_EQ(set.boxes()[0], (QBox{0, 0, 0, 0, false}));
  EXPECT_EQ(set.boxes()[1], (QBox{0, 0, 300, 200, true}));

  set.addZone(rectangle(10, 20, 39, 1), 0x112233);
  set.addZone(rectangle(10, 30, 40, 1), 0x112233);  // wide
  set.addZone(rectangle(1, 1, 51, 20), 0xFFFFFF);   // box

  ASSERT_EQ(set.zones().size(), 1u);
  const QZone& zone = set.zones()[0];
  EXPECT_EQ(zone.colour, 0x112233u);
  EXPECT_EQ(zone.x0(), 10);
  EXPECT_EQ(zone.y0(), 20);
  EXPECT_EQ(zone.x1(), 49);
  EXPECT_EQ(zone.y1(), 21);
  ASSERT_EQ(set.boxes().size(), 4u);
  EXPECT_EQ(set.boxes()[2], (QBox{1, 1, 51, 21, true}));
  EXPECT_EQ(set.boxes()[3], (QBox{0, 0, 53, 23, false}));  // the margin is clamped at 0
}

// One-column runs shorter than 31 rows (one byte each) are found by their byte: each length is
// classified once, the zones keep their places and extents, and every look-up is counted.
TEST(QArsSet, ShortRunsShareOneFlyPerLength) {
  QArsSet set(100, 100);
  const struct {
    int x, y, length;
  } runs[] = {{1, 2, 1}, {9, 40, 30}, {3, 4, 1}, {7, 8, 30}, {5, 6, 31}, {2, 60, 31}};
  for (const auto& r : runs) {
    QArle run = rectangle(r.x, r.y, 1, r.length);
    set.addZone(run, 0);
  }
  EXPECT_EQ(set.fly()->size(), 3u);  // lengths 1, 30 and 31 (two bytes)
  ASSERT_EQ(set.zones().size(), std::size(runs));
  for (std::size_t i = 0; i < std::size(runs); ++i) {
    const QZone& zone = set.zones()[i];
    EXPECT_EQ((std::array{zone.x0(), zone.y0(), zone.x1(), zone.y1()}),
              (std::array{runs[i].x, runs[i].y, runs[i].x + 1, runs[i].y + runs[i].length}))
        << i;
    EXPECT_TRUE(std::ranges::equal(zone.bytes(), zone.fly->bytes())) << i;
  }
  EXPECT_EQ(set.zones()[0].fly, set.zones()[2].fly);
  EXPECT_EQ(set.zones()[1].fly, set.zones()[3].fly);
  EXPECT_EQ(set.zones()[4].fly, set.zones()[5].fly);
  EXPECT_EQ(set.fly()->lookedUpBytes(), 1u + 1 + 1 + 1 + 2 + 2);
}

TEST(QArsSet, IdenticalZonesShareOneFly) {
  QArsSet set(100, 100);
  QArle first = rectangle(5, 5, 3, 8);
  QArle second = rectangle(50, 60, 3, 8);
  set.addZone(first, 0);
  set.addZone(second, 0x0000FF);
  EXPECT_FALSE(second.isEmpty());  // known image: the bytes stay with the scanner
  ASSERT_EQ(set.zones().size(), 2u);
  EXPECT_EQ(set.zones()[0].fly, set.zones()[1].fly);
  EXPECT_EQ(set.fly()->size(), 1u);
  EXPECT_EQ(set.zones()[1].x0(), 50);
  EXPECT_EQ(set.zones()[1].y0(), 60);

  // The same image as a box: classified once, but each place gets its own boxes.
  QArle boxA = rectangle(0, 30, 30, 12);
  QArle boxB = rectangle(40, 70, 30, 12);
  set.addZone(boxA, 0xFFFFFF);
  set.addZone(boxB, 0xFFFFFF);
  EXPECT_EQ(set.fly()->size(), 2u);
  ASSERT_EQ(set.boxes().size(), 6u);
  EXPECT_EQ(set.boxes()[4], (QBox{40, 70, 69, 82, true}));
}

TEST(QArsSet, KeepsItsOwnCopyOfABorrowedZone) {
  // The scanner lends each zone's bytes from one buffer that the next zone overwrites.
  QArle owned = rectangle(5, 5, 3, 8);
  std::vector<std::uint8_t> buffer(owned.begin(), owned.end());
  QArsSet set(100, 100);
  QArle lent = QArle::borrowed(buffer.data(), buffer.data() + buffer.size(), 5, 5);
  set.addZone(lent, 0);
  std::fill(buffer.begin(), buffer.end(), std::uint8_t{0x1F});
  ASSERT_EQ(set.zones().size(), 1u);
  EXPECT_TRUE(set.zones()[0].fly->arle.equals(owned));
}

TEST(QArsSet, KeepsEveryZoneImageWhateverItsSize) {
  // Small images share blocks of the set's storage and large ones get their own; each record
  // must keep its own bytes however the zones before and after it were stored.
  std::vector<QArle> images;
  for (int i = 0; i < 3000; ++i) {
    const bool large = i % 500 == 7;  // 60 columns of 9,000 pixels: more bytes than a quarter block
    images.push_back(large ? rectangle(0, 0, 60, 9000 + i) : rectangle(0, 0, 1 + i % 30, 1 + i / 30));
  }
  QArsSet set(10000, 10000);
  std::vector<std::uint8_t> lent;
  for (const QArle& image : images) {
    lent.assign(image.begin(), image.end());
    set.addZone(QArle::borrowed(lent.data(), lent.data() + lent.size(), 0, 0), 0);
    std::fill(lent.begin(), lent.end(), std::uint8_t{0x1F});
  }
  ASSERT_EQ(set.fly()->size(), images.size());
  std::unordered_map<std::uint32_t, const QFlyRecord*> byCrc;
  for (const QFlyRecord* r = set.fly()->front(); r; r = QFly::next(r)) byCrc[r->crc] = r;
  for (std::size_t i = 0; i < images.size(); ++i) {
    const QFlyRecord* record = byCrc[arleCrc(images[i].bytes())];
    ASSERT_NE(record, nullptr) << i;
    ASSERT_TRUE(record->arle.equals(images[i])) << i;
    EXPECT_NE(record->arle.begin(), lent.data()) << i;
  }
  set.releaseZones();
  EXPECT_EQ(set.fly(), nullptr);
}

// Sibling boxes A and D, a box B inside A, each with its Off margin.
class BoxMapTest : public ::testing::Test {
 protected:
  void SetUp() override {
    QArle b = rectangle(20, 20, 31, 20);   // {20, 20, 50, 40}, added first: sorting must fix the order
    QArle a = rectangle(10, 10, 101, 50);  // {10, 10, 110, 60}
    QArle d = rectangle(130, 10, 51, 50);  // {130, 10, 180, 60}
    set.addZone(b, 0xFFFFFF);
    set.addZone(a, 0xEEEEEE);
    set.addZone(d, 0xDDDDDD);
    set.sortBoxes();
    set.buildBoxMap();
  }
  int indexOf(const QBox& box) const {
    for (std::size_t i = 0; i < set.boxes().size(); ++i)
      if (set.boxes()[i] == box) return int(i);
    return -1;
  }
  int zoneBox(std::int32_t x0, std::int32_t y0, std::int32_t x1, std::int32_t y1) {
    fly.top = 0;
    fly.bottom = y1 - y0;
    fly.width = x1 - x0;
    return set.boxOf(QZone{&fly, 0, x0, y0});
  }
  QArsSet set{200, 100};
  QZoneFly fly;
};

TEST_F(BoxMapTest, BoxesAreSortedByFallingArea) {
  const std::vector<QBox>& boxes = set.boxes();
  ASSERT_EQ(boxes.size(), 8u);
  for (std::size_t i = 3; i < boxes.size(); ++i) EXPECT_GE(boxes[i - 1].area(), boxes[i].area()) << i;
  EXPECT_EQ(boxes[2], (QBox{8, 8, 112, 62, false}));
  EXPECT_EQ(boxes[3], (QBox{10, 10, 110, 60, true}));
}

TEST_F(BoxMapTest, EachPointGetsTheSmallestBoxAroundIt) {
  const int a = indexOf({10, 10, 110, 60, true});
  const int aMargin = indexOf({8, 8, 112, 62, false});
  const int b = indexOf({20, 20, 50, 40, true});
  const int bMargin = indexOf({18, 18, 52, 42, false});
  const int d = indexOf({130, 10, 180, 60, true});
  struct Case {
    std::int32_t x, y;
    int box;
  };
  const Case cases[] = {
      {0, 0, 1},         {7, 30, 1},         {8, 8, aMargin},    {9, 59, aMargin}, {10, 10, a},
      {109, 59, a},      {110, 59, aMargin}, {111, 61, aMargin}, {112, 62, 1},     {17, 30, a},
      {18, 18, bMargin}, {19, 19, bMargin},  {20, 20, b},        {49, 39, b},      {50, 39, bMargin},
      {51, 41, bMargin}, {52, 42, a},        {130, 10, d},       {179, 59, d},     {199, 99, 1},
  };
  for (const Case& c : cases) {
    // A one-pixel zone at the point has both corners there.
    EXPECT_EQ(zoneBox(c.x, c.y, c.x + 1, c.y + 1), c.box) << c.x << "/" << c.y;
  }
}

TEST_F(BoxMapTest, ZonesAcrossBoxEdgesGoToTheBoxThatHoldsThemOrToBoxZero) {
  const int a = indexOf({10, 10, 110, 60, true});
  const int aMargin = indexOf({8, 8, 112, 62, false});
  struct Case {
    const char* name;
    std::int32_t x0, y0, x1, y1;
    int box;
  };
  const Case cases[] = {
      {"inside A, ending in B", 15, 15, 25, 25, a},        {"starting in B, ending in A", 45, 30, 55, 35, a},
      {"from A out into the bitmap", 105, 30, 115, 35, 1}, {"from the margin into A", 9, 30, 15, 35, aMargin},
      {"from A into its sibling D", 100, 20, 135, 30, 0},
  };
  for (const Case& c : cases) EXPECT_EQ(zoneBox(c.x0, c.y0, c.x1, c.y1), c.box) << c.name;
}

TEST(QArsSet, WithoutBoxesEveryZoneBelongsToTheWholeBitmap) {
  QArsSet set(64, 32);
  QArle glyph = rectangle(60, 20, 4, 12);  // touches the right and bottom edges
  set.addZone(glyph, 0);
  set.sortBoxes();
  set.buildBoxMap();
  EXPECT_EQ(set.boxOf(set.zones()[0]), 1);
}

}  // namespace
