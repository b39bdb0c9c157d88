#include "capture/recognition/out_char.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "capture/general/expect_assertion.h"
#include "capture/patterns/patterns_error.h"
#include "capture/recognition/out_records_test_util.h"

using namespace out_test;

namespace {


// Two rows of a recognised column:
//   row 0 at y 10: "ab c" (characters 6 wide from x 20)
//   row 1 at y 40 (one empty line above it), indented by one blank: "d" then two blanks.
std::vector<QOutChar> sample() {
  return {
      lineStart(0, 20, 10, 30, 13),  // 0
      character('a', 20, 10),        // 1
      character('b', 26, 10),        // 2
      blank(6),                      // 3
      character('c', 38, 10),        // 4
      lineEnd(0),                    // 5
      lineStart(2, 20, 40, 12, 13),  // 6
      blank(6),                      // 7
      character('d', 26, 40),        // 8
      blank(6),                      // 9
      blank(2, false),               // 10
      lineEnd(2),                    // 11
  };
}

TEST(OutChar, RecordIsTheTwentyTwoByteLayout) {
  QOutChar r = character(0xE9, -3, 0x01020304, 0x0506, 0x0708, 0x090A, 12, 0x00A0B0C0);
  unsigned char bytes[sizeof(QOutChar)];
  std::memcpy(bytes, &r, sizeof bytes);
  const unsigned char expected[22] = {0xFD, 0xFF, 0xFF, 0xFF, 0x04, 0x03, 0x02, 0x01, 0x06, 0x05, 0x08,
                                      0x07, 0xE9, 12,   0x0A, 0x09, 0xC0, 0xB0, 0xA0, 0x00, 0,    5};
  EXPECT_EQ(0, std::memcmp(bytes, expected, sizeof expected));
  EXPECT_EQ(QOutChar{}.code, 0);  // created zeroed
}

TEST(OutChar, CharAtFindsTheFirstCharacterAtOrAfterThePoint) {
  std::vector<QOutChar> r = sample();
  struct Case {
    std::int32_t x, y;
    std::size_t expected;
  } cases[] = {
      {0, 0, 1},     // above everything: the first character
      {0, 15, 1},    // left of row 0
      {21, 15, 1},   // inside 'a'
      {26, 15, 2},   // the left edge of 'b' belongs to 'b' ('a' ends there)
      {33, 15, 4},   // on the blank between 'b' and 'c': the next character
      {100, 15, 8},  // right of row 0: the next row's first character
      {0, 23, 8},    // just below row 0 (its last row is 22)
      {0, 30, 8},    // in the empty line
      {31, 45, 8},   // right on the end of 'd' (26 + 6 = 32 > 31)
      {32, 45, 12},  // right of row 1's last character
      {0, 53, 12},   // below everything
  };
  for (const Case& c : cases) EXPECT_EQ(charAt(r, c.x, c.y), c.expected) << c.x << "," << c.y;
  EXPECT_EQ(charAt({}, 0, 0), 0u);
}

TEST(OutChar, TrimBackStepsOverBlanksAndLineMarks) {
  std::vector<QOutChar> r = sample();
  struct Case {
    std::size_t pos, expected;
  } cases[] = {{0, 0}, {1, 0}, {2, 2}, {4, 3}, {5, 5}, {6, 5}, {8, 5}, {9, 9}, {12, 9}};
  for (const Case& c : cases) EXPECT_EQ(trimBack(r, c.pos), c.expected) << c.pos;
}

TEST(OutChar, LineStartOfIsTheLineStartOfTheCharactersRow) {
  std::vector<QOutChar> r = sample();
  EXPECT_EQ(lineStartOf(r, 1), 0u);
  EXPECT_EQ(lineStartOf(r, 4), 0u);
  EXPECT_EQ(lineStartOf(r, 8), 6u);
  EXPECT_EQ(lineStartOf(r, 0), std::nullopt);
  EXPECT_EQ(lineStartOf(r, r.size()), std::nullopt);
  EXPECT_ASSERTION(lineStartOf(r, 3));  // a blank
  std::vector<QOutChar> noStart = {blank(), character('a'), lineEnd()};
  EXPECT_ASSERTION(lineStartOf(noStart, 1));
}

TEST(OutChar, ExtractFramesTheCutAndDropsTrailingBlanks) {
  std::vector<QOutChar> r = sample();

  // A cut that ends after some blanks and a line end: the characters without the trailing
  // blanks, framed by the row's line start and a zeroed line end.
  std::vector<QOutChar> cut = extract(r, 8, 12);
  ASSERT_EQ(cut.size(), 3u);
  EXPECT_EQ(0, std::memcmp(&cut[0], &r[6], sizeof(QOutChar)));
  EXPECT_EQ(cut[1].code, 'd');
  QOutChar zeroedEnd;
  zeroedEnd.code = kOutLineEnd;
  EXPECT_EQ(0, std::memcmp(&cut[2], &zeroedEnd, sizeof(QOutChar)));

  // Across rows: from 'b' to the end, the second row's line start inside.
  cut = extract(r, 2, r.size());
  ASSERT_EQ(cut.size(), 1u + 7u + 1u);
  EXPECT_EQ(cut[0].code, kOutLineStart);
  EXPECT_EQ(cut[0].breaks, 0);
  EXPECT_EQ(cut[1].code, 'b');
  EXPECT_EQ(cut[7].code, 'd');
  EXPECT_EQ(cut[8].code, kOutLineEnd);
  EXPECT_EQ(cut[8].breaks, 0);

  EXPECT_TRUE(extract(r, 4, 4).empty());
  EXPECT_TRUE(extract(r, r.size(), r.size()).empty());
  EXPECT_ASSERTION(extract(r, 4, 2));             // first after last
  EXPECT_ASSERTION(extract(r, 4, r.size() + 1));  // past the end
  EXPECT_ASSERTION(extract(r, 5, 7));             // nothing but line marks and a blank
  EXPECT_ASSERTION(extract(r, 3, 5));             // starts on a blank
  EXPECT_ASSERTION(extract(r, 0, 3));             // starts on the first line start
}

TEST(OutChar, BoundsOfACut) {
  std::vector<QOutChar> r = sample();
  EXPECT_EQ(bounds({}), (QOutRect{0, 0, 0, 0}));
  EXPECT_EQ(bounds(extract(r, 1, 5)), (QOutRect{20, 10, 44, 23}));
  EXPECT_EQ(bounds(extract(r, 8, 9)), (QOutRect{26, 40, 32, 53}));
  EXPECT_ASSERTION(bounds(std::span<const QOutChar>(r).subspan(0, 2)));
  EXPECT_ASSERTION(bounds(std::span<const QOutChar>(r).subspan(6)));  // second record a blank
}

}  // namespace
