/*
 * Pins the exact wording, unit selection and rounding down of the display texts, and which typed
 * seconds are accepted. The cases sit mostly at unit boundaries and at the ends of the 64-bit
 * range.
 */
#include "mousecfg/core/display_text.h"

#include <gtest/gtest.h>

namespace tarn {
namespace {

TEST(DisplayTextTest, Distances) {
  EXPECT_EQ(formatDistance(0), "0 см, 0 мм");
  EXPECT_EQ(formatDistance(150), "0 см, 4 мм");
  // 37500000 / 150 * 4 is 1000000 mm, the first value to show kilometres.
  EXPECT_EQ(formatDistance(37500000), "1 км, 0 м, 0 см, 0 мм");
  EXPECT_EQ(formatDistance(37500), "1 м, 0 см, 0 мм");
  // The counter is 37.5 units per millimetre: 246913578 mm.
  EXPECT_EQ(formatDistance(123456789ull * 75), "246 км, 913 м, 57 см, 8 мм");
  // 149 * 4 / 150 is 3.97, cut to 3.
  EXPECT_EQ(formatDistance(149), "0 см, 3 мм");
  // The largest counter neither overflows nor wraps.
  EXPECT_EQ(formatDistance(UINT64_MAX), "491913175298 км, 921 м, 37 см, 6 мм");
}

TEST(DisplayTextTest, Durations) {
  EXPECT_EQ(formatDuration(59000), "0 мин 59 сек");
  EXPECT_EQ(formatDuration(3600000), "1 час 0 мин 0 сек");
  EXPECT_EQ(formatDuration(25 * 3600000ull), "1 дней, 1 ч, 0 м, 0 с");
  // The last 999 ms are dropped, not rounded up to a seventh second.
  EXPECT_EQ(formatDuration(3 * 86400000ull + 4 * 3600000 + 5 * 60000 + 6999), "3 дней, 4 ч, 5 м, 6 с");
  EXPECT_EQ(formatDuration(999), "0 мин 0 сек");
}

TEST(DisplayTextTest, FoldUsefulness) {
  EXPECT_EQ(formatFoldUsefulness(5, 0), "0 %");
  EXPECT_EQ(formatFoldUsefulness(1, 3), "33 %");
  EXPECT_EQ(formatFoldUsefulness(250, 100), "250 %");
  // The remainder is too large to multiply by 100 in 64 bits, so this takes the floating-point
  // branch.
  EXPECT_EQ(formatFoldUsefulness(UINT64_MAX / 2, UINT64_MAX), "49 %");
}

TEST(DisplayTextTest, SecondsRoundTrip) {
  EXPECT_EQ(formatSeconds(0.25), "0.25");
  EXPECT_EQ(formatSeconds(10), "10");
  EXPECT_EQ(formatSeconds(0), "0");
  EXPECT_EQ(formatSeconds(1.5), "1.5");
  struct Case {
    const char* text;
    std::optional<double> value;
  } cases[] = {{"0.5", 0.5},
               {" 2 ", 2.0},
               {"1,5", 1.5},
               {"+3", 3.0},
               {"", std::nullopt},
               {"abc", std::nullopt},
               {"1.2.3", std::nullopt},
               {"inf", std::nullopt},
               {"5s", std::nullopt}};
  // Comparing optionals checks both acceptance and value; the text is printed to identify a
  // failing case.
  for (const Case& c : cases) EXPECT_EQ(parseSeconds(c.text), c.value) << c.text;
}

TEST(DisplayTextTest, Version) {
  // Each half holds two 16-bit numbers, high one first: 0x00010002 is 1.2 and 0x31 is 49.
  EXPECT_EQ(formatVersion(0x00010002, 0x00000031), "Версия 1.2.0.49 RUS");
}

}  // namespace
}  // namespace tarn
