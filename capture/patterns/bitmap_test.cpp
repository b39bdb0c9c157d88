/*
 * Checks QBitmap by loading, building, stacking, saving and moving pictures and comparing the
 * result with expected pixels. Expected pictures come from PPM files through readPpm and are
 * compared by expectPixels, or from filled, which computes a pixel's colour from its position.
 * Rare and damaged BMP variants are made in memory: makeBmp24 or makeRle4 lays out the bytes, or a
 * good file is read and patched, and the vector goes to loadBmpImage. Bitmaps are local to their
 * test, so no test depends on another having run before.
 */
#include "capture/patterns/bitmap.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <functional>

#include "capture/general/expect_assertion.h"
#include "capture/patterns/file_io.h"
#include "capture/patterns/patterns_error.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

std::string testdata(const char* name) {
  return std::string(QLET_PATTERNS_TESTDATA) + "/" + name;
}

std::uint32_t get32(const Bytes& b, std::size_t at) {
  // The top byte is widened to unsigned before the shift, because a byte of 0x80 or more shifted
  // by 24 as an int would run into the sign bit.
  return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | std::uint32_t(b[at + 3]) << 24;
}
void put32(Bytes& b, std::size_t at, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + i] = std::uint8_t(v >> (8 * i));
}

// A binary PPM (P6, maxval 255) as colours 0x00RRGGBB, top row first.
struct Picture {
  int width = 0, height = 0;
  std::vector<std::uint32_t> pixels;
  // Pixels are stored row after row, so in a picture 10 wide (3, 2) is entry 23. Nothing checks
  // the range; callers compare the sizes first.
  std::uint32_t at(int x, int y) const { return pixels[std::size_t(y) * width + x]; }
};

Picture readPpm(const char* name) {
  const Bytes bytes = patterns::readWholeFile(testdata(name));
  Picture picture;
  int maxval = 0, consumed = 0;
  // %n stores how many characters the header took. It skips no white space itself, so the count
  // ends right behind the maxval digits.
  std::sscanf(reinterpret_cast<const char*>(bytes.data()), "P6 %d %d %d%n", &picture.width, &picture.height,
              &maxval, &consumed);
  // Exactly one white space byte separates maxval from the pixels. After "P6 40 30 255" consumed
  // is 12, so the first red byte is at offset 13. Skipping more white space would be wrong, as a
  // pixel byte may have the same value.
  const std::uint8_t* p = bytes.data() + consumed + 1;
  for (int i = 0; i < picture.width * picture.height; ++i, p += 3)
    picture.pixels.push_back(std::uint32_t(p[0]) << 16 | p[1] << 8 | p[2]);
  return picture;
}

// The mask is applied to the expected side only, so the bitmap must hold zeros in the masked-out
// bits: with 0xF8F8F8 an expected 0xFF matches a loaded 0xF8 but not a loaded 0xFF. A failed
// ASSERT leaves this helper, not the calling test.
void expectPixels(const QBitmap& bitmap, const Picture& picture, std::uint32_t mask,
                  const std::string& what) {
  // The sizes come first because the loops below run over the picture's size and would otherwise
  // read outside a smaller bitmap.
  ASSERT_EQ(bitmap.width(), picture.width) << what;
  ASSERT_EQ(bitmap.height(), picture.height) << what;
  ASSERT_EQ(bitmap.bytesPerPixel(), 3) << what;
  for (int y = 0; y < picture.height; ++y)
    for (int x = 0; x < picture.width; ++x)
      ASSERT_EQ(bitmap.colour(x, y), picture.at(x, y) & mask) << what << " at " << x << "," << y;
}

