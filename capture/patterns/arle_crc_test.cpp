#include "capture/patterns/arle_crc.h"

#include <gtest/gtest.h>

#include <string_view>
#include <vector>

namespace {

std::span<const std::uint8_t> bytesOf(std::string_view text) {
  return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

TEST(ArleCrc, KnownValues) {
  struct Case {
    std::string_view text;
    std::uint32_t crc;
  };
  // The register is never inverted at the end: each value is the complement of the usual CRC-32.
  const Case cases[] = {
      {"", 0xFFFFFFFFu},
      {"abc", 0xCADBBE3Du},                       // usual CRC-32 0x352441C2
      {"123456789", ~0xCBF43926u},                // the CRC-32 check value
      {std::string_view("\0", 1), ~0xD202EF8Du},  // one zero byte
  };
  for (const Case& c : cases) EXPECT_EQ(arleCrc(bytesOf(c.text)), c.crc) << '"' << c.text << '"';
}

TEST(ArleCrc, CarriesAcrossPieces) {
  const std::uint32_t prefix = arleCrc(bytesOf("1234"));
  EXPECT_EQ(arleCrc(bytesOf("56789"), prefix), arleCrc(bytesOf("123456789")));
}

}  // namespace
