#include "capture/recognition/arline.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <random>
#include <vector>

#include "capture/general/expect_assertion.h"
#include "capture/patterns/bitmap.h"
#include "capture/patterns/patterns_error.h"
#include "capture/patterns/cut_processor.h"
#include "capture/recognition/ars_set.h"
#include "capture/recognition/test_zones.h"

namespace {

using test_zones::rectangle;

std::vector<QLine> asVector(const std::list<QLine>& hills) {
  return {hills.begin(), hills.end()};
}

TEST(Hills, FollowTheProfileFromValleyToValley) {
  const std::vector<std::int32_t> profile{0, 0, 7, 14, 14, 7, 0, 0, 0, 5, 10, 5, 0, 0};
  // The second hill starts where the first one ends, in the valley; each floor is the first row
  // of the flat bottom.
  EXPECT_EQ(asVector(findHills(profile)),
            (std::vector<QLine>{{2, 4, 6, 8, 7, 14, 0}, {8, 10, 12, 13, 0, 10, 0}}));
  EXPECT_TRUE(findHills(std::vector<std::int32_t>(6, 0)).empty());
  EXPECT_TRUE(findHills({}).empty());
}

TEST(Hills, TinyHillsAreAbsorbedAcrossTheNarrowerGap) {
  struct Case {
    const char* name;
    std::vector<QLine> before;
    std::vector<QLine> after;
  };
  const Case cases[] = {
      {"two-row dot just above a line goes down into it",
       {{37, 38, 39, 40, 0, 50, 0}, {40, 45, 52, 60, 0, 84, 0}},
       {{37, 45, 52, 60, 0, 84, 0}}},
      {"two-row dot four rows above",
       {{30, 31, 32, 36, 0, 50, 0}, {36, 45, 52, 60, 0, 84, 0}},
       {{30, 45, 52, 60, 0, 84, 0}}},
      {"two-row dot five rows above stays",
       {{30, 31, 32, 37, 0, 50, 0}, {37, 45, 52, 60, 0, 84, 0}},
       {{30, 31, 32, 37, 0, 50, 0}, {37, 45, 52, 60, 0, 84, 0}}},
      {"one-row first hill two rows above",
       {{30, 30, 31, 33, 50, 50, 0}, {33, 45, 52, 60, 0, 84, 0}},
       {{30, 45, 52, 60, 50, 84, 0}}},
      {"one-row first hill three rows above stays",
       {{30, 30, 31, 34, 50, 50, 0}, {34, 45, 52, 60, 0, 84, 0}},
       {{30, 30, 31, 34, 50, 50, 0}, {34, 45, 52, 60, 0, 84, 0}}},
      {"a hill more than twice as high as its neighbour stays",
       {{37, 38, 39, 40, 0, 169, 0}, {40, 45, 52, 60, 0, 84, 0}},
       {{37, 38, 39, 40, 0, 169, 0}, {40, 45, 52, 60, 0, 84, 0}}},
      {"a caret's end above an i's dot: the dot's hill, tiny by its own rows, takes it down into the line",
       {{6, 7, 8, 8, 0, 50, 0}, {8, 9, 10, 10, 25, 70, 40}, {10, 14, 18, 18, 40, 584, 79}},
       {{6, 14, 18, 18, 0, 584, 79}}},
      {"a three-row hill stays",
       {{36, 38, 39, 40, 10, 50, 0}, {40, 45, 52, 60, 0, 84, 0}},
       {{36, 38, 39, 40, 10, 50, 0}, {40, 45, 52, 60, 0, 84, 0}}},
      {"two rows of ink below an empty row go down into the line",
       {{36, 38, 39, 40, 0, 50, 0}, {40, 45, 52, 60, 0, 84, 0}},
       {{36, 45, 52, 60, 0, 84, 0}}},
      {"the dots of a tab's i after a speck on the box's top row go down into the line",
       {{0, 0, 1, 2, 50, 50, 0}, {2, 4, 5, 5, 0, 131, 52}, {5, 8, 12, 17, 52, 378, 0}},
       {{0, 8, 12, 17, 50, 378, 0}}},
      {"three rows of ink below an empty row stay",
       {{35, 38, 39, 40, 0, 50, 0}, {40, 45, 52, 60, 0, 84, 0}},
       {{35, 38, 39, 40, 0, 50, 0}, {40, 45, 52, 60, 0, 84, 0}}},
      {"closer to the line above: the line above goes into it, with its higher peak",
       {{0, 5, 10, 11, 0, 90, 0}, {11, 12, 13, 20, 0, 40, 0}, {20, 25, 30, 40, 0, 90, 0}},
       {{0, 5, 13, 20, 0, 90, 0}, {20, 25, 30, 40, 0, 90, 0}}},
      {"equal gaps: the later neighbour wins",
       {{0, 5, 10, 12, 0, 90, 0}, {12, 13, 14, 16, 0, 40, 0}, {16, 25, 30, 40, 0, 90, 0}},
       {{0, 5, 10, 12, 0, 90, 0}, {12, 25, 30, 40, 0, 90, 0}}},
  };
  for (const Case& c : cases) {
    std::list<QLine> hills(c.before.begin(), c.before.end());
    absorbTinyHills(hills);
    EXPECT_EQ(asVector(hills), c.after) << c.name;
  }
}

TEST(Hills, OverlappingLinesAreUnited) {
  struct Case {
    const char* name;
    QLine p;
    bool united;
  };
  const QLine next{12, 18, 25, 30, 30, 50, 0};
  const Case cases[] = {
      {"high valley, close", {0, 5, 10, 12, 0, 100, 30}, true},
      {"valley 20 above the start, lower peak three valleys up", {0, 5, 10, 12, -10, 100, 10}, true},
      {"gap of 4 rows", {0, 5, 10, 14, 0, 100, 30}, false},
      {"valley only 19 above the start", {0, 5, 10, 12, 0, 100, 19}, false},
      {"lower peak more than three valleys above the start", {0, 5, 10, 12, -20, 100, 0}, false},
      {"together 40 rows or more", {-15, 5, 10, 12, 0, 100, 30}, false},
  };
  for (const Case& c : cases) {
    std::list<QLine> hills{c.p, next};
    uniteAdjacentLines(hills);
    if (c.united)
      EXPECT_EQ(asVector(hills), (std::vector<QLine>{{c.p.start, 5, 25, 30, c.p.startValue, 100, 0}}))
          << c.name;
    else
      EXPECT_EQ(hills.size(), 2u) << c.name;
  }
}

// Owns the fly records behind hand-made zones.
class Zones {
 public:
  const QZone* add(std::int32_t x, std::int32_t y, std::int32_t width, std::int32_t height,
                   std::uint32_t colour = 0) {
    auto fly = std::make_unique<QZoneFly>();
    fly->top = 0;
    fly->bottom = height;
    fly->width = width;
    zones_.push_back(std::make_unique<QZone>(QZone{fly.get(), colour, x, y}));
    flies_.push_back(std::move(fly));
    pointers_.push_back(zones_.back().get());
    return pointers_.back();
  }
  std::span<const QZone* const> all() const { return pointers_; }

