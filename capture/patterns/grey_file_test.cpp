/*
 * Builds greyscale pattern images in memory, loads them back and compares the glyphs found with
 * those drawn. Look-ups are tried with shared keys and with many buckets, and loading with wrong
 * tags, damaged bytes and real files. The glyphs are synthetic boxes, so no font is needed.
 * SmallFile supplies the image for several tests, and its tag 0xC0FFEE must be passed again when
 * loading.
 */
#include "capture/patterns/grey_file.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "common/files/replace_file.h"

namespace {

CoverageGlyph box(int left, int top, int width, int height, int advance, std::uint8_t seed) {
  CoverageGlyph g;
  g.left = left;
  g.top = top;
  g.width = width;
  g.height = height;
  g.advance = advance;
  g.levels = 255;
  // The bytes wrap at 256: seed 90 gives 90, 127, 164, 201, 238, 19. As 37 is odd, the first 256
  // bytes of a box all differ.
  for (int i = 0; i < width * height; ++i) g.coverage.push_back(std::uint8_t(seed + 37 * i));
  return g;
}

bool sameGlyph(const GreyGlyph& stored, std::uint16_t font, std::uint8_t character, std::uint8_t size,
               const CoverageGlyph& drawn) {
  // Comparing with both end iterators also makes coverage of different lengths unequal.
  return stored.font == font && stored.character == character && stored.size == size &&
         stored.left == drawn.left && stored.top == drawn.top && stored.width == drawn.width &&
         stored.height == drawn.height && stored.advance == drawn.advance &&
         std::equal(stored.coverage.begin(), stored.coverage.end(), drawn.coverage.begin(),
                    drawn.coverage.end());
}

// A small file: three glyphs, two of them with the same coverage (the same key).
struct SmallFile {
  CoverageGlyph a = box(0, 3, 5, 7, 6, 1), b = box(-1, 2, 3, 9, 4, 90), same = box(0, 3, 5, 7, 6, 1);
  std::vector<std::uint8_t> image;
  SmallFile() {
    GreyPatternBuild build(255);
    // EXPECT is used because the ASSERT macros contain a return statement that a constructor
    // cannot hold.
    EXPECT_TRUE(build.add(3, 'a', 10, a));
    EXPECT_TRUE(build.add(3, 'b', 10, b));
    EXPECT_TRUE(build.add(7, 'a', 12, same));
    image = build.fileImage(0xC0FFEE);
  }
};

TEST(GreyPatterns, GlyphsAreFoundByTheKeyOfTheirCoverage) {
  const SmallFile file;
  GreyPatterns patterns;
  ASSERT_EQ(patterns.loadImage(file.image, 0xC0FFEE), GreyPatterns::Status::kLoaded);
  EXPECT_EQ(patterns.count(), 3u);
  EXPECT_EQ(patterns.levels(), 255);

  const auto twins = patterns.lookup(greyKey(5, 7, file.a.coverage));
  ASSERT_EQ(twins.size(), 2u);
  // Twins have equal keys, and the test accepts them in either order, telling them apart by font.
  const bool inOrder = twins[0].font == 3;
  EXPECT_TRUE(sameGlyph(twins[inOrder ? 0 : 1], 3, 'a', 10, file.a));
  EXPECT_TRUE(sameGlyph(twins[inOrder ? 1 : 0], 7, 'a', 12, file.same));
  const auto b = patterns.lookup(greyKey(3, 9, file.b.coverage));
  ASSERT_EQ(b.size(), 1u);
  EXPECT_TRUE(sameGlyph(b[0], 3, 'b', 10, file.b));

  // The key covers the box's shape as well as its bytes.
  EXPECT_NE(greyKey(5, 7, file.a.coverage), greyKey(7, 5, file.a.coverage));
  // Swapping the sides keeps the 35 bytes but changes the key, so nothing may be found.
  EXPECT_TRUE(patterns.lookup(greyKey(7, 5, file.a.coverage)).empty());
}

TEST(GreyPatterns, ManyGlyphsSpreadOverBucketsAndAllAreFound) {
  // 3000 glyphs lead to 1024 buckets, about three glyphs in each, so the look-ups have to scan
  // past other keys.
  GreyPatternBuild build(16);
  std::vector<CoverageGlyph> glyphs;
  for (int i = 0; i < 3000; ++i) {
    glyphs.push_back(box(i % 5 - 2, i % 7, 1 + i % 9, 1 + i % 11, 1 + i % 13, std::uint8_t(i)));
    glyphs.back().coverage[0] = std::uint8_t(i >> 8);  // no two alike
    glyphs.back().coverage.back() ^= std::uint8_t(i);
    ASSERT_TRUE(build.add(std::uint16_t(i), std::uint8_t(i), 8, glyphs.back()));
  }
  GreyPatterns patterns;
  ASSERT_EQ(patterns.loadImage(build.fileImage(1), 1), GreyPatterns::Status::kLoaded);
  EXPECT_EQ(patterns.levels(), 16);
  for (int i = 0; i < 3000; ++i) {
    const CoverageGlyph& g = glyphs[std::size_t(i)];
    bool found = false;
    // A key may return several glyphs; the font number, which is different for each `i` here,
    // picks out the right one.
    for (const GreyGlyph& stored : patterns.lookup(greyKey(g.width, g.height, g.coverage)))
      found |= sameGlyph(stored, std::uint16_t(i), std::uint8_t(i), 8, g);
    EXPECT_TRUE(found) << i;
  }
}

TEST(GreyPatterns, GlyphsThatCannotBeStoredAreLeftOut) {
  GreyPatternBuild build(255);
  EXPECT_FALSE(build.add(0, ' ', 8, box(0, 0, 0, 0, 3, 0)));    // no ink
  EXPECT_FALSE(build.add(0, 'W', 8, box(0, 0, 256, 2, 3, 0)));  // wider than a record holds
  // A left offset of 200 does not fit the signed byte, whose largest value is 127.
  EXPECT_FALSE(build.add(0, 'W', 8, box(200, 0, 2, 2, 3, 0)));
  CoverageGlyph torn = box(0, 0, 3, 3, 3, 0);
  // Leaves 8 coverage bytes for a 3 x 3 box.
  torn.coverage.pop_back();
  EXPECT_FALSE(build.add(0, 'W', 8, torn));
  EXPECT_EQ(build.count(), 0u);
  GreyPatterns patterns;
  // A file without glyphs is valid: 16 empty buckets make 17 zero entries, and the image is 64 +
  // 68 = 132 bytes long.
  EXPECT_EQ(patterns.loadImage(build.fileImage(5), 5), GreyPatterns::Status::kLoaded);
  EXPECT_EQ(patterns.count(), 0u);
}

TEST(GreyPatterns, AFileOfAnotherBuildOrDamagedIsNotUsed) {
  const SmallFile file;
  GreyPatterns patterns;
  std::string why;
  EXPECT_EQ(patterns.loadImage(file.image, 0xBEEF, &why), GreyPatterns::Status::kStale);
  EXPECT_NE(why.find("another database build"), std::string::npos);
  // A look-up after a refused load must give an empty result rather than fail.
  EXPECT_TRUE(patterns.lookup(greyKey(5, 7, file.a.coverage)).empty());

  // The numeric fields start at byte 28, four bytes each, so 36 is the level count, 44 the bucket
  // bits and 60 the file length. Byte 64 is the low byte of the first bucket entry, which must be
  // 0.
  struct Damage {
    const char* what;
    std::size_t at;  // byte to change (from the end when `fromEnd`)
    std::uint8_t value;
    bool truncate;
  } damages[] = {
      {"magic", 0, 'X', false},       {"version", 28, 1, false},     {"levels", 36, 0, false},
      {"bucket bits", 44, 31, false}, {"file length", 60, 0, false}, {"first bucket", 64, 1, false},
      {"truncated", 0, 0, true},
  };
  for (const Damage& damage : damages) {
    std::vector<std::uint8_t> image = file.image;
    if (damage.truncate)
      image.pop_back();
    else
      image[damage.at] = damage.value;
    EXPECT_EQ(patterns.loadImage(image, 0xC0FFEE, &why), GreyPatterns::Status::kDamaged) << damage.what;
    EXPECT_FALSE(patterns.isLoaded());
  }
  // Every single changed byte: loaded only when still consistent, never read outside.
  for (std::size_t at = 0; at < file.image.size(); ++at) {
    std::vector<std::uint8_t> image = file.image;
    image[at] ^= 0x5A;
    // Some changes still load, since not all fields are covered by a check: a level count of 255
    // becomes 165, which is in range. For those, reading each glyph and looking it up exercises
    // the offsets that were accepted.
    if (patterns.loadImage(image, 0xC0FFEE) == GreyPatterns::Status::kLoaded)
      for (std::size_t i = 0; i < patterns.count(); ++i) {
        const GreyGlyph g = patterns.glyph(i);
        (void)patterns.lookup(greyKey(g.width, g.height, g.coverage));
      }
  }
}

TEST(GreyPatterns, LivesBesideTheDatabase) {
  struct Row {
    const char* database;
    const char* grey;
  } rows[] = {
      {"C:\\Q-Let\\Q-Let.Pat", "C:\\Q-Let\\Q-Let.Grey"},
      {"/tmp/qlet.Pat", "/tmp/qlet.Grey"},
      {"/tmp/v1.2/base", "/tmp/v1.2/base.Grey"},
      {"base", "base.Grey"},
  };
  // The third row has its only dot in a folder name and the last has neither dot nor slash; both
  // get the extension added.
  for (const Row& row : rows) EXPECT_EQ(greyPatternPath(row.database), row.grey);

  const SmallFile file;
  const auto dir = std::filesystem::temp_directory_path() / "qlet_grey_file_test";
  std::filesystem::create_directories(dir);
  const std::string path = (dir / "base.Grey").string();
  GreyPatterns patterns;
  // The folder name is fixed, so a file left by an interrupted run could still be there and would
  // spoil the check for a missing file.
  std::filesystem::remove(path);
  EXPECT_EQ(patterns.load(path, 0xC0FFEE), GreyPatterns::Status::kMissing);
  ASSERT_TRUE(qlet::files::replaceFileContent(path, file.image));
  EXPECT_EQ(patterns.load(path, 0xC0FFEE), GreyPatterns::Status::kLoaded);
  EXPECT_EQ(patterns.count(), 3u);
  std::filesystem::remove_all(dir);
}

}  // namespace
