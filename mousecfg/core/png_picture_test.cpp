#include "mousecfg/core/png_picture.h"

#include <gtest/gtest.h>

#include <string_view>

#include "mousecfg/core/picture_source.h"

namespace tarn {
namespace {

struct Expected {
  int number, width, height;
  std::uint64_t digest;
};
// The bitmaps the picture script drew, as digests: both decoders must give these bytes.
const Expected kExpected[] = {
#include "mousecfg/res/picture_digests.inc"
};

TEST(PngPictureTest, EveryPictureDecodesToTheBitmapItWasDrawnFrom) {
  for (const Expected& e : kExpected) {
    std::vector<unsigned char> png = pictureBytes(e.number);
    ASSERT_FALSE(png.empty()) << e.number;
    auto picture = decodePng(png.data(), png.size());
    ASSERT_TRUE(picture) << e.number;
    EXPECT_EQ(picture->width, e.width);
    EXPECT_EQ(picture->height, e.height);
    EXPECT_EQ(picture->bitCount, 8);
    EXPECT_EQ(picture->colourCount, 256);
    EXPECT_EQ(picture->bytes.size(), 40 + 1024 + picture->stride() * std::size_t(e.height));
    EXPECT_EQ(fnv1a64(picture->bytes.data(), picture->bytes.size()), e.digest) << "picture " << e.number;
  }
}

TEST(PngPictureTest, LayoutOfThe120By260Picture) {
  std::vector<unsigned char> png = pictureBytes(152);
  auto picture = decodePng(png.data(), png.size());
  ASSERT_TRUE(picture);
  const unsigned char* h = picture->bytes.data();
  EXPECT_EQ(h[0], 40);
  EXPECT_EQ(h[4] | h[5] << 8, 120);
  EXPECT_EQ(h[8] | h[9] << 8, 260);
  EXPECT_EQ(h[12], 1);                                     // planes
  EXPECT_EQ(h[14], 8);                                     // bit count
  EXPECT_EQ(h[20] | h[21] << 8 | h[22] << 16, 120 * 260);  // image size
  EXPECT_EQ(picture->stride(), 120u);
  // The side picture's top row is the darkest of its gradient: palette entry 199 is its
  // last stored row, the bottom row (entry 0) its first.
  const unsigned char* firstStored = picture->pixels();
  const unsigned char* lastStored = firstStored + 120 * 259;
  EXPECT_EQ(lastStored[0], 199);
  EXPECT_EQ(firstStored[0], 0);
}

TEST(PngPictureTest, OddWidthsArePaddedToFourBytes) {
  std::vector<unsigned char> png = pictureBytes(1);
  auto picture = decodePng(png.data(), png.size());
  ASSERT_TRUE(picture);
  EXPECT_EQ(picture->width, 121);
  EXPECT_EQ(picture->stride(), 124u);
  EXPECT_EQ(picture->pixels()[121], 0);  // padding
}

TEST(PngPictureTest, DamagedDataGivesNothing) {
  std::vector<unsigned char> png = pictureBytes(158);
  ASSERT_FALSE(png.empty());
  for (std::size_t cut : {std::size_t(0), std::size_t(7), std::size_t(30), png.size() / 2, png.size() - 13}) {
    std::vector<unsigned char> truncated(png.begin(), png.begin() + std::ptrdiff_t(cut));
    EXPECT_FALSE(decodePng(truncated.data(), truncated.size())) << cut;
  }
  // A compressed stream that is garbage from its start.
  std::vector<unsigned char> corrupt = png;
  const std::size_t idat =
      std::string_view(reinterpret_cast<const char*>(png.data()), png.size()).find("IDAT");
  ASSERT_NE(idat, std::string_view::npos);
  for (std::size_t i = idat + 4; i < png.size() - 16; ++i)
    corrupt[i] = static_cast<unsigned char>(i * 37 + 11);
  EXPECT_FALSE(decodePng(corrupt.data(), corrupt.size()));
}

}  // namespace
}  // namespace tarn
