/*
 * Checks that glyphs written by SidePatternBuild come back unchanged from SidePatterns, and that
 * files which do not fit are refused. Made-up glyphs go into a build, fileImage turns them into
 * bytes, loadImage takes those bytes, and lookups by coverageKey must give the same glyphs again.
 * A test has to load with the tag it wrote with, or the file counts as stale. Only the last two
 * tests touch the disk.
 */
#include "capture/patterns/side_patterns.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "common/files/replace_file.h"

namespace {

// Coverage starts at the seed and grows by 37 a pixel, wrapping at 256: seed 90 gives 90, 127,
// 164, 201, 238, 19. There is one byte a pixel, and none for an empty box.
CoverageGlyph box(int left, int top, int width, int height, int advance, std::uint8_t seed) {
  CoverageGlyph g;
  g.left = left;
  g.top = top;
  g.width = width;
  g.height = height;
  g.advance = advance;
  g.levels = 255;
  for (int i = 0; i < width * height; ++i) g.coverage.push_back(std::uint8_t(seed + 37 * i));
  return g;
}

// Text height, phase and following characters are not compared. The four-iterator std::equal also
// fails when the two coverages differ in length.
bool sameGlyph(const SmoothGlyph& stored, std::uint16_t font, std::uint8_t character, std::uint8_t size,
               const CoverageGlyph& drawn) {
  return stored.font == font && stored.character == character && stored.size == size &&
         stored.left == drawn.left && stored.top == drawn.top && stored.width == drawn.width &&
         stored.height == drawn.height && stored.advance == drawn.advance &&
         std::equal(stored.coverage.begin(), stored.coverage.end(), drawn.coverage.begin(),
                    drawn.coverage.end());
}

// A small file: three glyphs, two of them with the same coverage (the same key).
struct SmallFile {
  // `same` repeats the box and seed of `a`, so only font and size tell the two stored records
  // apart.
  CoverageGlyph a = box(0, 3, 5, 7, 6, 1), b = box(-1, 2, 3, 9, 4, 90), same = box(0, 3, 5, 7, 6, 1);
  std::vector<std::uint8_t> image;
  SmallFile() {
    SidePatternBuild build({});
    EXPECT_TRUE(build.add(3, 'a', 10, a));
    EXPECT_TRUE(build.add(3, 'b', 10, b));
    EXPECT_TRUE(build.add(7, 'a', 12, same));
    image = build.fileImage(0xC0FFEE);
  }
};

TEST(SidePatterns, GlyphsAreFoundByTheKeyOfTheirCoverage) {
  const SmallFile file;
  SidePatterns patterns;
  ASSERT_EQ(patterns.loadImage(file.image, 0xC0FFEE), SidePatterns::Status::kLoaded);
  EXPECT_EQ(patterns.count(), 3u);
  EXPECT_EQ(patterns.levels(), 255);

  const auto twins = patterns.lookup(coverageKey(5, 7, 1, file.a.coverage));
  ASSERT_EQ(twins.size(), 2u);
  // Records are sorted by key, which says nothing about the order of equal keys, so the font tells
  // which twin came first.
  const bool inOrder = twins[0].font == 3;
  EXPECT_TRUE(sameGlyph(twins[inOrder ? 0 : 1], 3, 'a', 10, file.a));
  EXPECT_TRUE(sameGlyph(twins[inOrder ? 1 : 0], 7, 'a', 12, file.same));
  const auto b = patterns.lookup(coverageKey(3, 9, 1, file.b.coverage));
  ASSERT_EQ(b.size(), 1u);
  EXPECT_TRUE(sameGlyph(b[0], 3, 'b', 10, file.b));

  // The key covers the box's shape as well as its bytes.
  EXPECT_NE(coverageKey(5, 7, 1, file.a.coverage), coverageKey(7, 5, 1, file.a.coverage));
  EXPECT_TRUE(patterns.lookup(coverageKey(7, 5, 1, file.a.coverage)).empty());
}

TEST(SidePatterns, ManyGlyphsSpreadOverBucketsAndAllAreFound) {
  SidePatternBuild build({}, 16);
  std::vector<CoverageGlyph> glyphs;
  for (int i = 0; i < 3000; ++i) {
    glyphs.push_back(box(i % 5 - 2, i % 7, 1 + i % 9, 1 + i % 11, 1 + i % 13, std::uint8_t(i)));
    // The seed repeats every 256 glyphs, so the first byte takes the number of the round, 0 to 11:
    // i = 600 gives 2. In a one-pixel box the next line changes this same byte.
    glyphs.back().coverage[0] = std::uint8_t(i >> 8);  // no two alike
    glyphs.back().coverage.back() ^= std::uint8_t(i);
    // The font number holds i whole, while the character wraps at 256, so the font identifies the
    // glyph. At i = 0, 256 and so on the character is zero, and a single zero character must still
    // be accepted.
    ASSERT_TRUE(build.add(std::uint16_t(i), std::uint8_t(i), 8, glyphs.back()));
  }
  SidePatterns patterns;
  ASSERT_EQ(patterns.loadImage(build.fileImage(1), 1), SidePatterns::Status::kLoaded);
  EXPECT_EQ(patterns.levels(), 16);
  for (int i = 0; i < 3000; ++i) {
    const CoverageGlyph& g = glyphs[std::size_t(i)];
    bool found = false;
    // Several glyphs may share a key, so it is enough that one of those found is this one.
    for (const SmoothGlyph& stored : patterns.lookup(coverageKey(g.width, g.height, 1, g.coverage)))
      found |= sameGlyph(stored, std::uint16_t(i), std::uint8_t(i), 8, g);
    EXPECT_TRUE(found) << i;
  }
}

TEST(SidePatterns, GlyphsThatCannotBeStoredAreLeftOut) {
  SidePatternBuild build({});
  EXPECT_FALSE(build.add(0, ' ', 8, box(0, 0, 0, 0, 3, 0)));    // no ink
  EXPECT_FALSE(build.add(0, 'W', 8, box(0, 0, 256, 2, 3, 0)));  // wider than a record holds
  // The box is small enough, but a left of 200 does not fit the record's signed byte, which ends
  // at 127.
  EXPECT_FALSE(build.add(0, 'W', 8, box(200, 0, 2, 2, 3, 0)));
  CoverageGlyph torn = box(0, 0, 3, 3, 3, 0);
  // Leaves 8 coverage bytes for 9 pixels.
  torn.coverage.pop_back();
  EXPECT_FALSE(build.add(0, 'W', 8, torn));
  EXPECT_EQ(build.count(), 0u);
  SidePatterns patterns;
  // A build without glyphs still writes a whole file, and loading it gives kLoaded, not kEmpty.
  EXPECT_EQ(patterns.loadImage(build.fileImage(5), 5), SidePatterns::Status::kLoaded);
  EXPECT_EQ(patterns.count(), 0u);
}

TEST(SidePatterns, AFileOfAnotherBuildOrDamagedIsNotUsed) {
  const SmallFile file;
  SidePatterns patterns;
  std::string why;
  EXPECT_EQ(patterns.loadImage(file.image, 0xBEEF, &why), SidePatterns::Status::kStale);
  EXPECT_NE(why.find("another database build"), std::string::npos);
  EXPECT_TRUE(patterns.lookup(coverageKey(5, 7, 1, file.a.coverage)).empty());

  // Each row sets one header byte, or the first bucket number right behind the 72-byte header, to
  // a value the loader must refuse. Three channels, for example, contradict the greyscale model,
  // which has one. The truncated row drops the last byte instead and ignores `at` and `value`.
  struct Damage {
    const char* what;
    std::size_t at;  // byte to change (from the end when `fromEnd`)
    std::uint8_t value;
    bool truncate;
  } damages[] = {
      {"magic", 0, 'X', false},       {"version", 28, 1, false},     {"levels", 36, 0, false},
      {"bucket bits", 44, 31, false}, {"file length", 60, 0, false}, {"model", 64, 9, false},
      {"hinting", 65, 9, false},      {"channels", 66, 3, false},    {"first bucket", 72, 1, false},
      {"truncated", 0, 0, true},
  };
  for (const Damage& damage : damages) {
    // A fresh copy for each row, so that every refusal comes from one change alone.
    std::vector<std::uint8_t> image = file.image;
    if (damage.truncate)
      image.pop_back();
    else
      image[damage.at] = damage.value;
    EXPECT_EQ(patterns.loadImage(image, 0xC0FFEE, &why), SidePatterns::Status::kDamaged) << damage.what;
    EXPECT_FALSE(patterns.isLoaded());
  }
  // Every single changed byte: loaded only when still consistent, never read outside.
  for (std::size_t at = 0; at < file.image.size(); ++at) {
    std::vector<std::uint8_t> image = file.image;
    image[at] ^= 0x5A;
    // No status is expected here, since a changed font or advance can leave a file that still
    // loads. The test passes if nothing crashes; a sanitizer build would also show reads outside
    // the image.
    if (patterns.loadImage(image, 0xC0FFEE) == SidePatterns::Status::kLoaded)
      for (std::size_t i = 0; i < patterns.count(); ++i) {
        const SmoothGlyph g = patterns.glyph(i);
        (void)patterns.lookup(coverageKey(g.width, g.height, 1, g.coverage));
      }
  }
}

TEST(SidePatterns, SubpixelGlyphsAndLigaturesComeBackWhole) {
  CoverageGlyph fi = box(0, 1, 4, 6, 7, 9);
  fi.channels = 3;
  // The box made 24 bytes; three channels need 4 × 6 × 3 = 72, so 48 bytes of 200 follow them.
  fi.coverage.resize(4 * 6 * 3, 200);
  SidePatternBuild build({PixelModel::kSubpixelBgr, Hinting::kSlight});
  EXPECT_FALSE(build.add(1, 'f', 10, box(0, 1, 4, 6, 7, 9)));  // one coverage a pixel: another model
  EXPECT_TRUE(build.add(1, std::string_view("ffi"), 10, fi));
  EXPECT_FALSE(build.add(1, std::string_view("ffiii"), 10, fi));       // longer than a record holds
  // The explicit length keeps the text from ending at its zero. Unused following characters are
  // stored as zeros, so a zero in the middle could not be told from the end of the ligature.
  EXPECT_FALSE(build.add(1, std::string_view("f\0i", 3), 10, fi));     // a gap in the characters
  SidePatterns patterns;
  ASSERT_EQ(patterns.loadImage(build.fileImage(3), 3), SidePatterns::Status::kLoaded);
  EXPECT_EQ(patterns.smoothing(), (Smoothing{PixelModel::kSubpixelBgr, Hinting::kSlight}));
  EXPECT_EQ(patterns.channels(), 3);
  const auto found = patterns.lookup(coverageKey(4, 6, 3, fi.coverage));
  ASSERT_EQ(found.size(), 1u);
  EXPECT_EQ(found[0].length(), 3u);
  EXPECT_EQ(std::string({char(found[0].characterAt(0)), char(found[0].characterAt(1)), char(found[0].characterAt(2))}),
            "ffi");
  EXPECT_TRUE(std::equal(found[0].coverage.begin(), found[0].coverage.end(), fi.coverage.begin(), fi.coverage.end()));
  // The key tells one coverage a pixel from three.
  EXPECT_NE(coverageKey(2, 6, 3, fi.coverage), coverageKey(6, 6, 1, fi.coverage));
}

TEST(SidePatterns, LivesBesideTheDatabase) {
  // Desktop hinting adds no suffix to the extension; the other hintings do. The dot in the folder
  // name v1.2 must not be taken for the start of an extension.
  struct Row {
    const char* database;
    Smoothing smoothing;
    const char* side;
  } rows[] = {
      {"C:\\Q-Let\\Q-Let.Pat", {}, "C:\\Q-Let\\Q-Let.Grey"},
      {"C:\\Q-Let\\Q-Let.Pat", {PixelModel::kSubpixelRgb, Hinting::kDesktop}, "C:\\Q-Let\\Q-Let.Rgb"},
      {"/tmp/qlet.Pat", {PixelModel::kGreyscale, Hinting::kNone}, "/tmp/qlet.Grey-none"},
      {"/tmp/v1.2/base", {PixelModel::kSubpixelBgr, Hinting::kFull}, "/tmp/v1.2/base.Bgr-full"},
      {"base", {PixelModel::kGreyscale, Hinting::kSlight}, "base.Grey-slight"},
  };
  for (const Row& row : rows) EXPECT_EQ(sidePatternPath(row.database, row.smoothing), row.side);

  const SmallFile file;
  const auto dir = std::filesystem::temp_directory_path() / "qlet_side_patterns_test";
  std::filesystem::create_directories(dir);
  const std::string path = (dir / "base.Grey").string();
  SidePatterns patterns;
  // A run that stopped early may have left the file behind, and the next load must find none.
  std::filesystem::remove(path);
  EXPECT_EQ(patterns.load(path, 0xC0FFEE), SidePatterns::Status::kMissing);
  ASSERT_TRUE(qlet::files::replaceFileContent(path, file.image));
  EXPECT_EQ(patterns.load(path, 0xC0FFEE), SidePatterns::Status::kLoaded);
  EXPECT_EQ(patterns.count(), 3u);
  std::filesystem::remove_all(dir);
}

}  // namespace

