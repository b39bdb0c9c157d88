#include "capture/patterns/smooth_blend.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

TEST(SmoothBlend, LinearBlendMovesEveryChannelTowardsTheText) {
  struct Row {
    std::uint32_t text, background;
    std::uint8_t darkness;
    std::uint32_t colour;
  } rows[] = {
      {0x000000, 0xFFFFFF, 0, 0xFFFFFF},   {0x000000, 0xFFFFFF, 255, 0x000000},
      {0x000000, 0xFFFFFF, 100, 0x9B9B9B},  // 255 - 100
      {0xFFFFFF, 0x000000, 100, 0x646464},  // light on dark: the darkness is the text's share
      {0x0000FF, 0xFFFF00, 128, 0x7F7F80},  // each channel on its own, rounded to the nearest
      {0x336699, 0x336699, 200, 0x336699},  // no contrast: nothing changes
  };
  for (const Row& row : rows) {
    const SmoothBlend blend = SmoothBlend::linear(row.text, row.background);
    EXPECT_EQ(blend.colourOf(row.darkness), row.colour) << std::hex << row.text << " on " << row.background;
  }
}

TEST(SmoothBlend, ColoursGoBackToTheDarknessesThatDrawThem) {
  // Black on white: one darkness a colour, exactly.
  const SmoothBlend sharp = SmoothBlend::linear(0x000000, 0xFFFFFF);
  for (int d = 0; d < 256; ++d) {
    const auto range = sharp.darknessOf(*sharp.colourOf(std::uint8_t(d)));
    ASSERT_TRUE(range);
    EXPECT_TRUE(range->exact());
    EXPECT_EQ(range->low, d);
  }
  // Grey on white: 128 levels of contrast, so darknesses share colours in short runs that
  // cover every darkness once, in order.
  const SmoothBlend soft = SmoothBlend::linear(0x808080, 0xFFFFFF);
  int next = 0;
  while (next < 256) {
    const auto range = soft.darknessOf(*soft.colourOf(std::uint8_t(next)));
    ASSERT_TRUE(range);
    EXPECT_EQ(range->low, next);
    EXPECT_LE(range->high - range->low, 2);
    next = range->high + 1;
  }
  // A colour that the pair never draws.
  EXPECT_FALSE(sharp.darknessOf(0xFF0000));
  EXPECT_FALSE(soft.darknessOf(0x101010));
}

TEST(SmoothBlend, MeasuredBlendKnowsWhatWasSeen) {
  // A gamma-like ramp, as GDI draws a few levels of black on white.
  const std::vector<std::pair<std::uint8_t, std::uint32_t>> seen = {
      {15, 0xF0F0F0}, {66, 0xBDBDBD}, {255, 0x000000}, {66, 0x123456}, {178, 0x4D4D4D}};
  const SmoothBlend blend = SmoothBlend::measured(0x000000, 0xFFFFFF, seen);
  EXPECT_EQ(blend.colourOf(0), 0xFFFFFFu);  // untouched pixels are the background
  EXPECT_EQ(blend.colourOf(66), 0xBDBDBDu);  // the first colour seen stands
  EXPECT_FALSE(blend.colourOf(100));
  ASSERT_TRUE(blend.darknessOf(0x4D4D4D));
  EXPECT_EQ(blend.darknessOf(0x4D4D4D)->low, 178);
  EXPECT_FALSE(blend.darknessOf(0x123456));
  EXPECT_FALSE(blend.darknessOf(0x808080));
}

}  // namespace