TEST(QBitmap, LoadsEveryVariantFromAnotherEncoder) {
  const Picture src = readPpm("src.ppm");
  const Picture src40 = readPpm("src40.ppm");
  const Picture bw = readPpm("bw.ppm");
  const Picture rgb565 = readPpm("rgb565.ppm");
  const Picture rgb555 = readPpm("rgb555.ppm");
  const struct {
    const char* file;
    const Picture& picture;
    // Bits of the expected colour that take part in the comparison. A 5-bit channel keeps its top
    // five bits (F8) and the 6-bit green of 5-6-5 its top six (FC).
    std::uint32_t mask;
  } cases[] = {
      {"rgb24.bmp", src, 0xFFFFFF},   //
      {"bw24.bmp", bw, 0xFFFFFF},     //
      {"pal1.bmp", bw, 0xFFFFFF},     // 1 bit, 2 colours
      {"pal4.bmp", src, 0xFFFFFF},    // 4 bits, 16 colours
      {"pal8.bmp", src40, 0xFFFFFF},  // 8 bits
      {"rle8.bmp", src40, 0xFFFFFF},  // RLE8
      {"argb32.bmp", src, 0xFFFFFF},  // 32 bits with masks in a version 5 header
      // 16 bits with masks, against the other decoder's reading of the same file (it widens a
      // 5-bit value v to v * 255 / 31, whose top 5 bits are v; we shift v up).
      {"rgb565.bmp", rgb565, 0xF8FCF8},
      {"rgb555.bmp", rgb555, 0xF8F8F8},
  };
  for (const auto& c : cases) {
    QBitmap bitmap;
    bitmap.loadBmpFile(testdata(c.file));
    expectPixels(bitmap, c.picture, c.mask, c.file);
  }
}

// A 24-bit BMP of `picture` as a writer would lay it out, with knobs for the variants.
Bytes makeBmp24(const Picture& picture, bool topDown, std::uint32_t coloursUsed) {
  // Rows are padded to a multiple of 4 bytes: 5 pixels take 15 bytes and get a stride of 16.
  const int stride = (picture.width * 3 + 3) & ~3;
  const std::size_t table = 4 * coloursUsed;
  // The vector starts zeroed, so what is not set below stays 0: no compression, black colour table
  // entries and zero padding.
  Bytes b(54 + table + std::size_t(stride) * picture.height);
  b[0] = 'B';
  b[1] = 'M';
  put32(b, 2, std::uint32_t(b.size()));
  put32(b, 10, std::uint32_t(54 + table));
  put32(b, 14, 40);
  put32(b, 18, picture.width);
  // A negative height marks a top-down image. The conversion to unsigned wraps, so -2 is stored as
  // 0xFFFFFFFE.
  put32(b, 22, topDown ? -picture.height : picture.height);
  b[26] = 1;
  b[28] = 24;
  put32(b, 46, coloursUsed);
  for (int y = 0; y < picture.height; ++y) {
    // Bottom-up files start with the lowest row: with a height of 3, picture row 0 becomes file
    // row 2.
    const int fileRow = topDown ? y : picture.height - 1 - y;
    for (int x = 0; x < picture.width; ++x) {
      const std::uint32_t c = picture.at(x, y);
      std::uint8_t* p = &b[54 + table + std::size_t(fileRow) * stride + 3 * x];
      p[0] = std::uint8_t(c);
      p[1] = std::uint8_t(c >> 8);
      p[2] = std::uint8_t(c >> 16);
    }
  }
  return b;
}

