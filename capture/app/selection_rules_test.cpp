#include "capture/app/selection_rules.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>

namespace qlet::app {
namespace {

TEST(SelectionRules, ClickUntilThePointerLeavesFourPixels) {
  struct Case {
    std::vector<std::pair<int, int>> moves;
    bool click;
  } cases[] = {
      {{}, true},
      {{{4, 4}, {-4, -4}}, true},  // four pixels either way still click
      {{{5, 0}}, false},
      {{{0, -5}}, false},
      {{{5, 0}, {0, 0}}, false},  // once a drag, always a drag
  };
  for (const Case& c : cases) {
    ClickTracker tracker;
    tracker.press(100, 200);
    for (auto [dx, dy] : c.moves) tracker.move(100 + dx, 200 + dy);
    EXPECT_EQ(tracker.click(), c.click) << c.moves.size();
  }
}

TEST(SelectionRules, NearFlagFollowsDistanceAndCrossings) {
  // offsets from the press coordinate, and the flag after each
  struct Step {
    int offset;
    bool near;
  };
  const std::vector<Step> steps = {
      {3, true}, {4, true}, {5, false}, {9, false},
      {2, false},   // back within four pixels without crossing: stays clear
      {-1, true},   // crossed the press coordinate
      {-6, false},  // beyond again
      {0, true},    // on the coordinate
      {8, false},   {-8, false},  // a jump across beyond the slack on the far side
      {-3, false}, {1, true},
  };
  NearFlag flag;
  flag.press(50);
  EXPECT_TRUE(flag.isNear());
  for (std::size_t i = 0; i < steps.size(); ++i) {
    flag.move(50 + steps[i].offset);
    EXPECT_EQ(flag.isNear(), steps[i].near) << "step " << i << " offset " << steps[i].offset;
  }
}

TEST(SelectionRules, SmartProbeBoxIsClippedToTheWindow) {
  const ScreenRect client{0, 0, 800, 600};
  EXPECT_EQ(SmartProbeBox(100, 100, client), (ScreenRect{70, 85, 130, 115}));
  EXPECT_EQ(SmartProbeBox(10, 10, client), (ScreenRect{0, 0, 40, 25}));
  // 30 wide is enough, 29 is not; the height must be above 15.
  EXPECT_EQ(SmartProbeBox(0, 100, client), (ScreenRect{0, 85, 30, 115}));
  EXPECT_EQ(SmartProbeBox(-1, 100, client), std::nullopt);
  EXPECT_EQ(SmartProbeBox(100, 0, client), std::nullopt);
  EXPECT_EQ(SmartProbeBox(100, 1, client), (ScreenRect{70, 0, 130, 16}));
  EXPECT_EQ(SmartProbeBox(100, 100, ScreenRect{}), std::nullopt);
}

QOutChar character(int x, int y, int width, int height, char code = 'A') {
  QOutChar r;
  r.x = x, r.y = y, r.width = std::uint16_t(width), r.height = std::uint16_t(height);
  r.code = std::uint8_t(code);
  r.flags = kOutCharFlags;
  return r;
}

TEST(SelectionRules, PointOnTextUsesTheWidenedFlattenedBox) {
  // A character 8 wide and 20 high at (100, 50): centre (104, 60); the box reaches 6 pixels
  // left and right of the centre and 4 up and down.
  const std::vector<QOutChar> records = {character(100, 50, 8, 20)};
  struct Case {
    int x, y;
    bool on;
  } cases[] = {{104, 60, true},  {99, 60, true},  {98, 60, false}, {109, 60, true},
               {110, 60, false}, {104, 57, true}, {104, 56, false}, {104, 63, true},
               {104, 64, false}};
  for (const Case& c : cases) EXPECT_EQ(PointOnText(records, c.x, c.y), c.on) << c.x << "," << c.y;
  // Blanks and line marks are not text.
  QOutChar blank = character(100, 50, 8, 20, ' ');
  EXPECT_FALSE(PointOnText(std::vector<QOutChar>{blank}, 104, 60));
}

TEST(SelectionRules, HighlightModes) {
  using Kind = HighlightMode::Kind;
  struct Case {
    std::uint32_t value;
    Kind kind;
  } cases[] = {{0x207F7F7F, Kind::Reverse}, {0x20000000, Kind::Reverse}, {0x10FFFFFF, Kind::None},
               {0x00000000, Kind::Colour},  {0x00FFFFFF, Kind::Colour},  {0x01000000, Kind::Invalid},
               {0x30000000, Kind::Invalid}, {0xFF000000, Kind::Invalid}};
  for (const Case& c : cases) EXPECT_EQ(ParseHighlightMode(c.value).kind, c.kind) << std::hex << c.value;
  EXPECT_EQ(ParseHighlightMode(0x0000FF).colour, 0x0000FFu);
}

// Two rows "ab" and "cd" as a recognition gives them.
std::vector<QOutChar> twoRows() {
  std::vector<QOutChar> rows;
  for (int row = 0; row < 2; ++row) {
    QOutChar start;
    start.code = kOutLineStart;
    start.x = 10, start.y = 10 + 20 * row, start.width = 20, start.height = 16;
    start.breaks = std::uint8_t(row);
    rows.push_back(start);
    rows.push_back(character(10, 10 + 20 * row, 10, 16, char('a' + 2 * row)));
    rows.push_back(character(20, 10 + 20 * row, 10, 16, char('b' + 2 * row)));
    QOutChar end;
    end.code = kOutLineEnd;
    end.x = 10, end.y = 10 + 20 * row, end.width = 20, end.height = 16;
    rows.push_back(end);
  }
  return rows;
}

std::string codes(const std::vector<QOutChar>& records) {
  std::string text;
  for (const QOutChar& r : records) text += r.isCharacter() ? char(r.code) : r.isLineStart() ? '[' : ']';
  return text;
}

TEST(SelectionRules, NativeRangeRunsFromTheEarlierPointToTheLater) {
  const std::vector<QOutChar> rows = twoRows();
  struct Case {
    int pressX, pressY, x, y;
    const char* selected;  // '[' a line start, ']' a line end
  } cases[] = {
      {11, 12, 21, 32, "[ab][c]"},    // from a to d, d itself not included
      {21, 32, 11, 12, "[ab][c]"},    // the same backwards
      {11, 12, 29, 33, "[ab][c]"},
      {21, 12, 11, 32, "[b]"},        // from b to c: the line marks after b are cut off
      {11, 12, 100, 45, "[ab][cd]"},  // past the end: everything from a
      {11, 12, 12, 14, ""},           // both points on a
      {100, 45, 100, 50, ""},         // both after the text
  };
  for (const Case& c : cases)
    EXPECT_EQ(codes(NativeRange(rows, c.pressX, c.pressY, c.x, c.y)), c.selected)
        << c.pressX << "," << c.pressY << " to " << c.x << "," << c.y;
}

// A grab on a monitor left of the primary one: every record, line marks included, lands at the
// screen point of what it stands for, so the screen-coordinate queries find it there.
TEST(SelectionRules, ShiftToScreenMovesEveryRecordByTheGrabCorner) {
  const std::vector<QOutChar> grabbed = twoRows();
  std::vector<QOutChar> screen = grabbed;
  ShiftToScreen(screen, -1280, 200);
  ASSERT_EQ(screen.size(), grabbed.size());
  for (std::size_t i = 0; i < screen.size(); ++i) {
    // Copies: the packed fields cannot be bound to references.
    EXPECT_EQ(int{screen[i].x}, grabbed[i].x - 1280) << i;
    EXPECT_EQ(int{screen[i].y}, grabbed[i].y + 200) << i;
  }
  EXPECT_TRUE(PointOnText(screen, -1280 + 15, 200 + 18));
  EXPECT_FALSE(PointOnText(screen, 15, 18));
  EXPECT_EQ(codes(NativeRange(screen, -1280 + 11, 200 + 12, -1280 + 21, 200 + 32)), "[ab][c]");
}

TEST(SelectionRules, HighlightDifferenceNamesOnlyWhatChanged) {
  const QOutChar a = character(0, 0, 8, 10, 'a'), b = character(8, 0, 8, 10, 'b'), c = character(16, 0, 8, 10, 'c');
  const HighlightChange change = HighlightDifference(std::vector<QOutChar>{a, b}, std::vector<QOutChar>{b, c});
  EXPECT_EQ(codes(change.leaving), "a");
  EXPECT_EQ(codes(change.entering), "c");
  EXPECT_TRUE(HighlightDifference(std::vector<QOutChar>{a}, std::vector<QOutChar>{a}).entering.empty());
}

// A window of `lines` rows showing `visible` at a time; a page is the row number of its top.
struct FakeScrolledWindow {
  int lines, visible, topRow = 0, pageUps = 0, pageDowns = 0;
  bool animated = false;  // changes on every copy
  int frame = 0;
  PageSource source() {
    return {[this] { topRow = 0; }, [this] { ++pageDowns, topRow = std::min(topRow + visible, std::max(0, lines - visible)); },
            [this] { ++pageUps, topRow = 0; },
            [this] {
              QBitmap page;
              page.create(3, 8, 8);
              page.clear(std::uint8_t(topRow));
              if (animated) page.setColour(0, 0, std::uint32_t(++frame));
              return page;
            }};
  }
};

TEST(SelectionRules, ScrollingCopyTakesEveryPageOnceAndScrollsBack) {
  struct Case {
    int lines, visible, start;
    std::vector<int> pageTops;
  } cases[] = {
      {30, 10, 15, {0, 10, 20}},
      {25, 10, 0, {0, 10, 15}},  // the last page-down moves less than a page
      {8, 10, 0, {0}},           // no scroll bar: one page
  };
  for (const Case& c : cases) {
    FakeScrolledWindow window{c.lines, c.visible, c.start};
    const std::vector<QBitmap> pages = CopyScrollingPages(window.source());
    ASSERT_EQ(pages.size(), c.pageTops.size()) << c.lines;
    for (std::size_t i = 0; i < pages.size(); ++i) EXPECT_EQ(pages[i].row(0)[0], c.pageTops[i]) << c.lines << " " << i;
    EXPECT_EQ(window.pageUps, int(pages.size()) - 1 + 5);
    EXPECT_EQ(window.topRow, 0);
  }
}

TEST(SelectionRules, ScrollingCopyOfAWindowThatNeverSettlesIsBounded) {
  FakeScrolledWindow window{30, 10, 0};
  window.animated = true;
  const std::vector<QBitmap> pages = CopyScrollingPages(window.source());
  EXPECT_EQ(int(pages.size()), kMaxPages);
}

}  // namespace
}  // namespace qlet::app