namespace {

// The greyscale file an earlier build wrote beside its database keeps serving as the desktop's
// greyscale set until the next build replaces it.
TEST(SidePatterns, TheGreyscaleFileOfAnEarlierBuildIsRead) {
  std::ifstream in(QLET_PATTERNS_TESTDATA "/earlier-build.Grey", std::ios::binary);
  ASSERT_TRUE(in);
  // The extra parentheses around the first iterator keep this from being parsed as a function
  // declaration.
  std::vector<std::uint8_t> image((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // Takes the file's own tag, bytes 32 to 35 with the lowest first, so that the load cannot fail
  // as stale.
  const std::uint32_t tag = std::uint32_t(image[32]) | std::uint32_t(image[33]) << 8 |
                            std::uint32_t(image[34]) << 16 | std::uint32_t(image[35]) << 24;
  SidePatterns patterns;
  std::string why;
  ASSERT_EQ(patterns.loadImage(image, tag, &why), SidePatterns::Status::kLoaded) << why;
  EXPECT_EQ(patterns.smoothing(), Smoothing{});
  EXPECT_EQ(patterns.channels(), 1);
  ASSERT_EQ(patterns.count(), 3u);
  for (std::size_t i = 0; i < patterns.count(); ++i) {
    const SmoothGlyph g = patterns.glyph(i);
    // Records of this layout have no following characters, so each glyph must stand for exactly
    // one.
    EXPECT_EQ(g.length(), 1u);
    EXPECT_EQ(g.coverage.size(), std::size_t(g.width) * g.height);
    bool found = false;
    for (const SmoothGlyph& same : patterns.lookup(coverageKey(g.width, g.height, 1, g.coverage)))
      found |= same.character == g.character && same.font == g.font;
    EXPECT_TRUE(found) << i;
  }
  // Every single changed byte: loaded only when still consistent, never read outside.
  for (std::size_t at = 0; at < image.size(); ++at) {
    std::vector<std::uint8_t> changed = image;
    changed[at] ^= 0x5A;
    if (patterns.loadImage(changed, tag) == SidePatterns::Status::kLoaded)
      for (std::size_t i = 0; i < patterns.count(); ++i) (void)patterns.glyph(i);
  }
}

}  // namespace