TEST(QBitmap, LoadsHandMadeVariants) {
  const Picture src = readPpm("src.ppm");
  QBitmap bitmap;
  bitmap.loadBmpImage(makeBmp24(src, true, 0));
  expectPixels(bitmap, src, 0xFFFFFF, "top-down 24 bits");
  // Each variant here encodes the same picture. Without the release, a load that did nothing would
  // still pass on the pixels of the load before.
  bitmap.release();
  bitmap.loadBmpImage(makeBmp24(src, false, 3));
  expectPixels(bitmap, src, 0xFFFFFF, "24 bits with a colour table");
  // Byte 10 is the low byte of the pixel offset. The input had 54 + 3 * 4 = 66 there, so 54 shows
  // that the colour table was dropped.
  EXPECT_EQ(bitmap.fileImage()[10], 54);  // converted into the internal form

  // 32 bits without masks (8-8-8 in the low three bytes) and 16 bits without masks (5-5-5).
  for (int bpp : {32, 16}) {
    // The 24-bit image only supplies the headers. The buffer is resized to the new stride and the
    // pixels are written over, while the file size field at offset 2 keeps the 24-bit value.
    Bytes b = makeBmp24(src, false, 0);
    const int stride = (src.width * bpp / 8 + 3) & ~3;
    b.resize(54 + std::size_t(stride) * src.height);
    b[28] = std::uint8_t(bpp);
    for (int y = 0; y < src.height; ++y)
      for (int x = 0; x < src.width; ++x) {
        const std::uint32_t c = src.at(x, y);
        std::uint8_t* p = &b[54 + std::size_t(src.height - 1 - y) * stride + x * bpp / 8];
        if (bpp == 32) {
          // The fourth byte is filled with a non-zero value so that a loader that let it into the
          // 3-byte pixels would be noticed.
          p[0] = std::uint8_t(c), p[1] = std::uint8_t(c >> 8), p[2] = std::uint8_t(c >> 16), p[3] = 0x5A;
        } else {
          // Keeps the top five bits of each channel, red highest. 0xFF8040 gives 31, 16 and 8,
          // packed as 0x7E08, and is expected back as 0xF88040.
          const std::uint32_t v = (c >> 19 & 31) << 10 | (c >> 11 & 31) << 5 | (c >> 3 & 31);
          p[0] = std::uint8_t(v), p[1] = std::uint8_t(v >> 8);
        }
      }
    bitmap.release();
    bitmap.loadBmpImage(b);
    expectPixels(bitmap, src, bpp == 32 ? 0xFFFFFF : 0xF8F8F8, bpp == 32 ? "32 bits" : "16 bits");
  }
}

// RLE4 image 6 x 3 with a 3-colour palette: encoded runs, a literal stretch, a delta.
Bytes makeRle4(const Bytes& data) {
  // Headers plus three palette entries of 4 bytes, which gives the pixel offset 66 stored below.
  // The file size field at offset 2 stays 0, and the load is still expected to succeed.
  Bytes b(54 + 12);
  b[0] = 'B';
  b[1] = 'M';
  put32(b, 10, 66);
  put32(b, 14, 40);
  put32(b, 18, 6);
  put32(b, 22, 3);
  b[26] = 1;
  b[28] = 4;
  // Compression 2 is RLE4, where one byte holds two palette indexes, the high half first.
  b[30] = 2;
  put32(b, 46, 3);
  // Index 0 is black, 1 is red and 2 is green, each stored as a 0x00RRGGBB word.
  put32(b, 54, 0x000000);
  put32(b, 58, 0xFF0000);
  put32(b, 62, 0x00FF00);
  for (std::uint8_t byte : data) b.push_back(byte);
  return b;
}

TEST(QBitmap, LoadsRle4) {
  // Bottom row: 4 pixels alternating 1,2 then EOL; middle row: literal 2,1,1 then delta (1, 1)
  // to x 4 of the top row; one pixel 1; end of bitmap.
  QBitmap bitmap;
  // 04 12 is a run of four, 00 00 ends the row. 00 03 announces three literal pixels in 21 10,
  // whose last half byte is filler. 00 02 01 01 moves from x 3 one right and one row up, 01 10
  // writes one pixel and 00 01 ends the bitmap.
  bitmap.loadBmpImage(makeRle4(
      {0x04, 0x12, 0x00, 0x00, 0x00, 0x03, 0x21, 0x10, 0x00, 0x02, 0x01, 0x01, 0x01, 0x10, 0x00, 0x01}));
  // Listed top row first, while the data starts at the bottom. Pixels that the data skips are
  // expected to be black.
  const std::uint32_t expected[3][6] = {
      {0, 0, 0, 0, 0xFF0000, 0},                // top: delta lands on x 4
      {0x00FF00, 0xFF0000, 0xFF0000, 0, 0, 0},  // literal
      {0xFF0000, 0x00FF00, 0xFF0000, 0x00FF00, 0, 0},
  };
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 6; ++x) EXPECT_EQ(bitmap.colour(x, y), expected[y][x]) << x << "," << y;
}