 private:
  std::vector<std::unique_ptr<QZoneFly>> flies_;
  std::vector<std::unique_ptr<QZone>> zones_;
  std::vector<const QZone*> pointers_;
};

TEST(LineMap, OneLineOfGlyphsMapsItsRowsToTheRowBelowIt) {
  Zones zones;
  for (int x = 0; x < 50; x += 10) zones.add(x, 10, 5, 12);
  const std::vector<std::int32_t> profile = lineProfile(zones.all(), 0, 50);
  ASSERT_EQ(profile.size(), 52u);
  EXPECT_EQ(profile[9], 0);
  EXPECT_EQ(profile[10], 35);  // five trapezoids of 100 / 13 = 7
  EXPECT_EQ(profile[16], 210);
  EXPECT_EQ(profile[22], 0);
  const QLineMap map(zones.all(), 0, 50);
  for (int y = 0; y < 50; ++y) EXPECT_EQ(map.lineOf(y), y >= 10 && y < 22 ? 22 : 0) << y;
  EXPECT_EQ(map.lineOf(-5), 0);
  EXPECT_EQ(map.lineOf(60), 0);
}

TEST(LineMap, TallZonesAndZonesOutsideTheBoxAddNothing) {
  Zones zones;
  zones.add(0, 10, 3, 39);  // h = 40
  zones.add(10, 2, 3, 10);  // sticks out above the box
  zones.add(20, 91, 3, 8);  // d = 95: reaches the end of the box
  const std::vector<std::int32_t> profile = lineProfile(zones.all(), 5, 100);
  for (std::int32_t value : profile) EXPECT_EQ(value, 0);

  Zones kept;
  kept.add(0, 10, 3, 38);  // h = 39 counts
  EXPECT_EQ(lineProfile(kept.all(), 5, 60)[5], 2);
}

// A message box's two lines beside its icon (the dialog corpus's notepad-create read "le?"
// only: its lines and the icon between them made one hill). The icon is a gradient: specks of
// one pixel, each colour its own or shared by a few zones, and its rows alternate in width
// (the bumps of such a profile unite into the lines). Such a patch of 128 pixels or more adds
// nothing; a smaller one, or one of colours that more zones share (the shades of smoothed
// glyphs), still fills the gap.
TEST(LineMap, APicturePatchBesideTextDoesNotJoinTheLines) {
  struct Case {
    const char* name;
    std::int32_t width;     // of the patch, 30 rows tall, every other row half as wide
    std::uint32_t colours;  // distinct colours of its specks, in turn
    bool linesApart;
  };
  const Case cases[] = {
      {"patch of 675 specks, each its own colour", 30, 675, true},
      {"patch of 675 specks, three of each colour", 30, 225, true},
      {"patch of 90 specks", 4, 90, false},
      {"patch of 675 specks, four or five of each colour", 30, 168, false},
  };
  for (const Case& c : cases) {
    Zones zones;
    for (std::int32_t x = 60; x < 200; x += 8) {
      zones.add(x, 10, 6, 9);  // the first line, rows 10..18
      zones.add(x, 36, 6, 9);  // the second, rows 36..44
    }
    std::uint32_t k = 0;
    for (std::int32_t y = 12; y < 42; ++y)
      for (std::int32_t x = 14; x < 14 + (y % 2 ? c.width : c.width / 2); ++x)
        zones.add(x, y, 1, 1, 0x100000 + k++ % c.colours);
    const QLineMap map(zones.all(), 0, 80);
    // Apart: the rows between the lines belong to no line.
    EXPECT_EQ(map.lineOf(27) == 0 && map.lineOf(14) != map.lineOf(40), c.linesApart) << c.name;
    if (c.linesApart) {
      EXPECT_NE(map.lineOf(14), 0) << c.name;
      EXPECT_NE(map.lineOf(40), 0) << c.name;
    }
  }
}

TEST(LineMap, RowsOutsideTheBoxReadTheEdgeEntries) {
  std::list<QLine> hills{{0, 3, 8, 20, 10, 50, 0}};
  const QLineMap map(hills, 100, 120);
  EXPECT_EQ(map.lineOf(90), 8);
  EXPECT_EQ(map.lineOf(107), 8);
  EXPECT_EQ(map.lineOf(108), 0);
  EXPECT_EQ(map.lineOf(130), 0);
  std::list<QLine> pastEnd{{21, 22, 23, 24, 0, 50, 0}};
  EXPECT_ASSERTION(QLineMap(pastEnd, 100, 120));
}

TEST(Rearle, MergesArlesAtTheirOrigins) {
  const QArle a = rectangle(10, 5, 2, 3);
  const QArle b = rectangle(11, 9, 3, 2);
  Rearle rearle;
  rearle.add(b);
  rearle.add(a);
  const QArle merged = rearle.build();
  const QArle expected = QArle::fromRuns({{10, 5, 3}, {11, 5, 3}, {11, 9, 2}, {12, 9, 2}, {13, 9, 2}});
  EXPECT_TRUE(merged.equals(expected));
  EXPECT_EQ(merged.originX(), 10);
  EXPECT_EQ(merged.originY(), 5);
  EXPECT_ASSERTION(rearle.build());
  EXPECT_ASSERTION(rearle.add(a));
  rearle.clear();
  rearle.add(a);
  EXPECT_TRUE(rearle.build().equals(a));
}

TEST(IsRegular, LongPeriodicStretchesAreNotText) {
  auto periodic = [](std::size_t length, std::vector<std::uint8_t> pattern) {
    std::vector<std::uint8_t> bytes{0x05, 0x83};
    for (std::size_t i = 0; i < length; ++i) bytes.push_back(pattern[i % pattern.size()]);
    bytes.push_back(0x07);
    return bytes;
  };
  struct Case {
    const char* name;
    std::vector<std::uint8_t> bytes;
    bool regular;
  };
  const Case cases[] = {
      {"dotted rule: 50 bytes of period 2", periodic(50, {0x82, 0x01}), false},
      {"period 2, 40 repeats", periodic(42, {0x82, 0x01}), false},
      {"period 2, 39 repeats", periodic(41, {0x82, 0x01}), true},
      {"period 4, 80 repeats", periodic(84, {0x82, 0x01, 0x41, 0x02}), false},
      {"period 4, 79 repeats", periodic(83, {0x82, 0x01, 0x41, 0x02}), true},
      {"text-like bytes", {0x0C, 0xC0, 0x02, 0x44, 0x03, 0xAB, 0x0C, 0x83, 0x2A, 0x01, 0x47, 0x05}, true},
      {"empty", {}, true},
  };
  for (const Case& c : cases) EXPECT_EQ(isRegular(c.bytes), c.regular) << c.name;
}

// Two lines of text on the bitmap, one with a word in another colour, an i-dot, a tall bar and
// a box with a line of its own.
TEST(BuildLines, GroupsZonesByBoxLineAndColour) {
  QArsSet set(200, 100);
  auto add = [&set](QArle arle, std::uint32_t colour) { set.addZone(arle, colour); };
  add(rectangle(100, 5, 91, 30), 0xFFFFFF);  // box {100, 5, 190, 35}
  for (int x = 10; x < 40; x += 10) add(rectangle(x, 10, 3, 12), 0x000000);
  add(rectangle(40, 10, 3, 12), 0xFF0000);
  add(rectangle(120, 10, 3, 12), 0x000000);  // inside the box
  add(rectangle(10, 40, 3, 12), 0x000000);
  add(rectangle(21, 38, 1, 1), 0x000000);  // the dot of an i, one empty row above the stem
  add(rectangle(20, 40, 3, 12), 0x000000);
  add(rectangle(150, 50, 3, 45), 0x000000);  // too tall for a line, on no line: dropped
  add(rectangle(99, 20, 2, 2), 0x000000);    // in the box's Off margin: dropped
  buildLines(set);

  EXPECT_TRUE(set.zones().empty());
  EXPECT_EQ(set.fly(), nullptr);
  const std::vector<QArline>& lines = set.arlines();
  ASSERT_EQ(lines.size(), 4u);
  struct Expected {
    std::int32_t x0, y0, x1, y1;
    std::uint32_t colour;
    std::int32_t boxY0, line;
  };
  const Expected expected[] = {
      {10, 10, 33, 22, 0x000000, 0, 22},
      {40, 10, 43, 22, 0xFF0000, 0, 22},
      {10, 38, 23, 52, 0x000000, 0, 52},
      {120, 10, 123, 22, 0x000000, 5, 17},
  };
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const QArline& line = lines[i];
    const Expected& e = expected[i];
    EXPECT_EQ(line.x0, e.x0) << i;
    EXPECT_EQ(line.y0, e.y0) << i;
    EXPECT_EQ(line.x1, e.x1) << i;
    EXPECT_EQ(line.y1, e.y1) << i;
    EXPECT_EQ(line.colour, e.colour) << i;
    EXPECT_EQ(line.boxY0, e.boxY0) << i;
    EXPECT_EQ(line.line, e.line) << i;
    EXPECT_EQ(line.originX, e.x0) << i;
  }
  // The box's line lies on the same bitmap row as the first line: the driver joins them.
  EXPECT_EQ(lines[3].bitmapRow(), lines[0].bitmapRow());
  EXPECT_EQ(set.boxes()[std::size_t(lines[3].box)], (QBox{100, 5, 190, 35, true}));

