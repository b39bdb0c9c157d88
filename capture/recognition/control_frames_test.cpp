// The frames of controls that read as characters: the sides of a rounded button and the dots of
// a focus rectangle, beside the text they must leave alone.
#include "capture/recognition/control_frames.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "capture/patterns/arle.h"
#include "capture/patterns/bitmap.h"
#include "capture/recognition/test_zones.h"

namespace {

// A picture from rows of characters: '#' the ink, 'c' a corner shade, anything else the
// background; the runs of the ink.
struct Drawn {
  QBitmap bitmap;
  std::vector<QRun> runs;
};
Drawn draw(const std::vector<std::string>& rows) {
  Drawn d;
  d.bitmap.create(3, int(rows[0].size()), int(rows.size()));
  for (int y = 0; y < int(rows.size()); ++y)
    for (int x = 0; x < int(rows[0].size()); ++x) {
      const char s = rows[std::size_t(y)][std::size_t(x)];
      d.bitmap.setColour(x, y, s == '#' ? 0xAEAEAE : s == 'c' ? 0xD8D8D8 : 0xFFFFFF);
    }
  for (int x = 0; x < int(rows[0].size()); ++x)
    for (int y = 0; y < int(rows.size());) {
      if (rows[std::size_t(y)][std::size_t(x)] != '#') {
        ++y;
        continue;
      }
      int end = y + 1;
      while (end < int(rows.size()) && rows[std::size_t(end)][std::size_t(x)] == '#') ++end;
      d.runs.push_back({x, y, end - y});
      y = end;
    }
  return d;
}

using test_zones::lineOf;

// The drop-down button of a combo box as Wine draws it (notepad-font, winecfg-desktop): the
// corners are shades, so each side is a bar of its own; the combo's own border stands two
// columns past the right side.
const std::vector<std::string> kComboButton = {
    "...cc#######cc...#",  //
    "..cc.........cc..#",  //
    "..c...........c..#",  //
    "..#...........#..#",  //
    "..#...........#..#",  //
    "..#.....#.....#..#",  //
    "..#....###....#..#",  //
    "..#...........#..#",  //
    "..#...........#..#",  //
    "..c...........c..#",  //
    "..cc.........cc..#",  //
    "...cc#######cc...#",  //
};

TEST(ControlFrames, TheSidesOfARoundedButtonAreFrameAndBarsOfTextAreNot) {
  struct Case {
    const char* what;
    std::vector<std::string> rows;
    std::int32_t x0, x1;
    bool frame;
  } const cases[] = {
      {"the left side of a combo box's button", kComboButton, 2, 3, true},
      {"its right side, the combo's border beside it", kComboButton, 14, 15, true},
      {"both sides as one word", kComboButton, 2, 15, false},  // the triangle is no side
      {"the triangle", kComboButton, 6, 11, false},
      {"an l alone on its background",
       {".....", ".....", ".....", "..#..", "..#..", "..#..", "..#..", "..#..", "..#..", ".....", "....."},
       2, 3, false},
      {"an underlined l: the line runs both ways under it",
       {".....", "..#..", "..#..", "..#..", "..#..", "..#..", "..#..", ".....", "#####"},
       2, 3, false},
      {"an l in a table cell: its border runs over the bar",
       {"#########", ".........", "..#......", "..#......", "..#......", "..#......", "..#......", "..#......",
        ".........", "#########"},
       2, 3, false},
      {"an l with a line below it on one side and none above",
       {".........", "..#......", "..#......", "..#......", "..#......", "..#......", "..#......", ".........",
        "...######"},
       2, 3, false},
      {"a short bar, a comma's stem", {"...cc#####", "..........", "..#.......", "..#.......", "...cc#####"}, 2, 3,
       false},
  };
  for (const Case& t : cases) {
    const Drawn d = draw(t.rows);
    EXPECT_EQ(isFrameSides(d.bitmap, d.runs, t.x0, t.x1, 0xAEAEAE), t.frame) << t.what;
  }
}

TEST(ControlFrames, TheDotsOfAFocusRectangleAreNoPeriodsNorCommas) {
  // The bottom-left corner of WordPad's focus rectangle: the last dot of its side and the first
  // of its bottom stand apart from the text as one word, read as a comma (wordpad-options).
  const std::vector<std::string> corner = {
      "#.........",  //
      "..........",  //
      "#.........",  //
      "..........",  //
      "#.........",  //
      "..........",  //
      "#.........",  //
      "..........",  //
      "#.........",  //
      ".#.#.#.#.#.#.#.#.#",
  };
  struct Case {
    const char* what;
    std::vector<std::string> rows;
    std::int32_t x0, x1;
    bool dotted;
  } const cases[] = {
      {"a dot of a focus rectangle's top", {"..#.#.#.#.#.#.#.#.#.#.."}, 10, 11, true},
      {"its first dot", {"..#.#.#.#.#.#.#.#.#.#.."}, 2, 3, true},
      {"seven dots are no longer than a glyph", {"..#.#.#.#.#.#.#.."}, 8, 9, false},
      {"periods of a leader stand three apart", {"..#..#..#..#..#..#..#..#..#..#.."}, 11, 12, false},
      {"a dot beside a dash", {"..#.#.#.#.###.#.#.#.#.."}, 2, 3, false},
      {"the corner of a focus rectangle", corner, 0, 2, true},
      {"a comma", {"....", ".#..", ".#..", "#..."}, 0, 2, false},
      {"a colon and an i", {"#.#", "...", "#.#", "..#", "..#"}, 0, 3, false},
  };
  for (const Case& t : cases) {
    // On a margin of background all round.
    std::size_t width = 0;
    for (const std::string& row : t.rows) width = std::max(width, row.size() + 2);
    std::vector<std::string> rows = {std::string(width, '.')};
    for (const std::string& row : t.rows) rows.push_back(row + std::string(width - row.size(), '.'));
    rows.push_back(std::string(width, '.'));
    const Drawn d = draw(rows);
    EXPECT_EQ(isDotsOfDottedLines(d.bitmap, d.runs, t.x0, t.x1, 0xAEAEAE), t.dotted) << t.what;
  }
}

TEST(ControlFrames, TheDottedSideOfAFocusRectangleIsTakenOutOfTheTextItTouches) {
  struct Case {
    const char* what;
    std::vector<std::string> rows;
    std::vector<std::int32_t> columns;
  } const cases[] = {
      {"the left side touching a W (wordpad-options)",
       {"#..........",
        "...........",
        "##...#...#.",
        ".#...#...#.",
        "##...#...#.",
        "..#.#.#.#..",
        "#.#.#.#.#..",
        "..#.#.#.#..",
        "#..#...#...",
        "...........",
        "#.........."},
       {0}},
      {"a colon and an i are no side",
       {"......#", "#.....#", "......#", "#.#...#", "..#....", "..#...#", "..#...#"},
       {}},
      {"three dots are too few", {"#", ".", "#", ".", "#"}, {}},
  };
  for (const Case& t : cases) {
    const QArline line = lineOf(t.rows);
    EXPECT_EQ(dottedColumns(line), t.columns) << t.what;
  }
  // Without the side the W stands alone: the side's pixels are gone, the rest kept.
  const QArline w = lineOf(cases[0].rows);
  std::vector<QRun> runs;
  withoutColumns(w, {0}).arle().toRuns(runs);
  ASSERT_FALSE(runs.empty());
  EXPECT_EQ(runs.front(), (QRun{1, 2, 3}));
  EXPECT_TRUE(std::none_of(runs.begin(), runs.end(), [](const QRun& r) { return r.x == 0; }));
}

}  // namespace
