#include "capture/recognition/word_set.h"

#include <gtest/gtest.h>

namespace {

QUnit unit(std::uint16_t font, std::uint8_t size, int offsetX, int offsetY, int advance, char c = 'a') {
  QUnit u;
  u.font = font;
  u.character = std::uint8_t(c);
  u.size = size;
  u.offsetX = std::int8_t(offsetX);
  u.offsetY = std::int8_t(offsetY);
  u.sizeX = std::uint8_t(advance);
  u.sizeY = 10;
  return u;
}

TEST(PartFonts, OneCandidateGivesOnePartFontPerFaceSizeAndRow) {
  // Units of one point, in database order: face, size, row, column.
  const QUnit units[] = {
      unit(0, 8, 1, 2, 6),   // reference (9, 18), advance ends at 15
      unit(1, 8, 0, 2, 4),   // the underlined twin: same face, ends at 14
      unit(0, 10, 0, 4, 7),  // another size
      unit(2, 8, 0, 2, 6),   // another face
  };
  QPartFontList parts(5);  // what the list held before is dropped
  createPartFonts(units, 10, 20, parts);
  ASSERT_EQ(parts.size(), 3u);
  EXPECT_EQ(parts[0].ay, 18);
  EXPECT_EQ(parts[0].minBX, 14);
  EXPECT_EQ(parts[0].unit, units[0]);
  EXPECT_EQ(parts[1].ay, 16);
  EXPECT_EQ(parts[1].minBX, 17);
  EXPECT_EQ(parts[2].unit.font, 2);
}

TEST(PartFonts, IntersectKeepsFontsThatContinueAtOrAfterTheAdvance) {
  const QUnit first[] = {unit(0, 8, 1, 2, 5), unit(0, 10, 0, 4, 6), unit(2, 8, 0, 2, 6)};
  QPartFontList parts;
  createPartFonts(first, 10, 20, parts);  // minBX 14, 16, 16
  const QUnit next[] = {
      unit(0, 8, 0, 2, 6),   // BX 14: continues face 0, ends at 20
      unit(0, 8, -1, 2, 3),  // BX 15: also continues, ends at 18
      unit(0, 10, 0, 3, 6),  // row 17 instead of 16: no
      unit(2, 8, 3, 2, 6),   // BX 11, left of the advance: no
      unit(2, 8, -2, 2, 6),  // BX 16: continues face 2
  };
  QPartFontList out;
  intersect(parts, next, 14, 20, out);
  ASSERT_EQ(out.size(), 2u);
  EXPECT_EQ(out[0].unit.font, 0);
  EXPECT_EQ(out[0].ay, 18);
  EXPECT_EQ(out[0].minBX, 18);
  EXPECT_EQ(out[1].unit.font, 2);
  EXPECT_EQ(out[1].minBX, 22);
  // A glyph left of every advance continues nothing; the list's earlier fonts go.
  intersect(parts, next, 5, 20, out);
  EXPECT_TRUE(out.empty());
}

TEST(PartFonts, WordEndsNeedAnEmptyColumn) {
  // Columns 0, 1, 3 and 4: one empty column after column 1.
  QArle arle = QArle::fromRuns({{0, 0, 3}, {1, 1, 2}, {3, 0, 3}, {4, 0, 3}});
  QArleReader reader(arle, 0, 0);
  reader.readLength();
  EXPECT_FALSE(isWordEnd(reader));
  reader.readPosition();
  reader.readLength();
  EXPECT_TRUE(isWordEnd(reader));

  QArleReader skipping(arle, 0, 0);
  skipWord(skipping);
  EXPECT_EQ(skipping.x(), 3);
  EXPECT_EQ(skipping.y(), 0);
  skipWord(skipping);
  EXPECT_TRUE(skipping.atEnd());
}

}  // namespace