  std::vector<QRun> runs;
  for (int x = 10; x < 13; ++x) runs.push_back({x, 40, 12});
  runs.push_back({21, 38, 1});
  for (int x = 20; x < 23; ++x) runs.push_back({x, 40, 12});
  EXPECT_TRUE(lines[2].arle().equals(QArle::fromRuns(runs)));
  EXPECT_EQ(lines[2].originY, 40);
}

void fill(QBitmap& bitmap, int x0, int y0, int x1, int y1, std::uint32_t colour) {
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x) bitmap.setColour(x, y, colour);
}

// The scanner's zones of a drawn picture: a white text field on a grey window with dark text in
// it, and a word beside the field on the window itself.
TEST(BuildLines, LinesOfAScannedPicture) {
  QBitmap bitmap;
  bitmap.create(3, 200, 60);
  bitmap.clear(0xC0);
  fill(bitmap, 20, 10, 150, 40, 0xFFFFFF);
  fill(bitmap, 30, 20, 32, 30, 0x000000);  // l
  fill(bitmap, 40, 20, 42, 30, 0x000000);  // l
  fill(bitmap, 50, 18, 52, 19, 0x000000);  // i: the dot, one empty row, the stem
  fill(bitmap, 50, 20, 52, 30, 0x000000);
  fill(bitmap, 60, 20, 62, 30, 0xC00000);    // a red letter on the same line
  fill(bitmap, 170, 20, 172, 30, 0x000000);  // beside the field

  QArsSet set(bitmap.width(), bitmap.height());
  CutProcessor::scan(bitmap, kAllPixels,
                     [&set](QArle& arle, std::uint32_t colour) { set.addZone(arle, colour); });
  ASSERT_EQ(set.boxes().size(), 4u);  // the grey window is too wide and too empty to be a box
  EXPECT_EQ(set.boxes()[2], (QBox{20, 10, 149, 40, true}));
  buildLines(set);

  const std::vector<QArline>& lines = set.arlines();
  ASSERT_EQ(lines.size(), 3u);
  struct Expected {
    std::int32_t x0, y0, x1, y1;
    std::uint32_t colour;
    std::int32_t line;
    bool operator==(const Expected&) const = default;
  };
  const Expected expected[] = {
      {170, 20, 172, 30, 0x000000, 30},
      {30, 18, 52, 30, 0x000000, 20},
      {60, 20, 62, 30, 0xC00000, 20},
  };
  for (std::size_t i = 0; i < lines.size(); ++i) {
    EXPECT_EQ((Expected{lines[i].x0, lines[i].y0, lines[i].x1, lines[i].y1, lines[i].colour, lines[i].line}),
              expected[i])
        << i;
    EXPECT_EQ(lines[i].bitmapRow(), 30) << i;
    EXPECT_TRUE(isRegular(lines[i])) << i;
  }
  EXPECT_EQ(lines[0].box, 1);
  EXPECT_EQ(set.boxes()[std::size_t(lines[1].box)], (QBox{20, 10, 149, 40, true}));
}

