/*
 * Checks the window-key functions with plain numbers, so no real window or registered hot key is
 * needed. Table-driven cases cover the show commands and half placements, and direct calls cover
 * button indexes and help paths. One test walks the binding table itself and ties its ids to the
 * button index computed from them.
 */
#include "winkeys/window_keys.h"

#include <gtest/gtest.h>

#include <set>

namespace panelix {
namespace {

// Up looks only at the minimised flag and Down only at the maximised one, so Up on a maximised
// window still gives Maximized.
TEST(ShowCommandFor, ArrowsUpAndDownToggleBetweenStates) {
  struct Case {
    int id;
    bool minimized, maximized;
    ShowCommand expected;
  } cases[] = {
      {kHotKeyUp, true, false, ShowCommand::Normal},       {kHotKeyUp, false, false, ShowCommand::Maximized},
      {kHotKeyUp, false, true, ShowCommand::Maximized},    {kHotKeyDown, false, true, ShowCommand::Normal},
      {kHotKeyDown, false, false, ShowCommand::Minimized}, {kHotKeyDown, true, false, ShowCommand::Minimized},
      {kHotKeyLeft, false, false, ShowCommand::None},      {1101, true, false, ShowCommand::None},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(showCommandFor(c.id, c.minimized, c.maximized), c.expected)
        << "id " << c.id << " minimized " << c.minimized << " maximized " << c.maximized;
  }
}

TEST(ShowCommandFor, UpOnMinimisedRestoresThenMaximises) {
  // The window goes through the states that the commands give it.
  bool minimized = true, maximized = false;
  EXPECT_EQ(showCommandFor(kHotKeyUp, minimized, maximized), ShowCommand::Normal);
  // Stands in for carrying out Normal: the window is now neither minimised nor maximised, so the
  // same key gives a different command.
  minimized = false;
  EXPECT_EQ(showCommandFor(kHotKeyUp, minimized, maximized), ShowCommand::Maximized);
}

// In the negative row the width is 0 - (-1281) = 1281, the half is 640 and x is -1281 + 640 =
// -641. A width of 1 gives a half of 0, which is still returned as a placement.
TEST(HalfPlacementFor, HalvesTheWorkAreaRoundingTowardZero) {
  struct Case {
    int id;
    WorkArea area;
    Placement expected;
  } cases[] = {
      {kHotKeyLeft, {0, 0, 1001, 700}, {0, 0, 500, 700}},
      {kHotKeyRight, {0, 0, 1001, 700}, {500, 0, 500, 700}},
      // A taskbar at the top or left moves the origin.
      {kHotKeyLeft, {60, 30, 1280, 1024}, {60, 30, 610, 994}},
      {kHotKeyRight, {60, 30, 1280, 1024}, {670, 30, 610, 994}},
      // Work area on a monitor left of the primary one: negative coordinates.
      {kHotKeyRight, {-1281, 0, 0, 800}, {-641, 0, 640, 800}},
      {kHotKeyLeft, {0, 0, 1, 1}, {0, 0, 0, 1}},
  };
  for (const Case& c : cases) {
    const auto placement = halfPlacementFor(c.id, false, c.area);
    // ASSERT ends the test here on an empty result, because the lines below dereference it.
    ASSERT_TRUE(placement) << "id " << c.id;
    EXPECT_EQ(placement->x, c.expected.x) << "id " << c.id << " left " << c.area.left;
    EXPECT_EQ(placement->y, c.expected.y);
    EXPECT_EQ(placement->width, c.expected.width) << "right " << c.area.right;
    EXPECT_EQ(placement->height, c.expected.height);
  }
}

TEST(HalfPlacementFor, LeavesMinimisedWindowsAndOtherKeysAlone) {
  const WorkArea area{0, 0, 800, 600};
  EXPECT_FALSE(halfPlacementFor(kHotKeyLeft, true, area));
  EXPECT_FALSE(halfPlacementFor(kHotKeyRight, true, area));
  EXPECT_FALSE(halfPlacementFor(kHotKeyUp, false, area));
  EXPECT_FALSE(halfPlacementFor(1101, false, area));
}

TEST(TaskbarButtonIndex, DigitsOneToNineGiveButtonsZeroToEight) {
  EXPECT_EQ(taskbarButtonIndex(1101), 0);
  EXPECT_EQ(taskbarButtonIndex(1103), 2);
  EXPECT_EQ(taskbarButtonIndex(1109), 8);
  // 1100 and 1110 sit just outside the digit range and catch an off-by-one at either end.
  for (int id : {1100, 1110, kHotKeyUp, kHotKeyRight, 0}) {
    EXPECT_FALSE(taskbarButtonIndex(id)) << id;
  }
}

TEST(HotKeys, ThirteenDistinctIdsAndKeys) {
  // Sets drop duplicates, so a size equal to the table's proves that no id or key repeats.
  std::set<int> ids;
  std::set<unsigned> keys;
  for (const auto& key : kHotKeys) {
    ids.insert(key.id);
    keys.insert(key.virtualKey);
  }
  EXPECT_EQ(ids.size(), kHotKeys.size());
  EXPECT_EQ(keys.size(), kHotKeys.size());
  // Each digit id maps to its digit key, so Win+3 presses button 2.
  for (const auto& key : kHotKeys) {
    // Tests whether an index exists, not its value, so button 0 is checked too while the arrows
    // are skipped.
    if (auto index = taskbarButtonIndex(key.id)) {
      EXPECT_EQ(key.virtualKey, unsigned('1' + *index));
    }
  }
}

// Covers a nested directory, a drive root, a network share and a bare file name.
TEST(HelpFilePath, OneBackslashBetweenDirectoryAndFile) {
  EXPECT_EQ(helpFilePath("C:\\Program Files\\Panelix\\Panelix.exe"),
            "C:\\Program Files\\Panelix\\PANELIX.CHM");
  EXPECT_EQ(helpFilePath("C:\\Panelix.exe"), "C:\\PANELIX.CHM");
  EXPECT_EQ(helpFilePath("\\\\server\\share\\p.exe"), "\\\\server\\share\\PANELIX.CHM");
  EXPECT_EQ(helpFilePath("Panelix.exe"), "PANELIX.CHM");
}

}  // namespace
}  // namespace panelix