TEST(QBitmap, DamagedImagesRaiseAndChangeNothing) {
  const Bytes good = patterns::readWholeFile(testdata("rgb24.bmp"));
  const Bytes pal8 = patterns::readWholeFile(testdata("pal8.bmp"));
  const Bytes rle8 = patterns::readWholeFile(testdata("rle8.bmp"));
  using Edit = std::function<void(Bytes&)>;
  // The edits work on a copy of the base file. The huge cases also fix an order of checks: 100000
  // by 100000 pixels need 300000 bytes a row, 30000000000 in all, and must raise kBitmapTooLarge
  // although the file is also far too short for them.
  const struct {
    const char* what;
    const Bytes& base;
    Edit edit;
    const char* error;
  } cases[] = {
      {"short", good, [](Bytes& b) { b.resize(40); }, patterns::kBadBitmapFormat},
      {"magic", good, [](Bytes& b) { b[1] = 'A'; }, patterns::kBadBitmapFormat},
      {"width above 0x1FFFFFFF", good, [](Bytes& b) { put32(b, 18, 0x20000000); },
       patterns::kBadBitmapFormat},
      {"height 0x7FFFFFFF", good, [](Bytes& b) { put32(b, 22, 0x7FFFFFFF); }, patterns::kBadBitmapFormat},
      {"planes", good, [](Bytes& b) { b[26] = 2; }, patterns::kBadBitmapFormat},
      {"zero width", good, [](Bytes& b) { put32(b, 18, 0); }, patterns::kBadBitmapFormat},
      {"negative width", good, [](Bytes& b) { put32(b, 18, 0xFFFFFFF0); }, patterns::kBadBitmapFormat},
      {"zero height", good, [](Bytes& b) { put32(b, 22, 0); }, patterns::kBadBitmapFormat},
      {"lowest height", good, [](Bytes& b) { put32(b, 22, 0x80000000); }, patterns::kBadBitmapFormat},
      {"truncated pixels", good, [](Bytes& b) { b.resize(b.size() - 5); }, patterns::kBadBitmapFormat},
      {"pixel offset past end", good, [](Bytes& b) { put32(b, 10, 100000); }, patterns::kBadBitmapFormat},
      {"huge", good, [](Bytes& b) { put32(b, 18, 100000), put32(b, 22, 100000); }, patterns::kBitmapTooLarge},
      {"huge height", good, [](Bytes& b) { put32(b, 22, 0x7FFFFFFE); }, patterns::kBitmapTooLarge},
      {"depth 7", good, [](Bytes& b) { b[28] = 7; }, patterns::kBadBitmapFormat},
      {"depth 0", good, [](Bytes& b) { b[28] = 0; }, patterns::kBadBitmapFormat},
      {"compression 4", good, [](Bytes& b) { b[30] = 4; }, patterns::kBadBitmapFormat},
      {"info header size", good, [](Bytes& b) { put32(b, 14, 12); }, patterns::kBadBitmapFormat},
      {"index beyond palette", pal8, [](Bytes& b) { put32(b, 46, 2); }, patterns::kBadBitmapFormat},
      {"palette cut by pixel offset", pal8, [](Bytes& b) { put32(b, 10, 54 + 8), b.resize(54 + 8 + 24 * 9); },
       patterns::kBadBitmapFormat},
      {"truncated palette image", pal8, [](Bytes& b) { b.resize(b.size() - 1); }, patterns::kBadBitmapFormat},
      {"rle8 without end", rle8, [](Bytes& b) { b.resize(b.size() - 2); }, patterns::kBadBitmapFormat},
      {"rle8 run past the row", rle8, [](Bytes& b) { b[get32(b, 10)] = 200; }, patterns::kBadBitmapFormat},
      {"rle8 rows past the top", rle8,
       [](Bytes& b) {
         // Put in front of the two-byte end marker: a delta of 0 right and 200 rows up, then a run
         // of one pixel that would land above the top row.
         b.insert(b.end() - 2, {0, 2, 0, 200, 1, 1});
       },
       patterns::kBadBitmapFormat},
      {"rle8 delta past the row", rle8,
       [](Bytes& b) {
         // A delta of 200 pixels to the right as the very first code, placed where the pixel
         // offset at byte 10 points.
         b.insert(b.begin() + get32(b, 10), {0, 2, 200, 0});
       },
       patterns::kBadBitmapFormat},
      {"rle8 literal past the data", rle8,
       [](Bytes& b) {
         // The end marker is replaced by a literal stretch that claims 200 pixels but is followed
         // by a single byte.
         b.resize(b.size() - 2), b.insert(b.end(), {0, 200, 1});
       },
       patterns::kBadBitmapFormat},
      {"rle top-down", rle8, [](Bytes& b) { put32(b, 22, std::uint32_t(-9)); }, patterns::kBadBitmapFormat},
  };
  for (const auto& c : cases) {
    Bytes damaged = c.base;
    c.edit(damaged);
    QBitmap bitmap;
    // A known 2 x 2 picture is in place before the load, so that the checks after it can tell
    // whether a failed load touched the bitmap.
    bitmap.create(3, 2, 2);
    bitmap.clear(7);
    try {
      bitmap.loadBmpImage(damaged);
      // ADD_FAILURE does not end the test, so the remaining cases still run.
      ADD_FAILURE() << c.what << ": loaded";
    } catch (const patterns::Error& e) {
      EXPECT_TRUE(e.is(c.error)) << c.what << ": " << e.what();
    }
    EXPECT_EQ(bitmap.width(), 2) << c.what;
    EXPECT_EQ(bitmap.colour(1, 1), 0x070707u) << c.what;
  }
}