// Noise in the rows of a text line: hundreds of one-pixel zones, each of its own colour. The line
// keeps only its 256 colours with the most zones, so the text's colours (many zones each) come
// through exactly as on a clean picture, and the noise yields at most the rest.
TEST(BuildLines, ALineOfTooManyColoursKeepsThoseWithTheMostZones) {
  const auto draw = [](bool noisy) {
    QBitmap bitmap;
    bitmap.create(3, 400, 40);
    bitmap.clear(0xFF);
    for (int x = 10; x < 100; x += 6) fill(bitmap, x, 10, x + 3, 22, 0x000000);
    for (int x = 20; x < 60; x += 8) fill(bitmap, x, 26, x + 3, 30, 0x0000C0);  // a second colour
    if (noisy)
      for (int k = 0; k < 600; ++k) {
        const int x = 110 + 2 * (k % 140), y = 10 + 3 * (k / 140);
        bitmap.setColour(x, y, std::uint32_t(0x100000 + 0x1010 * k));
      }
    return bitmap;
  };
  const auto linesOf = [](const QBitmap& bitmap) {
    QArsSet set(bitmap.width(), bitmap.height());
    CutProcessor::scan(bitmap, kAllPixels,
                       [&set](QArle& arle, std::uint32_t colour) { set.addZone(arle, colour); });
    buildLines(set);
    return std::move(set.arlines());
  };
  const std::vector<QArline> clean = linesOf(draw(false));
  const std::vector<QArline> noisy = linesOf(draw(true));
  ASSERT_EQ(clean.size(), 2u);
  ASSERT_GT(noisy.size(), clean.size());
  std::map<std::pair<int, std::int32_t>, std::size_t> coloursPerLine;
  for (const QArline& line : noisy) ++coloursPerLine[{line.box, line.line}];
  std::size_t most = 0;
  for (const auto& [line, colours] : coloursPerLine) most = std::max(most, colours);
  EXPECT_EQ(most, 256u);
  // The colours of a line come out in rising order, each once (the noise's colours differ in
  // all three bytes).
  for (std::size_t i = 1; i < noisy.size(); ++i) {
    if (noisy[i].box == noisy[i - 1].box && noisy[i].line == noisy[i - 1].line) {
      EXPECT_LT(noisy[i - 1].colour, noisy[i].colour) << i;
    }
  }
  for (const QArline& text : clean) {
    const auto same = std::count_if(noisy.begin(), noisy.end(), [&text](const QArline& line) {
      return line.colour == text.colour && line.bytes == text.bytes;
    });
    EXPECT_EQ(same, 1) << std::hex << text.colour;
  }
}

