/*
 * Checks the size code helpers against worked values: codes to text, cell texts to codes, codes to
 * font heights, pixel heights back to codes, and face keys packed and unpacked.
 */
#include "capture/patterns/qsize.h"

#include <gtest/gtest.h>

namespace {

TEST(QSize, TextForms) {
  struct Case {
    QSize code;
    const char* text;
  } cases[] = {{0, ""},    {1, "7.5"},  {2, "10.5"},  {3, "3"},
               {31, "31"}, {32, "5x5"}, {40, "13x5"}, {236, "17x17"}};
  for (const Case& c : cases) EXPECT_EQ(sizeText(c.code), c.text) << int(c.code);
}

TEST(QSize, CellTexts) {
  EXPECT_EQ(cellCodeFromText("5x5"), 32);
  EXPECT_EQ(cellCodeFromText("13x5"), 40);
  EXPECT_EQ(cellCodeFromText("17x17"), 236);
  for (const char* bad : {"4x5", "18x5", "5x5x5", "x5", "5x", "5", "ax5", "5 x5", ""})
    EXPECT_EQ(cellCodeFromText(bad), 0) << bad;
  // The offsets fold into one, 32 - 5 - 16 * 5 = -53, so 8x12 is 3 + 7 * 16 + 32 = 147.
  EXPECT_EQ(cellCode(8, 12), 8 + 16 * 12 - 53);
}

TEST(QSize, LogFontHeightsAtNinetySixDpi) {
  struct Case {
    QSize code;
    int height, width;
  } cases[] = {{1, -10, 0}, {2, -14, 0}, {8, -11, 0}, {10, -13, 0}, {12, -16, 0}, {40, -5, 13}};
  // 8 points are 8 * 96 / 72 = 10.67 pixels, rounded to 11; LOGFONT takes a negative height as
  // character height without internal leading.
  for (const Case& c : cases) {
    std::int32_t h = 0, w = 0;
    logFontSizeOf(c.code, 96, h, w);
    EXPECT_EQ(h, c.height) << int(c.code);
    EXPECT_EQ(w, c.width) << int(c.code);
  }
}

TEST(QSize, RasterPixelHeights) {
  EXPECT_EQ(sizeFromPixelHeight(10, 96), 1);   // 15 half points
  EXPECT_EQ(sizeFromPixelHeight(14, 96), 2);   // 21 half points
  // 8.5 points has no code, so 17 half points give 8.
  EXPECT_EQ(sizeFromPixelHeight(11, 96), 8);   // 16.5 -> 17 half points
  EXPECT_EQ(sizeFromPixelHeight(13, 96), 10);  // 19.5 -> 20
  EXPECT_EQ(mulDiv(-7, 3, 2), -11);
}

TEST(QSize, ListText) {
  QByteSet s;
  for (unsigned v : {40u, 10u, 2u, 8u}) s.add(v);
  // Ordered by code, not by points: 10.5 leads because its code is 2.
  EXPECT_EQ(sizeListText(s), "10.5,8,10,13x5");
}

// A face key taken apart gives back its font and size, at the ends of both ranges, and
// stays below 2^24 so that a colour fits above it in 64 bits.
TEST(QSize, FaceKeysRoundTrip) {
  for (const std::uint16_t font : {0, 1, 0x1234, 0xFFFF})
    for (const QSize size : {0, 1, 31, 236, 255}) {
      const std::uint32_t key = faceKeyOf(font, size);
      EXPECT_LT(key, 1u << 24);
      EXPECT_EQ(fontOfFaceKey(key), font);
      EXPECT_EQ(sizeOfFaceKey(key), size);
    }
}

}  // namespace