TEST(QBitmap, TakesOverA24BitImageWithoutCopying) {
  Bytes block = patterns::readWholeFile(testdata("rgb24.bmp"));
  // The internal form needs one spare byte behind 3-byte pixels. Room for it is reserved before
  // the address is noted; otherwise growing the vector could move the pixels and the pointer
  // comparison would fail.
  block.reserve(block.size() + 1);
  const std::uint8_t* data = block.data();
  QBitmap bitmap;
  bitmap.loadBmpImage(std::move(block));
  EXPECT_EQ(bitmap.fileImage().data(), data);
  expectPixels(bitmap, readPpm("src.ppm"), 0xFFFFFF, "taken over");
}

// Returns a bitmap whose pixel (x, y) is base + 16 * y + x, distinct for widths up to 16: with
// base 0x405060, pixel (2, 3) is 0x405092. The clear sets the alignment bytes to 0 as well, since
// create leaves them undefined.
QBitmap filled(int width, int height, std::uint32_t base) {
  QBitmap bitmap;
  bitmap.create(3, width, height);
  bitmap.clear(0);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) bitmap.setColour(x, y, base + std::uint32_t(y * 16 + x));
  return bitmap;
}

TEST(QBitmap, StacksVertically) {
  const QBitmap a = filled(10, 4, 0x100000), b = filled(10, 4, 0x200000), c = filled(10, 4, 0x300000);
  const QBitmap* list[] = {&a, &b, &c};
  QBitmap stack;
  stack.stackVertically(list);
  ASSERT_EQ(stack.width(), 10);
  ASSERT_EQ(stack.height(), 12);
  // Each source is 4 rows high, so y / 4 picks the bitmap and y % 4 its row: row 6 of the stack is
  // row 2 of b.
  for (int y = 0; y < 12; ++y)
    for (int x = 0; x < 10; ++x)
      EXPECT_EQ(stack.colour(x, y), list[y / 4]->colour(x, y % 4)) << x << "," << y;
  const QBitmap wider = filled(11, 4, 0);
  const QBitmap* mixed[] = {&a, &wider};
  QBitmap bad;
  EXPECT_ASSERTION(bad.stackVertically(mixed));
}