// Among colours of equal zone counts the lower colours are kept, whatever order the zones come
// in; each kept colour's line holds all its zones.
TEST(BuildLines, ALineOfTooManyColoursKeepsTheLowerOfEqualColours) {
  struct Dot {
    std::uint32_t colour;
    int x = 0;
  };
  std::vector<Dot> dots;
  for (std::uint32_t j = 0; j < 260; ++j)  // 260 colours of two zones each
    for (int twice = 0; twice < 2; ++twice) dots.push_back({0x200000 + 0x0101 * j});
  for (std::uint32_t m = 0; m < 40; ++m) dots.push_back({0x600000 + m});  // and 40 of one
  std::mt19937 random(5);
  std::shuffle(dots.begin(), dots.end(), random);
  QBitmap bitmap;
  bitmap.create(3, 20 + 2 * int(dots.size()), 30);
  bitmap.clear(0xFF);
  std::map<std::uint32_t, std::pair<int, int>> span;  // colour: first and last column
  for (std::size_t i = 0; i < dots.size(); ++i) {
    dots[i].x = 10 + 2 * int(i);
    bitmap.setColour(dots[i].x, 12, dots[i].colour);
    auto [at, isNew] = span.try_emplace(dots[i].colour, dots[i].x, dots[i].x);
    at->second.second = dots[i].x;
  }
  QArsSet set(bitmap.width(), bitmap.height());
  CutProcessor::scan(bitmap, kAllPixels,
                     [&set](QArle& arle, std::uint32_t colour) { set.addZone(arle, colour); });
  buildLines(set);
  const std::vector<QArline>& lines = set.arlines();
  ASSERT_EQ(lines.size(), 256u);
  for (std::uint32_t j = 0; j < 256; ++j) {
    const QArline& line = lines[j];
    ASSERT_EQ(line.colour, 0x200000 + 0x0101 * j) << j;
    EXPECT_EQ(line.x0, span[line.colour].first) << j;
    EXPECT_EQ(line.x1, span[line.colour].second + 1) << j;
  }
}

