/*
 * Checks the shared block's byte layout and the conversions between what a user types and what the
 * fields store. The layout tests fill a plain vector with a known byte and look at it both through
 * SharedInfoView and directly, so a write outside a field shows up. The conversion tests compare
 * fixed cases, then run values through encoding and decoding to show that saving a displayed value
 * unchanged does not make it drift.
 */
#include "mousecfg/core/shared_info.h"

#include <gtest/gtest.h>

#include <vector>

namespace tarn {
namespace {

TEST(SharedInfoTest, FieldsAreLittleEndianAtTheirOffsetsAndTouchNothingElse) {
  std::vector<unsigned char> block(kSharedInfoSize, 0xAA);
  SharedInfoView view(block.data());
  view.setU32(field::gsSpeed, 0x01020304);
  view.setU64(field::statTimeInUse, 0x1122334455667788ull);
  struct Byte {
    std::size_t offset;
    unsigned char value;
  } bytes[] = {
      {75, 0xAA},  {76, 0x04},  {79, 0x01},  {80, 0xAA},  // gsSpeed and its neighbours
      {615, 0xAA}, {616, 0x88}, {623, 0x11},              // statTimeInUse, the last field
  };
  for (const Byte& b : bytes) EXPECT_EQ(block[b.offset], b.value) << b.offset;
  EXPECT_EQ(view.u32(field::gsSpeed), 0x01020304u);
  EXPECT_EQ(view.u64(field::statTimeInUse), 0x1122334455667788ull);

  // The statistics are not contiguous: statGlideDistance ends at 135 and statFoldBase starts at
  // 520. Clearing them as one range would wipe the settings between them.
  view.resetStatistics();
  for (std::size_t offset : {field::statTotalDistance, field::statGlideDistance, field::statFoldBase,
                             field::statFoldGain, field::statTimeInUse})
    EXPECT_EQ(view.u64(offset), 0u) << offset;
  // The engine's own bytes between the statistics stay as they were.
  for (std::size_t offset : {136, 536, 608}) EXPECT_EQ(block[offset], 0xAA) << offset;
}

TEST(SharedInfoTest, ReplyTextStopsAtItsZeroOrItsSpace) {
  // The filler is not zero, so the first read finds no terminator anywhere and must stop at the
  // size of the space.
  std::vector<unsigned char> block(kSharedInfoSize, 'x');
  SharedInfoView view(block.data());
  EXPECT_EQ(view.replyText().size(), field::replyTextSize);  // no zero: cut at offset 516
  view.setReplyText("notepad.exe");
  EXPECT_EQ(view.replyText(), "notepad.exe");
  // Of the 1000 characters 351 are kept, and the zero lands at 164 + 351 = 515. Offset 516 is the
  // first byte of gsOffKey and must not change.
  view.setReplyText(std::string(1000, 'p'));
  EXPECT_EQ(view.replyText().size(), field::replyTextSize - 1);
  EXPECT_EQ(block[515], 0);
  EXPECT_EQ(block[516], 'x');
}

// Each text passes through parseUnsigned, the clamp and a truncating division. At 3 %, speed is 3
// * 65536 / 100 = 1966.08, stored as 1966, and the brake, which is inverse, is 6553600 / 3 =
// 2184533. The eleven-digit number first saturates at the 32-bit maximum and then clamps to each
// upper bound; text that is no number counts as 0 and so gives the lower bound.
TEST(SharedInfoTest, PercentEncodings) {
  struct Case {
    const char* typed;
    std::uint32_t speed, edgeBrake, browser;
  } cases[] = {
      {"100", 65536, 65536, 1024},
      {"0", 1966, 2184533, 51},  // below the ranges: 3 % and 5 %
      {"1", 1966, 2184533, 51},
      {"3", 1966, 2184533, 51},
      {"3200", 2097152, 2048, 32768},
      {"5000", 2097152, 2048, 51200},
      {"99999999999", 2097152, 2048, 204800},
      {"abc", 1966, 2184533, 51},
      {" 50 ", 32768, 131072, 512},
  };
  for (const Case& c : cases) {
    std::uint64_t p = parseUnsigned(c.typed);
    EXPECT_EQ(encodeSpeed(p), c.speed) << c.typed;
    EXPECT_EQ(encodeEdgeBrake(p), c.edgeBrake) << c.typed;
    EXPECT_EQ(encodeBrowserSpeed(p), c.browser) << c.typed;
  }
}

// The three percentage fields, each with its two directions.
struct PercentCodec {
  const char* name;
  std::uint32_t (*encode)(std::uint64_t);
  std::uint32_t (*decode)(std::uint32_t);
};
constexpr PercentCodec kSpeed{"speed", encodeSpeed, decodeSpeed};
constexpr PercentCodec kEdgeBrake{"edge brake", encodeEdgeBrake, decodeEdgeBrake};
constexpr PercentCodec kBrowserSpeed{"browser speed", encodeBrowserSpeed, decodeBrowserSpeed};

TEST(SharedInfoTest, PercentDecodingsClampToTheirRanges) {
  // The extremes guard the arithmetic: 0xFFFFFFFF times 100 needs 64 bits, and a brake field of 0
  // must give the lower bound without a division. Brake field 1 would be 6553600 % and clamps to
  // 3200.
  struct Case {
    const PercentCodec& codec;
    std::uint32_t field, percent;
  } cases[] = {
      {kSpeed, 65536, 100},
      {kSpeed, 1966, 3},
      {kSpeed, 0, 3},
      {kSpeed, 0xFFFFFFFF, 3200},
      {kEdgeBrake, 65536, 100},
      {kEdgeBrake, 2048, 3200},
      {kEdgeBrake, 0, 3},
      {kEdgeBrake, 1, 3200},
      {kBrowserSpeed, 1024, 100},
      {kBrowserSpeed, 0, 5},
      {kBrowserSpeed, 0xFFFFFFFF, 20000},
  };
  for (const Case& c : cases) EXPECT_EQ(c.codec.decode(c.field), c.percent) << c.codec.name << " " << c.field;

  // What is saved reads back as typed, though the encodings truncate (7 % is 4587.52).
  struct Span {
    // The brake stops at 1000 because larger percentages can share or skip fields: 2852 encodes to
    // 2297, which decodes to 2853.
    const PercentCodec& codec;
    std::uint32_t low, high;
  } spans[] = {{kSpeed, 3, 3200}, {kBrowserSpeed, 5, 20000}, {kEdgeBrake, 3, 1000}};
  for (const Span& s : spans)
    for (std::uint32_t p = s.low; p <= s.high; ++p)
      ASSERT_EQ(s.codec.decode(s.codec.encode(p)), p) << s.codec.name << " " << p;

  // Above 1000 % the brake has fewer fields than percentages, but whatever a field shows,
  // saved unchanged, gives that field's value again (field 2299 showed 2851 and saved 2298,
  // which showed 2852).
  for (const PercentCodec* codec : {&kSpeed, &kEdgeBrake, &kBrowserSpeed})
    for (std::uint32_t field : {2299u, 2049u, 1866u, 3510u, 4587u, 1u, 0xFFFFFFFFu}) {
      // Percentages are compared, not fields, because a field outside the range does move: brake
      // field 1 shows 3200, which is saved as 2048.
      const std::uint32_t shown = codec->decode(field);
      EXPECT_EQ(codec->decode(codec->encode(shown)), shown) << codec->name << " " << field;
    }
}

// The two pauses differ only near zero: fold keeps 0 as a value of its own, while restore rises to
// 250. Truncation comes before that test, so 0.0009 s is 0 ms and gives fold 0, but 0.1 s gives
// 250. The 1e300 case needs the upper limit applied while the value is still a double, as it fits
// no integer.
TEST(SharedInfoTest, AutoFoldPauses) {
  struct Case {
    double seconds;
    std::uint32_t fold, restore;
  } cases[] = {{0, 0, 250},           {0.1, 250, 250},    {0.2499, 250, 250}, {0.25, 250, 250},
               {1.5, 1500, 1500},     {10, 10000, 10000}, {12, 10000, 10000}, {-3, 0, 250},
               {1e300, 10000, 10000}, {0.0009, 0, 250}};
  for (const Case& c : cases) {
    EXPECT_EQ(foldDelayFromSeconds(c.seconds), c.fold) << c.seconds;
    EXPECT_EQ(restoreDelayFromSeconds(c.seconds), c.restore) << c.seconds;
  }
  struct Shown {
    std::uint32_t field;
    double seconds;
  } shown[] = {{0, 0.25}, {3000, 3.0}, {99999, 10.0}};
  for (const Shown& s : shown) EXPECT_EQ(restoreDelaySeconds(s.field), s.seconds) << s.field;

  // A pause shown as seconds and saved unchanged keeps its milliseconds (1.001 s was 1000 ms).
  for (std::uint32_t ms = 250; ms <= 10000; ++ms) {
    // Every millisecond is tried, since only some decimals fall just below their whole number.
    ASSERT_EQ(foldDelayFromSeconds(ms / 1000.0), ms);
    ASSERT_EQ(restoreDelayFromSeconds(restoreDelaySeconds(ms)), ms);
  }
}

}  // namespace
}  // namespace tarn