TEST(QBitmap, EqualsIgnoresAlignmentBytes) {
  QBitmap a = filled(5, 3, 0x123456), b = filled(5, 3, 0x123456);
  a.row(1)[15] = 0xEE;  // the one alignment byte of row 1
  EXPECT_TRUE(a.equals(b));
  // Changes the last pixel of the last row, so a comparison that stopped early would miss it.
  b.setColour(4, 2, 0);
  EXPECT_FALSE(a.equals(b));
  EXPECT_FALSE(a.equals(filled(5, 4, 0x123456)));
}

TEST(QBitmap, MoveAssignmentReplacesAPictureOfAnotherShape) {
  const QBitmap original = filled(7, 5, 0x405060);
  QBitmap source = filled(7, 5, 0x405060);
  QBitmap target = filled(3, 9, 0x010203);
  // The target already owns a 3 x 9 picture, so its size, storage and row table must all be
  // replaced together.
  target = std::move(source);
  EXPECT_TRUE(source.isEmpty());
  EXPECT_EQ(source.width(), 0);
  ASSERT_EQ(target.width(), 7);
  ASSERT_EQ(target.height(), 5);
  EXPECT_TRUE(target.equals(original));
  // The rows point into the storage the target took over.
  target.setColour(6, 4, 0xABCDEF);
  EXPECT_EQ(target.colour(6, 4), 0xABCDEFu);
  source = filled(2, 2, 0x111111);  // a moved-from bitmap takes a new picture
  EXPECT_TRUE(source.equals(filled(2, 2, 0x111111)));
}

TEST(QBitmap, SavesLoadsAndMoves) {
  const std::filesystem::path dir = std::filesystem::temp_directory_path() / "qlet_bitmap_test";
  std::filesystem::create_directories(dir);
  const QBitmap original = filled(7, 5, 0x405060);
  original.saveBmp((dir / "picture").string());  // gets ".Bmp"
  QBitmap loaded;
  loaded.loadBmpFile((dir / "picture.Bmp").string());
  EXPECT_TRUE(loaded.equals(original));
  // 7 pixels take 21 bytes, padded to 24. The spare byte behind the rows is part of the storage
  // but must not reach the file.
  EXPECT_EQ(patterns::readWholeFile((dir / "picture.Bmp").string()).size(), 54u + 5 * 24);

  QBitmap moved;
  moved.moveFrom(loaded);
  EXPECT_TRUE(loaded.isEmpty());
  EXPECT_TRUE(moved.equals(original));
  QBitmap assigned = std::move(moved);
  EXPECT_TRUE(moved.isEmpty());
  EXPECT_TRUE(assigned.equals(original));

  try {
    original.saveBmp((dir / "no such folder" / "x.bmp").string());
    ADD_FAILURE() << "saved into a missing folder";
  } catch (const patterns::Error& e) {
    EXPECT_TRUE(e.is(patterns::kCantCreateFile));
  }
  std::filesystem::remove_all(dir);
}

TEST(QBitmap, RowIterator) {
  const QBitmap bitmap = filled(3, 2, 0);
  QBitmap::RowIterator it(bitmap);
  EXPECT_EQ(it.rowIndex(), 0);
  EXPECT_EQ(it.pixel(), bitmap.row(0));
  it.nextPixel();
  it.nextPixel();
  EXPECT_EQ(it.pixel(), bitmap.row(0) + 6);
  // Two steps have led to the last of three pixels, at byte 6; a third would leave the row.
  EXPECT_ASSERTION(it.nextPixel());
  it.nextRow();
  EXPECT_EQ(it.column(), 0);
  EXPECT_EQ(it.pixel(), bitmap.row(1));
  // Row 2 equals the height, so the iterator is at its end and its pixel pointer becomes null
  // instead of being read from the row table.
  it.nextRow();
  EXPECT_TRUE(it.atEnd());
}

}  // namespace
