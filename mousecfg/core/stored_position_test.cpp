/*
 * Checks that the two stored position texts are read and written symmetrically, and that a corner
 * is clamped per axis. Inputs are literals, so no registry or screen is involved.
 */
#include "mousecfg/core/stored_position.h"

#include <gtest/gtest.h>

namespace tarn {
namespace {

TEST(StoredPositionTest, StatusWindowPosition) {
  EXPECT_EQ(parseStatusPosition("0 120 -40"), (Point{120, -40}));
  // The explicit length 6 keeps the zero after "2" in the input; a stored terminating zero must
  // not spoil the last number.
  EXPECT_EQ(parseStatusPosition(std::string("0 1 2\0", 6)), (Point{1, 2}));
  EXPECT_EQ(parseStatusPosition(formatStatusPosition({7, 8})), (Point{7, 8}));
  EXPECT_EQ(formatStatusPosition({7, 8}), "0 7 8");
  for (const char* bad : {"", "1 10 10", "0 10", "0 a b", "0 10 10x", "0 99999999999 1"})
    EXPECT_EQ(parseStatusPosition(bad), std::nullopt) << bad;
}

TEST(StoredPositionTest, FinderOptions) {
  EXPECT_EQ(parseFinderOptions("2 10 20 0 120"), (FinderOptions{Point{10, 20}, false, 120}));
  EXPECT_EQ(formatFinderOptions({10, 20}, true, 122), "2 10 20 1 122");
  // One bad field discards the whole text: in the last case only the key 999 is out of order, yet
  // the position is dropped too.
  for (const char* other : {"", "0 10 20 0 120", "2 10 20 0", "2 x 20 0 120", "2 1 2 1 999"})
    EXPECT_EQ(parseFinderOptions(other), FinderOptions{}) << other;
  EXPECT_TRUE(FinderOptions{}.hideWhenFound);
  EXPECT_EQ(FinderOptions{}.hotKey, 122u);
}

TEST(StoredPositionTest, ClampToScreen) {
  EXPECT_EQ(clampToScreen({2000, 500}, 1280, 1024), (Point{0, 500}));
  EXPECT_EQ(clampToScreen({500, 2000}, 1280, 1024), (Point{500, 0}));
  // A corner equal to the screen size is not beyond it and stays.
  EXPECT_EQ(clampToScreen({1280, 1024}, 1280, 1024), (Point{1280, 1024}));
  EXPECT_EQ(clampToScreen({-30, -5}, 1280, 1024), (Point{-30, -5}));
}

}  // namespace
}  // namespace tarn
