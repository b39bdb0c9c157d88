// Checks the GIF writer against an independent decoder (giflib).
#include "capture/patterns/gif.h"

#include <gif_lib.h>
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <random>

#include "capture/general/expect_assertion.h"
#include "capture/patterns/bitmap.h"
#include "capture/patterns/patterns_error.h"

namespace {

// A read position over the encoded bytes. giflib hands it back through `UserData`, so it must
// outlive the decoding.
struct Reader {
  const std::vector<std::uint8_t>* bytes;
  std::size_t at = 0;
};

int readFromMemory(GifFileType* gif, GifByteType* buffer, int length) {
  Reader* reader = static_cast<Reader*>(gif->UserData);
  // The count is cut to the bytes left, so `at` never passes the end and a file that stops early
  // gives a short read instead of an overrun.
  const std::size_t n = std::min(std::size_t(length), reader->bytes->size() - reader->at);
  std::memcpy(buffer, reader->bytes->data() + reader->at, n);
  reader->at += n;
  return int(n);
}

// Decodes with giflib and checks the palette, the size and every pixel's index.
void expectDecodesTo(const std::vector<std::uint8_t>& file, const QBitmap& bitmap) {
  Reader reader{&file};
  int error = 0;
  GifFileType* gif = DGifOpen(&reader, readFromMemory, &error);
  // ASSERT macros return from this helper only, which is why it returns void; a caller goes on
  // with its next case.
  ASSERT_NE(gif, nullptr) << GifErrorString(error);
  ASSERT_EQ(DGifSlurp(gif), GIF_OK) << GifErrorString(gif->Error);
  ASSERT_EQ(gif->ImageCount, 1);
  ASSERT_EQ(gif->SWidth, bitmap.width());
  ASSERT_EQ(gif->SHeight, bitmap.height());
  ASSERT_NE(gif->SColorMap, nullptr);
  ASSERT_EQ(gif->SColorMap->ColorCount, 256);
  for (int i = 0; i < 256; ++i) {
    const GifColorType c = gif->SColorMap->Colors[i];
    // The inverse of gifPaletteIndex: entry 59 has levels 59 / 36 = 1, 59 / 6 % 6 = 3 and 59 % 6 =
    // 5, so it must be (51, 153, 255).
    const int r = i < 216 ? 51 * (i / 36) : 255, g = i < 216 ? 51 * (i / 6 % 6) : 255,
              b = i < 216 ? 51 * (i % 6) : 255;
    ASSERT_EQ(c.Red, r) << i;
    ASSERT_EQ(c.Green, g) << i;
    ASSERT_EQ(c.Blue, b) << i;
  }
  const SavedImage& image = gif->SavedImages[0];
  ASSERT_EQ(image.ImageDesc.Width, bitmap.width());
  ASSERT_EQ(image.ImageDesc.Height, bitmap.height());
  ASSERT_FALSE(image.ImageDesc.Interlace);
  for (int y = 0; y < bitmap.height(); ++y)
    for (int x = 0; x < bitmap.width(); ++x)
      ASSERT_EQ(image.RasterBits[std::size_t(y) * bitmap.width() + x], gifPaletteIndex(bitmap.colour(x, y)))
          << x << "," << y;
  DGifCloseFile(gif, &error);
}

// Calls `colour` once per pixel, row by row from the left, so a callback that draws random numbers
// gives the same picture for the same seed.
QBitmap picture(int width, int height, const std::function<std::uint32_t(int, int)>& colour) {
  QBitmap bitmap;
  bitmap.create(3, width, height);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) bitmap.setColour(x, y, colour(x, y));
  return bitmap;
}

TEST(Gif, PaletteMapping) {
  EXPECT_EQ(gifPaletteIndex(0xFFFFFF), 215);
  EXPECT_EQ(gifPaletteIndex(0x000000), 0);
  // (30 + 25) / 51 = 1, (130 + 25) / 51 = 3 and (230 + 25) / 51 = 5, so the index is 36 + 18 + 5 =
  // 59.
  EXPECT_EQ(gifPaletteIndex(0x1E82E6), 59);  // (30, 130, 230): levels 1, 3, 5
  EXPECT_EQ(gifPaletteIndex(0x190000), 0);   // 25 rounds down to level 0
  EXPECT_EQ(gifPaletteIndex(0x1A0000), 36);  // 26 rounds up to level 1
}

TEST(Gif, OneWhitePixel) {
  const QBitmap white = picture(1, 1, [](int, int) { return 0xFFFFFFu; });
  // The expected 799 bytes are the signature and screen descriptor (13), 256 palette entries of 3
  // bytes, the image descriptor (10), the minimum code size, the sub-block with its length byte,
  // the empty block that ends the data and the trailer.
  const std::vector<std::uint8_t> file = encodeGif(white);
  // Clear, 215 and end codes of 9 bits: 27 bits in 4 bytes, in one sub-block of 4.
  EXPECT_EQ(file.size(), 13u + 768 + 10 + 1 + (1 + 4) + 1 + 1);
  EXPECT_EQ(std::string(file.begin(), file.begin() + 6), "GIF89a");
  // The top bit announces a global palette, and the low three bits, 7, give its size as 2^(7 + 1)
  // = 256 entries.
  EXPECT_EQ(file[10], 0xE7);
  EXPECT_EQ(file.back(), 0x3B);
  expectDecodesTo(file, white);
}

TEST(Gif, DecodesToTheMappedIndexes) {
  std::mt19937 rng(7);
  const struct {
    const char* what;
    int width, height;
    std::function<std::uint32_t(int, int)> colour;
  } cases[] = {
      {"one colour", 70, 40, [](int, int) { return 0x1E82E6u; }},
      {"gradient", 255, 3, [](int x, int y) { return std::uint32_t(x << 16 | (255 - x) << 8 | y * 100); }},
      // Noise fills the 4096-code table many times over: clear codes inside the data.
      {"noise", 300, 200, [&](int, int) { return std::uint32_t(rng() & 0xFFFFFF); }},
      {"text-like", 640, 100, [](int x, int y) { return (x * 7 + y * 3) % 11 < 2 ? 0u : 0xFFFFFFu; }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // The bitmap is made once and serves both the encoder and the check; calling `colour` again
    // for the noise would give other pixels.
    const QBitmap bitmap = picture(c.width, c.height, c.colour);
    expectDecodesTo(encodeGif(bitmap), bitmap);
  }
}

TEST(Gif, Errors) {
  QBitmap empty;
  EXPECT_ASSERTION(encodeGif(empty));
  // One more than the largest value of GIF's 16-bit width field.
  const QBitmap wide = picture(65536, 1, [](int, int) { return 0u; });
  try {
    encodeGif(wide);
    ADD_FAILURE() << "encoded a width above 65535";
  } catch (const patterns::Error& e) {
    EXPECT_TRUE(e.is(patterns::kPictureTooLargeForGif));
  }
  try {
    saveGif(picture(1, 1, [](int, int) { return 0u; }), "/no/such/folder/x.gif");
    ADD_FAILURE() << "saved into a missing folder";
  } catch (const patterns::Error& e) {
    EXPECT_TRUE(e.is(patterns::kCantCreateFile));
  }
}

}  // namespace
