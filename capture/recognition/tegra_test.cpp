/*
 * Checks the byte-level column flip, the trace names of the look-up kinds and the cache of
 * rendered fonts. The flip tests build line bytes from runs, change them in place and compare both
 * the bytes and the pixels they decode to. The cache test measures the cost of one small font
 * first and sets its budget from that, so it does not depend on how the cache counts bytes.
 */
#include "capture/recognition/tegra.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace {

// Sorting by column and row removes the order in which the bytes list the runs, so two encodings
// of one picture compare equal.
std::vector<QRun> sortedRuns(std::span<const std::uint8_t> bytes) {
  std::vector<QRun> runs;
  QArle::borrowed(bytes.data(), bytes.data() + bytes.size(), 0, 0).toRuns(runs);
  std::sort(runs.begin(), runs.end(),
            [](const QRun& a, const QRun& b) { return std::tie(a.x, a.y) < std::tie(b.x, b.y); });
  return runs;
}

// Copies the bytes out of the arle, giving the tests a buffer they may modify.
std::vector<std::uint8_t> bytesOf(std::vector<QRun> runs) {
  const QArle arle = QArle::fromRuns(std::move(runs));
  return {arle.begin(), arle.end()};
}

TEST(ColumnFlip, ListsTheLowerRunFirstAndFlipsBack) {
  // Column 1 holds two runs, the upper one of a next glyph and the lower one of this glyph.
  const std::vector<std::uint8_t> original = bytesOf({{0, 5, 2}, {1, 0, 2}, {1, 6, 3}, {2, 4, 1}});
  ASSERT_EQ(original, (std::vector<std::uint8_t>{0x02, 0xA7, 0x02, 0x44, 0x03, 0xA5, 0x01}));
  std::vector<std::uint8_t> bytes = original;
  ASSERT_TRUE(isFlippableColumn(bytes, 1));
  ASSERT_TRUE(flipColumn(bytes, 1));
  // Still seven bytes: the flip works in place and never changes the size of the line.
  EXPECT_EQ(bytes, (std::vector<std::uint8_t>{0x02, 0xA1, 0x03, 0x29, 0x02, 0xC2, 0x01}));
  EXPECT_EQ(sortedRuns(bytes), sortedRuns(original)) << "the same pixels";
  // The flip is its own inverse, so the same call restores the line.
  ASSERT_TRUE(flipColumn(bytes, 1));
  EXPECT_EQ(bytes, original);
}

// Each case breaks one condition. In the third, the flipped order would have to go from row 32,
// where the lower run ends, back to row 0, a move of 32 rows, and then from row 1 down to row 35,
// a move of 34.
TEST(ColumnFlip, RefusesOtherShapesAndMovesThatDoNotFit) {
  struct Case {
    const char* what;
    std::vector<QRun> runs;
  } const cases[] = {
      {"three runs in the column", {{0, 5, 2}, {1, 0, 1}, {1, 3, 1}, {1, 6, 1}, {2, 4, 1}}},
      {"the next column is not adjacent", {{0, 5, 2}, {1, 0, 2}, {1, 6, 3}, {3, 4, 1}}},
      {"a move of more than 31 rows", {{0, 0, 1}, {1, 0, 1}, {1, 20, 12}, {2, 35, 1}}},
  };
  for (const Case& c : cases) {
    std::vector<std::uint8_t> bytes = bytesOf(c.runs);
    const std::vector<std::uint8_t> before = bytes;
    EXPECT_FALSE(flipColumn(bytes, 1)) << c.what;
    // A refusal must come before the first write, or the line would be left half changed.
    EXPECT_EQ(bytes, before) << c.what;
  }
  // The start of the flippable line above, cut off inside its column.
  std::vector<std::uint8_t> tooShort = {0x02, 0xA7, 0x02, 0x44};
  EXPECT_FALSE(flipColumn(tooShort, 1));
}

TEST(TegraKinds, TraceNames) {
  EXPECT_EQ(tegraKindName(kFtBlank), "ftBlank");
  EXPECT_EQ(tegraKindName(kFtWholeAndKernel), "ftWholeAndKernel");
  // A number without a name still shows up in the trace with its value.
  EXPECT_EQ(tegraKindName(9), "<unknown ft9>");
}

// All glyphs share one picture, two full columns of the given height, and differ only in their
// character, counted up from 'a'.
std::vector<RenderedGlyph> fontOf(int glyphs, int height) {
  std::vector<RenderedGlyph> font;
  for (int c = 0; c < glyphs; ++c) {
    QUnit unit;
    unit.character = std::uint8_t('a' + c);
    font.push_back({unit, QArle::fromRuns({{0, 0, height}, {1, 0, height}})});
  }
  return font;
}

TEST(RenderedFontCache, KeepsCopiesAndDropsTheOldestFontsBeyondItsBudget) {
  const std::vector<RenderedGlyph> font = fontOf(3, 40);
  // Keeps the font once under the default budget to learn its cost.
  RenderedFontCache probe;
  probe.keep(0, 10, font);
  const std::size_t one = probe.bytes();
  ASSERT_GT(one, 0u);

  // Room for exactly two such fonts, so a third must push one out.
  RenderedFontCache cache(2 * one);
  cache.keep(1, 10, font);
  cache.keep(2, 10, font);
  cache.keep(2, 10, font);  // kept already
  EXPECT_EQ(cache.bytes(), 2 * one);
  const std::vector<RenderedGlyph>* kept = cache.find(1, 10);
  ASSERT_NE(kept, nullptr);
  ASSERT_EQ(kept->size(), font.size());
  for (std::size_t i = 0; i < font.size(); ++i) {
    EXPECT_EQ((*kept)[i].unit.character, font[i].unit.character);
    EXPECT_TRUE((*kept)[i].arle.equals(font[i].arle));
    // Different addresses show that the cached glyph does not point into the caller's font.
    EXPECT_NE((*kept)[i].arle.begin(), font[i].arle.begin()) << "a copy of its own";
  }
  EXPECT_EQ(cache.find(1, 11), nullptr) << "another size";

  cache.keep(3, 10, font);
  // Font 1 goes although find() asked for it after font 2 was kept: the order of keeping decides,
  // not the last use.
  EXPECT_EQ(cache.find(1, 10), nullptr) << "the oldest went";
  EXPECT_NE(cache.find(2, 10), nullptr);
  EXPECT_NE(cache.find(3, 10), nullptr);
  EXPECT_EQ(cache.bytes(), 2 * one);

  // Twenty glyphs against room for six. The refusal must not drop the fonts already kept, as the
  // check of font 3 shows.
  cache.keep(4, 10, fontOf(20, 40));  // larger than the whole budget: drawn, never kept
  EXPECT_EQ(cache.find(4, 10), nullptr);
  EXPECT_NE(cache.find(3, 10), nullptr);

  cache.clear();
  EXPECT_EQ(cache.find(3, 10), nullptr);
  EXPECT_EQ(cache.bytes(), 0u);
}

}  // namespace
