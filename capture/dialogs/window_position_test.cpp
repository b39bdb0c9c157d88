/*
 * Checks the stored form of a window position against the settings text itself, then feeds the
 * reader missing, malformed and empty values. The fixture supplies the settings that both tests
 * write to.
 */
#include "capture/dialogs/window_position.h"

#include <gtest/gtest.h>

#include "capture/general/scratch_settings_test.h"
#include "capture/general/settings.h"

namespace qlet::dialogs {
namespace {

class WindowPositionTest : public testing::ScratchSettingsTest {};

TEST_F(WindowPositionTest, RoundTripsAsSixteenLittleEndianBytes) {
  // The negative edge checks the sign, and four different bytes in the last value would expose a
  // wrong byte order.
  const StoredRect rect{-10, 20, 300, 0x01020304};
  WriteWindowPosition("Q-Let.exe Coat", "Build", rect);
  EXPECT_EQ(ReadString("Window Position|Q-Let.exe Coat Build"),
            "0010 F6 FF FF FF 14 00 00 00 2C 01 00 00 04 03 02 01");
  EXPECT_EQ(ReadWindowPosition("Q-Let.exe Coat", "Build"), rect);
}

TEST_F(WindowPositionTest, MissingDamagedOrEmptyRectanglesAreNoPosition) {
  EXPECT_EQ(ReadWindowPosition("Class", "Title"), std::nullopt);
  // A missing key is not written by the read.
  EXPECT_EQ(ReadString("?Window Position|Class Title|none"), "none");

  // The leading hexadecimal number is the byte count: 0010 announces sixteen bytes, 000c only
  // twelve, which is one coordinate short.
  const struct {
    const char* stored;
    const char* why;
  } cases[] = {
      {"0010 00 00 00 00 00 00 00 00 64 00 00 00 64 00 00 00", "valid"},
      {"0010 0A 00 00 00 00 00 00 00 0A 00 00 00 64 00 00 00", "zero width"},
      {"0010 00 00 00 00 0A 00 00 00 64 00 00 00 0A 00 00 00", "zero height"},
      {"0010 64 00 00 00 00 00 00 00 0A 00 00 00 64 00 00 00", "negative width"},
      {"000c 00 00 00 00 00 00 00 00 64 00 00 00", "too short"},
      {"rubbish", "not a byte array"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    WriteString("Window Position|Class Title", c.stored);
    // The label doubles as the expectation: only the case called "valid" may give a rectangle.
    EXPECT_EQ(ReadWindowPosition("Class", "Title").has_value(), std::string_view(c.why) == "valid");
  }
}

}  // namespace
}  // namespace qlet::dialogs
