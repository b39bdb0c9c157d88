#include "mousecfg/core/shared_info.h"

#include <gtest/gtest.h>

#include <vector>

namespace tarn {
namespace {

TEST(SharedInfoTest, FieldsAreLittleEndianAtTheirOffsetsAndTouchNothingElse) {
  std::vector<unsigned char> block(kSharedInfoSize, 0xAA);
  SharedInfoView view(block.data());
  view.setU32(field::gsSpeed, 0x01020304);
  EXPECT_EQ(block[76], 0x04);
  EXPECT_EQ(block[79], 0x01);
  EXPECT_EQ(block[75], 0xAA);
  EXPECT_EQ(block[80], 0xAA);
  view.setU64(field::statTimeInUse, 0x1122334455667788ull);
  EXPECT_EQ(block[616], 0x88);
  EXPECT_EQ(block[623], 0x11);
  EXPECT_EQ(view.u64(field::statTimeInUse), 0x1122334455667788ull);

  view.resetStatistics();
  for (std::size_t offset : {field::statTotalDistance, field::statGlideDistance, field::statFoldBase,
                             field::statFoldGain, field::statTimeInUse})
    EXPECT_EQ(view.u64(offset), 0u) << offset;
  // The engine's own bytes between the statistics stay as they were.
  EXPECT_EQ(block[136], 0xAA);
  EXPECT_EQ(block[536], 0xAA);
  EXPECT_EQ(block[608], 0xAA);
}

TEST(SharedInfoTest, ReplyTextStopsAtItsZeroOrItsSpace) {
  std::vector<unsigned char> block(kSharedInfoSize, 'x');
  SharedInfoView view(block.data());
  EXPECT_EQ(view.replyText().size(), field::replyTextSize);  // no zero: cut at offset 516
  view.setReplyText("notepad.exe");
  EXPECT_EQ(view.replyText(), "notepad.exe");
  view.setReplyText(std::string(1000, 'p'));
  EXPECT_EQ(view.replyText().size(), field::replyTextSize - 1);
  EXPECT_EQ(block[515], 0);
  EXPECT_EQ(block[516], 'x');
}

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

TEST(SharedInfoTest, PercentDecodingsClampToTheirRanges) {
  EXPECT_EQ(decodeSpeed(65536), 100u);
  EXPECT_EQ(decodeSpeed(1966), 3u);
  EXPECT_EQ(decodeSpeed(0), 3u);
  EXPECT_EQ(decodeSpeed(0xFFFFFFFF), 3200u);
  EXPECT_EQ(decodeEdgeBrake(65536), 100u);
  EXPECT_EQ(decodeEdgeBrake(2048), 3200u);
  EXPECT_EQ(decodeEdgeBrake(0), 3u);
  EXPECT_EQ(decodeEdgeBrake(1), 3200u);
  EXPECT_EQ(decodeBrowserSpeed(1024), 100u);
  EXPECT_EQ(decodeBrowserSpeed(0), 5u);
  EXPECT_EQ(decodeBrowserSpeed(0xFFFFFFFF), 20000u);
  // What is saved reads back as typed, though the encodings truncate (7 % is 4587.52).
  for (std::uint32_t p = 3; p <= 3200; ++p) ASSERT_EQ(decodeSpeed(encodeSpeed(p)), p) << p;
  for (std::uint32_t p = 5; p <= 20000; ++p) ASSERT_EQ(decodeBrowserSpeed(encodeBrowserSpeed(p)), p) << p;
  for (std::uint32_t p = 3; p <= 1000; ++p) ASSERT_EQ(decodeEdgeBrake(encodeEdgeBrake(p)), p) << p;
}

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
  EXPECT_EQ(restoreDelaySeconds(0), 0.25);
  EXPECT_EQ(restoreDelaySeconds(3000), 3.0);
  EXPECT_EQ(restoreDelaySeconds(99999), 10.0);
}

}  // namespace
}  // namespace tarn