// Colours of a line of many zones, in groups longer and shorter than 64 zones and placed across
// any boundary of 64 positions (a line above moves them): each colour makes one line of all its
// zones.
TEST(BuildLines, EachColourOfALongLineKeepsAllItsZones) {
  const std::size_t groupSizes[] = {1, 63, 64, 65, 130, 2, 129};
  std::vector<std::uint32_t> dots;
  for (std::size_t g = 0; g < std::size(groupSizes); ++g)
    dots.insert(dots.end(), groupSizes[g], 0x300000 + 0x010203 * std::uint32_t(g));
  std::mt19937 random(11);
  std::shuffle(dots.begin(), dots.end(), random);
  QBitmap bitmap;
  bitmap.create(3, 20 + 2 * int(dots.size()), 60);
  bitmap.clear(0xFF);
  for (int k = 0; k < 37; ++k) fill(bitmap, 10 + 4 * k, 5, 12 + 4 * k, 15, 0x000000);  // the line above
  std::map<std::uint32_t, std::pair<int, int>> span;  // colour: first and last column
  for (std::size_t i = 0; i < dots.size(); ++i) {
    const int x = 10 + 2 * int(i);
    bitmap.setColour(x, 40, dots[i]);
    auto [at, isNew] = span.try_emplace(dots[i], x, x);
    at->second.second = x;
  }
  QArsSet set(bitmap.width(), bitmap.height());
  CutProcessor::scan(bitmap, kAllPixels,
                     [&set](QArle& arle, std::uint32_t colour) { set.addZone(arle, colour); });
  buildLines(set);
  std::map<std::uint32_t, std::size_t> pixels;
  for (const QArline& line : set.arlines()) {
    if (line.colour == 0x000000) continue;
    ASSERT_TRUE(span.contains(line.colour)) << std::hex << line.colour;
    EXPECT_EQ(line.x0, span[line.colour].first) << std::hex << line.colour;
    EXPECT_EQ(line.x1, span[line.colour].second + 1) << std::hex << line.colour;
    std::vector<QRun> runs;
    line.arle().toRuns(runs);
    EXPECT_TRUE(pixels.try_emplace(line.colour, runs.size()).second) << std::hex << line.colour;
  }
  ASSERT_EQ(pixels.size(), std::size(groupSizes));
  for (std::size_t g = 0; g < std::size(groupSizes); ++g)
    EXPECT_EQ(pixels[0x300000 + 0x010203 * std::uint32_t(g)], groupSizes[g]) << g;
}

}  // namespace
