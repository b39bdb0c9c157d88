// The evidence of a monochrome reading: what the pixels touching a word's ink say about it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "capture/patterns/bitmap.h"
#include "capture/recognition/evidence.h"
#include "capture/recognition/pixel_ownership.h"

namespace {

TEST(Evidence, BlendsLieBetweenTwoColoursAndFlatColoursDoNot) {
  struct Case {
    std::uint32_t c, a, b;
    bool between;
  } const cases[] = {
      {0x808080, 0x000000, 0xFFFFFF, true},   // greyscale edge of black on white
      {0x131313, 0x000000, 0xFFFFFF, true},   // a dark shade next to the core
      {0xFF9628, 0x000000, 0xFFFFFF, true},   // a subpixel fringe
      {0x0000FF, 0x000000, 0xFFFFFF, false},  // blue text touching black text on white
      {0xFF0000, 0x000000, 0xFFFFFF, false},  // a red word beside a black caret
      {0x000000, 0x000000, 0xFFFFFF, false},  // the ends themselves
      {0xFFFFFF, 0x000000, 0xFFFFFF, false},
      {0x808080, 0x000000, 0x0000FF, false},  // outside the range of blue and black
      {0x800080, 0xFF0000, 0x0000FF, true},   // red towards blue
      {0xF5F5F5, 0xF0F0F0, 0xFFFFFF, false},  // colours too close to tell a blend
  };
  for (const Case& t : cases)
    EXPECT_EQ(isBetween(t.c, t.a, t.b), t.between) << std::hex << t.c << " " << t.a << " " << t.b;
}

// A picture from rows of characters: '.' white, '#' black, 'b' blue, 'g' mid grey, 'd' a dark
// shade, 'f' a faint one; the runs of the black ink.
struct Drawn {
  QBitmap bitmap;
  std::vector<QRun> runs;
};
Drawn draw(const std::vector<std::string>& rows, char inkSymbol = '#') {
  Drawn d;
  d.bitmap.create(3, int(rows[0].size()), int(rows.size()));
  for (int y = 0; y < int(rows.size()); ++y)
    for (int x = 0; x < int(rows[0].size()); ++x) {
      const char s = rows[std::size_t(y)][std::size_t(x)];
      const std::uint32_t colour = s == '#'   ? 0x000000
                                   : s == 'b' ? 0x0000FF
                                   : s == 'g' ? 0x808080
                                   : s == 'd' ? 0x303030
                                   : s == 'f' ? 0xE8E8E8
                                              : 0xFFFFFF;
      d.bitmap.setColour(x, y, colour);
    }
  for (int x = 0; x < int(rows[0].size()); ++x)
    for (int y = 0; y < int(rows.size());) {
      if (rows[std::size_t(y)][std::size_t(x)] != inkSymbol) {
        ++y;
        continue;
      }
      int end = y + 1;
      while (end < int(rows.size()) && rows[std::size_t(end)][std::size_t(x)] == inkSymbol) ++end;
      d.runs.push_back({x, y, end - y});
      y = end;
    }
  return d;
}

TEST(Evidence, TheRingTellsTextDrawnFlatFromShadesAndFrames) {
  struct Case {
    const char* what;
    std::vector<std::string> rows;
    char ink;
    RingKind kind;
  } const cases[] = {
      {"a glyph on its background", {".....", ".#.#.", ".###.", ".#.#.", "....."}, '#', RingKind::kClean},
      {"a descender touching a blue line below",
       {"......", ".#..#.", ".####.", "....#.", "bbbb#b", "bbbbbb"},
       '#',
       RingKind::kTouched},
      {"the core of a smoothed stem", {".....", ".g#g.", ".g#g.", ".g#g.", "....."}, '#', RingKind::kShaded},
      {"a stem whose one edge is a dark shade",
       {".....", ".#d..", ".#d..", ".#d..", "....."},
       '#',
       RingKind::kShaded},
      {"the edge of a smoothed stem between its core and the background",
       {".....", ".g#..", ".g#..", ".g#..", "....."},
       'g',
       RingKind::kShaded},
      {"a faint shade", {".....", ".ff..", ".ff..", "....."}, 'f', RingKind::kShaded},
      {"the interior of a frame", {"#####", "#...#", "#...#", "#####"}, '.', RingKind::kClean},
      {"white in a frame of two colours", {"bbbbb", "b...#", "b...#", "#####"}, '.', RingKind::kEnclosed},
  };
  for (const Case& c : cases) {
    Drawn d = draw(c.rows, c.ink);
    std::uint32_t ink = d.bitmap.colour(d.runs.front().x, d.runs.front().y);
    EXPECT_EQ(ringOf(d.bitmap, d.runs, 0, INT32_MAX, ink).kind, c.kind) << c.what;
  }
}

TEST(Evidence, TheRingOfAWordIsTheRingOfItsColumns) {
  // Two words of one line: the left one clean, the right one touching blue.
  Drawn d = draw({"..........", ".#....#...", ".#....#b..", "..........", ".........."});
  EXPECT_EQ(ringOf(d.bitmap, d.runs, 0, 4, 0).kind, RingKind::kClean);
  EXPECT_EQ(ringOf(d.bitmap, d.runs, 4, 10, 0).kind, RingKind::kTouched);
  EXPECT_EQ(ringOf(d.bitmap, d.runs, 2, 4, 0).pixels, 0);  // no ink there
}

TEST(PixelOwnership, ClaimsRunsInsideThePicture) {
  PixelOwnership owned(8, 4);
  EXPECT_TRUE(owned.empty());
  const std::vector<QRun> runs = {{1, 0, 2}, {7, 3, 5}, {-1, 0, 4}, {3, -2, 3}};
  owned.claim(runs);
  EXPECT_FALSE(owned.empty());
  EXPECT_TRUE(owned.owns(1, 1));
  EXPECT_TRUE(owned.owns(7, 3));
  EXPECT_TRUE(owned.owns(3, 0));
  EXPECT_FALSE(owned.owns(1, 2));
  EXPECT_FALSE(owned.owns(3, 1));
  EXPECT_FALSE(owned.owns(8, 0));
  const std::vector<QRun> probe = {{1, 0, 4}};
  EXPECT_EQ(owned.ownedOf(probe), 2u);
}

}  // namespace
