/*
 * Small drawings, with # for ink, are turned into line images, and the handling of access-key
 * marks is checked on them from detection to reading. One test compares the marks found in a line
 * with those expected, the next removes a mark and leaves its underscore out of the glyph count,
 * and the last picks out a mark that was cut off as a line of its own.
 */
#include "capture/recognition/access_marks.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "capture/patterns/arle.h"
#include "capture/recognition/test_zones.h"

namespace {

using test_zones::lineOf;

// In the first case the L ends on row 4, row 5 is clear and the run on row 6 fills columns 0 to 4,
// so the half-open mark is {0, 5, 6}. The last case's underline is 29 columns wide, over both the
// limit of 24 and twice its five rows.
TEST(AccessMarks, TheLineUnderALetterIsAMarkAndGlyphLinesAreNot) {
  struct Case {
    const char* what;
    std::vector<std::string> rows;
    std::vector<AccessMark> marks;
  } cases[] = {
      {"an underlined L beside an o",
       {"#.......",
        "#....##.",
        "#...#..#",
        "#...#..#",
        "####.##.",
        "........",
        "#####..."},
       {{0, 5, 6}}},
      {"the foot of a serif p spreads from its stem",
       {"#........#",
        "#.####...#",
        "#.#...#..#",
        "#.#...#..#",
        "#.####...#",
        "..#.......",
        ".####....."},
       {}},
      {"the bottom of an o lies on the baseline",
       {".##..#",
        "#..#.#",
        "#..#.#",
        "#..#.#",
        ".##..#"},
       {}},
      {"an underscore in columns of its own",
       {"#.......#",
        "#.......#",
        "#.......#",
        "#.......#",
        "#.......#",
        ".........",
        "..#####.."},
       {}},
      {"the tail of a g meets its stem",
       {".###.#",
        "#...##",
        "#...##",
        ".###.#",
        ".....#",
        ".####."},
       {}},
      {"a word underlined by its font is longer than any letter",
       {"#.#.#.#.#.#.#.#.#.#.#.#.#.#.#",
        "#.#.#.#.#.#.#.#.#.#.#.#.#.#.#",
        "#.#.#.#.#.#.#.#.#.#.#.#.#.#.#",
        ".............................",
        "#############################"},
       {}},
  };
  for (const Case& c : cases) EXPECT_EQ(findAccessMarks(lineOf(c.rows)), c.marks) << c.what;
}

TEST(AccessMarks, AMarkIsTakenOutOfItsLineAndOffItsReading) {
  const QArline line = lineOf({"#.......",
                               "#....##.",
                               "#...#..#",
                               "#...#..#",
                               "####.##.",
                               "........",
                               "#####..."});
  const std::vector<AccessMark> marks = findAccessMarks(line);
  ASSERT_EQ(marks.size(), 1u);
  std::vector<QRun> runs;
  withoutAccessMarks(line, marks).arle().toRuns(runs);
  // A run's end row is exclusive: the letters end at 5, while a leftover mark pixel on row 6 would
  // end at 7.
  for (const QRun& r : runs) EXPECT_LT(r.y + r.length, 6) << r.x;

  // "L_o": the mark read as an underscore is no glyph of the text.
  auto placed = [](char c, int x, std::uint32_t view) {
    PlacedUnit u;
    u.unit.character = std::uint8_t(c);
    u.unit.size = 8;
    u.unit.sizeX = 5;
    u.x = x;
    u.viewBegin = view;
    return u;
  };
  // The underscore shares x 0 with the L but has its own viewBegin, so it counts as a separate
  // glyph position.
  const std::vector<PlacedUnit> units = {placed('L', 0, 0), placed('_', 0, 4), placed('o', 4, 8)};
  const std::vector<LineWord> words = {{0, 8, 0, 12, 0, 3, true}};
  EXPECT_EQ(glyphsRead(units, words, marks), 2u);
  EXPECT_TRUE(readOnMarks(units, marks));
  // Without marks the same underscore counts as text, which shows that the mark alone lowers 3 to
  // 2.
  EXPECT_EQ(glyphsRead(units, words, {}), 3u);
  EXPECT_FALSE(readOnMarks(units, {}));
}

TEST(AccessMarks, AMarkOnALineOfItsOwnBelongsToTheLineAbove) {
  QArline host = lineOf({"#...#.....",
                         "#...#.....",
                         "#...#.#.#.",
                         "#...#.##.#",
                         "#...#.#..#",
                         ".###..##.#",
                         "......#...",
                         "......#..."});
  QArline mark = lineOf({"#####"});
  // Row 7 is two below the foot of the U on row 5, yet level with the end of the p's tail, so the
  // host's lowest ink cannot serve as the baseline.
  mark.y0 = 7;
  mark.y1 = 8;
  mark.originY += 7;
  QArline far = mark;
  far.y0 = 20;
  far.y1 = 21;
  far.originY = 20;
  // Only the colour differs from the accepted mark, so nothing else can explain its rejection.
  QArline coloured = mark;
  coloured.colour = 0xFF0000;
  const std::vector<QArline> lines = {host, mark, far, coloured};
  EXPECT_EQ(separateAccessMarks(lines), (std::vector<bool>{false, true, false, false}));
}

}  // namespace
